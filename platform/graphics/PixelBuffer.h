#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/graphics/Image.h"

namespace cg {

// A Core Video style pixel buffer: 32-bit BGRA (premultiplied) or 64-bit half-float RGBA
// ("RGhA") rows, with a colour space attachment. Shared between producer and consumer; its
// pixels are written before it is handed on.
class PixelBuffer {
 public:
  enum class Format : uint32_t {
    BGRA32 = 0x42475241,      // 'BGRA'
    RGBAHalf64 = 0x52476841,  // 'RGhA'
  };

  // nullptr when the size is outside the limits.
  static std::shared_ptr<PixelBuffer> make(size_t width, size_t height, Format format,
                                           ColorSpaceRef colorSpace = ColorSpace::sRGB());

  size_t width() const { return bitmap_->width(); }
  size_t height() const { return bitmap_->height(); }
  Format pixelFormatType() const { return format_; }
  size_t bytesPerRow() const { return bitmap_->bytesPerRow(); }
  uint8_t* baseAddress() { return bitmap_->data(); }
  const uint8_t* baseAddress() const { return bitmap_->data(); }
  Bitmap& bitmap() { return *bitmap_; }
  const Bitmap& bitmap() const { return *bitmap_; }
  const ColorSpaceRef& colorSpace() const { return bitmap_->colorSpace(); }

  static PixelFormat pixelFormat(Format f);

  // A copy of the pixels as an image.
  ImageRef makeImage() const { return bitmap_->makeImage(); }

 private:
  PixelBuffer() = default;
  Format format_ = Format::BGRA32;
  std::unique_ptr<Bitmap> bitmap_;
};

}  // namespace cg
