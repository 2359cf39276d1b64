#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "collections/SavedEditsStore.h"
#include "platform/swiftui/AnyView.h"

namespace mirvok {

class EditsHost;
class EditsThumbnailCache;

using SaveSheetFinish =
    std::function<void(const SavedEditsStore::Outcome&, const std::optional<std::string>&)>;

// The sheet that saves one edit into ALL SAVED and a chosen set of collections, or removes a
// saved one. It changes the store only when its button finishes it (a collection made from the
// strip stays at once).
struct SaveToCollectionSheet {
  SaveEditRequest request;
  std::shared_ptr<EditsHost> host;  // may be null
  SaveSheetFinish onFinish;
  std::shared_ptr<SavedEditsStore> store;
  std::shared_ptr<EditsThumbnailCache> thumbnails;
  FolderIDs initial;
  bool wasSaved = false;

  sui::AnyView body(sui::Context& ctx) const;
};

// The sheet's finish: nothing when a saved edit keeps its collections, else the request
// applied with the outcome's message (`removal` for a removal).
std::pair<SavedEditsStore::Outcome, std::optional<std::string>> finishSaveRequest(
    SavedEditsStore& store, const SaveEditRequest& request, bool keep, bool wasSaved,
    const FolderIDs& selected, const FolderIDs& initial, const std::string& removal);

// Shows the save-to-collection sheet over the top-most screen, 299 points high; when it
// finishes it is dismissed, the message shown as a toast (with `showsToast`), then `onFinish`
// is called. Nothing happens without a screen to present from.
void presentSaveToCollection(const SaveEditRequest& request, std::shared_ptr<EditsHost> host,
                             bool showsToast, SaveSheetFinish onFinish = {});

// Asks before an edit leaves one collection: this collection only, everywhere, or cancel.
void presentRemoveFromCollectionAlert(const LightweightPreset& preset, EditMedia media,
                                      const std::shared_ptr<EditFolder>& collection,
                                      std::function<void(const std::string&)> onMessage);

}  // namespace mirvok
