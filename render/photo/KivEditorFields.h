#pragma once

// The edit values that KivEditor reads from and writes into its rows and presets, one table
// per kind; shared by the editor's state and save code.

#include <cstdint>

#include "Model/HSL.h"
#include "Model/PhotoEditRow.h"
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

// The edit values that editor, row and preset share, in the order a save writes them.
struct FloatField {
  float LAdjustments::*adjustment;
  float (PhotoEditRow::*get)() const;
  void (PhotoEditRow::*set)(float);
  float PresetParams::*param;
};
const FloatField kFloatFields[] = {
    {&LAdjustments::brightness, &PhotoEditRow::brightness, &PhotoEditRow::setBrightness,
     &PresetParams::brightness},
    {&LAdjustments::contrast, &PhotoEditRow::contrast, &PhotoEditRow::setContrast,
     &PresetParams::contrast},
    {&LAdjustments::whiteBalance, &PhotoEditRow::whiteBalance, &PhotoEditRow::setWhiteBalance,
     &PresetParams::whiteBalance},
    {&LAdjustments::tint, &PhotoEditRow::tint, &PhotoEditRow::setTint, &PresetParams::tint},
    {&LAdjustments::saturation, &PhotoEditRow::saturation, &PhotoEditRow::setSaturation,
     &PresetParams::saturation},
    {&LAdjustments::vibrance, &PhotoEditRow::vibrance, &PhotoEditRow::setVibrance,
     &PresetParams::vibrance},
    {&LAdjustments::highlight, &PhotoEditRow::highlight, &PhotoEditRow::setHighlight,
     &PresetParams::highlight},
    {&LAdjustments::shadow, &PhotoEditRow::shadow, &PhotoEditRow::setShadow, &PresetParams::shadow},
    {&LAdjustments::sharpen, &PhotoEditRow::sharpen, &PhotoEditRow::setSharpen,
     &PresetParams::sharpen},
    {&LAdjustments::focus, &PhotoEditRow::focus, &PhotoEditRow::setFocus, &PresetParams::focus},
    {&LAdjustments::filmBlur, &PhotoEditRow::filmBlur, &PhotoEditRow::setFilmBlur,
     &PresetParams::filmBlur},
    {&LAdjustments::vignette, &PhotoEditRow::vignette, &PhotoEditRow::setVignette,
     &PresetParams::vignette},
    {&LAdjustments::motionRadius, &PhotoEditRow::motionRadius, &PhotoEditRow::setMotionRadius,
     &PresetParams::motionRadius},
    {&LAdjustments::motionAngle, &PhotoEditRow::motionAngle, &PhotoEditRow::setMotionAngle,
     &PresetParams::motionAngle},
    {&LAdjustments::grainAmount, &PhotoEditRow::grainAmount, &PhotoEditRow::setGrainAmount,
     &PresetParams::grainAmount},
    {&LAdjustments::smearRadius, &PhotoEditRow::smearRadius, &PhotoEditRow::setSmearRadius,
     &PresetParams::smearRadius},
    {&LAdjustments::smearIntensity, &PhotoEditRow::smearIntensity, &PhotoEditRow::setSmearIntensity,
     &PresetParams::smearIntensity},
    {&LAdjustments::halationSpread, &PhotoEditRow::halationSpread, &PhotoEditRow::setHalationSpread,
     &PresetParams::halationSpread},
    {&LAdjustments::halationAmount, &PhotoEditRow::halationAmount, &PhotoEditRow::setHalationAmount,
     &PresetParams::halationAmount},
    {&LAdjustments::shoulder, &PhotoEditRow::shoulder, &PhotoEditRow::setShoulder,
     &PresetParams::shoulder},
    {&LAdjustments::skinTone, &PhotoEditRow::skinTone, &PhotoEditRow::setSkinTone,
     &PresetParams::skinTone},
    {&LAdjustments::loRes, &PhotoEditRow::loRes, &PhotoEditRow::setLoRes, &PresetParams::loRes},
    {&LAdjustments::cromatic, &PhotoEditRow::cromatic, &PhotoEditRow::setCromatic,
     &PresetParams::cromatic},
    {&LAdjustments::texturePaperIntensity, &PhotoEditRow::texturePaperIntensity,
     &PhotoEditRow::setTexturePaperIntensity, &PresetParams::texturePaperIntensity},
    {&LAdjustments::textureLightIntensity, &PhotoEditRow::textureLightIntensity,
     &PhotoEditRow::setTextureLightIntensity, &PresetParams::textureLightIntensity},
    {&LAdjustments::textureDigitalIntensity, &PhotoEditRow::textureDigitalIntensity,
     &PhotoEditRow::setTextureDigitalIntensity, &PresetParams::textureDigitalIntensity},
    {&LAdjustments::textureDustIntensity, &PhotoEditRow::textureDustIntensity,
     &PhotoEditRow::setTextureDustIntensity, &PresetParams::textureDustIntensity},
    {&LAdjustments::textureEdgeInset, &PhotoEditRow::textureEdgeInset,
     &PhotoEditRow::setTextureEdgeInset, &PresetParams::textureEdgeInset},
    {&LAdjustments::colorToneIntensity, &PhotoEditRow::colorToneIntensity,
     &PhotoEditRow::setColorToneIntensity, &PresetParams::colorToneIntensity},
};
struct IntField {
  int64_t LAdjustments::*adjustment;
  int64_t (PhotoEditRow::*get)() const;
  void (PhotoEditRow::*set)(int64_t);
  int64_t PresetParams::*param;
};
const IntField kIntFields[] = {
    {&LAdjustments::grainColor, &PhotoEditRow::grainColor, &PhotoEditRow::setGrainColor,
     &PresetParams::grainColor},
    {&LAdjustments::grainSize, &PhotoEditRow::grainSize, &PhotoEditRow::setGrainSize,
     &PresetParams::grainSize},
    {&LAdjustments::chromaticID, &PhotoEditRow::chromaticID, &PhotoEditRow::setChromaticID,
     &PresetParams::videoChromaticID},
    {&LAdjustments::texturePaperID, &PhotoEditRow::texturePaperID, &PhotoEditRow::setTexturePaperID,
     &PresetParams::texturePaperID},
    {&LAdjustments::textureLightID, &PhotoEditRow::textureLightID, &PhotoEditRow::setTextureLightID,
     &PresetParams::textureLightID},
    {&LAdjustments::textureDigitalID, &PhotoEditRow::textureDigitalID,
     &PhotoEditRow::setTextureDigitalID, &PresetParams::textureDigitalID},
    {&LAdjustments::textureDustID, &PhotoEditRow::textureDustID, &PhotoEditRow::setTextureDustID,
     &PresetParams::textureDustID},
    {&LAdjustments::textureEdgeID, &PhotoEditRow::textureEdgeID, &PhotoEditRow::setTextureEdgeID,
     &PresetParams::textureEdgeID},
    {&LAdjustments::texturePaperRotation, &PhotoEditRow::texturePaperRotation,
     &PhotoEditRow::setTexturePaperRotation, &PresetParams::texturePaperRotation},
    {&LAdjustments::textureLightRotation, &PhotoEditRow::textureLightRotation,
     &PhotoEditRow::setTextureLightRotation, &PresetParams::textureLightRotation},
    {&LAdjustments::textureDigitalRotation, &PhotoEditRow::textureDigitalRotation,
     &PhotoEditRow::setTextureDigitalRotation, &PresetParams::textureDigitalRotation},
    {&LAdjustments::textureDustRotation, &PhotoEditRow::textureDustRotation,
     &PhotoEditRow::setTextureDustRotation, &PresetParams::textureDustRotation},
    {&LAdjustments::textureEdgeRotation, &PhotoEditRow::textureEdgeRotation,
     &PhotoEditRow::setTextureEdgeRotation, &PresetParams::textureEdgeRotation},
    {&LAdjustments::colorToneID, &PhotoEditRow::colorToneID, &PhotoEditRow::setColorToneID,
     &PresetParams::colorToneID},
};
// Hues, then lightness, then saturation, each red to magenta.
struct HSLField {
  float LAdjustments::*adjustment;
  float (HSL::*get)() const;
  void (HSL::*set)(float);
  float PresetParams::*param;
  float neutral;
};
const HSLField kHSLFields[] = {
    {&LAdjustments::hslRedHue, &HSL::hslRedHue, &HSL::setHslRedHue, &PresetParams::hslRedHue, 0},
    {&LAdjustments::hslOrangeHue, &HSL::hslOrangeHue, &HSL::setHslOrangeHue,
     &PresetParams::hslOrangeHue, 0},
    {&LAdjustments::hslYellowHue, &HSL::hslYellowHue, &HSL::setHslYellowHue,
     &PresetParams::hslYellowHue, 0},
    {&LAdjustments::hslGreenHue, &HSL::hslGreenHue, &HSL::setHslGreenHue,
     &PresetParams::hslGreenHue, 0},
    {&LAdjustments::hslAquaHue, &HSL::hslAquaHue, &HSL::setHslAquaHue, &PresetParams::hslAquaHue,
     0},
    {&LAdjustments::hslBlueHue, &HSL::hslBlueHue, &HSL::setHslBlueHue, &PresetParams::hslBlueHue,
     0},
    {&LAdjustments::hslPurpleHue, &HSL::hslPurpleHue, &HSL::setHslPurpleHue,
     &PresetParams::hslPurpleHue, 0},
    {&LAdjustments::hslMagentaHue, &HSL::hslMagentaHue, &HSL::setHslMagentaHue,
     &PresetParams::hslMagentaHue, 0},
    {&LAdjustments::hslRedLightness, &HSL::hslRedLightness, &HSL::setHslRedLightness,
     &PresetParams::hslRedLightness, 100},
    {&LAdjustments::hslOrangeLightness, &HSL::hslOrangeLightness, &HSL::setHslOrangeLightness,
     &PresetParams::hslOrangeLightness, 100},
    {&LAdjustments::hslYellowLightness, &HSL::hslYellowLightness, &HSL::setHslYellowLightness,
     &PresetParams::hslYellowLightness, 100},
    {&LAdjustments::hslGreenLightness, &HSL::hslGreenLightness, &HSL::setHslGreenLightness,
     &PresetParams::hslGreenLightness, 100},
    {&LAdjustments::hslAquaLightness, &HSL::hslAquaLightness, &HSL::setHslAquaLightness,
     &PresetParams::hslAquaLightness, 100},
    {&LAdjustments::hslBlueLightness, &HSL::hslBlueLightness, &HSL::setHslBlueLightness,
     &PresetParams::hslBlueLightness, 100},
    {&LAdjustments::hslPurpleLightness, &HSL::hslPurpleLightness, &HSL::setHslPurpleLightness,
     &PresetParams::hslPurpleLightness, 100},
    {&LAdjustments::hslMagentaLightness, &HSL::hslMagentaLightness, &HSL::setHslMagentaLightness,
     &PresetParams::hslMagentaLightness, 100},
    {&LAdjustments::hslRedSaturation, &HSL::hslRedSaturation, &HSL::setHslRedSaturation,
     &PresetParams::hslRedSaturation, 100},
    {&LAdjustments::hslOrangeSaturation, &HSL::hslOrangeSaturation, &HSL::setHslOrangeSaturation,
     &PresetParams::hslOrangeSaturation, 100},
    {&LAdjustments::hslYellowSaturation, &HSL::hslYellowSaturation, &HSL::setHslYellowSaturation,
     &PresetParams::hslYellowSaturation, 100},
    {&LAdjustments::hslGreenSaturation, &HSL::hslGreenSaturation, &HSL::setHslGreenSaturation,
     &PresetParams::hslGreenSaturation, 100},
    {&LAdjustments::hslAquaSaturation, &HSL::hslAquaSaturation, &HSL::setHslAquaSaturation,
     &PresetParams::hslAquaSaturation, 100},
    {&LAdjustments::hslBlueSaturation, &HSL::hslBlueSaturation, &HSL::setHslBlueSaturation,
     &PresetParams::hslBlueSaturation, 100},
    {&LAdjustments::hslPurpleSaturation, &HSL::hslPurpleSaturation, &HSL::setHslPurpleSaturation,
     &PresetParams::hslPurpleSaturation, 100},
    {&LAdjustments::hslMagentaSaturation, &HSL::hslMagentaSaturation, &HSL::setHslMagentaSaturation,
     &PresetParams::hslMagentaSaturation, 100},
};

}  // namespace mirvok::editor_fields
