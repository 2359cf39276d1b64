// The record and folder side of the video document store.

#include "video/MirvokVideoCore.h"

#include <cctype>

#include "Model/MirvokVideo.h"
#include "Model/StoreEnvironment.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UUID.h"

namespace mirvok {
namespace fs = std::filesystem;
namespace {

// The finished render's name within a document's folder, used both to find it and to copy it in
// duplicate().
constexpr const char* kSourceRenderFileName = "source-render.mov";

// Prints the prefix and the error's own description, falling back to what() for exceptions that
// are not fnd::Error.
void logFailure(std::string_view prefix, const std::exception& e) {
  const auto* error = dynamic_cast<const fnd::Error*>(&e);
  fnd::print(std::string(prefix) + (error ? error->localizedDescription() : std::string(e.what())));
}

// Joins an optional folder and an optional name. A missing part or a name that safeJoin rejects
// gives no path, and since the results are chained, a record whose folder name is "../elsewhere"
// has no file paths either.
std::optional<fs::path> join(const std::optional<fs::path>& folder,
                             const std::optional<std::string>& name) {
  if (!folder || !name) return std::nullopt;
  try {
    return fnd::safeJoin(*folder, *name);
  } catch (const fnd::Error&) {
    return std::nullopt;
  }
}

// A new folder named by a fresh UUID; throws the file system's error.
std::pair<std::string, fs::path> makeDocumentFolder() {
  // The folder's UUID is separate from the record's id, which insertRecord draws on its own.
  const std::string name = fnd::UUID().uuidString();
  const fs::path folder = fnd::safeJoin(MirvokVideoCore::videosDirectoryURL(), name);
  if (!fnd::FileManager::fileExists(folder)) fnd::FileManager::createDirectory(folder);
  return {name, folder};
}

// Removes a whole folder with its contents and ignores errors; the record side has been settled by
// then.
void removeQuietly(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

// Called after a successful save from the library and import paths. duplicate() does not call it,
// so copies are not counted as added videos.
void recordAdded() {
  if (auto analytics = StoreEnvironment::analytics()) analytics->logEvent("videoAddedToMirvok");
}

// Inserts a record with a fresh id in `folderName`, stamped now.
std::shared_ptr<MirvokVideo> insertRecord(const std::shared_ptr<cd::ManagedObjectContext>& context,
                                          const std::string& folderName) {
  auto video = MirvokVideo::make(context);
  // Read once for both stamps, so a new record has exactly equal creation and update times.
  const fnd::Date now = fnd::Date::now();
  video->setId(fnd::UUID());
  video->setFolderName(folderName);
  video->setCreated_at(now);
  video->setUpdated_at(now);
  return video;
}

// Saves the view context; on failure logs, takes the new record out of the context, removes
// its folder and answers false.
bool saveNewRecord(const std::shared_ptr<cd::ManagedObjectContext>& context,
                   const std::shared_ptr<MirvokVideo>& video, const fs::path& folder,
                   std::string_view failurePrefix) {
  // Deleting just the new record, instead of rolling back, leaves other unsaved changes in the
  // shared context alone.
  try {
    context->save();
    return true;
  } catch (const fnd::Error& e) {
    logFailure(failurePrefix, e);
    context->deleteObject(video);
    removeQuietly(folder);
    return false;
  }
}

// Accepts 1 to 8 ASCII letters or digits, so "m4v12345" passes and "toolong99", with 9, does not.
// This keeps separators and dots from the source's name out of the stored file name.
bool isSafeExtension(const std::string& ext) {
  if (ext.empty() || ext.size() > 8) return false;
  // Unsigned, because isalnum is undefined for negative values. The test against 0x7f rejects
  // bytes that some locales count as letters, such as those of a UTF-8 "é".
  for (unsigned char c : ext)
    if (!std::isalnum(c) || c > 0x7f) return false;
  return true;
}

}  // namespace

// The pointer is deliberately not freed, so the store is still there for callbacks that run while
// the program's statics are being destroyed. It is held in a shared_ptr because weak_from_this()
// needs an owner.
const std::shared_ptr<MirvokVideoCore>& MirvokVideoCore::shared() {
  static const auto* store = new std::shared_ptr<MirvokVideoCore>(new MirvokVideoCore());
  return *store;
}

fs::path MirvokVideoCore::videosDirectoryURL() { return fnd::Container::documents() / "videos"; }

std::optional<fs::path> MirvokVideoCore::folderURL(const MirvokVideo& video) {
  return join(videosDirectoryURL(), video.folderName());
}

std::optional<fs::path> MirvokVideoCore::originalFileURL(const MirvokVideo& video) {
  return join(folderURL(video), video.originalFileName());
}

std::optional<fs::path> MirvokVideoCore::thumbnailURL(const MirvokVideo& video) {
  return join(folderURL(video), video.thumbnailFileName());
}

std::optional<fs::path> MirvokVideoCore::sourceRenderURL(const MirvokVideo& video) {
  return join(folderURL(video), std::string(kSourceRenderFileName));
}

// Takes the extension without its dot and keeps its case: "MOV" gives "original.MOV".
std::string MirvokVideoCore::importedFileName(const std::string& sourceExtension) {
  return "original." + (isSafeExtension(sourceExtension) ? sourceExtension : std::string("mov"));
}

// Records a video that stays in the photo library. The folder is made first, so when that fails
// there is no record to undo. No original file name is set, and originalFileURL therefore gives
// nothing for such a record.
std::shared_ptr<MirvokVideo> MirvokVideoCore::createFromPhotos(
    const std::string& localIdentifier, const av::Asset& asset,
    const std::optional<VideoMetadata>& metadata) {
  std::pair<std::string, fs::path> folder;
  try {
    folder = makeDocumentFolder();
  } catch (const fnd::Error& e) {
    logFailure("MirvokVideo create folder failed: ", e);
    return nullptr;
  }
  auto context = StoreEnvironment::viewContext();
  auto video = insertRecord(context, folder.first);
  // Source type 0 is a library video, found through its local identifier; 1 is an imported file in
  // the document's folder.
  video->setSourceType(0);
  video->setPhotosAssetLocalIdentifier(localIdentifier);
  applyMediaInfo(asset, *video, metadata);
  if (!saveNewRecord(context, video, folder.second, "MirvokVideo createFromPhotos save failed: "))
    return nullptr;
  recordAdded();
  return video;
}

// First half of an import. The caller copies its file into the returned folder and then passes the
// folder's name and the file's name to createFromImportedFile.
std::optional<std::pair<std::string, fs::path>> MirvokVideoCore::prepareImportedFileFolder() {
  try {
    return makeDocumentFolder();
  } catch (const fnd::Error& e) {
    logFailure("MirvokVideo prepareImportedFileFolder failed: ", e);
    return std::nullopt;
  }
}

// Second half of an import; the file must already be in the folder, since its media attributes are
// read here.
std::shared_ptr<MirvokVideo> MirvokVideoCore::createFromImportedFile(const std::string& folderName,
                                                                     const std::string& fileName) {
  std::optional<fs::path> folder, file;
  try {
    folder = fnd::safeJoin(videosDirectoryURL(), folderName);
    file = fnd::safeJoin(*folder, fileName);
  } catch (const fnd::Error& e) {
    logFailure("MirvokVideo createFromImportedFile save failed: ", e);
    return nullptr;
  }
  // The extension is what follows the last dot: for "original.mp4" the dot is at 8 and the rest is
  // "mp4". A name without a dot gives an empty extension.
  const auto dot = fileName.rfind('.');
  auto context = StoreEnvironment::viewContext();
  auto video = insertRecord(context, folderName);
  video->setSourceType(1);
  video->setOriginalFileName(fileName);
  video->setOriginalFileExt(dot == std::string::npos ? std::string() : fileName.substr(dot + 1));
  applyMediaInfo(*av::Asset::make(fnd::URL::fileURL(*file)), *video, std::nullopt);
  if (!saveNewRecord(context, video, *folder, "MirvokVideo createFromImportedFile save failed: "))
    return nullptr;
  recordAdded();
  return video;
}

// Copies a document in three steps: the record's values inside the context, the files outside it,
// then the save inside it again. Edits such as brightness and the thumbnail's name are not copied,
// so the new document starts unedited.
std::shared_ptr<MirvokVideo> MirvokVideoCore::duplicate(const std::shared_ptr<MirvokVideo>& source) {
  std::pair<std::string, fs::path> folder;
  try {
    folder = makeDocumentFolder();
  } catch (const fnd::Error& e) {
    logFailure("MirvokVideo duplicate folder failed: ", e);
    return nullptr;
  }
  auto context = StoreEnvironment::viewContext();
  std::shared_ptr<MirvokVideo> copy;
  std::optional<fs::path> sourceFile, sourceRender;
  std::optional<std::string> fileName;
  // Whatever the file step needs is read from the source here, so the records are not touched
  // outside the context's block.
  context->performAndWait([&] {
    copy = insertRecord(context, folder.first);
    copy->setSourceType(source->sourceType());
    copy->setPhotosAssetLocalIdentifier(source->photosAssetLocalIdentifier());
    copy->setOriginalFileName(source->originalFileName());
    copy->setOriginalFileExt(source->originalFileExt());
    // Copies the encoded metadata as it is, without decoding it and encoding it again.
    copy->setData("metadata", source->dataValue("metadata"));
    copy->setNaturalWidthPx(source->naturalWidthPx());
    copy->setNaturalHeightPx(source->naturalHeightPx());
    copy->setFrameRate(source->frameRate());
    copy->setPreferredTransformAngleDeg(source->preferredTransformAngleDeg());
    copy->setHasAudio(source->hasAudio());
    copy->setVideoDurationSeconds(source->videoDurationSeconds());
    copy->setCaptureDate(source->captureDate());
    // The copy is trimmed to the full length, whatever the source's trim: 0.2 to 0.6 of a 1 s
    // video becomes 0 to 1.
    copy->setTrimStart(0);
    copy->setTrimEnd(source->videoDurationSeconds());
    if (source->sourceType() == 1) {
      sourceFile = originalFileURL(*source);
      fileName = source->originalFileName();
    }
    sourceRender = sourceRenderURL(*source);
  });

  // A set sourceFile implies a set fileName, because originalFileURL gives no path without one. A
  // missing or failed copy does not stop the duplication; the new record then has no file behind
  // its name.
  if (sourceFile && fnd::FileManager::fileExists(*sourceFile)) {
    try {
      fnd::FileManager::copyItem(*sourceFile, fnd::safeJoin(folder.second, *fileName));
    } catch (const fnd::Error& e) {
      logFailure("MirvokVideo duplicate original copy failed: ", e);
    }
  }
  // Bringing the render along spares the copy a second export. Its errors are ignored because it
  // can be rendered again.
  if (sourceRender && fnd::FileManager::fileExists(*sourceRender)) {
    std::error_code ec;
    fs::copy_file(*sourceRender, folder.second / kSourceRenderFileName, ec);
  }

  bool saved = false;
  context->performAndWait([&] {
    saved = saveNewRecord(context, copy, folder.second, "MirvokVideo duplicate save failed: ");
  });
  return saved ? copy : nullptr;
}

// Saves the deletion first and removes the folder afterwards, so a failed save cannot leave a
// record without its files. A record without a valid folder path is deleted all the same.
bool MirvokVideoCore::deleteVideo(const std::shared_ptr<MirvokVideo>& video) {
  std::optional<fs::path> folderToRemove;
  bool saved = false;
  auto context = StoreEnvironment::viewContext();
  context->performAndWait([&] {
    // Read before the record is deleted, while its folder name can still be relied on.
    const auto folder = folderURL(*video);
    context->deleteObject(video);
    try {
      context->save();
      saved = true;
      folderToRemove = folder;
    } catch (const fnd::Error& e) {
      logFailure("MirvokVideo delete failed: ", e);
      // The record stays, so a later save cannot delete it without its folder going too.
      context->rollback();
    }
  });
  if (folderToRemove) removeQuietly(*folderToRemove);
  return saved;
}

// Sorted by creation time in descending order.
std::vector<std::shared_ptr<MirvokVideo>> MirvokVideoCore::fetchAll() {
  cd::FetchRequest request = MirvokVideo::fetchRequest();
  request.sortDescriptors.emplace_back("created_at", false);
  try {
    return StoreEnvironment::viewContext()->fetch<MirvokVideo>(request);
  } catch (const fnd::Error& e) {
    logFailure("MirvokVideo fetchAll failed: ", e);
    return {};
  }
}

int64_t MirvokVideoCore::count() {
  try {
    return int64_t(StoreEnvironment::viewContext()->count(MirvokVideo::fetchRequest()));
  } catch (const fnd::Error&) {
    return 0;
  }
}

void MirvokVideoCore::save(MirvokVideo& video) {
  video.setUpdated_at(fnd::Date::now());
  try {
    StoreEnvironment::viewContext()->save();
  } catch (const fnd::Error& e) {
    logFailure("MirvokVideo save failed: ", e);
  }
}

// Saves the view context without touching updated_at, unlike save(), so a new thumbnail does not
// count as an edit of the document. Other pending changes in the context go out with it.
void MirvokVideoCore::saveThumbnailMetadata() {
  try {
    StoreEnvironment::viewContext()->save();
  } catch (const fnd::Error& e) {
    logFailure("MirvokVideo saveThumbnailMetadata failed: ", e);
  }
}

}  // namespace mirvok
