/*
 * Fits pictures to an aspect or a pixel limit by redrawing them, and measures them. Image sizes
 * are in points; multiplied by the image's scale they give pixels. Both fitting functions return
 * the image they were given when there is nothing to do or the redraw yields nothing.
 */
#include "catalog/EditsImageGeometry.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"
#include "render/photo/ImageUtilities.h"

namespace mirvok {

ImageRef centerCropped(const ImageRef& image, double aspect) {
  if (!image) return nullptr;
  const cg::Size s = image->size();
  // Written as negated comparisons so that NaN is turned away too; a plain <= 0 test would let it
  // through.
  if (!(s.width > 0) || !(s.height > 0) || !(aspect > 0)) return image;
  cg::Size to = s;
  // A 400 × 300 picture at aspect 1 becomes 300 × 300 and is drawn at x = -50, losing 50 points on
  // each side.
  if (aspect < s.width / s.height)
    to.width = std::round(aspect * s.height);
  else
    to.height = std::round(s.width / aspect);
  if (std::fabs(to.width - s.width) < 1 && std::fabs(to.height - s.height) < 1) return image;
  cg::ImageRenderer renderer(to, {image->scale(), false});
  const auto out = renderer.image([&](cg::Context& ctx) {
    drawImage(ctx, *image,
              cg::Rect((to.width - s.width) / 2, (to.height - s.height) / 2, s.width, s.height));
  });
  return out ? uiImage(*out, image->scale()) : image;
}

ImageRef scaledDown(const ImageRef& image, double maxSide) {
  if (!image) return nullptr;
  const cg::Size s = image->size();
  const double longer = std::max(s.width, s.height) * image->scale();
  if (longer <= maxSide || !(longer > 0)) return image;
  const double f = maxSide / longer;
  // At 3000 × 2000 pixels and a limit of 1500, f is 0.5 and the result 1500 × 1000. The floor of 1
  // keeps a very thin picture from rounding to no size.
  const cg::Size to{std::max(1.0, std::round(s.width * image->scale() * f)),
                    std::max(1.0, std::round(s.height * image->scale() * f))};
  cg::ImageRenderer renderer(to, {1, false});
  const auto out = renderer.image([&](cg::Context& ctx) {
    ctx.setInterpolationQuality(cg::InterpolationQuality::High);
    drawImage(ctx, *image, cg::Rect(0, 0, to.width, to.height));
  });
  return out ? uiImage(*out, 1) : image;
}

double textMetric(cg::Size size) { return (size.width * 0.05 + size.height * 0.03) * 0.5; }

double pixelWidth(const ui::Image& image) {
  if (image.pixelWidth() > 0) return static_cast<double>(image.pixelWidth());
  return image.size().width * image.scale();
}

}  // namespace mirvok
