#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/LightweightPreset.h"
#include "catalog/CatalogRecords.h"
#include "platform/combine/ObservableObject.h"
#include "platform/coredata/ManagedObjectID.h"
#include "platform/swiftui/AnyView.h"
#include "platform/uikit/Image.h"

namespace mirvok {

class EditsHost;

// A request to save the open edit under a name, linked to a catalog edit when it is one.
struct SaveEditRequest {
  std::string name;
  EditMedia media = EditMedia::photo;
  std::optional<std::string> catalogID;
  // The saved edit that already records this catalog edit.
  std::optional<cd::ManagedObjectID> objectID;
  // Stores the edit; nothing when it could not be stored.
  std::function<std::optional<cd::ManagedObjectID>()> create;
};

// How the save-to-collection sheet ended: saved into `folderIDs` (none: ALL SAVED only),
// removed, left as it was, or not written; with the message it showed, if any.
struct SaveSheetResult {
  enum class Kind { saved, removed, unchanged, failed };
  Kind kind = Kind::unchanged;
  std::vector<cd::ManagedObjectID> folderIDs;
  std::optional<std::string> message;
};

// The saved-edits calls the catalog and its hosts make. The saved-edits store installs the
// app's; until then none is saved and nothing is recorded.
class SavedEditsStoring {
 public:
  virtual ~SavedEditsStoring() = default;

  virtual std::optional<LightweightPreset> lightweightPreset(const std::string& uriString,
                                                             EditMedia media) {
    (void)uriString, (void)media;
    return std::nullopt;
  }
  // One use of a catalog edit (saved or exported unchanged).
  virtual void recordCatalogEditSave(const std::string& editID) { (void)editID; }
  virtual std::optional<cd::ManagedObjectID> savedObjectID(const std::string& catalogID,
                                                           EditMedia media) {
    (void)catalogID, (void)media;
    return std::nullopt;
  }
  virtual std::optional<cd::ManagedObjectID> createCatalogPreset(const PresetParams& params,
                                                                 const std::string& name,
                                                                 const std::string& catalogID,
                                                                 EditMedia media) {
    (void)params, (void)name, (void)catalogID, (void)media;
    return std::nullopt;
  }
  // Every saved edit of the media, then each collection's, in the store's order.
  virtual std::vector<LightweightPreset> allSavedPresets(EditMedia media) {
    (void)media;
    return {};
  }
  virtual std::vector<cd::ManagedObjectID> fetchFolders() { return {}; }
  virtual std::vector<LightweightPreset> presets(const cd::ManagedObjectID& folder,
                                                 EditMedia media) {
    (void)folder, (void)media;
    return {};
  }

  virtual bool isCatalogEditSaved(const std::string& catalogID, EditMedia media) {
    (void)catalogID, (void)media;
    return false;
  }
  // The save-to-collection sheet over the top-most screen; `onFinish` runs once it is down
  // (not when it is swiped away). With `showsToast` the message is also shown full-window.
  virtual void presentSaveToCollection(const SaveEditRequest& request,
                                       std::shared_ptr<EditsHost> host, bool showsToast,
                                       std::function<void(const SaveSheetResult&)> onFinish) {
    (void)request, (void)host, (void)showsToast, (void)onFinish;
  }
  // The manage-collections screen for the host's media, full screen.
  virtual void presentManageCollections(std::shared_ptr<EditsHost> host) { (void)host; }

  // What the EDITS tab's saved row reads.
  struct Folder {
    cd::ManagedObjectID id;
    std::string name;
  };
  virtual int64_t allSavedCount(EditMedia media) {
    (void)media;
    return 0;
  }
  // The collections holding edits of the media, in the user's order.
  virtual std::vector<Folder> nonEmptyFolders(EditMedia media) {
    (void)media;
    return {};
  }
  // A collection by id; none once it is gone.
  virtual std::optional<Folder> folder(const cd::ManagedObjectID& id) {
    (void)id;
    return std::nullopt;
  }
  virtual int64_t editCount(const cd::ManagedObjectID& folder, EditMedia media) {
    (void)folder, (void)media;
    return 0;
  }
  // Announces every change of saved edits and collections; none without a store.
  virtual std::shared_ptr<sui::ObservableObject> changes() { return nullptr; }

  // The saved row's menus. Each message handler gets the text of what was done, and is not
  // called when nothing was.
  using MessageHandler = std::function<void(const std::string&)>;
  virtual void presentRemoveFromCollectionAlert(const LightweightPreset& preset, EditMedia media,
                                                const cd::ManagedObjectID& collection,
                                                MessageHandler onMessage) {
    (void)preset, (void)media, (void)collection, (void)onMessage;
  }
  virtual void presentRemoveSavedEditAlert(const LightweightPreset& preset,
                                           MessageHandler onConfirm) {
    (void)preset, (void)onConfirm;
  }
  virtual void presentRenameSavedEditAlert(const LightweightPreset& preset,
                                           std::shared_ptr<EditsHost> host, MessageHandler onDone) {
    (void)preset, (void)host, (void)onDone;
  }
  virtual void presentUpdateSavedEditAlert(const LightweightPreset& preset,
                                           std::shared_ptr<EditsHost> host, MessageHandler onDone) {
    (void)preset, (void)host, (void)onDone;
  }
  virtual void presentShareEditSheet(const LightweightPreset& preset, EditMedia media) {
    (void)preset, (void)media;
  }

  // The saved row's collection cards, drawn by the saved-edits screens; nothing without them.
  using CellImage = std::shared_ptr<const ui::Image>;
  virtual sui::AnyView collectionCell(const std::string& name, const std::vector<CellImage>& images,
                                      bool isSelected) {
    (void)name, (void)images, (void)isSelected;
    return {};
  }
  virtual sui::AnyView dashedCollectionCell(const std::string& title) {
    (void)title;
    return {};
  }
  // The open collection's back card, the strip's "COLLECTIONS" caption and the edit cards'
  // menu dots.
  virtual sui::AnyView backCell() { return {}; }
  virtual sui::AnyView collectionsSectionLabel() { return {}; }
  virtual sui::AnyView menuDots() { return {}; }

  static void install(std::shared_ptr<SavedEditsStoring> store);
  static std::shared_ptr<SavedEditsStoring> installed();
};

}  // namespace mirvok
