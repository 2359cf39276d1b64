#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace ui {

// UIImage: an immutable bitmap (8-bit RGBA, premultiplied) with a scale and an orientation.
// `size` is in points: pixels / scale, with width and height swapped for the quarter-turn
// orientations.
class Image {
 public:
  enum class Orientation {
    up,
    down,
    left,
    right,
    upMirrored,
    downMirrored,
    leftMirrored,
    rightMirrored
  };
  enum class RenderingMode { automatic, alwaysOriginal, alwaysTemplate };

  static std::shared_ptr<const Image> make(int64_t pixelWidth, int64_t pixelHeight,
                                           std::vector<uint8_t> rgba, double scale = 1,
                                           Orientation orientation = Orientation::up);
  // A PNG file; null when it cannot be read.
  static std::shared_ptr<const Image> fromFile(const std::string& path, double scale = 1);
  // "<bundle>/<name>.png" (also "@3x"/"@2x" forms); null when absent.
  static std::shared_ptr<const Image> named(std::string_view name);
  // An SF-Symbol-style glyph drawn as a template image; null for a name the kit does not draw.
  static std::shared_ptr<const Image> systemNamed(std::string_view name);

  cg::Size size() const;
  double scale() const { return scale_; }
  Orientation orientation() const { return orientation_; }
  RenderingMode renderingMode() const { return renderingMode_; }
  std::shared_ptr<const Image> withRenderingMode(RenderingMode m) const;
  int64_t pixelWidth() const { return width_; }
  int64_t pixelHeight() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  const std::string& symbolName() const { return symbol_; }

 private:
  Image() = default;
  int64_t width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
  double scale_ = 1;
  Orientation orientation_ = Orientation::up;
  RenderingMode renderingMode_ = RenderingMode::automatic;
  std::string symbol_;
};

}  // namespace ui
