#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/graphics/Image.h"

namespace cg {

// A Core Video style pixel buffer: 32-bit BGRA (premultiplied) or 64-bit half-float RGBA
// ("RGhA") rows, or 8-bit 4:2:0 planes, with a colour space attachment. Shared between producer
// and consumer; its pixels are written before it is handed on.
class PixelBuffer {
 public:
  enum class Format : uint32_t {
    BGRA32 = 0x42475241,      // 'BGRA'
    RGBAHalf64 = 0x52476841,  // 'RGhA'
    // 'y420': Y, Cb and Cr planes, the chroma ones at half the width and height (rounded up);
    // BT.709 limited range.
    YCbCr420Planar = 0x79343230,
  };

  // nullptr when the size is outside the limits.
  static std::shared_ptr<PixelBuffer> make(size_t width, size_t height, Format format,
                                           ColorSpaceRef colorSpace = ColorSpace::sRGB());

  size_t width() const { return width_; }
  size_t height() const { return height_; }
  Format pixelFormatType() const { return format_; }
  bool isPlanar() const { return format_ == Format::YCbCr420Planar; }

  // The rows of a packed format. A planar buffer has no bitmap: its planes are below.
  size_t bytesPerRow() const { return bitmap_->bytesPerRow(); }
  uint8_t* baseAddress() { return bitmap_->data(); }
  const uint8_t* baseAddress() const { return bitmap_->data(); }
  Bitmap& bitmap() { return *bitmap_; }
  const Bitmap& bitmap() const { return *bitmap_; }
  const ColorSpaceRef& colorSpace() const { return colorSpace_; }

  // The planes of a planar format (none for a packed one).
  size_t planeCount() const { return isPlanar() ? 3 : 0; }
  size_t widthOfPlane(size_t plane) const { return plane == 0 ? width_ : (width_ + 1) / 2; }
  size_t heightOfPlane(size_t plane) const { return plane == 0 ? height_ : (height_ + 1) / 2; }
  size_t bytesPerRowOfPlane(size_t plane) const { return planeRowBytes_[plane]; }
  uint8_t* baseAddressOfPlane(size_t plane) { return planes_.get() + planeOffset_[plane]; }
  const uint8_t* baseAddressOfPlane(size_t plane) const {
    return planes_.get() + planeOffset_[plane];
  }
  // The memory of the planes, shared without a copy: the buffer must not be written while a
  // holder keeps it, and its pool does not take it back until then.
  std::shared_ptr<const uint8_t[]> sharePlanes() const { return planes_; }

  // The bitmap format of a packed format.
  static PixelFormat pixelFormat(Format f);

  // A copy of the pixels as an image; null for a planar buffer.
  ImageRef makeImage() const { return bitmap_ ? bitmap_->makeImage() : nullptr; }
  // The pixels as an image without a copy: the buffer must not be written while it lives. Null
  // for a planar buffer.
  ImageRef shareImage() const { return bitmap_ ? bitmap_->shareImage() : nullptr; }

 private:
  friend class PixelBufferPool;
  PixelBuffer() = default;
  static std::unique_ptr<PixelBuffer> create(size_t width, size_t height, Format format,
                                             ColorSpaceRef colorSpace);
  Format format_ = Format::BGRA32;
  size_t width_ = 0, height_ = 0;
  ColorSpaceRef colorSpace_;
  std::unique_ptr<Bitmap> bitmap_;
  std::shared_ptr<uint8_t[]> planes_;
  size_t planeOffset_[3] = {}, planeRowBytes_[3] = {};
};

// Reuses pixel buffers of one size, format and colour space (a Core Video buffer pool). A
// buffer comes back when its last holder lets go and no image shares its pixels; a reused
// buffer holds the pixels it had, so its taker writes them all. Safe from many threads.
class PixelBufferPool : public std::enable_shared_from_this<PixelBufferPool> {
 public:
  // Keeps at most `idleLimit` buffers waiting for reuse.
  static std::shared_ptr<PixelBufferPool> make(size_t width, size_t height,
                                               PixelBuffer::Format format,
                                               ColorSpaceRef colorSpace = ColorSpace::sRGB(),
                                               size_t idleLimit = 8);

  // nullptr when the size is outside the limits.
  std::shared_ptr<PixelBuffer> makePixelBuffer();

  size_t width() const { return width_; }
  size_t height() const { return height_; }
  PixelBuffer::Format format() const { return format_; }
  size_t idleCount() const;

 private:
  PixelBufferPool(size_t width, size_t height, PixelBuffer::Format format,
                  ColorSpaceRef colorSpace, size_t idleLimit);
  void recycle(std::unique_ptr<PixelBuffer> buffer);

  size_t width_, height_;
  PixelBuffer::Format format_;
  ColorSpaceRef colorSpace_;
  size_t idleLimit_;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<PixelBuffer>> idle_;
};

}  // namespace cg
