/*
 * Gives typed access to 24 float attributes, one hue, one lightness and one saturation for each of
 * eight colours. The accessors hold no state: each goes to the managed object under a key spelled
 * like its getter. The same keys stand in row_fields::kHSLFloats, whose bulk reads and writes call
 * floatValue and setFloat directly and do not pass through these methods. A check or conversion
 * added to a setter here would therefore be skipped by the bulk path, and a renamed key has to
 * change in both places.
 */
#pragma once

#include "platform/coredata/ManagedObject.h"

namespace mirvok {

// A row that holds the 24 HSL values as attributes of its own: a photo's HSL row, a video row.
class HSLValues : public cd::ManagedObject {
 public:
  using cd::ManagedObject::ManagedObject;

  // Hues, the first eight pairs. Values go in and out as given: nothing here clamps them or checks
  // their range.
  float hslRedHue() const { return floatValue("hslRedHue"); }
  void setHslRedHue(float v) { setFloat("hslRedHue", v); }
  float hslOrangeHue() const { return floatValue("hslOrangeHue"); }
  void setHslOrangeHue(float v) { setFloat("hslOrangeHue", v); }
  float hslYellowHue() const { return floatValue("hslYellowHue"); }
  void setHslYellowHue(float v) { setFloat("hslYellowHue", v); }
  float hslGreenHue() const { return floatValue("hslGreenHue"); }
  void setHslGreenHue(float v) { setFloat("hslGreenHue", v); }
  float hslAquaHue() const { return floatValue("hslAquaHue"); }
  void setHslAquaHue(float v) { setFloat("hslAquaHue", v); }
  float hslBlueHue() const { return floatValue("hslBlueHue"); }
  void setHslBlueHue(float v) { setFloat("hslBlueHue", v); }
  float hslPurpleHue() const { return floatValue("hslPurpleHue"); }
  void setHslPurpleHue(float v) { setFloat("hslPurpleHue", v); }
  float hslMagentaHue() const { return floatValue("hslMagentaHue"); }
  void setHslMagentaHue(float v) { setFloat("hslMagentaHue", v); }
  // Lightness, in the same colour order as the hues. kHSLFloats keeps this order too, hues,
  // lightness, saturation, which makes the two lists easy to compare.
  float hslRedLightness() const { return floatValue("hslRedLightness"); }
  void setHslRedLightness(float v) { setFloat("hslRedLightness", v); }
  float hslOrangeLightness() const { return floatValue("hslOrangeLightness"); }
  void setHslOrangeLightness(float v) { setFloat("hslOrangeLightness", v); }
  float hslYellowLightness() const { return floatValue("hslYellowLightness"); }
  void setHslYellowLightness(float v) { setFloat("hslYellowLightness", v); }
  float hslGreenLightness() const { return floatValue("hslGreenLightness"); }
  void setHslGreenLightness(float v) { setFloat("hslGreenLightness", v); }
  float hslAquaLightness() const { return floatValue("hslAquaLightness"); }
  void setHslAquaLightness(float v) { setFloat("hslAquaLightness", v); }
  float hslBlueLightness() const { return floatValue("hslBlueLightness"); }
  void setHslBlueLightness(float v) { setFloat("hslBlueLightness", v); }
  float hslPurpleLightness() const { return floatValue("hslPurpleLightness"); }
  void setHslPurpleLightness(float v) { setFloat("hslPurpleLightness", v); }
  float hslMagentaLightness() const { return floatValue("hslMagentaLightness"); }
  void setHslMagentaLightness(float v) { setFloat("hslMagentaLightness", v); }
  // Saturation of single colours, apart from the overall "saturation" attribute that kSharedFloats
  // lists for photo and video rows.
  float hslRedSaturation() const { return floatValue("hslRedSaturation"); }
  void setHslRedSaturation(float v) { setFloat("hslRedSaturation", v); }
  float hslOrangeSaturation() const { return floatValue("hslOrangeSaturation"); }
  void setHslOrangeSaturation(float v) { setFloat("hslOrangeSaturation", v); }
  float hslYellowSaturation() const { return floatValue("hslYellowSaturation"); }
  void setHslYellowSaturation(float v) { setFloat("hslYellowSaturation", v); }
  float hslGreenSaturation() const { return floatValue("hslGreenSaturation"); }
  void setHslGreenSaturation(float v) { setFloat("hslGreenSaturation", v); }
  float hslAquaSaturation() const { return floatValue("hslAquaSaturation"); }
  void setHslAquaSaturation(float v) { setFloat("hslAquaSaturation", v); }
  float hslBlueSaturation() const { return floatValue("hslBlueSaturation"); }
  void setHslBlueSaturation(float v) { setFloat("hslBlueSaturation", v); }
  float hslPurpleSaturation() const { return floatValue("hslPurpleSaturation"); }
  void setHslPurpleSaturation(float v) { setFloat("hslPurpleSaturation", v); }
  float hslMagentaSaturation() const { return floatValue("hslMagentaSaturation"); }
  void setHslMagentaSaturation(float v) { setFloat("hslMagentaSaturation", v); }
};

}  // namespace mirvok
