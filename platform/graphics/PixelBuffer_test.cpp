/*
 * Checks the pool's reuse rules and the memory layout of packed and planar buffers. Reuse is
 * observed from outside, by comparing pixel addresses and idle counts after shared pointers are
 * reset. Since the deleter runs inside reset, the counts can be checked straight away without
 * waiting.
 */
#include "platform/graphics/PixelBuffer.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

TEST(PixelBufferPool, ReusesAReleasedBufferWithItsPixels) {
  auto pool = PixelBufferPool::make(4, 2, PixelBuffer::Format::BGRA32);
  auto first = pool->makePixelBuffer();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width(), 4u);
  EXPECT_EQ(first->height(), 2u);
  first->baseAddress()[0] = 7;
  const uint8_t* pixels = first->baseAddress();
  first.reset();
  EXPECT_EQ(pool->idleCount(), 1u);
  auto again = pool->makePixelBuffer();
  EXPECT_EQ(again->baseAddress(), pixels);
  EXPECT_EQ(again->baseAddress()[0], 7);  // reused as it was: the taker writes every pixel
  EXPECT_EQ(pool->idleCount(), 0u);
}

TEST(PixelBufferPool, KeepsPixelsAnImageStillSharesAndAnyBufferPastTheLimit) {
  // With room for one idle buffer, the second part of the test can overflow the pool with just
  // two.
  auto pool = PixelBufferPool::make(4, 2, PixelBuffer::Format::BGRA32, ColorSpace::sRGB(), 1);
  auto shared = pool->makePixelBuffer();
  shared->baseAddress()[0] = 9;
  ImageRef image = shared->shareImage();
  shared.reset();
  // The buffer was dropped rather than kept, because the image still shares its pixels.
  EXPECT_EQ(pool->idleCount(), 0u);
  auto fresh = pool->makePixelBuffer();
  fresh->baseAddress()[0] = 1;
  // The write through `fresh` must not show in the image, which proves that the pool handed out
  // different memory.
  EXPECT_EQ(image->bytes()[0], 9);

  // Taken while `fresh` is still out, so there are two distinct buffers to return and only one may
  // stay.
  auto other = pool->makePixelBuffer();
  fresh.reset();
  other.reset();
  EXPECT_EQ(pool->idleCount(), 1u);
}

TEST(PixelBufferPool, BuffersOutliveTheirPool) {
  auto pool = PixelBufferPool::make(2, 2, PixelBuffer::Format::RGBAHalf64, ColorSpace::linearSRGB());
  auto buffer = pool->makePixelBuffer();
  // The buffer's deleter now finds no pool to lock, and the buffer must remain usable until its
  // own reset.
  pool.reset();
  buffer->baseAddress()[0] = 1;
  EXPECT_EQ(buffer->pixelFormatType(), PixelBuffer::Format::RGBAHalf64);
  buffer.reset();  // freed, not returned
}

TEST(PixelBufferPool, RefusesSizesPastTheLimits) {
  // Making the pool allocates no pixels, so the refusal of 2^40 pixels appears only when a buffer
  // is requested.
  auto pool = PixelBufferPool::make(1u << 20, 1u << 20, PixelBuffer::Format::BGRA32);
  EXPECT_EQ(pool->makePixelBuffer(), nullptr);
}

TEST(PixelBuffer, FourTwoZeroPlanesCoverOddSizesAndComeBackToTheirPool) {
  auto pool = PixelBufferPool::make(5, 3, PixelBuffer::Format::YCbCr420Planar);
  auto buffer = pool->makePixelBuffer();
  ASSERT_TRUE(buffer);
  EXPECT_TRUE(buffer->isPlanar());
  ASSERT_EQ(buffer->planeCount(), 3u);
  // Chroma sizes round up: (5 + 1) / 2 = 3 columns and (3 + 1) / 2 = 2 rows, so the odd last
  // column and row are covered.
  const std::size_t widths[] = {5, 3, 3}, heights[] = {3, 2, 2};
  for (std::size_t p = 0; p < 3; ++p) {
    EXPECT_EQ(buffer->widthOfPlane(p), widths[p]);
    EXPECT_EQ(buffer->heightOfPlane(p), heights[p]);
    EXPECT_GE(buffer->bytesPerRowOfPlane(p), widths[p]);
    // The planes do not overlap: the last row of one ends before the next begins.
    if (p > 0) {
      EXPECT_GE(buffer->baseAddressOfPlane(p),
                buffer->baseAddressOfPlane(p - 1) +
                    buffer->bytesPerRowOfPlane(p - 1) * buffer->heightOfPlane(p - 1));
    }
  }
  EXPECT_EQ(buffer->shareImage(), nullptr);
  const std::uint8_t* pixels = buffer->baseAddressOfPlane(0);
  // Planes still shared keep the buffer from its pool.
  auto shared = buffer->sharePlanes();
  // Allocated while the first buffer is out, so it has its own planes. It goes back first and
  // accounts for the single idle buffer; the first is dropped because `shared` holds its planes.
  auto other = pool->makePixelBuffer();
  other.reset();
  buffer.reset();
  EXPECT_EQ(pool->idleCount(), 1u);
  shared.reset();
  auto again = pool->makePixelBuffer();
  // `pixels` serves only as an address here. The buffer taken is `other`'s, whose planes existed
  // alongside the first one's, so the addresses must differ.
  EXPECT_NE(again->baseAddressOfPlane(0), pixels);
  again.reset();
  buffer = pool->makePixelBuffer();
  pixels = buffer->baseAddressOfPlane(0);
  buffer.reset();
  EXPECT_EQ(pool->idleCount(), 1u);
  EXPECT_EQ(pool->makePixelBuffer()->baseAddressOfPlane(0), pixels);
  EXPECT_EQ(PixelBuffer::make(1u << 20, 1u << 20, PixelBuffer::Format::YCbCr420Planar), nullptr);
}

TEST(PixelBuffer, RowsAndPlanesStartOnCacheLines) {
  for (auto format : {PixelBuffer::Format::BGRA32, PixelBuffer::Format::YCbCr420Planar}) {
    // None of these widths fills whole cache lines in either format, so padding is needed each
    // time: 200 BGRA pixels take 800 bytes, and the next multiple of 64 is 832.
    for (size_t width : {1, 200, 360, 1080}) {
      SCOPED_TRACE(width);
      auto buffer = PixelBuffer::make(width, 7, format);
      ASSERT_TRUE(buffer);
      if (buffer->isPlanar()) {
        for (size_t p = 0; p < 3; ++p) {
          EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer->baseAddressOfPlane(p)) % 64, 0u);
          EXPECT_EQ(buffer->bytesPerRowOfPlane(p) % 64, 0u);
        }
      } else {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer->baseAddress()) % 64, 0u);
        EXPECT_EQ(buffer->bytesPerRow() % 64, 0u);
      }
    }
  }
}

}  // namespace
}  // namespace cg
