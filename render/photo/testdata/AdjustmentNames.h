/*
 * Pairs field names with pointers to members of LAdjustments in two constant tables, one for float
 * members and one for 64-bit integers. A test can walk a table, reach each value through its
 * member pointer and use the name to tell which field it is at. Nothing ties the rows to the
 * struct, so a new adjustment stays out of such loops until it gets a row here.
 */
#pragma once

// Every adjustment value of LAdjustments that an edit holds, under the name of its PresetParams
// field, written out here apart from the editor's own tables, for table-driven tests.

#include <cstdint>

#include "render/photo/LAdjustments.h"

namespace mirvok::test {

// A row for a float value. With an object `a` and a row `f`, `a.*f.member` reads or writes the
// value, so for the row "contrast" it is the same as `a.contrast`.
struct AdjustmentFloat {
  // Points to a string literal in the table below, so it stays valid for the whole run. Compare it
  // by its characters, as equal names need not share one address.
  const char* name;
  float LAdjustments::*member;
};
// The same for a 64-bit integer. It needs its own type because a member pointer carries the
// member's type: an int64_t member put in the float table does not compile.
struct AdjustmentInt {
  const char* name;
  int64_t LAdjustments::*member;
};
// `inline` lets several test sources include this header and share one table. In these rows the
// name and the member are spelled alike, "cromatic" included.
inline const AdjustmentFloat kAdjustmentFloats[] = {
    {"brightness", &LAdjustments::brightness},
    {"contrast", &LAdjustments::contrast},
    {"whiteBalance", &LAdjustments::whiteBalance},
    {"tint", &LAdjustments::tint},
    {"skinTone", &LAdjustments::skinTone},
    {"smearRadius", &LAdjustments::smearRadius},
    {"smearIntensity", &LAdjustments::smearIntensity},
    {"halationSpread", &LAdjustments::halationSpread},
    {"halationAmount", &LAdjustments::halationAmount},
    {"shoulder", &LAdjustments::shoulder},
    {"saturation", &LAdjustments::saturation},
    {"vibrance", &LAdjustments::vibrance},
    {"highlight", &LAdjustments::highlight},
    {"shadow", &LAdjustments::shadow},
    {"sharpen", &LAdjustments::sharpen},
    {"motionRadius", &LAdjustments::motionRadius},
    {"motionAngle", &LAdjustments::motionAngle},
    {"vignette", &LAdjustments::vignette},
    {"filmBlur", &LAdjustments::filmBlur},
    {"focus", &LAdjustments::focus},
    {"straighten", &LAdjustments::straighten},
    {"grainAmount", &LAdjustments::grainAmount},
    {"loRes", &LAdjustments::loRes},
    {"cromatic", &LAdjustments::cromatic},
    {"hslRedHue", &LAdjustments::hslRedHue},
    {"hslRedSaturation", &LAdjustments::hslRedSaturation},
    {"hslRedLightness", &LAdjustments::hslRedLightness},
    {"hslOrangeHue", &LAdjustments::hslOrangeHue},
    {"hslOrangeSaturation", &LAdjustments::hslOrangeSaturation},
    {"hslOrangeLightness", &LAdjustments::hslOrangeLightness},
    {"hslYellowHue", &LAdjustments::hslYellowHue},
    {"hslYellowSaturation", &LAdjustments::hslYellowSaturation},
    {"hslYellowLightness", &LAdjustments::hslYellowLightness},
    {"hslGreenHue", &LAdjustments::hslGreenHue},
    {"hslGreenSaturation", &LAdjustments::hslGreenSaturation},
    {"hslGreenLightness", &LAdjustments::hslGreenLightness},
    {"hslAquaHue", &LAdjustments::hslAquaHue},
    {"hslAquaSaturation", &LAdjustments::hslAquaSaturation},
    {"hslAquaLightness", &LAdjustments::hslAquaLightness},
    {"hslBlueHue", &LAdjustments::hslBlueHue},
    {"hslBlueSaturation", &LAdjustments::hslBlueSaturation},
    {"hslBlueLightness", &LAdjustments::hslBlueLightness},
    {"hslPurpleHue", &LAdjustments::hslPurpleHue},
    {"hslPurpleSaturation", &LAdjustments::hslPurpleSaturation},
    {"hslPurpleLightness", &LAdjustments::hslPurpleLightness},
    {"hslMagentaHue", &LAdjustments::hslMagentaHue},
    {"hslMagentaSaturation", &LAdjustments::hslMagentaSaturation},
    {"hslMagentaLightness", &LAdjustments::hslMagentaLightness},
    {"texturePaperIntensity", &LAdjustments::texturePaperIntensity},
    {"textureLightIntensity", &LAdjustments::textureLightIntensity},
    {"textureDigitalIntensity", &LAdjustments::textureDigitalIntensity},
    {"textureDustIntensity", &LAdjustments::textureDustIntensity},
    {"textureEdgeInset", &LAdjustments::textureEdgeInset},
    {"colorToneIntensity", &LAdjustments::colorToneIntensity},
};
// Here the two spellings can differ: "videoChromaticID" goes with LAdjustments::chromaticID, so a
// name can't be derived from its member. The other rows use one spelling for both.
inline const AdjustmentInt kAdjustmentInts[] = {
    {"grainSize", &LAdjustments::grainSize},
    {"grainColor", &LAdjustments::grainColor},
    {"videoChromaticID", &LAdjustments::chromaticID},
    {"texturePaperID", &LAdjustments::texturePaperID},
    {"texturePaperRotation", &LAdjustments::texturePaperRotation},
    {"textureLightID", &LAdjustments::textureLightID},
    {"textureLightRotation", &LAdjustments::textureLightRotation},
    {"textureDigitalID", &LAdjustments::textureDigitalID},
    {"textureDigitalRotation", &LAdjustments::textureDigitalRotation},
    {"textureDustID", &LAdjustments::textureDustID},
    {"textureDustRotation", &LAdjustments::textureDustRotation},
    {"textureEdgeID", &LAdjustments::textureEdgeID},
    {"textureEdgeRotation", &LAdjustments::textureEdgeRotation},
    {"colorToneID", &LAdjustments::colorToneID},
};

}  // namespace mirvok::test
