#pragma once

// Conversion between stored pixels and working pixels (internal to coreimage).

#include <array>
#include <cstdint>

#include "platform/coreimage/Format.h"
#include "platform/graphics/ColorSpace.h"
#include "platform/graphics/PixelFormat.h"

namespace ci {

// How stored values relate to the linear sRGB working space, resolved once per source or
// destination: no colour management, linear sRGB, sRGB (fast paths), or another space.
struct Encoding {
  enum class Kind { None, Linear, SRGB, Other };
  Kind kind = Kind::None;
  cg::ColorSpaceRef space;
  static Encoding of(const cg::ColorSpaceRef& space);
};

// How the 8-bit conversions read their tables. All give the same bits; which is fastest depends
// on the CPU (some run gathers in microcode) and on the table, so tableLoads() times those the
// CPU runs, for decoding and for encoding, once per process. MIRVOK_TABLE_LOADS=gather or scalar
// sets both instead.
enum class TableLoads {
  Gather,    // blocks of 8 pixels, eight lanes per vector gather
  Scalar,    // blocks of 8 pixels, one load per lane
  Permute,   // blocks of 16 pixels, a table's bytes looked up by byte permutes: decoding's,
             // or for encoding the thresholds that settle a first guess from arithmetic
  Gather16,  // encoding: blocks of 16 pixels, sixteen lanes per vector gather
  Scalar16,  // encoding: blocks of 16 pixels, one load per lane
};
// Whether this CPU runs `loads`; a conversion given one it does not run, or one of the other
// direction's alone, reads one load per lane in blocks of 8.
bool cpuRuns(TableLoads loads);
struct TableLoadChoice {
  TableLoads decode = TableLoads::Scalar, encode = TableLoads::Scalar;
};
const TableLoadChoice& tableLoads();

// n stored pixels of `layout` → premultiplied linear-sRGB working floats.
void decodeRow(const cg::PixelLayout& layout, const std::uint8_t* src, const Encoding& enc,
               float* dst, int n, TableLoads loads = tableLoads().decode);
// Adds the working values of n blocks of f consecutive pixels of 8-bit sRGB without alpha (four
// bytes each, colour in `layout`'s order) to sums, four floats a block (alpha adds 1 a pixel),
// pixel by pixel: the sums decodeRow's values would make, without writing them.
void addOpaqueSRGB8Blocks(const cg::PixelLayout& layout, const std::uint8_t* src, int f, int n,
                          float* sums, TableLoads loads = tableLoads().decode);
// n working floats → stored pixels of a Core Image format (8-bit formats clamp and round).
void encodeRow(const float* src, Format format, const Encoding& enc, std::uint8_t* dst, int n,
               TableLoads loads = tableLoads().encode);

// n opaque pixels of three working floats each (R, G, B; alpha 1) → four sRGB bytes each, R G B
// 255 or with `bgra` B G R 255: the bytes encodeRow gives the same pixels with alpha 1.
void encodeOpaqueRGB(const float* rgb, int n, bool bgra, std::uint8_t* dst,
                     TableLoads loads = tableLoads().encode);

// n working floats (a multiple of 4) → half floats, out of range values held at the largest
// finite half; whole pixels at 16-byte boundaries go past the caches, for buffers read back
// only by a later pass.
void toHalves(const float* src, std::uint16_t* dst, int n);
// n half floats → working floats.
void fromHalves(const std::uint16_t* src, float* dst, int n);

cg::PixelFormat pixelFormat(Format f);

// i / 255 for each byte value i: an unconverted byte's working value.
const std::array<float, 256>& unit8();

}  // namespace ci
