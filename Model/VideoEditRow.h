/*
 * Gives typed access to the edit attributes of a stored video row. Each getter and setter pair
 * passes one attribute name to the string, float or integer accessors it inherits, so the class
 * adds no data members of its own. Single values go through the setters, while applyEdit writes a
 * whole edit in one call. The names are plain strings, so nothing at compile time ties a getter to
 * its setter.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Model/HSLValues.h"

namespace mirvok {

// A declaration is enough here because applyEdit takes the edit by reference; the .cpp file
// includes the full type.
struct PresetParams;

// The edit attributes that MirvokVideo and MirvokVideoPreset share; the 24 HSL values are
// attributes of the row itself. Integer 16 attributes take 64-bit values; a value outside their
// range fails the save.
class VideoEditRow : public HSLValues {
 public:
  using HSLValues::HSLValues;

  // Optional, unlike the numeric attributes below, so a row can say that it has no filter id.
  std::optional<std::string> selectedFilterId() const { return stringValue("selectedFilterId"); }
  // Hands nullopt on as it is, without turning it into an empty string.
  void setSelectedFilterId(const std::optional<std::string>& v) {
    setString("selectedFilterId", v);
  }
  // Here and in the pairs below, getter and setter must spell the same key. A slip would still
  // compile, and a value written through one would not be read back through the other.
  float filterIntensity() const { return floatValue("filterIntensity"); }
  void setFilterIntensity(float v) { setFloat("filterIntensity", v); }
  // The float setters pass their value on without limiting it, so any range has to be kept by the
  // caller.
  float brightness() const { return floatValue("brightness"); }
  void setBrightness(float v) { setFloat("brightness", v); }
  // The built-in presets keep this close to 1, between 0.95 and 1.025, whereas they set brightness
  // to values such as -0.5 and 0.2.
  float contrast() const { return floatValue("contrast"); }
  void setContrast(float v) { setFloat("contrast", v); }
  float filmBlur() const { return floatValue("filmBlur"); }
  void setFilmBlur(float v) { setFloat("filmBlur", v); }
  float focus() const { return floatValue("focus"); }
  void setFocus(float v) { setFloat("focus", v); }
  float grainAmount() const { return floatValue("grainAmount"); }
  void setGrainAmount(float v) { setFloat("grainAmount", v); }
  float highlight() const { return floatValue("highlight"); }
  void setHighlight(float v) { setFloat("highlight", v); }
  float loRes() const { return floatValue("loRes"); }
  void setLoRes(float v) { setFloat("loRes", v); }
  float saturation() const { return floatValue("saturation"); }
  void setSaturation(float v) { setFloat("saturation", v); }
  float shadow() const { return floatValue("shadow"); }
  void setShadow(float v) { setFloat("shadow", v); }
  float sharpen() const { return floatValue("sharpen"); }
  void setSharpen(float v) { setFloat("sharpen", v); }
  float skinTone() const { return floatValue("skinTone"); }
  void setSkinTone(float v) { setFloat("skinTone", v); }
  float smearIntensity() const { return floatValue("smearIntensity"); }
  void setSmearIntensity(float v) { setFloat("smearIntensity", v); }
  float smearRadius() const { return floatValue("smearRadius"); }
  void setSmearRadius(float v) { setFloat("smearRadius", v); }
  float halationAmount() const { return floatValue("halationAmount"); }
  void setHalationAmount(float v) { setFloat("halationAmount", v); }
  float halationSpread() const { return floatValue("halationSpread"); }
  void setHalationSpread(float v) { setFloat("halationSpread", v); }
  float shoulder() const { return floatValue("shoulder"); }
  void setShoulder(float v) { setFloat("shoulder", v); }
  float tint() const { return floatValue("tint"); }
  void setTint(float v) { setFloat("tint", v); }
  float vibrance() const { return floatValue("vibrance"); }
  void setVibrance(float v) { setFloat("vibrance", v); }
  float vignette() const { return floatValue("vignette"); }
  void setVignette(float v) { setFloat("vignette", v); }
  // On a much larger scale than its neighbours: the built-in presets use 6800 and 7400.
  float whiteBalance() const { return floatValue("whiteBalance"); }
  void setWhiteBalance(float v) { setFloat("whiteBalance", v); }
  float exposurePulseIntensity() const { return floatValue("exposurePulseIntensity"); }
  void setExposurePulseIntensity(float v) { setFloat("exposurePulseIntensity", v); }
  // Held as a float although the built-in presets give it whole values, 1 and 2.
  float frameRateStep() const { return floatValue("frameRateStep"); }
  void setFrameRateStep(float v) { setFloat("frameRateStep", v); }
  float colorToneIntensity() const { return floatValue("colorToneIntensity"); }
  void setColorToneIntensity(float v) { setFloat("colorToneIntensity", v); }
  // PresetParams spells its field cromatic, while the key here is chromatic, so a search for one
  // spelling misses the other.
  float chromatic() const { return floatValue("chromatic"); }
  void setChromatic(float v) { setFloat("chromatic", v); }
  // The integer setters hand on all 64 bits. Calling one directly with 40000 passes 40000, which
  // an Integer 16 attribute cannot hold; the clamping belongs to applyEdit.
  int64_t chromaticID() const { return integerValue("chromaticID"); }
  void setChromaticID(int64_t v) { setInteger("chromaticID", v); }
  int64_t grainColor() const { return integerValue("grainColor"); }
  void setGrainColor(int64_t v) { setInteger("grainColor", v); }
  int64_t grainSize() const { return integerValue("grainSize"); }
  void setGrainSize(int64_t v) { setInteger("grainSize", v); }
  int64_t colorToneID() const { return integerValue("colorToneID"); }
  void setColorToneID(int64_t v) { setInteger("colorToneID", v); }
  // The matching names in PresetParams carry a prefix, as in videoArchiveID and videoFrameID; the
  // row's keys do not.
  int64_t archiveID() const { return integerValue("archiveID"); }
  void setArchiveID(int64_t v) { setInteger("archiveID", v); }
  int64_t distortionID() const { return integerValue("distortionID"); }
  void setDistortionID(int64_t v) { setInteger("distortionID", v); }
  int64_t displayID() const { return integerValue("displayID"); }
  void setDisplayID(int64_t v) { setInteger("displayID", v); }
  int64_t frameID() const { return integerValue("frameID"); }
  void setFrameID(int64_t v) { setInteger("frameID", v); }
  // A separate attribute from archiveID, as with distortion and display: changing an ID through
  // its setter does not write the intensity.
  float archiveIntensity() const { return floatValue("archiveIntensity"); }
  void setArchiveIntensity(float v) { setFloat("archiveIntensity", v); }
  float distortionIntensity() const { return floatValue("distortionIntensity"); }
  void setDistortionIntensity(float v) { setFloat("distortionIntensity", v); }
  float displayIntensity() const { return floatValue("displayIntensity"); }
  void setDisplayIntensity(float v) { setFloat("displayIntensity", v); }
  float edgeInset() const { return floatValue("edgeInset"); }
  void setEdgeInset(float v) { setFloat("edgeInset", v); }

  // Writes the video fields of an edit into the row (integers clamped to the Integer 16 range).
  void applyEdit(const PresetParams& params);
};

}  // namespace mirvok
