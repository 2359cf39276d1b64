// Conversions of stored edit rows into PresetParams and TextLayerModel, and saved rows into light
// presets.
#include "Model/HSL.h"
#include "Model/KivPreset.h"
#include "Model/KivPresetCore.h"
#include "Model/MirvokVideoPreset.h"
#include "Model/PresetParams.h"
#include "Model/PresetsLight.h"
#include "Model/TextLayer.h"
#include "Model/TextLayerModel.h"
#include "Model/VideoPresetsLight.h"

namespace mirvok {

TextLayerModel TextLayerModel::fromEntity(const TextLayer& entity) {
  TextLayerModel layer;
  layer.id = entity.id().value_or(fnd::UUID());
  layer.text = entity.text().value_or("");
  layer.styleId = entity.styleId().value_or("none");
  layer.colorHex = entity.colorHex().value_or("#FFFFFFFF");
  layer.rotation = entity.rotation();
  layer.scale = entity.scale();
  layer.centerX = entity.centerX();
  layer.centerY = entity.centerY();
  layer.zIndex = entity.zIndex();
  layer.alignment = entity.alignment();
  layer.positionPreset = entity.positionPreset();
  layer.sizePreset = entity.sizePreset();
  layer.colorPreset = entity.colorPreset();
  layer.createdAt = entity.createdAt().value_or(fnd::Date::now());
  return layer;
}

std::vector<TextLayerModel> textLayerModels(
    const std::vector<std::shared_ptr<TextLayer>>& fromEntities) {
  std::vector<TextLayerModel> layers;
  layers.reserve(fromEntities.size());
  for (const auto& entity : fromEntities) layers.push_back(TextLayerModel::fromEntity(*entity));
  return layers;
}

PresetParams PresetParams::fromKivPreset(const KivPreset& row) {
  PresetParams p;
  p.selectedFilter = row.filter().value_or("NO FILTER");
  p.filterIntensity = row.filterIntensity();
  auto entities = row.textLayers();
  if (!entities.empty()) {
    p.textLayers = textLayerModels(entities);
    sortTextLayersByZIndex(p.textLayers);
  } else {
    p.textLayers = KivPresetCore::legacyTextLayers(row);
  }
  p.brightness = row.brightness();
  p.contrast = row.contrast();
  p.cromatic = row.cromatic();
  p.filmBlur = row.filmBlur();
  p.focus = row.focus();
  p.grainAmount = row.grainAmount();
  p.highlight = row.highlight();
  p.loRes = row.loRes();
  p.motionAngle = row.motionAngle();
  p.motionRadius = row.motionRadius();
  p.saturation = row.saturation();
  p.shadow = row.shadow();
  p.sharpen = row.sharpen();
  p.skinTone = row.skinTone();
  p.smearIntensity = row.smearIntensity();
  p.smearRadius = row.smearRadius();
  p.halationAmount = row.halationAmount();
  p.halationSpread = row.halationSpread();
  p.shoulder = row.shoulder();
  p.straighten = row.straighten();
  p.tint = row.tint();
  p.vibrance = row.vibrance();
  p.vignette = row.vignette();
  p.whiteBalance = row.whiteBalance();
  p.grainColor = row.grainColor();
  p.grainSize = row.grainSize();
  p.textureDigitalID = row.textureDigitalID();
  p.textureDustID = row.textureDustID();
  p.textureEdgeID = row.textureEdgeID();
  p.textureLightID = row.textureLightID();
  p.texturePaperID = row.texturePaperID();
  p.textureDigitalIntensity = row.textureDigitalIntensity();
  p.textureDustIntensity = row.textureDustIntensity();
  p.textureLightIntensity = row.textureLightIntensity();
  p.texturePaperIntensity = row.texturePaperIntensity();
  p.textureEdgeInset = row.textureEdgeInset();
  p.textureDigitalRotation = row.textureDigitalRotation();
  p.textureDustRotation = row.textureDustRotation();
  p.textureEdgeRotation = row.textureEdgeRotation();
  p.textureLightRotation = row.textureLightRotation();
  p.texturePaperRotation = row.texturePaperRotation();
  p.colorToneID = row.colorToneID();
  p.colorToneIntensity = row.colorToneIntensity();
  p.videoChromaticID = row.chromaticID();
  if (auto hsl = row.hsl()) {
    p.hslRedHue = hsl->hslRedHue();
    p.hslOrangeHue = hsl->hslOrangeHue();
    p.hslYellowHue = hsl->hslYellowHue();
    p.hslGreenHue = hsl->hslGreenHue();
    p.hslAquaHue = hsl->hslAquaHue();
    p.hslBlueHue = hsl->hslBlueHue();
    p.hslPurpleHue = hsl->hslPurpleHue();
    p.hslMagentaHue = hsl->hslMagentaHue();
    p.hslRedLightness = hsl->hslRedLightness();
    p.hslOrangeLightness = hsl->hslOrangeLightness();
    p.hslYellowLightness = hsl->hslYellowLightness();
    p.hslGreenLightness = hsl->hslGreenLightness();
    p.hslAquaLightness = hsl->hslAquaLightness();
    p.hslBlueLightness = hsl->hslBlueLightness();
    p.hslPurpleLightness = hsl->hslPurpleLightness();
    p.hslMagentaLightness = hsl->hslMagentaLightness();
    p.hslRedSaturation = hsl->hslRedSaturation();
    p.hslOrangeSaturation = hsl->hslOrangeSaturation();
    p.hslYellowSaturation = hsl->hslYellowSaturation();
    p.hslGreenSaturation = hsl->hslGreenSaturation();
    p.hslAquaSaturation = hsl->hslAquaSaturation();
    p.hslBlueSaturation = hsl->hslBlueSaturation();
    p.hslPurpleSaturation = hsl->hslPurpleSaturation();
    p.hslMagentaSaturation = hsl->hslMagentaSaturation();
  }
  return p;
}

PresetParams PresetParams::fromVideoPreset(const MirvokVideoPreset& row) {
  PresetParams p;
  p.selectedFilter = row.selectedFilterId().value_or("NO FILTER");
  p.filterIntensity = row.filterIntensity();
  p.brightness = row.brightness();
  p.contrast = row.contrast();
  p.filmBlur = row.filmBlur();
  p.focus = row.focus();
  p.grainAmount = row.grainAmount();
  p.highlight = row.highlight();
  p.loRes = row.loRes();
  p.saturation = row.saturation();
  p.shadow = row.shadow();
  p.sharpen = row.sharpen();
  p.skinTone = row.skinTone();
  p.smearIntensity = row.smearIntensity();
  p.smearRadius = row.smearRadius();
  p.halationAmount = row.halationAmount();
  p.halationSpread = row.halationSpread();
  p.shoulder = row.shoulder();
  p.tint = row.tint();
  p.vibrance = row.vibrance();
  p.vignette = row.vignette();
  p.whiteBalance = row.whiteBalance();
  p.exposurePulseIntensity = row.exposurePulseIntensity();
  p.frameRateStep = row.frameRateStep();
  p.colorToneIntensity = row.colorToneIntensity();
  p.cromatic = row.chromatic();
  p.videoChromaticID = row.chromaticID();
  p.grainColor = row.grainColor();
  p.grainSize = row.grainSize();
  p.colorToneID = row.colorToneID();
  p.videoArchiveID = row.archiveID();
  p.videoDistortionID = row.distortionID();
  p.videoDisplayID = row.displayID();
  p.videoFrameID = row.frameID();
  p.videoArchiveIntensity = row.archiveIntensity();
  p.videoDistortionIntensity = row.distortionIntensity();
  p.videoDisplayIntensity = row.displayIntensity();
  p.videoEdgeInset = row.edgeInset();
  p.hslRedHue = row.hslRedHue();
  p.hslOrangeHue = row.hslOrangeHue();
  p.hslYellowHue = row.hslYellowHue();
  p.hslGreenHue = row.hslGreenHue();
  p.hslAquaHue = row.hslAquaHue();
  p.hslBlueHue = row.hslBlueHue();
  p.hslPurpleHue = row.hslPurpleHue();
  p.hslMagentaHue = row.hslMagentaHue();
  p.hslRedLightness = row.hslRedLightness();
  p.hslOrangeLightness = row.hslOrangeLightness();
  p.hslYellowLightness = row.hslYellowLightness();
  p.hslGreenLightness = row.hslGreenLightness();
  p.hslAquaLightness = row.hslAquaLightness();
  p.hslBlueLightness = row.hslBlueLightness();
  p.hslPurpleLightness = row.hslPurpleLightness();
  p.hslMagentaLightness = row.hslMagentaLightness();
  p.hslRedSaturation = row.hslRedSaturation();
  p.hslOrangeSaturation = row.hslOrangeSaturation();
  p.hslYellowSaturation = row.hslYellowSaturation();
  p.hslGreenSaturation = row.hslGreenSaturation();
  p.hslAquaSaturation = row.hslAquaSaturation();
  p.hslBlueSaturation = row.hslBlueSaturation();
  p.hslPurpleSaturation = row.hslPurpleSaturation();
  p.hslMagentaSaturation = row.hslMagentaSaturation();
  return p;
}

std::vector<LightweightPreset> PresetsLight::savedPresets(
    const std::function<std::vector<std::shared_ptr<KivPreset>>()>& fetch) {
  std::vector<LightweightPreset> presets;
  for (const auto& row : fetch())
    presets.push_back({row->presetName().value_or("Edit"), nullptr,
                       PresetParams::fromKivPreset(*row), row->objectID(), std::nullopt});
  return presets;
}

std::vector<LightweightPreset> VideoPresetsLight::savedPresets(
    const std::function<std::vector<std::shared_ptr<MirvokVideoPreset>>()>& fetch) {
  std::vector<LightweightPreset> presets;
  for (const auto& row : fetch())
    presets.push_back({row->presetName().value_or("Edit"), nullptr,
                       PresetParams::fromVideoPreset(*row), row->objectID(), std::nullopt});
  return presets;
}

}  // namespace mirvok
