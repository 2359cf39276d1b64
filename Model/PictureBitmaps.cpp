/*
 * Converts between bitmaps and the pictures the app shows, which hold 8-bit premultiplied sRGB
 * RGBA. The makePicture that takes a shared bitmap tries to reuse its memory and falls back to the
 * one that takes a reference, which copies and converts if needed. Orientation is carried along as
 * a tag and the pixels are never turned here.
 */
#include "Model/PictureBitmaps.h"

#include <cstring>

namespace mirvok {

using Orientation = ui::Image::Orientation;

int exifOrientation(Orientation o) {
  switch (o) {
    case Orientation::up:
      return 1;
    case Orientation::upMirrored:
      return 2;
    case Orientation::down:
      return 3;
    case Orientation::downMirrored:
      return 4;
    case Orientation::leftMirrored:
      return 5;
    case Orientation::right:
      return 6;
    case Orientation::rightMirrored:
      return 7;
    case Orientation::left:
      return 8;
  }
  // Reached only by a value that is none of the enumerators.
  return 1;
}

// Inverse of exifOrientation for 1 to 8, so 6 gives right and back; 0 or 9 gives up.
Orientation imageOrientation(int64_t exif) {
  switch (exif) {
    case 2:
      return Orientation::upMirrored;
    case 3:
      return Orientation::down;
    case 4:
      return Orientation::downMirrored;
    case 5:
      return Orientation::leftMirrored;
    case 6:
      return Orientation::right;
    case 7:
      return Orientation::rightMirrored;
    case 8:
      return Orientation::left;
    default:
      return Orientation::up;
  }
}

cg::ImageRef cgImage(const ui::Image& picture) { return picture.cgImage(); }

std::shared_ptr<const ui::Image> makePicture(const cg::Image& bitmap, double scale,
                                             Orientation orientation) {
  const auto format = cg::PixelFormat::rgba8();
  const auto& space = bitmap.colorSpace();
  const bool srgb = space && space->encodesLike(*cg::ColorSpace::sRGB());
  const bool rgbx = srgb && bitmap.format() == cg::PixelFormat::rgba8(cg::AlphaInfo::NoneSkipLast);
  cg::ImageRef converted;
  // Points at either the source or `converted`, which is declared outside the branch so that it
  // outlives the copy below.
  const cg::Image* rgba = &bitmap;
  // RGBX in sRGB skips the conversion too, since only its fourth byte needs changing. A bitmap
  // without a colour space is always converted.
  if (!rgbx && !(srgb && bitmap.format() == format)) {
    converted = bitmap.converted(format, cg::ColorSpace::sRGB());
    if (!converted) return nullptr;
    rgba = converted.get();
  }
  const size_t w = rgba->width(), h = rgba->height();
  std::vector<uint8_t> pixels(w * h * 4);
  // Copied row by row into a tightly packed buffer, so any padding at the end of a source row is
  // left behind.
  for (size_t y = 0; y < h; ++y) {
    uint8_t* row = &pixels[y * w * 4];
    std::memcpy(row, rgba->row(y), w * 4);
    if (rgbx)  // the skipped byte becomes an opaque alpha
      for (size_t x = 0; x < w; ++x) row[x * 4 + 3] = 255;
  }
  return ui::Image::make(int64_t(w), int64_t(h), std::move(pixels), scale, orientation);
}

std::shared_ptr<const ui::Image> makePicture(cg::ImageRef bitmap, double scale,
                                             Orientation orientation) {
  // An empty bitmap gives no picture, as does a null one.
  if (!bitmap || bitmap->width() == 0 || bitmap->height() == 0) return nullptr;
  const auto& space = bitmap->colorSpace();
  const bool srgb = space && space->encodesLike(*cg::ColorSpace::sRGB());
  if (bitmap->format() == cg::PixelFormat::rgba8() && srgb)
    return ui::Image::sharing(std::move(bitmap), scale, orientation);
  // RGBX whose skipped bytes are all 0xFF (as JPEG decodes come) is opaque premultiplied RGBA.
  if (srgb && bitmap->format() == cg::PixelFormat::rgba8(cg::AlphaInfo::NoneSkipLast) &&
      bitmap->alphaBytesFull())
    if (auto opaque = bitmap->sharedAs(cg::PixelFormat::rgba8()))
      return ui::Image::sharing(std::move(opaque), scale, orientation);
  // `bitmap` is still valid here, because it is moved from only on a path that returns.
  return makePicture(*bitmap, scale, orientation);
}

cg::ImageRef convertHDRBitmapToDisplayP3(const cg::ImageRef& bitmap) {
  // A null bitmap, or one without a colour space, also gives nullptr.
  if (!bitmap || !bitmap->colorSpace() || !bitmap->colorSpace()->usesITUR2100TransferFunction())
    return nullptr;
  return bitmap->converted(cg::PixelFormat::rgba8(), cg::ColorSpace::displayP3());
}

}  // namespace mirvok
