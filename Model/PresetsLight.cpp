/*
 * Holds the built-in photo presets as code. Each section function builds a list through the preset
 * helper, which fills in name, look and intensity and then runs a small function that sets the
 * fields differing from the PresetParams defaults. builtInSections gathers the five lists in
 * display order. Nothing is cached or shared between calls, so a caller may change what it gets
 * without affecting the next one.
 */
#include "Model/PresetsLight.h"

namespace mirvok {
namespace {

using Setter = void (*)(PresetParams&);

// The setter runs last, so it could even override the look or intensity given here. Setter is a
// plain function pointer, so the lambdas passed in must capture nothing. Object ID and catalog
// identifier stay empty, which makes stableKey return "builtin:" plus the name: renaming a preset
// changes its key, and two presets with one name would share a key.
LightweightPreset preset(const char* name, const char* look, float intensity, Setter set) {
  LightweightPreset out;
  out.name = name;
  out.params.selectedFilter = look;
  out.params.filterIntensity = intensity;
  set(out.params);
  return out;
}

// A built-in text layer: new identifier and date, scale 1, stacking 0, centred alignment.
TextLayerModel layer(const char* text, const char* style, const char* hex, int64_t colorPreset,
                     int64_t positionPreset, int64_t sizePreset, float rotation, float centerX,
                     float centerY) {
  TextLayerModel l;
  l.text = text;
  l.styleId = style;
  l.colorHex = hex;
  // The colour preset and the hex colour are stored independently, with neither derived from the
  // other: the callers below pair "#FFFFFFFF" with preset 2 and with preset 0. Equivalence
  // compares both, so change them together when a colour changes.
  l.colorPreset = colorPreset;
  l.positionPreset = positionPreset;
  l.sizePreset = sizePreset;
  // Rotation and centre arrive as float and are widened to double, so the stored value is that of
  // the nearest float and not of the decimal text in the call.
  l.rotation = rotation;
  l.centerX = centerX;
  l.centerY = centerY;
  l.scale = 1.0;
  l.zIndex = 0;
  l.alignment = 1;
  return l;
}

}  // namespace

std::vector<PresetCollectionLight> PresetsLight::builtInSections() {
  // A new section function has no effect on the list until it is added here. Names and order are
  // what the tests compare.
  return {{"Essentials", essentialPresets()},
          {"Films", filmPresets()},
          {"Expressive", expressivePresets()},
          {"Digital", digitalPresets()},
          {"Print", printPresets()}};
}

// The tests read some presets by position, such as Original at 0, Fuji at 2 and Mood at 5, so
// inserting an entry shifts what they check.
std::vector<LightweightPreset> PresetsLight::essentialPresets() {
  std::vector<LightweightPreset> out;
  // In spite of its name this is not the untouched default: it has its own look and sets six
  // fields, so it is not equivalent to a fresh PresetParams.
  out.push_back(preset("Original", "FLM01", 1.0f, [](PresetParams& p) {
    p.brightness = 0.2f;
    // Contrast is centred on its default of 1, and the presets here stay between 0.97 and 1.07.
    p.contrast = 0.995f;
    p.grainAmount = 0.8f;
    p.grainColor = 1;
    // The default grain size is 1, so 0 has to be written out. Mono below omits it and gets 1.
    p.grainSize = 0;
    p.highlight = 0.95f;
  }));
  out.push_back(preset("Mono", "BW03", 1.0f, [](PresetParams& p) {
    p.grainAmount = 0.5f;
    p.grainColor = 1;
    p.sharpen = 0.15f;
  }));
  // SOFT and 800Z use this look as well, so a look does not identify a preset. Here it is applied
  // at 0.75 instead of full intensity.
  out.push_back(preset("Fuji", "CFLM03", 0.75f, [](PresetParams& p) {
    p.filmBlur = 1.5f;
    p.grainAmount = 1.0f;
    p.grainSize = 0;
  }));
  out.push_back(preset("Kodak", "CFLM05", 1.0f, [](PresetParams& p) {
    p.filmBlur = 0.5f;
    p.grainAmount = 0.9f;
    p.grainColor = 1;
    p.grainSize = 0;
    p.smearIntensity = 0.1f;
    p.smearRadius = 15.0f;
  }));
  out.push_back(preset("SOFT", "CFLM03", 1.0f, [](PresetParams& p) {
    p.grainAmount = 0.2f;
    p.grainSize = 0;
    p.smearIntensity = 0.25f;
    p.smearRadius = 5.0f;
  }));
  // A test rebuilds this preset field by field and compares the whole result, so a field added
  // here must be added there too.
  out.push_back(preset("Mood", "MW03", 1.0f, [](PresetParams& p) {
    p.skinTone = 0.005f;
    p.vibrance = -0.3f;
  }));
  out.push_back(preset("Moss", "BW01", 1.0f, [](PresetParams& p) {
    p.grainAmount = 1.0f;
    p.grainSize = 0;
    // With no radius given, the smear uses the default of 10, where Kodak asks for 15 and SOFT for
    // 5.
    p.smearIntensity = 0.4f;
    // Paper intensity defaults to 0, unlike the other textures, so choosing a paper without an
    // intensity would leave it at 0. Each preset here that picks a paper sets both.
    p.texturePaperID = 4;
    p.texturePaperIntensity = 0.7f;
    // The colour tone follows the same rule as paper: its intensity defaults to 0, so the ID and
    // the intensity are set as a pair.
    p.colorToneID = 1;
    p.colorToneIntensity = 0.3f;
  }));
  return out;
}

std::vector<LightweightPreset> PresetsLight::filmPresets() {
  std::vector<LightweightPreset> out;
  out.push_back(preset("ESPIA", "FLM02", 1.0f, [](PresetParams& p) {
    p.contrast = 1.005f;
    p.grainAmount = 0.9f;
    p.highlight = 0.8f;
    p.shadow = 0.1f;
    p.sharpen = 0.15f;
    p.vibrance = -0.2f;
    p.texturePaperID = 3;
    p.texturePaperIntensity = 0.4f;
    p.texturePaperRotation = 3;
    // Position preset -1 marks a custom position, so the centre passed here, about 0.118 and
    // 0.814, is what places this layer. The other built-in layers use a numbered position and pass
    // 0.5 for both coordinates.
    p.textLayers = {
        layer("'99 1 01", "analog", "#DD1000FF", 3, -1, 1, 4.712389f, 0.11757877f, 0.8138629f)};
  }));
  out.push_back(preset("800Z", "CFLM03", 1.0f, [](PresetParams& p) {
    p.cromatic = 2.0f;
    p.grainAmount = 0.5f;
    p.grainColor = 1;
    p.grainSize = 0;
    p.smearIntensity = 0.1f;
    p.textureDigitalID = 4;
    p.textureDigitalIntensity = 0.5f;
    p.textureEdgeID = 4;
    p.textureEdgeInset = 0.1f;
    p.textureLightID = 8;
    p.textureLightIntensity = 0.9f;
    p.textureLightRotation = 1;
  }));
  out.push_back(preset("400S", "CFLM02", 1.0f, [](PresetParams& p) {
    p.grainAmount = 1.0f;
    p.grainSize = 0;
    p.textureDustID = 4;
    p.textureDustIntensity = 0.7f;
    p.textureEdgeID = 8;
    p.textureEdgeInset = 0.1f;
    p.textureLightID = 5;
    p.textureLightIntensity = 0.7f;
    p.texturePaperID = 4;
    p.texturePaperIntensity = 0.9f;
    // This is the one built-in preset that turns its edge texture. Dust is left out of the
    // rotations and keeps the default, while light and paper are both set to 3.
    p.textureEdgeRotation = 1;
    p.textureLightRotation = 3;
    p.texturePaperRotation = 3;
    p.colorToneID = 4;
    p.colorToneIntensity = 0.5f;
  }));
  out.push_back(preset("Instant I", "VI02", 0.8f, [](PresetParams& p) {
    p.brightness = 0.5f;
    p.contrast = 0.995f;
    p.cromatic = 5.0f;
    p.filmBlur = 0.5f;
    p.grainAmount = 0.75f;
    p.grainColor = 1;
    p.grainSize = 0;
    p.loRes = 2.0f;
    p.vibrance = -0.1f;
    p.vignette = 0.3f;
    p.textureEdgeID = 9;
    p.textureEdgeInset = 0.1f;
    p.colorToneID = 4;
    p.colorToneIntensity = 0.75f;
    p.textLayers = {layer("add your note here", "letter", "#FFFFFFFF", 2, 3, 1, 0, 0.5f, 0.5f)};
  }));
  out.push_back(preset("Instant II", "VI02", 1.0f, [](PresetParams& p) {
    p.brightness = 0.5f;
    p.contrast = 0.995f;
    p.cromatic = 5.0f;
    p.filmBlur = 1.0f;
    p.grainAmount = 0.75f;
    p.grainColor = 1;
    p.grainSize = 0;
    p.loRes = 2.0f;
    p.tint = 2.0f;
    p.vibrance = -0.1f;
    p.vignette = 0.3f;
    // White balance is an absolute value with a default of 6500, not an offset: this is 300 below
    // it, and Coldak at 5500 is 1000 below.
    p.whiteBalance = 6200.0f;
    p.textureEdgeID = 9;
    p.textureEdgeInset = 0.1f;
    p.colorToneID = 2;
    p.colorToneIntensity = 0.75f;
    p.textLayers = {layer("add your note here", "letter", "#FFFFFFFF", 2, 3, 1, 0, 0.5f, 0.5f)};
  }));
  out.push_back(preset("Instant III", "BW04", 1.0f, [](PresetParams& p) {
    p.grainAmount = 0.8f;
    // The one preset with a grain size above the default of 1.
    p.grainSize = 2;
    p.textureEdgeID = 10;
    p.textureEdgeInset = 0.3f;
    p.textureLightID = 5;
    p.textureLightIntensity = 0.75f;
    p.texturePaperID = 8;
    p.texturePaperIntensity = 0.5f;
    p.textureLightRotation = 1;
    p.colorToneID = 3;
    p.colorToneIntensity = 0.1f;
    // The square brackets are part of the stored text, and a test compares the string exactly.
    p.textLayers = {layer("[ADD TEXT HERE]", "letter", "#FFFFFFFF", 0, 6, 1, 0, 0.5f, 0.5f)};
  }));
  // Sets textures alone, so grain, blur and tone fields keep their defaults. TMAX and Cover start
  // from the same look but add grain.
  out.push_back(preset("Charcoal", "BW08", 1.0f, [](PresetParams& p) {
    p.textureDustID = 6;
    p.textureDustIntensity = 0.2f;
    p.textureEdgeID = 6;
    p.textureEdgeInset = 0.1f;
    p.textureLightID = 6;
    p.textureLightIntensity = 0.7f;
    p.textureDustRotation = 2;
    p.textureLightRotation = 1;
  }));
  out.push_back(preset("Coldak", "CFLM04", 1.0f, [](PresetParams& p) {
    p.filmBlur = 2.0f;
    p.grainAmount = 0.7f;
    p.grainColor = 1;
    p.grainSize = 0;
    p.vibrance = -0.3f;
    p.whiteBalance = 5500.0f;
  }));
  out.push_back(preset("Analog", "FLM02", 1.0f, [](PresetParams& p) {
    p.brightness = 0.3f;
    p.filmBlur = 0.5f;
    p.focus = 0.5f;
    p.grainAmount = 1.0f;
    p.grainSize = 0;
  }));
  out.push_back(preset("TMAX", "BW08", 1.0f, [](PresetParams& p) {
    p.filmBlur = 0.5f;
    p.grainAmount = 1.0f;
    p.grainSize = 0;
  }));
  return out;
}

std::vector<LightweightPreset> PresetsLight::expressivePresets() {
  std::vector<LightweightPreset> out;
  out.push_back(preset("Messy", "BW01", 1.0f, [](PresetParams& p) {
    p.filmBlur = 5.0f;
    p.grainAmount = 0.75f;
    p.grainColor = 1;
    p.loRes = 5.0f;
    p.motionRadius = 5.0f;
    // No dust intensity is given, so the default of 1 applies and the texture is at full strength.
    // Leaving out the intensity works for dust, light and digital textures, but not for paper.
    p.textureDustID = 3;
    p.texturePaperID = 3;
    p.texturePaperIntensity = 1.0f;
  }));
  out.push_back(preset("Clay", "BW06", 1.0f, [](PresetParams& p) {
    p.grainAmount = 0.3f;
    p.grainColor = 1;
    p.textureDustID = 4;
    p.textureDustIntensity = 0.8f;
    // Without an edge inset the default stays in force. Cover does the same, while the other
    // presets with an edge texture set one.
    p.textureEdgeID = 6;
    p.textureLightID = 6;
    p.textureLightIntensity = 0.8f;
    p.texturePaperID = 8;
    p.texturePaperIntensity = 0.8f;
    p.textureLightRotation = 2;
  }));
  out.push_back(preset("WTF", "BW01", 1.0f, [](PresetParams& p) {
    // The one preset that sets a motion angle. Its radius of 75 compares with 5 in Messy and
    // MISPRINT. Neither motion value survives a trip through the link query.
    p.motionAngle = 1.0f;
    p.motionRadius = 75.0f;
    p.textureDustID = 4;
    p.textureLightID = 4;
    p.texturePaperID = 8;
    p.texturePaperIntensity = 1.0f;
  }));
  out.push_back(preset("LUCID", "BR04", 1.0f, [](PresetParams& p) {
    p.contrast = 1.03f;
    p.cromatic = 10.0f;
    p.highlight = 0.8f;
    p.sharpen = 0.5f;
    // LUCID is the one preset that uses all five texture kinds at once. Digital and light have no
    // intensity here and so run at the default of 1.
    p.textureDigitalID = 7;
    p.textureDustID = 4;
    p.textureDustIntensity = 0.7f;
    p.textureEdgeID = 5;
    p.textureEdgeInset = 0.2f;
    p.textureLightID = 4;
    p.texturePaperID = 9;
    p.texturePaperIntensity = 1.0f;
    p.textureDigitalRotation = 2;
    p.colorToneID = 2;
    p.colorToneIntensity = 0.7f;
  }));
  return out;
}

std::vector<LightweightPreset> PresetsLight::digitalPresets() {
  std::vector<LightweightPreset> out;
  out.push_back(preset("2000s", "VI01", 0.6f, [](PresetParams& p) {
    p.contrast = 0.97f;
    p.filmBlur = 0.3f;
    p.focus = 0.2f;
    p.grainAmount = 0.6f;
    p.grainColor = 1;
    p.grainSize = 0;
    p.loRes = 5.0f;
    p.saturation = 1.06f;
  }));
  // Shares seven values with 2000s, from contrast to loRes, and then adds a tint and a digital
  // texture in place of the saturation change.
  out.push_back(preset("Digicam", "VI06", 1.0f, [](PresetParams& p) {
    p.contrast = 0.97f;
    p.filmBlur = 0.3f;
    p.focus = 0.2f;
    p.grainAmount = 0.6f;
    p.grainColor = 1;
    p.grainSize = 0;
    p.loRes = 5.0f;
    p.tint = 20.0f;
    p.textureDigitalID = 4;
    p.textureDigitalIntensity = 0.75f;
  }));
  out.push_back(preset("REC", "CFLM02", 1.0f, [](PresetParams& p) {
    p.cromatic = 10.0f;
    p.filmBlur = 1.0f;
    p.grainAmount = 0.5f;
    p.highlight = 0.95f;
    p.loRes = 5.0f;
    p.shadow = 0.15f;
    p.sharpen = 0.2f;
    p.vignette = 0.3f;
    p.textureDigitalID = 6;
    p.texturePaperID = 9;
    p.texturePaperIntensity = 1.0f;
    p.colorToneID = 4;
    p.colorToneIntensity = 0.75f;
    // The one built-in layer with size preset 2; the others use 1.
    p.textLayers = {layer("REC", "digital", "#FFFFFFFF", 0, 2, 2, 0, 0.5f, 0.5f)};
  }));
  out.push_back(preset("DISPLAY", "BR03", 1.0f, [](PresetParams& p) {
    p.brightness = 0.3f;
    p.contrast = 1.005f;
    p.cromatic = 10.0f;
    p.filmBlur = 1.0f;
    p.loRes = 3.0f;
    p.sharpen = 0.2f;
    p.vignette = 0.4f;
    p.textureDigitalID = 5;
    p.textureDigitalIntensity = 0.75f;
    p.textureDigitalRotation = 2;
    p.colorToneID = 4;
    p.colorToneIntensity = 0.7f;
  }));
  out.push_back(preset("OUTPUT", "FLM02", 0.8f, [](PresetParams& p) {
    p.smearIntensity = 0.5f;
    p.smearRadius = 5.0f;
    // The same digital texture as in Digicam, but at the default intensity of 1 instead of 0.75.
    p.textureDigitalID = 4;
  }));
  return out;
}

std::vector<LightweightPreset> PresetsLight::printPresets() {
  std::vector<LightweightPreset> out;
  out.push_back(preset("Issue", "BW02", 1.0f, [](PresetParams& p) {
    p.contrast = 1.02f;
    p.grainAmount = 0.5f;
    p.grainColor = 1;
    p.highlight = 0.8f;
    p.sharpen = 0.3f;
    p.texturePaperID = 4;
    p.texturePaperIntensity = 0.8f;
  }));
  out.push_back(preset("MISPRINT", "BW04", 1.0f, [](PresetParams& p) {
    p.contrast = 1.05f;
    p.grainAmount = 1.0f;
    p.loRes = 2.0f;
    p.motionRadius = 5.0f;
    p.shadow = 0.5f;
    p.vignette = 0.3f;
    p.textureDustID = 6;
    p.textureEdgeID = 6;
    p.textureEdgeInset = 0.1f;
    p.textureLightID = 5;
    p.textureLightIntensity = 0.75f;
    p.texturePaperID = 8;
    p.texturePaperIntensity = 1.0f;
    p.textureLightRotation = 1;
  }));
  out.push_back(preset("Press I", "CFLM06", 1.0f, [](PresetParams& p) {
    p.filmBlur = 2.5f;
    p.grainAmount = 0.7f;
    p.grainSize = 0;
    p.highlight = 0.95f;
    p.sharpen = 0.15f;
    p.vibrance = 0.1f;
    p.textureDigitalID = 4;
    p.textureDigitalIntensity = 0.8f;
    p.textureDustID = 4;
    p.textureDustIntensity = 0.5f;
    p.texturePaperID = 9;
    p.texturePaperIntensity = 0.5f;
  }));
  out.push_back(preset("Press II", "FLM02", 1.0f, [](PresetParams& p) {
    p.contrast = 1.02f;
    p.focus = 0.5f;
    p.grainAmount = 0.5f;
    p.grainColor = 1;
    p.grainSize = 0;
    p.saturation = 0.9f;
    p.shadow = 0.3f;
    p.sharpen = 0.2f;
    p.textureDigitalID = 4;
    p.texturePaperID = 9;
    p.texturePaperIntensity = 0.5f;
  }));
  out.push_back(preset("Gloss", "FLM06", 1.0f, [](PresetParams& p) {
    p.brightness = 0.2f;
    // Zero is a deliberate setting and not an omission, and a test checks it by this preset's
    // position in the list. The other presets that set saturation stay near 1, at 1.06 and 0.9.
    p.saturation = 0.0f;
    p.shadow = 0.4f;
    p.sharpen = 0.15f;
    p.textureEdgeID = 2;
    p.textureEdgeInset = 0.1f;
    p.texturePaperID = 9;
    p.texturePaperIntensity = 0.7f;
  }));
  out.push_back(preset("Cover", "BW08", 1.0f, [](PresetParams& p) {
    p.contrast = 1.07f;
    p.focus = 0.2f;
    p.grainAmount = 1.0f;
    p.grainColor = 1;
    p.loRes = 4.0f;
    p.textureDustID = 5;
    p.textureEdgeID = 6;
    p.texturePaperID = 9;
    p.texturePaperIntensity = 1.0f;
    p.textureDustRotation = 3;
  }));
  return out;
}

}  // namespace mirvok
