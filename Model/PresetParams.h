#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Model/TextLayerModel.h"

namespace mirvok {

class KivPreset;
class MirvokVideoPreset;

// The value record of one edit, photo or video. Made with no arguments it is the unedited edit;
// every builder starts from these defaults and sets only what it knows.
struct PresetParams {
  std::string selectedFilter = "NO FILTER";
  float filterIntensity = 1.0f;
  std::vector<TextLayerModel> textLayers;
  float brightness = 0;
  float contrast = 1.0f;
  float cromatic = 0;
  float filmBlur = 0;
  float focus = 0;
  float grainAmount = 0;
  int64_t grainColor = 0;
  int64_t grainSize = 1;
  float highlight = 1.0f;
  float loRes = 0;
  float motionAngle = 0;
  float motionRadius = 0;
  float saturation = 1.0f;
  float shadow = 0;
  float sharpen = 0;
  float skinTone = 0;
  float smearIntensity = 0;
  float smearRadius = 10.0f;
  float halationSpread = 25.0f;
  float halationAmount = 0;
  float shoulder = 0;
  float straighten = 0;
  float tint = 0;
  float vibrance = 0;
  float vignette = 0;
  float whiteBalance = 6500.0f;
  // Video only.
  float exposurePulseIntensity = 0;
  float frameRateStep = 0;
  // The chromatic-aberration variant of photo and video edits alike.
  int64_t videoChromaticID = 1;
  // Video only.
  int64_t videoArchiveID = 0;
  float videoArchiveIntensity = 0.5f;
  int64_t videoDistortionID = 0;
  float videoDistortionIntensity = 0.5f;
  int64_t videoDisplayID = 0;
  float videoDisplayIntensity = 0.5f;
  int64_t videoFrameID = 0;
  float videoEdgeInset = 1.0f;
  // Textures; an identifier of 0 means none.
  int64_t textureDigitalID = 0;
  float textureDigitalIntensity = 1.0f;
  int64_t textureDustID = 0;
  float textureDustIntensity = 1.0f;
  int64_t textureEdgeID = 0;
  float textureEdgeInset = 0;
  int64_t textureLightID = 0;
  float textureLightIntensity = 1.0f;
  int64_t texturePaperID = 0;
  float texturePaperIntensity = 0;
  int64_t textureEdgeRotation = 0;
  int64_t textureDustRotation = 0;
  int64_t textureDigitalRotation = 0;
  int64_t textureLightRotation = 0;
  int64_t texturePaperRotation = 0;
  int64_t colorToneID = 0;
  float colorToneIntensity = 0;
  float hslRedHue = 0;
  float hslOrangeHue = 0;
  float hslYellowHue = 0;
  float hslGreenHue = 0;
  float hslAquaHue = 0;
  float hslBlueHue = 0;
  float hslPurpleHue = 0;
  float hslMagentaHue = 0;
  float hslRedLightness = 100.0f;
  float hslOrangeLightness = 100.0f;
  float hslYellowLightness = 100.0f;
  float hslGreenLightness = 100.0f;
  float hslAquaLightness = 100.0f;
  float hslBlueLightness = 100.0f;
  float hslPurpleLightness = 100.0f;
  float hslMagentaLightness = 100.0f;
  float hslRedSaturation = 100.0f;
  float hslOrangeSaturation = 100.0f;
  float hslYellowSaturation = 100.0f;
  float hslGreenSaturation = 100.0f;
  float hslAquaSaturation = 100.0f;
  float hslBlueSaturation = 100.0f;
  float hslPurpleSaturation = 100.0f;
  float hslMagentaSaturation = 100.0f;

  // Whether the two edits count as the same edit: equal look, every compared value within 0.001
  // (in 32-bit arithmetic), equal identifiers, and text layers equal in order by text, style,
  // colour and presets. Video effects, frame rate, pulse and layer geometry are not compared.
  bool isEquivalent(const PresetParams& other) const;

  // The query of a video share link: the look, every keyed value that differs from its default,
  // then "mt=v" and the encoded preset name. No host, path or "?".
  std::string linkQuery(const std::string& presetName) const;

  // The edit that a dictionary of decoded query items describes. Each field is read under its
  // short key, then its long alias; a value that does not parse, is not finite or lies outside
  // the field's range is passed over, and a field that no key gives keeps its default.
  // A saved photo edit: its layers sorted by zIndex (or its legacy text), its HSL row or the
  // neutral HSL values, the video fields at their defaults.
  static PresetParams fromKivPreset(const KivPreset& row);
  // A saved video edit: no text layers, motion, straighten and textures at their defaults.
  static PresetParams fromVideoPreset(const MirvokVideoPreset& row);

  static PresetParams fromLinkParameters(const std::map<std::string, std::string>& parameters);
  // The values held to what a link may set: a value that is not finite takes its default, any
  // other the nearest end of its range.
  PresetParams heldToLinkRanges() const;

  // Every stored value by its name, in declaration order: what a field-by-field walk reads.
  struct Field {
    std::string_view name;
    std::variant<std::string PresetParams::*, float PresetParams::*, int64_t PresetParams::*,
                 std::vector<TextLayerModel> PresetParams::*>
        member;
  };
  static const std::vector<Field>& fields();
};

}  // namespace mirvok
