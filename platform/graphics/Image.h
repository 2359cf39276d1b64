#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/graphics/ColorSpace.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/PixelFormat.h"

namespace cg {

class Image;
using ImageRef = std::shared_ptr<const Image>;

// A picture's rows handed over a strip at a time: a StripSource is called once with the rows a
// strip holds and hands strip k (rows k × rows up to (k + 1) × rows, the last strip fewer) to
// the sink exactly once, from any thread, in any order; a strip's pixels are needed only
// during the sink's call.
using StripSink = std::function<void(size_t k, const Image& strip)>;
using StripSource = std::function<void(size_t rows, const StripSink& sink)>;

// Raised when pixels cannot be held: a size past the limits or a format no bitmap supports.
class ImageError : public fnd::Error {
 public:
  using fnd::Error::Error;
};

// Raised by decoders and encoders for data they cannot read or write.
class ImageIOError : public fnd::Error {
 public:
  using fnd::Error::Error;
};

// Largest side and pixel count any bitmap, decoder or context accepts; a header claiming more
// is refused before anything is allocated.
inline constexpr size_t kMaxImageDimension = 65535;
inline constexpr size_t kMaxImagePixels = size_t(1) << 28;

// True when width × height pixels of `bytesPerPixel` fit the limits.
bool imageSizeAllowed(size_t width, size_t height, size_t bytesPerPixel = 16);

// An immutable bitmap with a colour space, shared between holders (CGImage). Rows run top to
// bottom. Crops share the pixels of their parent.
class Image {
 public:
  // Wraps pixel memory; nullptr when the format does not fit the colour space or the sizes
  // do not fit the data.
  static ImageRef make(size_t width, size_t height, size_t bytesPerRow, PixelFormat format,
                       ColorSpaceRef colorSpace, std::shared_ptr<const std::vector<uint8_t>> data,
                       size_t offset = 0);
  // The same over `size` bytes of other memory (a decoder's pixel storage).
  static ImageRef make(size_t width, size_t height, size_t bytesPerRow, PixelFormat format,
                       ColorSpaceRef colorSpace, std::shared_ptr<const uint8_t[]> data,
                       size_t size);

  size_t width() const { return width_; }
  size_t height() const { return height_; }
  size_t bitsPerComponent() const { return size_t(format_.bitsPerComponent); }
  size_t bitsPerPixel() const { return size_t(format_.bitsPerPixel); }
  size_t bytesPerRow() const { return bytesPerRow_; }
  const PixelFormat& format() const { return format_; }
  BitmapInfo bitmapInfo() const { return format_.info; }
  AlphaInfo alphaInfo() const { return format_.info.alpha; }
  // Alpha-only images have no colour space.
  const ColorSpaceRef& colorSpace() const { return colorSpace_; }
  const PixelLayout& layout() const { return layout_; }

  const uint8_t* bytes() const { return data_.get() + offset_; }
  const uint8_t* row(size_t y) const { return bytes() + y * bytesPerRow_; }
  size_t byteCount() const { return height_ ? (height_ - 1) * bytesPerRow_ + rowBytesUsed() : 0; }

  // The part of the image inside `rect` (pixels, top-left origin), made integral and clipped
  // to the image; nullptr when nothing is left. Shares pixels.
  ImageRef cropping(const Rect& rect) const;

  // Whether an 8-bit RGBA picture (alpha or skipped byte last) has 0xFF in every fourth byte,
  // so it covers whatever it is drawn over; false for other formats.
  bool alphaBytesFull() const;
  // The same pixels under another format of as many bytes a pixel (the caller vouches for what
  // the bytes mean); nullptr when the sizes differ.
  ImageRef sharedAs(const PixelFormat& format) const;
  // A copy in another format and colour space; nullptr when the format cannot hold the space.
  ImageRef converted(const PixelFormat& format, ColorSpaceRef colorSpace) const;

  // Straight RGBA floats of row y in `colorSpace` (this image's own space when null).
  void readRow(size_t y, float* rgba, const ColorConverter* converter = nullptr) const;

 private:
  Image() = default;
  size_t rowBytesUsed() const { return width_ * format_.bytesPerPixel(); }

  static ImageRef wrap(size_t width, size_t height, size_t bytesPerRow, PixelFormat format,
                       ColorSpaceRef colorSpace, std::shared_ptr<const uint8_t[]> data,
                       size_t size, size_t offset);

  size_t width_ = 0, height_ = 0, bytesPerRow_ = 0, offset_ = 0, size_ = 0;
  PixelFormat format_;
  PixelLayout layout_;
  ColorSpaceRef colorSpace_;
  std::shared_ptr<const uint8_t[]> data_;
};

// Writable pixel memory of one format and colour space (a bitmap context's backing store).
class Bitmap {
 public:
  // Zeroed pixels; nullptr when the sizes pass the limits or the format cannot hold the space.
  // bytesPerRow 0 picks the packed row length rounded up to 16 bytes. `reuse`, pixel memory no
  // image shares any more, holds the pixels when it is their size; they are then left as they
  // are, not zeroed.
  static std::unique_ptr<Bitmap> make(size_t width, size_t height, PixelFormat format,
                                      ColorSpaceRef colorSpace, size_t bytesPerRow = 0,
                                      const std::shared_ptr<uint8_t[]>& reuse = nullptr,
                                      size_t reuseBytes = 0);

  size_t width() const { return width_; }
  size_t height() const { return height_; }
  size_t bytesPerRow() const { return bytesPerRow_; }
  const PixelFormat& format() const { return format_; }
  const ColorSpaceRef& colorSpace() const { return colorSpace_; }
  const PixelLayout& layout() const { return layout_; }
  uint8_t* data() { return data_.get(); }
  const uint8_t* data() const { return data_.get(); }
  uint8_t* row(size_t y) { return data() + y * bytesPerRow_; }
  const uint8_t* row(size_t y) const { return data() + y * bytesPerRow_; }

  // Writes straight RGBA floats (already in this bitmap's space) into row y.
  void writeRow(size_t y, const float* rgba);

  // An image of the current pixels (copied, so later drawing leaves it unchanged).
  ImageRef makeImage() const;
  // The image of the pixels without a copy; the bitmap is 0 × 0 afterwards.
  ImageRef takeImage();
  // An image sharing the pixels: they must not change while it lives.
  ImageRef shareImage() const;
  // Whether an image shares the pixels.
  bool pixelsShared() const { return data_.use_count() > 1; }
  // The pixel memory and its size in bytes.
  const std::shared_ptr<uint8_t[]>& storage() const { return data_; }
  size_t storageBytes() const { return size_; }

 private:
  Bitmap() = default;
  size_t width_ = 0, height_ = 0, bytesPerRow_ = 0;
  PixelFormat format_;
  PixelLayout layout_;
  ColorSpaceRef colorSpace_;
  std::shared_ptr<uint8_t[]> data_;
  size_t size_ = 0;
};

}  // namespace cg
