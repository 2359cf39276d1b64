/*
 * Handles the ways out of the editor: closing with or without saving, the save sheet with export,
 * storing the look as a named edit, and sharing it. Saving maps the edit state onto the document
 * and stores that before a thumbnail is rendered from it. The save sheet reports through two
 * shared flags, which saveSheetDidClose turns into leaving the editor or going back to it. UIKit
 * lets a controller present one thing at a time, so follow-up screens wait for the dismissal
 * before them.
 */
#include <algorithm>
#include <cctype>

#include "Model/MirvokVideo.h"
#include "Model/MirvokVideoPresetCore.h"
#include "Model/UserDefaultsFlags.h"
#include "editor/video/VideoEditHostRules.h"
#include "editor/video/VideoEditHostVC.h"
#include "editor/video/VideoEditsHosting.h"
#include "editor/video/VideoSaveCoordinator.h"
#include "editor/video/VideoSaveHostingController.h"
#include "export/SaveEditRowModel.h"
#include "export/ShareEditVC.h"
#include "export/SharedEditVC.h"
#include "home/HomeVC.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/TextField.h"
#include "render/video/VideoEditState.h"
#include "ui/UIKitHelpers.h"
#include "video/MirvokVideoCore.h"
#include "video/VideoEditMapping.h"
#include "video/VideoFilterThumbnailCache.h"
#include "video/VideoPresetThumbnailCache.h"

namespace mirvok {
namespace {

constexpr double kShareSheetHeight = 508;
constexpr double kSharedEditSheetHeight = 478;
constexpr double kSavedPopupSeconds = 2.0;

std::string upper(std::string s) {
  // toupper is undefined for negative values, hence the unsigned char. It works byte by byte, so
  // in the C locale "café" becomes "CAFé".
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// Null covers both a storyboard that fails to load and a controller of another type, so callers
// need only one check.
template <class T>
std::shared_ptr<T> instantiate(const char* identifier) {
  try {
    return std::dynamic_pointer_cast<T>(ui::Storyboard::instantiate("Main", identifier));
  } catch (const fnd::Error&) {
    return nullptr;
  }
}

}  // namespace

void VideoEditHostVC::presentCloseConfirmation() { present(makeCloseAlert(), true); }

// The callback may be empty. Otherwise it gets true once the editor is being left, by either of
// the first two buttons, and false on Cancel. After Save it comes only when the thumbnail is done,
// so the caller may have to wait for it.
std::shared_ptr<ui::AlertController> VideoEditHostVC::makeCloseAlert(
    std::function<void(bool)> answered) {
  auto alert = ui::AlertController::make(std::string("Save before closing?"), std::nullopt,
                                         ui::AlertController::Style::alert);
  auto weak = weakSelf();
  auto save =
      ui::AlertAction::make("Save", ui::AlertAction::Style::defaultStyle, [weak, answered](auto&) {
        if (auto s = weak.lock()) s->saveAndClose(answered);
      });
  alert->addAction(save);
  alert->addAction(ui::AlertAction::make("Don't save", ui::AlertAction::Style::defaultStyle,
                                         [weak, answered](auto&) {
                                           if (auto s = weak.lock()) s->closeWithoutSaving();
                                           if (answered) answered(true);
                                         }));
  alert->addAction(
      ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel, [answered](auto&) {
        if (answered) answered(false);
      }));
  applyAppTint(*alert, save);
  return alert;
}

// The mapping only fills the document object; the second call writes it out, so the order matters.
void VideoEditHostVC::saveDocument() {
  VideoEditMapping::save(*state_, *video_);
  MirvokVideoCore::shared()->save(*video_);
}

// The document is saved first because refreshDocumentThumbnail takes the trim start and the size
// from it. With a source the editor stays up until the thumbnail attempt has ended, whether or not
// it produced a file; without one there is nothing to render and it closes at once.
void VideoEditHostVC::saveAndClose(std::function<void(bool)> answered) {
  if (auto p = screen_->player()) p->pause();
  saveDocument();
  if (!currentPlayerURL_) {
    cancelThumbnailCaches();
    dismiss(true);
    if (answered) answered(true);
    return;
  }
  auto weak = weakSelf();
  refreshDocumentThumbnail(*currentPlayerURL_, [weak, answered] {
    if (auto s = weak.lock()) {
      s->cancelThumbnailCaches();
      s->dismiss(true);
    }
    // Outside the host check, so the caller hears back even if the host has gone during the
    // render.
    if (answered) answered(true);
  });
}

void VideoEditHostVC::closeWithoutSaving() {
  cancelThumbnailCaches();
  dismiss(true);
}

// Called on each path that leaves the editor, before its dismissal. Opening the save sheet does
// not call it, since the user may come back and still need the tiles.
void VideoEditHostVC::cancelThumbnailCaches() {
  thumbnailCache_->cancelled = true;
  presetThumbnailCache_->cancelled = true;
}

void VideoEditHostVC::presentSaveSheet() {
  // Export needs both a source and a holder with the current look; before a video is loaded the
  // tap does nothing.
  if (!currentPlayerURL_ || !filterHolder_) return;
  auto& s = *state_;
  if (auto p = screen_->player()) p->pause();
  const double start = s.trimStart();
  // A trim that is empty or reversed means the whole clip. Start 2 and end 5 export up to 5; start
  // 0 and end 0 on a 12 second clip export up to 12.
  const double end = s.trimStart() < s.trimEnd() ? s.trimEnd() : s.videoDurationSeconds();
  saveDocument();
  // No completion: the sheet opens without waiting for the thumbnail.
  refreshDocumentThumbnail(*currentPlayerURL_, nullptr);

  // Taken once, so the export and the saved edit describe the same settings. The applied preset's
  // key, in contrast, is read from the live state when the row asks for it.
  const PresetParams params = VideoEditMapping::makePresetParams(s);
  // Stays null when the flag is off, and the coordinator then gets no row for saving the edit.
  std::shared_ptr<SaveEditRowModel> saveEdit;
  if (userDefaultsBool("newEditsTab", true)) {
    std::weak_ptr<VideoEditState> weakState = state_;
    saveEdit = SaveEditRowModel::makeForVideo(
        {[params] { return std::optional<PresetParams>(params); },
         [weakState] {
           auto st = weakState.lock();
           return st ? st->lastAppliedPresetKey() : std::nullopt;
         },
         [params](const std::string& name) {
           return MirvokVideoPresetCore::savePreset(params, name, "own");
         }});
  }
  auto coordinator = VideoSaveCoordinator::make(
      {*currentPlayerURL_, filterHolder_, start, end, params, s.lastAppliedPresetName(), saveEdit});
  // The callbacks run after this method has returned, so the results live in shared booleans that
  // the close handler reads.
  auto exported = std::make_shared<bool>(false);
  auto savedWithoutExport = std::make_shared<bool>(false);
  auto weak = weakSelf();
  coordinator->onExportSucceeded = [exported] { *exported = true; };
  coordinator->onSavedWithoutExport = [savedWithoutExport] { *savedWithoutExport = true; };
  coordinator->onExportWillStart = [weak] {
    if (auto s = weak.lock()) s->editsHost()->releaseForExport();
  };
  std::weak_ptr<VideoSaveCoordinator> weakCoordinator = coordinator;
  coordinator->onSaveFailed = [weak](const std::string& message) {
    auto s = weak.lock();
    if (!s) return;
    // Over the sheet, which stays.
    auto alert = ui::AlertController::make(std::string("Could not save"), message,
                                           ui::AlertController::Style::alert);
    alert->addAction(ui::AlertAction::make("OK", ui::AlertAction::Style::defaultStyle));
    applyAppTint(*alert);
    if (auto sheet = s->presentedViewController()) sheet->present(alert, true);
  };
  auto sheet = VideoSaveHostingController::make(coordinator, [weak, exported, savedWithoutExport] {
    if (auto s = weak.lock()) s->saveSheetDidClose(*exported, *savedWithoutExport);
  });
  present(sheet, true);
}

// An export wins when both flags are set. With neither, the user is back in the editor and the
// edits host is restored, even if no export had begun.
void VideoEditHostVC::saveSheetDidClose(bool exported, bool savedWithoutExport) {
  if (exported) return finishAfterExport();
  if (savedWithoutExport) return finishAfterSave();
  editsHost()->restoreAfterExport();
}

void VideoEditHostVC::finishAfterExport() {
  cancelThumbnailCaches();
  // The presenter may be something other than the home screen. The popup is then left out, but the
  // editor still closes.
  if (auto* home = dynamic_cast<HomeVC*>(presentingViewController()))
    home->showPopup("Saved & Exported", kSavedPopupSeconds);
  dismiss(true);
}

void VideoEditHostVC::finishAfterSave() {
  cancelThumbnailCaches();
  if (auto* home = dynamic_cast<HomeVC*>(presentingViewController())) home->selectedItems.clear();
  dismiss(true);
}

// Offers the next free number, or the name of the applied catalogue edit in capitals when there is
// one. With the counter at 4 the default is "MIRVOK#5". The counter is only read here and moves on
// after a successful save.
void VideoEditHostVC::presentSaveEditNameAlert(ui::ViewController& sheet) {
  const int64_t n = fnd::UserDefaults::standard()->integer("presetCounter") + 1;
  std::string name = "MIRVOK#" + std::to_string(n);
  if (userDefaultsBool("newEditsTab", true))
    if (auto applied = editsHost()->appliedCatalogEditName()) name = upper(*applied);
  auto alert = ui::AlertController::make(std::string("Name your Edit"), std::string(),
                                         ui::AlertController::Style::alert);
  alert->addTextField([name](ui::TextField& field) { field.setText(name); });
  alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::defaultStyle));
  auto weak = weakSelf();
  std::weak_ptr<ui::ViewController> weakSheet = sheet.shared_from_this();
  // The alert owns its action and the action its handler, so a strong reference to the alert in
  // there would form a cycle.
  std::weak_ptr<ui::AlertController> weakAlert = alert;
  alert->addAction(ui::AlertAction::make(
      "Save", ui::AlertAction::Style::defaultStyle, [weak, weakSheet, weakAlert, n](auto&) {
        auto s = weak.lock();
        auto sheet = weakSheet.lock();
        auto a = weakAlert.lock();
        if (!s || !sheet || !a) return;
        const std::string typed = a->textFields().empty() ? "" : a->textFields()[0]->text();
        const std::string fallback = "MIRVOK#" + std::to_string(n);
        // Compared with the numbered name and not with the text first shown. An accepted catalogue
        // name therefore counts as typed and uses up no number, while an emptied field falls back
        // to the number.
        const bool usedDefault = typed.empty() || typed == fallback;
        const std::string chosen = usedDefault ? fallback : typed;
        // The sheet has to be gone first, because the save may end in a failure alert presented by
        // the host itself.
        s->dismissSheet(*sheet, [chosen, usedDefault, n](VideoEditHostVC& s) {
          s.saveEditToEditsTab(chosen, usedDefault, n);
        });
      }));
  applyAppTint(*alert);
  sheet.present(alert, true);
}

// Nothing but the store is touched until it has returned an id, so a failed save leaves the
// counter, the applied name and the tab as they were.
void VideoEditHostVC::saveEditToEditsTab(const std::string& name, bool usedDefaultName,
                                         int64_t counter) {
  const auto id =
      MirvokVideoPresetCore::savePreset(VideoEditMapping::makePresetParams(*state_), name, "own");
  if (!id) {
    return presentFailureAlert("Could not save your edit",
                               "The edit could not be stored. Please try again.");
  }
  // Saving as "MIRVOK#5" moves the counter from 4 to 5. Saving as "Rain" leaves it at 4, and the
  // next alert offers "MIRVOK#5" again.
  if (usedDefaultName) fnd::UserDefaults::standard()->set("presetCounter", counter);
  state_->lastAppliedPresetName = name;
  state_->lastAppliedPresetKey = id->uriRepresentation().absoluteString();
  showEditsTab();
  screen_->editsScrollSection = std::string("My Edits");
  // The section is set before the token changes, so whoever reacts to the token finds the right
  // target. Raising it gives a change to react to even when the section is the same as last time.
  screen_->editsScrollToken = screen_->editsScrollToken() + 1;
  state_->showFeedback("Edit saved");
}

void VideoEditHostVC::presentFailureAlert(const std::string& title, const std::string& message) {
  auto alert = ui::AlertController::make(title, message, ui::AlertController::Style::alert);
  alert->addAction(ui::AlertAction::make("OK", ui::AlertAction::Style::defaultStyle));
  applyAppTint(*alert);
  present(alert, true);
}

// The catalogue name comes first, then the last applied preset's name, and a placeholder if
// neither exists.
void VideoEditHostVC::shareCurrentEdit() {
  std::optional<std::string> name;
  if (userDefaultsBool("newEditsTab", true)) name = editsHost()->appliedCatalogEditName();
  if (!name) name = state_->lastAppliedPresetName();
  presentShareEdit(name.value_or("NO NAME"));
}

void VideoEditHostVC::presentShareEdit(const std::string& name) {
  auto vc = instantiate<ShareEditVC>(ShareEditVC::kIdentifier);
  if (!vc) return;
  // Must come before the sheet controller is asked for, as UIKit hands one out only for sheet
  // styles.
  vc->modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
  vc->videoParams = VideoEditMapping::makePresetParams(*state_);
  vc->presetName = upper(name);
  if (auto* sheet = vc->sheetPresentationController())
    sheet->detents = {ui::Detent::height("", kShareSheetHeight)};
  present(vc, true);
}

void VideoEditHostVC::presentSharedEdit(const SharedEditParameters& parameters) {
  auto vc = instantiate<SharedEditVC>(SharedEditVC::kIdentifier);
  if (!vc) return;
  vc->parameters = parameters;
  // A weak link, because the host presents this controller and so already keeps it alive.
  vc->parentVideoHostVC = weakSelf();
  if (auto* sheet = vc->sheetPresentationController())
    sheet->detents = {ui::Detent::height("", kSharedEditSheetHeight)};
  // A second presentation would be refused while something is up, so that is dismissed without
  // animation first. The completion holds the new controller, which nothing else owns until then.
  if (presentedViewController()) {
    auto weak = weakSelf();
    presentedViewController()->dismiss(false, [weak, vc] {
      if (auto s = weak.lock()) s->present(vc, true);
    });
    return;
  }
  present(vc, true);
}

}  // namespace mirvok
