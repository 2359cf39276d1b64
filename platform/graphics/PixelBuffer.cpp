#include "platform/graphics/PixelBuffer.h"

namespace cg {

PixelFormat PixelBuffer::pixelFormat(Format f) {
  return f == Format::BGRA32 ? PixelFormat::bgra8() : PixelFormat::rgbaHalf();
}

std::shared_ptr<PixelBuffer> PixelBuffer::make(size_t width, size_t height, Format format,
                                               ColorSpaceRef colorSpace) {
  auto bitmap = Bitmap::make(width, height, pixelFormat(format), std::move(colorSpace));
  if (!bitmap) return nullptr;
  std::shared_ptr<PixelBuffer> pb(new PixelBuffer());
  pb->format_ = format;
  pb->bitmap_ = std::move(bitmap);
  return pb;
}

}  // namespace cg
