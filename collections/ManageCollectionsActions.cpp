/*
 * Puts questions about collections and saved edits to the user and carries out the answers. An
 * alert is built first and the change waits in the closure of its confirming button, so Cancel
 * leaves the data as it was. Those closures hold ids, copies or weak references and look the
 * target up again when tapped, because it may have gone while the alert was open. Deletions and
 * changes of collection go through SavedEditsStore; renaming and updating an edit go through the
 * preset cores or the host, so these two must call invalidate() on the store afterwards.
 */
#include "collections/ManageCollectionsActions.h"

#include "Model/KivPresetCore.h"
#include "Model/MirvokVideoPresetCore.h"
#include "catalog/EditsHost.h"
#include "catalog/EditsThumbnailCache.h"
#include "collections/CollectionTexts.h"
#include "collections/CollectionsPresentation.h"
#include "export/ShareEditVC.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/TextField.h"
#include "render/photo/TextCharacters.h"
#include "ui/UIKitHelpers.h"

namespace mirvok {
namespace {

constexpr double kShareSheetHeight = 508;

// The presenter is looked up here a second time, after the callers' own check; if none is left by
// now, the alert is dropped without a word.
void presentAlert(const std::shared_ptr<ui::AlertController>& alert) {
  if (const auto presenter = topMostViewController()) presenter->present(alert, true);
}

// Takes a weak pointer because the caller's closure belongs to an action of this same alert: a
// strong one would make the alert keep itself alive. A vanished alert, an alert with no field and
// a name of blanks such as "  " all come back as an empty string, which the caller takes as "do
// nothing".
std::string typedName(const std::weak_ptr<ui::AlertController>& weak) {
  const auto alert = weak.lock();
  if (!alert || alert->textFields().empty()) return {};
  return trimmingWhitespaceAndNewlines(alert->textFields().front()->text());
}

}  // namespace

void presentRenameCollectionAlert(const std::shared_ptr<EditFolder>& collection) {
  if (!collection) return;
  // Only the id goes into the closure. The collection is fetched again on Save, so one deleted in
  // the meantime is not renamed.
  const auto id = collection->objectID();
  presentCollectionNameAlert("Rename collection", "Save", collection->name(),
                             [id](const std::string& name) {
                               const auto store = SavedEditsStore::shared();
                               if (const auto found = store->folder(id))
                                 (void)store->renameFolder(*found, name);
                             });
}

void presentDeleteCollectionAlert(const std::shared_ptr<EditFolder>& collection) {
  if (!collection || !topMostViewController()) return;
  const auto store = SavedEditsStore::shared();
  // True only when the collection has at least one edit of each media: 3 photos and 1 video give
  // true, 3 photos and no video give false. It selects the wording of the message and has no
  // effect on what is deleted.
  const bool both = store->editCount(*collection, EditMedia::photo) >= 1 &&
                    store->editCount(*collection, EditMedia::video) >= 1;
  auto alert = ui::AlertController::make(deleteCollectionTitle(collection->name().value_or("")),
                                         deleteCollectionMessage(both),
                                         ui::AlertController::Style::alert);
  alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel));
  alert->addAction(ui::AlertAction::make(
      "Delete", ui::AlertAction::Style::destructive, [id = collection->objectID()](ui::AlertAction&) {
        (void)SavedEditsStore::shared()->deleteObject(id);
      }));
  alert->tintColor = ui::Color::named("ColorText");
  presentAlert(alert);
}

void removeEdit(const LightweightPreset& preset, const SavedCollection& from, EditMedia media) {
  // This test must come first: from.folder is dereferenced on the next line, and ALL SAVED is not
  // backed by a folder.
  if (from.isAll()) return presentRemoveSavedEditAlert(preset, nullptr);
  const auto folder = SavedEditsStore::shared()->folder(*from.folder);
  if (!folder) return;
  removeFromCollection(preset, media, folder, nullptr);
}

void removeFromCollection(const LightweightPreset& preset, EditMedia media,
                          const std::shared_ptr<EditFolder>& collection, MessageHandler onMessage) {
  // Takes the edit out of one collection by writing back its whole set of collection ids without
  // this one. For an edit in A, B and C, removing B applies {A, C}. The edit's record is not
  // deleted here, unlike in removeEverywhere.
  if (!preset.objectID || !collection) return;
  const auto store = SavedEditsStore::shared();
  SaveEditRequest request;
  request.name = preset.name;
  request.media = media;
  request.catalogID = preset.catalogID;
  request.objectID = preset.objectID;
  // The edit already has a record, so the request's create step hands back the existing id and
  // makes nothing new.
  request.create = [id = preset.objectID] { return id; };
  auto ids = store->folderIDs(preset.objectID);
  // erase returns how many ids it removed. 0 means the edit was not in this collection, so there
  // is neither a write nor a message.
  if (!ids.erase(collection->objectID())) return;
  const auto outcome = store->apply(request, true, ids);
  // The message depends on the outcome, so an apply that ended in any other way stays silent.
  if (outcome.kind == SavedEditsStore::Outcome::Kind::saved && onMessage)
    onMessage(uppercased(preset.name) + " removed from " + collection->name().value_or(""));
}

void removeEverywhere(const LightweightPreset& preset, const std::string& name, bool isCatalog,
                      MessageHandler onMessage) {
  // Deletes the edit's record itself, not its place in one collection. The dereference is reached
  // only with an id present, and a failed delete ends before the message.
  if (!preset.objectID || !SavedEditsStore::shared()->deleteObject(*preset.objectID)) return;
  if (onMessage) onMessage(name + (isCatalog ? " removed everywhere" : " deleted"));
}

void presentRemoveSavedEditAlert(const LightweightPreset& preset, MessageHandler onConfirm) {
  if (!topMostViewController()) return;
  const auto store = SavedEditsStore::shared();
  // A catalog id changes only the words used in the title, message, button and closing text; the
  // delete is the same in both cases.
  const bool isCatalog = preset.catalogID.has_value();
  const auto ids = store->folderIDs(preset.objectID);
  // Names of the collections holding this edit, in the order of fetchFolders, for the message.
  // With folders A, B, C and an edit in A and C this gives {A, C}; a folder without a name adds an
  // empty entry.
  std::vector<std::string> in;
  for (const auto& f : store->fetchFolders())
    if (ids.count(f->objectID())) in.push_back(f->name().value_or(""));
  auto alert = ui::AlertController::make(removeSavedEditTitle(preset.name, isCatalog),
                                         removeSavedEditMessage(in, isCatalog),
                                         ui::AlertController::Style::alert);
  alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel));
  alert->addAction(ui::AlertAction::make(
      isCatalog ? "Remove" : "Delete", ui::AlertAction::Style::destructive,
      [id = preset.objectID, isCatalog, onConfirm](ui::AlertAction&) {
        // The id was captured as an optional and is tested only here, so the alert also appears
        // for a preset without one, and confirming it then does nothing.
        if (!id || !SavedEditsStore::shared()->deleteObject(*id)) return;
        if (onConfirm) onConfirm(isCatalog ? "Removed from saved" : "Edit deleted");
      }));
  presentAlert(alert);
}

void presentRenameSavedEditAlert(const LightweightPreset& preset,
                                 const std::shared_ptr<EditsHost>& host, MessageHandler onDone) {
  if (!preset.objectID || !host || !topMostViewController()) return;
  auto alert = ui::AlertController::make("Name of Edit", std::nullopt,
                                         ui::AlertController::Style::alert);
  alert->addTextField([name = uppercased(preset.name)](ui::TextField& f) { f.setText(name); });
  alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel));
  // Both references are weak: the alert owns this action and would otherwise own itself, and an
  // open alert should not keep the host alive.
  std::weak_ptr<ui::AlertController> weak = alert;
  std::weak_ptr<EditsHost> weakHost = host;
  auto save = ui::AlertAction::make(
      "Save", ui::AlertAction::Style::defaultStyle,
      [weak, weakHost, preset, onDone](ui::AlertAction&) {
        const std::string name = typedName(weak);
        const auto h = weakHost.lock();
        if (name.empty() || !h) return;
        bool renamed = false;
        // The host's media at the time of the tap decides which preset core is searched. If the
        // record is not found there, renamed stays false and nothing further happens.
        if (h->media() == EditMedia::video) {
          if (const auto p = MirvokVideoPresetCore::preset(*preset.objectID))
            renamed = MirvokVideoPresetCore::renamePreset(p, name);
        } else if (const auto p = KivPresetCore::preset(*preset.objectID)) {
          renamed = KivPresetCore::renamePreset(p, name);
        }
        if (!renamed) return;
        // Runs only after a successful rename. The host is told by stableKey so that it can follow
        // the new name, and the store is invalidated because the preset core made the change
        // without going through it.
        h->appliedEditRenamed(preset.stableKey(), name);
        SavedEditsStore::shared()->invalidate();
        if (onDone) onDone("Edit renamed");
      });
  alert->addAction(save);
  applyAppTint(*alert, save);
  presentAlert(alert);
}

void presentUpdateSavedEditAlert(const LightweightPreset& preset,
                                 const std::shared_ptr<EditsHost>& host, MessageHandler onDone) {
  std::weak_ptr<EditsHost> weakHost = host;
  presentConfirmAlert(
      "Update \u201C" + uppercased(preset.name) + "\u201D?",
      "It will be replaced with the edit you have on now.", "Update", false,
      [weakHost, preset, onDone] {
        // The id and the host are tested on confirmation, not before the alert is shown.
        // updateSavedEdit must succeed before anything below it runs.
        const auto h = weakHost.lock();
        if (!preset.objectID || !h || !h->updateSavedEdit(*preset.objectID)) return;
        // The cached thumbnail was made from the edit as it was before the update, so it is
        // dropped under the same key it is stored by.
        h->savedThumbnails().drop(preset.stableKey());
        SavedEditsStore::shared()->invalidate();
        if (onDone) onDone("Edit updated");
      });
}

void presentConfirmAlert(const std::string& title, const std::string& message,
                         const std::string& confirmTitle, bool destructive,
                         std::function<void()> onConfirm) {
  if (!topMostViewController()) return;
  auto alert = ui::AlertController::make(title, message, ui::AlertController::Style::alert);
  alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel));
  auto confirm = ui::AlertAction::make(
      confirmTitle,
      destructive ? ui::AlertAction::Style::destructive : ui::AlertAction::Style::defaultStyle,
      [onConfirm = std::move(onConfirm)](ui::AlertAction&) {
        if (onConfirm) onConfirm();
      });
  alert->addAction(confirm);
  // The app's tint goes on ordinary confirm buttons only; a destructive one keeps the look of its
  // style.
  if (!destructive) applyAppTint(*alert, confirm);
  presentAlert(alert);
}

void presentShareEditSheet(const LightweightPreset& preset, EditMedia media) {
  const auto presenter = topMostViewController();
  if (!presenter) return;
  // The cast gives null when the storyboard's controller is of another class, and then no sheet is
  // shown.
  auto sheet = std::dynamic_pointer_cast<ShareEditVC>(
      ui::Storyboard::instantiate("Main", ShareEditVC::kIdentifier));
  if (!sheet) return;
  sheet->presetName = uppercased(preset.name);
  // Only the field for this media is filled; the sheet's other one keeps its initial value.
  if (media == EditMedia::photo)
    sheet->presetParams = preset.params;
  else
    sheet->videoParams = preset.params;
  // The style has to be set before the sheet controller is asked for, since UIKit provides one
  // only for sheet styles. If it is null, the page sheet still appears, with its default height.
  sheet->modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
  if (auto* controller = sheet->sheetPresentationController())
    controller->detents = {ui::Detent::custom("", [](const ui::DetentResolutionContext&) {
      return std::optional<double>(kShareSheetHeight);
    })};
  presenter->present(sheet, true);
}

}  // namespace mirvok
