/*
 * Converts pictures between their UIKit, Core Graphics and Core Image forms, and draws them
 * turned, resized or as a plain fill. drawImage() is the shared drawing step: it applies the
 * picture's orientation, and rotatedPicture() and resized() reach it inside a renderer, so their
 * pixels already carry that orientation. Failure mostly shows as a null picture or an empty
 * optional, but rendered() falls back to its receiver and ciImage() to an empty image.
 */
#include "render/photo/ImageUtilities.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "Model/PictureBitmaps.h"
#include "Model/TextLayerModel.h"
#include "platform/coreimage/Context.h"
#include "platform/coreimage/Filter.h"
#include "platform/coreimage/Value.h"
#include "platform/graphics/Context.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Screen.h"
#include "render/photo/RenderContext.h"

namespace mirvok {

// cgImage(const ui::Image&) is the Model's (Model/PictureBitmaps.cpp): one definition.

UIImageRef uiImage(const cg::Image& image, double scale, ui::Image::Orientation orientation) {
  if (image.width() == 0 || image.height() == 0) return nullptr;
  return makePicture(image, scale, orientation);
}

ci::Image ciImage(const ui::Image& image) {
  cg::ImageRef cg = cgImage(image);
  return cg ? ci::Image::fromCGImage(cg) : ci::Image::empty();
}

UIImageRef rendered(const UIImageRef& receiver, const ci::Image& from,
                    const cg::ColorSpaceRef& colorSpace) {
  const auto& context = RenderContext::sharedContext();
  cg::ImageRef bitmap;
  if (colorSpace) {
    // Spaces with an ITU-R BT.2100 transfer function (PQ or HLG) are meant for HDR, so this 8-bit
    // output uses Display P3 instead.
    const cg::ColorSpaceRef space =
        colorSpace->usesITUR2100TransferFunction() ? cg::ColorSpace::displayP3() : colorSpace;
    bitmap = context->createCGImage(from, from.extent(), ci::Format::RGBA8, space);
  } else {
    bitmap = context->createCGImage(from, from.extent());
  }
  if (!bitmap) return receiver;
  // Scale and orientation come from the receiver, so the result shows at the same size when the
  // pixel dimensions match.
  auto out = makePicture(std::move(bitmap), receiver ? receiver->scale() : 1,
                         receiver ? receiver->orientation() : ui::Image::Orientation::up);
  return out ? out : receiver;
}

void drawImage(cg::Context& context, const ui::Image& image, const cg::Rect& rect) {
  cg::ImageRef bitmap = cgImage(image);
  const cg::Size size = image.size();
  if (!bitmap || !(size.width > 0) || !(size.height > 0)) return;
  using O = ui::Image::Orientation;
  const O o = image.orientation();
  // The picture's size is the oriented one, so quarter turns swap the sides: a picture shown at
  // 400 × 300 with orientation right is stored as 300 × 400.
  const bool quarter =
      o == O::left || o == O::right || o == O::leftMirrored || o == O::rightMirrored;
  // The stored bitmap's size in points.
  const double bw = quarter ? size.height : size.width, bh = quarter ? size.width : size.height;
  context.saveGState();
  // Transforms added later act on the bitmap first: it is flipped, then mirrored, then turned, and
  // last scaled and moved into rect. Reordering these calls would change the result.
  context.translateBy(rect.origin.x, rect.origin.y);
  context.scaleBy(rect.size.width / size.width, rect.size.height / size.height);
  constexpr double kPi = std::numbers::pi;
  switch (o) {
    case O::up:
    case O::upMirrored:
      break;
    case O::down:
    case O::downMirrored:
      context.translateBy(size.width, size.height);
      context.rotateBy(kPi);
      break;
    case O::right:
    case O::rightMirrored:
      // A point (x, y) of the stored bitmap goes to (width - y, x), so its top-left corner lands
      // at the top right.
      context.translateBy(size.width, 0);
      context.rotateBy(kPi / 2);
      break;
    case O::left:
    case O::leftMirrored:
      context.translateBy(0, size.height);
      context.rotateBy(-kPi / 2);
      break;
  }
  if (o == O::upMirrored || o == O::downMirrored || o == O::leftMirrored || o == O::rightMirrored) {
    context.translateBy(bw, 0);
    context.scaleBy(-1, 1);
  }
  // Core Graphics draws the top row at the rect's maximum y: flip for the y-down space.
  context.translateBy(0, bh);
  context.scaleBy(1, -1);
  context.drawImage(cg::Rect(0, 0, bw, bh), *bitmap);
  context.restoreGState();
}

void drawRotatedImage(cg::Context& context, cg::Size canvasSize, const ui::Image& image,
                      float angle) {
  const cg::Size s = image.size();
  // The origin moves to the canvas centre so that the picture turns about its middle. These
  // transforms stay on the context after the return.
  context.translateBy(canvasSize.width / 2, canvasSize.height / 2);
  context.rotateBy(angle);
  drawImage(context, image, cg::Rect(-s.width / 2, -s.height / 2, s.width, s.height));
}

UIImageRef rotatedPicture(const ui::Image& image, float by) {
  const cg::Size s = image.size();
  // This is the bounding box of the turned picture: 200 × 100 turned by 30° (0.5236 radians) needs
  // 223.2 × 186.6, floored to 223 × 186. Absolute values give negative angles the same box.
  const double c = std::abs(std::cos(double(by))), n = std::abs(std::sin(double(by)));
  const cg::Size box{std::floor(s.width * c + s.height * n),
                     std::floor(s.width * n + s.height * c)};
  if (!(box.width > 0) || !(box.height > 0)) return nullptr;
  cg::ImageRenderer renderer(box, {image.scale(), false});
  cg::ImageRef out =
      renderer.image([&](cg::Context& ctx) { drawRotatedImage(ctx, box, image, by); });
  return out ? uiImage(*out, image.scale()) : nullptr;
}

UIImageRef resized(const ui::Image& image, cg::Size to) {
  // Infinity would pass a plain > 0 test, hence isfinite. Width and height scale independently, so
  // the aspect ratio isn't kept.
  if (!std::isfinite(to.width) || !std::isfinite(to.height) || !(to.width > 0) || !(to.height > 0))
    return nullptr;
  cg::ImageRenderer renderer(to, {image.scale(), false});
  cg::ImageRef out = renderer.image([&](cg::Context& ctx) {
    ctx.setInterpolationQuality(cg::InterpolationQuality::High);
    drawImage(ctx, image, cg::Rect(0, 0, to.width, to.height));
  });
  return out ? uiImage(*out, image.scale()) : nullptr;
}

std::optional<ci::Image> lanczosScaled(const ci::Image& image, double by) {
  auto filter = ci::Filter::make("CILanczosScaleTransform");
  if (!filter) return std::nullopt;
  filter->setValue(image, "inputImage");
  filter->setValue(by, "inputScale");
  filter->setValue(1.0, "inputAspectRatio");
  return filter->outputImage();
}

std::optional<cg::Rect> displayedImageRect(const ui::ImageView& view) {
  const auto& image = view.image();
  if (!image) return std::nullopt;
  const cg::Size is = image->size();
  const cg::Rect b = view.bounds();
  if (!(is.width > 0) || !(is.height > 0) || !(b.size.width > 0) || !(b.size.height > 0))
    return std::nullopt;
  // The smaller ratio fits the entire image: 400 × 400 in a 300 × 200 view gives k = 0.5, a 200 ×
  // 200 rect at (50, 0).
  const double k = std::min(b.size.width / is.width, b.size.height / is.height);
  const cg::Size size{std::floor(is.width * k), std::floor(is.height * k)};
  return cg::Rect(std::floor((b.size.width - size.width) / 2),
                  std::floor((b.size.height - size.height) / 2), size.width, size.height);
}

std::string hexString(const ui::Color& color) {
  const ui::RGBA c = color.rgba();
  // The cast truncates rather than rounds: 0.5 × 255 = 127.5 becomes 7F.
  auto byte = [](double v) { return static_cast<long long>(v * 255); };
  char text[64];
  std::snprintf(text, sizeof text, "#%02llX%02llX%02llX%02llX", byte(c.r), byte(c.g), byte(c.b),
                byte(c.a));
  return text;
}

std::optional<ui::Color> colorFromHex(std::string_view hex) {
  auto c = TextLayerModel::parseColorHexIfValid(hex);
  if (!c) return std::nullopt;
  return ui::Color(c->red, c->green, c->blue, c->alpha);
}

UIImageRef solidImage(const ui::Color& color, cg::Size size, std::optional<double> screenScale) {
  cg::ImageRenderer renderer(size, {screenScale.value_or(ui::Screen::main().scale), false});
  const ui::RGBA c = color.rgba();
  cg::ImageRef out = renderer.image([&](cg::Context& ctx) {
    ctx.setFillColor({c.r, c.g, c.b, c.a, nullptr});
    ctx.fill(cg::Rect(0, 0, size.width, size.height));
  });
  if (!out) return nullptr;
  // The pixels are made at the screen scale but the picture has scale 1, so a size of 10 × 10 at
  // scale 3 comes out as 30 × 30 points.
  return uiImage(*out, 1);
}

}  // namespace mirvok
