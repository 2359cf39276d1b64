/*
 * Generates film-like noise as raw RGB frames and streams them to an open file. For each frame the
 * specks, hair and scratch are drawn as vector marks, then a pixel loop adds them to a dark base
 * with flicker and grain. One pixel buffer is reused, and rows follow each other without padding.
 */
#include "tools/Clip.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/foundation/Error.h"
#include "tools/Noise.h"
#include "tools/Painter.h"

namespace tools {

void writeNoiseFrames(std::FILE* out, int width, int height, int frames, uint64_t seed) {
  // The clip's black level, which the screen blend removes again.
  const float base[3] = {0, 13 / 255.0f, 23 / 255.0f};
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  // Mark sizes scale with the shorter side: 1 at 360 pixels, 2 at 720.
  float unit = std::min(width, height) / 360.0f;
  for (int n = 0; n < frames; ++n) {
    // A generator seeded per frame keeps a frame independent of how many draws earlier frames
    // made; reordering the draws changes the output.
    Random rnd(hash64(seed, uint64_t(n)));
    Painter marks(width, height);
    int specks = 6 + int(rnd.uniform() * 18);
    for (int i = 0; i < specks; ++i) {
      marks.setColor({1, 1, 1, rnd.uniform(0.4f, 0.95f)});
      marks.circle(rnd.uniform(0, width), rnd.uniform(0, height), unit * rnd.uniform(0.6f, 2.4f));
      marks.fill();
    }
    if (rnd.uniform() < 0.35f) {
      float x = rnd.uniform(0, width), y = rnd.uniform(0, height), a = rnd.uniform(0, 6.28f);
      float len = unit * rnd.uniform(15, 50);
      marks.setColor({1, 1, 1, 0.8f});
      marks.moveTo(x, y);
      marks.curveTo(x + len * 0.3f * std::cos(a + 1), y + len * 0.3f * std::sin(a + 1),
                    x + len * 0.7f * std::cos(a - 1), y + len * 0.7f * std::sin(a - 1),
                    x + len * std::cos(a), y + len * std::sin(a));
      marks.stroke(unit * 0.9f);
    }
    // A scratch that wanders slowly across the loop.
    float sx = width * (0.3f + 0.4f * valueNoise(n / 24.0f, 0.5f, seed));
    marks.setColor({1, 1, 1, 0.35f + 0.3f * rnd.uniform()});
    marks.moveTo(sx, 0);
    marks.lineTo(sx + unit * 3 * (rnd.uniform() - 0.5f), height);
    marks.stroke(unit * 0.7f);
    Raster m = marks.raster();
    float flicker = 0.05f + 0.05f * hash01(n, 0, seed + 1);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Integer halving gives each 2 by 2 pixel block one grain value.
        float grain = 0.06f * (hash01(x / 2, y / 2, hash64(seed, n, 7)) - 0.5f);
        float lift = flicker * (0.6f + 0.4f * valueNoise(x / 120.0f, y / 120.0f, seed + n));
        float mark = m.at(x, y)[3] / 255.0f;
        uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
        for (int c = 0; c < 3; ++c) {
          // The cut at zero comes before the base is added, so grain cannot darken a pixel below
          // the black level.
          float v = base[c] + std::max(0.0f, lift + grain) + mark * 0.85f;
          p[c] = uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
        }
      }
    }
    if (std::fwrite(rgb.data(), 1, rgb.size(), out) != rgb.size()) {
      throw fnd::Error("noise frames: write failed");
    }
  }
}

}  // namespace tools
