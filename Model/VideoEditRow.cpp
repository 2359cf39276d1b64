#include "Model/VideoEditRow.h"

#include "Model/PresetParams.h"

namespace mirvok {

void VideoEditRow::applyEdit(const PresetParams& p) {
  setSelectedFilterId(p.selectedFilter);
  setFilterIntensity(p.filterIntensity);
  setBrightness(p.brightness);
  setContrast(p.contrast);
  setFilmBlur(p.filmBlur);
  setFocus(p.focus);
  setGrainAmount(p.grainAmount);
  setHighlight(p.highlight);
  setLoRes(p.loRes);
  setSaturation(p.saturation);
  setShadow(p.shadow);
  setSharpen(p.sharpen);
  setSkinTone(p.skinTone);
  setSmearIntensity(p.smearIntensity);
  setSmearRadius(p.smearRadius);
  setHalationAmount(p.halationAmount);
  setHalationSpread(p.halationSpread);
  setShoulder(p.shoulder);
  setTint(p.tint);
  setVibrance(p.vibrance);
  setVignette(p.vignette);
  setWhiteBalance(p.whiteBalance);
  setExposurePulseIntensity(p.exposurePulseIntensity);
  setFrameRateStep(p.frameRateStep);
  setColorToneIntensity(p.colorToneIntensity);
  setChromatic(p.cromatic);
  setChromaticID(clampedToInt16(p.videoChromaticID));
  setGrainColor(clampedToInt16(p.grainColor));
  setGrainSize(clampedToInt16(p.grainSize));
  setColorToneID(clampedToInt16(p.colorToneID));
  setArchiveID(clampedToInt16(p.videoArchiveID));
  setDistortionID(clampedToInt16(p.videoDistortionID));
  setDisplayID(clampedToInt16(p.videoDisplayID));
  setFrameID(clampedToInt16(p.videoFrameID));
  setArchiveIntensity(p.videoArchiveIntensity);
  setDistortionIntensity(p.videoDistortionIntensity);
  setDisplayIntensity(p.videoDisplayIntensity);
  setEdgeInset(p.videoEdgeInset);
  setHslRedHue(p.hslRedHue);
  setHslOrangeHue(p.hslOrangeHue);
  setHslYellowHue(p.hslYellowHue);
  setHslGreenHue(p.hslGreenHue);
  setHslAquaHue(p.hslAquaHue);
  setHslBlueHue(p.hslBlueHue);
  setHslPurpleHue(p.hslPurpleHue);
  setHslMagentaHue(p.hslMagentaHue);
  setHslRedLightness(p.hslRedLightness);
  setHslOrangeLightness(p.hslOrangeLightness);
  setHslYellowLightness(p.hslYellowLightness);
  setHslGreenLightness(p.hslGreenLightness);
  setHslAquaLightness(p.hslAquaLightness);
  setHslBlueLightness(p.hslBlueLightness);
  setHslPurpleLightness(p.hslPurpleLightness);
  setHslMagentaLightness(p.hslMagentaLightness);
  setHslRedSaturation(p.hslRedSaturation);
  setHslOrangeSaturation(p.hslOrangeSaturation);
  setHslYellowSaturation(p.hslYellowSaturation);
  setHslGreenSaturation(p.hslGreenSaturation);
  setHslAquaSaturation(p.hslAquaSaturation);
  setHslBlueSaturation(p.hslBlueSaturation);
  setHslPurpleSaturation(p.hslPurpleSaturation);
  setHslMagentaSaturation(p.hslMagentaSaturation);
}

}  // namespace mirvok
