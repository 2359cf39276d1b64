#include "tools/PngFile.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "platform/foundation/Error.h"

namespace tools {
namespace {

// libpng reports errors by longjmp; this frame holds no C++ object that needs unwinding.
const char* encode(FILE* file, const Raster& raster, int type) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return "out of memory";
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return "out of memory";
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "encoder failed";
  }
  png_init_io(png, file);
  png_set_compression_level(png, 6);
  png_set_IHDR(png, info, raster.width, raster.height, 8, type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  for (int y = 0; y < raster.height; ++y) {
    png_write_row(png, const_cast<png_bytep>(raster.at(0, y)));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return nullptr;
}

}  // namespace

void writePng(const std::filesystem::path& path, const Raster& raster) {
  int type = 0;
  switch (raster.channels) {
    case 1:
      type = PNG_COLOR_TYPE_GRAY;
      break;
    case 3:
      type = PNG_COLOR_TYPE_RGB;
      break;
    case 4:
      type = PNG_COLOR_TYPE_RGB_ALPHA;
      break;
    default:
      throw fnd::Error("writePng: unsupported channel count " + std::to_string(raster.channels));
  }
  if (raster.width <= 0 || raster.height <= 0 ||
      raster.pixels.size() != size_t(raster.width) * raster.height * raster.channels) {
    throw fnd::Error("writePng: bad raster for " + path.string());
  }
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  FILE* file = std::fopen(tmp.c_str(), "wb");
  if (file == nullptr) throw fnd::Error("writePng: cannot create " + tmp.string());
  const char* error = encode(file, raster, type);
  if (std::fclose(file) != 0 && error == nullptr) error = "cannot write";
  if (error != nullptr) {
    std::filesystem::remove(tmp);
    throw fnd::Error("writePng: " + path.string() + ": " + error);
  }
  std::filesystem::rename(tmp, path);
}

Raster readPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    throw fnd::Error("readPng: cannot read " + path.string() + ": " + image.message);
  }
  image.format = PNG_FORMAT_RGBA;
  Raster r(int(image.width), int(image.height), 4);
  if (!png_image_finish_read(&image, nullptr, r.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    throw fnd::Error("readPng: cannot decode " + path.string() + ": " + image.message);
  }
  return r;
}

}  // namespace tools
