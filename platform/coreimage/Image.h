#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/coreimage/Color.h"
#include "platform/coreimage/Format.h"
#include "platform/graphics/ColorSpace.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace ci {

class Node;
class Value;
}  // namespace ci
namespace cg {
class PixelBuffer;
}
namespace ci {
enum class Sampling;

// CIImage: an immutable recipe for pixels with an extent in bottom-left coordinates, which may
// be infinite (generators) or empty. Nothing is computed until a Context renders it.
class Image {
 public:
  // The empty image: no pixels, null extent.
  Image();
  static Image empty() { return Image(); }
  // An infinite image of one colour.
  static Image constantColor(const Color& color);
  // A bitmap with premultiplied alpha, rows top to bottom; the image's extent is
  // (0, 0, size). A null colour space reads the values unconverted. Throws RenderError when
  // the data is too small for the size.
  // An opaque grey picture of one byte a pixel (the working value × 255, read unconverted),
  // rows top to bottom, extent (0, 0, width, height). Throws RenderError when the levels are
  // too few for the size.
  static Image fromGreyLevels(std::vector<std::uint8_t> levels, int width, int height);
  static Image fromBitmapData(std::vector<std::uint8_t> data, std::size_t bytesPerRow,
                              cg::Size size, Format format, const cg::ColorSpaceRef& colorSpace);
  // A CGImage, read in its own colour space (or `colorSpace` when given); extent (0, 0, w, h).
  static Image fromCGImage(const cg::ImageRef& image,
                           const cg::ColorSpaceRef& colorSpace = nullptr);
  // The current pixels of a pixel buffer (kCIImageColorSpace = `colorSpace` when given). A
  // 4:2:0 buffer's planes are read without a copy: it must not be written while the image lives.
  static Image fromPixelBuffer(const cg::PixelBuffer& buffer,
                               const cg::ColorSpaceRef& colorSpace = nullptr);
  // The first image of a file; nullopt when it cannot be read.
  static std::optional<Image> fromURL(const std::string& path);

  cg::Rect extent() const;
  bool isEmpty() const { return extent().isEmpty(); }

  Image cropped(const cg::Rect& rect) const;
  Image transformed(const cg::AffineTransform& t) const;
  // Pixels outside the extent repeat the nearest edge pixel; the extent becomes infinite.
  Image clampedToExtent() const;
  // This image over `background` (source-over).
  Image composited(const Image& background) const;
  // The named built-in filter with this image as "inputImage" and the other parameters set;
  // the empty image when there is no such filter or it gives no output (Value.h for values).
  Image applyingFilter(const std::string& name) const;
  Image applyingFilter(const std::string& name,
                       const std::vector<std::pair<std::string, Value>>& parameters) const;
  // EXIF orientation 1–8 applied so the picture shows upright; the result starts at (0, 0)
  // relative to the old extent's origin, as Core Image's oriented(_:) does.
  Image oriented(int orientation) const;
  Image premultiplyingAlpha() const;
  Image unpremultiplyingAlpha() const;
  Image settingAlphaOne(const cg::Rect& extent) const;
  Image samplingLinear() const;
  Image samplingNearest() const;

  // Engine access.
  explicit Image(std::shared_ptr<const Node> node, Sampling sampling);
  const std::shared_ptr<const Node>& node() const { return node_; }
  Sampling sampling() const { return sampling_; }

 private:
  std::shared_ptr<const Node> node_;
  Sampling sampling_;
};

}  // namespace ci
