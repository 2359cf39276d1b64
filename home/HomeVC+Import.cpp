/*
 * Brings photos and videos into the gallery from the photo picker, from files and from the share
 * inbox, and reports what could not be imported. The pickers collect items and hand startRun an
 * ImportRun whose worker gets an index and a done callback; shared files go through a run of their
 * own that uses the same overlay and background task. Images end in ImageImporter, while videos
 * end in a folder or Photos asset with a MirvokVideo record and a thumbnail. The run's names,
 * failures and flags are plain members without a lock, so work done on other queues comes back to
 * the main queue before it touches them. Callbacks hold the screen weakly, so a running import
 * does not keep it alive.
 */
#include <algorithm>

#include "Model/MirvokVideo.h"
#include "Model/StoreEnvironment.h"
#include "analytics/LAnalytics.h"
#include "home/HomeScreenRules.h"
#include "home/HomeVC.h"
#include "home/ImageImporter.h"
#include "home/KivImageThumbnailMigration.h"
#include "home/LaunchNotices.h"
#include "home/ShareInbox.h"
#include "platform/av/Asset.h"
#include "platform/av/AssetImageGenerator.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/UTType.h"
#include "platform/photos/Asset.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/LibraryState.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Application.h"
#include "render/photo/RendererWarmUp.h"

namespace mirvok {
namespace {

// A Live Photo can offer a movie next to its still image. Excluding it here sends it down the
// photo road in pickerDidFinishPicking, so it isn't imported as a video.
bool isVideoProvider(const ph::ItemProvider& provider) {
  const bool movie = provider.hasItemConformingToTypeIdentifier(cg::UTType::movie().identifier()) ||
                     provider.hasItemConformingToTypeIdentifier(cg::UTType::video().identifier());
  return movie && !provider.hasItemConformingToTypeIdentifier(cg::UTType::livePhoto().identifier());
}

// The file's type: by its extension, as no content type is stored with it.
std::optional<cg::UTType> fileType(const std::filesystem::path& file) {
  // extension() keeps its dot, so a size under 2 means no extension or a lone dot: "clip.mov"
  // gives ".mov" and looks up "mov", while "README" gives an empty text and no type.
  const std::string extension = file.extension().string();
  if (extension.size() < 2) return std::nullopt;
  return cg::UTType::withFilenameExtension(extension.substr(1), cg::UTType::data());
}

// No type counts as no video, so importFileItem can pass on the result of fileType unchecked.
bool conformsToVideo(const std::optional<cg::UTType>& type) {
  return type && (type->conforms(cg::UTType::movie()) || type->conforms(cg::UTType::video()));
}

// "original." and the source's extension, "mov" when it has none.
std::string videoExtension(const std::filesystem::path& source) {
  // The result has no dot, because callers put "original." in front of it: "trip.MP4" is stored as
  // "original.MP4", with its case kept. Both "trip" and "trip." give "mov".
  const std::string extension = source.extension().string();
  return extension.size() > 1 ? extension.substr(1) : "mov";
}

// The renderer's warm-up after an import, on a utility queue.
void warmUpAfterImport() {
  // The group is entered before the block is queued, not inside it. A wait that begins between the
  // two then still counts this warm-up.
  auto group = HomeVC::backgroundWork();
  group->enter();
  fnd::DispatchQueue::global(fnd::QoS::utility)->async([group] {
    warmUpRenderer(nullptr);
    group->leave();
  });
}

}  // namespace

// The group is a function static, made at the first call and shared by the whole process. It
// belongs to no single screen, so work that outlives a HomeVC can still be waited for.
const std::shared_ptr<fnd::DispatchGroup>& HomeVC::backgroundWork() {
  static const auto group = fnd::DispatchGroup::make();
  return group;
}

// Blocks the calling thread until each enter on the group has met its leave. A warm-up that has
// begun is waited out, not cut short; the thumbnail migration is told to stop first.
void HomeVC::waitForBackgroundWork() {
  KivImageThumbnailMigration::stopAndWait();
  backgroundWork()->wait();
}

// --- Pickers ---

void HomeVC::presentPhotoPicker() {
  ph::PickerConfiguration configuration;
  configuration.photoLibrary = ph::PhotoLibrary::shared();
  configuration.selectionLimit = 100;
  configuration.filter = ph::PickerFilter::any({ph::PickerFilter::images(), ph::PickerFilter::videos()});
  // Asks for an asset as it is stored, so that Photos doesn't first convert it to a more widely
  // readable format.
  configuration.preferredAssetRepresentationMode = ph::AssetRepresentationMode::current;
  auto picker = ph::PickerViewController::make(configuration);
  picker->setDelegate(std::static_pointer_cast<ph::PickerViewControllerDelegate>(self()));
  std::weak_ptr<HomeVC> weak = self();
  // The button's spinner and title are reset once the picker is on screen, so the button shows
  // that it is busy until then.
  present(picker, true, [weak] {
    auto s = weak.lock();
    if (!s) return;
    s->loadingCTAIndicator->stopAnimating();
    s->loadingCTAIndicator->setHidden(true);
    s->ctaButton->setTitle(std::string("ADD PHOTOS/VIDEOS"));
  });
}

void HomeVC::presentFilesPicker() {
  auto picker = ui::DocumentPickerViewController::make(
      {"public.image", "public.movie", "public.video", "public.mpeg-4", "com.apple.quicktime-movie"},
      false);
  picker->delegate = std::static_pointer_cast<ui::DocumentPickerDelegate>(self());
  picker->allowsMultipleSelection = true;
  // The picker opens in the import folder when the library state names one; otherwise its own
  // default place stands.
  if (const auto& folder = ph::PhotoLibrary::shared()->state().importFolder())
    picker->directoryURL = folder->string();
  present(picker, true);
}

void HomeVC::pickerDidFinishPicking(ph::PickerViewController& picker,
                                    const std::vector<ph::PickerResult>& results) {
  picker.dismiss(true);
  restoreCallToAction();
  // A cancelled picker reports an empty result, so nothing is started and no overlay flashes up.
  if (results.empty()) return;
  std::vector<ph::PickerResult> photos, videos;
  // Two passes sort the results by kind, each in the order of picking. A result whose provider
  // offers neither a video nor an image joins neither list and isn't part of the run's total.
  for (const auto& r : results)
    if (r.itemProvider && isVideoProvider(*r.itemProvider)) videos.push_back(r);
  for (const auto& r : results)
    if (r.itemProvider && !isVideoProvider(*r.itemProvider) &&
        r.itemProvider->hasItemConformingToTypeIdentifier(cg::UTType::image().identifier()))
      photos.push_back(r);
  std::weak_ptr<HomeVC> weak = self();
  // Kept as a closure because it runs either at once or after the user has answered the access
  // prompt. It owns copies of both lists, as this method has returned by then.
  auto start = [weak, photos, videos] {
    auto s = weak.lock();
    if (!s) return;
    const size_t total = photos.size() + videos.size();
    if (total == 0) return;
    // Read when the run starts, after a prompt has been answered, so access granted a moment ago
    // already counts for this run.
    const bool fullAccess = ph::PhotoLibrary::authorizationStatus(ph::AccessLevel::readWrite) ==
                            ph::AuthorizationStatus::authorized;
    std::vector<std::pair<ph::PickerResult, bool>> items;
    for (const auto& p : photos) items.emplace_back(p, false);
    for (const auto& v : videos) items.emplace_back(v, true);
    // names runs parallel to items: with 3 photos and 2 videos, indexes 0 to 2 are the photos and
    // 3 and 4 the videos in both. noteUnfinishedImport relies on this when it turns the run's
    // indexes into names.
    std::vector<std::string> names;
    for (const auto& [result, isVideo] : items) {
      const std::string name = result.itemProvider->suggestedName();
      names.push_back(!name.empty() ? name : isVideo ? "a picked video" : "a picked photo");
    }
    ImportRun::Callbacks callbacks;
    // The worker captures items by value, since the run goes on after this method returns. When
    // the screen is gone it still answers, with false, so that the index isn't left without a
    // result.
    callbacks.worker = [weak, items, fullAccess](size_t index, std::function<void(bool)> done) {
      auto s = weak.lock();
      if (!s) return done(false);
      s->importPickerItem(items[index].first, items[index].second, fullAccess, std::move(done));
    };
    // The flag tells startRun that photos were among the picks. A run of videos alone neither logs
    // the first picture nor warms the renderer up.
    s->startRun(ImportRun::make("mirvok.mixedImport.count", total, std::move(callbacks)),
                !photos.empty(), std::move(names));
  };
  // The prompt is raised for videos alone, because importPickerItem looks at the access level just
  // for them. A pick of photos goes ahead without it, and so does a pick whose access was decided
  // earlier, even if it was denied.
  if (!videos.empty() && ph::PhotoLibrary::authorizationStatus(ph::AccessLevel::readWrite) ==
                             ph::AuthorizationStatus::notDetermined) {
    ph::PhotoLibrary::requestAuthorization(ph::AccessLevel::readWrite, [start](auto) {
      // Photos may give its answer on a queue of its own. The run shows views, so it starts from
      // the main queue.
      fnd::DispatchQueue::main()->async(start);
    });
    return;
  }
  start();
}

void HomeVC::didPickDocuments(ui::DocumentPickerViewController&, const std::vector<std::string>& paths) {
  importFiles(paths);
}

// Shared by the document picker and by files dropped on the gallery. The sources stay where they
// are, as importFileItem copies from them. No paths means no run and no overlay.
void HomeVC::importFiles(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  std::weak_ptr<HomeVC> weak = self();
  std::vector<std::filesystem::path> files(paths.begin(), paths.end());
  ImportRun::Callbacks callbacks;
  callbacks.worker = [weak, files](size_t index, std::function<void(bool)> done) {
    auto s = weak.lock();
    if (!s) return done(false);
    s->importFileItem(files[index], std::move(done));
  };
  std::vector<std::string> names;
  for (const auto& file : files) names.push_back(file.filename().string());
  startRun(ImportRun::make("mirvok.filesImport.count", files.size(), std::move(callbacks)), false,
           std::move(names));
}

// --- One run ---

void HomeVC::startRun(std::shared_ptr<ImportRun> run, bool recordFirstPhoto,
                      std::vector<std::string> names) {
  std::weak_ptr<HomeVC> weak = self();
  // What the callbacks and cancelImport read is in place before run->start() at the end. An item
  // that finishes at once then finds its run, names and overlay.
  currentRun_ = run;
  runNames_ = std::move(names);
  isImporting = true;
  // The failures of an earlier run are forgotten here, not at its end, so they remain readable
  // while its alert is built.
  lastFailures_.clear();
  lastFailureKinds_.clear();
  // The handler is live for as long as the run: both the run's end and cancelImport clear it, so a
  // later tap on the cross can't reach a finished run.
  loadingBannerCancelHandler = [weak] {
    if (auto s = weak.lock()) s->cancelImport();
  };
  startGradientAnimation();
  updateImportProgress(0, int64_t(run->total()));
  loadingScreen->setHidden(false);
  beginImportBackgroundTask();
  // Three callbacks are set: progress, the end of the run, and a question that answers true once
  // the screen is gone.
  run->setReporting(
      [weak](int64_t completed, int64_t total) {
        if (auto s = weak.lock()) s->updateImportProgress(completed, total);
      },
      [weak, recordFirstPhoto](int64_t imported, int64_t total) {
        auto s = weak.lock();
        if (!s) return;
        // The state of the run is dropped before finishImport is called. That method rebuilds the
        // action menu and the button, and has to find isImporting already false.
        s->endImportBackgroundTask();
        s->isImporting = false;
        s->downloads_->reset();
        s->loadingBannerCancelHandler = nullptr;
        s->loadingScreen->setHidden(true);
        // The bar is filled to the end even when items failed. With 7 of 10 imported it shows 10
        // of 10, and the missing 3 are left to the alert.
        s->updateImportProgress(total, total);
        if (recordFirstPhoto) {
          LAnalytics::shared()->logFirstPicAdded();
          warmUpAfterImport();
        }
        s->finishImport(imported, total);
      },
      [weak] { return !weak.lock(); });
  run->start();
}

// Reloads the gallery before it picks the selection, since the selection is taken from gridItems.
// The run is let go first; the failure lists stay filled for the alert.
void HomeVC::finishImport(int64_t imported, int64_t total) {
  currentRun_.reset();
  reloadGallery();
  updateEmptyState();
  if (imported < total) showImportIncompleteAlert(total - imported, total);
  selectedItems.clear();
  // Exactly one new item gets selected, also when more were tried, as with 1 imported out of 4. It
  // is taken from the front of gridItems, so this depends on the gallery listing the new item
  // first.
  if (imported == 1 && !gridItems.empty()) selectedItems = {itemID(gridItems.front())};
  updateActionMenu();
  updateCallToActionButton();
  reloadGrid();
  // Scrolling comes after reloadGrid, because the grid must know the item at {0, 0} before it can
  // move to it. The count guards against an empty section.
  if (imported == 1 && gridCollectionView->numberOfItems(0) > 0)
    gridCollectionView->scrollToItem({0, 0}, ui::CollectionView::ScrollPosition::centeredVertically,
                                     false);
}

namespace {

// The import's report: its message, then the items not imported, one a line.
std::string withNotImported(std::string message, const std::vector<std::string>& lines) {
  // Without lines the message is returned unchanged. Otherwise a blank line and a heading follow,
  // then entries such as "a.jpg: the file could not be read".
  if (!lines.empty()) {
    message += "\n\nNot imported:";
    for (const auto& line : lines) message += "\n" + line;
  }
  return message;
}

// Shared by the alert after a run and the notice kept for the next start, so both read the same.
constexpr const char* kImportIncompleteTitle = "Import incomplete";

// A report the gallery gives, with OK.
std::shared_ptr<ui::AlertController> reportAlert(const std::string& title,
                                                 const std::string& message) {
  auto alert = ui::AlertController::make(title, message, ui::AlertController::Style::alert);
  alert->addAction(ui::AlertAction::make("OK"));
  alert->tintColor = ui::Color::named("ColorText");
  return alert;
}

}  // namespace

// failed comes from the run's counts, total less imported, while the lines below the message come
// from lastFailures_. The kinds of failure are handed over so that the message can depend on them.
void HomeVC::showImportIncompleteAlert(int64_t failed, int64_t total) {
  present(reportAlert(kImportIncompleteTitle,
                      withNotImported(importIncompleteMessage(failed, total, lastFailureKinds_),
                                      lastFailures_)),
          true);
}

void HomeVC::noteUnfinishedImport() {
  if (!isImporting || !currentRun_) return;
  // What failed says why; the rest had not reached the gallery when the app closed.
  std::vector<std::string> lines = lastFailures_;
  // Read before the run is cancelled below. The indexes also address runNames_, because startRun
  // was given the names in the worker's order; an index past the end of the names is skipped.
  const auto left = currentRun_->notImported();
  for (const size_t index : left) {
    if (index >= runNames_.size()) continue;
    const std::string& name = runNames_[index];
    // An item that already failed keeps its own reason. The match includes the ": " after the
    // name, so "a.jp" isn't taken for the line "a.jpg: the file could not be read".
    const bool named = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.starts_with(name + ": ");
    });
    if (!named) lines.push_back(name + ": mirvok closed before it was imported");
  }
  const size_t total = currentRun_->total();
  const std::string message =
      "mirvok closed before the import finished: " + std::to_string(left.size()) + " of " +
      std::to_string(total) + " items weren't imported. Add them again from the gallery.";
  LaunchNotices::record({kImportIncompleteTitle, withNotImported(message, lines)});
  // Nothing more is started, and the items still running end unseen.
  currentRun_->cancel();
}

void HomeVC::showLaunchNotices() {
  // Once, at the gallery's first appearance: what this run notes is for the next start. With
  // something else on screen first, they wait for the next appearance.
  if (launchNoticesShown_ || presentedViewController()) return;
  // Set before the notices are read, so later appearances return early even when there was nothing
  // to show.
  launchNoticesShown_ = true;
  const auto notices = LaunchNotices::take();
  if (notices.empty()) return;
  std::string title = notices.front().title, message = notices.front().message;
  // One notice keeps its own title. Two or more are joined in a single alert, each as "title:
  // message" with a blank line between them, since a second alert could not be presented over the
  // first.
  if (notices.size() > 1) {
    title = "When mirvok last closed";
    message.clear();
    for (const auto& n : notices)
      message += (message.empty() ? "" : "\n\n") + n.title + ": " + n.message;
  }
  present(reportAlert(title, message), true);
}

// Both lists grow together, so an index means the same failure in each. Neither has a lock: code
// on another queue must return to the main queue before it calls this.
void HomeVC::noteFailure(const std::string& name, const std::string& reason) {
  lastFailures_.push_back(name + ": " + reason);
  lastFailureKinds_.push_back(importFailureKind(reason));
}

// The stored identifier doubles as a guard. A picker run and a shared run can overlap, and the
// second one to begin then keeps using the task already held.
void HomeVC::beginImportBackgroundTask() {
  if (importBackgroundTaskID_ != ui::Application::invalidBackgroundTask) return;
  std::weak_ptr<HomeVC> weak = self();
  // The system calls this when the time it grants runs out. The task has to be ended then, or the
  // app is terminated.
  importBackgroundTaskID_ = ui::Application::shared().beginBackgroundTask("mirvok.import", [weak] {
    if (auto s = weak.lock()) s->endImportBackgroundTask();
  });
}

// May be called repeatedly: the end of a run, a cancel, the expiry handler and the destructor all
// come here. Resetting the identifier turns each later call into a no-op until a new task begins.
void HomeVC::endImportBackgroundTask() {
  if (importBackgroundTaskID_ == ui::Application::invalidBackgroundTask) return;
  ui::Application::shared().endBackgroundTask(importBackgroundTaskID_);
  importBackgroundTaskID_ = ui::Application::invalidBackgroundTask;
}

// Takes the screen back to rest without a report. A second tap finds no current run and returns at
// once. Pictures saved before the cancel stay, which is why the gallery is reloaded.
void HomeVC::cancelImport() {
  if (!isImporting || !currentRun_ || currentRun_->isCancelled()) return;
  // Cancelled before the pointer is dropped, as currentRun_ is this method's way to reach the run.
  currentRun_->cancel();
  currentRun_.reset();
  isImporting = false;
  endImportBackgroundTask();
  downloads_->reset();
  loadingScreen->setHidden(true);
  hideLoadingBanner();
  loadingBannerCancelHandler = nullptr;
  reloadGallery();
  selectedItems.clear();
  updateActionMenu();
  updateCallToActionButton();
  reloadGrid();
}

// --- Items ---

void HomeVC::importPickerItem(const ph::PickerResult& result, bool isVideo, bool fullAccess,
                              std::function<void(bool)> done) {
  if (!isVideo) return loadImageFileRepresentation(result, std::move(done));
  // The asset road needs full library access and an identifier to fetch by. It also yields the
  // creation date and the place, which the file road doesn't pass on; without either condition the
  // provider's file is used.
  if (fullAccess && result.assetIdentifier) return importVideoFromPhotosAsset(result, std::move(done));
  loadVideoFileRepresentation(result, std::move(done));
}

// token names this load in downloads_. When this runs on the main queue, the finish posted from
// the callback can't overtake registerLoad at the end, even if the provider answers at once.
void HomeVC::loadImageFileRepresentation(const ph::PickerResult& result, std::function<void(bool)> done) {
  const fnd::UUID token;
  std::weak_ptr<HomeVC> weak = self();
  auto progress = result.itemProvider->loadFileRepresentation(
      cg::UTType::image().identifier(),
      [weak, token, done](const std::optional<std::filesystem::path>& file, ph::ErrorRef error) {
        fnd::DispatchQueue::main()->async([weak, token] {
          if (auto s = weak.lock()) s->downloads_->finish(token);
        });
        // The provider's file lives only until this returns: it is staged at once.
        std::optional<std::filesystem::path> staged;
        if (file) staged = ImageImporter::makeStagingCopy(*file);
        const std::string name = file ? file->filename().string() : "a picked photo";
        if (!staged)
          fnd::print("Failed to load image file representation: " +
                     (error ? error->localizedDescription() : std::string("Unknown error")));
        // An original kept in iCloud can't be loaded without a network. Photos may wrap that error
        // in another one, so the whole chain is searched, and the user is told about the network
        // instead of a general failure.
        const bool offline =
            error && error->chainContains(ph::kPhotosErrorDomain,
                                          int64_t(ph::PhotosErrorCode::networkAccessRequired));
        importStagedCopy(weak, staged, name,
                         offline ? importReason::noNetwork
                                 : ImageImporter::writeFailure("the photo could not be loaded"),
                         done);
      });
  downloads_->registerLoad(token, progress);
}

// Works without a live screen: weak is used just to note a failure, and done is called either way.
// Callers pass the reason to show when there is no staged copy; a failure after that brings the
// importer's own reason.
void HomeVC::importStagedCopy(std::weak_ptr<HomeVC> weak, const std::optional<std::filesystem::path>& staged,
                              const std::string& name, const std::string& unreadable,
                              std::function<void(bool)> done) {
  if (!staged) {
    // Callers come here from background queues, so the failure is noted on the main queue. done
    // follows it there, so the reason is already listed when the run hears of the failed item.
    fnd::DispatchQueue::main()->async([weak, name, unreadable, done] {
      if (auto s = weak.lock()) s->noteFailure(name, unreadable);
      done(false);
    });
    return;
  }
  ImageImporter::importFile(*staged, true, [weak, name, done](bool saved, const std::string& why) {
    if (!saved)
      if (auto s = weak.lock()) s->noteFailure(name, why);
    done(saved);
  });
}

// The file road for a video: stage the provider's file, move it into a new folder, then create the
// record. It also serves as the fallback of importVideoFromPhotosAsset.
void HomeVC::loadVideoFileRepresentation(const ph::PickerResult& result, std::function<void(bool)> done) {
  const fnd::UUID token;
  std::weak_ptr<HomeVC> weak = self();
  auto progress = result.itemProvider->loadFileRepresentation(
      cg::UTType::movie().identifier(),
      [weak, token, done](const std::optional<std::filesystem::path>& file, ph::ErrorRef) {
        fnd::DispatchQueue::main()->async([weak, token] {
          if (auto s = weak.lock()) s->downloads_->finish(token);
        });
        // Staging can't wait for the main queue block below, as the provider deletes its temporary
        // file once this callback returns.
        std::optional<std::filesystem::path> staged;
        if (file) staged = ImageImporter::makeStagingCopy(*file);
        const std::string extension = file ? videoExtension(*file) : "mov";
        // The folder and the record belong to the main queue, since createFromImportedFile writes
        // through the view context.
        fnd::DispatchQueue::main()->async([weak, staged, extension, done] {
          auto s = weak.lock();
          if (!s || !staged) return done(false);
          auto folder = s->videoServices_->prepareImportedFileFolder();
          // Without a folder the staged copy has no further use, so it is deleted before the item
          // is given up.
          if (!folder) {
            std::error_code ec;
            std::filesystem::remove(*staged, ec);
            return done(false);
          }
          const std::string fileName = "original." + extension;
          try {
            // Moved, not copied: the staged file belongs to this import, and a move doesn't need
            // room for a second copy on the same volume.
            fnd::FileManager::moveItem(*staged, folder->url / fileName);
          } catch (const fnd::Error& e) {
            fnd::print("Picked video copy failed: " + e.localizedDescription());
            // Both the staged copy and the new folder go, so a failed move leaves no folder
            // without a record. The calls that take ec don't throw on a file system error, so the
            // cleanup still reaches done(false).
            std::error_code ec;
            std::filesystem::remove(*staged, ec);
            std::filesystem::remove_all(folder->url, ec);
            return done(false);
          }
          s->createFromImportedFile(*folder, fileName, extension, done);
        });
      });
  downloads_->registerLoad(token, progress);
}

// Asks Photos for the video itself instead of a provider file. The fallback is taken in three
// cases: the asset isn't found, no AV asset arrives, or no record could be made from it.
void HomeVC::importVideoFromPhotosAsset(const ph::PickerResult& result, std::function<void(bool)> done) {
  std::weak_ptr<HomeVC> weak = self();
  // A failed asset road falls back, once, to the file road, always from the main queue.
  auto fallBack = [weak, result, done] {
    fnd::DispatchQueue::main()->async([weak, result, done] {
      if (auto s = weak.lock()) s->loadVideoFileRepresentation(result, done);
    });
  };
  const auto asset = ph::Asset::fetchAssets({*result.assetIdentifier}).firstObject();
  if (!asset) return fallBack();
  const fnd::UUID token;
  ph::VideoRequestOptions options;
  // Lets Photos download a video that is kept in iCloud, in high quality. Such a request can take
  // long, hence the progress handler below.
  options.isNetworkAccessAllowed = true;
  options.deliveryMode = ph::VideoRequestOptionsDeliveryMode::highQualityFormat;
  // Photos calls this on a queue of its own choosing, while downloads_ is used on the main queue.
  options.progressHandler = [weak, token](double fraction, bool&) {
    fnd::DispatchQueue::main()->async([weak, token, fraction] {
      if (auto s = weak.lock()) s->downloads_->updateProgress(token, fraction);
    });
  };
  // A missing date or place leaves its key out, so it can't be mistaken for a real zero. The date
  // is stored as seconds since the start of 2001 in UTC, the platform's reference date.
  cg::PropertyDictionary metadata;
  if (auto date = asset->creationDate()) metadata["creationDate"] = date->timeIntervalSinceReferenceDate();
  if (auto location = asset->location()) {
    metadata["location.latitude"] = location->latitude;
    metadata["location.longitude"] = location->longitude;
    metadata["location.altitude"] = location->altitude;
  }
  const std::string localIdentifier = asset->localIdentifier();
  ph::ImageManager::defaultManager()->requestAVAsset(
      *asset, options,
      [weak, token, done, fallBack, metadata, localIdentifier](av::AssetRef avAsset, const ph::ImageRequestInfo&) {
        fnd::DispatchQueue::main()->async([weak, token, done, fallBack, metadata, localIdentifier, avAsset] {
          auto s = weak.lock();
          if (!s) return;
          // This token is finished before the fallback, which registers a load under a new token.
          // The same video would otherwise count twice in the tracker.
          s->downloads_->finish(token);
          if (!avAsset) return fallBack();
          auto video = s->videoServices_->createFromPhotos(localIdentifier, avAsset, metadata);
          if (!video) return fallBack();
          // The record exists from here on, so the item counts as imported. Without a playable
          // URL, or when the rendering fails, it just lacks a fresh thumbnail, and done still gets
          // true.
          s->videoServices_->resolvePlayableURL(video, [weak, video, done](auto url) {
            auto s = weak.lock();
            if (!s || !url) return done(true);
            s->regenerateVideoThumbnail(video, *url, [done] { done(true); });
          });
        });
      });
}

// Chooses the road by the file's extension: video, image, or a refusal with a reason. The source
// is left untouched, since videos are copied and images staged.
void HomeVC::importFileItem(const std::filesystem::path& file, std::function<void(bool)> done) {
  const auto type = fileType(file);
  std::weak_ptr<HomeVC> weak = self();
  const std::string name = file.filename().string();
  if (conformsToVideo(type)) {
    const std::string extension = videoExtension(file);
    // Prepared before the copy is queued, as videoServices_ is a member of the screen. The block
    // receives its own copy of the folder's description.
    auto folder = videoServices_->prepareImportedFileFolder();
    if (!folder) {
      noteFailure(name, "videos cannot be imported yet");
      return done(false);
    }
    // A video can be large, so it is checked and copied off the main queue. The outcome travels
    // back in failure, and the main queue block notes it.
    fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([weak, file, folder = *folder, extension, name, done] {
      const std::string fileName = "original." + extension;
      // Stays empty when the copy succeeded. It is set when there is no video track, and also when
      // a file operation throws.
      std::optional<std::string> failure;
      try {
        // A file without a picture track (sound alone, say) is no video to edit.
        if (av::Asset::make(fnd::URL::fileURL(file.string()))
                ->tracksWithMediaType(av::MediaType::video)
                .empty())
          failure = importReason::notMedia;
        else
          fnd::FileManager::copyItem(file, folder.url / fileName);
      } catch (const fnd::Error& e) {
        fnd::print("Files video copy failed: " + e.localizedDescription());
        failure = ImageImporter::writeFailure("the file could not be copied");
      }
      // The folder was made for this file alone, so it is removed before the failure is reported.
      if (failure) {
        std::error_code ec;
        std::filesystem::remove_all(folder.url, ec);
      }
      fnd::DispatchQueue::main()->async([weak, folder, fileName, extension, name, failure, done] {
        auto s = weak.lock();
        if (!s) return done(false);
        if (failure) {
          s->noteFailure(name, *failure);
          return done(false);
        }
        s->createFromImportedFile(folder, fileName, extension, done);
      });
    });
    return;
  }
  if (type && type->conforms(cg::UTType::image())) {
    // Reading the picture for its staging copy happens off the main queue. importStagedCopy then
    // handles a missing copy by itself.
    fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([weak, file, name, done] {
      importStagedCopy(weak, ImageImporter::makeStagingCopy(file), name, "the file could not be read",
                       done);
    });
    return;
  }
  // Reached by a file with no extension and by one of another kind: "notes.txt" adds the line
  // "notes.txt: not a photo or a video".
  noteFailure(name, "not a photo or a video");
  done(false);
}

// Expects the file to be in the folder under fileName already, and takes charge of that folder: a
// saved record refers to it, a failed save deletes it. The picker, files and share roads all end
// here for videos.
void HomeVC::createFromImportedFile(const HomeVideoServices::ImportedFileFolder& folder,
                                    const std::string& fileName, const std::string& extension,
                                    std::function<void(bool)> done) {
  const auto url = folder.url / fileName;
  const auto asset = av::Asset::make(fnd::URL::fileURL(url.string()));
  const auto context = StoreEnvironment::viewContext();
  auto video = MirvokVideo::make(context);
  const fnd::Date now = fnd::Date::now();
  video->setId(fnd::UUID());
  // Just the folder's name is stored, not its full path. regenerateVideoThumbnail joins it to the
  // current videos directory, so the record still holds when that directory's path changes.
  video->setFolderName(folder.folderName);
  video->setCreated_at(now);
  video->setUpdated_at(now);
  video->setSourceType(1);
  video->setOriginalFileName(fileName);
  video->setOriginalFileExt(extension);
  // The media info is filled in before save(), so the record reaches the store complete and in one
  // step.
  videoServices_->applyMediaInfo(asset, *video);
  try {
    context->save();
  } catch (const fnd::Error& e) {
    fnd::print("MirvokVideo createFromImportedFile save failed: " + e.localizedDescription());
    // Nothing is left behind: the record is rolled back and its new folder removed.
    context->rollback();
    std::error_code ec;
    std::filesystem::remove_all(folder.url, ec);
    return done(false);
  }
  LAnalytics::shared()->logEvent("videoAddedToMirvok");
  // The record is saved by now, so done gets true however the thumbnail turns out.
  regenerateVideoThumbnail(video, url, [done] { done(true); });
}

// Renders a picture at the trim start into the video's folder. completion is called on every path
// when it is set, as an import's done callback hangs on it.
void HomeVC::regenerateVideoThumbnail(const std::shared_ptr<MirvokVideo>& video,
                                      const std::filesystem::path& source,
                                      std::function<void()> completion) {
  const auto name = video->folderName();
  if (!name) {
    if (completion) completion();
    return;
  }
  std::filesystem::path folder;
  try {
    // A stored name that can't be joined to the videos directory throws, and is treated like a
    // missing one: no thumbnail, but completion still runs.
    folder = fnd::safeJoin(videoServices_->videosDirectoryURL(), *name);
  } catch (const fnd::Error&) {
    if (completion) completion();
    return;
  }
  // The trim start becomes a whole number of 600ths of a second: 1.234 s times 600 is 740.4,
  // rounded to 740. The timescale 600 divides evenly by 24, 25 and 30 frames a second.
  const av::Time time(int64_t(std::llround(video->trimStart() * 600)), 600);
  auto generator = av::AssetImageGenerator::make(av::Asset::make(fnd::URL::fileURL(source.string())));
  // Applies the rotation stored with the track; a portrait recording would otherwise come out
  // lying on its side.
  generator->setAppliesPreferredTrackTransform(true);
  // A frame before the trim start is ruled out, since that part was cut away. Up to 600/600, one
  // second, after it is accepted, which gives the generator room to use a frame that is cheaper to
  // decode.
  generator->setRequestedTimeToleranceBefore(av::Time::zero());
  generator->setRequestedTimeToleranceAfter(av::Time(600, 600));
  std::weak_ptr<HomeVC> weak = self();
  videoServices_->renderThumbnail(generator, time, folder, [weak, video, completion](auto url) {
    // The name and date are written just when a picture was made, so a failed rendering leaves the
    // earlier values alone.
    auto s = weak.lock();
    if (s && url) {
      video->setThumbnailFileName(std::string("thumb.jpg"));
      video->setThumbnailUpdatedAt(fnd::Date::now());
      s->videoServices_->saveThumbnailMetadata();
    }
    if (completion) completion();
  });
}

// --- The share extension ---

void HomeVC::checkForNewImages() {
  // Polled by the screen's timer. The flag lives in defaults shared with the extension; without
  // that suite, or with the flag down, nothing is listed.
  const auto suite = fnd::UserDefaults::suite(ShareInbox::kSuiteName);
  if (!suite || !suite->boolean(ShareInbox::kFlag)) return;
  // The flag is lowered before the files are listed. One that arrives in between raises it again
  // and is found at the next tick; lowering it afterwards could wipe out that signal.
  suite->set(ShareInbox::kFlag, false);
  suite->synchronize();
  loadSharedImages();
}

void HomeVC::loadSharedImages() {
  // One run at a time; a tick during a run waits for the next one (the flag is raised again
  // for files that arrive meanwhile, and files left over are listed again).
  if (sharedRunActive_) return;
  auto inbox = ShareInbox::list(fnd::Container::appGroup());
  if (!inbox) return;
  std::vector<ShareInbox::Item> items;
  // Leaves out files being imported now and videos set aside for want of a folder. Otherwise such
  // a video would start a new run at each listing.
  for (auto& item : *inbox)
    if (!sharedFilesInFlight_.count(item.file.string()) && !sharedFilesKept_.count(item.file.string()))
      items.push_back(std::move(item));
  if (items.empty()) return;
  // Pictures first, then videos, each in the listing's order.
  std::stable_partition(items.begin(), items.end(),
                        [](const ShareInbox::Item& i) { return i.kind == ShareInbox::Kind::image; });
  const int64_t total = int64_t(items.size());
  sharedRunActive_ = true;
  // Marked before the run starts; each mark is lifted when its item ends.
  for (const auto& item : items) sharedFilesInFlight_.insert(item.file.string());
  startGradientAnimation();
  updateImportProgress(0, total);
  loadingScreen->setHidden(false);
  beginImportBackgroundTask();
  std::weak_ptr<HomeVC> weak = self();
  // Counts ended items for the progress, in their order of finishing and not by index. It starts
  // at 1 because it is read before it is raised: the first item to end shows 1 of total. All the
  // workers' copies share this one number.
  auto counter = std::make_shared<int64_t>(1);
  ImportRun::Callbacks callbacks;
  callbacks.worker = [weak, items, total, counter](size_t index, std::function<void(bool)> done) {
    auto s = weak.lock();
    if (!s) return done(false);
    const auto item = items[index];
    // The common end of each road below. It lifts the mark, shows the item in the gallery and
    // moves the bar, then passes the result to the run, so pictures appear one by one while the
    // rest go on.
    auto ended = [weak, item, total, counter, done](bool saved) {
      if (auto s = weak.lock()) {
        s->sharedFilesInFlight_.erase(item.file.string());
        s->reloadGallery();
        s->updateEmptyState();
        s->updateImportProgress(*counter, total);
      }
      ++*counter;
      done(saved);
    };
    if (item.kind == ShareInbox::Kind::image) {
      // The importer's reason is dropped, as a shared run ends without an alert.
      ImageImporter::importFile(item.file, true, [ended](bool saved, const std::string&) { ended(saved); });
      return;
    }
    auto folder = s->videoServices_->prepareImportedFileFolder();
    const std::string extension = videoExtension(item.file);
    const std::string fileName = "original." + extension;
    // Holds its own copy of the path, because it may run after this worker has returned.
    auto removeShared = [file = item.file] {
      std::error_code ec;
      std::filesystem::remove(file, ec);
    };
    if (!folder) {
      // Kept in the container for when videos can be imported; not tried again meanwhile.
      s->sharedFilesKept_.insert(item.file.string());
      return ended(false);
    }
    try {
      fnd::FileManager::copyItem(item.file, folder->url / fileName);
    } catch (const fnd::Error& e) {
      fnd::print("❌ Shared video copy failed: " + e.localizedDescription());
      std::error_code ec;
      std::filesystem::remove_all(folder->url, ec);
      removeShared();
      return ended(false);
    }
    s->createFromImportedFile(*folder, fileName, extension, [ended, removeShared](bool saved) {
      // Removed before ended lifts the mark, so a listing made after that doesn't offer the same
      // file again.
      removeShared();
      ended(saved);
    });
  };
  auto run = ImportRun::make("mirvok.sharedImport.count", items.size(), std::move(callbacks));
  // No progress callback is given, because ended already moves the bar after each item.
  run->setReporting(nullptr, [weak](int64_t, int64_t total) {
    if (auto s = weak.lock()) s->sharedImportsFinished(total);
  }, [weak] { return !weak.lock(); });
  run->start();
}

// Frees the run first, so the next tick or appearance can start another one, then brings the whole
// gallery up to date.
void HomeVC::sharedImportsFinished(int64_t total) {
  fnd::print("Finished all shared-image imports.");
  sharedRunActive_ = false;
  // The overlay and the background task are shared with picker and file imports. While one of
  // those still runs they are left to it, and its own end takes them down.
  if (!isImporting) {
    endImportBackgroundTask();
    loadingScreen->setHidden(true);
  }
  updateImportProgress(total, total);
  warmUpAfterImport();
  reloadGallery();
  reloadGrid();
  updateEmptyState();
}

}  // namespace mirvok
