#include "platform/graphics/PixelMemory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/graphics/Image.h"

namespace cg {
namespace {

TEST(PixelMemory, HeapAndMappedBlocksHoldTheirWholeSize) {
  for (size_t bytes : {size_t(1), size_t(4096), (size_t(4) << 20) - 1, size_t(4) << 20,
                       (size_t(9) << 20) + 7}) {
    SCOPED_TRACE(bytes);
    auto* p = static_cast<uint8_t*>(allocatePixelMemory(bytes));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xab, bytes);
    EXPECT_EQ(p[0], 0xab);
    EXPECT_EQ(p[bytes - 1], 0xab);
    freePixelMemory(p, bytes);
  }
}

TEST(PixelMemory, ImagesWrapStorageOfTheRightSizeOnly) {
  const size_t w = 1500, h = 1000, bytes = w * h * 4;
  auto storage = makePixelStorage(bytes);
  ASSERT_TRUE(storage);
  storage[bytes - 1] = 7;
  const auto fmt = PixelFormat::rgba8(AlphaInfo::NoneSkipLast);
  EXPECT_EQ(Image::make(w, h, w * 4, fmt, ColorSpace::sRGB(), storage, bytes - 1), nullptr);
  auto image = Image::make(w, h, w * 4, fmt, ColorSpace::sRGB(), storage, bytes);
  ASSERT_TRUE(image);
  auto corner = image->cropping(Rect(w - 1, h - 1, 1, 1));
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->row(0)[3], 7);
}

}  // namespace
}  // namespace cg
