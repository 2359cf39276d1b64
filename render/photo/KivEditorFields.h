#pragma once

// The edit values that KivEditor reads from and writes into its rows and presets, one table
// per kind; shared by the editor's state and save code.

#include <cstdint>
#include <initializer_list>
#include <span>

#include "Model/EditRowFields.h"
#include "Model/PresetParams.h"
#include "render/photo/LAdjustments.h"

namespace mirvok {
class KivEditor;
class KivImage;
// Reads a row's adjustment values (without straighten), HSL, look and legacy text into the
// editor; throws KivEditorError (editor unchanged) for a non-finite value.
void readRowValues(KivEditor& editor, const KivImage& row);
}  // namespace mirvok

namespace mirvok::editor_fields {

// The entry for `param` in the first of `tables` that holds it; a compile error when none does.
template <class Field, class T>
consteval const Field& entryFor(T PresetParams::*param,
                                std::initializer_list<std::span<const Field>> tables) {
  for (const auto& table : tables)
    for (const Field& f : table)
      if (f.param == param) return f;
  throw "no row attribute holds this value";
}
// The stored photo row's entry for an edit value.
consteval const row_fields::FloatField& photo(float PresetParams::*param) {
  return entryFor<row_fields::FloatField>(param,
                                          {row_fields::kSharedFloats, row_fields::kPhotoFloats});
}
consteval const row_fields::IntField& photo(int64_t PresetParams::*param) {
  return entryFor<row_fields::IntField>(param, {row_fields::kSharedInts, row_fields::kPhotoInts});
}
// The HSL row's entry for an edit value.
consteval const row_fields::FloatField& inHSL(float PresetParams::*param) {
  return entryFor<row_fields::FloatField>(param, {row_fields::kHSLFloats});
}

// Each editor value with the row entry (attribute and PresetParams member) it is saved to and
// read from, in the order a save writes them. Straighten is not among them: the editor reads it
// on its own and a save leaves it to the row.
struct FloatField {
  float LAdjustments::*adjustment;
  const row_fields::FloatField& row;
};
inline constexpr FloatField kFloatFields[] = {
    {&LAdjustments::brightness, photo(&PresetParams::brightness)},
    {&LAdjustments::contrast, photo(&PresetParams::contrast)},
    {&LAdjustments::whiteBalance, photo(&PresetParams::whiteBalance)},
    {&LAdjustments::tint, photo(&PresetParams::tint)},
    {&LAdjustments::saturation, photo(&PresetParams::saturation)},
    {&LAdjustments::vibrance, photo(&PresetParams::vibrance)},
    {&LAdjustments::highlight, photo(&PresetParams::highlight)},
    {&LAdjustments::shadow, photo(&PresetParams::shadow)},
    {&LAdjustments::sharpen, photo(&PresetParams::sharpen)},
    {&LAdjustments::focus, photo(&PresetParams::focus)},
    {&LAdjustments::filmBlur, photo(&PresetParams::filmBlur)},
    {&LAdjustments::vignette, photo(&PresetParams::vignette)},
    {&LAdjustments::motionRadius, photo(&PresetParams::motionRadius)},
    {&LAdjustments::motionAngle, photo(&PresetParams::motionAngle)},
    {&LAdjustments::grainAmount, photo(&PresetParams::grainAmount)},
    {&LAdjustments::smearRadius, photo(&PresetParams::smearRadius)},
    {&LAdjustments::smearIntensity, photo(&PresetParams::smearIntensity)},
    {&LAdjustments::halationSpread, photo(&PresetParams::halationSpread)},
    {&LAdjustments::halationAmount, photo(&PresetParams::halationAmount)},
    {&LAdjustments::shoulder, photo(&PresetParams::shoulder)},
    {&LAdjustments::skinTone, photo(&PresetParams::skinTone)},
    {&LAdjustments::loRes, photo(&PresetParams::loRes)},
    {&LAdjustments::cromatic, photo(&PresetParams::cromatic)},
    {&LAdjustments::texturePaperIntensity, photo(&PresetParams::texturePaperIntensity)},
    {&LAdjustments::textureLightIntensity, photo(&PresetParams::textureLightIntensity)},
    {&LAdjustments::textureDigitalIntensity, photo(&PresetParams::textureDigitalIntensity)},
    {&LAdjustments::textureDustIntensity, photo(&PresetParams::textureDustIntensity)},
    {&LAdjustments::textureEdgeInset, photo(&PresetParams::textureEdgeInset)},
    {&LAdjustments::colorToneIntensity, photo(&PresetParams::colorToneIntensity)},
};
struct IntField {
  int64_t LAdjustments::*adjustment;
  const row_fields::IntField& row;
};
inline constexpr IntField kIntFields[] = {
    {&LAdjustments::grainColor, photo(&PresetParams::grainColor)},
    {&LAdjustments::grainSize, photo(&PresetParams::grainSize)},
    {&LAdjustments::chromaticID, photo(&PresetParams::videoChromaticID)},
    {&LAdjustments::texturePaperID, photo(&PresetParams::texturePaperID)},
    {&LAdjustments::textureLightID, photo(&PresetParams::textureLightID)},
    {&LAdjustments::textureDigitalID, photo(&PresetParams::textureDigitalID)},
    {&LAdjustments::textureDustID, photo(&PresetParams::textureDustID)},
    {&LAdjustments::textureEdgeID, photo(&PresetParams::textureEdgeID)},
    {&LAdjustments::texturePaperRotation, photo(&PresetParams::texturePaperRotation)},
    {&LAdjustments::textureLightRotation, photo(&PresetParams::textureLightRotation)},
    {&LAdjustments::textureDigitalRotation, photo(&PresetParams::textureDigitalRotation)},
    {&LAdjustments::textureDustRotation, photo(&PresetParams::textureDustRotation)},
    {&LAdjustments::textureEdgeRotation, photo(&PresetParams::textureEdgeRotation)},
    {&LAdjustments::colorToneID, photo(&PresetParams::colorToneID)},
};
// In the row's HSL row; hues, then lightness, then saturation, each red to magenta.
inline constexpr FloatField kHSLFields[] = {
    {&LAdjustments::hslRedHue, inHSL(&PresetParams::hslRedHue)},
    {&LAdjustments::hslOrangeHue, inHSL(&PresetParams::hslOrangeHue)},
    {&LAdjustments::hslYellowHue, inHSL(&PresetParams::hslYellowHue)},
    {&LAdjustments::hslGreenHue, inHSL(&PresetParams::hslGreenHue)},
    {&LAdjustments::hslAquaHue, inHSL(&PresetParams::hslAquaHue)},
    {&LAdjustments::hslBlueHue, inHSL(&PresetParams::hslBlueHue)},
    {&LAdjustments::hslPurpleHue, inHSL(&PresetParams::hslPurpleHue)},
    {&LAdjustments::hslMagentaHue, inHSL(&PresetParams::hslMagentaHue)},
    {&LAdjustments::hslRedLightness, inHSL(&PresetParams::hslRedLightness)},
    {&LAdjustments::hslOrangeLightness, inHSL(&PresetParams::hslOrangeLightness)},
    {&LAdjustments::hslYellowLightness, inHSL(&PresetParams::hslYellowLightness)},
    {&LAdjustments::hslGreenLightness, inHSL(&PresetParams::hslGreenLightness)},
    {&LAdjustments::hslAquaLightness, inHSL(&PresetParams::hslAquaLightness)},
    {&LAdjustments::hslBlueLightness, inHSL(&PresetParams::hslBlueLightness)},
    {&LAdjustments::hslPurpleLightness, inHSL(&PresetParams::hslPurpleLightness)},
    {&LAdjustments::hslMagentaLightness, inHSL(&PresetParams::hslMagentaLightness)},
    {&LAdjustments::hslRedSaturation, inHSL(&PresetParams::hslRedSaturation)},
    {&LAdjustments::hslOrangeSaturation, inHSL(&PresetParams::hslOrangeSaturation)},
    {&LAdjustments::hslYellowSaturation, inHSL(&PresetParams::hslYellowSaturation)},
    {&LAdjustments::hslGreenSaturation, inHSL(&PresetParams::hslGreenSaturation)},
    {&LAdjustments::hslAquaSaturation, inHSL(&PresetParams::hslAquaSaturation)},
    {&LAdjustments::hslBlueSaturation, inHSL(&PresetParams::hslBlueSaturation)},
    {&LAdjustments::hslPurpleSaturation, inHSL(&PresetParams::hslPurpleSaturation)},
    {&LAdjustments::hslMagentaSaturation, inHSL(&PresetParams::hslMagentaSaturation)},
};

}  // namespace mirvok::editor_fields
