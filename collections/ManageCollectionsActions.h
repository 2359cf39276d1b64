#pragma once

#include <functional>
#include <memory>
#include <string>

#include "collections/SavedEditsStore.h"

namespace mirvok {

class EditsHost;

// The alerts and store changes behind the manage-collections screen, and the single-edit
// actions of the edits tab. Alerts present from the top-most screen; without one nothing
// happens. A message closure gets a short text for what was done, and nothing when nothing was.
using MessageHandler = std::function<void(const std::string&)>;

void presentRenameCollectionAlert(const std::shared_ptr<EditFolder>& collection);
void presentDeleteCollectionAlert(const std::shared_ptr<EditFolder>& collection);
// An edit row's remove button: out of a collection at once; out of ALL SAVED after asking.
void removeEdit(const LightweightPreset& preset, const SavedCollection& from, EditMedia media);
void removeFromCollection(const LightweightPreset& preset, EditMedia media,
                          const std::shared_ptr<EditFolder>& collection, MessageHandler onMessage);
void removeEverywhere(const LightweightPreset& preset, const std::string& name, bool isCatalog,
                      MessageHandler onMessage);
void presentRemoveSavedEditAlert(const LightweightPreset& preset, MessageHandler onConfirm);
void presentRenameSavedEditAlert(const LightweightPreset& preset,
                                 const std::shared_ptr<EditsHost>& host, MessageHandler onDone);
void presentUpdateSavedEditAlert(const LightweightPreset& preset,
                                 const std::shared_ptr<EditsHost>& host, MessageHandler onDone);
void presentConfirmAlert(const std::string& title, const std::string& message,
                         const std::string& confirmTitle, bool destructive,
                         std::function<void()> onConfirm);
// The share sheet of a saved edit, 508 points high.
void presentShareEditSheet(const LightweightPreset& preset, EditMedia media);

}  // namespace mirvok
