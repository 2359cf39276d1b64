#include "platform/uikit/SegmentedControl.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/internal/Drawing.h"

namespace ui {

std::shared_ptr<SegmentedControl> SegmentedControl::make(std::vector<std::string> items,
                                                         const cg::Rect& frame) {
  auto c = std::shared_ptr<SegmentedControl>(new SegmentedControl(frame));
  for (auto& i : items) c->segments_.push_back({std::move(i), true});
  return c;
}

void SegmentedControl::setSelectedSegmentIndex(int64_t i) {
  if (i < noSegment || i >= numberOfSegments()) i = noSegment;
  if (i == selected_) return;
  selected_ = i;
  setNeedsDisplay();
}

void SegmentedControl::insertSegment(std::string title, int64_t at) {
  at = std::clamp<int64_t>(at, 0, numberOfSegments());
  segments_.insert(segments_.begin() + at, {std::move(title), true});
  if (selected_ >= at) ++selected_;
  setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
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

int64_t SegmentedControl::segmentAt(cg::Point p) const {
  const cg::Rect b = bounds();
  if (segments_.empty() || !b.contains(p)) return noSegment;
  const double w = b.width() / double(segments_.size());
  return std::min<int64_t>(numberOfSegments() - 1, int64_t(std::floor((p.x - b.minX()) / w)));
}

void SegmentedControl::endTracking(const Touch* t) {
  if (!t) return;
  const int64_t i = segmentAt(t->location(this));
  if (i == noSegment || !segments_[size_t(i)].enabled || i == selected_) return;
  selected_ = i;
  setNeedsDisplay();
  sendActions(controlEvent::valueChanged);
}

void SegmentedControl::draw(cg::Context& ctx, const cg::Rect& rect) {
  const TraitCollection traits = traitCollection();
  detail::fillRoundedRect(ctx, rect, 8, detail::toCG(*Color::named("systemGray5"), traits));
  if (segments_.empty()) return;
  const double w = rect.width() / double(segments_.size());
  for (size_t i = 0; i < segments_.size(); ++i) {
    const cg::Rect seg(rect.minX() + double(i) * w, rect.minY(), w, rect.height());
    if (int64_t(i) == selected_)
      detail::fillRoundedRect(
          ctx, seg.insetBy(2, 2), 7,
          detail::toCG(selectedSegmentTintColor.value_or(*Color::named("systemBackground")),
                       traits));
    Color text = *Color::named("label");
    if (!segments_[i].enabled || !isEnabled()) text = text.withAlphaComponent(0.3);
    detail::drawText(ctx, segments_[i].title, font, detail::toCG(text, traits), seg.insetBy(4, 0),
                     TextAlignment::center, 1);
  }
}

}  // namespace ui
