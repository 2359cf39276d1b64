/*
 * Connects the SavedEditsStoring interface to the shared SavedEditsStore and to the collection
 * screens. The adapter has no fields: its data calls look the store up afresh and forward to it,
 * its present calls go to the free functions of the same names, and its cell calls wrap the card
 * structs as views. On the way it turns the store's folder objects and outcomes into the plain
 * ids, names and results of the interface. installCollections registers one adapter, then the two
 * factories for the save-edit rows, and has to run before anything asks for the installed gate.
 */
#include "collections/CollectionsInstalls.h"

#include "catalog/SavedEditsStoring.h"
#include "collections/CollectionCells.h"
#include "collections/ExportSaveEditRow.h"
#include "collections/ManageCollectionsActions.h"
#include "collections/ManageCollectionsView.h"
#include "collections/SaveToCollectionSheet.h"
#include "collections/SavedEditsStore.h"

namespace mirvok {
namespace {

// The shared store as the catalog and its hosts see it.
class SharedSavedEdits final : public SavedEditsStoring {
 public:
  // The store is asked for inside the call rather than kept in a field, so constructing and
  // installing the adapter doesn't create it.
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
    // Callers get ids instead of the store's folder objects, and come back with an id to `folder`,
    // `presets` or `editCount`.
    for (const auto& f : SavedEditsStore::shared()->fetchFolders()) out.push_back(f->objectID());
    return out;
  }
  bool isCatalogEditSaved(const std::string& catalogID, EditMedia media) override {
    return SavedEditsStore::shared()->isCatalogEditSaved(catalogID, media);
  }
  void presentSaveToCollection(const SaveEditRequest& request, std::shared_ptr<EditsHost> host,
                               bool showsToast,
                               std::function<void(const SaveSheetResult&)> onFinish) override {
    // The mirvok:: prefix is needed: inside the class the plain name finds this method and hides
    // the free function. The other present calls below do the same.
    mirvok::presentSaveToCollection(
        request, std::move(host), showsToast,
        [onFinish = std::move(onFinish)](const SavedEditsStore::Outcome& outcome,
                                         const std::optional<std::string>& message) {
          // An empty callback is allowed; the sheet still runs and its outcome is dropped.
          if (!onFinish) return;
          using Kind = SavedEditsStore::Outcome::Kind;
          SaveSheetResult result;
          // Translates the store's outcome into the interface's own enum, so that callers needn't
          // include the store. Anything other than saved, removed or failed is reported as
          // unchanged, and a new outcome kind would be too until it gets a case here.
          result.kind = outcome.kind == Kind::saved     ? SaveSheetResult::Kind::saved
                        : outcome.kind == Kind::removed ? SaveSheetResult::Kind::removed
                        : outcome.kind == Kind::failed  ? SaveSheetResult::Kind::failed
                                                        : SaveSheetResult::Kind::unchanged;
          // Copies through iterators, so the two id containers needn't have the same type.
          result.folderIDs.assign(outcome.folderIDs.begin(), outcome.folderIDs.end());
          result.message = message;
          onFinish(result);
        });
  }
  void presentManageCollections(std::shared_ptr<EditsHost> host) override {
    mirvok::presentManageCollections(std::move(host));
  }
  // The id is looked up again on each call, because a folder may have been deleted since the
  // caller got it. Such an id gives an empty list, just as a folder without edits does, so callers
  // can't tell the two apart.
  std::vector<LightweightPreset> presets(const cd::ManagedObjectID& folder,
                                         EditMedia media) override {
    const auto store = SavedEditsStore::shared();
    const auto f = store->folder(folder);
    return f ? store->presets(*f, media) : std::vector<LightweightPreset>{};
  }
  int64_t allSavedCount(EditMedia media) override {
    return SavedEditsStore::shared()->allSavedCount(media);
  }
  std::vector<Folder> nonEmptyFolders(EditMedia media) override {
    std::vector<Folder> out;
    for (const auto& f : SavedEditsStore::shared()->nonEmptyFolders(media))
      out.push_back({f->objectID(), f->name().value_or("")});
    return out;
  }
  // Unlike `presets` and `editCount`, this tells a missing folder from an empty one: it returns
  // nullopt.
  std::optional<Folder> folder(const cd::ManagedObjectID& id) override {
    const auto f = SavedEditsStore::shared()->folder(id);
    if (!f) return std::nullopt;
    return Folder{f->objectID(), f->name().value_or("")};
  }
  int64_t editCount(const cd::ManagedObjectID& folder, EditMedia media) override {
    const auto store = SavedEditsStore::shared();
    const auto f = store->folder(folder);
    return f ? store->editCount(*f, media) : 0;
  }
  // Hands out the store itself as the observable, so an observer sees its changes without a relay
  // in between.
  std::shared_ptr<sui::ObservableObject> changes() override { return SavedEditsStore::shared(); }
  void presentRemoveFromCollectionAlert(const LightweightPreset& preset, EditMedia media,
                                        const cd::ManagedObjectID& collection,
                                        MessageHandler onMessage) override {
    // When the collection can't be found, no alert appears and `onMessage` isn't called. A caller
    // mustn't wait for it.
    if (const auto f = SavedEditsStore::shared()->folder(collection))
      mirvok::presentRemoveFromCollectionAlert(preset, media, f, std::move(onMessage));
  }
  void presentRemoveSavedEditAlert(const LightweightPreset& preset,
                                   MessageHandler onConfirm) override {
    mirvok::presentRemoveSavedEditAlert(preset, std::move(onConfirm));
  }
  void presentRenameSavedEditAlert(const LightweightPreset& preset, std::shared_ptr<EditsHost> host,
                                   MessageHandler onDone) override {
    mirvok::presentRenameSavedEditAlert(preset, host, std::move(onDone));
  }
  void presentUpdateSavedEditAlert(const LightweightPreset& preset, std::shared_ptr<EditsHost> host,
                                   MessageHandler onDone) override {
    mirvok::presentUpdateSavedEditAlert(preset, host, std::move(onDone));
  }
  void presentShareEditSheet(const LightweightPreset& preset, EditMedia media) override {
    mirvok::presentShareEditSheet(preset, media);
  }
  sui::AnyView collectionCell(const std::string& name, const std::vector<CellImage>& images,
                              bool isSelected) override {
    // The values are matched by position, so they have to follow the field order of
    // EditCollectionCellView: name, images, isSelected.
    return EditCollectionCellView{name, images, isSelected};
  }
  sui::AnyView dashedCollectionCell(const std::string& title) override {
    return DashedCollectionCellView{title};
  }
  sui::AnyView backCell() override { return EditsBackCellView{}; }
  sui::AnyView collectionsSectionLabel() override { return CollectionsSectionLabel{}; }
  sui::AnyView menuDots() override { return SettingsDotsView{}; }
};

}  // namespace

void installCollections() {
  SavedEditsStoring::install(std::make_shared<SharedSavedEdits>());
  // The export sheet's rows are registered as functions and made when asked for; photo and video
  // have separate ones.
  SaveEditRowModel::installFactory(makeExportSaveEditRow);
  SaveEditRowModel::installVideoFactory(makeVideoSaveEditRow);
}

}  // namespace mirvok
