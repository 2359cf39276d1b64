#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "render/video/VideoEffect.h"

namespace mirvok {

class FilterHolder;

namespace VideoEffectChain {

// The frame-rate target of a frame-rate step: 1 → 24, 2 → 18, 3 → 16, 4 → 12, 5 → 8 after
// rounding half away from zero; any other step → none.
std::optional<int> targetFPS(float frameRateStep);

// A fresh set of effect objects in the order frames apply them. Each composition that may run
// at the same time as another (a preview and an export) gets a set of its own.
std::vector<std::shared_ptr<VideoEffect>> makeEffects();

// Publishes the effect values with `effects`, the frame-rate target of `frameRateStep`, and a
// new cache generation, in one update of the holder.
void configure(FilterHolder& holder, const VideoEffectValues& values, float frameRateStep,
               std::vector<std::shared_ptr<VideoEffect>> effects);

}  // namespace VideoEffectChain
}  // namespace mirvok
