#include "platform/uikit/Image.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace ui {
namespace {
std::string bundleDir() {
  if (const char* b = std::getenv("MIRVOK_BUNDLE"); b && *b) return b;
#ifdef MIRVOK_DEFAULT_BUNDLE
  return MIRVOK_DEFAULT_BUNDLE;
#else
  return "bundle";
#endif
}
}  // namespace

std::shared_ptr<const Image> Image::make(int64_t w, int64_t h, std::vector<uint8_t> rgba,
                                         double scale, Orientation orientation) {
  if (w <= 0 || h <= 0 || rgba.size() != size_t(w * h * 4) || !(scale > 0)) return nullptr;
  auto img = std::shared_ptr<Image>(new Image());
  img->width_ = w, img->height_ = h;
  img->pixels_ = std::move(rgba);
  img->scale_ = scale;
  img->orientation_ = orientation;
  return img;
}

std::shared_ptr<const Image> Image::fromFile(const std::string& path, double scale) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(s,
                                                                             cairo_surface_destroy);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t px;
      std::memcpy(&px, data + y * stride + x * 4, 4);
      uint8_t* o = &rgba[(size_t(y) * w + x) * 4];
      o[0] = uint8_t(px >> 16), o[1] = uint8_t(px >> 8), o[2] = uint8_t(px);
      o[3] = alpha ? uint8_t(px >> 24) : 255;
    }
  }
  return make(w, h, std::move(rgba), scale);
}

std::shared_ptr<const Image> Image::named(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos ||
      name.find("..") != std::string_view::npos)
    return nullptr;
  const std::string base = bundleDir() + "/" + std::string(name);
  const std::pair<const char*, double> forms[] = {{"@3x.png", 3}, {"@2x.png", 2}, {".png", 1}};
  for (const auto& [suffix, scale] : forms)
    if (auto img = fromFile(base + suffix, scale)) return img;
  return nullptr;
}

std::shared_ptr<const Image> Image::systemNamed(std::string_view name) {
  // Symbols are drawn by the renderer from their name; the image carries a 1-pixel placeholder.
  static const char* const known[] = {"xmark",
                                      "checkmark",
                                      "plus",
                                      "minus",
                                      "chevron.left",
                                      "chevron.right",
                                      "chevron.down",
                                      "chevron.up",
                                      "circle",
                                      "circle.fill",
                                      "square.and.arrow.up",
                                      "trash",
                                      "photo",
                                      "camera",
                                      "heart",
                                      "heart.fill",
                                      "star",
                                      "star.fill",
                                      "ellipsis",
                                      "gearshape",
                                      "arrow.clockwise",
                                      "crop"};
  bool found = false;
  for (const char* k : known) found = found || name == k;
  if (!found) return nullptr;
  auto img = std::shared_ptr<Image>(new Image());
  img->width_ = img->height_ = 24;
  img->pixels_.assign(24 * 24 * 4, 0);
  img->scale_ = 1;
  img->renderingMode_ = RenderingMode::alwaysTemplate;
  img->symbol_ = std::string(name);
  return img;
}

cg::Size Image::size() const {
  const double w = double(width_) / scale_, h = double(height_) / scale_;
  switch (orientation_) {
    case Orientation::left:
    case Orientation::right:
    case Orientation::leftMirrored:
    case Orientation::rightMirrored:
      return {h, w};
    default:
      return {w, h};
  }
}

std::shared_ptr<const Image> Image::withRenderingMode(RenderingMode m) const {
  auto img = std::shared_ptr<Image>(new Image(*this));
  img->renderingMode_ = m;
  return img;
}

}  // namespace ui
