#pragma once

#include <cstddef>
#include <cstdint>

namespace cg {

// The planes of a 4:2:0 picture.
struct Yuv420Planes {
  std::uint8_t* y;
  std::ptrdiff_t yStride;
  std::uint8_t* u;
  std::ptrdiff_t uStride;
  std::uint8_t* v;
  std::ptrdiff_t vStride;
};

// 8-bit BGRA rows (alpha ignored) → BT.709 limited-range 4:2:0, each chroma sample from the
// 2 × 2 pixels it covers (at an odd width or height, the last column or row counts twice).
void bgraToYuv420(const std::uint8_t* bgra, std::ptrdiff_t stride, int width, int height,
                  const Yuv420Planes& out);

// n pixels of one row of a BT.709 limited-range 4:2:0 picture, from column x → 8-bit opaque
// BGRA, each pixel taking the chroma sample it lies in. `u` and `v` are the row's chroma rows.
void yuv420RowToBgra(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int x,
                     int n, std::uint8_t* bgra);

}  // namespace cg
