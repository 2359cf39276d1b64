/*
 * Draws what a blur view shows behind its content: it copies the pixels already drawn under the
 * view, smooths them, draws them back and lays a tint on top. The copy and the blur work in device
 * pixels, while drawing goes back to user space through the inverse of the context's transform.
 * The steps must run in this order, as the blur reads what the context holds at that moment.
 */
#include "platform/uikit/VisualEffectView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/graphics/Context.h"
#include "platform/uikit/internal/Drawing.h"

namespace ui {
namespace {

// One box pass along rows (step 4, stride = row bytes) or columns, edges clamped.
void boxPass(std::vector<uint8_t>& px, int width, int height, int radius, bool horizontal) {
  const int n = horizontal ? width : height, lines = horizontal ? height : width;
  const size_t stride = horizontal ? 4 : size_t(width) * 4;
  const size_t lineStep = horizontal ? size_t(width) * 4 : 4;
  // Results overwrite px in place, so the old values are kept here: the sum still needs neighbours
  // that have already been replaced.
  std::vector<uint8_t> line(size_t(n) * 4);
  const int span = 2 * radius + 1;
  for (int l = 0; l < lines; ++l) {
    uint8_t* base = px.data() + size_t(l) * lineStep;
    for (int i = 0; i < n; ++i)
      std::copy_n(base + size_t(i) * stride, 4, line.data() + size_t(i) * 4);
    for (int c = 0; c < 4; ++c) {
      const auto at = [&](int i) { return int(line[size_t(std::clamp(i, 0, n - 1)) * 4 + c]); };
      int sum = 0;
      for (int i = -radius; i <= radius; ++i) sum += at(i);
      // The sum slides along, adding the value that enters and dropping the one that leaves, so
      // the cost does not grow with the radius. With radius 1 and values 0, 0, 90 the sums are 0,
      // 90, 180 and the results 0, 30, 60. Adding span / 2 rounds to nearest.
      for (int i = 0; i < n; ++i) {
        base[size_t(i) * stride + c] = uint8_t((sum + span / 2) / span);
        sum += at(i + radius + 1) - at(i - radius);
      }
    }
  }
}

}  // namespace

std::shared_ptr<VisualEffectView> VisualEffectView::make(std::optional<BlurEffectStyle> effect,
                                                         const cg::Rect& frame) {
  return std::shared_ptr<VisualEffectView>(new VisualEffectView(effect, frame));
}

VisualEffectView::VisualEffectView(std::optional<BlurEffectStyle> effect, const cg::Rect& frame)
    : View(frame), effect_(effect) {
  setOpaque(false);
}

void VisualEffectView::setEffect(std::optional<BlurEffectStyle> effect) {
  if (effect_ == effect) return;
  effect_ = effect;
  setNeedsDisplay();
}

Color VisualEffectView::tint(BlurEffectStyle) { return Color::white(0.11, 0.73); }

void VisualEffectView::drawBackdrop(cg::Context& ctx, const cg::Rect& rect,
                                    const TraitCollection& traits, double scale) const {
  if (!effect_ || rect.isEmpty()) return;
  const cg::Bitmap& bitmap = ctx.bitmap();
  const cg::PixelFormat& f = bitmap.format();
  // The blur reads and writes four bytes per pixel with alpha last. A bitmap in another format
  // skips it and still gets the tint.
  const bool rgba8 = f.bitsPerComponent == 8 && f.bitsPerPixel == 32 && !f.info.floatComponents &&
                     f.info.byteOrder == cg::ByteOrder::Default &&
                     (f.info.alpha == cg::AlphaInfo::PremultipliedLast ||
                      f.info.alpha == cg::AlphaInfo::NoneSkipLast);
  const cg::AffineTransform toDevice = ctx.ctm();
  // Widened to whole pixels, then cut to the bitmap so that the row copies below stay inside it.
  const cg::Rect device = toDevice.apply(rect).integral().intersection(
      cg::Rect(0, 0, double(bitmap.width()), double(bitmap.height())));
  if (rgba8 && !device.isEmpty()) {
    const int x0 = int(device.minX()), y0 = int(device.minY());
    const int w = int(device.width()), h = int(device.height());
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
      std::copy_n(bitmap.row(size_t(y0 + y)) + size_t(x0) * 4, size_t(w) * 4,
                  px.data() + size_t(y) * size_t(w) * 4);
    // Two passes each reach half the radius, so together they reach all of it: at scale 2 that is
    // 10 pixels per pass, 20 in total, or 10 points.
    const int radius = std::max(1, int(std::lround(kBlurRadius * scale / 2)));
    for (int pass = 0; pass < 2; ++pass) {
      boxPass(px, w, h, radius, true);
      boxPass(px, w, h, radius, false);
    }
    if (auto picture = Image::make(w, h, std::move(px), 1)) {
      detail::drawImage(ctx, *picture, toDevice.inverted().apply(device), std::nullopt);
    }
  }
  detail::fillRoundedRect(ctx, rect, 0, detail::toCG(tint(*effect_), traits));
}

}  // namespace ui
