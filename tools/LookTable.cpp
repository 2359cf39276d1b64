/*
 * Bakes a recipe into a picture and looks colours up in it again. Baking evaluates the recipe once
 * per grid step, and sampling reverses the same tile layout, so the two index formulas must change
 * together. Applying a table runs each pixel through the sampler.
 */
#include "tools/LookTable.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Error.h"

namespace tools {

Raster bakeLookTable(const LookRecipe& recipe) {
  Raster t(kLookTableSide, kLookTableSide, 4);
  for (int y = 0; y < kLookTableSide; ++y) {
    for (int x = 0; x < kLookTableSide; ++x) {
      // For example x = 200, y = 70 is red 8, green 6 and blue 1 * 8 + 3 = 11.
      int r = x % kLookSteps, g = y % kLookSteps, b = (y / kLookSteps) * 8 + x / kLookSteps;
      Rgb out = recipe.apply({r / 63.0f, g / 63.0f, b / 63.0f});
      uint8_t* p = t.at(x, y);
      for (int i = 0; i < 3; ++i) p[i] = uint8_t(std::lround(std::clamp(out[i], 0.0f, 1.0f) * 255));
      p[3] = 255;
    }
  }
  return t;
}

Rgb sampleLookTable(const Raster& table, Rgb c) {
  if (table.width != kLookTableSide || table.height != kLookTableSide || table.channels < 3) {
    throw fnd::Error("sampleLookTable: not a 512 x 512 table");
  }
  float f[3];
  int i0[3], i1[3];
  for (int k = 0; k < 3; ++k) {
    float v = std::clamp(c[k], 0.0f, 1.0f) * 63;
    i0[k] = int(std::floor(v));
    // At full value the upper step is capped at 63; step 64 would read from a neighbouring tile or
    // outside the table.
    i1[k] = std::min(i0[k] + 1, 63);
    f[k] = v - i0[k];
  }
  auto entry = [&](int r, int g, int b, int ch) {
    int x = (b % 8) * kLookSteps + r, y = (b / 8) * kLookSteps + g;
    return table.at(x, y)[ch] / 255.0f;
  };
  Rgb out{};
  for (int ch = 0; ch < 3; ++ch) {
    float v = 0;
    // Bits 0, 1 and 2 of corner choose the upper step for red, green and blue, so corner 5 is
    // upper red, lower green, upper blue. The eight weights sum to 1.
    for (int corner = 0; corner < 8; ++corner) {
      int r = corner & 1 ? i1[0] : i0[0], g = corner & 2 ? i1[1] : i0[1],
          b = corner & 4 ? i1[2] : i0[2];
      float w = (corner & 1 ? f[0] : 1 - f[0]) * (corner & 2 ? f[1] : 1 - f[1]) *
                (corner & 4 ? f[2] : 1 - f[2]);
      v += w * entry(r, g, b, ch);
    }
    out[ch] = v;
  }
  return out;
}

Raster applyLookTable(const Raster& picture, const Raster& table) {
  if (picture.channels != 4) throw fnd::Error("applyLookTable: needs RGBA");
  // Starting from a copy carries alpha over, since only three channels are rewritten.
  Raster out = picture;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      uint8_t* p = out.at(x, y);
      Rgb c = sampleLookTable(table, {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f});
      for (int i = 0; i < 3; ++i) p[i] = uint8_t(std::lround(std::clamp(c[i], 0.0f, 1.0f) * 255));
    }
  }
  return out;
}

}  // namespace tools
