/*
 * Builds the one-button alert for a failed save and tints it before returning it; presenting it is
 * left to the caller.
 */
#include "export/EditSaveAlert.h"

#include "ui/UIKitHelpers.h"

namespace mirvok {

std::shared_ptr<ui::AlertController> makeEditSaveFailedAlert() {
  auto alert =
      ui::AlertController::make("Couldn't save the edit", "Your changes are still here. Try again.",
                                ui::AlertController::Style::alert);
  alert->addAction(ui::AlertAction::make("OK"));
  applyAppTint(*alert);
  return alert;
}

}  // namespace mirvok
