#include "platform/coreimage/Pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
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

// The correctly rounded sRGB byte of a linear value in [0, 1].
int roundedSrgbByte(float v) {
  const double a = v;
  const double s = a <= 0.0031308 ? a * 12.92 : 1.055 * std::pow(a, 1 / 2.4) - 0.055;
  return int(std::lround(std::clamp(s, 0.0, 1.0) * 255));
}

// Opaque values in [0, 1] at a fine step, and every value within 64 floats of each byte's
// threshold, give the correctly rounded byte, in vector blocks and in the pixels after the last,
// through either kind of table load; NaN, negatives and values above 1 give 0, 0 and 255.
TEST(EncodeRow, OpaqueValuesGiveTheCorrectlyRoundedSRGBByte) {
  std::vector<float> values;
  const std::uint32_t one = std::bit_cast<std::uint32_t>(1.0f);
  for (std::uint32_t bits = 0; bits <= one; bits += 97)
    values.push_back(std::bit_cast<float>(bits));
  for (int b = 1; b <= 255; ++b) {
    std::uint32_t lo = 0, hi = one;
    while (lo < hi) {
      const std::uint32_t mid = lo + (hi - lo) / 2;
      if (roundedSrgbByte(std::bit_cast<float>(mid)) >= b)
        hi = mid;
      else
        lo = mid + 1;
    }
    for (std::uint32_t bits = lo - 64; bits <= lo + 64; ++bits)
      values.push_back(std::bit_cast<float>(bits));
  }
  const std::pair<float, int> special[] = {{std::nanf(""), 0}, {-0.0f, 0},  {-1.0f, 0},
                                           {1.0f, 255},        {1.5f, 255}, {INFINITY, 255}};
  const Encoding srgb = Encoding::of(cg::ColorSpace::sRGB());
  constexpr int kPixels = 65536 + 5;
  std::vector<float> working(std::size_t(kPixels) * 4);
  std::vector<std::uint8_t> bytes(working.size());
  for (const TableLoads loads : {TableLoads::Gather, TableLoads::Scalar}) {
    SCOPED_TRACE(loads == TableLoads::Gather ? "gathers" : "one load per lane");
    int wrong = 0;
    for (std::size_t at = 0; at < values.size() && wrong < 10; at += 3 * kPixels) {
      const int n = int(std::min<std::size_t>(kPixels, (values.size() - at + 2) / 3));
      for (int k = 0; k < n; ++k) {
        for (int c = 0; c < 3; ++c) {
          const std::size_t from = std::min(at + 3 * std::size_t(k) + c, values.size() - 1);
          working[std::size_t(k) * 4 + c] = values[from];
        }
        working[std::size_t(k) * 4 + 3] = 1;
      }
      for (int j = 0; j < 6; ++j) working[std::size_t(n - 1 - j) * 4 + 1] = special[j].first;
      encodeRow(working.data(), Format::RGBA8, srgb, bytes.data(), n, loads);
      for (int k = 0; k < n && wrong < 10; ++k)
        for (int c = 0; c < 3; ++c) {
          const float v = working[std::size_t(k) * 4 + c];
          const int want = k >= n - 6 && c == 1 ? special[n - 1 - k].second : roundedSrgbByte(v);
          const int got = bytes[std::size_t(k) * 4 + c];
          if (got != want)
            ++wrong, ADD_FAILURE() << std::hexfloat << v << ": " << got << " instead of " << want;
        }
    }
  }
}

// Every byte value, in each channel of RGBA and BGRA, decoded and encoded again gives itself.
TEST(EncodeRow, EveryOpaqueByteDecodedAndEncodedGivesItselfBack) {
  const int n = 256 + 5;
  std::vector<std::uint8_t> bytes(std::size_t(n) * 4);
  for (int k = 0; k < n; ++k) {
    std::uint8_t* p = &bytes[std::size_t(k) * 4];
    p[0] = std::uint8_t(k), p[1] = std::uint8_t(k * 7 + 3), p[2] = std::uint8_t(255 - k);
    p[3] = 255;
  }
  const Encoding srgb = Encoding::of(cg::ColorSpace::sRGB());
  const std::pair<cg::PixelFormat, Format> formats[] = {{cg::PixelFormat::rgba8(), Format::RGBA8},
                                                        {cg::PixelFormat::bgra8(), Format::BGRA8}};
  for (const auto& [stored, format] : formats)
    for (const TableLoads loads : {TableLoads::Gather, TableLoads::Scalar}) {
      SCOPED_TRACE(format == Format::BGRA8 ? "BGRA" : "RGBA");
      SCOPED_TRACE(loads == TableLoads::Gather ? "gathers" : "one load per lane");
      std::vector<float> working(bytes.size());
      decodeRow(*cg::PixelLayout::of(stored, 3), bytes.data(), srgb, working.data(), n, loads);
      std::vector<std::uint8_t> again(bytes.size());
      encodeRow(working.data(), format, srgb, again.data(), n, loads);
      EXPECT_EQ(again, bytes);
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
