/*
 * Builds tiny PNGs whose last chunk claims about 2 GB but holds 12 bytes, and checks that the
 * header reader and the image source both refuse them. The helpers append to one byte vector, so
 * call order is file order. Where the sanitizer hook exists, a watch also bounds the largest
 * allocation of both reads.
 */
#include "platform/graphics/PngCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/ImageSource.h"
#include "platform/graphics/TestAllocations.h"

namespace {

uint32_t crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xffffffff;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // 0 - (c & 1) is all ones when the low bit is set, else zero, so the polynomial is applied
    // without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320 & (0 - (c & 1)));
  }
  return ~c;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
  put32(out, uint32_t(body.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  put32(out, crc32(&out[start], out.size() - start));
}

// A 1 × 1 PNG whose text chunk declares `declared` bytes and holds a few.
std::vector<uint8_t> pngWithTextChunk(const char* type, uint32_t declared) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  putChunk(png, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0});
  put32(png, declared);
  png.insert(png.end(), type, type + 4);
  const char text[] = "Comment\0abc";
  // sizeof counts the closing NUL, so 12 bytes follow the type and the file has 8 + 25 + 8 + 12 =
  // 53 bytes.
  png.insert(png.end(), text, text + sizeof text);
  return png;
}

}  // namespace

TEST(PngCodec, ChunkRunningPastTheDataIsRefusedWithMemoryInProportion) {
  for (const char* type : {"tEXt", "zTXt", "iTXt", "iCCP"}) {
    SCOPED_TRACE(type);
    const auto png = pngWithTextChunk(type, 0x7fffff00);
    ASSERT_LT(png.size(), 64u);
    const cg::test::AllocationWatch watch;
    try {
      cg::png::readInfo(png.data(), png.size());
      ADD_FAILURE() << "header read";
    } catch (const cg::ImageIOError& e) {
      EXPECT_NE(std::string(e.what()).find("cannot read"), std::string::npos) << e.what();
    }
    EXPECT_EQ(cg::ImageSource::createWithData(png)->createImage(0), nullptr);
    if (watch.available()) {
      EXPECT_LT(watch.largestAllocation(), size_t(1) << 20);
    }
  }
  // Skipping comes last, so the refusals have been checked by then.
  if (!cg::test::AllocationWatch::available())
    GTEST_SKIP() << "allocations are only watched in sanitizer builds";
}
