/*
 * Produces new images by drawing existing ones, or plain shapes, into a fresh bitmap. The public
 * functions work out a size and a factor and pass a drawing closure to render, which turns the
 * bitmap into an image at the requested scale. The two previews replace a missing source or a
 * failed drawing with the placeholder, while the other functions can return null.
 */
#include "ui/ImageRedraw.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"

namespace mirvok {
namespace {
std::shared_ptr<const ui::Image> render(cg::Size size, double scale,
                                        const std::function<void(cg::Context&)>& draw,
                                        bool opaque = false) {
  // The closure draws in points; scale sets how many pixels a point gets. A renderer without a
  // bitmap gives null, which callers have to handle.
  cg::ImageRenderer renderer(size, {scale, opaque});
  auto bitmap = renderer.image(draw);
  return bitmap ? ui::Image::make(*bitmap, scale) : nullptr;
}

bool hasArea(const std::shared_ptr<const ui::Image>& image) {
  if (!image) return false;
  const cg::Size s = image->size();
  return std::isfinite(s.width) && std::isfinite(s.height) && s.width > 0 && s.height > 0;
}

cg::Size atLeastTwo(cg::Size size) {
  return {std::max(size.width, 2.0), std::max(size.height, 2.0)};
}

// The image scaled by `factor` and centred in `size`.
void drawCentred(cg::Context& ctx, const ui::Image& image, cg::Size size, double factor) {
  const cg::Size source = image.size();
  // When drawn is larger than size the origin turns negative, so the overflow is cut equally on
  // both sides.
  const cg::Size drawn{source.width * factor, source.height * factor};
  ctx.setInterpolationQuality(cg::InterpolationQuality::High);
  image.draw(ctx, cg::Rect((size.width - drawn.width) / 2, (size.height - drawn.height) / 2,
                           drawn.width, drawn.height));
}
}  // namespace

std::shared_ptr<const ui::Image> aspectFilledImage(const ui::Image& image, cg::Size size,
                                                   double scale, double* fill) {
  const cg::Size source = image.size();
  // The larger ratio covers both sides. For 100 by 50 into 30 by 38 the ratios are 0.3 and 0.76;
  // 0.76 draws 76 by 38 at x = -23, cropping 23 from each side.
  const double f = std::max(size.width / std::max(1.0, source.width),
                            size.height / std::max(1.0, source.height));
  if (fill) *fill = f;
  return render(size, scale, [&](cg::Context& ctx) { drawCentred(ctx, image, size, f); }, true);
}

std::shared_ptr<const ui::Image> placeholderImage(cg::Size size) {
  size = atLeastTwo(size);
  return render(size, 1, [&](cg::Context& ctx) {
    ctx.setFillColor(cg::Color::white(0.95));
    ctx.fill(cg::Rect(0, 0, size.width, size.height));
    ctx.beginPath();
    ctx.moveTo({8, 8});
    ctx.addLineTo({size.width - 8, size.height - 8});
    ctx.moveTo({size.width - 8, 8});
    ctx.addLineTo({8, size.height - 8});
    ctx.setLineWidth(1);
    ctx.setStrokeColor(cg::Color::white(0.8));
    ctx.strokePath();
  });
}

std::shared_ptr<const ui::Image> filledPreview(const std::shared_ptr<const ui::Image>& image,
                                               cg::Size size) {
  size = atLeastTwo(size);
  if (!hasArea(image)) return placeholderImage(size);
  auto out = aspectFilledImage(*image, size, image->scale());
  return out ? out : placeholderImage(size);
}

std::shared_ptr<const ui::Image> fittedPreview(const std::shared_ptr<const ui::Image>& image,
                                               cg::Size size) {
  size = atLeastTwo(size);
  if (!hasArea(image)) return placeholderImage(size);
  const cg::Size s = image->size();
  // The smaller ratio keeps the whole picture in view: 50 by 25 points into 40 by 40 gives 0.8,
  // drawn 40 by 20 with bands of 10 above and below. The bitmap is not opaque, so those bands stay
  // transparent.
  const double f = std::min(size.width / s.width, size.height / s.height);
  auto out = render(size, image->scale(),
                    [&](cg::Context& ctx) { drawCentred(ctx, *image, size, f); });
  return out ? out : placeholderImage(size);
}

std::shared_ptr<const ui::Image> rotated(const ui::Image& image, float angle) {
  if (!std::isfinite(angle)) return nullptr;
  const cg::Size size = image.size();
  const cg::Rect box =
      cg::AffineTransform::rotation(angle).apply(cg::Rect(0, 0, size.width, size.height));
  // Only the box's dimensions matter, not its shifted origin. 100 by 50 turned by 45 degrees
  // measures about 106.07 each way and becomes 106 by 106. Flooring also removes the tiny excess
  // that a float quarter turn leaves over 50 by 100.
  const double width = std::floor(box.width()), height = std::floor(box.height());
  if (!(width > 0) || !(height > 0)) return nullptr;
  const auto turned = render({width, height}, image.scale(), [&](cg::Context& ctx) {
    // The origin has to move to the canvas centre before the rotation, so that the picture, drawn
    // from minus half its size, turns about its own middle.
    ctx.translateBy(width / 2, height / 2);
    ctx.rotateBy(angle);
    image.draw(ctx, cg::Rect(-size.width / 2, -size.height / 2, size.width, size.height));
  });
  // A single-colour picture stays one, drawn in its tint for the appearance.
  if (!turned || !image.tintColor()) return turned;
  return turned->withTintColor(image.tintColor())->withRenderingMode(image.renderingMode());
}

std::shared_ptr<const ui::Image> cgImageBacked(const std::shared_ptr<const ui::Image>& image) {
  if (!image) return nullptr;
  if (image->cgImage()) return image;
  const cg::Size size = image->size();
  if (!std::isfinite(size.width) || !std::isfinite(size.height) || !(size.width > 0) ||
      !(size.height > 0))
    return nullptr;
  return render(size, image->scale(), [&](cg::Context& ctx) {
    image->draw(ctx, cg::Rect(0, 0, size.width, size.height));
  });
}

std::shared_ptr<const ui::Image> filledImage(const ui::Color& color, cg::Size size, double scale,
                                             const ui::TraitCollection& traits) {
  // Resolved once, before drawing: the result holds the colour for these traits and does not
  // follow a later change of appearance.
  const ui::RGBA v = color.resolved(traits);
  return render(size, scale, [&](cg::Context& ctx) {
    ctx.setFillColor({v.r, v.g, v.b, v.a, nullptr});
    ctx.fill(cg::Rect(0, 0, size.width, size.height));
  });
}

}  // namespace mirvok
