/*
 * Builds the ordered set of per-frame effects and publishes it to a FilterHolder together with its
 * input values and frame-rate target. makeEffects fixes the order, targetFPS turns a step into a
 * rate, and configure hands everything over in one update. The functions keep no state between
 * calls; the effect objects do, which is why each call of makeEffects creates new ones.
 */
#include "render/video/VideoEffectChain.h"

#include <cmath>

#include "render/video/BlurGlowEffects.h"
#include "render/video/ChromaticEffect.h"
#include "render/video/DustParticlesEffect.h"
#include "render/video/FilmGrainEffect.h"
#include "render/video/FilterHolder.h"
#include "render/video/FrameOverlayEffect.h"
#include "render/video/HSLEffects.h"
#include "render/video/RetroEffects.h"
#include "render/video/RoundedFrameClipEffect.h"
#include "render/video/ShoulderEffects.h"
#include "render/video/SourceTimecodeEffect.h"
#include "render/video/ToneEffects.h"

namespace mirvok::VideoEffectChain {

std::optional<int> targetFPS(float frameRateStep) {
  // Has to come before the cast, because converting NaN or infinity to an integer is undefined. A
  // step of 2.5 rounds to 3 and gives 16; 0.4 rounds to 0 and gives none.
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
  auto frameOverlay = VideoFrameOverlayEffect::make(VideoFrameOverlayEffect::Role::frame);
  // Kept in a variable because the list below must hold this same object: with another instance
  // there, the frame overlay would follow an effect that no frame runs.
  auto distortionOverlay = VideoFrameOverlayEffect::make(VideoFrameOverlayEffect::Role::distortion);
  // The film-gate lines follow the distortion overlay's shake.
  frameOverlay->setLinkedJitterEffect(distortionOverlay);
  // Position is behaviour here. A new or moved effect also needs the same change in the chain
  // test, which compares types index by index and expects 35.
  return {std::make_shared<VideoDVDetailsEffect>(),
          std::make_shared<VideoHSLEffect>(),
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
          std::make_shared<VideoSoftnessEffect>(),
          std::make_shared<VideoChromaticEffect>(),
          std::make_shared<VideoVignetteEffect>(),
          std::make_shared<VideoVintageGlowEffect>(),
          std::make_shared<VideoHalationEffect>(),
          std::make_shared<VideoShoulderEffect>(),
          std::make_shared<VideoExposurePulseEffect>(),
          std::make_shared<VideoDVDropoutEffect>(),
          std::make_shared<VideoLowResEffectV2>(),
          std::make_shared<VideoCompressionEffect>(),
          VideoFrameOverlayEffect::make(VideoFrameOverlayEffect::Role::archive),
          distortionOverlay,
          std::make_shared<VideoInterlaceEffect>(),
          std::make_shared<VideoVHSSignalEffect>(),
          std::make_shared<VideoOldCamcorderEffect>(),
          std::make_shared<VideoRainbowEffect>(),
          std::make_shared<VideoDustParticlesEffect>(),
          std::make_shared<VideoNoiseEffect>(),
          frameOverlay,
          std::make_shared<VideoGrainEffect>(),
          std::make_shared<VideoRoundedFrameClipEffect>(),
          std::make_shared<VideoSRCTCEffect>()};
}

void configure(FilterHolder& holder, const VideoEffectValues& values, float frameRateStep,
               std::vector<std::shared_ptr<VideoEffect>> effects) {
  holder.update([&](FrameSettings& s) {
    s.targetFPS = targetFPS(frameRateStep);
    ++s.cacheGeneration;
    // The vector is moved out, so the lambda is good for a single run; a second one would find
    // nothing left to publish.
    s.effects = std::move(effects);
    s.values = values;
  });
}

}  // namespace mirvok::VideoEffectChain
