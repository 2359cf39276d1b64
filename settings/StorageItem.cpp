/*
 * Turns a stored photo or video into a StorageItem by taking its id and date and deriving its
 * folder and thumbnail. Folder names pass through documentFolder, so one that it refuses leaves
 * folderURL empty. The item's bytes stay unset here; allocatedSize measures a folder separately.
 */
#include "settings/StorageItem.h"

#include <sys/stat.h>

#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/MirvokVideo.h"
#include "platform/foundation/FileManager.h"
#include "video/MirvokVideoCore.h"

namespace mirvok {
namespace {

std::optional<std::string> nonEmpty(const std::optional<std::string>& s) {
  if (!s || s->empty()) return std::nullopt;
  return s;
}

}  // namespace

std::optional<std::filesystem::path> documentFolder(const std::filesystem::path& parent,
                                                    const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  // safeJoin reports a name it refuses by throwing; here that becomes "no folder", so one bad
  // record doesn't stop the caller.
  try {
    return fnd::safeJoin(parent, *name);
  } catch (const fnd::Error&) {
    return std::nullopt;
  }
}

int64_t allocatedSize(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::recursive_directory_iterator it(
      folder, std::filesystem::directory_options::skip_permission_denied, ec);
  if (ec) return 0;
  int64_t total = 0;
  for (const std::filesystem::recursive_directory_iterator end; it != end; it.increment(ec)) {
    // A failed step ends the walk and keeps the sum so far.
    if (ec) break;
    struct stat st {};
    // Links are not followed: only the document's own files count.
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // st_blocks counts 512-byte units whatever the file system's block size: a 100-byte file held
    // in 8 blocks adds 4096, not 100.
    total += static_cast<int64_t>(st.st_blocks) * 512;
  }
  return total;
}

StorageItem StorageItem::photo(const std::shared_ptr<KivImage>& image) {
  StorageItem item{image->objectID(), image, image->created_at(), std::nullopt, std::monostate{}};
  if (const auto folder = nonEmpty(image->folderName())) {
    item.folderURL = documentFolder(KivImageCore::documentsDirectory(), folder);
    // A photo's thumbnail needs an accepted folder; the processed image steps in when no thumbnail
    // name is stored.
    if (item.folderURL) {
      if (const auto thumb = nonEmpty(image->thumbnailFileName()))
        item.thumb = PhotoThumb{*folder, *thumb};
      else if (const auto processed = nonEmpty(image->processedImageURL()))
        item.thumb = PhotoThumb{*folder, *processed};
    }
  }
  return item;
}

StorageItem StorageItem::video(const std::shared_ptr<MirvokVideo>& video) {
  StorageItem item{video->objectID(), video, video->created_at(), std::nullopt, std::monostate{}};
  item.folderURL = documentFolder(MirvokVideoCore::videosDirectoryURL(), video->folderName());
  if (const auto thumb = MirvokVideoCore::thumbnailURL(*video)) item.thumb = *thumb;
  item.duration = video->videoDurationSeconds();
  item.isLinkedFromPhotos = video->sourceType() == 0;
  return item;
}

}  // namespace mirvok
