#include "ui/ImageRedraw.h"

#include <cmath>

#include "platform/graphics/Context.h"

namespace mirvok {
namespace {
std::shared_ptr<const ui::Image> render(cg::Size size, double scale,
                                        const std::function<void(cg::Context&)>& draw) {
  cg::ImageRenderer renderer(size, {scale, false});
  auto bitmap = renderer.image(draw);
  return bitmap ? ui::Image::make(*bitmap, scale) : nullptr;
}
}  // namespace

std::shared_ptr<const ui::Image> rotated(const ui::Image& image, float angle) {
  if (!std::isfinite(angle)) return nullptr;
  const cg::Size size = image.size();
  const cg::Rect box =
      cg::AffineTransform::rotation(angle).apply(cg::Rect(0, 0, size.width, size.height));
  const double width = std::floor(box.width()), height = std::floor(box.height());
  if (!(width > 0) || !(height > 0)) return nullptr;
  return render({width, height}, image.scale(), [&](cg::Context& ctx) {
    ctx.translateBy(width / 2, height / 2);
    ctx.rotateBy(angle);
    image.draw(ctx, cg::Rect(-size.width / 2, -size.height / 2, size.width, size.height));
  });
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
  const ui::RGBA v = color.resolved(traits);
  return render(size, scale, [&](cg::Context& ctx) {
    ctx.setFillColor({v.r, v.g, v.b, v.a, nullptr});
    ctx.fill(cg::Rect(0, 0, size.width, size.height));
  });
}

}  // namespace mirvok
