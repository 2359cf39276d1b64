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
  auto pool = PixelBufferPool::make(4, 2, PixelBuffer::Format::BGRA32, ColorSpace::sRGB(), 1);
  auto shared = pool->makePixelBuffer();
  shared->baseAddress()[0] = 9;
  ImageRef image = shared->shareImage();
  shared.reset();
  EXPECT_EQ(pool->idleCount(), 0u);
  auto fresh = pool->makePixelBuffer();
  fresh->baseAddress()[0] = 1;
  EXPECT_EQ(image->bytes()[0], 9);

  auto other = pool->makePixelBuffer();
  fresh.reset();
  other.reset();
  EXPECT_EQ(pool->idleCount(), 1u);
}

TEST(PixelBufferPool, BuffersOutliveTheirPool) {
  auto pool = PixelBufferPool::make(2, 2, PixelBuffer::Format::RGBAHalf64, ColorSpace::linearSRGB());
  auto buffer = pool->makePixelBuffer();
  pool.reset();
  buffer->baseAddress()[0] = 1;
  EXPECT_EQ(buffer->pixelFormatType(), PixelBuffer::Format::RGBAHalf64);
  buffer.reset();  // freed, not returned
}

TEST(PixelBufferPool, RefusesSizesPastTheLimits) {
  auto pool = PixelBufferPool::make(1u << 20, 1u << 20, PixelBuffer::Format::BGRA32);
  EXPECT_EQ(pool->makePixelBuffer(), nullptr);
}

}  // namespace
}  // namespace cg
