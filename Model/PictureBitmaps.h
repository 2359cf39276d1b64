#pragma once

#include <memory>

#include "platform/graphics/Image.h"
#include "platform/uikit/Image.h"

namespace mirvok {

// EXIF orientation (1…8) of a picture orientation, and back (1 for any other value).
int exifOrientation(ui::Image::Orientation orientation);
ui::Image::Orientation imageOrientation(int64_t exifOrientation);

// The picture's pixels as a bitmap (8-bit RGBA, premultiplied, sRGB), as stored and shared,
// not copied: the orientation is not applied.
cg::ImageRef cgImage(const ui::Image& picture);

// A picture of `bitmap`, converted to 8-bit premultiplied sRGB; nullptr when it cannot be.
std::shared_ptr<const ui::Image> makePicture(
    const cg::Image& bitmap, double scale = 1,
    ui::Image::Orientation orientation = ui::Image::Orientation::up);
// The same for a bitmap that nothing writes to any more (a fresh render): shared, not
// copied, when it is already in the picture's form.
std::shared_ptr<const ui::Image> makePicture(
    cg::ImageRef bitmap, double scale = 1,
    ui::Image::Orientation orientation = ui::Image::Orientation::up);

// A new 8-bit Display P3 bitmap when `bitmap`'s colour space uses an ITU-R BT.2100 transfer
// function (PQ or HLG); nullptr otherwise, and the caller keeps the bitmap it has.
cg::ImageRef convertHDRBitmapToDisplayP3(const cg::ImageRef& bitmap);

}  // namespace mirvok
