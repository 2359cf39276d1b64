/*
 * Turns coordinates and a seed into repeatable pseudo-random numbers. Hashed lattice points are
 * blended by valueNoise, which fbm sums over several scales; Random puts a stepping counter
 * through the same mixer, so its results depend on how many calls came before.
 */
#include "tools/Noise.h"

#include <cmath>

namespace tools {
namespace {

uint64_t mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

float smooth(float t) { return t * t * (3 - 2 * t); }

}  // namespace

uint64_t hash64(uint64_t a, uint64_t b, uint64_t c) {
  return mix(mix(mix(a + 0x9E3779B97F4A7C15ull) + b) + c);
}

float hash01(int64_t x, int64_t y, uint64_t seed) {
  // The top 24 bits fit a float exactly, so the result cannot round up to 1.
  return float(hash64(uint64_t(x), uint64_t(y), seed) >> 40) / float(1 << 24);
}

float valueNoise(float x, float y, uint64_t seed) {
  float fx = std::floor(x), fy = std::floor(y);
  int64_t ix = int64_t(fx), iy = int64_t(fy);
  float tx = smooth(x - fx), ty = smooth(y - fy);
  float a = hash01(ix, iy, seed), b = hash01(ix + 1, iy, seed);
  float c = hash01(ix, iy + 1, seed), d = hash01(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float fbm(float x, float y, int octaves, uint64_t seed) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += weight * valueNoise(x, y, seed + uint64_t(i) * 7919);
    total += weight;
    x *= 2.03f;
    y *= 2.03f;
    weight *= 0.5f;
  }
  // Dividing by the weights used keeps the range of one octave; octaves must be at least 1.
  return sum / total;
}

uint64_t Random::next() {
  state_ += 0x9E3779B97F4A7C15ull;
  return mix(state_);
}

}  // namespace tools
