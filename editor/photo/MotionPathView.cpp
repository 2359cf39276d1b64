/*
 * Turns one finger's stroke into a path and shows it as two stacked lines of one shape. Touches
 * collect raw view points in drawing_; when the finger lifts, the stroke is either stored in
 * normalizedPath as fractions and reported, or dropped. The redraw shows drawing_ while it holds
 * points and the stored path otherwise, so drawing_ must be emptied before an accepted path can
 * appear.
 */
#include "editor/photo/MotionPathView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/uikit/Color.h"
#include "platform/uikit/Transaction.h"
#include "platform/uikit/Touch.h"
#include "render/photo/MotionBlurKernels.h"

namespace mirvok {

std::shared_ptr<MotionPathView> MotionPathView::make(const cg::Rect& frame) {
  return std::shared_ptr<MotionPathView>(new MotionPathView(frame));
}

MotionPathView::MotionPathView(const cg::Rect& frame) : ui::View(frame) {
  setBackgroundColor(ui::Color::clear());
  setMultipleTouchEnabled(false);
  // The outline is added first and so lies under the line. At widths 5 and 2 it shows as a dark
  // edge of 1.5 points on either side.
  for (const auto& shape : {outline_, line_}) {
    shape->setFillColor(ui::Color::clear());
    layer().addSublayer(shape);
  }
  outline_->setStrokeColor(ui::Color(0, 0, 0, 0.35));
  outline_->setLineWidth(5);
  line_->setStrokeColor(ui::Color::named("ColorNEON").value_or(ui::Color::whiteColor()));
  line_->setLineWidth(2);
}

void MotionPathView::layoutSubviews() {
  ui::View::layoutSubviews();
  // The stored path is in fractions, so a new size needs only new layer frames and a redraw.
  for (const auto& shape : {outline_, line_}) shape->setFrame(bounds());
  updatePathLayers();
}

ui::BezierPath motionPathShape(const std::vector<cg::Point>& points, bool withArrowHead) {
  ui::BezierPath path;
  if (points.empty()) return path;
  path.moveTo(points.front());
  for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
  if (!withArrowHead || points.size() < 2) return path;
  const cg::Point tip = points.back();
  // Walks back from the tip to the first point beyond the clearance, because the last few points
  // of a stroke lie too close together to give a steady direction. If none is far enough, no arrow
  // head is drawn.
  for (size_t i = points.size() - 1; i-- > 0;) {
    const cg::Point p = points[i];
    if (std::hypot(tip.x - p.x, tip.y - p.y) <= MotionPathView::kArrowClearance) continue;
    const double theta = std::atan2(tip.y - p.y, tip.x - p.x);
    // With the tip at (102, 0) and a stroke to the right, the arms end near (92.3, 7.1) and (92.3,
    // -7.1).
    for (double side : {0.8, -0.8}) {
      const double a = theta + side * std::numbers::pi;
      path.moveTo(tip);
      path.lineTo({tip.x + std::cos(a) * MotionPathView::kArrowLength,
                   tip.y + std::sin(a) * MotionPathView::kArrowLength});
    }
    break;
  }
  return path;
}

void MotionPathView::updatePathLayers() {
  const cg::Size size = bounds().size;
  std::vector<cg::Point> points = drawing_;
  const bool accepted = drawing_.empty();
  if (accepted) {
    points = smoothMotionPath(normalizedPath, size.width, size.height);
    for (auto& p : points) p = {p.x * size.width, p.y * size.height};
  }
  const ui::BezierPath shape = motionPathShape(points, accepted);
  ui::Transaction::begin();
  // Without this the layers could animate each change of path, and the line would lag behind the
  // finger.
  ui::Transaction::setDisableActions(true);
  outline_->setPath(shape);
  line_->setPath(shape);
  ui::Transaction::commit();
}

void MotionPathView::touchesBegan(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty()) return;
  drawing_ = {touches.front()->location(this)};
  updatePathLayers();
}

void MotionPathView::touchesMoved(const ui::TouchSet& touches, const ui::Event&) {
  // Moves that arrive without a stroke in progress are ignored.
  if (touches.empty() || drawing_.empty()) return;
  drawing_.push_back(touches.front()->location(this));
  updatePathLayers();
}

void MotionPathView::touchesEnded(const ui::TouchSet&, const ui::Event&) { finishStroke(); }

void MotionPathView::touchesCancelled(const ui::TouchSet&, const ui::Event&) {
  drawing_.clear();
  updatePathLayers();
}

void MotionPathView::finishStroke() {
  const cg::Size size = bounds().size;
  // The size check guards the divisions below, and a tap, having one point, is turned away here.
  if (size.width > 0 && size.height > 0 && drawing_.size() >= 2) {
    std::vector<cg::Point> normalised;
    double length = 0;
    for (size_t i = 0; i < drawing_.size(); ++i) {
      const cg::Point p = drawing_[i];
      normalised.push_back({std::clamp(p.x / size.width, 0.0, 1.0),
                            std::clamp(p.y / size.height, 0.0, 1.0)});
      if (i > 0) length += std::hypot(p.x - drawing_[i - 1].x, p.y - drawing_[i - 1].y);
    }
    // The length is taken from the raw points, before clamping. In a view of 200 by 100 a stroke
    // must be longer than 5 points.
    if (length > 0.05 * std::min(size.width, size.height)) {
      normalizedPath = normalised;
      // The stroke is cleared and the layers redrawn before the callback, so the receiver finds
      // the view already showing the accepted path.
      drawing_.clear();
      updatePathLayers();
      if (onPathDrawn) onPathDrawn(normalizedPath);
    }
  }
  // A rejected stroke ends here and the old path is shown again. After an accepted one, this
  // redraw picks up any change the callback made to normalizedPath.
  drawing_.clear();
  updatePathLayers();
}

}  // namespace mirvok
