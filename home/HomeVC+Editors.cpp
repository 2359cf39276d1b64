/*
 * Opens the photo and video editors from the home grid, runs the long-press quick preview, and
 * handles smaller home actions such as segues, the notification banner, the admin watch and the
 * tracking answer. A photo is checked for a readable picture and handed to its editor, while a
 * worker decodes the full picture and delivers it later on the main queue. A video passes through
 * a chain of callbacks: resolve its file, extract a first frame, build the editor, present it.
 * Quick previews share one generation number, so a result that arrives under an older number is
 * dropped.
 */
#include <algorithm>

#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/KivImageSource.h"
#include "Model/MirvokVideo.h"
#include "platform/docdb/Auth.h"
#include "platform/docdb/DocumentDatabase.h"
#include "reminders/RetentionNotifications.h"
#include "home/GridCVCell.h"
#include "home/HomeHandoffs.h"
#include "home/HomeScreenRules.h"
#include "home/HomeVC.h"
#include "home/VideoEditorOpening.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/services/Analytics.h"
#include "platform/services/AppEvents.h"
#include "platform/services/TrackingAuthorization.h"
#include "platform/services/UserNotificationCenter.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Haptics.h"
#include "platform/uikit/PresentationController.h"
#include "render/photo/ImageUtilities.h"
#include "ui/UIKitHelpers.h"

namespace mirvok {
namespace {

// The editor's preview copy never exceeds the largest texture the renderer takes.
constexpr double kTextureLimit = 16384;
// The only detent presentSharedEdit gives its sheet, so the sheet has a single resting height.
constexpr double kSharedEditSheetHeight = 478;

// Whether the photo's original is a file the editor can read a picture from.
bool hasEditablePicture(const KivImage& photo) {
  // Existence alone is not enough: a file whose pixel size cannot be read, or comes out 0 wide or
  // 0 high, is turned down as well.
  const auto source = KivImageSource::make(photo);
  if (!source || !source->existingFileURL()) return false;
  const auto size = KivImageCore::imagePixelSize(source->fileName, source->folder);
  return size && size->width > 0 && size->height > 0;
}

// Takes the presenting controller as a parameter because this is a free function with no
// controller of its own.
void presentNoPictureAlert(ui::ViewController& over) {
  auto alert = ui::AlertController::make("Couldn't open the photo",
                                         "Its picture could not be read. The photo stays in "
                                         "your gallery.",
                                         ui::AlertController::Style::alert);
  alert->addAction(ui::AlertAction::make("OK", ui::AlertAction::Style::cancel));
  applyAppTint(*alert);
  over.present(alert, true);
}

// Stands in wherever a picture is missing. If the named asset cannot be found either, it builds a
// 1x1 image from four zero bytes (one pixel, four bytes), so callers can hand the result on
// without a branch of their own.
std::shared_ptr<const ui::Image> placeholderPicture() {
  if (auto picture = ui::Image::named("noimage")) return picture;
  return ui::Image::make(1, 1, std::vector<uint8_t>(4, 0));
}

}  // namespace

// --- Opening the editors ---

void HomeVC::openItem(int64_t row, bool fromCallToAction) {
  // The row may no longer match the grid, so it is checked against the current items first. With 5
  // items, rows 0 to 4 pass, while -1 and 5 only restore the call to action.
  if (row < 0 || row >= int64_t(gridItems.size())) return restoreCallToAction();
  const auto& item = gridItems[size_t(row)];
  if (const auto* video = item.videoRecord()) {
    // Copies the record out of the grid item, because the callback below runs after this method
    // has returned and must not depend on a reference into gridItems.
    const auto record = *video;
    if (isVideoSourceMissing(*record)) {
      if (fromCallToAction) restoreCallToAction();
      return presentMissingSourceAlert(record);
    }
    std::weak_ptr<HomeVC> weak = self();
    videoServices_->resolvePlayableURL(record, [weak, record, fromCallToAction](auto url) {
      if (auto s = weak.lock()) s->openVideoEditor(record, url, fromCallToAction);
    });
    return;
  }
  // openPhotoEditor takes its photo from the selection, so the tapped item has to replace whatever
  // was selected before the call.
  selectedItems = {itemID(item)};
  openPhotoEditor();
}

// Opens the editor for the selected photo. Each early return restores the call to action and
// leaves the opening flag down, so a failed attempt does not block the next one. On success the
// flag stays up until the editor reports that it is ready, and the call to action comes back once
// the presentation completes.
void HomeVC::openPhotoEditor() {
  // Further calls are ignored while an editor is being prepared; otherwise two quick taps would
  // build and present two editors.
  if (isOpeningPhotoEditor_) return;
  const auto photo = getSelectedImage();
  if (!photo) {
    fnd::print("⚠️ Ingen giltig bild – skippar segue");
    return restoreCallToAction();
  }
  // Without a picture there is nothing to edit, and a save would store none.
  if (!hasEditablePicture(*photo)) {
    restoreCallToAction();
    return presentNoPictureAlert(*this);
  }
  std::shared_ptr<ui::ViewController> vc;
  try {
    vc = ui::Storyboard::instantiate(kStoryboard, "EditVC");
  } catch (const fnd::Error& e) {
    fnd::print("The photo editor is not available yet: " + e.localizedDescription());
    return restoreCallToAction();
  }
  // The storyboard returns a plain view controller. One that does not implement the handoff could
  // not receive the photo, so it is dropped instead of being shown empty.
  auto* editor = dynamic_cast<PhotoEditorHandoff*>(vc.get());
  if (!editor) return restoreCallToAction();
  isOpeningPhotoEditor_ = true;
  // The photo tapped or selected now, whatever the selection is by the time it is presented.
  configurePhotoEditor(*editor, photo);
  vc->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
  // Asking for the view makes it load now, before the editor is told to prepare for presentation.
  vc->view();
  std::weak_ptr<HomeVC> weak = self();
  // The closure owns vc, which keeps the editor alive between this method's return and its
  // presentation. The home controller is held weakly, so if it goes away first, nothing is
  // presented.
  editor->prepareForPresentation([weak, vc] {
    auto s = weak.lock();
    if (!s) return;
    s->isOpeningPhotoEditor_ = false;
    s->present(vc, true, [weak] {
      if (auto s = weak.lock()) s->restoreCallToAction();
    });
  });
}

// The queue is a function-local static: it is created on the first call, and every later call gets
// the same one, whichever home controller asks.
const std::shared_ptr<fnd::DispatchQueue>& HomeVC::sourcePictureQueue() {
  static const auto queue =
      fnd::DispatchQueue::make("com.mirvok.home.source-pictures", fnd::QoS::userInitiated);
  return queue;
}

// Hands the editor its input, then starts the slow decode. With a usable source file both image
// fields stay empty here and sourcePictureLoaded fills the gap later; without one, both get the
// placeholder at once and no decode is started. The photo may be null, which also leads to the
// placeholder. The selection and any copied edits are dropped at the end, so callers must fetch
// the photo before calling this.
void HomeVC::configurePhotoEditor(PhotoEditorHandoff& editor, const std::shared_ptr<KivImage>& photo) {
  PhotoEditorInput input;
  input.kivImageItem = photo;
  std::optional<KivImageSource> source;
  // A source counts only if its file is on disk. A record that merely names a file takes the
  // placeholder route below.
  if (photo)
    if (auto s = KivImageSource::make(*photo); s && s->existingFileURL()) source = std::move(*s);
  if (!source) {
    input.inputImage = placeholderPicture();
    input.orgEditsImage = input.inputImage;
  }
  input.homeVC = self();
  // The input goes in before the decode is queued, so the editor is already configured when its
  // picture arrives.
  editor.configureFromHome(std::move(input));
  if (source) decodeSourcePicture(editor, *source);
  clearSelection();
  copiedEdit.reset();
  copiedVideoEdit.reset();
  updateActionMenu();
}

// The full decode of a large photo takes seconds: it runs on a worker while the editor opens on
// its own screen-sized copy, and reaches the editor on the main queue if it is still there.
void HomeVC::decodeSourcePicture(PhotoEditorHandoff& editor, const KivImageSource& source) {
  std::weak_ptr<ui::ViewController> weakEditor;
  // The handoff interface gives no weak reference itself, so it is taken from the view controller
  // behind it. If the editor is not a view controller, the reference stays empty and the job stops
  // at its expiry check.
  if (auto* vc = dynamic_cast<ui::ViewController*>(&editor)) weakEditor = vc->weak_from_this();
  auto group = backgroundWork();
  // Entered before the job is queued, so that anyone waiting on the group also counts a job that
  // has not started yet.
  group->enter();
  sourcePictureQueue()->async([source, weakEditor, group] {
    // Leaves the group from a destructor, which covers the early return as well as the normal end.
    // An enter without its leave would keep the group from ever becoming empty.
    struct Leave {
      std::shared_ptr<fnd::DispatchGroup> group;
      ~Leave() { group->leave(); }
    } leave{group};
    // An editor closed before its turn came needs no picture.
    if (weakEditor.expired()) return;
    std::shared_ptr<const ui::Image> upright = source.loadUprightImage();
    std::shared_ptr<const ui::Image> copy;
    if (upright) {
      cg::Size size = previewCopySize(upright->size());
      const double longer = std::max(size.width, size.height);
      if (longer > kTextureLimit) {
        // Both sides shrink by the same factor, so the shape is kept. A 32768 x 16384 copy gives f
        // = 0.5 and becomes 16384 x 8192. Rounding down keeps the result from creeping back over
        // the limit.
        const double f = kTextureLimit / longer;
        size = {std::floor(size.width * f), std::floor(size.height * f)};
      }
      copy = resized(*upright, size);
    }
    // The editor gets both pictures or neither. If only the copy failed, the full picture is
    // dropped too, and the placeholder serves for both.
    if (!upright || !copy) upright = copy = nullptr;
    fnd::DispatchQueue::main()->async([weakEditor, upright, copy] {
      auto* editor = dynamic_cast<PhotoEditorHandoff*>(weakEditor.lock().get());
      if (!editor) return;
      if (!upright) return editor->sourcePictureLoaded(placeholderPicture(), placeholderPicture());
      editor->sourcePictureLoaded(upright, copy);
    });
  });
}

// Second half of opening a video, called with the resolved file or with nothing if there is none.
// It extracts the first frame, has the installed opener build an editor from it, lets the opener
// prepare that editor and then presents it. The call to action is touched only if the request came
// from there.
void HomeVC::openVideoEditor(const std::shared_ptr<MirvokVideo>& video,
                             const std::optional<std::filesystem::path>& url,
                             bool fromCallToAction) {
  if (!url) {
    if (fromCallToAction) restoreCallToAction();
    return presentMissingSourceAlert(video);
  }
  std::weak_ptr<HomeVC> weak = self();
  // The path is copied into the callback, because the url parameter is a reference that may be
  // gone by the time the frame arrives.
  videoServices_->extractFirstFrame(*url, [weak, video, url = *url, fromCallToAction](auto frame) {
    auto s = weak.lock();
    if (!s) return;
    // No installed opener and an opener that returns no editor are treated alike: the request
    // ends, and the selection and buttons are put back as after a normal opening.
    const auto opener = VideoEditorOpening::installed();
    auto editor = opener ? opener->makeVideoEditor(video, url, frame) : nullptr;
    if (!editor) {
      fnd::print("The video editor is not available yet.");
      if (fromCallToAction) s->restoreCallToAction();
      s->clearSelection();
      s->updateActionMenu();
      s->updateCallToActionButton();
      return;
    }
    editor->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    editor->view();
    opener->prepare(*editor, [weak, editor, fromCallToAction] {
      auto s = weak.lock();
      if (!s) return;
      // The selection is cleared only after the editor is on screen, so the grid does not visibly
      // change while the editor is still being prepared.
      s->present(editor, true, [weak, fromCallToAction] {
        auto s = weak.lock();
        if (!s) return;
        if (fromCallToAction) s->restoreCallToAction();
        s->clearSelection();
        s->updateActionMenu();
        s->updateCallToActionButton();
      });
    });
  });
}

// Chooses between two explanations for a missing video. With source type 0 and library access
// neither full nor limited, the file may simply be out of reach, so the alert leads to Settings
// and offers no deletion. For other source types, or once access is granted, the source is taken
// as gone and the user may delete the record.
void HomeVC::presentMissingSourceAlert(const std::shared_ptr<MirvokVideo>& video) {
  const auto status = ph::PhotoLibrary::authorizationStatus(ph::AccessLevel::readWrite);
  if (video->sourceType() == 0 && status != ph::AuthorizationStatus::authorized &&
      status != ph::AuthorizationStatus::limited) {
    auto alert = ui::AlertController::make(
        std::string("Photos access needed"),
        std::string("Mirvok needs access to your Photos library to import photos and videos. You "
                    "can enable this in Settings."),
        ui::AlertController::Style::alert);
    alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel));
    alert->addAction(ui::AlertAction::make("Open Settings", ui::AlertAction::Style::defaultStyle,
                                           [](auto&) { ui::Application::shared().open("app-settings:"); }));
    applyAppTint(*alert);
    present(alert, true);
    return;
  }
  auto alert = ui::AlertController::make(
      std::string("Source file deleted"),
      std::string("The original video for this edit is no longer available. It may have been "
                  "deleted from Photos or removed from the device."),
      ui::AlertController::Style::alert);
  alert->tintColor = ui::Color::named("ColorText");
  alert->addAction(ui::AlertAction::make("OK", ui::AlertAction::Style::cancel));
  std::weak_ptr<HomeVC> weak = self();
  // The action holds the video itself but the home controller weakly, so an open alert does not
  // keep the controller alive.
  alert->addAction(ui::AlertAction::make("Delete", ui::AlertAction::Style::destructive,
                                         [weak, video](auto&) {
                                           if (auto s = weak.lock()) s->deleteMissingVideo(video);
                                         }));
  present(alert, true);
}

// The record is deleted first, so that the gallery and then the grid reload without it; the empty
// state is checked last, against the new contents.
void HomeVC::deleteMissingVideo(const std::shared_ptr<MirvokVideo>& video) {
  videoServices_->deleteVideo(video);
  reloadGallery();
  reloadGrid();
  updateEmptyState();
}

// --- Sheets and segues ---

void HomeVC::presentSharedEdit(const SharedEditParameters& parameters) {
  std::shared_ptr<ui::ViewController> vc;
  try {
    vc = ui::Storyboard::instantiate(kStoryboard, "SharedEditVC");
  } catch (const fnd::Error& e) {
    fnd::print("The shared-edit sheet is not available yet: " + e.localizedDescription());
    return;
  }
  auto* sheet = dynamic_cast<SharedEditHandoff*>(vc.get());
  if (!sheet) return;
  sheet->configureSharedEdit(self(), parameters);
  if (auto* presentation = vc->sheetPresentationController())
    presentation->detents = {ui::Detent::height("sharedEdit", kSharedEditSheetHeight)};
  present(vc, true);
}

// Turns the error thrown for a segue that cannot be performed into a log line and false, so a
// button whose screen is absent does nothing instead of ending the app.
bool HomeVC::performSegueIfAvailable(const std::string& identifier) {
  try {
    performSegue(identifier);
    return true;
  } catch (const fnd::Error& e) {
    fnd::print("\"" + identifier + "\" is not available yet: " + e.localizedDescription());
    return false;
  }
}

// Passes each destination what it needs. The photo editor branch returns early because
// configurePhotoEditor drops the copied edits itself, and a migration destination returns before
// the reset, so copied edits survive it. The camera and unlisted segues such as "info" and
// "dashboard" fall through and lose them.
void HomeVC::prepareForSegue(const Segue& segue) {
  if (segue.identifier == "edit") {
    if (auto* editor = dynamic_cast<PhotoEditorHandoff*>(segue.destination.get()))
      configurePhotoEditor(*editor, getSelectedImage());
    return;
  }
  if (segue.identifier == "camera") {
    if (auto* camera = dynamic_cast<CameraHandoff*>(segue.destination.get())) camera->setHomeVC(self());
  } else if (segue.identifier == "migrateSegue") {
    if (auto migration = std::dynamic_pointer_cast<MigrationVC>(segue.destination)) {
      migration->homeVC = std::static_pointer_cast<MigrationHost>(self());
      return;
    }
  } else {
    fnd::print("Noting to prep");
  }
  copiedEdit.reset();
  copiedVideoEdit.reset();
}

void HomeVC::cameraTap() { performSegueIfAvailable("camera"); }
void HomeVC::infoButtonTap() { performSegueIfAvailable("info"); }

// --- Quick preview ---

void HomeVC::handleLongPress(ui::GestureRecognizer& recognizer) {
  using State = ui::GestureRecognizer::State;
  const auto state = recognizer.state();
  if (state == State::began) {
    fnd::print("UIGestureRecognizerStateBegan");
    stopQuickPreviewVideo();
    const auto ip = gridCollectionView->indexPathForItem(recognizer.location(gridCollectionView.get()));
    if (!ip || ip->item < 0 || ip->item >= int64_t(gridItems.size())) return;
    fnd::print("Long press at item: " + std::to_string(ip->item));
    const auto& item = gridItems[size_t(ip->item)];
    // Later callbacks carry this number. If the finger lifts while number 7 is loading, the
    // counter moves to 8, and the result for 7 no longer matches and is not shown.
    const int64_t generation = ++quickPreviewGeneration;
    std::weak_ptr<HomeVC> weak = self();
    if (const auto* video = item.videoRecord()) {
      const auto record = *video;
      videoServices_->playQuickPreview(record, [weak, record, generation](auto preview) {
        auto s = weak.lock();
        if (!s || generation != s->quickPreviewGeneration) {
          // A player that arrives too late has not been stored anywhere, so stopQuickPreviewVideo
          // could not reach it. It has to be stopped here.
          if (preview) preview->stop();
          return;
        }
        s->showQuickPreviewVideo(preview, record, generation);
      });
      return;
    }
    if (const auto file = previewFile(**item.photo())) {
      const auto bounds = view()->bounds();
      // The longer side of the view in pixels is the size limit for the picture: a view 800 points
      // high at scale 3 gives 2400.
      const double m = std::max(bounds.width(), bounds.height()) * view()->traitCollection().displayScale;
      auto group = backgroundWork();
      group->enter();
      fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([weak, file = *file, m, generation, group] {
        auto picture = KivImageCore::downsampledImage(file.fileName, file.folder, m);
        // If downsampling fails, the whole file is loaded instead; if that fails too,
        // showQuickPreviewImage shows the placeholder.
        if (!picture) picture = KivImageCore::loadImage(file.fileName, file.folder);
        fnd::DispatchQueue::main()->async([weak, picture, generation] {
          if (auto s = weak.lock()) s->showQuickPreviewImage(picture, generation);
        });
        group->leave();
      });
    } else {
      fadedScreen->setHidden(false);
      quickPreviewImageView->setImage(placeholderPicture());
      quickPreviewImageView->setHidden(false);
    }
    return;
  }
  if (state == State::ended || state == State::cancelled || state == State::failed) {
    fnd::print("UIGestureRecognizerStateEnded");
    // Raised before the teardown, so that work still under way cannot bring the preview back after
    // it is hidden.
    ++quickPreviewGeneration;
    stopQuickPreviewVideo();
    fadedScreen->setHidden(true);
    quickPreviewImageView->setImage(nullptr);
    quickPreviewImageView->setHidden(true);
  }
}

void HomeVC::showQuickPreviewImage(std::shared_ptr<const ui::Image> picture, int64_t generation) {
  if (generation != quickPreviewGeneration) return;
  fadedScreen->setHidden(false);
  quickPreviewImageView->setImage(picture ? picture : placeholderPicture());
  quickPreviewImageView->setHidden(false);
}

// Shows the running video, or a still if no player could be made. The player's view goes in fully
// transparent, and the dimmed background stays as it is until the preview calls back, which then
// reveals both together.
void HomeVC::showQuickPreviewVideo(std::shared_ptr<HomeVideoQuickPreview> preview,
                                   const std::shared_ptr<MirvokVideo>& video, int64_t generation) {
  if (generation != quickPreviewGeneration) return;
  if (!preview) {
    // A still: the video's thumbnail.
    std::shared_ptr<const ui::Image> picture;
    if (auto url = videoServices_->thumbnailURL(*video)) picture = ui::Image::fromFile(url->string());
    fadedScreen->setHidden(false);
    quickPreviewImageView->setImage(picture ? picture : placeholderPicture());
    quickPreviewImageView->setHidden(false);
    return;
  }
  quickPreviewVideo_ = preview;
  std::weak_ptr<HomeVC> weak = self();
  // The callback needs the view that this very call creates, so it gets a shared holder that is
  // filled in afterwards. The holder's reference is weak, so the callback does not keep the view
  // alive.
  auto layerView = std::make_shared<std::weak_ptr<ui::View>>();
  auto playerView = preview->makeLayerView(quickPreviewImageView->bounds(), [weak, layerView] {
    auto s = weak.lock();
    auto v = layerView->lock();
    // Only the first callback has an effect: it sets alpha to 1, and later ones see a non-zero
    // alpha and return.
    if (!s || !v || v->alpha() != 0) return;
    v->setAlpha(1);
    s->fadedScreen->setHidden(false);
  });
  if (!playerView) return;
  *layerView = playerView;
  playerView->setAutoresizingMask(ui::autoresizing::flexibleWidth | ui::autoresizing::flexibleHeight);
  playerView->setAlpha(0);
  quickPreviewImageView->setImage(nullptr);
  quickPreviewImageView->addSubview(playerView);
  quickPreviewImageView->setHidden(false);
  quickPreviewVideoView_ = playerView;
}

// Can be called with nothing playing, since both members are checked first. The player is stopped
// before its reference is dropped, and its view leaves the image view, which is reused for the
// next preview.
void HomeVC::stopQuickPreviewVideo() {
  if (quickPreviewVideo_) quickPreviewVideo_->stop();
  quickPreviewVideo_.reset();
  if (quickPreviewVideoView_) quickPreviewVideoView_->removeFromSuperview();
  quickPreviewVideoView_.reset();
}

void HomeVC::hideQuickPreview() {
  // A tap ends the preview for good: what is still being prepared for it is dropped too.
  ++quickPreviewGeneration;
  stopQuickPreviewVideo();
  fadedScreen->setHidden(true);
  quickPreviewImageView->setImage(nullptr);
  quickPreviewImageView->setHidden(true);
}

// Opens the item under the finger without leaving it selected. For a photo the selection is set
// just long enough for openPhotoEditor to read it during the call; a video travels as a record and
// needs no selection. A double tap outside the items just clears the selection and refreshes the
// borders and buttons.
void HomeVC::handleDoubleTap(ui::GestureRecognizer& recognizer) {
  selectedItems.clear();
  const auto ip = gridCollectionView->indexPathForItem(recognizer.location(gridCollectionView.get()));
  if (ip && ip->item >= 0 && ip->item < int64_t(gridItems.size())) {
    const auto& item = gridItems[size_t(ip->item)];
    selectedItems = {itemID(item)};
    fnd::print("doubleTap at item: " + std::to_string(ip->item));
    ui::SelectionFeedbackGenerator().selectionChanged();
    if (const auto* video = item.videoRecord()) {
      const auto record = *video;
      selectedItems.clear();
      if (isVideoSourceMissing(*record)) {
        presentMissingSourceAlert(record);
      } else {
        std::weak_ptr<HomeVC> weak = self();
        videoServices_->resolvePlayableURL(record, [weak, record](auto url) {
          if (auto s = weak.lock()) s->openVideoEditor(record, url, false);
        });
      }
    } else {
      openPhotoEditor();
    }
  }
  selectedItems.clear();
  refreshVisibleBorders();
  updateActionMenu();
  updateCallToActionButton();
}

// --- Notifications, dashboard, tracking ---

void HomeVC::notisBtnTurnOn() {
  auto center = svc::UserNotificationCenter::current();
  center->getNotificationSettings([center](const svc::NotificationSettings& settings) {
    if (settings.authorizationStatus != svc::AuthorizationStatus::notDetermined) return;
    center->requestAuthorization(
        svc::AuthorizationOption::alert | svc::AuthorizationOption::sound |
            svc::AuthorizationOption::badge,
        [center](bool granted, const std::optional<fnd::Error>& error) {
          if (error) fnd::print("🔔 Notification auth error: " + error->localizedDescription());
          if (!granted) return fnd::print("🔔 User denied notifications");
          scheduleRemindersAfterPermission(center);
          fnd::print("🔔 User granted notifications");
        });
  });
  notisBannerView->setHidden(true);
  fnd::UserDefaults::standard()->set("notisRequested", true);
  // The grid moves up into the space of the hidden banner, and the forced layout applies that at
  // once.
  gridTopConstraint = 0;
  view()->setNeedsLayout();
  view()->layoutIfNeeded();
}

void HomeVC::startAdminWatch() {
  // The entry opens for a user whose id names a document "admins/{uid}"; no uid, no entry.
  const auto db = svc::DocumentDatabase::shared();
  const auto auth = svc::Auth::shared();
  const auto user = auth ? auth->currentUser() : std::nullopt;
  if (!db || !user || user->uid.empty()) return;
  std::weak_ptr<HomeVC> weak = self();
  const std::string uid = user->uid;
  // The listener keeps reporting changes, so the list follows the document. An existing document
  // leaves exactly this uid in the list and a missing one leaves it empty; a failed fetch keeps
  // the previous content.
  adminListener_ = db->collection("admins").document(uid).addSnapshotListener(
      [weak, uid](const svc::DocumentSnapshot* snapshot, const svc::DocumentDatabaseError* error) {
        auto s = weak.lock();
        if (!s) return;
        if (!snapshot) {
          fnd::print(std::string("Error fetching document: ") +
                     (error ? error->localizedDescription() : "unknown"));
          return;
        }
        s->admins.clear();
        if (snapshot->exists()) s->admins.push_back(uid);
      });
}

// Opens the dashboard only if the stored id is in the list kept by startAdminWatch. Until the
// first snapshot has arrived that list has nothing from the watch, so a tap does nothing.
void HomeVC::tapDashboard() {
  const auto uid = fnd::UserDefaults::standard()->string("uuidFirebase").value_or("None");
  if (std::find(admins.begin(), admins.end(), uid) != admins.end())
    performSegueIfAvailable("dashboard");
}

void HomeVC::requestTrackingAuthorization() {
  std::weak_ptr<HomeVC> weak = self();
  svc::TrackingAuthorization::requestTrackingAuthorization([weak](auto status) {
    if (auto s = weak.lock()) s->trackingAuthorizationAnswered(int(status));
  });
}

// Only an authorized answer switches on analytics collection, the advertiser id and automatic
// event logging. The other answers are just logged and leave those settings untouched, and a
// number outside the known statuses falls out of the switch to the last line.
void HomeVC::trackingAuthorizationAnswered(int status) {
  using S = svc::TrackingAuthorization::Status;
  switch (S(status)) {
    case S::notDetermined: fnd::print("Tracking Not Determined"); return;
    case S::restricted: fnd::print("Tracking Restricted"); return;
    case S::denied: fnd::print("Tracking Denied"); return;
    case S::authorized:
      fnd::print("Tracking Authorized");
      svc::Analytics::setAnalyticsCollectionEnabled(true);
      svc::AppEvents::shared().setAdvertiserIDCollectionEnabled(true);
      svc::AppEvents::shared().setAutoLogAppEventsEnabled(true);
      return;
  }
  fnd::print("Tracking Unknown");
}

}  // namespace mirvok
