/*
 * Exports the selected photos and videos to the photo library, one item after another. After the
 * permission check and album preparation, the selection is copied into a batch, and each finished
 * item starts the next until the batch is done, cancelled or out of disk space. Photos are
 * rendered on a worker queue and saved from the main queue, while videos are left to the video
 * services. The current batch pointer doubles as a token: callbacks compare their own batch with
 * it, so results of an ended export cannot advance a newer one.
 */
#include <algorithm>
#include <cassert>
#include <cmath>

#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/KivImageSource.h"
#include "Model/MirvokVideo.h"
#include "analytics/AnalyticsRecords.h"
#include "analytics/LAnalytics.h"
#include "home/GridCVCell.h"
#include "home/HomeVC.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Application.h"
#include "render/photo/KivEditor.h"
#include "render/photo/RenderContext.h"
#include "ui/UIKitHelpers.h"

namespace mirvok {
namespace {

// Stored with each exported photo as its description.
constexpr const char* kExportDescription = "Edited with Mirvok app";
constexpr const char* kExportCounterKey = "exportCounter";
const cg::Size kExportPreviewSize{100, 100};

// A photo with nothing to render: skipped, neither counted as a failure nor recorded.
class PhotoSourceMissingError final : public fnd::Error {
 public:
  PhotoSourceMissingError() : fnd::Error("HomeVC.PhotoSourceMissingError", 1, "photo source missing") {}
};

}  // namespace

// One export run. The items are copies taken at the start, so a grid reload does not change what
// is exported. The done count rises for skipped and failed items too, whereas exported and
// failures count only those outcomes; their sum can therefore be lower than done.
struct HomeVC::ExportBatch {
  std::vector<HomeGridItem> items;
  int64_t done = 0, failures = 0, exported = 0;
  int64_t total() const { return int64_t(items.size()); }
};

// Produces the full-size picture for a photo, preferably by rendering its original with the edits,
// otherwise by loading the stored processed file. Null means there is neither, and the caller
// skips the photo. It must run off the main thread, because it repeatedly waits for the main queue
// and would deadlock there.
std::shared_ptr<const ui::Image> HomeVC::renderExportImage(const std::shared_ptr<KivImage>& photo) {
  struct Stored {
    std::optional<KivImageSource> source;
    std::string processed, folder;
  };
  const auto main = fnd::DispatchQueue::main();
  // The photo's fields are read in one go on the main queue, and the worker then uses only these
  // copies when choosing a source.
  const Stored stored = main->sync([&] {
    return Stored{KivImageSource::make(*photo), photo->processedImageURL().value_or(""),
                  photo->folderName().value_or("")};
  });
  if (stored.source && isDocumentFolderName(stored.source->folder)) {
    assert(!fnd::Thread::isMainThread());
    if (stored.source->existingFileURL()) {
      // The editor is created and reset on the main queue, while the expensive render between the
      // two stays on the worker and leaves the interface responsive.
      const auto editor = main->sync([&] { return KivEditor::make(photo, false, false, kExportPreviewSize); });
      auto rendered = editor->renderFullResolutionImage(true);
      main->sync([&] { editor->resetAll(); });
      clearRenderCaches();
      const auto bitmap = rendered ? rendered->cgImage() : nullptr;
      // A render without a bitmap, or with one of zero width, does not count; the stored processed
      // file is tried next.
      if (bitmap && bitmap->width() > 0) return rendered;
    }
  }
  // The stored name and folder are used to build a path, so an empty name, a folder that is not a
  // document folder, or a name that is not a plain file name ends in null.
  if (stored.processed.empty() || !isDocumentFolderName(stored.folder) ||
      !isPlainFileName(stored.processed))
    return nullptr;
  return KivImageCore::loadImage(stored.processed, stored.folder);
}

// Settles library access before anything else. A refusal shows the alert, an undecided user is
// asked first, and full or limited access goes straight on to the album.
void HomeVC::exportButtonTap() {
  using Status = ph::AuthorizationStatus;
  const auto status = ph::PhotoLibrary::authorizationStatus(ph::AccessLevel::readWrite);
  if (status == Status::restricted || status == Status::denied) return showNoPhotoAccessAlert();
  if (status == Status::notDetermined) {
    std::weak_ptr<HomeVC> weak = self();
    ph::PhotoLibrary::requestAuthorization(ph::AccessLevel::readWrite, [weak](Status answer) {
      // The answer may arrive on another thread, so the work moves to the main queue before it
      // touches the controller.
      fnd::DispatchQueue::main()->async([weak, answer] {
        auto s = weak.lock();
        if (!s) return;
        if (answer == Status::authorized || answer == Status::limited) s->prepareAlbumAndExport();
        else s->showNoPhotoAccessAlert();
      });
    });
    return;
  }
  prepareAlbumAndExport();
}

void HomeVC::prepareAlbumAndExport() {
  const auto album = HomePhotoAlbum::installed();
  if (!album) return fnd::print("Export is not available yet: no photo album writer.");
  std::weak_ptr<HomeVC> weak = self();
  album->prepareAlbum([weak] {
    if (auto s = weak.lock()) s->exportSelectedItems();
  });
}

// Sets up the batch and starts its first item. A running export or an empty selection returns
// before any state changes. The idle timer is switched off so the screen does not lock during a
// long export; finishExport turns it on again.
void HomeVC::exportSelectedItems() {
  if (isExporting) return;
  auto rows = selectedRows();
  // Exports in grid order, whatever order the items were selected in: rows 7, 2, 5 run as 2, 5, 7.
  std::sort(rows.begin(), rows.end());
  auto batch = std::make_shared<ExportBatch>();
  for (int64_t row : rows) batch->items.push_back(gridItems[size_t(row)]);
  if (batch->items.empty()) return;

  ui::Application::shared().isIdleTimerDisabled = true;
  // Must be cleared before the progress update below, which does nothing while the flag from an
  // earlier cancelled export is still set.
  exportCancelled = false;
  currentVideoExportTask_.reset();
  isExporting = true;
  exportBatch_ = batch;
  std::weak_ptr<HomeVC> weak = self();
  loadingBannerCancelHandler = [weak] {
    if (auto s = weak.lock()) s->cancelExport();
  };
  startGradientAnimation();
  loadingScreen->setHidden(false);
  updateActionMenu();
  updateExportProgress(1, batch->total(), 0);
  exportFinishHandler_ = [weak](bool cancelled) {
    if (auto s = weak.lock()) s->finishExport(cancelled);
  };
  exportItem(batch, 0);
}

// The index must be inside the batch. exportSelectedItems refuses empty batches, and
// exportItemFinished stops after the last item.
void HomeVC::exportItem(const std::shared_ptr<ExportBatch>& batch, size_t index) {
  if (batch->items[index].isVideo()) exportVideo(batch, index);
  else exportPhoto(batch, index);
}

// Renders on the worker queue, then saves from the main queue. No image and no installed album
// writer both end as a missing source, which skips the photo without counting a failure.
void HomeVC::exportPhoto(const std::shared_ptr<ExportBatch>& batch, size_t index) {
  const auto photo = *batch->items[index].photo();
  std::weak_ptr<HomeVC> weak = self();
  if (!exportQueue) {
    exportQueue = fnd::OperationQueue::make();
    exportQueue->setQualityOfService(fnd::QoS::userInitiated);
    // One render at a time keeps two full-size pictures out of memory. It matters after a cancel
    // as well: a render still running from the old batch finishes before the new batch's first one
    // starts.
    exportQueue->setMaxConcurrentOperationCount(1);
  }
  exportQueue->addOperation([weak, batch, index, photo] {
    auto image = renderExportImage(photo);
    fnd::DispatchQueue::main()->async([weak, batch, index, photo, image = std::move(image)] {
      auto s = weak.lock();
      if (!s) return;
      const auto album = HomePhotoAlbum::installed();
      if (!image || !album)
        return s->photoExportEnded(batch, index, false, std::make_shared<PhotoSourceMissingError>());
      album->save(image, photo->metadata(), kExportDescription,
                  [weak, batch, index, photo, image](bool success, HomePhotoAlbum::ErrorRef error) {
                    auto s = weak.lock();
                    if (!s) return;
                    // This runs before photoExportEnded compares batches, so a photo that reaches
                    // the library after a cancel is still counted and logged.
                    if (success) {
                      ++batch->exported;
                      auto& analytics = *LAnalytics::shared();
                      analytics.logStoredPhotoEvent("exportToCameraRoll", *photo);
                      s->incrementExportCounter();
                      analytics.logPhotoExport(*photo, "home", *image);
                      analytics.logFirstExport();
                      s->updateCounterLabel();
                    }
                    s->photoExportEnded(batch, index, success, error);
                  });
    });
  });
}

// Decides what a photo's result means for the batch. A missing source passes as finished, a full
// disk ends the whole export because the remaining items would need space too, and other failures
// are counted while the batch goes on. A failure without an error object is counted as well, since
// the cast of null yields null.
void HomeVC::photoExportEnded(const std::shared_ptr<ExportBatch>& batch, size_t index, bool success,
                              const std::shared_ptr<const fnd::Error>& error) {
  if (batch != exportBatch_) return;  // a save that ends after its batch
  if (exportCancelled) return finishExport(true);
  if (!success && !dynamic_cast<const PhotoSourceMissingError*>(error.get())) {
    LAnalytics::shared()->logExportFailed(error.get());
    if (isOutOfStorageError(error.get())) {
      finishExport(true);
      return showOutOfStorageAlert();
    }
    ++batch->failures;
  }
  exportItemFinished(batch, index);
}

// Resolves the file, then exports it. Each callback first checks that its batch is still the
// current one, so progress or an outcome from a cancelled export is ignored.
void HomeVC::exportVideo(const std::shared_ptr<ExportBatch>& batch, size_t index) {
  const auto video = *batch->items[index].videoRecord();
  std::weak_ptr<HomeVC> weak = self();
  const auto services = videoServices_;
  services->resolvePlayableURL(video, [weak, batch, index, video, services](auto url) {
    auto s = weak.lock();
    if (!s || batch != s->exportBatch_) return;
    if (!url) return s->exportItemFinished(batch, index);  // skipped, not failed
    auto progress = [weak, batch, index](float fraction) {
      auto s = weak.lock();
      if (!s || batch != s->exportBatch_) return;
      // Finished items plus the part of this one, over the total: with 2 of 4 done and the third
      // half way, (0.5 + 2) / 4 = 0.625.
      s->updateExportProgress(int64_t(index) + 1, batch->total(),
                              (double(fraction) + double(batch->done)) / double(batch->total()));
    };
    auto task = services->exportVideo(
        video, *url, progress,
        [weak, batch, index](HomeVideoServices::ExportOutcome outcome, const std::string& error) {
          auto s = weak.lock();
          if (!s || batch != s->exportBatch_) return;
          // The task has ended, so it is released before the outcome is handled; a later cancel
          // must not reach for it.
          s->currentVideoExportTask_.reset();
          if (s->exportCancelled) return s->finishExport(true);
          using Outcome = HomeVideoServices::ExportOutcome;
          switch (outcome) {
            case Outcome::saved:
              ++batch->exported;
              s->incrementExportCounter();
              s->updateCounterLabel();
              break;
            case Outcome::diskFull:
              s->finishExport(true);
              return s->showOutOfStorageAlert();
            case Outcome::cancelled:
              return s->finishExport(true);
            case Outcome::failed:
              fnd::print("Video export failed: " + error);
              ++batch->failures;
              break;
          }
          s->exportItemFinished(batch, index);
        });
    // A task comes back only when the export runs on; one that failed at once has ended.
    if (task && batch == s->exportBatch_) s->currentVideoExportTask_ = task;
  });
}

// Counts the item, whether saved, skipped or failed, and moves on. With 3 items, finishing index 0
// sets the bar to 1/3, changes the label from 1/3 to 2/3 and starts index 1; finishing index 2
// ends the export.
void HomeVC::exportItemFinished(const std::shared_ptr<ExportBatch>& batch, size_t index) {
  ++batch->done;
  const int64_t total = batch->total();
  const double fraction = double(batch->done) / double(total);
  updateExportProgress(int64_t(index) + 1, total, fraction);
  if (exportCancelled) return finishExport(true);
  if (int64_t(index) + 1 >= total) return finishExport(false);
  updateExportProgress(int64_t(index) + 2, total, fraction);
  exportItem(batch, index + 1);
}

void HomeVC::cancelExport() {
  if (!isExporting || exportCancelled) return;
  // Raised before the task is cancelled, so a completion that fires during the cancel call already
  // sees it. That completion may finish the export and clear the handler, which is why the handler
  // is checked afterwards.
  exportCancelled = true;
  if (currentVideoExportTask_) currentVideoExportTask_->cancel();
  if (exportFinishHandler_) exportFinishHandler_(true);
}

// Ends the export once; later calls find isExporting down and return. A cancelled run keeps the
// selection, so the user can try again, while a completed one clears it. If every item was
// skipped, neither the popup nor the failure alert appears.
void HomeVC::finishExport(bool cancelled) {
  if (!isExporting) return;
  isExporting = false;
  loadingScreen->setHidden(true);
  ui::Application::shared().isIdleTimerDisabled = false;
  loadingBannerCancelHandler = nullptr;
  exportFinishHandler_ = nullptr;
  currentVideoExportTask_.reset();
  // Taking the batch out of the member also makes it no longer current, so late callbacks fail
  // their comparison, while the local copy still supplies the counts below.
  const auto batch = std::move(exportBatch_);
  exportBatch_.reset();
  if (cancelled) {
    updateActionMenu();
    updateCallToActionButton();
    importLabel->setText("Export canceled");
    collapseLoadingBanner(1.2);
    return;
  }
  clearSelection();
  updateActionMenu();
  updateCallToActionButton();
  if (batch && batch->exported > 0) showPopup("Exported!", 1.2);
  updateExportProgress(1, 1, 1);
  if (batch && batch->failures >= 1) showExportFailuresAlert(batch->failures);
}

// Updates the bar and the label. The banner is shown at the start, the bar animates during
// progress, and the banner collapses at 1. After a cancel it does nothing, so a late update cannot
// overwrite the "Export canceled" text.
void HomeVC::updateExportProgress(int64_t current, int64_t total, double fraction) {
  if (exportCancelled) return;
  loadingBarView->setHidden(false);
  // Written as a negated test so that NaN, for which every comparison is false, becomes 0 along
  // with negative values.
  if (!(fraction > 0)) fraction = 0;
  fraction = std::min(fraction, 1.0);
  const double w = view()->bounds().width();
  // The constraint is the part of the width still unfilled: at width 400 and fraction 0.25 it is
  // 300, and at 1 it is 0.
  loadingbarConstraint = w - fraction * w;
  importLabel->setText(total < 2 ? std::string("Exporting... Don't close the app.")
                                 : "Exporting " + std::to_string(std::min(current, total)) + "/" +
                                       std::to_string(total) + "... Don't close the app.");
  if (fraction <= 0.0001) {
    loadingCancelButton->setHidden(false);
    showLoadingBanner();
  } else {
    ui::View::animate(0.2, 0, ui::animationOption::curveLinear | ui::animationOption::beginFromCurrentState,
                      [&] {
                        view()->setNeedsLayout();
                        view()->layoutIfNeeded();
                      });
  }
  if (fraction >= 1) collapseLoadingBanner(1.0);
}

// A key that was never set reads as 0, so the first export stores 1. Callers refresh the counter
// label afterwards.
void HomeVC::incrementExportCounter() {
  const auto defaults = fnd::UserDefaults::standard();
  defaults->set(kExportCounterKey, defaults->integer(kExportCounterKey) + 1);
}

void HomeVC::showNoPhotoAccessAlert() {
  auto alert = ui::AlertController::make(std::string("Wait no access!?"),
                                         std::string("We need access to your photo library folder to save your images."),
                                         ui::AlertController::Style::alert);
  alert->addAction(ui::AlertAction::make("Cancel"));
  alert->addAction(ui::AlertAction::make("Give access", ui::AlertAction::Style::defaultStyle,
                                         [](auto&) { ui::Application::shared().open("app-settings:"); }));
  applyAppTint(*alert);
  present(alert, true);
}

void HomeVC::showOutOfStorageAlert() {
  auto alert = ui::AlertController::make(
      std::string("Out of storage"),
      std::string("Your disk is full. Free up some space and try again."),
      ui::AlertController::Style::alert);
  alert->tintColor = ui::Color::named("ColorText");
  alert->addAction(ui::AlertAction::make("OK"));
  present(alert, true);
}

// The count picks the noun: 1 gives "1 item", 3 gives "3 items". Skipped items are not part of it.
void HomeVC::showExportFailuresAlert(int64_t count) {
  auto alert = ui::AlertController::make(
      std::string("Couldn't save"),
      "Couldn't save " + std::to_string(count) + " " + (count == 1 ? "item" : "items") +
          " to Photos. Please try again.",
      ui::AlertController::Style::alert);
  alert->tintColor = ui::Color::named("ColorText");
  alert->addAction(ui::AlertAction::make("OK"));
  present(alert, true);
}

}  // namespace mirvok
