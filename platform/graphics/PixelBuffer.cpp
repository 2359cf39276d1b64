/*
 * Allocates pixel buffers, either as a bitmap or as three planes in one block, and recycles them
 * through a pool. A pooled buffer is handed out in a shared_ptr whose deleter gives it back to the
 * pool instead of freeing it. On return, recycle decides whether it can be reused, and the next
 * request takes it from the idle list before allocating. The mutex guards only that list.
 */
#include "platform/graphics/PixelBuffer.h"

#include "platform/graphics/PixelMemory.h"

namespace cg {

PixelFormat PixelBuffer::pixelFormat(Format f) {
  return f == Format::BGRA32 ? PixelFormat::bgra8() : PixelFormat::rgbaHalf();
}

std::unique_ptr<PixelBuffer> PixelBuffer::create(size_t width, size_t height, Format format,
                                                 ColorSpaceRef colorSpace) {
  std::unique_ptr<PixelBuffer> pb(new PixelBuffer());
  pb->format_ = format;
  pb->width_ = width;
  pb->height_ = height;
  // The format and size must be set before this point, as isPlanar and the plane dimensions read
  // them.
  if (pb->isPlanar()) {
    pb->colorSpace_ = std::move(colorSpace);
    // Within the limits of a bitmap of one byte a pixel; the chroma planes add half of it.
    if (!imageSizeAllowed(width, height, 1)) return nullptr;
    size_t bytes = 0;
    for (size_t p = 0; p < 3; ++p) {
      // Planes follow one another in a single block. For 5 by 3 pixels with rows padded to 64
      // bytes, the offsets are 0, 192 and 320, and the total is 448.
      pb->planeOffset_[p] = bytes;
      pb->planeRowBytes_[p] = alignedPixelRowBytes(pb->widthOfPlane(p));
      bytes += pb->planeRowBytes_[p] * pb->heightOfPlane(p);
    }
    pb->planes_ = makePixelStorage(bytes);
    // The explicit move is needed because a conditional expression does not move a returned local
    // by itself.
    return pb->planes_ ? std::move(pb) : nullptr;
  }
  // Rows start on cache lines, as FFmpeg's converters and codecs want them.
  const PixelFormat pf = pixelFormat(format);
  pb->bitmap_ = Bitmap::make(width, height, pf, std::move(colorSpace),
                             alignedPixelRowBytes(width * pf.bytesPerPixel()));
  if (!pb->bitmap_) return nullptr;
  pb->colorSpace_ = pb->bitmap_->colorSpace();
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
  // The pool has to be owned by a shared_ptr, since makePixelBuffer calls weak_from_this. The
  // private constructor rules out make_shared.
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
  // Allocation happens after the lock is released, so a slow one does not hold up other threads
  // taking or returning buffers.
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
  if (buffer->isPlanar()) {
    // The buffer itself accounts for one reference, so more means someone still holds the planes.
    // Returning drops only this reference, and the memory lives on with its holder.
    if (buffer->planes_.use_count() > 1) return;
  } else {
    const Bitmap& b = buffer->bitmap();
    if (b.pixelsShared() || b.width() != width_ || b.height() != height_) return;
  }
  std::lock_guard lock(mutex_);
  // A buffer over the limit stays in the parameter and is freed when the call ends.
  if (idle_.size() < idleLimit_) idle_.push_back(std::move(buffer));
}

}  // namespace cg
