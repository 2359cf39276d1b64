#pragma once

// The number attributes of the stored edit rows, each with the PresetParams member it holds: one
// table per kind of row, read and written by the rows' conversions and by the photo editor.

#include <cstdint>
#include <span>

#include "Model/PresetParams.h"
#include "Model/TextLayerModel.h"
#include "platform/coredata/ManagedObject.h"

namespace mirvok::row_fields {

struct FloatField {
  const char* key;
  float PresetParams::*param;
  float read(const cd::ManagedObject& row) const { return row.floatValue(key); }
  void write(cd::ManagedObject& row, float v) const { row.setFloat(key, v); }
};

// An Integer 16 attribute: written clamped to that range.
struct IntField {
  const char* key;
  int64_t PresetParams::*param;
  int64_t read(const cd::ManagedObject& row) const { return row.integerValue(key); }
  void write(cd::ManagedObject& row, int64_t v) const { row.setInteger(key, clampedToInt16(v)); }
};

// Held under the same key by photo rows (PhotoEditRow) and video rows (VideoEditRow).
inline constexpr FloatField kSharedFloats[] = {
    {"filterIntensity", &PresetParams::filterIntensity},
    {"brightness", &PresetParams::brightness},
    {"contrast", &PresetParams::contrast},
    {"filmBlur", &PresetParams::filmBlur},
    {"focus", &PresetParams::focus},
    {"grainAmount", &PresetParams::grainAmount},
    {"highlight", &PresetParams::highlight},
    {"loRes", &PresetParams::loRes},
    {"saturation", &PresetParams::saturation},
    {"shadow", &PresetParams::shadow},
    {"sharpen", &PresetParams::sharpen},
    {"skinTone", &PresetParams::skinTone},
    {"smearIntensity", &PresetParams::smearIntensity},
    {"smearRadius", &PresetParams::smearRadius},
    {"halationAmount", &PresetParams::halationAmount},
    {"halationSpread", &PresetParams::halationSpread},
    {"shoulder", &PresetParams::shoulder},
    {"tint", &PresetParams::tint},
    {"vibrance", &PresetParams::vibrance},
    {"vignette", &PresetParams::vignette},
    {"whiteBalance", &PresetParams::whiteBalance},
    {"colorToneIntensity", &PresetParams::colorToneIntensity},
};
inline constexpr IntField kSharedInts[] = {
    {"grainColor", &PresetParams::grainColor},
    {"grainSize", &PresetParams::grainSize},
    {"chromaticID", &PresetParams::videoChromaticID},
    {"colorToneID", &PresetParams::colorToneID},
};

// Photo rows only, besides the shared ones.
inline constexpr FloatField kPhotoFloats[] = {
    {"cromatic", &PresetParams::cromatic},
    {"motionAngle", &PresetParams::motionAngle},
    {"motionRadius", &PresetParams::motionRadius},
    {"straighten", &PresetParams::straighten},
    {"textureDigitalIntensity", &PresetParams::textureDigitalIntensity},
    {"textureDustIntensity", &PresetParams::textureDustIntensity},
    {"textureLightIntensity", &PresetParams::textureLightIntensity},
    {"texturePaperIntensity", &PresetParams::texturePaperIntensity},
    {"textureEdgeInset", &PresetParams::textureEdgeInset},
};
inline constexpr IntField kPhotoInts[] = {
    {"textureDigitalID", &PresetParams::textureDigitalID},
    {"textureDustID", &PresetParams::textureDustID},
    {"textureEdgeID", &PresetParams::textureEdgeID},
    {"textureLightID", &PresetParams::textureLightID},
    {"texturePaperID", &PresetParams::texturePaperID},
    {"textureDigitalRotation", &PresetParams::textureDigitalRotation},
    {"textureDustRotation", &PresetParams::textureDustRotation},
    {"textureEdgeRotation", &PresetParams::textureEdgeRotation},
    {"textureLightRotation", &PresetParams::textureLightRotation},
    {"texturePaperRotation", &PresetParams::texturePaperRotation},
};

// Video rows only, besides the shared ones.
inline constexpr FloatField kVideoFloats[] = {
    {"chromatic", &PresetParams::cromatic},
    {"exposurePulseIntensity", &PresetParams::exposurePulseIntensity},
    {"frameRateStep", &PresetParams::frameRateStep},
    {"archiveIntensity", &PresetParams::videoArchiveIntensity},
    {"distortionIntensity", &PresetParams::videoDistortionIntensity},
    {"displayIntensity", &PresetParams::videoDisplayIntensity},
    {"edgeInset", &PresetParams::videoEdgeInset},
};
inline constexpr IntField kVideoInts[] = {
    {"archiveID", &PresetParams::videoArchiveID},
    {"distortionID", &PresetParams::videoDistortionID},
    {"displayID", &PresetParams::videoDisplayID},
    {"frameID", &PresetParams::videoFrameID},
};

// The 24 HSL values, hues, then lightness, then saturation, each red to magenta: attributes of
// a photo row's HSL row and of a video row itself, under the same keys. A photo row without an
// HSL row stands for the values PresetParams starts with.
inline constexpr FloatField kHSLFloats[] = {
    {"hslRedHue", &PresetParams::hslRedHue},
    {"hslOrangeHue", &PresetParams::hslOrangeHue},
    {"hslYellowHue", &PresetParams::hslYellowHue},
    {"hslGreenHue", &PresetParams::hslGreenHue},
    {"hslAquaHue", &PresetParams::hslAquaHue},
    {"hslBlueHue", &PresetParams::hslBlueHue},
    {"hslPurpleHue", &PresetParams::hslPurpleHue},
    {"hslMagentaHue", &PresetParams::hslMagentaHue},
    {"hslRedLightness", &PresetParams::hslRedLightness},
    {"hslOrangeLightness", &PresetParams::hslOrangeLightness},
    {"hslYellowLightness", &PresetParams::hslYellowLightness},
    {"hslGreenLightness", &PresetParams::hslGreenLightness},
    {"hslAquaLightness", &PresetParams::hslAquaLightness},
    {"hslBlueLightness", &PresetParams::hslBlueLightness},
    {"hslPurpleLightness", &PresetParams::hslPurpleLightness},
    {"hslMagentaLightness", &PresetParams::hslMagentaLightness},
    {"hslRedSaturation", &PresetParams::hslRedSaturation},
    {"hslOrangeSaturation", &PresetParams::hslOrangeSaturation},
    {"hslYellowSaturation", &PresetParams::hslYellowSaturation},
    {"hslGreenSaturation", &PresetParams::hslGreenSaturation},
    {"hslAquaSaturation", &PresetParams::hslAquaSaturation},
    {"hslBlueSaturation", &PresetParams::hslBlueSaturation},
    {"hslPurpleSaturation", &PresetParams::hslPurpleSaturation},
    {"hslMagentaSaturation", &PresetParams::hslMagentaSaturation},
};

// Every field of `fields`, from `p` into `row`.
inline void writeFields(cd::ManagedObject& row, std::span<const FloatField> fields,
                        const PresetParams& p) {
  for (const FloatField& f : fields) f.write(row, p.*f.param);
}
inline void writeFields(cd::ManagedObject& row, std::span<const IntField> fields,
                        const PresetParams& p) {
  for (const IntField& f : fields) f.write(row, p.*f.param);
}
// Every field of `fields`, from `row` into `p`.
inline void readFields(const cd::ManagedObject& row, std::span<const FloatField> fields,
                       PresetParams& p) {
  for (const FloatField& f : fields) p.*f.param = f.read(row);
}
inline void readFields(const cd::ManagedObject& row, std::span<const IntField> fields,
                       PresetParams& p) {
  for (const IntField& f : fields) p.*f.param = f.read(row);
}

}  // namespace mirvok::row_fields
