#include "platform/coreimage/Pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/coreimage/Nodes.h"

namespace ci {
namespace {

// The encoder tells linear values apart in steps of 1/65535: every step, in vector blocks and
// in the pixels after the last whole block, gives the correctly rounded sRGB byte.
TEST(EncodeRow, EveryOpaqueLevelGivesTheRoundedSRGBByte) {
  constexpr int kLevels = 65536;
  const int n = kLevels + 3;
  const auto channels = [](int k) {
    return std::array<int, 3>{k % kLevels, (k * 7919 + 13) % kLevels, (kLevels - 1 - k % kLevels)};
  };
  std::vector<float> working(std::size_t(n) * 4);
  for (int k = 0; k < n; ++k) {
    const auto q = channels(k);
    for (int c = 0; c < 3; ++c) working[std::size_t(k) * 4 + c] = float(q[c]) / (kLevels - 1);
    working[std::size_t(k) * 4 + 3] = 1;
  }
  const Encoding srgb = Encoding::of(cg::ColorSpace::sRGB());
  for (const Format format : {Format::RGBA8, Format::BGRA8}) {
    SCOPED_TRACE(format == Format::BGRA8 ? "BGRA" : "RGBA");
    std::vector<std::uint8_t> bytes(std::size_t(n) * 4);
    encodeRow(working.data(), format, srgb, bytes.data(), n);
    int wrong = 0;
    for (int k = 0; k < n && wrong < 10; ++k) {
      const auto q = channels(k);
      const std::uint8_t* p = &bytes[std::size_t(k) * 4];
      for (int c = 0; c < 3; ++c) {
        const float v = float(q[c]) / (kLevels - 1);
        const long expected = std::lround(std::clamp(linearToSrgb(v), 0.0f, 1.0f) * 255.0f);
        const int at = format == Format::BGRA8 ? 2 - c : c;
        if (p[at] != expected)
          ++wrong, ADD_FAILURE() << "level " << q[c] << " channel " << c << ": " << int(p[at])
                                 << " instead of " << expected;
      }
      if (p[3] != 255) ++wrong, ADD_FAILURE() << "alpha " << int(p[3]) << " at " << k;
    }
  }
}

// Premultiplied RGBA bytes decode through the tables, in vector blocks and in the pixels after
// the last; a block with a partly transparent pixel takes the pixel-by-pixel path.
TEST(DecodeRow, RGBA8BytesGiveTheirLinearValues) {
  const int n = 8 * 40 + 5;
  std::vector<std::uint8_t> bytes(std::size_t(n) * 4);
  for (int k = 0; k < n; ++k) {
    std::uint8_t* p = &bytes[std::size_t(k) * 4];
    p[3] = k == 37 ? 128 : 255;
    p[0] = std::uint8_t(std::min<int>(k % 256, p[3]));
    p[1] = std::uint8_t(std::min<int>((k * 7 + 3) % 256, p[3]));
    p[2] = std::uint8_t(std::min<int>(255 - k % 256, p[3]));
  }
  const cg::PixelLayout layout = *cg::PixelLayout::of(cg::PixelFormat::rgba8(), 3);
  for (const bool srgb : {true, false}) {
    SCOPED_TRACE(srgb ? "sRGB" : "unencoded");
    const Encoding enc = Encoding::of(srgb ? cg::ColorSpace::sRGB() : nullptr);
    std::vector<float> out(std::size_t(n) * 4);
    decodeRow(layout, bytes.data(), enc, out.data(), n);
    for (int k = 0; k < n; ++k) {
      const std::uint8_t* p = &bytes[std::size_t(k) * 4];
      const float a = p[3] / 255.0f;
      for (int c = 0; c < 3; ++c) {
        const float v = p[c] / 255.0f;
        const float want = srgb ? srgbToLinear(v / a) * a : v;
        EXPECT_NEAR(out[std::size_t(k) * 4 + c], want, 2e-5f) << "pixel " << k << " channel " << c;
      }
      EXPECT_EQ(out[std::size_t(k) * 4 + 3], a) << "pixel " << k;
    }
  }
}

// The vector gathers and the one-load-per-lane reads give the same bits, both ways, for every
// byte value in every channel and for working values in and out of range (NaN included).
TEST(TableLoads, GatherAndScalarConversionsAgreeToTheBit) {
  const int n = 256 * 4 + 3;
  std::vector<std::uint8_t> bytes(std::size_t(n) * 4);
  for (int k = 0; k < n; ++k) {
    std::uint8_t* p = &bytes[std::size_t(k) * 4];
    p[0] = std::uint8_t(k), p[1] = std::uint8_t(k * 7 + 3), p[2] = std::uint8_t(255 - k);
    p[3] = k / 256 == 2 ? std::uint8_t(k) : 255;  // one run of partly transparent blocks
  }
  std::vector<float> working(std::size_t(n) * 4);
  for (int k = 0; k < n; ++k)
    for (int c = 0; c < 4; ++c)
      working[std::size_t(k) * 4 + c] =
          k % 97 == 5 ? std::nanf("") : float((k * (c + 3) * 131) % 70001) / 65535.0f - 0.02f;
  for (int k = 0; k < 256; ++k) working[std::size_t(k) * 4 + 3] = 1;  // opaque blocks
  const cg::PixelLayout rgba = *cg::PixelLayout::of(cg::PixelFormat::rgba8(), 3);
  const cg::PixelLayout bgra = *cg::PixelLayout::of(cg::PixelFormat::bgra8(), 3);
  for (const bool srgb : {true, false}) {
    SCOPED_TRACE(srgb ? "sRGB" : "unencoded");
    const Encoding enc = Encoding::of(srgb ? cg::ColorSpace::sRGB() : nullptr);
    for (const cg::PixelLayout& layout : {rgba, bgra}) {
      std::vector<float> gathered(working.size()), loaded(working.size());
      decodeRow(layout, bytes.data(), enc, gathered.data(), n, TableLoads::Gather);
      decodeRow(layout, bytes.data(), enc, loaded.data(), n, TableLoads::Scalar);
      EXPECT_EQ(std::memcmp(gathered.data(), loaded.data(), gathered.size() * sizeof(float)), 0);
    }
    for (const Format format : {Format::RGBA8, Format::BGRA8}) {
      std::vector<std::uint8_t> gathered(bytes.size()), loaded(bytes.size());
      encodeRow(working.data(), format, enc, gathered.data(), n, TableLoads::Gather);
      encodeRow(working.data(), format, enc, loaded.data(), n, TableLoads::Scalar);
      EXPECT_EQ(gathered, loaded) << (format == Format::BGRA8 ? "BGRA" : "RGBA");
    }
  }
}

}  // namespace
}  // namespace ci
