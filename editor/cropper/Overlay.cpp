/*
 * Draws the crop window and the dimmed or blurred area around it. The mask view fills the overlay
 * and carries a shape layer whose path holds two outlines, the whole view and the box, so the
 * overlap becomes a hole. Moving the box goes through setCropBoxFrame, which sets the frame and
 * then cuts the hole again. isCircular, by contrast, is a plain field: a change to it shows at the
 * next updateMask. Blur and tint share the one mask view and exclude each other.
 */
#include "editor/cropper/Overlay.h"

#include <algorithm>

#include "platform/graphics/Context.h"
#include "platform/uikit/Screen.h"

namespace mirvok::QCropper {
namespace {

using Position = CropBox::CornerView::Position;
namespace ar = ui::autoresizing;

// The scale is pixels per point, so this is 0.5 pt on a 2x screen.
double onePixel() { return 1 / ui::Screen::main().scale; }

}  // namespace

// Corner marks

std::shared_ptr<CropBox::CornerView> CropBox::CornerView::make(Position position) {
  return std::shared_ptr<CornerView>(new CornerView(position));
}

CropBox::CornerView::CornerView(Position position)
    : View(cg::Rect(0, 0, kCornerSize, kCornerSize)) {
  setBackgroundColor(ui::Color::clear());
  setUserInteractionEnabled(false);
  // Bar thickness: 2.5 pt on a 2x screen, where one pixel is 0.5 pt.
  const double s = kCornerSize, t = 2 + onePixel();
  const bool top = position == Position::topLeft || position == Position::topRight;
  const bool left = position == Position::topLeft || position == Position::bottomLeft;
  auto wide = View::make(cg::Rect(0, 0, s, t));
  auto tall = View::make(cg::Rect(0, 0, t, s));
  for (const auto& bar : {wide, tall}) bar->setBackgroundColor(ui::Color::whiteColor());
  // Centres, not origins: at the top t / 2 puts the bar's upper edge at 0, at the bottom s - t / 2
  // puts its lower edge at s. The upright bar does the same from left to right.
  wide->setCenter({s / 2, top ? t / 2 : s - t / 2});
  tall->setCenter({left ? t / 2 : s - t / 2, s / 2});
  addSubview(wide);
  addSubview(tall);
  // Moves the anchor to where the two bars' centre lines cross, in fractions of the view: 1.25 /
  // 20 = 0.0625 on a 2x screen. The centre that CropBox sets later therefore places this crossing,
  // not the middle of the 20 pt square.
  const double h = (t / 2) / s;
  layer().setAnchorPoint({left ? h : 1 - h, top ? h : 1 - h});
}

// Grid

std::shared_ptr<CropBox::Grid> CropBox::Grid::make(const cg::Rect& frame) {
  return std::shared_ptr<Grid>(new Grid(frame));
}

CropBox::Grid::Grid(const cg::Rect& frame) : View(frame), lineWidth(onePixel()) {
  setOpaque(false);
}

void CropBox::Grid::draw(cg::Context& ctx, const cg::Rect&) {
  const double w = bounds().width(), h = bounds().height();
  const ui::RGBA c = lineColor.rgba();
  ctx.setStrokeColor({c.r, c.g, c.b, c.a, nullptr});
  ctx.setLineWidth(lineWidth);
  ctx.beginPath();
  // Dividing by the count plus one leaves the edges without lines: a width of 300 with two lines
  // gives x = 100 and 200. A count of 0 skips the loop.
  for (uint64_t i = 1; i <= horizontalLinesCount; ++i) {
    const double x = w / double(horizontalLinesCount + 1) * double(i);
    ctx.moveTo({x, 0});
    ctx.addLineTo({x, h});
  }
  for (uint64_t i = 1; i <= verticalLinesCount; ++i) {
    const double y = h / double(verticalLinesCount + 1) * double(i);
    ctx.moveTo({0, y});
    ctx.addLineTo({w, y});
  }
  ctx.strokePath();
}

// Crop box

std::shared_ptr<CropBox> CropBox::make(const cg::Rect& frame) {
  return std::shared_ptr<CropBox>(new CropBox(frame));
}

CropBox::CropBox(const cg::Rect& frame) : View(frame) {
  setBackgroundColor(ui::Color::clear());
  // The corner marks lie partly outside the bounds and would be cut off with clipping on.
  setClipsToBounds(false);
  setUserInteractionEnabled(false);
  layer().setBorderColor(ui::Color::whiteColor());
  layer().setBorderWidth(1);
  const double w = frame.width(), h = frame.height();
  grid_ = Grid::make(bounds());
  grid_->setBackgroundColor(ui::Color::clear());
  grid_->setAlpha(0);
  grid_->setAutoresizingMask(ar::flexibleWidth | ar::flexibleHeight | ar::flexibleLeftMargin |
                             ar::flexibleRightMargin | ar::flexibleTopMargin |
                             ar::flexibleBottomMargin);
  addSubview(grid_);
  // Each mask lets the margin on the far side absorb a size change, so a mark keeps its distance
  // to its own corner. This matters because Overlay creates the box with an empty frame: a
  // right-hand mark starts at x = 1 and is at 301 once the box is 300 wide.
  const struct {
    Position position;
    cg::Point center;
    unsigned mask;
  } corners[] = {
      {Position::topLeft, {-1, -1}, ar::none},
      {Position::topRight, {w + 1, -1}, ar::flexibleLeftMargin},
      {Position::bottomRight, {w + 1, h + 1}, ar::flexibleLeftMargin | ar::flexibleTopMargin},
      {Position::bottomLeft, {-1, h + 1}, ar::flexibleTopMargin},
  };
  for (const auto& c : corners) {
    auto mark = CornerView::make(c.position);
    mark->setCenter(c.center);
    mark->setAutoresizingMask(c.mask);
    addSubview(mark);
  }
}

void CropBox::layoutSubviews() {
  grid_->setFrame(bounds());
  // Line positions are computed from the bounds in draw, so a new size needs a new drawing.
  grid_->setNeedsDisplay();
}

// Overlay

std::shared_ptr<Overlay> Overlay::make(const cg::Rect& frame) {
  return std::shared_ptr<Overlay>(new Overlay(frame));
}

Overlay::Overlay(const cg::Rect& frame) : View(frame) {
  cropBox_ = CropBox::make(cg::Rect());
  maskView_ = ui::VisualEffectView::make(ui::BlurEffectStyle::dark, bounds());
  maskView_->setAutoresizingMask(ar::flexibleWidth | ar::flexibleHeight | ar::flexibleLeftMargin |
                                 ar::flexibleRightMargin | ar::flexibleTopMargin |
                                 ar::flexibleBottomMargin);
  maskView_->setUserInteractionEnabled(false);
  maskView_->setBackgroundColor(ui::Color::clear());
  setBackgroundColor(ui::Color::clear());
  setClipsToBounds(true);
  setUserInteractionEnabled(false);
  // The order sets the stacking: the box goes in last and so lies above the blur. No hole exists
  // until the first updateMask.
  addSubview(maskView_);
  addSubview(cropBox_);
  setGridLinesAlpha(0);
}

void Overlay::setGridLinesAlpha(double a) {
  // Kept twice: the getter reads this field, while the grid view's own alpha is what shows.
  // Writing the field directly changes nothing on screen.
  cropBox_->gridLinesAlpha = a;
  cropBox_->gridLinesView()->setAlpha(a);
}

void Overlay::setGridLinesCount(uint64_t n) {
  gridLinesCount_ = n;
  const auto& grid = cropBox_->gridLinesView();
  grid->horizontalLinesCount = n;
  grid->verticalLinesCount = n;
  grid->setNeedsDisplay();
}

void Overlay::setBlur(bool b) {
  blur_ = b;
  applyMaskLook();
}

void Overlay::setMaskColor(ui::Color c) {
  maskColor_ = c;
  // While the blur is on, the colour is only stored; applyMaskLook puts it on when the blur goes
  // off.
  if (!blur_) maskView_->setBackgroundColor(c);
}

void Overlay::setFree(bool f) {
  free_ = f;
  cropBox_->layer().setBorderWidth(f ? 1 : 2);
}

void Overlay::applyMaskLook() {
  if (blur_) {
    maskView_->setEffect(ui::BlurEffectStyle::dark);
    maskView_->setBackgroundColor(ui::Color::clear());
  } else {
    maskView_->setEffect(std::nullopt);
    maskView_->setBackgroundColor(maskColor_);
  }
}

void Overlay::setCropBoxFrame(const cg::Rect& r, bool animated) {
  // The frame has to be set first, since updateMask reads it back from the box.
  cropBox_->setFrame(r);
  updateMask(animated);
}

void Overlay::updateMask(bool animated) {
  const cg::Rect box = cropBox_->frame();
  // Half the shorter side: a square box becomes a circle, a box of 300 by 200 gets radius 100 and
  // straight stretches on its long sides.
  const double radius = std::min(box.width(), box.height()) / 2;
  cropBox_->layer().setCornerRadius(isCircular ? radius : 0);
  // Clipping to the rounded outline also hides the corner marks, which sit at the square corners.
  cropBox_->setClipsToBounds(isCircular);

  // The layer is created once and reused, so that a later animation can start from the path it
  // already holds.
  auto shape = std::dynamic_pointer_cast<ui::ShapeLayer>(maskView_->layer().mask());
  if (!shape) {
    shape = ui::ShapeLayer::make();
    maskView_->layer().setMask(shape);
  }
  ui::BezierPath path = ui::BezierPath::rect(maskView_->bounds());
  path.append(isCircular ? ui::BezierPath::roundedRect(box, radius) : ui::BezierPath::rect(box));
  // A point in the box lies inside both outlines, an even number, and stays unfilled; a point
  // outside the box lies inside one and is filled, which keeps the mask view visible there.
  path.usesEvenOddFillRule = true;
  shape->setFillRule(ui::ShapeLayer::FillRule::evenOdd);
  if (animated) {
    ui::BasicAnimation a;
    a.keyPath = "path";
    // Must be read before setPath below. The layer then already holds the final path, so the hole
    // stays in place when the animation ends.
    a.from = shape->path();
    a.to = path;
    a.duration = kMaskAnimationDuration;
    a.timingFunction = ui::TimingCurve::easeInOut;
    shape->setPath(path);
    shape->addAnimation(std::move(a), "path");
  } else {
    shape->setPath(path);
  }
}

}  // namespace mirvok::QCropper
