#pragma once

#include <cstdint>
#include <optional>

#include "platform/foundation/Data.h"
#include "platform/foundation/JSON.h"
#include "platform/graphics/Geometry.h"

namespace mirvok {

// The largest picture a crop may produce, in pixels.
struct CropOutputLimits {
  double shortSide = 12800;
  double longSide = 51200;
};

// The saved geometry of one crop on the cropper screen: lengths in the screen's points, angles
// in radians. Hosts cut their own pixels from it; the screen restores itself from it.
struct CropperState {
  cg::Rect viewFrame;
  double angle = 0;  // total: rotation + straighten + flip, wrapped and snapped
  double rotationAngle = 0;
  double straightenAngle = 0;
  double flipAngle = 0;
  int64_t imageOrientationRawValue = 0;  // the shown picture's orientation, 0…7
  cg::AffineTransform scrollViewTransform;
  cg::Point scrollViewCenter;
  cg::Rect scrollViewBounds;
  cg::Point scrollViewContentOffset;
  double scrollViewMinimumZoomScale = 1;
  double scrollViewMaximumZoomScale = 1;
  double scrollViewZoomScale = 1;
  cg::Rect cropBoxFrame;
  cg::Point photoTranslation;
  cg::AffineTransform imageViewTransform;
  cg::Size imageViewBoundsSize;

  // False for an orientation outside 0…7 or any value that is not finite; such a state is
  // treated as absent.
  bool isUsable() const;

  // The JSON object of the 17 fields (rects [[x, y], [w, h]], points and sizes [a, b],
  // transforms [a, b, c, d, tx, ty]).
  fnd::Json json() const;
  // Every key is required with its type; extra keys are ignored. Throws fnd::JSONError naming
  // the key that is missing or wrong.
  static CropperState fromJSON(const fnd::Json& json);

  // The UTF-8 JSON text; throws fnd::JSONError for a value that is not finite.
  fnd::Data encoded() const;
  // The stored bytes read back; nothing for bytes that are not a complete state or for a state
  // that is not usable.
  static std::optional<CropperState> decode(const fnd::Data& bytes);

  // Pixel size of the picture cut with this state from a picture of `imageSize` points: the
  // crop box at the picture's resolution, held to the limits at the box's proportions. Nothing
  // when the state is not usable or the result is not at least 1 × 1.
  std::optional<cg::Size> croppedPixelSize(cg::Size imageSize,
                                           const CropOutputLimits& limits = {}) const;
};

// The EXIF orientation of a shown picture's orientation value (0…7; 1 for any other), and
// whether that orientation turns the picture a quarter.
int exifOrientation(int64_t imageOrientationRawValue);
bool turnsQuarter(int64_t imageOrientationRawValue);

// The widest output a crop box of this size may have so that neither side exceeds the limits.
double maxCroppedWidth(cg::Size cropBox, const CropOutputLimits& limits = {});

// Equal when each component differs by at most `accuracy` (a NaN difference is unequal);
// rects are compared standardised.
bool isEqual(double a, double b, double accuracy);
bool isEqual(cg::Point a, cg::Point b, double accuracy);
bool isEqual(const cg::Rect& a, const cg::Rect& b, double accuracy);
bool isEqual(const cg::AffineTransform& a, const cg::AffineTransform& b, double accuracy);

}  // namespace mirvok
