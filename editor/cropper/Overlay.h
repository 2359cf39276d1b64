#pragma once

#include <cstdint>
#include <memory>

#include "platform/uikit/VisualEffectView.h"

namespace mirvok::QCropper {

// The crop window's frame: a white border, four corner marks and the grid.
class CropBox : public ui::View {
 public:
  // An L-shaped mark whose bars hug one corner of the box, 1 pt outside its edges.
  class CornerView : public ui::View {
   public:
    enum class Position { topLeft, topRight, bottomLeft, bottomRight };
    static constexpr double kCornerSize = 20;
    static std::shared_ptr<CornerView> make(Position position);

   protected:
    explicit CornerView(Position position);
  };

  // Lines that divide the box into equal parts (thirds with two lines each way).
  class Grid : public ui::View {
   public:
    static std::shared_ptr<Grid> make(const cg::Rect& frame);
    uint64_t horizontalLinesCount = 2;  // spaced along the width, running top to bottom
    uint64_t verticalLinesCount = 2;    // spaced along the height, running left to right
    ui::Color lineColor = ui::Color::white(1, 0.7);
    double lineWidth;  // one device pixel

    bool drawsContent() const override { return true; }
    void draw(cg::Context& context, const cg::Rect& rect) override;

   protected:
    explicit Grid(const cg::Rect& frame);
  };

  static std::shared_ptr<CropBox> make(const cg::Rect& frame);

  double gridLinesAlpha = 0;
  const std::shared_ptr<Grid>& gridLinesView() const { return grid_; }

 protected:
  explicit CropBox(const cg::Rect& frame);
  void layoutSubviews() override;

 private:
  std::shared_ptr<Grid> grid_;
};

// Covers the picture area: blurs or tints everything outside the crop box and cuts the box's
// hole, rectangular or round. Takes no touches.
class Overlay : public ui::View {
 public:
  static std::shared_ptr<Overlay> make(const cg::Rect& frame);

  double cropBoxAlpha() const { return cropBox_->alpha(); }
  void setCropBoxAlpha(double a) { cropBox_->setAlpha(a); }
  double gridLinesAlpha() const { return cropBox_->gridLinesAlpha; }
  void setGridLinesAlpha(double a);
  uint64_t gridLinesCount() const { return gridLinesCount_; }
  void setGridLinesCount(uint64_t n);

  bool isCircular = false;  // read by updateMask
  bool blur() const { return blur_; }
  void setBlur(bool b);
  const ui::Color& maskColor() const { return maskColor_; }
  void setMaskColor(ui::Color c);
  bool isFree() const { return free_; }
  // The box's border is 1 pt while free, 2 pt while locked to a proportion.
  void setFree(bool f);

  cg::Rect cropBoxFrame() const { return cropBox_->frame(); }
  void setCropBoxFrame(const cg::Rect& r) { setCropBoxFrame(r, false); }
  void setCropBoxFrame(const cg::Rect& r, bool animated);
  const std::shared_ptr<CropBox>& cropBox() const { return cropBox_; }
  const std::shared_ptr<ui::VisualEffectView>& translucentMaskView() const { return maskView_; }

  // Re-cuts the hole for the box's frame; animated, the hole moves there over 0.25 s.
  void updateMask(bool animated);

  static constexpr double kMaskAnimationDuration = 0.25;

 protected:
  explicit Overlay(const cg::Rect& frame);

 private:
  void applyMaskLook();

  uint64_t gridLinesCount_ = 2;
  bool blur_ = true, free_ = true;
  ui::Color maskColor_ = ui::Color::white(0.1, 0.3);
  std::shared_ptr<CropBox> cropBox_;
  std::shared_ptr<ui::VisualEffectView> maskView_;
};

}  // namespace mirvok::QCropper
