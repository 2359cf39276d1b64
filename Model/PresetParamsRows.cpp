// Conversions of stored edit rows into PresetParams and TextLayerModel, and saved rows into light
// presets.
#include "Model/EditRowFields.h"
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

using namespace row_fields;

// Absent attributes get fallbacks. An absent id gives a new UUID on each call and an absent
// createdAt gives the current time, so two conversions of such a row differ in these fields.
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

// Keeps the order of the input and dereferences each pointer, so the list must hold no null
// entries. Sorting is left to the caller.
std::vector<TextLayerModel> textLayerModels(
    const std::vector<std::shared_ptr<TextLayer>>& fromEntities) {
  std::vector<TextLayerModel> layers;
  layers.reserve(fromEntities.size());
  for (const auto& entity : fromEntities) layers.push_back(TextLayerModel::fromEntity(*entity));
  return layers;
}

// Starts from a default record and overwrites what the field tables list, so video-only fields
// keep their defaults.
PresetParams PresetParams::fromKivPreset(const KivPreset& row) {
  PresetParams p;
  p.selectedFilter = row.filter().value_or("NO FILTER");
  auto entities = row.textLayers();
  if (!entities.empty()) {
    p.textLayers = textLayerModels(entities);
    sortTextLayersByZIndex(p.textLayers);
  } else {
    // The older single-text attributes count only when the row has no layer rows; with both
    // present, the layer rows win.
    p.textLayers = KivPresetCore::legacyTextLayers(row);
  }
  readFields(row, kSharedFloats, p);
  readFields(row, kPhotoFloats, p);
  readFields(row, kSharedInts, p);
  readFields(row, kPhotoInts, p);
  // Without an HSL row the HSL fields keep the record's defaults.
  if (auto hsl = row.hsl()) readFields(*hsl, kHSLFloats, p);
  return p;
}

// Here the HSL values are read from the row itself, not from a related row, and textLayers stays
// empty.
PresetParams PresetParams::fromVideoPreset(const MirvokVideoPreset& row) {
  PresetParams p;
  p.selectedFilter = row.selectedFilterId().value_or("NO FILTER");
  readFields(row, kSharedFloats, p);
  readFields(row, kVideoFloats, p);
  readFields(row, kSharedInts, p);
  readFields(row, kVideoInts, p);
  readFields(row, kHSLFloats, p);
  return p;
}

// Only an absent name becomes "Edit"; an empty stored name is kept. The result follows the order
// of fetch, carries no thumbnail and leaves the catalog ID unset, even for a row that has one.
std::vector<LightweightPreset> PresetsLight::savedPresets(
    const std::function<std::vector<std::shared_ptr<KivPreset>>()>& fetch) {
  std::vector<LightweightPreset> presets;
  for (const auto& row : fetch())
    presets.push_back({row->presetName().value_or("Edit"), nullptr,
                       PresetParams::fromKivPreset(*row), row->objectID(), std::nullopt});
  return presets;
}

// Follows the same rules as the photo version, with fromVideoPreset as the conversion.
std::vector<LightweightPreset> VideoPresetsLight::savedPresets(
    const std::function<std::vector<std::shared_ptr<MirvokVideoPreset>>()>& fetch) {
  std::vector<LightweightPreset> presets;
  for (const auto& row : fetch())
    presets.push_back({row->presetName().value_or("Edit"), nullptr,
                       PresetParams::fromVideoPreset(*row), row->objectID(), std::nullopt});
  return presets;
}

}  // namespace mirvok
