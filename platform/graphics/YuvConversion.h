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

}  // namespace cg
