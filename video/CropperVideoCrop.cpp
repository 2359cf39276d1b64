/*
 * Copies the cropper's geometry into the struct the video renderer takes; of the image view's
 * transform just the linear part a, b, c, d goes along, while the shift travels separately as
 * photoTranslation.
 */
#include "video/CropperVideoCrop.h"

namespace mirvok {

VideoCrop videoCrop(const CropperState& state) {
  VideoCrop crop;
  crop.cropBoxSize = state.cropBoxFrame.size;
  crop.imageViewBoundsSize = state.imageViewBoundsSize;
  crop.a = state.imageViewTransform.a;
  crop.b = state.imageViewTransform.b;
  crop.c = state.imageViewTransform.c;
  crop.d = state.imageViewTransform.d;
  crop.angle = state.angle;
  crop.photoTranslation = state.photoTranslation;
  crop.imageOrientationRawValue = int(state.imageOrientationRawValue);
  return crop;
}

}  // namespace mirvok
