#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PropertyValue.h"
#include "platform/uikit/Image.h"

namespace cd {
class ManagedObjectContext;
}

namespace mirvok {

class HSL;
class KivImage;

// What the migration of pictures to disk tells the screen behind which it runs. Calls arrive
// on the main queue.
class MigrationReporting {
 public:
  virtual ~MigrationReporting() = default;
  virtual void migrationProgressed(int64_t processed, int64_t total) = 0;
  // `finished` is false when some batch failed or some photo keeps picture data that does not
  // decode: the migration runs again at the next start.
  virtual void migrationCompleted(int64_t processed, int64_t total, bool finished) = 0;
};

// The store of gallery photos: KivImage records on the shared view context, and one document
// folder per photo under Documents holding its picture files. Files are always written (under
// fresh names) before a record names them, and replaced files are deleted only after the record
// that no longer names them was saved, so a record never names a missing or half-written file.
class KivImageCore {
 public:
  using Picture = std::shared_ptr<const ui::Image>;

  // The files of an imported photo, written by makeImageFiles; bare names inside the folder.
  struct PendingImageFiles {
    std::string folderName;
    std::string originalImageURL;
    std::string thumbnailFileName;  // may be empty
    std::optional<std::string> processedImageURL;
  };

  // The brush-mask pictures of the editor's drawing view.
  struct MaskImages {
    Picture maskImage;
    Picture visibleMaskImage;
  };

  // Records (view context, main thread unless stated). Lists are newest first by created_at.
  static int64_t imageCount();  // 0 on failure
  static std::vector<std::shared_ptr<KivImage>> fetchImages(int64_t offset, int64_t limit);
  static std::vector<std::shared_ptr<KivImage>> fetchAllImages();
  // The same fetch on `context` (the migration's private contexts, inside their perform).
  static std::vector<std::shared_ptr<KivImage>> fetchImageBatch(
      int64_t limit, int64_t offset, const std::shared_ptr<cd::ManagedObjectContext>& context);

  // Inserts the record of an imported photo whose files are written, and saves. On failure the
  // context is rolled back, the folder removed, and false returned.
  [[nodiscard]] static bool saveImportedImage(
      const PendingImageFiles& files, const std::optional<cg::PropertyDictionary>& metadata);
  // A photo taken with the camera: writes its files, then inserts the record with the look code
  // `filter`, and saves. The saved record; null (nothing left behind) on failure.
  [[nodiscard]] static std::shared_ptr<KivImage> saveCapturedImage(const ui::Image& picture,
                                                                   const std::string& filter);
  // Hues 0, lightness and saturation 100 in every band.
  static void applyDefaultHSL(HSL& hsl);

  // Deletes the record and saves; the former folder name when the save succeeded. A failed
  // save rolls the context back (the record stays).
  static std::optional<std::string> deleteImage(const std::shared_ptr<KivImage>& image);
  // deleteImage, then the folder when the delete was saved; callable from any thread.
  static bool deleteImageAndFiles(const std::shared_ptr<KivImage>& image);

  // Writes the files of a freshly saved edit (thumbnail, processed picture when the photo has no
  // usable original, cropped picture, masks), names them on the record, saves the record's
  // context, then deletes the files they replaced, and calls `completion`. A failed save rolls
  // the context back and removes the new files; the old ones stay. The brush mask and its
  // visible overlay are written as a pair: when either cannot be written the save fails the
  // same way, so the record keeps both old mask files. False on a failed save.
  static bool updateImageFiles(const std::shared_ptr<KivImage>& image, const Picture& renderedImage,
                               const Picture& croppedImage,
                               const std::optional<MaskImages>& drawingView,
                               const std::function<void()>& completion = nullptr);

  // updateImageFiles in two steps, so that the encoding can run off the main thread: the
  // target is read from the record (main thread), the files are written on any thread, then
  // recorded and saved (main thread) exactly as updateImageFiles does.
  struct EditFilesTarget {
    std::string folder;
    bool newFolder = false;  // the record has no folder yet: `folder` is a new name for it
    bool hasOriginal = false;
  };
  struct EditImageFiles {
    EditFilesTarget target;
    bool clearsProcessedImage = false;
    bool maskWriteFailed = false;
    std::optional<std::string> processedImageURL, thumbnailFileName, croppedImageURL, maskImageURL,
        visMaskImageURL;
  };
  static EditFilesTarget editFilesTarget(const KivImage& image);
  static EditImageFiles writeEditImageFiles(const EditFilesTarget& target,
                                            const Picture& renderedImage,
                                            const Picture& croppedImage,
                                            const std::optional<MaskImages>& drawingView);
  static bool recordEditImageFiles(const std::shared_ptr<KivImage>& image,
                                   const EditImageFiles& files,
                                   const std::function<void()>& completion = nullptr);

  // Removes what an interrupted save, edit or migration left on disk: photo folders (named by a
  // UUID) that no record names, and files in a record's folder that it does not name. Run at
  // launch, before imports and the migration start. Returns the number of items removed.
  static size_t removeOrphanedImageFiles();

  // Files (no context). Every folder and file name goes through fnd::safeJoin.
  static std::filesystem::path documentsDirectory();
  // "MIRVOK-<UUID>.jpeg", JPEG quality 1 with the picture's orientation; nothing on failure.
  static std::optional<std::string> writeImageFile(const ui::Image& picture,
                                                   const std::string& folderName);
  // "thumb-<UUID>.heic" (".jpg" when HEIC cannot be encoded), at most 3072 pixels on the longer
  // side, never enlarged, no alpha.
  static std::optional<std::string> writeThumbnail(const cg::ImageRef& bitmap,
                                                   const std::string& folderName);
  // The thumbnail of a picture file, upright.
  static std::optional<std::string> makeThumbnail(const std::filesystem::path& file,
                                                  const std::string& folderName);
  // "MIRVOK-MASK-VISIBLE-<UUID>.png" when visible, else "MIRVOK-MASK-<UUID>.jpeg".
  static std::optional<std::string> writeMaskImage(const ui::Image& mask,
                                                   const std::string& folderName, bool isVisible);
  // A new folder with the original and its thumbnail; nothing (and no folder) on failure.
  static std::optional<PendingImageFiles> makeImageFiles(const ui::Image& picture);

  static void discardImageFolder(const std::string& folderName);  // ignores every error
  static void deleteImageFolder(const std::string& folderName);
  static void deleteStoredFile(const std::string& fileName, const std::string& folderName);

  // The full decode, carrying the file's orientation as the picture's orientation.
  static Picture loadImage(const std::string& fileName, const std::string& folder);
  // Upright, at most max(maxPixelSize, 1) pixels on the longer side.
  static Picture downsampledImage(const std::string& fileName, const std::string& folder,
                                  double maxPixelSize);
  // Width and height swapped for the orientations 5 to 8.
  static std::optional<cg::Size> imagePixelSize(const std::string& fileName,
                                                const std::string& folder);
  static std::optional<cg::Size> storedPixelSize(const std::string& fileName,
                                                 const std::string& folder);

  // The one-time migration of legacy picture data into files. Returns at once; runs batch by
  // batch on a global queue and reports to `screen` on the main queue. "migrateImagesToDisk" is
  // set only when every batch was saved and no photo kept data that does not decode.
  void migrateImagesToDisk(std::shared_ptr<MigrationReporting> screen);
  // Writes the picture data of `records` into files and clears it, then saves `context`. A
  // blob is cleared only after its file was written and read back; data that does not decode
  // stays. On a failed save the context is rolled back, the batch's new files are removed, and
  // false returned.
  static bool migrateBatch(const std::vector<std::shared_ptr<KivImage>>& records,
                           const std::shared_ptr<cd::ManagedObjectContext>& context);

  static constexpr int64_t kMigrationBatchSize = 5;
  static constexpr double kThumbnailMaxPixelSize = 3072;
  // A thumbnail file also holds the picture at this width (at least a gallery cell's on a phone
  // at 3x), which the cells decode instead of the whole thumbnail.
  static constexpr double kCellPictureWidth = 448;
};

}  // namespace mirvok
