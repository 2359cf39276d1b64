/*
 * Moves pictures between Raster and PNG files through the graphics layer's image type. Writing
 * picks a pixel format from the channel count and encodes in memory before touching the file;
 * reading converts whatever was decoded to four-channel sRGB, so callers handle one layout.
 */
#include "tools/PngFile.h"

#include <cstring>

#include "platform/foundation/Error.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/PngCodec.h"

namespace tools {

void writePng(const std::filesystem::path& path, const Raster& raster) {
  cg::PixelFormat format;
  cg::ColorSpaceRef space = cg::ColorSpace::sRGB();
  switch (raster.channels) {
    case 1:
      format = cg::PixelFormat::gray8();
      space = cg::ColorSpace::genericGrayGamma22();
      break;
    case 3:
      format = cg::PixelFormat::rgb8();
      break;
    case 4:
      format = cg::PixelFormat::rgba8(cg::AlphaInfo::Last);
      break;
    default:
      throw fnd::Error("writePng: unsupported channel count " + std::to_string(raster.channels));
  }
  // Raster rows are packed without padding, so 10 RGB pixels take 30 bytes.
  size_t rowBytes = size_t(raster.width) * raster.channels;
  // The image shares ownership of this copy, so it does not depend on the caller's raster.
  auto data = std::make_shared<const std::vector<uint8_t>>(raster.pixels);
  cg::ImageRef image = cg::Image::make(raster.width, raster.height, rowBytes, format, space, data);
  if (!image) throw fnd::Error("writePng: bad raster for " + path.string());
  std::vector<uint8_t> bytes = cg::png::encode(*image, {});
  fnd::writeAtomically(path,
                       std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Raster readPng(const std::filesystem::path& path) {
  std::string bytes = fnd::readString(path);
  cg::ImageRef image =
      cg::png::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  cg::ImageRef rgba =
      image->converted(cg::PixelFormat::rgba8(cg::AlphaInfo::Last), cg::ColorSpace::sRGB());
  if (!rgba) throw fnd::Error("readPng: cannot convert " + path.string());
  Raster r(int(rgba->width()), int(rgba->height()), 4);
  // Copying by row takes only the pixel bytes, whatever spacing the converted image has between
  // its rows.
  for (int y = 0; y < r.height; ++y) std::memcpy(r.at(0, y), rgba->row(y), size_t(r.width) * 4);
  return r;
}

}  // namespace tools
