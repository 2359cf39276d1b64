// The review of a burst and where its photos go: the export sheet, the photo editor through the
// gallery, or nowhere (trash, discard); the exit prompt and the feedback mail.

#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "camera/MIRVOKCamVC.h"
#include "export/SaveVC.h"
#include "home/HomeGridItem.h"
#include "home/HomeVC.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/PresentationController.h"

namespace mirvok {
namespace {

constexpr double kSheetHeightWithStories = 230;
constexpr double kSheetHeight = 180;
constexpr const char* kDefaultSupportEmail = "support@mirvok.app";
constexpr const char* kDefaultInstagramAccount = "@mirvok.app";

// An empty stored value counts as missing and gives the fallback.
std::string setting(const char* key, const char* fallback) {
  const auto value = fnd::UserDefaults::standard()->string(key);
  return value && !value->empty() ? *value : std::string(fallback);
}

}  // namespace

void MIRVOKCamVC::tapOnReview() { openReview(); }

// Opens on a tap on the stack, but also from the shutter code when the limit is reached. It can
// therefore start before any photo has finished.
void MIRVOKCamVC::openReview() {
  // From now on no frame reaches the preview; the session stops on its queue.
  isReviewing = true;
  // Published before the stop is queued, so frames still arriving from the running session are
  // dropped, and a start still waiting on the session queue does nothing. Pending shots keep the
  // snapshot they were made with.
  publishSnapshot();
  // Photos asked for are taken first: the session stops once the last of them is in.
  if (pendingShots_.empty())
    stopSessionAsync();
  else
    stopAfterShots_ = true;
  // The look strip goes with the capture controls: the review bar takes its place.
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
           captureBtn, photoStackView, flashBtn, cameraSwitchBtn, expoSlider, expoResetBtn,
           filterCollectionView})
    v->setHidden(true);
  // With nothing finished yet the preview is cleared, and photoFinished fills it when the first
  // photo arrives.
  previewImageView->setImage(capturedPhotos.empty() ? nullptr
                                                    : capturedPhotos.front().processedImage);
  selectedReviewImage = 0;
  reviewCollectionView->reloadData();
  exitBtn->setImage(ui::Image::named("icon-BACK-CAM"));
  showReviewBars();
}

// Exactly one of the two bars is visible: the actions for none or one photo, the review bar from
// two on.
void MIRVOKCamVC::showReviewBars() {
  const bool several = capturedPhotos.size() >= 2;
  actionView->setHidden(several);
  reviewView->setHidden(!several);
}

// An index outside the list removes nothing. Afterwards the first photo is selected again,
// whichever one was removed.
void MIRVOKCamVC::reviewTrashTap() {
  if (selectedReviewImage >= 0 && size_t(selectedReviewImage) < capturedPhotos.size())
    capturedPhotos.erase(capturedPhotos.begin() + selectedReviewImage);
  selectedReviewImage = 0;
  // capturePhoto measures the limit with this count, so it has to follow the list: one photo
  // removed from three leaves 2.
  phStackCount = int64_t(capturedPhotos.size());
  reviewCollectionView->reloadData();
  const size_t n = capturedPhotos.size();
  // With no photo left, shooting resumes. It needs a new session, because the review has stopped
  // the old one or is about to.
  if (n == 0) {
    showCaptureControls();
    setupCaptureSession(currentCameraPosition);
  } else if (n == 1) {
    previewImageView->setImage(capturedPhotos.front().processedImage);
    actionView->setHidden(false);
    reviewView->setHidden(true);
  } else {
    previewImageView->setImage(capturedPhotos.front().processedImage);
  }
}

// Drops the whole series at once and goes straight back to shooting with a new session.
void MIRVOKCamVC::trashTap() {
  capturedPhotos.clear();
  phStackCount = 0;
  reviewCollectionView->reloadData();
  showCaptureControls();
  setupCaptureSession(currentCameraPosition);
}

void MIRVOKCamVC::saveTap() {
  if (!capturedPhotos.empty()) presentExportSheet(true);
}

// Stories are offered for a single photo; from two photos on the sheet opens at its lower height.
void MIRVOKCamVC::reviewDoneTap() { presentExportSheet(capturedPhotos.size() < 2); }

void MIRVOKCamVC::presentExportSheet(bool storyOn) {
  if (capturedPhotos.empty()) return;
  std::shared_ptr<SaveVC> sheet;
  // Two failures are told apart: a storyboard that cannot make the screen throws and is logged,
  // while a screen of another class gives null and ends quietly below.
  try {
    sheet = std::dynamic_pointer_cast<SaveVC>(ui::Storyboard::instantiate("Main", SaveVC::kIdentifier));
  } catch (const fnd::Error& e) {
    fnd::print("The export sheet is not available: " + e.localizedDescription());
    return;
  }
  if (!sheet) return;
  // Both lists grow together, so the metadata at an index belongs to the photo at that index. The
  // sheet gets the processed versions, and the camera keeps its own list.
  for (const CaptureImage& photo : capturedPhotos) {
    sheet->cameraPhotos.push_back(photo.processedImage);
    sheet->cameraPhotoMetadata.push_back(photo.captureTime);
  }
  sheet->storyOn = storyOn;
  // Without a presentation controller the sheet still opens, with its default height.
  if (auto* presentation = sheet->sheetPresentationController())
    presentation->detents = {
        ui::Detent::height("", storyOn ? kSheetHeightWithStories : kSheetHeight)};
  present(sheet, true);
}

// One photo goes to the editor directly. For a longer series the user is asked first, since only
// the first photo is handed over.
void MIRVOKCamVC::editTap() {
  if (capturedPhotos.empty() || homeVC.expired()) return;
  if (capturedPhotos.size() == 1) return handOffFirstPhoto();
  auto alert = ui::AlertController::make(
      "Edit the first photo?",
      "Only the first photo of this series opens in the editor; the others are not kept.",
      ui::AlertController::Style::alert);
  alert->tintColor = ui::Color::named("ColorText");
  alert->addAction(ui::AlertAction::make("Go back", ui::AlertAction::Style::cancel));
  // The alert's action holds the screen weakly, so the alert does not keep a closed camera alive.
  std::weak_ptr<MIRVOKCamVC> weak = self();
  alert->addAction(ui::AlertAction::make("Edit", ui::AlertAction::Style::defaultStyle,
                                         [weak](ui::AlertAction&) {
                                           if (auto s = weak.lock()) s->handOffFirstPhoto();
                                         }));
  present(alert, true);
}

void MIRVOKCamVC::handOffFirstPhoto() {
  const auto home = homeVC.lock();
  if (!home || capturedPhotos.empty()) return;
  const CaptureImage& first = capturedPhotos.front();
  // The original is saved together with its look code; the processed picture is not handed over.
  const auto record = first.originalImage
                          ? KivImageCore::saveCapturedImage(*first.originalImage, first.filter)
                          : nullptr;
  // When saving fails, the camera stays open with its photos, so the user can try again.
  if (!record) {
    auto alert = ui::AlertController::make(
        "Couldn't save", "The photo could not be added to your gallery. Please try again.",
        ui::AlertController::Style::alert);
    alert->tintColor = ui::Color::named("ColorText");
    alert->addAction(ui::AlertAction::make("OK"));
    present(alert, true);
    return;
  }
  // The gallery selects the saved record itself, wherever it lands in the grid.
  home->reloadGallery();
  // The selection is replaced as a whole, so nothing selected earlier stays beside the new record.
  // The menu and the button are updated after it.
  home->selectedItems = {HomeGridItem::image(record).objectURI()};
  home->reloadGrid();
  home->updateActionMenu();
  home->updateCallToActionButton();
  std::weak_ptr<HomeVC> weakHome = home;
  // The editor opens from the completion of the dismissal, not while the camera is still on
  // screen.
  closeCamera([weakHome] {
    if (auto h = weakHome.lock()) h->openPhotoEditor();
  });
}

// The review flag also serves for closing: once published, it makes the receiver drop late frames
// and keeps a queued start from running the session again.
void MIRVOKCamVC::closeCamera(std::function<void()> completion) {
  isReviewing = true;
  publishSnapshot();
  stopSessionAsync();
  dismiss(true, std::move(completion));
}

void MIRVOKCamVC::exitTap() {
  // During a review this button means back: a new session starts, and the photos taken so far stay
  // in the list.
  if (isReviewing) {
    showCaptureControls();
    setupCaptureSession(currentCameraPosition);
    return;
  }
  // Shots still awaited or being processed count as content too, so the prompt appears even before
  // the first photo has finished.
  if (capturedPhotos.empty() && photosInProcess_ == 0 && pendingShots_.empty()) {
    closeCamera();
    return;
  }
  auto alert = ui::AlertController::make(
      "Discard content?", "If you close the camera now, you will lose the content you’ve created",
      ui::AlertController::Style::alert);
  alert->tintColor = ui::Color::named("ColorText");
  std::weak_ptr<MIRVOKCamVC> weak = self();
  alert->addAction(ui::AlertAction::make("Discard", ui::AlertAction::Style::destructive,
                                         [weak](ui::AlertAction&) {
                                           if (auto s = weak.lock()) s->closeCamera();
                                         }));
  alert->addAction(ui::AlertAction::make("Continue shooting"));
  present(alert, true);
}

// Opens a mail composer when the device can send mail, and otherwise an alert that names the
// address and the account to write to.
void MIRVOKCamVC::settingsTap() {
  const std::string email = setting(kSupportEmailKey, kDefaultSupportEmail);
  if (svc::MailComposeViewController::canSendMail()) {
    auto composer = svc::MailComposeViewController::make();
    // The composer reports to this screen, and didFinish below closes it.
    composer->mailComposeDelegate = std::static_pointer_cast<svc::MailComposeDelegate>(self());
    composer->setSubject("FEEDBACK: MIRVOK");
    composer->setToRecipients({email});
    present(composer, true);
    return;
  }
  auto alert = ui::AlertController::make(
      "SEND FEEDBACK",
      "Write to us at " + email + " or send a direct message to " +
          setting(kInstagramAccountKey, kDefaultInstagramAccount) + " on Instagram.",
      ui::AlertController::Style::alert);
  alert->tintColor = ui::Color::named("ColorText");
  alert->addAction(ui::AlertAction::make("OK"));
  present(alert, true);
}

void MIRVOKCamVC::didFinish(svc::MailComposeViewController& composer,
                            svc::MailComposeResult result, const std::optional<fnd::Error>& error) {
  svc::logMailComposeResult(result, error);
  // Dismissed whatever the result, so a cancelled or failed mail closes the composer as well.
  composer.dismiss(true);
}

}  // namespace mirvok
