// The record side of the gallery photo store.

#include "Model/KivImageCore.h"

#include <map>
#include <set>

#include "Model/EditRowFields.h"
#include "Model/HSL.h"
#include "Model/KivImage.h"
#include "Model/KivImageSource.h"
#include "Model/PictureBitmaps.h"
#include "Model/StoreEnvironment.h"
#include "platform/coredata/CoreDataError.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UUID.h"
#include "platform/graphics/ImageSource.h"

namespace mirvok {
namespace fs = std::filesystem;
namespace {

// Shared by the full list and the paged one, so both show photos in the same order.
cd::FetchRequest newestFirst() {
  cd::FetchRequest request = KivImage::fetchRequest();
  request.sortDescriptors.emplace_back("created_at", false);
  return request;
}

// Turns a failed fetch into an empty list, so callers cannot tell an error from an empty gallery;
// only the log shows the difference.
std::vector<std::shared_ptr<KivImage>> fetchOn(cd::ManagedObjectContext& context,
                                               const cd::FetchRequest& request) {
  try {
    return context.fetch<KivImage>(request);
  } catch (const fnd::Error& e) {
    fnd::print("KivImage fetch failed: " + std::string(e.what()));
    return {};
  }
}

// An absent name and an empty one both mean "no file" here; this folds them into "" so later code
// tests one case.
std::string nonEmpty(const std::optional<std::string>& v) { return v.value_or(""); }

// The defaults of a new photo record; `files` are absent for none.
void setNewRecordDefaults(KivImage& image, const std::string& filter) {
  image.setCroppedImageURL("");
  image.setCreated_at(fnd::Date::now());
  image.setBrightness(0);
  image.setContrast(1);
  image.setWhiteBalance(6500);
  image.setTint(0);
  image.setSmearRadius(10);
  image.setSmearIntensity(0);
  image.setHalationSpread(25);
  image.setHalationAmount(0);
  image.setShoulder(0);
  image.setSaturation(1);
  image.setVibrance(0);
  image.setHighlight(1);
  image.setShadow(0);
  image.setSharpen(0);
  image.setMotionRadius(0);
  image.setMotionAngle(0);
  image.setFocus(0);
  image.setFilmBlur(0);
  image.setVignette(0);
  image.setStraighten(0);
  image.setGrainAmount(0);
  image.setGrainColor(0);
  image.setGrainSize(1);
  image.setSkinTone(0);
  image.setLoRes(0);
  image.setCromatic(0);
  image.setChromaticID(1);
  image.setTexturePaperID(0);
  image.setTextureLightID(0);
  image.setTextureDigitalID(0);
  image.setTextureDustID(0);
  image.setTextureEdgeID(0);
  image.setTexturePaperIntensity(1);
  image.setTextureLightIntensity(1);
  image.setTextureDigitalIntensity(1);
  image.setTextureDustIntensity(1);
  image.setTextureEdgeInset(0);
  image.setTexturePaperRotation(0);
  image.setTextureLightRotation(0);
  image.setTextureDigitalRotation(0);
  image.setTextureDustRotation(0);
  image.setTextureEdgeRotation(0);
  image.setColorToneID(0);
  image.setColorToneIntensity(1);
  image.setTextOverlay("");
  image.setTextPosition(0);
  image.setTextStyle("none");
  image.setTextSize(1);
  image.setTextColor(0);
  // The filter is the one default the caller chooses: imports pass "NO FILTER", captures pass the
  // filter they were taken with.
  image.setFilter(filter);
  image.setFilterIntensity(1);
}

// Inserts a photo record naming `files`, saves, and on failure rolls back and removes the folder.
std::shared_ptr<KivImage> insertPhoto(const KivImageCore::PendingImageFiles& files,
                                      const std::optional<cg::PropertyDictionary>& metadata,
                                      const std::string& filter) {
  auto context = StoreEnvironment::viewContext();
  // The row is in the context from here on, so a failed save has to be undone by the rollback
  // below.
  auto image = KivImage::make(context);
  image->setFolderName(files.folderName);
  if (metadata) image->setMetadata(*metadata);
  image->setOriginalImageURL(files.originalImageURL);
  // A missing thumbnail is stored as absent, a missing processed picture as "".
  // KivImage::previewFileName skips both.
  image->setThumbnailFileName(files.thumbnailFileName.empty()
                                  ? std::nullopt
                                  : std::optional<std::string>(files.thumbnailFileName));
  image->setProcessedImageURL(files.processedImageURL.value_or(""));
  setNewRecordDefaults(*image, filter);
  auto hsl = HSL::make(context);
  KivImageCore::applyDefaultHSL(*hsl);
  image->setHsl(hsl);
  try {
    context->save();
  } catch (const fnd::Error& e) {
    fnd::print(storeErrorLine("Could not save. ", e));
    // Drops the photo row and its HSL row together. The folder goes after that, when no record
    // names it any more.
    context->rollback();
    KivImageCore::discardImageFolder(files.folderName);
    return nullptr;
  }
  // Logged only once the record is stored.
  if (auto analytics = StoreEnvironment::analytics()) analytics->logEvent("picAddedToMirvok");
  return image;
}

}  // namespace

int64_t KivImageCore::imageCount() {
  cd::FetchRequest request = KivImage::fetchRequest();
  try {
    return int64_t(StoreEnvironment::viewContext()->count(request));
  } catch (const fnd::Error& e) {
    fnd::print(storeErrorLine("Could not fetch count. ", e));
    return 0;
  }
}

// Mind the order: this method takes offset first, fetchImageBatch takes limit first. Both are
// int64_t, so swapped arguments would compile.
std::vector<std::shared_ptr<KivImage>> KivImageCore::fetchImages(int64_t offset, int64_t limit) {
  return fetchImageBatch(limit, offset, StoreEnvironment::viewContext());
}

std::vector<std::shared_ptr<KivImage>> KivImageCore::fetchAllImages() {
  return fetchOn(*StoreEnvironment::viewContext(), newestFirst());
}

std::vector<std::shared_ptr<KivImage>> KivImageCore::fetchImageBatch(
    int64_t limit, int64_t offset, const std::shared_ptr<cd::ManagedObjectContext>& context) {
  // A limit of 0 would mean "no limit" to the fetch; here it means nothing.
  if (limit <= 0) return {};
  cd::FetchRequest request = newestFirst();
  request.fetchLimit = size_t(limit);
  // A negative offset becomes 0; cast directly to size_t it would turn into a huge one and skip
  // every record. With limit 20 and offset 40 the page holds records 41 to 60, newest first.
  request.fetchOffset = size_t(std::max<int64_t>(offset, 0));
  return fetchOn(*context, request);
}

// The files must already be written. False means that no record was stored and that the folder of
// those files was discarded.
bool KivImageCore::saveImportedImage(const PendingImageFiles& files,
                                     const std::optional<cg::PropertyDictionary>& metadata) {
  return insertPhoto(files, metadata, "NO FILTER") != nullptr;
}

std::shared_ptr<KivImage> KivImageCore::saveCapturedImage(const ui::Image& picture,
                                                         const std::string& filter) {
  // Files come before the record, so a failed write leaves no row that names missing pictures.
  auto files = makeImageFiles(picture);
  if (!files) {
    fnd::print("Could not save. The picture files of the captured photo could not be written.");
    return nullptr;
  }
  return insertPhoto(*files, std::nullopt, filter);
}

void KivImageCore::applyDefaultHSL(HSL& hsl) {
  // Writes the starting values of a fresh PresetParams through the table, so the stored row says
  // the same as having no HSL row, and a changed default is picked up here without an edit.
  row_fields::writeFields(hsl, row_fields::kHSLFloats, PresetParams());
}

// Three results: no value when the deletion failed and was rolled back, "" when the record is gone
// but had no folder, otherwise the name of the folder that the caller still has to remove.
std::optional<std::string> KivImageCore::deleteImage(const std::shared_ptr<KivImage>& image) {
  auto context = StoreEnvironment::viewContext();
  // Read before the deletion, since the row should not be relied on for its values afterwards.
  const std::string folder = nonEmpty(image->folderName());
  try {
    context->deleteObject(image);
    context->save();
  } catch (const fnd::Error& e) {
    fnd::print(storeErrorLine("Error : ", e, " "));
    context->rollback();
    return std::nullopt;
  }
  fnd::print("KivImage deleted successfully!");
  return folder;
}

bool KivImageCore::deleteImageAndFiles(const std::shared_ptr<KivImage>& image) {
  std::optional<std::string> folder;
  // Only the record work runs inside the context's block; the files are removed after it returns.
  StoreEnvironment::viewContext()->performAndWait([&] { folder = deleteImage(image); });
  // The record is still stored, so its files must stay.
  if (!folder) return false;
  if (!folder->empty()) deleteImageFolder(*folder);
  return true;
}

// Runs the three steps of an edit save in order: read what is needed from the record, write the
// files, then store their names. The middle step takes no managed object, only the plain values
// gathered in the target.
bool KivImageCore::updateImageFiles(const std::shared_ptr<KivImage>& image,
                                    const Picture& renderedImage, const Picture& croppedImage,
                                    const std::optional<MaskImages>& drawingView,
                                    const std::function<void()>& completion) {
  return recordEditImageFiles(
      image, writeEditImageFiles(editFilesTarget(*image), renderedImage, croppedImage, drawingView),
      completion);
}

KivImageCore::EditFilesTarget KivImageCore::editFilesTarget(const KivImage& image) {
  EditFilesTarget target;
  // Decides later whether a rendered picture has to be kept as a file or can be dropped in favour
  // of the original.
  target.hasOriginal = KivImageSource::make(image).has_value();
  // A record without a folder (an old camera record) gets a new one.
  target.folder = nonEmpty(image.folderName());
  target.newFolder = target.folder.empty();
  // The new name is only chosen here; recordEditImageFiles sets it on the record. A UUID string is
  // also the form removeOrphanedImageFiles recognises as a photo folder.
  if (target.newFolder) target.folder = fnd::UUID().uuidString();
  return target;
}

// Writes files and changes no record. In the result an absent name means "leave the record's name
// alone", an empty one means "clear it", and any other is a new file. Only mask failures are
// flagged, and that flag makes recordEditImageFiles reject the whole set.
KivImageCore::EditImageFiles KivImageCore::writeEditImageFiles(
    const EditFilesTarget& target, const Picture& renderedImage, const Picture& croppedImage,
    const std::optional<MaskImages>& drawingView) {
  EditImageFiles files;
  files.target = target;
  const std::string& folder = target.folder;
  if (renderedImage) {
    if (auto bitmap = cgImage(*renderedImage)) {
      // The orientation is applied to the pixels first, because the bare bitmap does not carry the
      // one held by the picture.
      auto upright =
          cg::imageByApplyingOrientation(bitmap, exifOrientation(renderedImage->orientation()));
      files.thumbnailFileName = writeThumbnail(upright, folder);
    }
    // With an original at hand no processed file is written, and the record's old name for one is
    // to be cleared. Without it the rendered picture is stored as the processed file.
    if (target.hasOriginal)
      files.clearsProcessedImage = true;
    else
      files.processedImageURL = writeImageFile(*renderedImage, folder);
  }
  if (croppedImage) files.croppedImageURL = writeImageFile(*croppedImage, folder);
  // An overlay that comes without a mask is ignored.
  if (drawingView && drawingView->maskImage) {
    files.maskImageURL = writeMaskImage(*drawingView->maskImage, folder, false);
    // Without an overlay of its own the new mask names none: an older one would not match it.
    if (!files.maskImageURL)
      files.maskWriteFailed = true;
    else if (!drawingView->visibleMaskImage)
      files.visMaskImageURL = std::string();
    else if (!(files.visMaskImageURL =
                   writeMaskImage(*drawingView->visibleMaskImage, folder, true)))
      files.maskWriteFailed = true;
  }
  return files;
}

// Stores the new names in one save and only then deletes the files they replace. On failure it
// goes the other way: the record is rolled back and the new files are deleted. Completion, if
// given, runs once on either path, before the return.
bool KivImageCore::recordEditImageFiles(const std::shared_ptr<KivImage>& image,
                                        const EditImageFiles& files,
                                        const std::function<void()>& completion) {
  struct Slot {
    std::optional<std::string> (KivImage::*get)() const;
    void (KivImage::*set)(const std::optional<std::string>&);
    // A reference into `files`, not a copy; it is good only while that argument lives, which
    // covers this call.
    const std::optional<std::string>& written;
    std::string remembered;
  };
  // In the order in which replaced files are deleted.
  Slot slots[] = {
      {&KivImage::processedImageURL, &KivImage::setProcessedImageURL, files.processedImageURL, {}},
      {&KivImage::thumbnailFileName, &KivImage::setThumbnailFileName, files.thumbnailFileName, {}},
      {&KivImage::croppedImageURL, &KivImage::setCroppedImageURL, files.croppedImageURL, {}},
      {&KivImage::maskImageURL, &KivImage::setMaskImageURL, files.maskImageURL, {}},
      {&KivImage::visMaskImageURL, &KivImage::setVisMaskImageURL, files.visMaskImageURL, {}},
  };
  // Has to happen before any setter runs, or the old names would be lost and their files could not
  // be deleted.
  for (auto& slot : slots) slot.remembered = nonEmpty(((*image).*slot.get)());

  const std::string& folder = files.target.folder;
  const bool newFolder = files.target.newFolder;
  std::vector<std::string> written;
  for (auto& slot : slots)
    if (slot.written && !slot.written->empty()) written.push_back(*slot.written);

  // The record's own context, which need not be the shared view context.
  auto context = image->managedObjectContext();
  try {
    // Thrown before the record is touched, to share the clean-up below: pictures already written
    // for this edit are removed too.
    if (files.maskWriteFailed) throw cd::CoreDataError("the brush mask files could not be written");
    if (newFolder) image->setFolderName(folder);
    // The loop below does not undo this: writeEditImageFiles leaves processedImageURL absent
    // whenever it asks for the clearing.
    if (files.clearsProcessedImage) image->setProcessedImageURL("");
    for (auto& slot : slots)
      if (slot.written) ((*image).*slot.set)(*slot.written);
    // Without a context nothing can be saved, so this counts as a failure and the new files are
    // removed.
    if (!context) throw cd::CoreDataError("the photo record belongs to no context");
    context->save();
  } catch (const fnd::Error& e) {
    fnd::print(storeErrorLine("Could not save. ", e));
    if (context) context->rollback();
    // Nothing names the new files; the old ones stay named.
    if (newFolder)
      discardImageFolder(folder);
    else
      for (const auto& name : written) deleteStoredFile(name, folder);
    if (completion) completion();
    return false;
  }
  fnd::print("Image paths updated in Core Data successfully");
  for (const auto& slot : slots) {
    if (slot.remembered.empty()) continue;
    const auto current = ((*image).*slot.get)();
    // Deletes only names the record has let go. If "a" was replaced by "b", or cleared to "", file
    // "a" goes; a slot that was not written still reads "a" and keeps its file.
    if (current != slot.remembered) deleteStoredFile(slot.remembered, folder);
  }
  if (completion) completion();
  return true;
}

// Compares the documents directory with the names in the store and removes photo folders no record
// names, then unnamed files in the folders that remain. It must not run between the writing of an
// edit's files and the saving of their names, as such files look orphaned until then.
size_t KivImageCore::removeOrphanedImageFiles() {
  cd::FetchRequest request = KivImage::fetchRequest();
  static const char* const kNames[] = {"originalImageURL",  "processedImageURL", "croppedImageURL",
                                       "thumbnailFileName", "maskImageURL",      "visMaskImageURL"};
  // Fetches just the name columns as dictionaries, which leaves out the image data that photo rows
  // can hold.
  request.propertiesToFetch = {"folderName"};
  for (const char* key : kNames) request.propertiesToFetch.push_back(key);
  std::map<std::string, std::set<std::string>> named;
  try {
    for (const auto& row : StoreEnvironment::viewContext()->fetchDictionaries(request)) {
      auto folder = row.find("folderName");
      if (folder == row.end() || !std::holds_alternative<std::string>(folder->second)) continue;
      // Creates the entry even when the row names no file, so its folder counts as known. Rows
      // that share a folder add to one set.
      auto& names = named[std::get<std::string>(folder->second)];
      for (const char* key : kNames) {
        auto it = row.find(key);
        if (it != row.end() && std::holds_alternative<std::string>(it->second))
          names.insert(std::get<std::string>(it->second));
      }
    }
  } catch (const fnd::Error& e) {
    // Without the records nothing can be told apart; remove nothing.
    fnd::print("KivImage fetch failed: " + std::string(e.what()));
    return 0;
  }
  size_t removed = 0;
  // With an error code, a directory that cannot be opened gives an empty loop instead of an
  // exception.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(documentsDirectory(), ec)) {
    const std::string name = entry.path().filename().string();
    // Only directories named by a 36-character UUID string are considered; anything else in the
    // documents directory is left alone.
    if (!entry.is_directory(ec) || name.size() != 36 || !fnd::UUID::fromString(name)) continue;
    auto it = named.find(name);
    if (it == named.end()) {
      // remove_all returns -1 on error. A whole folder adds 1 to the total, however many files it
      // held.
      if (fs::remove_all(entry.path(), ec) != static_cast<std::uintmax_t>(-1)) ++removed;
      continue;
    }
    for (const auto& file : fs::directory_iterator(entry.path(), ec)) {
      // Compared by file name alone, as the records store it. A subdirectory that no record names
      // is removed as well, with its contents.
      if (it->second.count(file.path().filename().string())) continue;
      if (fs::remove_all(file.path(), ec) != static_cast<std::uintmax_t>(-1)) ++removed;
    }
  }
  if (removed) fnd::print("Removed " + std::to_string(removed) + " orphaned image files");
  return removed;
}

}  // namespace mirvok
