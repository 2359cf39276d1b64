#include "platform/coreimage/Pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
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

// Each way of reading the tables, forced, against the same conversions one pixel at a time (a
// row of one takes no block path): rows of lengths around the block sizes, one after another
// over inputs that hold every byte value in every position, blocks whose alphas mix 255 (or 1)
// with others at each place in the block, and working values across [0, 1] and beyond.
const char* nameOf(TableLoads loads) {
  switch (loads) {
    case TableLoads::Gather:
      return "Gather";
    case TableLoads::Scalar:
      return "Scalar";
    case TableLoads::Permute:
      return "Permute";
    case TableLoads::Gather16:
      return "Gather16";
    case TableLoads::Scalar16:
      return "Scalar16";
  }
  return "?";
}
std::string wayName(const testing::TestParamInfo<TableLoads>& info) { return nameOf(info.param); }
}  // namespace
void PrintTo(TableLoads loads, std::ostream* os) { *os << nameOf(loads); }
namespace {

constexpr int kRowLengths[] = {1, 15, 16, 17, 63, 65, 1 << 30};

// Runs convert(at, count) over n pixels in rows of `length`.
template <class Convert>
void inRows(int n, int length, Convert convert) {
  for (int at = 0; at < n; at += length) convert(at, std::min(length, n - at));
}

// The index of the first element where a and b differ in their bits, or -1.
template <class T>
long firstDifference(const std::vector<T>& a, const std::vector<T>& b) {
  for (std::size_t k = 0; k < a.size(); ++k)
    if (std::memcmp(&a[k], &b[k], sizeof(T)) != 0) return long(k);
  return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

class DecodeWays : public testing::TestWithParam<TableLoads> {};

TEST_P(DecodeWays, AgreeToTheBitWithPixelByPixel) {
  const TableLoads loads = GetParam();
  if (!cpuRuns(loads)) GTEST_SKIP() << "this CPU does not run " << nameOf(loads);
  std::vector<std::array<std::uint8_t, 4>> pixels;
  // Each byte position in turn 255 (alpha in one of the layouts) while the others take every
  // value; then every position every value.
  for (int q = 0; q <= 4; ++q)
    for (int k = 0; k < 256; ++k) {
      std::array<std::uint8_t, 4> p;
      for (int c = 0; c < 4; ++c) p[c] = c == q ? 255 : std::uint8_t(k * (2 * c + 1) + 40 * c);
      pixels.push_back(p);
    }
  // Blocks of 16 opaque pixels but one at place j with a byte of 254, 128 or 0 in position q.
  for (const std::uint8_t other : {254, 128, 0})
    for (int q = 0; q < 4; ++q)
      for (int j = 0; j < 16; ++j)
        for (int k = 0; k < 16; ++k) {
          std::array<std::uint8_t, 4> p{std::uint8_t(k * 16 + j), std::uint8_t(17 * k),
                                        std::uint8_t(255 - k), 255};
          std::swap(p[3], p[q]);
          if (k == j) p[q] = other;
          pixels.push_back(p);
        }
  const int n = int(pixels.size());
  std::vector<std::uint8_t> bytes(std::size_t(n) * 4);
  std::memcpy(bytes.data(), pixels.data(), bytes.size());
  const std::pair<const char*, cg::PixelFormat> formats[] = {
      {"RGBA", cg::PixelFormat::rgba8()},
      {"BGRA", cg::PixelFormat::bgra8()},
      {"ARGB", cg::PixelFormat::rgba8(cg::AlphaInfo::PremultipliedFirst)},
      {"straight RGBA", cg::PixelFormat::rgba8(cg::AlphaInfo::Last)},
      {"straight BGRA", {8, 32, {cg::AlphaInfo::First, cg::ByteOrder::Little32}}},
      {"RGBX", cg::PixelFormat::rgba8(cg::AlphaInfo::NoneSkipLast)},
      {"XRGB", cg::PixelFormat::rgba8(cg::AlphaInfo::NoneSkipFirst)}};
  for (const bool srgb : {true, false}) {
    SCOPED_TRACE(srgb ? "sRGB" : "unencoded");
    const Encoding enc = Encoding::of(srgb ? cg::ColorSpace::sRGB() : nullptr);
    for (const auto& [name, format] : formats) {
      SCOPED_TRACE(name);
      const cg::PixelLayout layout = *cg::PixelLayout::of(format, 3);
      std::vector<float> want(std::size_t(n) * 4), got(want.size());
      for (int k = 0; k < n; ++k)
        decodeRow(layout, &bytes[std::size_t(k) * 4], enc, &want[std::size_t(k) * 4], 1,
                  TableLoads::Scalar);
      for (const int length : kRowLengths) {
        SCOPED_TRACE("rows of " + std::to_string(std::min(length, n)));
        std::fill(got.begin(), got.end(), -7.0f);
        inRows(n, length, [&](int at, int count) {
          decodeRow(layout, &bytes[std::size_t(at) * 4], enc, &got[std::size_t(at) * 4], count,
                    loads);
        });
        const long d = firstDifference(got, want);
        EXPECT_EQ(d, -1) << "pixel " << d / 4 << " channel " << d % 4 << ": " << got[d]
                         << " instead of " << want[d];
      }
    }
  }
}

// The block sums from the bytes: the same bits whichever way reads the table, with blocks of
// many sizes, runs of them that end within a block of 16 pixels, and sums already begun.
TEST_P(DecodeWays, AddOpaqueBlocksAgreeToTheBit) {
  const TableLoads loads = GetParam();
  if (!cpuRuns(loads)) GTEST_SKIP() << "this CPU does not run " << nameOf(loads);
  std::vector<std::uint8_t> bytes(4 * 3000);
  for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = std::uint8_t(k * 7919 >> 3);
  const std::pair<const char*, cg::PixelFormat> formats[] = {
      {"RGBX", cg::PixelFormat::rgba8(cg::AlphaInfo::NoneSkipLast)},
      {"BGRX", {8, 32, {cg::AlphaInfo::NoneSkipFirst, cg::ByteOrder::Little32}}},
      {"XRGB", cg::PixelFormat::rgba8(cg::AlphaInfo::NoneSkipFirst)}};
  const std::pair<int, int> runs[] = {{1, 1}, {1, 200}, {2, 3},   {2, 9},  {2, 130}, {3, 50},
                                      {4, 1}, {4, 7},   {4, 130}, {16, 9}, {17, 5},  {50, 13}};
  for (const auto& [name, format] : formats) {
    SCOPED_TRACE(name);
    const cg::PixelLayout layout = *cg::PixelLayout::of(format, 3);
    for (const auto& [f, n] : runs) {
      SCOPED_TRACE(std::to_string(n) + " blocks of " + std::to_string(f));
      std::vector<float> want(std::size_t(n) * 4);
      for (std::size_t k = 0; k < want.size(); ++k) want[k] = float(k % 5) * 0.37f;
      std::vector<float> got = want;
      for (int pass = 0; pass < 2; ++pass) {  // the second from sums already begun
        addOpaqueSRGB8Blocks(layout, bytes.data() + 4 * pass, f, n, want.data(),
                             TableLoads::Scalar);
        addOpaqueSRGB8Blocks(layout, bytes.data() + 4 * pass, f, n, got.data(), loads);
      }
      const long d = firstDifference(got, want);
      EXPECT_EQ(d, -1) << "block " << d / 4 << " channel " << d % 4;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, DecodeWays,
                         testing::Values(TableLoads::Gather, TableLoads::Scalar,
                                         TableLoads::Permute),
                         wayName);

class EncodeWays : public testing::TestWithParam<TableLoads> {};

TEST_P(EncodeWays, AgreeToTheBitWithPixelByPixel) {
  const TableLoads loads = GetParam();
  if (!cpuRuns(loads)) GTEST_SKIP() << "this CPU does not run " << nameOf(loads);
  const float nan = std::nanf(""), inf = INFINITY, lowest = 1.0f / 8192;
  const float specials[] = {nan,
                            -nan,
                            -0.0f,
                            -1e-30f,
                            -1.0f,
                            -inf,
                            std::numeric_limits<float>::denorm_min(),
                            std::nextafter(lowest, 0.0f),
                            lowest,
                            std::nextafter(lowest, 1.0f),
                            std::nextafter(1.0f, 0.0f),
                            1.0f,
                            std::nextafter(1.0f, 2.0f),
                            1.5f,
                            std::numeric_limits<float>::max(),
                            inf};
  const float opaque = 254.5f / 255;
  const float alphas[] = {nan,
                          0.0f,
                          -0.0f,
                          0.5f,
                          std::nextafter(opaque, 0.0f),
                          opaque,
                          std::nextafter(opaque, 1.0f),
                          std::nextafter(1.0f, 0.0f),
                          std::nextafter(1.0f, 2.0f),
                          1.5f,
                          inf};
  std::vector<std::array<float, 4>> pixels;
  // Each special in each colour channel.
  for (const float s : specials)
    for (int c = 0; c < 3; ++c) {
      std::array<float, 4> p{0.25f, 0.5f, 0.75f, 1.0f};
      p[c] = s;
      pixels.push_back(p);
    }
  // Float bit patterns from 0 to a little above 1 at a fine step, three to a pixel.
  const std::uint32_t top = std::bit_cast<std::uint32_t>(1.0f) + 4096;
  for (std::uint32_t bits = 0; bits <= top; bits += 3 * 331)
    pixels.push_back({std::bit_cast<float>(bits), std::bit_cast<float>(bits + 331),
                      std::bit_cast<float>(bits + 662), 1.0f});
  // Blocks of 16 of alpha 1 but one at place j with another alpha; and blocks all opaque in
  // 8 bits without being 1.
  for (const float a : alphas)
    for (int j = 0; j < 16; ++j)
      for (int k = 0; k < 16; ++k) {
        const float v = float(k * 16 + j) / 256;
        pixels.push_back({v, v * v, 1 - v, k == j ? a : 1.0f});
      }
  for (const float a : {opaque, std::nextafter(1.0f, 0.0f)})
    for (int k = 0; k < 64; ++k) pixels.push_back({k / 64.0f * a, 0.5f * a, a - k / 64.0f, a});
  const int n = int(pixels.size());
  std::vector<float> working(std::size_t(n) * 4);
  std::memcpy(working.data(), pixels.data(), working.size() * sizeof(float));
  for (const bool srgb : {true, false}) {
    SCOPED_TRACE(srgb ? "sRGB" : "unencoded");
    const Encoding enc = Encoding::of(srgb ? cg::ColorSpace::sRGB() : nullptr);
    for (const Format format : {Format::RGBA8, Format::BGRA8}) {
      SCOPED_TRACE(format == Format::BGRA8 ? "BGRA" : "RGBA");
      std::vector<std::uint8_t> want(std::size_t(n) * 4), got(want.size());
      for (int k = 0; k < n; ++k)
        encodeRow(&working[std::size_t(k) * 4], format, enc, &want[std::size_t(k) * 4], 1,
                  TableLoads::Scalar);
      for (const int length : kRowLengths) {
        SCOPED_TRACE("rows of " + std::to_string(std::min(length, n)));
        std::fill(got.begin(), got.end(), 0x5a);
        inRows(n, length, [&](int at, int count) {
          encodeRow(&working[std::size_t(at) * 4], format, enc, &got[std::size_t(at) * 4], count,
                    loads);
        });
        const long d = firstDifference(got, want);
        EXPECT_EQ(d, -1) << "pixel " << d / 4 << " (" << std::hexfloat << working[d & ~3L] << ", "
                         << working[d | 1] << ", " << working[d | 2] << ", " << working[d | 3]
                         << ") byte " << d % 4 << ": " << int(got[d]) << " instead of "
                         << int(want[d]);
      }
    }
  }
}

// Every float from a little below 2^-13 (the table's first bucket) to a little above 1, each
// in every colour channel, gives the byte one load per lane in blocks of 8 gives.
TEST_P(EncodeWays, EveryOpaqueValueAroundTheCurveAgreesWithTheTable) {
  const TableLoads loads = GetParam();
  if (!cpuRuns(loads)) GTEST_SKIP() << "this CPU does not run " << nameOf(loads);
  if (loads == TableLoads::Scalar) GTEST_SKIP() << "the way the others are held to";
  const Encoding srgb = Encoding::of(cg::ColorSpace::sRGB());
  constexpr int kPixels = 1 << 20;
  std::vector<float> working(std::size_t(kPixels) * 4);
  std::vector<std::uint8_t> want(working.size()), got(working.size());
  const std::uint32_t from = std::bit_cast<std::uint32_t>(1.0f / 8192) - 0x10000;
  const std::uint32_t to = std::bit_cast<std::uint32_t>(1.0f) + 0x10000;
  long wrong = 0;
  for (std::uint32_t at = from; at < to && wrong < 10; at += 3 * kPixels) {
    for (std::uint32_t k = 0; k < kPixels; ++k) {
      for (std::uint32_t c = 0; c < 3; ++c)
        working[std::size_t(k) * 4 + c] = std::bit_cast<float>(at + 3 * k + c);
      working[std::size_t(k) * 4 + 3] = 1;
    }
    encodeRow(working.data(), Format::RGBA8, srgb, want.data(), kPixels, TableLoads::Scalar);
    encodeRow(working.data(), Format::RGBA8, srgb, got.data(), kPixels, loads);
    for (std::size_t k = 0; k < got.size() && wrong < 10; ++k)
      if (got[k] != want[k])
        ++wrong, ADD_FAILURE() << std::hexfloat << working[k] << ": " << int(got[k])
                               << " instead of " << int(want[k]);
  }
}

// Colour alone, three floats a pixel with alpha taken as 1, gives the bytes encodeRow gives
// the same pixels with alpha 1: fine steps of float bits, out of range values and NaN in every
// channel, in rows that end inside blocks.
TEST_P(EncodeWays, OpaqueColourAloneGivesTheBytesOfAlphaOne) {
  const TableLoads loads = GetParam();
  if (!cpuRuns(loads)) GTEST_SKIP() << "this CPU does not run " << nameOf(loads);
  std::vector<float> rgb;
  for (const float s : {std::nanf(""), -0.0f, -1.0f, 1.0f / 8192, 1.0f, 1.5f, INFINITY})
    for (int c = 0; c < 3; ++c) {
      float p[3] = {0.25f, 0.5f, 0.75f};
      p[c] = s;
      rgb.insert(rgb.end(), p, p + 3);
    }
  const std::uint32_t top = std::bit_cast<std::uint32_t>(1.0f) + 4096;
  for (std::uint32_t bits = 0; bits <= top; bits += 977) rgb.push_back(std::bit_cast<float>(bits));
  while (rgb.size() % 3) rgb.push_back(0.5f);
  const int n = int(rgb.size() / 3);
  std::vector<float> rgba;
  for (int k = 0; k < n; ++k)
    rgba.insert(rgba.end(), {rgb[3 * k], rgb[3 * k + 1], rgb[3 * k + 2], 1});
  const Encoding srgb = Encoding::of(cg::ColorSpace::sRGB());
  for (const bool bgra : {false, true}) {
    SCOPED_TRACE(bgra ? "BGRA" : "RGBA");
    std::vector<std::uint8_t> want(std::size_t(n) * 4), got(want.size());
    encodeRow(rgba.data(), bgra ? Format::BGRA8 : Format::RGBA8, srgb, want.data(), n,
              TableLoads::Scalar);
    for (const int length : kRowLengths) {
      SCOPED_TRACE("rows of " + std::to_string(std::min(length, n)));
      std::fill(got.begin(), got.end(), 0x5a);
      inRows(n, length, [&](int at, int count) {
        encodeOpaqueRGB(&rgb[std::size_t(at) * 3], count, bgra, &got[std::size_t(at) * 4], loads);
      });
      const long d = firstDifference(got, want);
      EXPECT_EQ(d, -1) << "pixel " << d / 4 << " byte " << d % 4;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, EncodeWays,
                         testing::Values(TableLoads::Gather, TableLoads::Scalar,
                                         TableLoads::Gather16, TableLoads::Scalar16,
                                         TableLoads::Permute),
                         wayName);

}  // namespace
}  // namespace ci
