/*
 * Lays out equal-width segments, draws them itself and turns a finished touch into a selection.
 * Each segment owns a plain subview whose position among the subviews is set together with its
 * index in the segment list. Styling is looked up by control state with the normal state as
 * fallback for text, and measuring and drawing use the same lookup so that sizes agree. Only a
 * touch sends valueChanged; setting the index from code does not.
 */
#include "platform/uikit/SegmentedControl.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/TextMetrics.h"
#include "platform/uikit/internal/Drawing.h"

namespace ui {

std::shared_ptr<SegmentedControl> SegmentedControl::make(std::vector<std::string> items,
                                                         const cg::Rect& frame) {
  auto c = std::shared_ptr<SegmentedControl>(new SegmentedControl(frame));
  for (auto& i : items) c->insert({std::move(i)}, c->numberOfSegments());
  return c;
}

void SegmentedControl::setSelectedSegmentIndex(int64_t i) {
  // An index out of range clears the selection rather than being clamped to a neighbour.
  if (i < noSegment || i >= numberOfSegments()) i = noSegment;
  if (i == selected_) return;
  selected_ = i;
  setNeedsDisplay();
}

// Shared by make and both insertSegment overloads. An index past either end is clamped, so a large
// value appends.
void SegmentedControl::insert(Segment segment, int64_t at) {
  at = std::clamp<int64_t>(at, 0, numberOfSegments());
  segment.view = View::make();
  // Leaves touches to the control, which finds the segment from the position.
  segment.view->setUserInteractionEnabled(false);
  insertSubview(segment.view, size_t(at));
  segments_.insert(segments_.begin() + at, std::move(segment));
  // Keeps the same segment selected: with 1 selected, an insertion at 0 moves the selection to 2.
  if (selected_ >= at) ++selected_;
  setNeedsLayout();
  setNeedsDisplay();
}

void SegmentedControl::insertSegment(std::string title, int64_t at) {
  insert({std::move(title)}, at);
}

void SegmentedControl::insertSegment(std::shared_ptr<const Image> image, int64_t at) {
  insert({{}, std::move(image)}, at);
}

std::shared_ptr<const Image> SegmentedControl::imageForSegment(int64_t i) const {
  return i >= 0 && i < numberOfSegments() ? segments_[size_t(i)].image : nullptr;
}

void SegmentedControl::setTitleTextAttributes(TextAttributes attributes, unsigned state) {
  textAttributes_[state] = std::move(attributes);
  setNeedsDisplay();
}

// Tries the exact state, then normal, and returns nothing only when neither was set.
std::optional<SegmentedControl::TextAttributes> SegmentedControl::titleTextAttributes(
    unsigned state) const {
  if (auto it = textAttributes_.find(state); it != textAttributes_.end()) return it->second;
  if (auto it = textAttributes_.find(controlState::normal); it != textAttributes_.end())
    return it->second;
  return std::nullopt;
}

// A null image removes the entry, so drawing falls back to the plain fill for that state.
void SegmentedControl::setBackgroundImage(std::shared_ptr<const Image> image, unsigned state) {
  if (image)
    backgrounds_[state] = std::move(image);
  else
    backgrounds_.erase(state);
  setNeedsDisplay();
}

std::shared_ptr<const Image> SegmentedControl::backgroundImage(unsigned state) const {
  auto it = backgrounds_.find(state);
  return it == backgrounds_.end() ? nullptr : it->second;
}

// Divides by the segment count, so there must be at least one; callers loop over segments, check
// an index or return early when empty. With three segments in a width of 300, index 1 covers 100
// to 200.
cg::Rect SegmentedControl::segmentRect(size_t i, const cg::Rect& b) const {
  const double w = b.width() / double(segments_.size());
  return cg::Rect(b.minX() + double(i) * w, b.minY(), w, b.height());
}

// Every segment gets the width of the widest one plus padding on both sides: contents of 30 and 50
// give 2 * (50 + 24) = 148. The selected segment is measured with its own font, so the result can
// change with the selection.
cg::Size SegmentedControl::intrinsicContentSize() const {
  constexpr double kSegmentPadding = 12, kHeight = 32;
  double widest = 0;
  for (size_t i = 0; i < segments_.size(); ++i) {
    const auto attributes = titleTextAttributes(
        int64_t(i) == selected_ ? controlState::selected : controlState::normal);
    const Font& f = attributes && attributes->font ? *attributes->font : font;
    const double w = segments_[i].image ? segments_[i].image->size().width
                                        : measureText(segments_[i].title, f, 0, 1).width;
    widest = std::max(widest, w);
  }
  return {double(segments_.size()) * (widest + 2 * kSegmentPadding), kHeight};
}

void SegmentedControl::layoutSubviews() {
  const cg::Rect b = bounds();
  for (size_t i = 0; i < segments_.size(); ++i) segments_[i].view->setFrame(segmentRect(i, b));
}

void SegmentedControl::removeAllSegments() {
  // The subviews are detached before the list is cleared, since the list is what identifies them.
  for (auto& segment : segments_) segment.view->removeFromSuperview();
  segments_.clear();
  selected_ = noSegment;
  setNeedsDisplay();
}

std::string SegmentedControl::titleForSegment(int64_t i) const {
  return i >= 0 && i < numberOfSegments() ? segments_[size_t(i)].title : std::string();
}

void SegmentedControl::setTitle(std::string title, int64_t i) {
  if (i < 0 || i >= numberOfSegments()) return;
  segments_[size_t(i)].title = std::move(title);
  setNeedsDisplay();
}

void SegmentedControl::setEnabled(bool enabled, int64_t i) {
  if (i < 0 || i >= numberOfSegments()) return;
  segments_[size_t(i)].enabled = enabled;
  setNeedsDisplay();
}

bool SegmentedControl::isEnabledForSegment(int64_t i) const {
  return i >= 0 && i < numberOfSegments() && segments_[size_t(i)].enabled;
}

// Returns noSegment for an empty control or a point outside. In a width of 300 with three
// segments, x 250 gives floor(2.5) = 2; the min guards against rounding past the last index at the
// right edge.
int64_t SegmentedControl::segmentAt(cg::Point p) const {
  const cg::Rect b = bounds();
  if (segments_.empty() || !b.contains(p)) return noSegment;
  const double w = b.width() / double(segments_.size());
  return std::min<int64_t>(numberOfSegments() - 1, int64_t(std::floor((p.x - b.minX()) / w)));
}

// Uses where the touch ended, not where it began, so sliding to another segment selects that one.
// A null touch, a disabled segment or the current selection changes nothing and sends no action.
void SegmentedControl::endTracking(const Touch* t) {
  if (!t) return;
  const int64_t i = segmentAt(t->location(this));
  if (i == noSegment || !segments_[size_t(i)].enabled || i == selected_) return;
  selected_ = i;
  setNeedsDisplay();
  sendActions(controlEvent::valueChanged);
}

// The image is centred at its natural size and not scaled to the segment.
cg::Rect SegmentedControl::imageRectForSegment(int64_t i) const {
  if (i < 0 || i >= numberOfSegments() || !segments_[size_t(i)].image) return cg::Rect::null();
  const cg::Rect seg = segmentRect(size_t(i), bounds());
  const cg::Size s = segments_[size_t(i)].image->size();
  return cg::Rect(seg.midX() - s.width / 2, seg.midY() - s.height / 2, s.width, s.height);
}

cg::Rect SegmentedControl::titleRectForSegment(int64_t i) const {
  if (i < 0 || i >= numberOfSegments()) return cg::Rect::null();
  const Segment& segment = segments_[size_t(i)];
  // An image takes precedence over a title, as in draw.
  if (segment.image || segment.title.empty()) return cg::Rect::null();
  const auto attributes =
      titleTextAttributes(i == selected_ ? controlState::selected : controlState::normal);
  const Font& titleFont = attributes && attributes->font ? *attributes->font : font;
  // The same 4 point side margin as in draw; a longer title is capped to the box width.
  const cg::Rect box = segmentRect(size_t(i), bounds()).insetBy(4, 0);
  const cg::Size t = measureText(segment.title, titleFont, 0, 1);
  const double w = std::min(t.width, box.width());
  return cg::Rect(box.midX() - w / 2, box.midY() - t.height / 2, w, t.height);
}

// Paints back to front: the control's background, the selected segment's background, then each
// image or title. A background image replaces the matching rounded fill.
void SegmentedControl::draw(cg::Context& ctx, const cg::Rect& rect) {
  const TraitCollection traits = traitCollection();
  const auto normalBackground = backgroundImage(controlState::normal);
  const auto selectedBackground = backgroundImage(controlState::selected);
  if (normalBackground)
    detail::drawImage(ctx, *normalBackground, rect, std::nullopt);
  else
    detail::fillRoundedRect(ctx, rect, 8, detail::toCG(*Color::named("systemGray5"), traits));
  if (segments_.empty()) return;
  for (size_t i = 0; i < segments_.size(); ++i) {
    const cg::Rect seg = segmentRect(i, rect);
    const bool selected = int64_t(i) == selected_;
    if (selected && selectedBackground)
      detail::drawImage(ctx, *selectedBackground, seg, std::nullopt);
    else if (selected)
      detail::fillRoundedRect(
          ctx, seg.insetBy(2, 2), 7,
          detail::toCG(selectedSegmentTintColor.value_or(*Color::named("systemBackground")),
                       traits));
    const auto attributes =
        titleTextAttributes(selected ? controlState::selected : controlState::normal);
    Color text = attributes && attributes->foregroundColor ? *attributes->foregroundColor
                                                           : *Color::named("label");
    // Either a disabled segment or a disabled control fades the content, including an image tinted
    // with this colour.
    if (!segments_[i].enabled || !isEnabled()) text = text.withAlphaComponent(0.3);
    if (const auto& image = segments_[i].image) {
      // A single-colour picture is drawn in the segment's text colour.
      detail::drawImage(
          ctx, *image, imageRectForSegment(int64_t(i)), detail::toCG(text, traits),
          image->renderingMode() == Image::RenderingMode::automatic && image->tintColor());
      continue;
    }
    const Font& titleFont = attributes && attributes->font ? *attributes->font : font;
    // Drawn before the text so that it lies behind it, and sized to the measured title rather than
    // to the segment.
    if (attributes && attributes->backgroundColor) {
      const cg::Size t = measureText(segments_[i].title, titleFont, 0, 1);
      detail::fillRoundedRect(ctx,
                              cg::Rect(seg.midX() - t.width / 2, seg.midY() - t.height / 2,
                                       t.width, t.height),
                              0, detail::toCG(*attributes->backgroundColor, traits));
    }
    detail::drawText(ctx, segments_[i].title, titleFont, detail::toCG(text, traits),
                     seg.insetBy(4, 0), TextAlignment::center, 1);
  }
}

}  // namespace ui
