/*
 * Gives conversion tests a table of the numeric PresetParams members and functions that map each
 * name to its attribute in a photo row or a video row. A test can fill an edit with fullEdit,
 * convert it, then walk kFloats and kInts, asking photoKey or videoKey where each value should be
 * found. An empty key means that this kind of row does not hold the field. No name is both
 * video-only and photo-only, so each field has a key in at least one kind of row.
 */
#pragma once

// Every number of PresetParams under its name and the attribute that stores it in each kind of
// row, written out here apart from the code under test, for table-driven conversion tests.

#include <map>
#include <set>
#include <string>

#include "Model/PresetParams.h"

namespace mirvok::test {

// Pairs a name with a pointer to member, so a loop can read or write the field of any edit with
// p.*f.field.
struct FloatField {
  const char* name;
  float PresetParams::*field;
};
// The int64_t counterpart; it is a separate type because a pointer to member carries the type of
// its field.
struct IntField {
  const char* name;
  int64_t PresetParams::*field;
};
// The position in this table decides the value that fullEdit gives a field, so inserting an entry
// shifts the values of those after it, including those in kInts.
inline const FloatField kFloats[] = {
    {"filterIntensity", &PresetParams::filterIntensity},
    {"brightness", &PresetParams::brightness},
    {"contrast", &PresetParams::contrast},
    {"cromatic", &PresetParams::cromatic},
    {"filmBlur", &PresetParams::filmBlur},
    {"focus", &PresetParams::focus},
    {"grainAmount", &PresetParams::grainAmount},
    {"highlight", &PresetParams::highlight},
    {"loRes", &PresetParams::loRes},
    {"motionAngle", &PresetParams::motionAngle},
    {"motionRadius", &PresetParams::motionRadius},
    {"saturation", &PresetParams::saturation},
    {"shadow", &PresetParams::shadow},
    {"sharpen", &PresetParams::sharpen},
    {"skinTone", &PresetParams::skinTone},
    {"smearIntensity", &PresetParams::smearIntensity},
    {"smearRadius", &PresetParams::smearRadius},
    {"halationSpread", &PresetParams::halationSpread},
    {"halationAmount", &PresetParams::halationAmount},
    {"shoulder", &PresetParams::shoulder},
    {"straighten", &PresetParams::straighten},
    {"tint", &PresetParams::tint},
    {"vibrance", &PresetParams::vibrance},
    {"vignette", &PresetParams::vignette},
    {"whiteBalance", &PresetParams::whiteBalance},
    {"exposurePulseIntensity", &PresetParams::exposurePulseIntensity},
    {"frameRateStep", &PresetParams::frameRateStep},
    {"videoArchiveIntensity", &PresetParams::videoArchiveIntensity},
    {"videoDistortionIntensity", &PresetParams::videoDistortionIntensity},
    {"videoDisplayIntensity", &PresetParams::videoDisplayIntensity},
    {"videoEdgeInset", &PresetParams::videoEdgeInset},
    {"textureDigitalIntensity", &PresetParams::textureDigitalIntensity},
    {"textureDustIntensity", &PresetParams::textureDustIntensity},
    {"textureEdgeInset", &PresetParams::textureEdgeInset},
    {"textureLightIntensity", &PresetParams::textureLightIntensity},
    {"texturePaperIntensity", &PresetParams::texturePaperIntensity},
    {"colorToneIntensity", &PresetParams::colorToneIntensity},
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
// videoChromaticID, despite its prefix, is stored in photo rows as well, which is why kVideoOnly
// leaves it out.
inline const IntField kInts[] = {
    {"grainColor", &PresetParams::grainColor},
    {"grainSize", &PresetParams::grainSize},
    {"videoChromaticID", &PresetParams::videoChromaticID},
    {"videoArchiveID", &PresetParams::videoArchiveID},
    {"videoDistortionID", &PresetParams::videoDistortionID},
    {"videoDisplayID", &PresetParams::videoDisplayID},
    {"videoFrameID", &PresetParams::videoFrameID},
    {"textureDigitalID", &PresetParams::textureDigitalID},
    {"textureDustID", &PresetParams::textureDustID},
    {"textureEdgeID", &PresetParams::textureEdgeID},
    {"textureLightID", &PresetParams::textureLightID},
    {"texturePaperID", &PresetParams::texturePaperID},
    {"textureEdgeRotation", &PresetParams::textureEdgeRotation},
    {"textureDustRotation", &PresetParams::textureDustRotation},
    {"textureDigitalRotation", &PresetParams::textureDigitalRotation},
    {"textureLightRotation", &PresetParams::textureLightRotation},
    {"texturePaperRotation", &PresetParams::texturePaperRotation},
    {"colorToneID", &PresetParams::colorToneID},
};
// Names for which photoKey returns "". A new field that photo rows lack has to be added here, or
// photoKey will return its own name.
inline const std::set<std::string> kVideoOnly = {
    "exposurePulseIntensity", "frameRateStep",         "videoArchiveID",
    "videoArchiveIntensity",  "videoDistortionID",     "videoDistortionIntensity",
    "videoDisplayID",         "videoDisplayIntensity", "videoFrameID",
    "videoEdgeInset"};
// The rfind call with position 0 tests for a prefix, so every name that starts with "texture"
// counts: IDs, intensities, rotations and the edge inset.
inline bool photoOnly(const std::string& n) {
  return n == "motionAngle" || n == "motionRadius" || n == "straighten" ||
         n.rfind("texture", 0) == 0;
}

// Every number distinct from its default and from the others.
inline PresetParams fullEdit() {
  // Text layers keep their default, as only the filter and the numbers are set.
  PresetParams p;
  p.selectedFilter = "KD200";
  int i = 1;
  // Steps of 0.25 are exact in a float, so values can be compared with ==. The second entry,
  // brightness, gets 0.5 + 0.25 * 2 = 1.0 and the 61st and last gets 15.75.
  for (const auto& f : kFloats) p.*f.field = 0.5f + 0.25f * float(i++);
  // The counter goes on from the floats: with i at 62 the first integer is 72 and the eighteenth
  // is 89, well above the largest float.
  for (const auto& f : kInts) p.*f.field = 10 + i++;
  // Replaces the 0.75 from the loop. 0.625 is no multiple of 0.25, so it still matches no other
  // field.
  p.filterIntensity = 0.625f;
  return p;
}

// The attribute of a photo row (of its HSL row for "hsl…") that holds the field; "" for none.
inline std::string photoKey(const std::string& n) {
  // This test comes first, so a video-only name never reaches the renaming below.
  if (kVideoOnly.count(n)) return "";
  return n == "videoChromaticID" ? "chromaticID" : n;
}
// photoKey returns an "hsl…" name unchanged; this function tells the caller which of the two photo
// rows to look in.
inline bool inHSLRow(const std::string& n) { return n.rfind("hsl", 0) == 0; }

// The attribute of a video row that holds the field; "" for none.
inline std::string videoKey(const std::string& n) {
  // Only names that differ are listed, for example "videoFrameID" to "frameID"; a name not found
  // here is its own key. Note that "cromatic" becomes "chromatic" in a video row but stays as it
  // is in a photo row.
  static const std::map<std::string, std::string> renamed = {
      {"cromatic", "chromatic"},
      {"videoChromaticID", "chromaticID"},
      {"videoArchiveID", "archiveID"},
      {"videoDistortionID", "distortionID"},
      {"videoDisplayID", "displayID"},
      {"videoFrameID", "frameID"},
      {"videoArchiveIntensity", "archiveIntensity"},
      {"videoDistortionIntensity", "distortionIntensity"},
      {"videoDisplayIntensity", "displayIntensity"},
      {"videoEdgeInset", "edgeInset"}};
  if (photoOnly(n)) return "";
  auto it = renamed.find(n);
  return it == renamed.end() ? n : it->second;
}

}  // namespace mirvok::test
