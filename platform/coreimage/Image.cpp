/*
 * Builds images as handles onto a shared, immutable node graph: an operation wraps the current
 * node in a new one and returns a new Image, leaving the receiver as it was. The factories check
 * their input first, then turn a colour, raw bytes, grey levels, a CGImage or a pixel buffer into
 * a leaf node. A sampling mode travels beside the node and is handed to the graph by
 * transformed(), so it has to be chosen before the transform it should affect. The alpha helpers
 * are row functions over four-float pixels, run by row nodes.
 */
#include "platform/coreimage/Image.h"

#include <cmath>

#include "platform/coreimage/Errors.h"
#include "platform/coreimage/Filter.h"
#include "platform/coreimage/Nodes.h"
#include "platform/coreimage/Pixels.h"
#include "platform/coreimage/Value.h"
#include "platform/graphics/ImageSource.h"
#include "platform/graphics/PixelBuffer.h"

namespace ci {

namespace {

void premultiplyRow(const Row& r) {
  for (int i = 0; i < r.n; ++i) {
    const float* s = r.in[0] + 4 * i;
    float* o = r.out + 4 * i;
    o[0] = s[0] * s[3], o[1] = s[1] * s[3], o[2] = s[2] * s[3], o[3] = s[3];
  }
}

void unpremultiplyRow(const Row& r) {
  for (int i = 0; i < r.n; ++i) {
    const float* s = r.in[0] + 4 * i;
    float* o = r.out + 4 * i;
    // Alpha of zero or below takes the factor 0 instead of a division, so such a pixel gets zero
    // colour rather than infinities or NaN.
    const float k = s[3] > 0 ? 1.0f / s[3] : 0.0f;
    o[0] = s[0] * k, o[1] = s[1] * k, o[2] = s[2] * k, o[3] = s[3];
  }
}

// Colour is copied as stored, without dividing by the old alpha: half-transparent white (0.5, 0.5,
// 0.5, 0.5) becomes opaque mid grey (0.5, 0.5, 0.5, 1).
void alphaOneRow(const Row& r) {
  for (int i = 0; i < r.n; ++i) {
    const float* s = r.in[0] + 4 * i;
    float* o = r.out + 4 * i;
    o[0] = s[0], o[1] = s[1], o[2] = s[2], o[3] = 1.0f;
  }
}

// Maps the stored picture onto its upright form, for a picture of size w × h at the origin.
cg::AffineTransform orientationTransform(int orientation, double w, double h) {
  // Coefficients run a, b, c, d, tx, ty, with x' = a·x + c·y + tx and y' = b·x + d·y + ty. The
  // translation brings the turned or mirrored picture back to the origin; cases 5 to 8 swap width
  // and height.
  switch (orientation) {
    case 2:
      return {-1, 0, 0, 1, w, 0};
    case 3:
      return {-1, 0, 0, -1, w, h};
    case 4:
      return {1, 0, 0, -1, 0, h};
    case 5:
      return {0, -1, -1, 0, h, w};
    // Here (x, y) goes to (y, w − x): in a 4 × 3 picture the top-left corner (0, 3) lands at (3,
    // 4), the top right of the 3 × 4 result.
    case 6:
      return {0, -1, 1, 0, 0, w};
    case 7:
      return {0, 1, 1, 0, 0, 0};
    case 8:
      return {0, 1, -1, 0, h, 0};
    default:
      return cg::AffineTransform::identity();
  }
}

}  // namespace

Image::Image() : node_(emptyNode()), sampling_(Sampling::Linear) {}

// A null node is replaced by the empty node, because extent() and the operations use node_ without
// checking it.
Image::Image(std::shared_ptr<const Node> node, Sampling sampling)
    : node_(node ? std::move(node) : emptyNode()), sampling_(sampling) {}

Image Image::constantColor(const Color& color) {
  return Image(makeConstantNode(workingColor(color)), Sampling::Linear);
}

Image Image::fromBitmapData(std::vector<std::uint8_t> data, std::size_t bytesPerRow, cg::Size size,
                            Format format, const cg::ColorSpaceRef& colorSpace) {
  const double w = size.width, h = size.height;
  // Written as a negated conjunction so that NaN, which fails every comparison, is rejected too.
  // This must come before the casts to size_t below, which are undefined for NaN or negative
  // values.
  if (!(w >= 1 && h >= 1 && w <= double(cg::kMaxImageDimension) &&
        h <= double(cg::kMaxImageDimension)) ||
      w != std::floor(w) || h != std::floor(h))
    throw RenderError("ci::Image::fromBitmapData: bad size " + std::to_string(w) + "x" +
                      std::to_string(h));
  // The last row needs no padding: a 3 × 2 RGBA8 bitmap with 16 bytes per row needs 16 + 12 = 28
  // bytes, not 32.
  const std::size_t rowMin = static_cast<std::size_t>(w) * bytesPerPixel(format);
  if (bytesPerRow < rowMin ||
      data.size() < bytesPerRow * (static_cast<std::size_t>(h) - 1) + rowMin)
    throw RenderError("ci::Image::fromBitmapData: " + std::to_string(data.size()) +
                      " bytes are too few for the size and row bytes " +
                      std::to_string(bytesPerRow));
  auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(data));
  // The bitmap itself carries sRGB only to satisfy the image type; the node decides.
  auto image = cg::Image::make(static_cast<std::size_t>(w), static_cast<std::size_t>(h),
                               bytesPerRow, pixelFormat(format), cg::ColorSpace::sRGB(), shared);
  if (!image) throw RenderError("ci::Image::fromBitmapData: the pixels cannot be held");
  // The flag is false for a null colour space, which makes the node read the values unconverted;
  // fromCGImage passes true even with null, so that the image's own space applies.
  return Image(makeBitmapNode(std::move(image), colorSpace, colorSpace != nullptr),
               Sampling::Linear);
}

Image Image::fromGreyLevels(std::vector<std::uint8_t> levels, int width, int height) {
  // The sign checks come first, so the product is only formed from positive sizes. Surplus levels
  // are accepted.
  if (width < 1 || height < 1 || width > int(cg::kMaxImageDimension) ||
      height > int(cg::kMaxImageDimension) || levels.size() < std::size_t(width) * height)
    throw RenderError("ci::Image::fromGreyLevels: " + std::to_string(levels.size()) +
                      " levels for " + std::to_string(width) + "x" + std::to_string(height));
  return Image(
      makeGreyLevelsNode(std::make_shared<const std::vector<std::uint8_t>>(std::move(levels)),
                         width, height),
      Sampling::Linear);
}

Image Image::fromCGImage(const cg::ImageRef& image, const cg::ColorSpaceRef& colorSpace) {
  if (!image || !image->width() || !image->height()) return Image();
  return Image(makeBitmapNode(image, colorSpace, true), Sampling::Linear);
}

Image Image::fromPixelBuffer(const cg::PixelBuffer& buffer, const cg::ColorSpaceRef& colorSpace) {
  if (buffer.isPlanar())
    return buffer.width() && buffer.height() ? Image(makeYCbCr420Node(buffer), Sampling::Linear)
                                             : Image();
  return fromCGImage(buffer.makeImage(), colorSpace);
}

std::optional<Image> Image::fromURL(const std::string& path) {
  auto source = cg::ImageSource::createWithURL(path);
  if (!source) return std::nullopt;
  auto image = source->createImage(0);
  if (!image) return std::nullopt;
  return fromCGImage(image);
}

cg::Rect Image::extent() const { return node_->extent(); }

Image Image::cropped(const cg::Rect& rect) const {
  return Image(makeCropNode(node_, rect), sampling_);
}

Image Image::transformed(const cg::AffineTransform& t) const {
  return Image(makeTransformNode(node_, t, sampling_), sampling_);
}

Image Image::clampedToExtent() const { return Image(makeClampNode(node_), sampling_); }

Image Image::composited(const Image& background) const {
  // The result samples linearly, whatever mode either input carried.
  return Image(makeSourceOverNode(node_, background.node_), Sampling::Linear);
}

Image Image::oriented(int orientation) const {
  // An infinite extent has no finite width or height to turn about, and orientation 1 changes
  // nothing, so these return the image untouched, as do values outside 1 to 8.
  if (orientation < 1 || orientation > 8 || orientation == 1 || isEmpty() || extent().isInfinite())
    return *this;
  const cg::Rect e = extent();
  // The transforms apply left to right: move the extent's corner to the origin, orient there, then
  // move back, so the lower-left corner stays where it was.
  const cg::AffineTransform t =
      cg::AffineTransform::translation(-e.minX(), -e.minY())
          .concatenating(orientationTransform(orientation, e.width(), e.height()))
          .concatenating(cg::AffineTransform::translation(e.minX(), e.minY()));
  return transformed(t);
}

Image Image::premultiplyingAlpha() const {
  return Image(makeRowNode({node_}, premultiplyRow, {}, extent()), sampling_);
}

Image Image::unpremultiplyingAlpha() const {
  return Image(makeRowNode({node_}, unpremultiplyRow, {}, extent()), sampling_);
}

// The given rect replaces the extent and may be larger than the image; the part beyond it reads as
// clear and so comes out opaque black.
Image Image::settingAlphaOne(const cg::Rect& rect) const {
  return Image(makeRowNode({node_}, alphaOneRow, {}, rect), sampling_);
}

Image Image::samplingLinear() const { return Image(node_, Sampling::Linear); }
Image Image::samplingNearest() const { return Image(node_, Sampling::Nearest); }

Image Image::applyingFilter(const std::string& name) const { return applyingFilter(name, {}); }

Image Image::applyingFilter(const std::string& name,
                            const std::vector<std::pair<std::string, Value>>& parameters) const {
  auto filter = Filter::make(name);
  if (!filter) return Image();
  // The receiver is set first and the listed parameters after it, in their order.
  filter->setValue(*this, "inputImage");
  for (const auto& [key, value] : parameters) filter->setValue(value, key);
  return filter->outputImage().value_or(Image());
}

}  // namespace ci
