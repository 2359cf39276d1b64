#include "render/video/VideoEditState.h"

#include <algorithm>

namespace mirvok {

VideoEditState::VideoEditState(std::shared_ptr<VideoFilterThumbnailsOnScreen> thumbnails)
    : thumbnails_(std::move(thumbnails)) {}

void VideoEditState::selectTab(VideoEditTab tab) {
  activeTab = tab;
  if (thumbnails_) thumbnails_->setOnScreen(activeTab() == VideoEditTab::filters);
}

VideoEffectValues VideoEditState::effectValues() const {
  VideoEffectValues v;
  v.grainAmount = grainAmount();
  v.grainSize = static_cast<int>(grainSize());
  v.grainColor = static_cast<int>(grainColor());
  v.brightness = brightness();
  v.contrast = contrast();
  v.saturation = saturation();
  v.vibrance = vibrance();
  v.highlight = highlight();
  v.shadow = shadow();
  v.sharpen = sharpen();
  v.vignette = vignette();
  v.whiteBalance = whiteBalance();
  v.tint = tint();
  v.colorToneID = static_cast<int>(colorToneID());
  v.colorToneIntensity = colorToneIntensity();
  v.skinTone = skinTone();
  v.hsl = {hslRedHue(), hslRedSaturation(), hslRedLightness(),
           hslOrangeHue(), hslOrangeSaturation(), hslOrangeLightness(),
           hslYellowHue(), hslYellowSaturation(), hslYellowLightness(),
           hslGreenHue(), hslGreenSaturation(), hslGreenLightness(),
           hslAquaHue(), hslAquaSaturation(), hslAquaLightness(),
           hslBlueHue(), hslBlueSaturation(), hslBlueLightness(),
           hslPurpleHue(), hslPurpleSaturation(), hslPurpleLightness(),
           hslMagentaHue(), hslMagentaSaturation(), hslMagentaLightness()};
  v.filmBlur = filmBlur();
  v.focus = focus();
  v.smearRadius = smearRadius();
  v.smearIntensity = smearIntensity();
  v.halationSpread = halationSpread();
  v.halationAmount = halationAmount();
  v.glowSaturation = selectedFilterId().starts_with("BW") ? 0.0f : std::min(saturation(), 1.0f);
  v.shoulder = shoulder();
  v.exposurePulse = exposurePulseIntensity();
  v.loRes = loRes();
  v.chromatic = chromatic();
  v.chromaticID = static_cast<int>(chromaticID());
  v.frameID = static_cast<int>(frameID());
  v.edgeInset = edgeInset();
  v.archiveID = static_cast<int>(archiveID());
  v.archiveIntensity = archiveIntensity();
  v.distortionID = static_cast<int>(distortionID());
  v.distortionIntensity = distortionIntensity();
  v.displayID = static_cast<int>(displayID());
  v.displayIntensity = displayIntensity();
  return v;
}

}  // namespace mirvok
