#pragma once

#include <cstdint>
#include <cstdio>

namespace tools {

// Writes `frames` raw RGB24 frames of a projected 8 mm noise loop (grain, dust, hairs,
// scratches and gate flicker over a dark blue-black base) to `out`; frame n depends only
// on n and the seed.
void writeNoiseFrames(std::FILE* out, int width, int height, int frames, uint64_t seed);

}  // namespace tools
