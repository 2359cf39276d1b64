#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/uikit/BezierPath.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/View.h"

namespace mirvok {

// The view over the displayed photo on which one finger draws the path the motion blur follows.
// It shows the raw stroke while drawing and, once accepted, the smoothed path with an arrow head.
class MotionPathView : public ui::View {
 public:
  static constexpr double kArrowLength = 12;
  static constexpr double kArrowClearance = 6;

  static std::shared_ptr<MotionPathView> make(const cg::Rect& frame);

  std::function<void(const std::vector<cg::Point>&)> onPathDrawn;
  // The accepted path, as fractions of the view's width and height (0…1 each).
  std::vector<cg::Point> normalizedPath;
  const std::shared_ptr<ui::ShapeLayer>& outline() const { return outline_; }
  const std::shared_ptr<ui::ShapeLayer>& line() const { return line_; }
  const std::vector<cg::Point>& drawing() const { return drawing_; }

  void updatePathLayers();

  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;

 protected:
  explicit MotionPathView(const cg::Rect& frame);
  void layoutSubviews() override;

 private:
  void finishStroke();

  std::shared_ptr<ui::ShapeLayer> outline_ = ui::ShapeLayer::make();
  std::shared_ptr<ui::ShapeLayer> line_ = ui::ShapeLayer::make();
  std::vector<cg::Point> drawing_;
};

// The shown path of points in view points: lines through them and, for an accepted path, two
// 12-point arms back from the tip at 144° to either side of the direction from the last point
// more than 6 points away.
ui::BezierPath motionPathShape(const std::vector<cg::Point>& points, bool withArrowHead);

}  // namespace mirvok
