/*
 * Gives segmented controls a flat, square look by replacing their background pictures, title
 * attributes and layer border, and by adding divider layers of its own. The make functions style a
 * control once it is constructed; after that, each layout pass squares the corners and rebuilds
 * the dividers from the segments' new frames. LSegmentedControl also remakes its backgrounds when
 * its height or appearance changes, while the picture controls do so only when configure runs
 * again. Colours put into layers and pictures are fixed values, so they have to be written anew
 * for another appearance.
 */
#include "ui/LSegmentedControl.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/Screen.h"
#include "ui/ImageRedraw.h"

namespace mirvok {
namespace {

// The height of the backgrounds made at styling, when the control may have no bounds yet.
constexpr double kStyledHeight = 32;
// High enough to keep the lines in front of the segments' own layers.
constexpr double kDividerZ = 999;

ui::Color asset(const char* name, const char* fallback) {
  // The fallback is looked up and dereferenced even when the first name is found, so it must be a
  // name that gives a colour.
  return ui::Color::named(name).value_or(*ui::Color::named(fallback));
}
ui::Color textColor() { return asset("ColorText", "label"); }
ui::Color backgroundColor() { return asset("ColorBackground", "systemBackground"); }
ui::Color neonColor() { return asset("ColorNEON", "systemGray4"); }

ui::Color fixed(const ui::Color& c, const ui::TraitCollection& traits) {
  const ui::RGBA v = c.resolved(traits);
  return ui::Color(v.r, v.g, v.b, v.a);
}

void setTextAttributes(ui::SegmentedControl& control) {
  const ui::Font font = ui::Font::named("Geist-Regular", 12).value_or(ui::Font::systemFont(12));
  // The selected title has a clear background so that the neon picture behind it shows through.
  control.setTitleTextAttributes({ui::Color::black(), ui::Color::clear(), font},
                                 ui::controlState::selected);
  control.setTitleTextAttributes({textColor(), backgroundColor(), font}, ui::controlState::normal);
}

void setBackgroundImages(ui::SegmentedControl& control, double height) {
  const ui::TraitCollection traits = control.traitCollection();
  const double scale = ui::Screen::main().scale;
  // One point of width is enough, since a single flat colour can be stretched over the segment.
  // The traits are drawn into the pixels, so a picture does not adapt later.
  control.setBackgroundImage(filledImage(neonColor(), {1, height}, scale, traits),
                             ui::controlState::selected);
  control.setBackgroundImage(filledImage(backgroundColor(), {1, height}, scale, traits),
                             ui::controlState::normal);
}

// Text attributes, frame and backgrounds, shared by every kit segmented control.
void styleFrame(ui::SegmentedControl& control) {
  setTextAttributes(control);
  ui::Layer& layer = control.layer();
  layer.setBorderWidth(1);
  layer.setBorderColor(fixed(textColor(), control.traitCollection()));
  layer.setCornerRadius(0);
  control.setClipsToBounds(true);
  setBackgroundImages(control, kStyledHeight);
}

// Thin lines at the inner edges between segments, read from the segment views' frames.
void layoutSegmentDividers(ui::SegmentedControl& control,
                           std::vector<std::shared_ptr<ui::Layer>>& dividers) {
  // The control's layer holds the lines too, so clearing the list alone would leave the old ones
  // on screen.
  for (auto& d : dividers) d->removeFromSuperlayer();
  dividers.clear();
  std::vector<std::shared_ptr<ui::View>> segments = control.subviews();
  // The order of the subviews need not be the order on screen, and the loop below needs left to
  // right to know which segment is last.
  std::stable_sort(segments.begin(), segments.end(),
                   [](const auto& a, const auto& b) { return a->frame().minX() < b->frame().minX(); });
  if (segments.size() < 2) return;
  const cg::Rect bounds = control.bounds();
  const double border = control.layer().borderWidth();
  // With a height of 32 and a border of 1 the line is 30 high. The lower bound covers a control
  // shorter than its two borders.
  const double lineHeight = std::max(0.0, bounds.height() - 2 * border);
  // At a scale of 2 or 3 the second term is below 1, so the line is one point wide.
  const double lineWidth = std::max(1.0, 1 / ui::Screen::main().scale);
  const ui::Color color = fixed(textColor(), control.traitCollection());
  // The last segment is left out, as its right edge is the frame. Three segments in 300 points end
  // at 100, 200 and 300 and give lines at 100 and 200.
  for (size_t i = 0; i + 1 < segments.size(); ++i) {
    const double x = segments[i]->frame().maxX();
    // Skips edges that fall on the border or outside it, such as those of segments that still have
    // empty frames.
    if (x <= border + 0.5 || x >= bounds.width() - border - 0.5) continue;
    auto line = ui::Layer::make();
    line->setBackgroundColor(color);
    line->setFrame(cg::Rect(x - lineWidth / 2, border, lineWidth, lineHeight));
    line->setZPosition(kDividerZ);
    control.layer().addSublayer(line);
    dividers.push_back(std::move(line));
  }
}

}  // namespace

LSegmentedControl::LSegmentedControl(Key, const std::vector<std::string>& items)
    : ui::SegmentedControl({}) {
  for (const auto& item : items) insertSegment(item, numberOfSegments());
}

std::shared_ptr<LSegmentedControl> LSegmentedControl::make(const std::vector<std::string>& items) {
  auto control = std::make_shared<LSegmentedControl>(Key{}, items);
  // Runs after construction because applyStyle is virtual: a call in the constructor would not
  // reach an override.
  control->applyStyle();
  return control;
}

void LSegmentedControl::applyStyle() {
  styleFrame(*this);
  setBackgroundColor(ui::Color::clear());
  setTintColor(ui::Color::clear());
}

void LSegmentedControl::updateBackgroundImages(bool force) {
  const double h = bounds().height();
  if (!std::isfinite(h) || h < 1 || h > 200) return;
  // Compared with the height last drawn, not the one last seen, so small steps add up: after 32, a
  // height of 32.4 keeps the pictures and a following 32.6 remakes them.
  if (!force && std::abs(h - lastBackgroundHeight_) <= 0.5) return;
  lastBackgroundHeight_ = h;
  setBackgroundImages(*this, h);
}

void LSegmentedControl::layoutDividers() { layoutSegmentDividers(*this, dividers_); }

void LSegmentedControl::layoutSubviews() {
  // Must come first: it places the segment views, and the dividers are read from their frames.
  ui::SegmentedControl::layoutSubviews();
  layer().setCornerRadius(0);
  updateBackgroundImages(false);
  layoutDividers();
}

void LSegmentedControl::traitCollectionDidChange() {
  ui::SegmentedControl::traitCollectionDidChange();
  const ui::UserInterfaceStyle style = traitCollection().userInterfaceStyle;
  // The first call has no earlier style and counts as a change. Calls for other traits, with the
  // same style, end below without redrawing.
  const bool changed = !lastStyle_ || *lastStyle_ != style;
  lastStyle_ = style;
  if (!changed) return;
  layer().setBorderColor(fixed(textColor(), traitCollection()));
  // Forced, because the height is the same as before and the half-point test would keep the
  // pictures of the old appearance.
  updateBackgroundImages(true);
  // The dividers hold fixed colours as well; the next layout rebuilds them in the new one.
  setNeedsLayout();
}

PictureSegmentedControl::PictureSegmentedControl(const cg::Rect& frame, std::vector<Icon> icons)
    : ui::SegmentedControl(frame), icons_(std::move(icons)) {}

void PictureSegmentedControl::configure() {
  // Emptying the control first lets configure run again on a filled one, as refreshLayout does.
  removeAllSegments();
  setTextAttributes(*this);
  for (const auto& icon : icons_) {
    if (auto picture = ui::Image::named(icon.picture))
      insertSegment(picture, numberOfSegments());
    else
      insertSegment(std::string(icon.fallbackTitle), numberOfSegments());
  }
  setSelectedSegmentIndex(0);
  styleFrame(*this);
  setTintColor(ui::Color::clear());
}

void PictureSegmentedControl::layoutDividers() { layoutSegmentDividers(*this, dividers_); }

void PictureSegmentedControl::layoutSubviews() {
  ui::SegmentedControl::layoutSubviews();
  layer().setCornerRadius(0);
  layoutDividers();
}

GrainColorSegmentedControl::GrainColorSegmentedControl(Key, const cg::Rect& frame)
    : PictureSegmentedControl(frame, {{"graincolor-1", "graincolor-1"},
                                      {"graincolor-2", "graincolor-2"},
                                      {"graincolor-3", "graincolor-3"}}) {}

ChromaticIDSegmentedControl::ChromaticIDSegmentedControl(Key, const cg::Rect& frame)
    : PictureSegmentedControl(
          frame, {{"chromatic-1", "PRISM"}, {"chromatic-2", "G/M"}, {"chromatic-3", "R/B"}}) {}

ColorToneSegmentedControl::ColorToneSegmentedControl(Key, const cg::Rect& frame)
    : PictureSegmentedControl(frame, {{"icon-tone-none", "NONE"},
                                      {"icon-tone-orange", "NONE"},
                                      {"icon-tone-blue", "NONE"},
                                      {"icon-tone-brown", "NONE"},
                                      {"icon-tone-green", "NONE"}}) {}

// Swaps just the segments. The icon list stays as it was, which lets refreshLayout bring the five
// pictures back, and the styling from configure remains. The layout request moves the dividers
// from four inner edges to two.
void ColorToneSegmentedControl::configureSegments() {
  removeAllSegments();
  for (const char* title : {"PRISM", "G/M", "R/B"}) insertSegment(std::string(title), numberOfSegments());
  setSelectedSegmentIndex(0);
  setNeedsLayout();
}

void ColorToneSegmentedControl::refreshLayout() {
  configure();
  setNeedsLayout();
}

}  // namespace mirvok
