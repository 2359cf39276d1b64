/*
 * Turns the state of a crop view into an output size and an affine transform, and applies them to
 * video frames. The CropperState overloads convert through VideoCrop::from, so the geometry is
 * written once. cropTargetSize refuses an unusable crop and works out the size; cropVideoFrame
 * then orients the frame, moves it to the origin, maps it with cropTransform and cuts it to that
 * size. Both steps take the source as displayed, after its orientation.
 */
#include "render/video/VideoCrop.h"

#include <algorithm>
#include <cmath>

namespace mirvok {
namespace {

bool positive(double v) { return std::isfinite(v) && v > 0; }
bool positive(cg::Size s) { return positive(s.width) && positive(s.height); }

}  // namespace

// Sizes must be positive, while the matrix, angle and translation need only be finite, since zero
// and negative values are valid there.
bool VideoCrop::isUsable() const {
  const double values[] = {a, b, c, d, angle, photoTranslation.x, photoTranslation.y};
  return imageOrientationRawValue >= 0 && imageOrientationRawValue <= 7 &&
         positive(cropBoxSize) && positive(imageViewBoundsSize) &&
         std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); });
}

VideoCrop VideoCrop::from(const CropperState& s) {
  VideoCrop crop;
  crop.cropBoxSize = s.cropBoxFrame.size;
  crop.imageViewBoundsSize = s.imageViewBoundsSize;
  // Only the linear part of the matrix is taken over; the offset comes from photoTranslation.
  crop.a = s.imageViewTransform.a;
  crop.b = s.imageViewTransform.b;
  crop.c = s.imageViewTransform.c;
  crop.d = s.imageViewTransform.d;
  crop.angle = s.angle;
  crop.photoTranslation = s.photoTranslation;
  // Out-of-range orientations stay out of range, so the crop is not applied.
  crop.imageOrientationRawValue =
      s.imageOrientationRawValue >= 0 && s.imageOrientationRawValue <= 7
          ? static_cast<int>(s.imageOrientationRawValue)
          : -1;
  return crop;
}

std::optional<cg::Size> cropTargetSize(const std::optional<CropperState>& state,
                                       const std::optional<cg::Size>& sourcePixelSize,
                                       std::optional<double> previewWidth,
                                       const cg::Rect& frameExtent) {
  return cropTargetSize(state ? std::optional<VideoCrop>(VideoCrop::from(*state)) : std::nullopt,
                        sourcePixelSize, previewWidth, frameExtent);
}

cg::AffineTransform cropTransform(cg::Size source, cg::Size target, const CropperState& state) {
  return cropTransform(source, target, VideoCrop::from(state));
}

ci::Image cropVideoFrame(const ci::Image& image, const CropperState& state, double width,
                         double height) {
  return cropVideoFrame(image, VideoCrop::from(state), width, height);
}

double evenDimension(double x) {
  // Rounds first and then goes up to the next even number: 101.4 becomes 101, then 102. Zero and
  // negative input gives 2.
  double r = std::max(std::round(x), 2.0);
  if (std::fmod(r, 2.0) != 0) r += 1;
  return r;
}

std::optional<cg::Size> cropTargetSize(const std::optional<VideoCrop>& crop,
                                       const std::optional<cg::Size>& sourcePixelSize,
                                       std::optional<double> previewWidth,
                                       const cg::Rect& frameExtent) {
  if (!crop || !crop->isUsable() || !sourcePixelSize || !positive(*sourcePixelSize) ||
      !(frameExtent.width() > 1) || frameExtent.isInfinite())
    return std::nullopt;
  // The source as the cropper shows it: a quarter turn swaps its sides.
  cg::Size source = *sourcePixelSize;
  if (turnsQuarter(crop->imageOrientationRawValue)) std::swap(source.width, source.height);
  double w = source.width, h = source.height;
  // The zoom without the rotation: for a quarter turn at zoom 2, a is 0 and c is ±2, which still
  // gives 2.
  const double s = std::hypot(crop->a, crop->c);
  if (crop->cropBoxSize.width > 1 && crop->cropBoxSize.height > 1 &&
      crop->imageViewBoundsSize.width > 1 && s > 0.0001 && w > 1) {
    // Converts the box from view units to source pixels. A source 4000 wide, shown 400 wide at
    // zoom 2 with a 200 × 100 box, gives w = 200 · 4000 / 800 = 1000. The height then follows from
    // the new w and the box's aspect, here 500.
    w = crop->cropBoxSize.width * w / (crop->imageViewBoundsSize.width * s);
    h = crop->cropBoxSize.height / crop->cropBoxSize.width * w;
  }
  // A crop never asks for more pixels than the source has, as turned by the crop's angle: a
  // quarter turn by the rotate button swaps its sides.
  const double cos = std::abs(std::cos(crop->angle)), sin = std::abs(std::sin(crop->angle));
  // The bounding box of the rotated source: 4000 × 3000 stays so at angle 0 and becomes 3000 ×
  // 4000 at a quarter turn.
  const cg::Size turned{source.width * cos + source.height * sin,
                        source.width * sin + source.height * cos};
  // One factor for both sides keeps the aspect, and the 1.0 prevents enlarging. A 5000 × 2500 crop
  // of an unrotated 4000 × 3000 source shrinks by 0.8 to 4000 × 2000.
  const double fit = std::min({1.0, turned.width / w, turned.height / h});
  w *= fit;
  h *= fit;
  // Only the full size is made even; the preview size below is scaled without rounding.
  if (!previewWidth) return cg::Size{evenDimension(w), evenDimension(h)};
  const double f = *previewWidth / frameExtent.width();
  return cg::Size{w * f, h * f};
}

cg::AffineTransform cropTransform(cg::Size source, cg::Size target, const VideoCrop& crop) {
  const cg::Size bounds = crop.imageViewBoundsSize, box = crop.cropBoxSize;
  // The negated test also catches NaN and guards the divisions below.
  if (!(bounds.width > 1 && bounds.height > 1 && box.width > 1 && box.height > 1 &&
        source.width > 1 && source.height > 1 && target.width > 1 && target.height > 1))
    return cg::AffineTransform::identity();
  using T = cg::AffineTransform;
  // The steps apply from top to bottom. Core Image's y axis points up and the view's points down,
  // so the first flip enters view space and the last one leaves it, using the target's height. The
  // centre is moved to the origin before scaling and rotating, so both act about the middle of the
  // image. With no zoom, angle or shift, the source's centre lands on the target's centre.
  return T{1, 0, 0, -1, 0, source.height}
      .concatenating(T::scale(bounds.width / source.width, bounds.height / source.height))
      .concatenating(T::translation(-bounds.width / 2, -bounds.height / 2))
      .concatenating(T::scale(std::hypot(crop.a, crop.c), std::hypot(crop.b, crop.d)))
      .concatenating(T::rotation(crop.angle))
      .concatenating(T::translation(crop.photoTranslation.x, crop.photoTranslation.y))
      .concatenating(T::translation(box.width / 2, box.height / 2))
      .concatenating(T::scale(target.width / box.width, target.height / box.height))
      .concatenating(T{1, 0, 0, -1, 0, target.height});
}

ci::Image cropVideoFrame(const ci::Image& image, const VideoCrop& crop, double width,
                         double height) {
  const cg::Rect e = image.extent();
  if (e.isEmpty() || e.isInfinite() || !(width > 1) || !(height > 1)) return image;
  ci::Image oriented = image.oriented(exifOrientation(crop.imageOrientationRawValue));
  const cg::Rect oe = oriented.extent();
  // Orienting can move the extent away from the origin, while cropTransform assumes a source that
  // starts at (0, 0).
  oriented = oriented.transformed(cg::AffineTransform::translation(-oe.minX(), -oe.minY()));
  // Measured on the frame itself, so a scaled-down frame lands on the same target area: the
  // transform divides by this size.
  const cg::Size source{oe.width(), oe.height()};
  return oriented.transformed(cropTransform(source, {width, height}, crop))
      .cropped(cg::Rect(0, 0, width, height));
}

}  // namespace mirvok
