#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/uikit/ImageView.h"
#include "platform/uikit/View.h"
#include "render/photo/LAdjustments.h"

namespace mirvok {

class KivEditor;

// The view over the displayed photo on which a finger paints the motion blur's mask: a grey
// mask (white where painted) and a tinted overlay, both at the view's size, one pixel a point.
class DrawingView : public ui::View, public DrawingViewMask {
 public:
  static constexpr int64_t kTag = 1333;
  static constexpr double kOverlayAlpha = 0.8;

  static std::shared_ptr<DrawingView> make(const cg::Rect& frame);

  std::shared_ptr<const ui::Image> maskImage() const override { return maskImage_; }
  std::shared_ptr<const ui::Image> visibleMaskImage() const override { return visibleMaskImage_; }
  bool inverted() const override { return inverted_; }
  void setMaskImage(std::shared_ptr<const ui::Image> image);
  void setVisibleMaskImage(std::shared_ptr<const ui::Image> image);
  void setInverted(bool inverted) { inverted_ = inverted; }

  std::optional<cg::Point> lastPoint;
  bool brushEnable = true;  // false erases
  int64_t brushSizeInt = 1;
  double brushSize = 75;

  // Paints (or erases) one stroke segment into both pictures.
  virtual void drawLine(cg::Point from, cg::Point to);

  // The stamp centres of a segment: one every brushSize / 20 points, both ends included.
  static std::vector<cg::Point> stampCentres(cg::Point from, cg::Point to, double brushSize);

  bool drawsContent() const override { return true; }
  void draw(cg::Context& context, const cg::Rect& rect) override;
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;

 protected:
  explicit DrawingView(const cg::Rect& frame);
  void layoutSubviews() override;

 private:
  std::shared_ptr<const ui::Image> maskImage_;
  std::shared_ptr<const ui::Image> visibleMaskImage_;
  bool inverted_ = false;
};

// The mask a loaded edit carries, as a drawing view over the photo's displayed rectangle in
// `imageView` (its bounds without one), handed to the edit; nothing without a saved mask. The
// view is not added to a superview.
std::shared_ptr<DrawingView> setupDrawingView(KivEditor& editor, ui::ImageView& imageView);

}  // namespace mirvok
