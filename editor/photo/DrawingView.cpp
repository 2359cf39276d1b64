/*
 * Turns finger moves into two pictures: a grey mask for the render and a tinted overlay for the
 * screen. touchesBegan stores a point, and each touchesMoved draws a segment from it to the new
 * one. drawLine builds each picture anew by drawing the old one and then a row of soft round
 * stamps over it. setupDrawingView starts from the pictures of a loaded edit instead of blank
 * ones.
 */
#include "editor/photo/DrawingView.h"

#include <cmath>

#include "platform/foundation/Logger.h"
#include "platform/graphics/Context.h"
#include "platform/uikit/Color.h"
#include "render/photo/ImageUtilities.h"
#include "render/photo/KivEditor.h"

namespace mirvok {
namespace {

using ImageRef = std::shared_ptr<const ui::Image>;

// A picture of `size` at scale 1: `fill` (or transparent), then `draw` on top.
ImageRef paint(cg::Size size, const std::optional<cg::Color>& fill,
               const std::function<void(cg::Context&)>& draw) {
  cg::ImageRenderer renderer(size, {1.0, false});
  auto out = renderer.image([&](cg::Context& ctx) {
    if (fill) {
      ctx.setFillColor(*fill);
      ctx.fill(cg::Rect(0, 0, size.width, size.height));
    }
    if (draw) draw(ctx);
  });
  return out ? uiImage(*out, 1.0) : nullptr;
}

cg::Color neon(double alpha) {
  // The given alpha replaces the colour's own; a bundle without the colour gives white.
  const ui::RGBA c = ui::Color::named("ColorNEON").value_or(ui::Color::whiteColor()).rgba();
  return cg::Color{c.r, c.g, c.b, alpha, nullptr};
}

void stamp(cg::Context& ctx, const std::vector<cg::Point>& centres, double radius,
           cg::Color inner, cg::Color outer, cg::BlendMode mode) {
  // Callers pass one colour at two alphas, so a stamp fades towards its rim without changing tint.
  // The gradient is not extended past its end, so nothing is painted beyond the radius.
  auto gradient = cg::Gradient::make({inner, outer}, {0, 1});
  if (!gradient) return;
  ctx.setBlendMode(mode);
  for (const auto& c : centres)
    ctx.drawRadialGradient(*gradient, c, 0, c, radius, cg::kGradientDrawsBeforeStartLocation);
}

}  // namespace

std::shared_ptr<DrawingView> DrawingView::make(const cg::Rect& frame) {
  return std::shared_ptr<DrawingView>(new DrawingView(frame));
}

DrawingView::DrawingView(const cg::Rect& frame) : ui::View(frame) {
  setMultipleTouchEnabled(false);
  setBackgroundColor(ui::Color::clear());
  setOpaque(false);
}

void DrawingView::setMaskImage(ImageRef image) {
  maskImage_ = std::move(image);
  setNeedsDisplay();
  // After a null image, the layout pass puts a black mask in its place.
  setNeedsLayout();
}

void DrawingView::setVisibleMaskImage(ImageRef image) {
  visibleMaskImage_ = std::move(image);
  setNeedsDisplay();
}

void DrawingView::layoutSubviews() {
  ui::View::layoutSubviews();
  const cg::Size size = bounds().size;
  // Only a missing mask is created. After a resize the old picture stays until the next stroke
  // redraws it at the new size.
  if (!maskImage_ && size.width > 0 && size.height > 0)
    maskImage_ = paint(size, cg::Color::white(0), {});
}

void DrawingView::draw(cg::Context& context, const cg::Rect&) {
  const cg::Rect b = bounds();
  // Only the overlay is drawn here; the grey mask itself is never shown.
  if (b.width() <= 0 || b.height() <= 0 || !visibleMaskImage_) return;
  drawImage(context, *visibleMaskImage_, cg::Rect(0, 0, b.width(), b.height()));
}

void DrawingView::touchesBegan(const ui::TouchSet& touches, const ui::Event&) {
  // Nothing is painted yet, so a tap without a move leaves no mark.
  if (!touches.empty()) lastPoint = touches.front()->location(this);
}

void DrawingView::touchesMoved(const ui::TouchSet& touches, const ui::Event&) {
  if (!lastPoint || touches.empty()) return;
  const cg::Point now = touches.front()->location(this);
  drawLine(*lastPoint, now);
  lastPoint = now;
}

std::vector<cg::Point> DrawingView::stampCentres(cg::Point a, cg::Point b, double brushSize) {
  const double spacing = brushSize / 20;
  const double distance = std::hypot(b.x - a.x, b.y - a.y);
  // Rounds down, so the real step can exceed the spacing: brush 75 has spacing 3.75, and a move of
  // 10 gives n = 2 and steps of 5. A brush of zero or less, or a distance that is not finite,
  // gives 0 and returns before the division by n.
  const auto n = spacing > 0 && std::isfinite(distance / spacing) ? int64_t(distance / spacing) : 0;
  if (n == 0) return {a};
  std::vector<cg::Point> centres;
  centres.reserve(size_t(n) + 1);
  for (int64_t i = 0; i <= n; ++i) {
    const double t = double(i) / double(n);
    centres.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
  }
  return centres;
}

void DrawingView::drawLine(cg::Point from, cg::Point to) {
  const cg::Size size = bounds().size;
  if (size.width <= 0 || size.height <= 0) {
    fnd::print("❌ DrawingView bounds are zero, skipping drawing.");
    return;
  }
  const auto centres = stampCentres(from, to, brushSize);
  const double radius = brushSize / 2;
  const cg::Rect full(0, 0, size.width, size.height);

  if (!visibleMaskImage_) visibleMaskImage_ = paint(size, std::nullopt, {});
  // The closure runs inside paint, before the assignment, so it still sees the previous picture.
  visibleMaskImage_ = paint(size, std::nullopt, [&](cg::Context& ctx) {
    if (visibleMaskImage_) drawImage(ctx, *visibleMaskImage_, full);
    // Painting adds a little alpha per stamp, and overlapping stamps build up. Erasing takes alpha
    // away in proportion to the stamp's alpha, so there its colour has no effect.
    if (brushEnable)
      stamp(ctx, centres, radius, neon(0.1), neon(0), cg::BlendMode::Normal);
    else
      stamp(ctx, centres, radius, neon(1), neon(0), cg::BlendMode::DestinationOut);
  });

  if (!maskImage_) maskImage_ = paint(size, cg::Color::white(0), {});
  // The mask stays opaque: erasing paints black over it, where the overlay loses alpha instead.
  maskImage_ = paint(size, std::nullopt, [&](cg::Context& ctx) {
    if (maskImage_) drawImage(ctx, *maskImage_, full);
    if (brushEnable)
      stamp(ctx, centres, radius, cg::Color::white(1, 0.2), cg::Color::white(1, 0),
            cg::BlendMode::Normal);
    else
      stamp(ctx, centres, radius, cg::Color::white(0, 1), cg::Color::white(0, 0),
            cg::BlendMode::Normal);
  });
  setNeedsDisplay();
}

std::shared_ptr<DrawingView> setupDrawingView(KivEditor& editor, ui::ImageView& imageView) {
  if (!editor.tempMaskImage) return nullptr;
  const cg::Rect frame = displayedImageRect(imageView).value_or(imageView.bounds());
  auto view = DrawingView::make(frame);
  view->setAlpha(DrawingView::kOverlayAlpha);
  view->setTag(DrawingView::kTag);
  view->setMaskImage(editor.tempMaskImage);
  view->setInverted(editor.tempMaskInvert);
  // Without a saved overlay the view shows nothing until the first stroke, though its mask is
  // already in force.
  if (editor.tempVisMaskImage) view->setVisibleMaskImage(editor.tempVisMaskImage);
  editor.adjustments->drawingView = view;
  // The view now holds the pictures. Clearing the edit's fields makes a second call return null
  // instead of building another view.
  editor.tempMaskImage = nullptr;
  editor.tempVisMaskImage = nullptr;
  editor.tempMaskInvert = false;
  fnd::print("setupDrawingView mask setup from coredata");
  return view;
}

}  // namespace mirvok
