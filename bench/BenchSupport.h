#pragma once

// Shared by the benchmarks: the core pinning and the sample photo.

#include <sched.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/ImageSource.h"
#include "platform/uikit/Image.h"

namespace mirvok::bench {

// The cores every benchmark runs on, so figures compare across machines and runs.
inline constexpr int kCores = 8;

// Pins the calling thread to the first kCores cores; workers and child processes it starts
// inherit the affinity.
inline void pinToCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  for (int c = 0; c < kCores; ++c) CPU_SET(c, &cores);
  sched_setaffinity(0, sizeof cores, &cores);
}

// The repository's sample photo scaled to w × h, as a picture (MIRVOK_SOURCE_DIR names the tree).
inline std::shared_ptr<const ui::Image> samplePhoto(size_t w, size_t h) {
  const auto src = cg::ImageSource::createWithURL(std::string(MIRVOK_SOURCE_DIR) +
                                                  "/render/photo/testdata/chelsea.png");
  const auto scaled = cg::resampledImage(*src->createImage(0), w, h);
  const auto rgba = scaled->converted(cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB());
  std::vector<uint8_t> px;
  px.reserve(w * h * 4);
  for (size_t y = 0; y < h; ++y) px.insert(px.end(), rgba->row(y), rgba->row(y) + w * 4);
  return ui::Image::make(int64_t(w), int64_t(h), std::move(px));
}

}  // namespace mirvok::bench
