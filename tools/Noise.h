#pragma once

#include <cstdint>

namespace tools {

// Deterministic noise: pure functions of integer or real coordinates and a seed, so a
// picture comes out the same whatever order its pixels are made in.

// A well-mixed 64-bit value of the inputs (SplitMix64 finaliser).
uint64_t hash64(uint64_t a, uint64_t b = 0, uint64_t c = 0);

// Uniform in [0, 1) from the inputs.
float hash01(int64_t x, int64_t y, uint64_t seed);

// Smooth value noise in [0, 1), one lattice cell per unit.
float valueNoise(float x, float y, uint64_t seed);

// Sum of `octaves` value noises, each at twice the frequency and half the weight; [0, 1).
float fbm(float x, float y, int octaves, uint64_t seed);

// A small deterministic generator for placing things (specks, hairs, blocks).
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next();
  float uniform() { return float(next() >> 40) / float(1 << 24); }  // [0, 1)
  float uniform(float lo, float hi) { return lo + (hi - lo) * uniform(); }

 private:
  uint64_t state_;
};

}  // namespace tools
