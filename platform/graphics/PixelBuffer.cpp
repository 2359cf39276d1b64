#include "platform/graphics/PixelBuffer.h"

namespace cg {

PixelFormat PixelBuffer::pixelFormat(Format f) {
  return f == Format::BGRA32 ? PixelFormat::bgra8() : PixelFormat::rgbaHalf();
}

std::unique_ptr<PixelBuffer> PixelBuffer::create(size_t width, size_t height, Format format,
                                                 ColorSpaceRef colorSpace) {
  auto bitmap = Bitmap::make(width, height, pixelFormat(format), std::move(colorSpace));
  if (!bitmap) return nullptr;
  std::unique_ptr<PixelBuffer> pb(new PixelBuffer());
  pb->format_ = format;
  pb->bitmap_ = std::move(bitmap);
  return pb;
}

std::shared_ptr<PixelBuffer> PixelBuffer::make(size_t width, size_t height, Format format,
                                               ColorSpaceRef colorSpace) {
  return create(width, height, format, std::move(colorSpace));
}

std::shared_ptr<PixelBufferPool> PixelBufferPool::make(size_t width, size_t height,
                                                       PixelBuffer::Format format,
                                                       ColorSpaceRef colorSpace,
                                                       size_t idleLimit) {
  return std::shared_ptr<PixelBufferPool>(
      new PixelBufferPool(width, height, format, std::move(colorSpace), idleLimit));
}

PixelBufferPool::PixelBufferPool(size_t width, size_t height, PixelBuffer::Format format,
                                 ColorSpaceRef colorSpace, size_t idleLimit)
    : width_(width), height_(height), format_(format), colorSpace_(std::move(colorSpace)),
      idleLimit_(idleLimit) {}

std::shared_ptr<PixelBuffer> PixelBufferPool::makePixelBuffer() {
  std::unique_ptr<PixelBuffer> buffer;
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      buffer = std::move(idle_.back());
      idle_.pop_back();
    }
  }
  if (!buffer) buffer = PixelBuffer::create(width_, height_, format_, colorSpace_);
  if (!buffer) return nullptr;
  return std::shared_ptr<PixelBuffer>(buffer.release(),
                                      [pool = weak_from_this()](PixelBuffer* released) {
                                        std::unique_ptr<PixelBuffer> owned(released);
                                        if (auto p = pool.lock()) p->recycle(std::move(owned));
                                      });
}

size_t PixelBufferPool::idleCount() const {
  std::lock_guard lock(mutex_);
  return idle_.size();
}

void PixelBufferPool::recycle(std::unique_ptr<PixelBuffer> buffer) {
  // An image still reading the pixels keeps them; a taken bitmap has none left.
  const Bitmap& b = buffer->bitmap();
  if (b.pixelsShared() || b.width() != width_ || b.height() != height_) return;
  std::lock_guard lock(mutex_);
  if (idle_.size() < idleLimit_) idle_.push_back(std::move(buffer));
}

}  // namespace cg
