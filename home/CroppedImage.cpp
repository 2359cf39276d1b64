#include "home/CroppedImage.h"

#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/graphics/ImageSource.h"

namespace mirvok {
namespace {

// Bitmaps without usable alpha skip it; straight alpha becomes premultiplied.
cg::AlphaInfo drawableAlpha(cg::AlphaInfo alpha) {
  switch (alpha) {
    case cg::AlphaInfo::None:
    case cg::AlphaInfo::Only: return cg::AlphaInfo::NoneSkipFirst;
    case cg::AlphaInfo::First: return cg::AlphaInfo::PremultipliedFirst;
    case cg::AlphaInfo::Last: return cg::AlphaInfo::PremultipliedLast;
    default: return alpha;
  }
}

std::shared_ptr<cg::Context> makeCanvas(size_t width, size_t height, const cg::Image& like) {
  auto context = cg::Context::makeBitmap(width, height, cg::PixelFormat::rgba8(drawableAlpha(like.alphaInfo())),
                                         like.colorSpace());
  // Our bitmaps hold four 8-bit channels; a layout they do not take is drawn as RGBA.
  if (!context) context = cg::Context::makeBitmap(width, height, cg::PixelFormat::rgba8(), like.colorSpace());
  return context;
}

}  // namespace

std::shared_ptr<const ui::Image> croppedImage(const std::shared_ptr<const ui::Image>& image,
                                              const CropperState& state,
                                              const CropOutputLimits& limits) {
  if (!image || !(image->size().width > 1) || !(image->size().height > 1) ||
      !(state.viewFrame.width() > 1) || !(state.viewFrame.height() > 1))
    return image;
  const auto source = image->cgImage();
  if (!source || !state.isUsable()) return image;

  // The picture as shown: the bitmap in the state's orientation, in points.
  const int64_t raw = state.imageOrientationRawValue;
  const double scale = image->scale() > 0 ? image->scale() : 1;
  double w = double(source->width()) / scale, h = double(source->height()) / scale;
  if (turnsQuarter(raw)) std::swap(w, h);
  const auto pixelSize = state.croppedPixelSize({w, h}, limits);
  if (!pixelSize) return image;

  cg::ImageRef upright = cg::imageByApplyingOrientation(source, exifOrientation(raw));
  if (!upright) upright = source;
  if (!upright->colorSpace()) return ui::Image::make(*upright);

  const double outW = pixelSize->width, outH = pixelSize->height;
  const double cropW = state.cropBoxFrame.width(), cropH = state.cropBoxFrame.height();
  const auto& m = state.imageViewTransform;
  const auto transform = cg::AffineTransform()
                             .translatedBy(state.photoTranslation.x, state.photoTranslation.y)
                             .rotatedBy(state.angle)
                             .scaledBy(std::hypot(m.a, m.c), std::hypot(m.b, m.d));
  auto canvas = makeCanvas(size_t(outW), size_t(outH), *upright);
  if (!canvas) return ui::Image::make(*upright);
  canvas->setShouldAntialias(false);
  canvas->setInterpolationQuality(cg::InterpolationQuality::High);
  canvas->scaleBy(outW / cropW, outH / cropH);
  canvas->translateBy(cropW / 2, cropH / 2);
  canvas->scaleBy(1, -1);
  canvas->concatenate(transform);
  canvas->scaleBy(1, -1);
  const double iw = state.imageViewBoundsSize.width, ih = state.imageViewBoundsSize.height;
  canvas->drawImage(cg::Rect(-iw / 2, -ih / 2, iw, ih), *upright);
  const auto result = canvas->makeImage();
  if (!result) return image;
  return ui::Image::make(*result, 1, ui::Image::Orientation::up);
}

}  // namespace mirvok
