#pragma once

#include <optional>

#include "platform/foundation/Data.h"
#include "render/video/VideoCrop.h"

namespace mirvok {

// The crop of a video document as its record stores it: the JSON text of the cropper's
// geometry (17 keys: rectangles as [[x, y], [w, h]], points and sizes as pairs, transforms as
// [a, b, c, d, tx, ty]), kept byte for byte, and the frame crop it describes.
struct StoredCrop {
  fnd::Data json;
  VideoCrop crop;

  // Nothing for text that is not JSON, lacks a key or holds a value of the wrong shape.
  static std::optional<StoredCrop> decode(const fnd::Data& json);
};

}  // namespace mirvok
