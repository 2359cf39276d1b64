/*
 * Brings stored photos to a state where each has a thumbnail file and its processed file is gone
 * if the original can be rendered again. start, on the main thread, lets one run at a time work on
 * a queue of its own. The run copies names into snapshots, does the file work there and returns to
 * the main thread to change a record. Photos whose thumbnail file is missing come first, then
 * batches found by query until none is left. Photos that cannot be finished are skipped for the
 * rest of that run.
 */
#include "home/KivImageThumbnailMigration.h"

#include <atomic>
#include <cassert>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/KivImageSource.h"
#include "Model/StoreEnvironment.h"
#include "home/HomeGridItem.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/Predicate.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImageSource.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ApplicationNotifications.h"
#include "render/photo/KivEditor.h"
#include "render/photo/RenderContext.h"
#include "ui/ImageRedraw.h"

namespace mirvok::KivImageThumbnailMigration {
namespace {

namespace fs = std::filesystem;

// Opens the migration's queries. Further conditions are joined with AND, so an OR among them must
// stand in brackets.
constexpr const char* kWithFolder = "folderName != nil AND folderName != ''";
// Batches are fetched on the main thread, so this bounds how long one fetch holds it.
constexpr size_t kBatchSize = 20;
constexpr size_t kSnapshotPage = 500;
const cg::Size kRenderPreviewSize{100, 100};

// A photo's names, copied on the main thread so that no record crosses threads.
struct Snapshot {
  cd::ManagedObjectID id;
  std::string folder, original, processed, thumbnail;
};

// Main-thread state.
std::vector<std::function<void()>> pendingCompletions;
bool isObservingActivation = false;
// True from start until finishRun, also while a stop is pending, which keeps two runs from
// overlapping.
bool isRunning = false;
fnd::ObserverToken activationObserver;
// Atomic because the main thread writes it while the migration's thread reads it.
std::atomic<bool> stopping{false};

// Never destroyed: a run may still wait for the main thread while the process ends.
const std::shared_ptr<fnd::DispatchQueue>& queue() {
  static const auto* q = new std::shared_ptr<fnd::DispatchQueue>(
      fnd::DispatchQueue::make("mirvok.thumbnailMigration", fnd::QoS::utility));
  return *q;
}

const fnd::Logger& logger() {
  static const fnd::Logger l("com.mirvok", "ThumbnailMigration");
  return l;
}

void log(const std::string& message) { logger().notice(message); }

// Decimal megabytes: 1,234,567 bytes give "1.2 MB".
std::string megabytes(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", bytes / 1'000'000.0);
  return text;
}

template <class F>
auto onMain(F&& f) {
  // The migration's thread waits here until the main thread has run the function, so the main
  // thread must keep serving its queue during a run.
  return fnd::DispatchQueue::main()->sync(std::forward<F>(f));
}

// A missing name and an empty one become equal, so storeChange can compare names directly.
std::string nonEmpty(const std::optional<std::string>& s) { return s.value_or(""); }

Snapshot snapshot(const KivImage& image) {
  return {image.objectID(), nonEmpty(image.folderName()), nonEmpty(image.originalImageURL()),
          nonEmpty(image.processedImageURL()), nonEmpty(image.thumbnailFileName())};
}

// A file of the photo's folder; none for a name that is not a UUID folder and a plain file.
std::optional<fs::path> fileIn(const std::string& folder, const std::string& name) {
  // Callers read and delete the file they get, so a refused name must yield no path at all.
  if (!isDocumentFolderName(folder) || !isPlainFileName(name)) return std::nullopt;
  return KivImageCore::documentsDirectory() / folder / name;
}

// With an error code, a failed look-up becomes false instead of an exception.
bool isFile(const std::optional<fs::path>& path) {
  std::error_code ec;
  return path && fs::is_regular_file(*path, ec);
}

// A failed removal is ignored: it leaves a file behind but does not stop the run.
void removeFile(const std::optional<fs::path>& path) {
  std::error_code ec;
  if (path) fs::remove(*path, ec);
}

// A context of the migration's own over the saved store, so reading a large library does not
// hold up the main thread (the gallery's first screen among its work); null when no store is
// open. Its records never leave the thread that uses it.
std::shared_ptr<cd::ManagedObjectContext> storeContext() {
  // The view context is used on the main thread; only its coordinator is taken from there.
  const auto coordinator =
      onMain([] { return StoreEnvironment::viewContext()->persistentStoreCoordinator(); });
  if (!coordinator) return nullptr;
  auto context = cd::ManagedObjectContext::make(cd::ConcurrencyType::PrivateQueue);
  context->setPersistentStoreCoordinator(coordinator);
  return context;
}

// A failed fetch counts as 0. The error is caught inside the block, so it does not have to pass
// through performAndWait.
int64_t count(cd::ManagedObjectContext& context, const std::string& predicate) {
  int64_t n = 0;
  context.performAndWait([&] {
    try {
      cd::FetchRequest request = KivImage::fetchRequest();
      request.predicate = cd::Predicate::parse(predicate);
      n = int64_t(context.count(request));
    } catch (const fnd::Error&) {
      n = 0;
    }
  });
  return n;
}

// For the main thread, as it reads the view context. A failed fetch gives an empty list, which
// migrateAll takes as the end of the work.
std::vector<Snapshot> fetchSnapshots(cd::FetchRequest request) {
  std::vector<Snapshot> out;
  try {
    for (const auto& image : StoreEnvironment::viewContext()->fetch<KivImage>(request))
      out.push_back(snapshot(*image));
  } catch (const fnd::Error&) {
  }
  return out;
}

// Every saved photo that names a thumbnail, read off the main thread a page at a time through a
// context of its own over the store, so a large library neither holds up the gallery's first
// screen nor sits in memory all at once. Its records never leave this thread.
std::vector<Snapshot> snapshotsWithThumbnail() {
  std::vector<Snapshot> out;
  const auto context = storeContext();
  if (!context) return out;
  cd::FetchRequest request = KivImage::fetchRequest();
  request.predicate = cd::Predicate::parse(std::string(kWithFolder) +
                                           " AND thumbnailFileName != nil AND thumbnailFileName != ''");
  request.sortDescriptors = {{"created_at", false}};
  request.fetchLimit = kSnapshotPage;
  // A full page means there may be another. 1,200 photos are read as 500, 500 and 200, and the
  // short page ends the loop; starting read at the page size lets the first pass begin.
  for (size_t read = kSnapshotPage; read == kSnapshotPage && !stopping;
       request.fetchOffset += kSnapshotPage) {
    read = 0;
    try {
      context->performAndWait([&] {
        for (const auto& image : context->fetch<KivImage>(request)) {
          out.push_back(snapshot(*image));
          ++read;
        }
        // The names are copied by now, so the page's records can be let go before the next page.
        context->reset();
      });
    } catch (const fnd::Error&) {
      // Pages read before the error are kept and used.
      break;
    }
  }
  return out;
}

// Needs no offset. A finished photo no longer matches, since it has a thumbnail name and an empty
// processed name, and an unfinished one is kept out through skipped. Asking again therefore moves
// on through the library and comes to an end.
std::vector<Snapshot> nextBatch(const std::unordered_set<cd::ManagedObjectID>& skipped) {
  cd::FetchRequest request = KivImage::fetchRequest();
  request.predicate = cd::Predicate::parse(
      std::string(kWithFolder) +
          " AND NOT (SELF IN %@) AND ((thumbnailFileName == nil OR thumbnailFileName == '') OR "
          "(processedImageURL != nil AND processedImageURL != '' AND originalImageURL != nil AND "
          "originalImageURL != ''))",
      {std::vector<cd::ManagedObjectID>(skipped.begin(), skipped.end())});
  request.sortDescriptors = {{"created_at", false}};
  request.fetchLimit = kBatchSize;
  return fetchSnapshots(request);
}

// Writes one change to the photo through a context of its own, only when the record still
// holds the snapshot's names; nothing else of the view context is saved with it. Main thread.
bool storeChange(const Snapshot& s, const std::function<void(KivImage&)>& change) {
  const auto view = StoreEnvironment::viewContext();
  // Unsaved changes of others stay theirs: the photo is tried again on a later run.
  if (view->hasChanges()) return false;
  auto context = cd::ManagedObjectContext::make(cd::ConcurrencyType::MainQueue);
  context->setParent(view);
  std::shared_ptr<KivImage> image;
  try {
    image = std::dynamic_pointer_cast<KivImage>(context->existingObject(s.id));
  } catch (const fnd::Error&) {
    return false;
  }
  // Rendering and file work take time, and the photo may have been edited since its snapshot. If
  // the thumbnail was "a.jpg" then and is "b.jpg" now, the change is dropped and the caller cleans
  // up.
  if (!image || nonEmpty(image->thumbnailFileName()) != s.thumbnail ||
      nonEmpty(image->processedImageURL()) != s.processed)
    return false;
  change(*image);
  try {
    // The first save only hands the change up to the view context; the second writes it to the
    // store. Both are needed.
    context->save();
    view->save();
  } catch (const fnd::Error& e) {
    log("Core Data save failed: " + e.localizedDescription());
    context->rollback();
    // The view context had no changes when this began, so the rollback discards only the one made
    // here.
    view->rollback();
    return false;
  }
  return true;
}

// The photo rendered with its whole edit, text included, written as its thumbnail.
std::optional<std::string> renderThumbnailFromOriginal(const Snapshot& s) {
  // Looked up again by id, on the main thread. A photo deleted since the snapshot ends here
  // without a thumbnail.
  const auto image = onMain([&]() -> std::shared_ptr<KivImage> {
    try {
      return std::dynamic_pointer_cast<KivImage>(StoreEnvironment::viewContext()->existingObject(s.id));
    } catch (const fnd::Error&) {
      return nullptr;
    }
  });
  if (!image) return std::nullopt;
  const auto source = onMain([&] { return KivImageSource::make(*image); });
  // The full render below is long and must not hold up the main thread, where the editor is only
  // made and reset.
  assert(!fnd::Thread::isMainThread());
  if (!source || !source->existingFileURL()) return std::nullopt;
  const auto editor = onMain([&] { return KivEditor::make(image, false, false, kRenderPreviewSize); });
  auto rendered = editor->renderFullResolutionImage(true);
  // Done before the result is checked, so a failed render also leaves the editor reset and the
  // caches cleared.
  onMain([&] { editor->resetAll(); });
  clearRenderCaches();
  rendered = cgImageBacked(rendered);
  const auto bitmap = rendered ? rendered->cgImage() : nullptr;
  if (!bitmap) return std::nullopt;
  return KivImageCore::writeThumbnail(bitmap, s.folder);
}

// Goes further than looking for the file: an original that is present but cannot be decoded must
// not count, because the processed picture is deleted on the strength of this answer.
bool originalDecodes(const std::optional<fs::path>& original) {
  if (!isFile(original)) return false;
  const auto source = cg::ImageSource::createWithURL(original->string());
  return source && source->createImage(source->primaryImageIndex()) != nullptr;
}

// For the log only; a missing file, missing properties or a size that is not a number all give the
// placeholder.
std::string pixelSizeText(const std::optional<fs::path>& file) {
  const auto source = file ? cg::ImageSource::createWithURL(file->string()) : nullptr;
  const auto properties = source ? source->copyProperties(0) : std::nullopt;
  if (!properties) return "?×?";
  auto value = [&](const char* key) -> std::optional<int64_t> {
    auto it = properties->find(key);
    if (it == properties->end()) return std::nullopt;
    const auto n = it->second.number();
    return n ? std::optional<int64_t>(int64_t(*n)) : std::nullopt;
  };
  const auto w = value(cg::kImagePropertyPixelWidth), h = value(cg::kImagePropertyPixelHeight);
  if (!w || !h) return "?×?";
  return std::to_string(*w) + "×" + std::to_string(*h);
}

double fileSize(const std::optional<fs::path>& file) {
  std::error_code ec;
  const auto size = file ? fs::file_size(*file, ec) : 0;
  // On failure file_size returns the largest value of its type, so the error code has to decide.
  return ec ? 0 : double(size);
}

double documentsSize() {
  double total = 0;
  std::error_code ec;
  // An error in the walk itself ends it, and the sum so far is returned.
  for (fs::recursive_directory_iterator it(KivImageCore::documentsDirectory(), ec), end; !ec && it != end;
       it.increment(ec)) {
    // Kept apart from ec, so that one unreadable file is left out without ending the walk.
    std::error_code fileError;
    if (it->is_regular_file(fileError)) {
      const auto size = it->file_size(fileError);
      if (!fileError) total += double(size);
    }
  }
  return total;
}

double freeSpace() {
  std::error_code ec;
  const auto space = fs::space(KivImageCore::documentsDirectory(), ec);
  return ec ? 0 : double(space.available);
}

// One photo, with a background task of its own; true when it is done.
bool migrateOne(const Snapshot& s, const std::string& label) {
  const int64_t task = onMain([&] {
    return ui::Application::shared().beginBackgroundTask("thumbnailMigration", [label] {
      log(label + " The app is in the background and the system ended its extra time; continues on next launch");
    });
  });
  const double started = fnd::Clock::now();
  std::vector<std::string> notes;
  std::optional<std::string> failure;
  bool done = false;

  const auto processed = s.processed.empty() ? std::nullopt : fileIn(s.folder, s.processed);
  const auto original = s.original.empty() ? std::nullopt : fileIn(s.folder, s.original);
  const auto oldThumbnail = s.thumbnail.empty() ? std::nullopt : fileIn(s.folder, s.thumbnail);
  std::string thumbnail = s.thumbnail;
  // The steps sit in a lambda that is called at once. Its early returns leave only the steps, so
  // the log line and the end of the background task below are still reached.
  [&] {
    if (!isDocumentFolderName(s.folder)) {
      failure = "SKIPPED: the folder name is not a document folder";
      return;
    }
    // True for an empty name as well as for a name whose file is gone.
    if (!isFile(oldThumbnail)) {
      std::optional<std::string> made;
      std::string how;
      // The editor is needed only when there is no processed file to make the thumbnail from.
      if (isFile(processed)) {
        how = "from processed file";
        made = KivImageCore::makeThumbnail(*processed, s.folder);
      } else if (!isFile(original)) {
        failure = "SKIPPED: neither processed file nor original on disk";
        return;
      } else {
        how = "rendered from original";
        made = renderThumbnailFromOriginal(s);
      }
      if (!made) {
        failure = "FAILED: could not write thumbnail (" + how + ")";
        return;
      }
      // The file is written before the record names it, so the record does not point to a file
      // still to come. If the record cannot be changed, nothing refers to the new file and it is
      // removed again.
      if (!onMain([&] { return storeChange(s, [&](KivImage& i) { i.setThumbnailFileName(*made); }); })) {
        removeFile(fileIn(s.folder, *made));
        failure = "SKIPPED: photo changed meanwhile (e.g. saved in the editor) or Core Data save failed";
        return;
      }
      removeFile(oldThumbnail);
      const auto file = fileIn(s.folder, *made);
      notes.push_back("thumbnail " + how + " " + pixelSizeText(file) + " " + megabytes(fileSize(file)));
      // The record holds the new name from here on, and the checks below must use it.
      thumbnail = *made;
    }
    if (s.processed.empty()) {
      done = true;
      return;
    }
    // The processed picture goes only when the original is there to render from again.
    if (!originalDecodes(original)) {
      // Not a failure, so the notes are logged, but done stays false and the photo is skipped for
      // the rest of the run.
      notes.push_back("KEPT processed file: original missing on disk");
      return;
    }
    if (!isFile(fileIn(s.folder, thumbnail))) {
      notes.clear();
      failure = "SKIPPED: thumbnail not on disk, processed file kept";
      return;
    }
    // Measured now, because the file is gone by the time the note is written.
    const double size = fileSize(processed);
    // storeChange compares names with the record. If the snapshot had no thumbnail and one was
    // just stored, the old snapshot would no longer match and the change would be refused.
    Snapshot stored = s;
    stored.thumbnail = thumbnail;
    // The record lets go of the name before the file is deleted. If the app ends in between, an
    // unused file remains rather than a record naming a missing one.
    if (!onMain([&] { return storeChange(stored, [](KivImage& i) { i.setProcessedImageURL(std::string()); }); })) {
      notes.push_back("SKIPPED delete: photo changed meanwhile or Core Data save failed");
      return;
    }
    removeFile(processed);
    notes.push_back("deleted processed file " + megabytes(size));
    done = true;
  }();

  std::string text = failure.value_or("");
  if (!failure)
    for (size_t i = 0; i < notes.size(); ++i) text += (i ? ", " : "") + notes[i];
  const int64_t ms = int64_t((fnd::Clock::now() - started) * 1000);
  // substr(0, 8) shortens the folder name for the log and also accepts shorter or empty names.
  log(label + " " + s.folder.substr(0, 8) + " " + text + " (" + std::to_string(ms) + " ms)");
  fnd::DispatchQueue::main()->async([task] { ui::Application::shared().endBackgroundTask(task); });
  return done && !failure;
}

void migrateAll() {
  const double started = fnd::Clock::now();
  struct Work {
    int64_t total, needThumbnail, processedToDelete;
  };
  const auto context = storeContext();
  if (!context) return;
  const Work work{
      count(*context, "TRUEPREDICATE"),
      count(*context, std::string(kWithFolder) +
                          " AND (thumbnailFileName == nil OR thumbnailFileName == '')"),
      count(*context,
            std::string(kWithFolder) +
                " AND thumbnailFileName != nil AND thumbnailFileName != '' AND processedImageURL "
                "!= nil AND processedImageURL != '' AND originalImageURL != nil AND "
                "originalImageURL != ''")};
  std::vector<Snapshot> missing;
  // The queries see names, not files, so thumbnails gone from disk are found by looking for each
  // one.
  for (auto& s : snapshotsWithThumbnail())
    if (!isFile(fileIn(s.folder, s.thumbnail))) missing.push_back(std::move(s));
  const int64_t workTotal = work.needThumbnail + work.processedToDelete + int64_t(missing.size());
  if (workTotal < 1) {
    logger().info("Up to date: " + std::to_string(work.total) + " photos");
    return;
  }
  const double before = documentsSize();
  log("Start: " + std::to_string(work.total) + " photos — " + std::to_string(work.needThumbnail) +
      " need a thumbnail, " + std::to_string(work.processedToDelete) +
      " have a processed file to delete, " + std::to_string(missing.size()) +
      " thumbnails missing on disk. Documents " + megabytes(before) + ". Free space " +
      megabytes(freeSpace()) + ".");

  std::unordered_set<cd::ManagedObjectID> skipped;
  int64_t migrated = 0, position = 0;
  auto handle = [&](const Snapshot& s) {
    const std::string label = "[" + std::to_string(++position) + "/" + std::to_string(workTotal) + "]";
    if (migrateOne(s, label)) ++migrated;
    else skipped.insert(s.id);
  };
  // Done apart from the batches, whose query does not return a photo with a thumbnail name and no
  // processed file. One that fails joins skipped, so the batches leave it out.
  for (const auto& s : missing) {
    // Checked between photos, so one already begun is carried through.
    if (stopping) return;
    handle(s);
  }
  while (!stopping) {
    const auto batch = onMain([&] { return nextBatch(skipped); });
    if (batch.empty()) break;
    for (const auto& s : batch) {
      if (stopping) return;
      handle(s);
    }
  }
  const double after = documentsSize();
  char line[160];
  std::snprintf(line, sizeof line, "Done in %.1f s: %" PRId64 " migrated, %zu skipped. ",
                fnd::Clock::now() - started, migrated, skipped.size());
  // New thumbnails can outweigh the deleted files: 100 MB before and 103 MB after are logged as
  // 0.0 MB freed.
  log(std::string(line) + "Documents " + megabytes(before) + " → " + megabytes(after) + " (freed " +
      megabytes(std::max(0.0, before - after)) + "). Free space " + megabytes(freeSpace()) + ".");
}

void finishRun() {
  isRunning = false;
  // The list is emptied and isRunning cleared before the calls, because a completion may call
  // start again. Its new entry then waits for the new run instead of growing the list being
  // walked.
  auto completions = std::exchange(pendingCompletions, {});
  for (auto& completion : completions) completion();
}

}  // namespace

void start(std::function<void()> completion) {
  assert(fnd::Thread::isMainThread());
  // While photos still wait to be moved, the completion is called at once and no observer is set
  // up here, so the caller has to call start again later. An empty library passes even without the
  // flag.
  if (!fnd::UserDefaults::standard()->boolean("migrateImagesToDisk") && KivImageCore::imageCount() > 0) {
    log("Waiting: photos are still being moved from Core Data to disk (Optimizing gallery)");
    if (completion) completion();
    return;
  }
  // Added before the check for a running migration, so a call during a run is told when that run
  // ends.
  if (completion) pendingCompletions.push_back(std::move(completion));
  // Registered once; from then on each activation of the app calls start, which picks up photos
  // skipped or left over earlier.
  if (!isObservingActivation) {
    isObservingActivation = true;
    activationObserver = fnd::NotificationCenter::defaultCenter().addObserver(
        ui::kApplicationDidBecomeActiveNotification, nullptr, fnd::OperationQueue::main(),
        [](const fnd::Notification&) { start(); });
  }
  if (isRunning) return;
  // Reached only when no run is active, so a start during a pending stop does not revive the run
  // being stopped.
  stopping = false;
  isRunning = true;
  queue()->async([] {
    migrateAll();
    fnd::DispatchQueue::main()->async(finishRun);
  });
}

void stopAndWait() {
  // The run sees this before its next photo or page.
  stopping = true;
  // The run waits for the main thread in onMain and ends through finishRun there, so the main loop
  // has to keep turning; simply blocking would leave both sides waiting.
  fnd::RunLoop::main().runUntil([] { return !isRunning; }, 120);
}

}  // namespace mirvok::KivImageThumbnailMigration
