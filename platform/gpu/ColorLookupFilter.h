#pragma once

#include <optional>

#include "platform/gpu/Image.h"

namespace gpu {

// The colour look-up filter. The table picture's size gives its layout:
// - square, side S with S² = N³: N tiles of N × N, S / N tiles a row from the top left, tile k
//   holding blue step k, red growing to the right and green downwards inside a tile
//   (512 × 512 → N = 64; 64 × 64 → N = 16);
// - a strip N² × N (tiles side by side) or N × N² (tiles stacked).
// Each colour is looked up trilinearly between the 8 surrounding steps, on sRGB-encoded
// values clamped to 0…1; alpha is kept.
class ColorLookupFilter {
 public:
  std::optional<Image> inputImage;
  std::optional<Image> inputColorLookupTable;
  // Strength: the look-up result mixed with the input colour.
  float intensity = 1.0f;
  // The result as an 8-bit sRGB picture of it holds it: each colour and alpha rounded to a
  // byte, within one level of what a render into a pixel buffer read back gives (the rounding
  // is of the looked-up value, the read-back's of its decoding). For video frames, which are
  // stored 8-bit after the look anyway.
  bool roundsToBytes = false;

  // Nothing without both inputs, or when the table's size fits no layout.
  std::optional<Image> outputImage() const;

  // The table's steps per channel for a picture of that size; 0 when no layout fits.
  static int dimensionForTableSize(int width, int height);
};

}  // namespace gpu
