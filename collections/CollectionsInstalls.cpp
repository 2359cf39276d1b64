#include "collections/CollectionsInstalls.h"

#include "catalog/SavedEditsStoring.h"
#include "collections/ExportSaveEditRow.h"
#include "collections/SavedEditsStore.h"

namespace mirvok {
namespace {

// The shared store as the catalog and its hosts see it.
class SharedSavedEdits final : public SavedEditsStoring {
 public:
  std::optional<LightweightPreset> lightweightPreset(const std::string& uriString,
                                                     EditMedia media) override {
    return SavedEditsStore::shared()->lightweightPreset(uriString, media);
  }
  void recordCatalogEditSave(const std::string& editID) override {
    SavedEditsStore::shared()->recordCatalogEditSave(editID);
  }
  std::optional<cd::ManagedObjectID> savedObjectID(const std::string& catalogID,
                                                   EditMedia media) override {
    return SavedEditsStore::shared()->savedObjectID(catalogID, media);
  }
  std::optional<cd::ManagedObjectID> createCatalogPreset(const PresetParams& params,
                                                         const std::string& name,
                                                         const std::string& catalogID,
                                                         EditMedia media) override {
    return SavedEditsStore::shared()->createCatalogPreset(params, name, catalogID, media);
  }
  std::vector<LightweightPreset> allSavedPresets(EditMedia media) override {
    return SavedEditsStore::shared()->allSavedPresets(media);
  }
  std::vector<cd::ManagedObjectID> fetchFolders() override {
    std::vector<cd::ManagedObjectID> out;
    for (const auto& f : SavedEditsStore::shared()->fetchFolders()) out.push_back(f->objectID());
    return out;
  }
  std::vector<LightweightPreset> presets(const cd::ManagedObjectID& folder,
                                         EditMedia media) override {
    const auto store = SavedEditsStore::shared();
    const auto f = store->folder(folder);
    return f ? store->presets(*f, media) : std::vector<LightweightPreset>{};
  }
};

}  // namespace

void installCollections() {
  SavedEditsStoring::install(std::make_shared<SharedSavedEdits>());
  SaveEditRowModel::installFactory(makeExportSaveEditRow);
}

}  // namespace mirvok
