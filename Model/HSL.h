#pragma once

#include <memory>

#include "platform/coredata/FetchRequest.h"
#include "platform/coredata/ManagedObject.h"

namespace cd {
class ManagedObjectContext;
}

namespace mirvok {

class KivImage;
class KivPreset;

// The 24 HSL values of one photo row; it belongs to a KivImage or to a KivPreset.
class HSL : public cd::ManagedObject {
 public:
  using cd::ManagedObject::ManagedObject;
  // Inserted into the context, or in no context when it is null.
  static std::shared_ptr<HSL> make(const std::shared_ptr<cd::ManagedObjectContext>& context);
  static cd::FetchRequest fetchRequest() { return cd::FetchRequest("HSL"); }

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

  std::shared_ptr<KivImage> kivImage() const;
  void setKivImage(const std::shared_ptr<KivImage>& image);
  std::shared_ptr<KivPreset> preset() const;
  void setPreset(const std::shared_ptr<KivPreset>& preset);
};

}  // namespace mirvok
