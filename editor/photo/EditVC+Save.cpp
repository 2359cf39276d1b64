// Close and Done: the save question, the photo-access check, and the export, share and
// shared-edit sheets as the export subsystem makes them.

#include "editor/cropper/CropperViewController.h"
#include "editor/photo/EditVC.h"
#include "editor/photo/ToolPanelRules.h"
#include "export/EditSaveAlert.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/PresentationController.h"
#include "render/photo/RenderContext.h"
#include "render/photo/TextCharacters.h"
#include "ui/UIKitHelpers.h"

namespace mirvok {
namespace {

// Handles the ways out of the photo editor: closing, saving, sharing and opening a shared edit,
// each ending in an alert or sheet presented over EditVC. Sheets come from PhotoExportPresenting,
// and a null sheet means nothing is presented. Alert and queue callbacks hold the editor weakly,
// while the save callbacks hold it strongly until they have run. A shared edit that arrives at a
// bad moment is parked in pendingSharedEdit_ and goes back through presentSharedEdit later.
constexpr const char* kOpenSettingsURL = "app-settings:";

// Assigning detents replaces the whole list, so the sheet has one fixed height and cannot be
// dragged to another. Without a sheet presentation controller, the height is left alone.
void setSheetHeight(ui::ViewController& sheet, const char* identifier, double points) {
  if (auto* controller = sheet.sheetPresentationController())
    controller->detents = {ui::Detent::height(identifier, points)};
}

}  // namespace

void EditVC::closeButtonTap() { present(makeCloseAlert(), true); }

// The optional answered callback gets true when the editor is closing and false when it stays
// open. Save leaves the answer to saveAndClose, because the result is known only once the save
// finishes.
std::shared_ptr<ui::AlertController> EditVC::makeCloseAlert(std::function<void(bool)> answered) {
  auto alert = ui::AlertController::make("Save before closing?", std::nullopt,
                                         ui::AlertController::Style::alert);
  std::weak_ptr<EditVC> weak = self();
  auto save = ui::AlertAction::make("Save", ui::AlertAction::Style::defaultStyle,
                                    [weak, answered](ui::AlertAction&) {
                                      if (auto s = weak.lock()) s->saveAndClose(answered);
                                    });
  alert->addAction(save);
  alert->addAction(ui::AlertAction::make("Don't save", ui::AlertAction::Style::defaultStyle,
                                         [weak, answered](ui::AlertAction&) {
                                           if (auto s = weak.lock()) s->dismiss(true);
                                           if (answered) answered(true);
                                         }));
  alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::destructive,
                                         [answered](ui::AlertAction&) {
                                           if (answered) answered(false);
                                         }));
  applyAppTint(*alert, save);
  return alert;
}

// Closes only after a successful save. With no kivEditor there is nothing to save, so it answers
// false and leaves the screen up.
void EditVC::saveAndClose(std::function<void(bool)> answered) {
  auto editor = kivEditor;
  if (!editor) {
    if (answered) answered(false);
    return;
  }
  // The editor stays alive until the save answered.
  editor->saveEdit([self = self(), answered](bool saved) {
    if (saved) {
      self->dismiss(true);
    } else {
      // A failed save keeps the editor open beneath the alert, and the caller then gets false,
      // just as after Cancel.
      self->present(makeEditSaveFailedAlert(), true);
    }
    if (answered) answered(saved);
  });
}

// The save result is dropped: done runs after success and failure alike, and at once when there is
// no kivEditor.
void EditVC::saveWithoutAsking(std::function<void()> done) {
  if (!kivEditor) {
    if (done) done();
    return;
  }
  kivEditor->saveEdit([self = self(), done](bool) {
    if (done) done();
  });
}

void EditVC::doneButtonTap() {
  const auto status = ph::PhotoLibrary::authorizationStatus(ph::AccessLevel::readWrite);
  switch (editor::saveAccess(status)) {
    case editor::SaveAccess::present:
      presentSaveScreen();
      return;
    case editor::SaveAccess::alert:
      presentPhotoAccessAlert();
      return;
    case editor::SaveAccess::request:
      break;
  }
  std::weak_ptr<EditVC> weak = self();
  ph::PhotoLibrary::requestAuthorization(
      ph::AccessLevel::readWrite, [weak](ph::AuthorizationStatus answer) {
        // Photos may answer on a background queue, so the UI work hops to main. The weak pointer
        // is locked only there, since the editor may have closed in the meantime.
        fnd::DispatchQueue::main()->async([weak, answer] {
          auto s = weak.lock();
          if (!s) return;
          // Limited access counts as enough to save; every other answer leads to the access alert.
          if (answer == ph::AuthorizationStatus::authorized ||
              answer == ph::AuthorizationStatus::limited)
            s->presentSaveScreen();
          else
            s->presentPhotoAccessAlert();
        });
      });
}

void EditVC::presentPhotoAccessAlert() {
  auto alert = ui::AlertController::make("Wait no access!?",
                                         "We need access to your photo library folder to save your images.",
                                         ui::AlertController::Style::alert);
  alert->addAction(ui::AlertAction::make("Cancel"));
  alert->addAction(ui::AlertAction::make("Give access", ui::AlertAction::Style::defaultStyle,
                                         [](ui::AlertAction&) {
                                           // Nothing resumes the save after the visit to Settings;
                                           // the next tap on Done reads the status afresh.
                                           ui::Application::shared().open(kOpenSettingsURL);
                                         }));
  applyAppTint(*alert);
  present(alert, true);
}

void EditVC::presentSaveScreen() {
  auto sheet = PhotoExportPresenting::makeSaveSheet(*this);
  if (!sheet) return;
  // Runs only once a sheet exists, so a failed creation leaves the caches as they were.
  clearRenderCaches();
  setSheetHeight(*sheet, "save", kSaveSheetHeight);
  present(sheet, true);
}

void EditVC::presentShareEdit() {
  if (!kivEditor) return;
  // Stays empty when there is no host or no applied catalog edit, and the share sheet is still
  // made.
  std::string presetName;
  if (photoEditsHost)
    if (auto name = photoEditsHost->appliedCatalogEditName()) presetName = uppercased(*name);
  auto sheet = PhotoExportPresenting::makeShareSheet(*this, presetName);
  if (!sheet) return;
  setSheetHeight(*sheet, "share", kShareSheetHeight);
  present(sheet, true);
}

void EditVC::presentSharedEdit(const SharedEditParameters& parameters) {
  // A cropper on screen finishes first; the link waits until it closes.
  const auto shown = presentedViewController();
  if (std::dynamic_pointer_cast<CropperViewController>(shown)) {
    // There is one slot, so a newer link replaces a waiting one. No retry is scheduled here:
    // presentPendingSharedEdit has to be called once the cropper is gone.
    pendingSharedEdit_ = parameters;
    return;
  }
  // A running export finishes first; the link is tried again until it has.
  if (shown && PhotoExportPresenting::isBusy(*shown)) {
    pendingSharedEdit_ = parameters;
    std::weak_ptr<EditVC> weak = self();
    // Each retry comes back through presentSharedEdit, which parks the link and schedules again
    // while the export is busy. If links A and B both arrive during an export, the slot holds B;
    // the first timer after the export takes it and the other finds the slot empty.
    fnd::DispatchQueue::main()->asyncAfter(kSharedEditRetry, [weak] {
      if (auto s = weak.lock()) s->presentPendingSharedEdit();
    });
    return;
  }
  selectedTextLayerId.reset();
  if (isTextLayerRemoveModeEnabled) {
    // Cleared before the update and the reload, so both run with remove mode already off.
    isTextLayerRemoveModeEnabled = false;
    updateTextLayerRemoveMode();
    if (auto list = textCollectionView.lock()) list->reloadData();
  }
  auto sheet = PhotoExportPresenting::makeSharedEditSheet(*this, parameters);
  if (!sheet) return;
  setSheetHeight(*sheet, "sharedEdit", kSharedEditSheetHeight);
  if (presentedViewController()) {
    std::weak_ptr<EditVC> weak = self();
    // UIKit won't present over a controller that is already presenting, so the new sheet waits for
    // the old one's dismissal. The completion owns the sheet until then.
    presentedViewController()->dismiss(false, [weak, sheet] {
      if (auto s = weak.lock()) s->present(sheet, true);
    });
    return;
  }
  present(sheet, true);
}

void EditVC::presentPendingSharedEdit() {
  if (!pendingSharedEdit_) return;
  auto parameters = std::move(*pendingSharedEdit_);
  // Emptied before the call because presentSharedEdit may park the same link again; a reset
  // afterwards would lose it.
  pendingSharedEdit_.reset();
  presentSharedEdit(parameters);
}

}  // namespace mirvok
