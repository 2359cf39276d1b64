/*
 * Resolves a button's title, image, colours and background for its current control state, then
 * measures and paints them. The setters store one value per state in a map, or erase it when given
 * nothing, and request a redraw; a title or image change also invalidates the intrinsic size.
 * Reads go through lookup(), so the measuring and drawing code never handles the fallback between
 * states itself. draw() lays image and title out as one centred row on top of the background.
 */
#include "platform/uikit/Button.h"

#include <algorithm>

#include "platform/uikit/TextMetrics.h"

#include "platform/uikit/internal/Drawing.h"

namespace ui {

std::shared_ptr<Button> Button::make(Type type, const cg::Rect& frame) {
  return std::shared_ptr<Button>(new Button(type, frame));
}

template <class T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& m, unsigned state) {
  // Exact state, then selected, highlighted, disabled on their own, then normal.
  if (auto it = m.find(state); it != m.end()) return it->second;
  // Matters for combined states: with selected and highlighted both set and no entry for the pair,
  // the selected entry wins over the highlighted one.
  for (unsigned s : {controlState::selected, controlState::highlighted, controlState::disabled})
    if (state & s)
      if (auto it = m.find(s); it != m.end()) return it->second;
  if (auto it = m.find(controlState::normal); it != m.end()) return it->second;
  return std::nullopt;
}

void Button::setTitle(std::optional<std::string> title, unsigned state) {
  // Setting a plain title for any state, even one not showing now, drops the attributed text.
  titleAttributed_.reset();
  if (title)
    titles_[state] = *title;
  else
    titles_.erase(state);
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}
std::optional<std::string> Button::title(unsigned state) const { return lookup(titles_, state); }

void Button::setTitleLabelAttributedText(std::optional<cg::AttributedString> s) {
  titleAttributed_ = std::move(s);
  setNeedsDisplay();
}

void Button::setTitleColor(std::optional<Color> color, unsigned state) {
  if (color)
    titleColors_.insert_or_assign(state, *color);
  else
    titleColors_.erase(state);
  setNeedsDisplay();
}
std::optional<Color> Button::titleColor(unsigned state) const {
  return lookup(titleColors_, state);
}

void Button::setImage(std::shared_ptr<const Image> image, unsigned state) {
  if (image)
    images_[state] = std::move(image);
  else
    images_.erase(state);
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}
std::shared_ptr<const Image> Button::image(unsigned state) const {
  // A missing entry comes out of lookup() as an empty optional, which is turned into a null
  // pointer here.
  return lookup(images_, state).value_or(nullptr);
}

void Button::setBackgroundImage(std::shared_ptr<const Image> image, unsigned state) {
  if (image)
    backgrounds_[state] = std::move(image);
  else
    backgrounds_.erase(state);
  // The background takes no part in intrinsicContentSize(), so a redraw is enough.
  setNeedsDisplay();
}
std::shared_ptr<const Image> Button::backgroundImage(unsigned state) const {
  return lookup(backgrounds_, state).value_or(nullptr);
}

Color Button::currentTitleColor() const {
  // A colour found by lookup() wins even when disabled or highlighted, so the tint is dimmed only
  // when neither the state nor normal has a colour. Disabled is tested before highlighted, and so
  // decides when both hold.
  if (auto c = titleColor(state())) return *c;
  if (type_ == Type::system) {
    Color tint = tintColor();
    if (!isEnabled()) return tint.withAlphaComponent(0.35);
    if (isHighlighted()) return tint.withAlphaComponent(0.2);
    return tint;
  }
  return Color::whiteColor();
}

void Button::setTitleFont(Font f) {
  if (font_ == f) return;
  font_ = std::move(f);
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void Button::setContentEdgeInsets(const EdgeInsets& e) {
  if (contentInsets_ == e) return;
  contentInsets_ = e;
  invalidateIntrinsicContentSize();
}

cg::Size Button::intrinsicContentSize() const {
  cg::Size text = currentTitle() ? measureText(*currentTitle(), font_, 0, 1) : cg::Size{};
  cg::Size img = currentImage() ? currentImage()->size() : cg::Size{};
  // The padding counts only between two things that both have width; a button with an image alone
  // stays as wide as the image plus its insets.
  const double gap = (text.width > 0 && img.width > 0) ? imagePadding : 0;
  return {text.width + img.width + gap + contentInsets_.left + contentInsets_.right,
          std::max(text.height, img.height) + contentInsets_.top + contentInsets_.bottom};
}

void Button::draw(cg::Context& ctx, const cg::Rect& rect) {
  const TraitCollection traits = traitCollection();
  // The background covers the full rect; the content insets apply only to the image and title.
  if (auto bg = backgroundImage(state())) detail::drawImage(ctx, *bg, rect, std::nullopt);
  const cg::Rect content = contentInsets_.inset(rect);
  auto img = currentImage();
  const auto title = currentTitle();
  const cg::Color color = detail::toCG(currentTitleColor(), traits);
  const cg::Size text = title ? measureText(*title, font_, 0, 1) : cg::Size{};
  const cg::Size is = img ? img->size() : cg::Size{};
  const double gap = (img && title && !title->empty()) ? imagePadding : 0;
  // Capping the row keeps its left end inside the content area. With 100 of width, a 20 wide
  // image, a gap of 5 and a 120 wide title, total is 100, so x starts at the left edge and the
  // title gets the remaining 75.
  const double total = std::min(content.width(), is.width + gap + text.width);
  double x = content.midX() - total / 2;
  if (img) {
    // A single-colour picture of the bundle keeps to its own colour, which follows the appearance.
    const bool own = img->renderingMode() == Image::RenderingMode::automatic && img->tintColor();
    // The image keeps its natural size and is centred vertically, so a tall one can reach beyond
    // the insets.
    detail::drawImage(ctx, *img, cg::Rect(x, content.midY() - is.height / 2, is.width, is.height),
                      own ? detail::toCG(*img->tintColor(), traits) : color, own);
    x += is.width + gap;
  }
  if (titleAttributed_) {
    const cg::AttributedString shown =
        detail::withDefaults(*titleAttributed_, detail::toCG(font_), color);
    // Attributed text is centred by its own measured height, since its runs may use other fonts
    // than font_.
    const cg::Size size = shown.size();
    shown.draw(ctx, cg::Point{x, content.midY() - size.height / 2});
  } else if (title && !title->empty())
    detail::drawText(
        ctx, *title, font_, color,
        cg::Rect(x, content.minY(), std::max(0.0, content.maxX() - x), content.height()),
        TextAlignment::left, 1);
  // The keyboard's focus: a ring inside the bounds in the title's colour, which stands out from
  // the ground in either appearance as the title does.
  if (showsFocusRing())
    detail::strokeRoundedRect(ctx, rect.insetBy(kFocusRingInset + kFocusRingWidth / 2,
                                                kFocusRingInset + kFocusRingWidth / 2),
                              kFocusRingRadius, kFocusRingWidth, color);
}

}  // namespace ui
