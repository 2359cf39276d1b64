/*
 * Renders an image to a bitmap through the shared render context, then redraws it at the tile's
 * pixel size and wraps the result with the screen scale. A failure at any of the three bitmap
 * steps returns null.
 */
#include "video/VideoTile.h"

#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/uikit/Screen.h"
#include "render/photo/RenderContext.h"

namespace mirvok {

double tileScale() {
  static const double scale = ui::Screen::main().scale;
  return scale;
}

std::shared_ptr<const ui::Image> renderTile(const ci::Image& image, const cg::Rect& fallback,
                                            cg::Size size) {
  cg::Rect rect = image.extent();
  if (rect.isEmpty() || rect.isInfinite()) rect = fallback;
  const cg::ImageRef bitmap = RenderContext::sharedContext()->createCGImage(image, rect);
  if (!bitmap) return nullptr;
  const double scale = tileScale();
  // Points become whole pixels, at least 1: 0.2 points at scale 2 is 0.4, which rounds to 0 and is
  // raised to 1.
  const size_t w = size_t(std::max(1.0, std::round(size.width * scale)));
  const size_t h = size_t(std::max(1.0, std::round(size.height * scale)));
  auto context = cg::Context::makeBitmap(w, h, cg::PixelFormat::rgba8(cg::AlphaInfo::NoneSkipLast),
                                         RenderContext::deviceRGBColorSpace());
  if (!context) return nullptr;
  context->setInterpolationQuality(cg::InterpolationQuality::High);
  // Stretches the bitmap to fill the tile; proportions are kept only if the rect and size share
  // them.
  context->drawImage(cg::Rect(0, 0, double(w), double(h)), *bitmap);
  const auto tile = context->makeImage();
  return tile ? ui::Image::make(*tile, scale) : nullptr;
}

}  // namespace mirvok
