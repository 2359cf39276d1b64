#include "render/video/VideoEffectChain.h"

#include <cmath>

#include "render/video/BlurGlowEffects.h"
#include "render/video/ChromaticEffect.h"
#include "render/video/FilmGrainEffect.h"
#include "render/video/FilterHolder.h"
#include "render/video/HSLEffects.h"
#include "render/video/ShoulderEffects.h"
#include "render/video/ToneEffects.h"

namespace mirvok::VideoEffectChain {

std::optional<int> targetFPS(float frameRateStep) {
  if (!std::isfinite(frameRateStep)) return std::nullopt;
  switch (static_cast<long>(std::round(frameRateStep))) {
    case 1: return 24;
    case 2: return 18;
    case 3: return 16;
    case 4: return 12;
    case 5: return 8;
    default: return std::nullopt;
  }
}

std::vector<std::shared_ptr<VideoEffect>> makeEffects() {
  return {std::make_shared<VideoHSLEffect>(),
          std::make_shared<VideoSkinToneEffect>(),
          std::make_shared<VideoExposureEffect>(),
          std::make_shared<VideoContrastEffect>(),
          std::make_shared<VideoSaturationEffect>(),
          std::make_shared<VideoVibranceEffect>(),
          std::make_shared<VideoWhiteBalanceEffect>(),
          std::make_shared<VideoHighlightShadowEffect>(),
          std::make_shared<VideoSharpenEffect>(),
          std::make_shared<VideoColorToneEffect>(),
          std::make_shared<VideoFilmBlurEffect>(),
          std::make_shared<VideoNoFocusEffect>(),
          std::make_shared<VideoChromaticEffect>(),
          std::make_shared<VideoVignetteEffect>(),
          std::make_shared<VideoVintageGlowEffect>(),
          std::make_shared<VideoHalationEffect>(),
          std::make_shared<VideoShoulderEffect>(),
          std::make_shared<VideoExposurePulseEffect>(),
          std::make_shared<VideoLowResEffectV2>(),
          std::make_shared<VideoGrainEffect>()};
}

void configure(FilterHolder& holder, const VideoEffectValues& values, float frameRateStep,
               std::vector<std::shared_ptr<VideoEffect>> effects) {
  holder.update([&](FrameSettings& s) {
    s.targetFPS = targetFPS(frameRateStep);
    ++s.cacheGeneration;
    s.effects = std::move(effects);
    s.values = values;
  });
}

}  // namespace mirvok::VideoEffectChain
