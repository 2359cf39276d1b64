#pragma once

#include <optional>

#include "Model/CropperState.h"
#include "platform/coreimage/Image.h"
#include "platform/graphics/Geometry.h"

namespace mirvok {

// The stored crop geometry a video frame is cut with: the cropper's image view (bounds,
// transform, rotation, translation), its crop box, and the orientation of its picture.
struct VideoCrop {
  cg::Size cropBoxSize;
  cg::Size imageViewBoundsSize;
  double a = 1, b = 0, c = 0, d = 1;  // the image view's transform
  double angle = 0;                   // radians
  cg::Point photoTranslation;
  int imageOrientationRawValue = 0;   // 0…7

  // False for an orientation outside 0…7 or a size or value that is not finite or positive;
  // such a crop is not applied.
  bool isUsable() const;

  // The parts of the cropper's saved geometry a frame is cut with.
  static VideoCrop from(const CropperState& state);
};

// Rounds half away from zero, at least 2, then up to the next even number.
double evenDimension(double x);

// The output size of a cropped frame, never larger than the source pixel size; nothing
// without a usable crop, without a source size, or for a frame no wider than 1 pixel.
// `previewWidth` is none for export.
std::optional<cg::Size> cropTargetSize(const std::optional<VideoCrop>& crop,
                                       const std::optional<cg::Size>& sourcePixelSize,
                                       std::optional<double> previewWidth,
                                       const cg::Rect& frameExtent);

// The transform that maps an oriented frame of `source` size (origin at 0) into the crop
// rectangle of `target` size; the identity when any size is 1 pixel or less.
cg::AffineTransform cropTransform(cg::Size source, cg::Size target, const VideoCrop& crop);

// The frame cut to exactly width × height with its origin at (0, 0); the frame itself when its
// extent is empty or infinite or the size is 1 pixel or less.
ci::Image cropVideoFrame(const ci::Image& image, const VideoCrop& crop, double width,
                         double height);

// The same, from the cropper's saved geometry.
std::optional<cg::Size> cropTargetSize(const std::optional<CropperState>& state,
                                       const std::optional<cg::Size>& sourcePixelSize,
                                       std::optional<double> previewWidth,
                                       const cg::Rect& frameExtent);
cg::AffineTransform cropTransform(cg::Size source, cg::Size target, const CropperState& state);
ci::Image cropVideoFrame(const ci::Image& image, const CropperState& state, double width,
                         double height);

}  // namespace mirvok
