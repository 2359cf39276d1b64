#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/coredata/ManagedObjectID.h"
#include "platform/foundation/Date.h"

namespace mirvok {

class KivImage;
class MirvokVideo;

// One stored photo or video document of the storage screen.
struct StorageItem {
  struct PhotoThumb {
    std::string folder, file;  // a file of a photo's folder under Documents/
  };
  using Kind = std::variant<std::shared_ptr<KivImage>, std::shared_ptr<MirvokVideo>>;
  using ThumbSource = std::variant<std::monostate, PhotoThumb, std::filesystem::path>;

  cd::ManagedObjectID id;
  Kind kind;
  std::optional<fnd::Date> date;
  // The document's own folder, only when its name is one plain folder name under Documents/
  // (photos) or the videos folder.
  std::optional<std::filesystem::path> folderURL;
  ThumbSource thumb;
  double duration = 0;
  bool isLinkedFromPhotos = false;
  std::optional<int64_t> bytes;

  static StorageItem photo(const std::shared_ptr<KivImage>& image);
  static StorageItem video(const std::shared_ptr<MirvokVideo>& video);
  bool isVideo() const { return kind.index() == 1; }
};

// `name` as one folder of `parent`; none for a missing, empty, ".", ".." or multi-part name.
std::optional<std::filesystem::path> documentFolder(const std::filesystem::path& parent,
                                                    const std::optional<std::string>& name);
// Space the regular files under `folder` take on disk, in bytes (0 without the folder).
int64_t allocatedSize(const std::filesystem::path& folder);

}  // namespace mirvok
