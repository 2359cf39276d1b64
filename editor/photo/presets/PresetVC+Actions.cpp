// The presets panel's menu on a saved edit: delete, new name, update to the current edit,
// share and move between the saved sections.

#include "Model/KivPreset.h"
#include "Model/KivPresetCore.h"
#include "editor/photo/presets/PresetVC.h"
#include "home/HomeHandoffs.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Haptics.h"
#include "platform/uikit/PresentationController.h"
#include "render/photo/KivEditor.h"
#include "render/photo/KivEditorPresets.h"
#include "render/photo/TextCharacters.h"
#include "ui/KitCells.h"
#include "ui/UIKitHelpers.h"

namespace mirvok {
namespace {

constexpr double kShareSheetHeight = 508;
// What the panel says when the store does not take a change of a saved edit.
constexpr const char* kStoreRefused = "Couldn't save the change";

// Cuts blanks from both ends and keeps those inside. For "  Dusk \n" the first kept index is 2 and
// the last 5, so 5 - 2 + 1 = 4 characters remain. All-blank text returns early, because npos
// cannot serve as a start for substr.
std::string trimmed(const std::string& text) {
  const char* blanks = " \t\n\r\v\f";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

// Confirms that the card at `where` is still the same stored edit. It does not search elsewhere: a
// card that moved, vanished or has no object ID gives nullopt, so callers do not act on a
// neighbour that slid into its place.
std::optional<ui::IndexPath> PresetVC::resolve(const cd::ManagedObjectID& objectID,
                                               const ui::IndexPath& where) const {
  const LightweightPreset* now = item(where);
  if (!now || now->objectID != objectID) return std::nullopt;
  return where;
}

void PresetVC::handleLongPress(ui::GestureRecognizer& gesture) {
  // The recogniser reports further states during the same press; acting on `began` alone opens one
  // menu per press.
  if (gesture.state() != ui::GestureRecognizer::State::began) return;
  auto strip = presetCollectionView.lock();
  if (!strip) return;
  const auto ip = strip->indexPathForItem(gesture.location(strip.get()));
  if (!ip || ip->section == 0) return;
  const LightweightPreset* preset = item(*ip);
  if (!preset || !preset->objectID) return;
  // The index is in range here, since item() has just found a card in this section.
  const std::string section = presetsDataLight[size_t(ip->section - 1)].section;
  if (section != kMyEdits && section != kLinkEdits) return;
  ui::ImpactFeedbackGenerator(ui::ImpactFeedbackGenerator::Style::medium).impactOccurred();

  auto alert = ui::AlertController::make("Change the " + uppercased(preset->name) + " Edit", "",
                                         ui::AlertController::Style::alert);
  alert->tintColor = ui::Color::named("ColorText");
  std::weak_ptr<PresetVC> weak = self();
  // The ID and path are copied because `preset` points into presetsDataLight, which may be
  // replaced while the alert is open.
  const cd::ManagedObjectID objectID = *preset->objectID;
  const ui::IndexPath pressed = *ip;
  // Each choice finds the edit again: when it is gone or elsewhere the choice does nothing.
  auto action = [&](std::string title, std::function<void(PresetVC&, const ui::IndexPath&)> run,
                    ui::AlertAction::Style style = ui::AlertAction::Style::defaultStyle) {
    alert->addAction(ui::AlertAction::make(std::move(title), style,
                                           [weak, objectID, pressed, run](ui::AlertAction&) {
                                             auto s = weak.lock();
                                             if (!s) return;
                                             if (auto at = s->resolve(objectID, pressed))
                                               run(*s, *at);
                                           }));
  };
  action("Delete", [](PresetVC& s, const ui::IndexPath& at) { s.deleteEdit(at, at.section - 1); });
  action("Rename",
         [](PresetVC& s, const ui::IndexPath& at) { s.promptRename(at, at.section - 1); });
  action("Update to current", [](PresetVC& s, const ui::IndexPath& at) { s.updateToCurrent(at); });
  action("Share edit", [](PresetVC& s, const ui::IndexPath& at) { s.shareEdit(at); });
  // The move offered depends on the section pressed, so an edit is not offered the section it is
  // already in.
  if (section == kMyEdits)
    action("Move to Link Edits",
           [](PresetVC& s, const ui::IndexPath& at) { s.moveEdit(at, "link"); });
  else
    action("Move to My Edits", [](PresetVC& s, const ui::IndexPath& at) { s.moveEdit(at, "own"); });
  alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::destructive));
  present(alert, true);
}

// Deletes in the store first and then removes the card, so a refused delete leaves both as they
// were. A card without an object ID has nothing stored and just goes. Indexes outside the data do
// nothing.
void PresetVC::deleteEdit(const ui::IndexPath& ip, int64_t collectionIndex) {
  if (collectionIndex < 0 || collectionIndex >= int64_t(presetsDataLight.size())) return;
  auto& items = presetsDataLight[size_t(collectionIndex)].items;
  if (ip.item < 0 || ip.item >= int64_t(items.size())) return;
  auto host = editVC.lock();
  if (const auto& objectID = items[size_t(ip.item)].objectID) {
    // An edit already gone from the store only loses its card; a delete the store refuses
    // leaves the card as the edit is stored.
    auto row = KivPresetCore::preset(*objectID);
    if (row && !KivPresetCore::deletePreset(row)) {
      if (host) host->showFeedbackPopup(kStoreRefused);
      return;
    }
  }
  // Preview jobs remember row numbers. After row 2 is removed, a job for row 4 would point at the
  // card that used to be in row 5, so running jobs are made stale before the rows shift.
  invalidatePreviews();
  auto strip = presetCollectionView.lock();
  // The data changes inside the block because the strip compares its counts before and after the
  // batch. Removing the last card also removes its section: going from one item to none must be
  // reported as a deleted section, not as a deleted item. The block refers to locals, so it has to
  // run before this method returns.
  auto updates = [&] {
    items.erase(items.begin() + ip.item);
    if (host) host->showFeedbackPopup("Edit deleted");
    const bool emptied = items.empty();
    if (emptied) presetsDataLight.erase(presetsDataLight.begin() + collectionIndex);
    if (!strip) return;
    if (emptied)
      strip->deleteSections({ip.section});
    else
      strip->deleteItems({ip});
  };
  // With no strip left, the data still has to change; there is just nothing to animate.
  if (!strip) {
    updates();
    return;
  }
  std::weak_ptr<PresetVC> weak = self();
  strip->performBatchUpdates(updates, [weak](bool) {
    // Headers that stay on screen are not rebuilt by the batch, so a count such as "(3)" is
    // rewritten to "(2)" here.
    if (auto s = weak.lock()) s->refreshHeaderTitles();
  });
}

// Asks for a new name and stores it. The collection index must be the one belonging to the path,
// section minus one; a mismatch or a card without an object ID opens no alert.
void PresetVC::promptRename(const ui::IndexPath& ip, int64_t collectionIndex) {
  const LightweightPreset* preset = item(ip);
  if (!preset || !preset->objectID || collectionIndex != ip.section - 1) return;
  auto alert =
      ui::AlertController::make("Name of Edit", std::nullopt, ui::AlertController::Style::alert);
  const std::string shown = uppercased(preset->name);
  alert->addTextField([shown](ui::TextField& field) {
    field.setText(shown);
    field.autocapitalizationType = ui::TextAutocapitalizationType::allCharacters;
    field.setClearButtonMode(ui::TextFieldViewMode::whileEditing);
  });
  alert->tintColor = ui::Color::named("ColorText");
  alert->addAction(ui::AlertAction::make("Cancel"));
  std::weak_ptr<PresetVC> weak = self();
  // The alert owns its actions and they own this closure, so a strong reference back to the alert
  // would keep all of them alive.
  std::weak_ptr<ui::AlertController> weakAlert = alert;
  const cd::ManagedObjectID objectID = *preset->objectID;
  alert->addAction(ui::AlertAction::make(
      "Save", ui::AlertAction::Style::defaultStyle,
      [weak, weakAlert, objectID, ip](ui::AlertAction&) {
        auto s = weak.lock();
        auto a = weakAlert.lock();
        if (!s || !a) return;
        const std::string name = a->textFields().empty() ? "" : trimmed(a->textFields()[0]->text());
        // A blank name closes the alert without a store call or a message.
        if (name.empty()) return;
        // The store lives on the view context's queue, the main one.
        fnd::DispatchQueue::main()->async([weak, objectID, ip, name] {
          // The row is looked up again from its ID when the block runs. A row that is gone counts
          // as a failed rename and shows the refusal message, whereas changeSavedEdit returns
          // silently for it.
          const auto row = KivPresetCore::preset(objectID);
          const bool renamed = row && KivPresetCore::renamePreset(row, name);
          auto s = weak.lock();
          if (!s) return;
          if (!renamed) {
            if (auto host = s->editVC.lock()) host->showFeedbackPopup(kStoreRefused);
            return;
          }
          // The name is already stored by now. If the card is no longer at its old place, the card
          // update is skipped but the success message still appears.
          if (auto at = s->resolve(objectID, ip)) {
            // The list keeps the name as typed and upper-casing is applied for display. Updating
            // the list also covers a card that is off screen and has no cell to change.
            s->presetsDataLight[size_t(at->section - 1)].items[size_t(at->item)].name = name;
            auto strip = s->presetCollectionView.lock();
            if (auto cell = strip ? std::dynamic_pointer_cast<EditCVCell>(strip->cellForItem(*at))
                                  : nullptr)
              ui::View::performWithoutAnimation([&] {
                if (auto label = cell->editNameLabel.lock()) label->setText(uppercased(name));
                cell->layoutIfNeeded();
              });
          }
          if (auto host = s->editVC.lock()) host->showFeedbackPopup("Edit renamed");
        });
      }));
  applyAppTint(*alert);
  present(alert, true);
}

// Shared path for updating and moving an edit: fetch the row, apply `change`, reload the saved
// sections, then report. The change reaches the store even if the panel has closed meanwhile; the
// panel is needed just for the refresh and the message.
void PresetVC::changeSavedEdit(const cd::ManagedObjectID& objectID,
                               std::function<bool(const std::shared_ptr<KivPreset>&)> change,
                               std::string feedback) {
  std::weak_ptr<PresetVC> weak = self();
  // The store lives on the view context's queue, the main one.
  fnd::DispatchQueue::main()->async([weak, objectID, change = std::move(change), feedback] {
    auto row = KivPresetCore::preset(objectID);
    if (!row) return;
    const bool changed = change(row);
    auto s = weak.lock();
    if (!s) return;
    // The cards show the edits as stored, whether the store took the change or not.
    s->refreshSavedSections();
    if (auto host = s->editVC.lock()) host->showFeedbackPopup(changed ? feedback : kStoreRefused);
  });
}

void PresetVC::updateToCurrent(const ui::IndexPath& ip) {
  auto host = editVC.lock();
  auto editor = host ? host->panelEditor() : nullptr;
  const LightweightPreset* preset = item(ip);
  if (!editor || !preset || !preset->objectID) return;
  // The edit is copied here, on the main thread; the store work only reads the copy.
  const PresetParams current = presetParams(*editor);
  changeSavedEdit(
      *preset->objectID,
      [current](const auto& row) { return KivPresetCore::updatePreset(row, current); },
      "Edit updated");
}

// Changes the stored source and lets the refresh regroup the cards. With "link" the message names
// kLinkEdits; another value, such as "own", names kMyEdits.
void PresetVC::moveEdit(const ui::IndexPath& ip, const std::string& source) {
  const LightweightPreset* preset = item(ip);
  if (!preset || !preset->objectID) return;
  changeSavedEdit(
      *preset->objectID,
      [source](const auto& row) { return KivPresetCore::setSource(row, source); },
      std::string("Moved to ") + (source == "link" ? kLinkEdits : kMyEdits));
}

void PresetVC::shareEdit(const ui::IndexPath& ip) {
  auto host = editVC.lock();
  const LightweightPreset* preset = item(ip);
  if (!host || !preset) return;
  auto sheet = ui::Storyboard::instantiate("Main", "ShareEditVC");
  // The same controller seen through its handoff interface: `share` receives the data and `sheet`
  // is presented. If the scene does not offer the interface, nothing is shown.
  auto share = std::dynamic_pointer_cast<ShareLinkHandoff>(sheet);
  if (!share) return;
  share->configurePresetShare(uppercased(preset->name), preset->params);
  if (auto* presentation = sheet->sheetPresentationController())
    presentation->detents = {ui::Detent::height("share", kShareSheetHeight)};
  host->panelPresenter().present(sheet, true);
}

}  // namespace mirvok
