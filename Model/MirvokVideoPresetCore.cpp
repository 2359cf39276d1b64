/*
 * Reads and changes saved video edits through the one view context of StoreEnvironment. The list
 * fetches share a helper that sorts by date and turns an error into an empty list. Each change is
 * made on the row first and then passed to saveViewContextOrRollBack, whose false result reaches
 * the caller as false or nullopt. Because a save covers the whole context, other pending changes
 * in it are saved along with the preset.
 */
#include "Model/MirvokVideoPresetCore.h"

#include "Model/MirvokVideoPreset.h"
#include "Model/StoreEnvironment.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Logger.h"

namespace mirvok {
namespace {

// With no predicate the request selects all presets. Callers cannot tell a failed fetch from an
// empty store by the result; only the printed message differs.
std::vector<std::shared_ptr<MirvokVideoPreset>> fetchNewestFirst(
    std::optional<cd::Predicate> predicate) {
  cd::FetchRequest request = MirvokVideoPreset::fetchRequest();
  request.predicate = std::move(predicate);
  request.sortDescriptors.emplace_back("created_at", false);
  try {
    return StoreEnvironment::viewContext()->fetch<MirvokVideoPreset>(request);
  } catch (const fnd::Error& e) {
    // An empty list, not the end of the program.
    fnd::print("Error " + std::string(e.what()));
    return {};
  }
}

}  // namespace

// Presets without a source count as own, so both nil and "own" are returned while "link" is not.
std::vector<std::shared_ptr<MirvokVideoPreset>> MirvokVideoPresetCore::fetchOwnPresets() {
  return fetchNewestFirst(cd::Predicate::orPredicate(
      {cd::Predicate::format("source == %@", "own"), cd::Predicate::parse("source == nil")}));
}

std::vector<std::shared_ptr<MirvokVideoPreset>> MirvokVideoPresetCore::fetchLinkPresets() {
  return fetchNewestFirst(cd::Predicate::format("source == %@", "link"));
}

std::vector<std::shared_ptr<MirvokVideoPreset>> MirvokVideoPresetCore::fetchAllPresets() {
  return fetchNewestFirst(std::nullopt);
}

void MirvokVideoPresetCore::writeParams(MirvokVideoPreset& preset, const PresetParams& params) {
  preset.applyEdit(params);
}

std::optional<cd::ManagedObjectID> MirvokVideoPresetCore::savePreset(const PresetParams& params,
                                                                     const std::string& name,
                                                                     const std::string& source) {
  auto preset = MirvokVideoPreset::make(StoreEnvironment::viewContext());
  preset->setPresetName(name);
  preset->setCreated_at(fnd::Date::now());
  preset->setSource(source);
  writeParams(*preset, params);
  if (!saveViewContextOrRollBack("Could not save MirvokVideoPreset. ", ", ")) return std::nullopt;
  // Read after the save because Core Data gives a new row its permanent ID only then; an ID taken
  // earlier would be temporary.
  return preset->objectID();
}

bool MirvokVideoPresetCore::updatePreset(const std::shared_ptr<MirvokVideoPreset>& preset,
                                         const PresetParams& params) {
  writeParams(*preset, params);
  if (!saveViewContextOrRollBack("Could not update MirvokVideoPreset. ", ", ")) return false;
  fnd::print("MirvokVideoPreset updated successfully!");
  return true;
}

bool MirvokVideoPresetCore::renamePreset(const std::shared_ptr<MirvokVideoPreset>& preset,
                                         const std::string& to) {
  preset->setPresetName(to);
  if (!saveViewContextOrRollBack("Error : ", " ")) return false;
  fnd::print("MirvokVideoPreset renamed successfully!");
  return true;
}

// Changing "own" to "link" moves the preset from the fetchOwnPresets list to the fetchLinkPresets
// list.
bool MirvokVideoPresetCore::setSource(const std::shared_ptr<MirvokVideoPreset>& preset,
                                      const std::string& to) {
  preset->setSource(to);
  if (!saveViewContextOrRollBack("Error : ", " ")) return false;
  fnd::print("MirvokVideoPreset source changed to " + to + "!");
  return true;
}

bool MirvokVideoPresetCore::deletePreset(const std::shared_ptr<MirvokVideoPreset>& preset) {
  StoreEnvironment::viewContext()->deleteObject(preset);
  if (!saveViewContextOrRollBack("Error : ", " ")) return false;
  fnd::print("MirvokVideoPreset deleted successfully!");
  return true;
}

std::shared_ptr<MirvokVideoPreset> MirvokVideoPresetCore::preset(
    const cd::ManagedObjectID& withID) {
  try {
    // The cast gives null when the ID belongs to another entity, such as a KivImage.
    auto object = std::dynamic_pointer_cast<MirvokVideoPreset>(
        StoreEnvironment::viewContext()->existingObject(withID));
    // A row deleted but not yet saved can still be found in the context, so it is reported as
    // missing here.
    if (!object || object->isDeleted()) return nullptr;
    return object;
  } catch (const fnd::Error&) {
    return nullptr;
  }
}

}  // namespace mirvok
