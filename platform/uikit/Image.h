#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/EdgeInsets.h"

namespace cg {
class Context;
}

namespace ui {

// UIImage: an immutable bitmap (8-bit RGBA, premultiplied, sRGB) with a scale and an
// orientation. `size` is in points: pixels / scale, with width and height swapped for the
// quarter-turn orientations.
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
  // A bitmap converted to the picture's pixel form; null when it cannot be converted.
  static std::shared_ptr<const Image> make(const cg::Image& bitmap, double scale = 1,
                                           Orientation orientation = Orientation::up);
  // A bitmap shared as it is, not copied (its pixels must not change while the picture lives):
  // drawn without a conversion when it is in the drawing form (8-bit BGRA, premultiplied,
  // sRGB, as video frames come); its RGBA pixels are made when first asked for. Null for an
  // empty bitmap. cgImage() hands out a bitmap already in the picture's form (8-bit RGBA,
  // premultiplied, sRGB) as it is.
  static std::shared_ptr<const Image> sharing(cg::ImageRef bitmap, double scale = 1,
                                              Orientation orientation = Orientation::up);
  // A decodable picture file (PNG, JPEG, HEIC …); null when it cannot be read.
  static std::shared_ptr<const Image> fromFile(const std::string& path, double scale = 1);
  // "<bundle>/<name>.png" (also "@3x"/"@2x" forms, and ".jpg"); null when absent or when the
  // name is not a plain file name. A picture the bundle lists as drawn in one colour (its
  // "templates.txt") is a template in the label colour (see tintColor).
  static std::shared_ptr<const Image> named(std::string_view name);
  // A symbol glyph drawn by the renderer as a template image; null for a name it does not draw.
  static std::shared_ptr<const Image> systemNamed(std::string_view name);

  cg::Size size() const;
  double scale() const { return scale_; }
  Orientation orientation() const { return orientation_; }
  RenderingMode renderingMode() const { return renderingMode_; }
  std::shared_ptr<const Image> withRenderingMode(RenderingMode m) const;
  // A single-colour picture's own colour (dynamic colours follow the appearance): an image view
  // fills its shape with the tint set on the view or an ancestor, else with this colour, unless
  // the picture is marked alwaysOriginal. None for other pictures.
  const std::optional<Color>& tintColor() const { return tint_; }
  std::shared_ptr<const Image> withTintColor(std::optional<Color> color) const;
  // A copy marked resizable with its cap insets. Drawing stretches the whole picture, which is
  // what zero insets (the only ones the app uses) ask for.
  std::shared_ptr<const Image> resizableImage(const EdgeInsets& capInsets) const;
  bool isResizable() const { return resizable_; }
  const EdgeInsets& capInsets() const { return capInsets_; }
  int64_t pixelWidth() const { return width_; }
  int64_t pixelHeight() const { return height_; }
  const std::vector<uint8_t>& pixels() const;
  // The pixels as a cg::Image (shared, not copied); null for symbol images.
  cg::ImageRef cgImage() const;
  // The bitmap drawing reads: the picture in the drawing form (8-bit BGRA, premultiplied, sRGB),
  // converted once on first use.
  cg::ImageRef drawingBitmap() const;
  // The coverage a template picture is tinted through, made once on first use.
  cg::ImageRef templateMask() const;
  const std::string& symbolName() const { return symbol_; }
  // UIImage.draw(in:): upright in `rect` of a context with UIKit's y-down user space.
  void draw(cg::Context& context, const cg::Rect& rect) const;

 private:
  Image() = default;
  int64_t width_ = 0, height_ = 0;
  std::shared_ptr<const std::vector<uint8_t>> pixels_ =
      std::make_shared<const std::vector<uint8_t>>();
  // A sharing() picture's bitmap and its RGBA pixels, made once on first use (from any thread).
  struct Shared {
    cg::ImageRef bitmap;
    std::once_flag converted;
    std::shared_ptr<const std::vector<uint8_t>> rgba;
  };
  std::shared_ptr<Shared> shared_;
  const std::shared_ptr<const std::vector<uint8_t>>& rgba() const;
  // What drawing reads, made once on first use (from any thread); copies share them, as they
  // share the pixels.
  struct DrawingForms {
    std::once_flag bitmapOnce, maskOnce;
    cg::ImageRef bitmap, mask;
  };
  std::shared_ptr<DrawingForms> forms_ = std::make_shared<DrawingForms>();
  double scale_ = 1;
  Orientation orientation_ = Orientation::up;
  RenderingMode renderingMode_ = RenderingMode::automatic;
  std::optional<Color> tint_;
  std::string symbol_;
  bool resizable_ = false;
  EdgeInsets capInsets_;
};

}  // namespace ui
