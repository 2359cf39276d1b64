#include "Model/KivPresetCore.h"

#include "Model/KivPreset.h"
#include "Model/PresetParams.h"
#include "Model/StoreEnvironment.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"

namespace mirvok {
namespace {

bool isSpaceOrNewline(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && isSpaceOrNewline(s[b])) ++b;
  while (e > b && isSpaceOrNewline(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::vector<std::shared_ptr<KivPreset>> fetchNewestFirst(std::optional<cd::Predicate> predicate) {
  cd::FetchRequest request = KivPreset::fetchRequest();
  request.predicate = std::move(predicate);
  request.sortDescriptors.emplace_back("created_at", false);
  try {
    return StoreEnvironment::viewContext()->fetch<KivPreset>(request);
  } catch (const fnd::Error& e) {
    fnd::print("KivPreset fetch failed: " + std::string(e.what()));
    return {};
  }
}

}  // namespace

std::vector<std::shared_ptr<KivPreset>> KivPresetCore::fetchOwnPresets() {
  return fetchNewestFirst(cd::Predicate::orPredicate(
      {cd::Predicate::format("source == %@", "own"), cd::Predicate::parse("source == nil")}));
}

std::vector<std::shared_ptr<KivPreset>> KivPresetCore::fetchLinkPresets() {
  return fetchNewestFirst(cd::Predicate::format("source == %@", "link"));
}

std::vector<std::shared_ptr<KivPreset>> KivPresetCore::fetchAllPresets() {
  return fetchNewestFirst(std::nullopt);
}

std::optional<cd::ManagedObjectID> KivPresetCore::savePreset(const PresetParams& editor,
                                                             const std::string& name,
                                                             const std::string& source) {
  auto context = StoreEnvironment::viewContext();
  auto preset = KivPreset::make(context);
  preset->setPresetName(name);
  preset->setCreated_at(fnd::Date::now());
  preset->setSource(source);
  preset->applyEdit(editor);
  preset->setTextOverlay("");
  preset->setTextPosition(0);
  preset->setTextStyle("none");
  preset->setTextColor(0);
  preset->setTextSize(1);
  if (!saveViewContextOrRollBack("Could not save. ", ", ")) return std::nullopt;
  if (auto analytics = StoreEnvironment::analytics()) analytics->logPresetSaved(editor);
  return preset->objectID();
}

bool KivPresetCore::updatePreset(const std::shared_ptr<KivPreset>& preset,
                                 const PresetParams& editor) {
  preset->applyEdit(editor);
  if (!saveViewContextOrRollBack("Could not update. ", ", ")) return false;
  fnd::print("KivPreset updated successfully!");
  return true;
}

bool KivPresetCore::renamePreset(const std::shared_ptr<KivPreset>& preset, const std::string& to) {
  preset->setPresetName(to);
  if (!saveViewContextOrRollBack("Error : ", " ")) return false;
  fnd::print("KivPreset renamed successfully!");
  return true;
}

bool KivPresetCore::setSource(const std::shared_ptr<KivPreset>& preset, const std::string& to) {
  preset->setSource(to);
  if (!saveViewContextOrRollBack("Error : ", " ")) return false;
  fnd::print("KivPreset source changed to " + to + "!");
  return true;
}

bool KivPresetCore::deletePreset(const std::shared_ptr<KivPreset>& preset) {
  StoreEnvironment::viewContext()->deleteObject(preset);
  if (!saveViewContextOrRollBack("Error : ", " ")) return false;
  fnd::print("KivPreset deleted successfully!");
  return true;
}

std::shared_ptr<KivPreset> KivPresetCore::preset(const cd::ManagedObjectID& withID) {
  try {
    auto object = std::dynamic_pointer_cast<KivPreset>(
        StoreEnvironment::viewContext()->existingObject(withID));
    if (!object || object->isDeleted()) return nullptr;
    return object;
  } catch (const fnd::Error&) {
    return nullptr;
  }
}

void KivPresetCore::clearLegacyThumbnailsOnce() {
  constexpr const char* kKey = "clearedLegacyPresetThumbnails";
  auto defaults = fnd::UserDefaults::standard();
  if (defaults->boolean(kKey)) return;
  auto context = StoreEnvironment::viewContext();
  size_t cleared = 0;
  try {
    cd::FetchRequest request = KivPreset::fetchRequest();
    request.predicate = cd::Predicate::parse("thumbnailImage != nil");
    auto presets = context->fetch<KivPreset>(request);
    for (const auto& preset : presets) preset->setThumbnailImage(std::nullopt);
    cleared = presets.size();
    if (context->hasChanges()) context->save();
  } catch (const fnd::Error& e) {
    fnd::print(storeErrorLine("KivPresetCore: clearing legacy thumbnails failed. ", e));
    context->rollback();
    return;
  }
  defaults->set(kKey, true);
  fnd::print("KivPresetCore: cleared " + std::to_string(cleared) + " legacy thumbnails");
}

std::vector<TextLayerModel> KivPresetCore::legacyTextLayers(const KivPreset& preset) {
  std::string text = trimmed(preset.textOverlay().value_or(""));
  if (text.empty()) return {};
  TextLayerModel layer;
  layer.text = text;
  layer.styleId = preset.textStyle().value_or("none");
  layer.colorHex = "#FFFFFFFF";
  layer.rotation = 0;
  layer.scale = 1;
  layer.centerX = 0.5;
  layer.centerY = 0.5;
  layer.zIndex = 0;
  layer.alignment = 1;
  layer.positionPreset = preset.textPosition();
  layer.sizePreset = preset.textSize();
  layer.colorPreset = preset.textColor();
  layer.createdAt = fnd::Date::now();
  return {layer};
}

}  // namespace mirvok
