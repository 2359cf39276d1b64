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
  return 1;
}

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

cg::ImageRef cgImage(const ui::Image& picture) {
  const size_t w = size_t(picture.pixelWidth()), h = size_t(picture.pixelHeight());
  if (w == 0 || h == 0) return nullptr;
  auto data = std::make_shared<const std::vector<uint8_t>>(picture.pixels());
  return cg::Image::make(w, h, w * 4, cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB(),
                         std::move(data));
}

std::shared_ptr<const ui::Image> makePicture(const cg::Image& bitmap, double scale,
                                             Orientation orientation) {
  const auto format = cg::PixelFormat::rgba8();
  cg::ImageRef rgba = bitmap.format() == format && bitmap.colorSpace() &&
                              bitmap.colorSpace()->encodesLike(*cg::ColorSpace::sRGB())
                          ? cg::ImageRef(cg::ImageRef(), &bitmap)
                          : bitmap.converted(format, cg::ColorSpace::sRGB());
  if (!rgba) return nullptr;
  const size_t w = rgba->width(), h = rgba->height();
  std::vector<uint8_t> pixels(w * h * 4);
  for (size_t y = 0; y < h; ++y) std::memcpy(&pixels[y * w * 4], rgba->row(y), w * 4);
  return ui::Image::make(int64_t(w), int64_t(h), std::move(pixels), scale, orientation);
}

cg::ImageRef convertHDRBitmapToDisplayP3(const cg::ImageRef& bitmap) {
  if (!bitmap || !bitmap->colorSpace() || !bitmap->colorSpace()->usesITUR2100TransferFunction())
    return nullptr;
  return bitmap->converted(cg::PixelFormat::rgba8(), cg::ColorSpace::displayP3());
}

}  // namespace mirvok
