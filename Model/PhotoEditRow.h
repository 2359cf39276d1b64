/*
 * Gives typed access to a stored photo edit: each getter and setter passes a fixed attribute name
 * to the generic value calls of cd::ManagedObject, so the row keeps no fields of its own. Scalars
 * are read and written directly, while the HSL values and text layers live in related rows.
 * applyEdit is the bulk path that fills all of this from a PresetParams, and it needs the row to
 * be in a context. The single setters do no clamping, so a caller that uses them directly must
 * keep integers within 16 bits.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/ManagedObject.h"

namespace mirvok {

// Forward declarations are enough here, since the header uses these types only through pointers
// and references; code that looks inside them includes their own headers.
class HSL;
class TextLayer;
struct PresetParams;
struct TextLayerModel;

// The edit attributes that KivImage and KivPreset share, with their HSL row and text layers.
// Integer 16 attributes take 64-bit values; a value outside their range fails the save.
class PhotoEditRow : public cd::ManagedObject {
 public:
  using cd::ManagedObject::ManagedObject;

  // An empty optional is possible here, but applyEdit always writes a string: an unedited
  // PresetParams stores "NO FILTER".
  std::optional<std::string> filter() const { return stringValue("filter"); }
  void setFilter(const std::optional<std::string>& v) { setString("filter", v); }
  // Full strength, 1, is the PresetParams default; links accept 0 to 1.
  float filterIntensity() const { return floatValue("filterIntensity"); }
  void setFilterIntensity(float v) { setFloat("filterIntensity", v); }
  float brightness() const { return floatValue("brightness"); }
  void setBrightness(float v) { setFloat("brightness", v); }
  // Neutral is 1, not 0, and links accept only 0.9 to 1.1.
  float contrast() const { return floatValue("contrast"); }
  void setContrast(float v) { setFloat("contrast", v); }
  // The quoted name is the key of the stored attribute, so its spelling has to stay as it is even
  // if the method is renamed.
  float cromatic() const { return floatValue("cromatic"); }
  void setCromatic(float v) { setFloat("cromatic", v); }
  float filmBlur() const { return floatValue("filmBlur"); }
  void setFilmBlur(float v) { setFloat("filmBlur", v); }
  float focus() const { return floatValue("focus"); }
  void setFocus(float v) { setFloat("focus", v); }
  float grainAmount() const { return floatValue("grainAmount"); }
  void setGrainAmount(float v) { setFloat("grainAmount", v); }
  // Neutral is 1 and links accept 0 to 1, unlike shadow, which is neutral at 0 and runs from -1 to
  // 1.
  float highlight() const { return floatValue("highlight"); }
  void setHighlight(float v) { setFloat("highlight", v); }
  float loRes() const { return floatValue("loRes"); }
  void setLoRes(float v) { setFloat("loRes", v); }
  // The two motion values have no key in a share link, so they do not travel with one, yet
  // isEquivalent compares them.
  float motionAngle() const { return floatValue("motionAngle"); }
  void setMotionAngle(float v) { setFloat("motionAngle", v); }
  float motionRadius() const { return floatValue("motionRadius"); }
  void setMotionRadius(float v) { setFloat("motionRadius", v); }
  // Neutral is 1; links accept 0 to 2.
  float saturation() const { return floatValue("saturation"); }
  void setSaturation(float v) { setFloat("saturation", v); }
  float shadow() const { return floatValue("shadow"); }
  void setShadow(float v) { setFloat("shadow", v); }
  float sharpen() const { return floatValue("sharpen"); }
  void setSharpen(float v) { setFloat("sharpen", v); }
  // Works on a very small scale: links accept -0.015 to 0.015, so the 0.001 tolerance of
  // isEquivalent is a noticeable part of the range.
  float skinTone() const { return floatValue("skinTone"); }
  void setSkinTone(float v) { setFloat("skinTone", v); }
  // Share links carry this as "ga" or "glowAmount", and smearRadius as "gr" or "glowArea".
  float smearIntensity() const { return floatValue("smearIntensity"); }
  void setSmearIntensity(float v) { setFloat("smearIntensity", v); }
  // Defaults to 10 even though the default intensity is 0, so a nonzero radius does not mean the
  // edit uses the smear.
  float smearRadius() const { return floatValue("smearRadius"); }
  void setSmearRadius(float v) { setFloat("smearRadius", v); }
  float halationAmount() const { return floatValue("halationAmount"); }
  void setHalationAmount(float v) { setFloat("halationAmount", v); }
  // Defaults to 25 while halationAmount defaults to 0; links accept 0 to 100.
  float halationSpread() const { return floatValue("halationSpread"); }
  void setHalationSpread(float v) { setFloat("halationSpread", v); }
  float shoulder() const { return floatValue("shoulder"); }
  void setShoulder(float v) { setFloat("shoulder", v); }
  // Has no share link key, like the motion values.
  float straighten() const { return floatValue("straighten"); }
  void setStraighten(float v) { setFloat("straighten", v); }
  float tint() const { return floatValue("tint"); }
  void setTint(float v) { setFloat("tint", v); }
  float vibrance() const { return floatValue("vibrance"); }
  void setVibrance(float v) { setFloat("vibrance", v); }
  float vignette() const { return floatValue("vignette"); }
  void setVignette(float v) { setFloat("vignette", v); }
  // Neutral is 6500, and links accept 3500 to 9500; a 0 here is far outside that range, not a
  // neutral value.
  float whiteBalance() const { return floatValue("whiteBalance"); }
  void setWhiteBalance(float v) { setFloat("whiteBalance", v); }
  // Passed on as 64 bits without a clamp: 40000 given here directly would fail the save, while
  // applyEdit would store 32767.
  int64_t grainColor() const { return integerValue("grainColor"); }
  void setGrainColor(int64_t v) { setInteger("grainColor", v); }
  int64_t grainSize() const { return integerValue("grainSize"); }
  void setGrainSize(int64_t v) { setInteger("grainSize", v); }
  // PresetParams has no member of this name; its chromatic variant is videoChromaticID, which
  // defaults to 1.
  int64_t chromaticID() const { return integerValue("chromaticID"); }
  void setChromaticID(int64_t v) { setInteger("chromaticID", v); }
  // For the five texture identifiers 0 means none. They have no share link keys, and isEquivalent
  // compares them exactly.
  int64_t textureDigitalID() const { return integerValue("textureDigitalID"); }
  void setTextureDigitalID(int64_t v) { setInteger("textureDigitalID", v); }
  int64_t textureDustID() const { return integerValue("textureDustID"); }
  void setTextureDustID(int64_t v) { setInteger("textureDustID", v); }
  int64_t textureEdgeID() const { return integerValue("textureEdgeID"); }
  void setTextureEdgeID(int64_t v) { setInteger("textureEdgeID", v); }
  int64_t textureLightID() const { return integerValue("textureLightID"); }
  void setTextureLightID(int64_t v) { setInteger("textureLightID", v); }
  int64_t texturePaperID() const { return integerValue("texturePaperID"); }
  void setTexturePaperID(int64_t v) { setInteger("texturePaperID", v); }
  // PresetParams starts the digital, dust and light intensities at 1 but the paper intensity at 0.
  float textureDigitalIntensity() const { return floatValue("textureDigitalIntensity"); }
  void setTextureDigitalIntensity(float v) { setFloat("textureDigitalIntensity", v); }
  float textureDustIntensity() const { return floatValue("textureDustIntensity"); }
  void setTextureDustIntensity(float v) { setFloat("textureDustIntensity", v); }
  float textureLightIntensity() const { return floatValue("textureLightIntensity"); }
  void setTextureLightIntensity(float v) { setFloat("textureLightIntensity", v); }
  float texturePaperIntensity() const { return floatValue("texturePaperIntensity"); }
  void setTexturePaperIntensity(float v) { setFloat("texturePaperIntensity", v); }
  // The edge texture has an inset where the other four kinds have an intensity.
  float textureEdgeInset() const { return floatValue("textureEdgeInset"); }
  void setTextureEdgeInset(float v) { setFloat("textureEdgeInset", v); }
  // isEquivalent compares rotations exactly, even when the matching identifier is 0, so a leftover
  // rotation makes two edits differ.
  int64_t textureDigitalRotation() const { return integerValue("textureDigitalRotation"); }
  void setTextureDigitalRotation(int64_t v) { setInteger("textureDigitalRotation", v); }
  int64_t textureDustRotation() const { return integerValue("textureDustRotation"); }
  void setTextureDustRotation(int64_t v) { setInteger("textureDustRotation", v); }
  int64_t textureEdgeRotation() const { return integerValue("textureEdgeRotation"); }
  void setTextureEdgeRotation(int64_t v) { setInteger("textureEdgeRotation", v); }
  int64_t textureLightRotation() const { return integerValue("textureLightRotation"); }
  void setTextureLightRotation(int64_t v) { setInteger("textureLightRotation", v); }
  int64_t texturePaperRotation() const { return integerValue("texturePaperRotation"); }
  void setTexturePaperRotation(int64_t v) { setInteger("texturePaperRotation", v); }
  int64_t colorToneID() const { return integerValue("colorToneID"); }
  void setColorToneID(int64_t v) { setInteger("colorToneID", v); }
  // Defaults to 0, so a colorToneID set alone leaves the stored intensity at zero.
  float colorToneIntensity() const { return floatValue("colorToneIntensity"); }
  void setColorToneIntensity(float v) { setFloat("colorToneIntensity", v); }
  // One of the legacy text attributes, down to textColor. Since applyEdit does not touch them, old
  // values stay in the row beside the new text layers.
  std::optional<std::string> textOverlay() const { return stringValue("textOverlay"); }
  void setTextOverlay(const std::optional<std::string>& v) { setString("textOverlay", v); }
  std::optional<std::string> textStyle() const { return stringValue("textStyle"); }
  void setTextStyle(const std::optional<std::string>& v) { setString("textStyle", v); }
  int64_t textPosition() const { return integerValue("textPosition"); }
  void setTextPosition(int64_t v) { setInteger("textPosition", v); }
  int64_t textSize() const { return integerValue("textSize"); }
  void setTextSize(int64_t v) { setInteger("textSize", v); }
  int64_t textColor() const { return integerValue("textColor"); }
  void setTextColor(int64_t v) { setInteger("textColor", v); }

  // Null until a row is set; applyEdit makes one on demand, so readers have to handle a photo edit
  // that has none.
  std::shared_ptr<HSL> hsl() const;
  void setHsl(const std::shared_ptr<HSL>& hsl);
  // Unordered; stacking order is each layer's zIndex.
  std::vector<std::shared_ptr<TextLayer>> textLayers() const;
  // Links an existing layer row to this one; the caller makes the row and fills in its values.
  void addToTextLayers(const std::shared_ptr<TextLayer>& layer);
  // Takes the layer out of the relationship but does not ask the context to delete it, as
  // replaceTextLayers does.
  void removeFromTextLayers(const std::shared_ptr<TextLayer>& layer);

  // Writes an edit into the row: every photo field (integers clamped to the Integer 16 range),
  // the HSL values into the row's HSL row (made when missing), and the text layers as new
  // TextLayer rows in place of the old ones. The legacy text attributes are left alone.
  void applyEdit(const PresetParams& params);

  // Deletes the row's TextLayer rows and makes one in `context` for each layer, in order.
  void replaceTextLayers(const std::vector<TextLayerModel>& layers,
                         const std::shared_ptr<cd::ManagedObjectContext>& context);
};

}  // namespace mirvok
