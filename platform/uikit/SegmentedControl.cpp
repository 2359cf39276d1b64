#include "platform/uikit/SegmentedControl.h"

#include <algorithm>
#include <cmath>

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

}  // namespace ui
