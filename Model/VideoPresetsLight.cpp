/*
 * Builds the built-in video presets in code, grouped into three named sections. Each preset starts
 * from a default PresetParams, takes its filter and intensity from the arguments of the helper,
 * and then lets a small lambda overwrite chosen fields. Whatever a lambda leaves out keeps the
 * PresetParams default, so a change to those defaults also changes the presets here. The lists are
 * built anew on each call and returned by value, in the order of the push_back calls.
 */
#include "Model/VideoPresetsLight.h"

namespace mirvok {
namespace {

using Setter = void (*)(PresetParams&);

// `set` is a plain function pointer, so the lambdas passed here must not capture anything. It is
// called without a null check and must point to a function.
LightweightPreset preset(const char* name, const char* look, float intensity, Setter set) {
  LightweightPreset out;
  out.name = name;
  // Filter and intensity are assigned before `set` runs, so a lambda that wrote either field would
  // override the argument.
  out.params.selectedFilter = look;
  out.params.filterIntensity = intensity;
  set(out.params);
  return out;
}

}  // namespace

std::vector<PresetCollectionLight> VideoPresetsLight::builtInSections() {
  // The order of the sections and the heading of each are fixed here; a preset added to one of the
  // three lists shows up in its section without a change to this line.
  return {{"MINIMAL", minimalPresets()}, {"FILMS", filmPresets()}, {"DIGITAL", digitalPresets()}};
}

std::vector<LightweightPreset> VideoPresetsLight::minimalPresets() {
  std::vector<LightweightPreset> out;
  out.push_back(preset("AVELON", "FLM02", 1.0f, [](PresetParams& p) {
    p.contrast = 1.01f;
    p.grainAmount = 0.5f;
    p.sharpen = 0.2f;
    p.shoulder = 0.5f;
  }));
  out.push_back(preset("SOLVAR", "CFLM03", 1.0f, [](PresetParams& p) {
    p.grainAmount = 0.5f;
    p.halationSpread = 10.0f;
    p.halationAmount = 0.3f;
    p.shoulder = 0.5f;
  }));
  out.push_back(preset("CALDERON", "FLM04", 1.0f, [](PresetParams& p) {
    p.contrast = 0.97f;
    p.grainAmount = 0.3f;
    p.grainColor = 1;
    // States 0 outright, so the value holds whatever default PresetParams gives grainSize.
    p.grainSize = 0;
    p.highlight = 0.9f;
    p.saturation = 0.9f;
    p.shadow = 0.2f;
  }));
  // The filter "BW08" is used again by "MONO 8", so a filter id does not identify a preset.
  out.push_back(preset("SILVER 100", "BW08", 1.0f, [](PresetParams& p) {
    p.contrast = 1.015f;
    p.grainAmount = 0.5f;
    p.grainSize = 0;
    // Shadow is signed: -0.3 here, against 0.2 in "CALDERON".
    p.shadow = -0.3f;
    p.exposurePulseIntensity = 0.25f;
    p.frameRateStep = 1.0f;
    // An effect takes two fields, an ID that selects it and an intensity; here distortion 4 runs
    // at 0.15.
    p.videoDistortionID = 4;
    p.videoDistortionIntensity = 0.15f;
  }));
  out.push_back(preset("HALIDE", "BW03", 1.0f, [](PresetParams& p) {
    p.contrast = 0.98f;
    p.grainAmount = 0.8f;
    p.sharpen = 0.2f;
  }));
  out.push_back(preset("MONIAR 50", "BW02", 1.0f, [](PresetParams& p) {
    p.contrast = 0.99f;
    p.grainAmount = 1.0f;
    p.sharpen = 0.1f;
    p.shoulder = 0.2f;
  }));
  out.push_back(preset("WARMEX", "FLM05", 1.0f, [](PresetParams& p) {
    p.grainAmount = 0.7f;
    p.sharpen = 0.4f;
    p.shoulder = 0.35f;
    p.videoDisplayID = 4;
    p.videoDisplayIntensity = 0.1f;
    p.colorToneID = 1;
    p.colorToneIntensity = 0.15f;
    // The HSL fields use different scales. Hues are small signed numbers, here from -3 to 2, while
    // lightness and saturation lie on either side of 100, here from 75 to 110. Colours not named,
    // such as green, keep their defaults.
    p.hslRedHue = 2.0f;
    p.hslOrangeHue = -0.5f;
    p.hslAquaHue = -2.5f;
    p.hslBlueHue = -3.0f;
    p.hslRedLightness = 98.0f;
    p.hslOrangeLightness = 93.0f;
    p.hslOrangeSaturation = 110.0f;
    p.hslAquaSaturation = 75.0f;
    p.hslBlueSaturation = 110.0f;
  }));
  return out;
}

std::vector<LightweightPreset> VideoPresetsLight::filmPresets() {
  std::vector<LightweightPreset> out;
  // Shares much of its setup with "MONO 8": the same grain, loRes, shoulder, vignette, pulse,
  // frame step and the same archive, distortion, display and frame IDs. A change to that common
  // base has to be made in both.
  out.push_back(preset("CHROME 8", "VI01", 1.0f, [](PresetParams& p) {
    p.grainAmount = 1.0f;
    p.grainSize = 2;
    p.loRes = 3.0f;
    p.shoulder = 0.5f;
    p.vibrance = -0.2f;
    p.vignette = 0.25f;
    p.exposurePulseIntensity = 0.5f;
    p.frameRateStep = 2.0f;
    p.videoArchiveID = 2;
    p.videoArchiveIntensity = 0.05f;
    p.videoDistortionID = 3;
    p.videoDistortionIntensity = 1.0f;
    p.videoDisplayID = 5;
    p.videoDisplayIntensity = 0.15f;
    p.videoFrameID = 9;
    p.videoEdgeInset = 0.2f;
    p.colorToneID = 1;
    p.colorToneIntensity = 0.6f;
  }));
  // Differs from "CHROME 8" in the filter, the added focus, the missing vibrance and the colour
  // tone, and in stronger settings: archive 0.25 against 0.05, display 0.4 against 0.15 and edge
  // inset 0.7 against 0.2.
  out.push_back(preset("MONO 8", "BW08", 1.0f, [](PresetParams& p) {
    p.focus = 0.3f;
    p.grainAmount = 1.0f;
    p.grainSize = 2;
    p.loRes = 3.0f;
    p.shoulder = 0.5f;
    p.vignette = 0.25f;
    p.exposurePulseIntensity = 0.5f;
    p.frameRateStep = 2.0f;
    p.videoArchiveID = 2;
    p.videoArchiveIntensity = 0.25f;
    p.videoDistortionID = 3;
    p.videoDistortionIntensity = 1.0f;
    p.videoDisplayID = 5;
    p.videoDisplayIntensity = 0.4f;
    p.videoFrameID = 9;
    p.videoEdgeInset = 0.7f;
    p.colorToneID = 3;
    p.colorToneIntensity = 0.25f;
  }));
  out.push_back(preset("LUMINEX", "NOE02", 1.0f, [](PresetParams& p) {
    p.brightness = -0.5f;
    p.contrast = 0.985f;
    p.grainAmount = 0.9f;
    p.grainColor = 2;
    p.grainSize = 2;
    p.shoulder = 1.0f;
    p.vignette = 0.3f;
    // An absolute figure in the thousands, not an offset around 0 like brightness above.
    p.whiteBalance = 7400.0f;
    p.frameRateStep = 1.0f;
  }));
  out.push_back(preset("TONAR 100", "FLM02", 1.0f, [](PresetParams& p) {
    p.grainAmount = 1.0f;
    p.shoulder = 0.2f;
    p.frameRateStep = 1.0f;
    p.videoArchiveID = 1;
    p.videoArchiveIntensity = 0.1f;
    p.videoDistortionID = 4;
    p.videoDistortionIntensity = 0.2f;
    p.videoFrameID = 8;
    p.videoEdgeInset = 0.2f;
    p.colorToneID = 1;
    p.colorToneIntensity = 0.3f;
  }));
  out.push_back(preset("CHROMA", "NOE01", 1.0f, [](PresetParams& p) {
    p.filmBlur = 0.5f;
    p.grainAmount = 0.5f;
    p.loRes = 2.0f;
    p.smearIntensity = 0.3f;
    p.smearRadius = 1.0f;
    p.halationSpread = 1.0f;
    p.halationAmount = 0.7f;
    p.shoulder = 1.0f;
    p.vibrance = 0.2f;
    p.exposurePulseIntensity = 0.25f;
    p.frameRateStep = 1.0f;
    // No distortion intensity is given, so this effect runs at the PresetParams default, unlike
    // the display effect below with its own 0.05.
    p.videoDistortionID = 4;
    p.videoDisplayID = 5;
    p.videoDisplayIntensity = 0.05f;
    p.videoFrameID = 9;
    // An explicit 0, which keeps the inset at none even if the default differs.
    p.videoEdgeInset = 0.0f;
    p.colorToneID = 1;
    p.colorToneIntensity = 0.6f;
    // Only yellow, green and orange are touched, and not in every channel: orange changes in
    // saturation alone, yellow in hue and lightness, green in all three.
    p.hslYellowHue = 7.0f;
    p.hslGreenHue = 2.0f;
    p.hslYellowLightness = 90.0f;
    p.hslGreenLightness = 110.0f;
    p.hslOrangeSaturation = 80.0f;
    p.hslGreenSaturation = 150.0f;
  }));
  out.push_back(preset("OPALE", "BR01", 1.0f, [](PresetParams& p) {
    p.contrast = 0.97f;
    p.filmBlur = 0.5f;
    p.grainAmount = 1.0f;
    p.grainColor = 2;
    p.loRes = 3.0f;
    p.sharpen = 0.25f;
    p.shoulder = 0.5f;
    p.vibrance = -0.2f;
    p.vignette = 0.2f;
    p.exposurePulseIntensity = 0.5f;
    p.frameRateStep = 1.0f;
    p.videoArchiveID = 2;
    p.videoArchiveIntensity = 0.2f;
    p.videoDistortionID = 3;
    p.videoDistortionIntensity = 1.0f;
    p.videoDisplayID = 5;
    p.videoDisplayIntensity = 0.3f;
    p.videoFrameID = 1;
    p.videoEdgeInset = 0.1f;
    p.colorToneID = 2;
    p.colorToneIntensity = 0.6f;
  }));
  return out;
}

std::vector<LightweightPreset> VideoPresetsLight::digitalPresets() {
  std::vector<LightweightPreset> out;
  // Chooses its chromatic, archive, distortion and display variants by ID alone, so the archive,
  // distortion and display strengths all come from the PresetParams defaults.
  out.push_back(preset("DV100", "BR04", 1.0f, [](PresetParams& p) {
    p.cromatic = 10.0f;
    p.filmBlur = 1.0f;
    p.grainAmount = 0.3f;
    p.grainColor = 2;
    p.grainSize = 2;
    p.loRes = 3.0f;
    p.frameRateStep = 1.0f;
    p.videoChromaticID = 2;
    p.videoArchiveID = 4;
    p.videoDistortionID = 5;
    p.videoDisplayID = 4;
  }));
  out.push_back(preset("DV200", "CFLM06", 1.0f, [](PresetParams& p) {
    p.contrast = 1.025f;
    p.cromatic = 8.0f;
    p.grainAmount = 0.3f;
    p.grainColor = 2;
    p.grainSize = 0;
    p.loRes = 3.0f;
    p.sharpen = 0.4f;
    p.halationSpread = 15.0f;
    p.halationAmount = 0.15f;
    p.vibrance = 0.1f;
    p.videoChromaticID = 3;
    p.videoDistortionID = 5;
    // Given for distortion only; display 4 on the next line keeps the default intensity.
    p.videoDistortionIntensity = 0.3f;
    p.videoDisplayID = 4;
  }));
  out.push_back(preset("SONIX", "CFLM02", 1.0f, [](PresetParams& p) {
    p.contrast = 1.01f;
    // Twice the 10 used by "DV100" and "DVX"; "MINI-8" uses 20 as well.
    p.cromatic = 20.0f;
    p.filmBlur = 0.5f;
    p.grainAmount = 0.5f;
    p.grainColor = 2;
    p.loRes = 5.0f;
    p.saturation = 0.85f;
    p.halationAmount = 0.2f;
    p.whiteBalance = 6800.0f;
    p.videoChromaticID = 2;
    p.videoDistortionID = 6;
    p.videoDistortionIntensity = 0.4f;
    p.videoDisplayID = 7;
    p.videoDisplayIntensity = 0.6f;
    p.colorToneID = 4;
    p.colorToneIntensity = 0.15f;
  }));
  // Uses the same filter as "AVELON" and "TONAR 100"; the fields set in the lambda are what set
  // the three apart.
  out.push_back(preset("DVX", "FLM02", 1.0f, [](PresetParams& p) {
    p.cromatic = 10.0f;
    p.grainAmount = 1.0f;
    p.grainColor = 2;
    p.grainSize = 2;
    p.loRes = 3.0f;
    p.frameRateStep = 1.0f;
    p.videoChromaticID = 3;
    p.videoArchiveID = 4;
    p.videoDistortionID = 6;
    p.videoDisplayID = 4;
    p.videoFrameID = 7;
  }));
  out.push_back(preset("MINI-8", "CFLM05", 1.0f, [](PresetParams& p) {
    p.brightness = 0.2f;
    p.contrast = 0.95f;
    p.cromatic = 20.0f;
    p.focus = 0.3f;
    p.grainAmount = 1.0f;
    p.grainColor = 2;
    p.grainSize = 2;
    p.loRes = 4.0f;
    p.saturation = 0.7f;
    p.shadow = 0.3f;
    p.shoulder = 0.15f;
    p.frameRateStep = 1.0f;
    p.videoChromaticID = 2;
    p.videoArchiveID = 4;
    // Here archive, distortion and display each get their own intensity, where "DVX" sets the same
    // three IDs and leaves the intensities at their defaults.
    p.videoArchiveIntensity = 0.2f;
    p.videoDistortionID = 6;
    p.videoDistortionIntensity = 0.4f;
    p.videoDisplayID = 4;
    p.videoDisplayIntensity = 1.0f;
    p.colorToneID = 4;
    p.colorToneIntensity = 0.5f;
  }));
  return out;
}

}  // namespace mirvok
