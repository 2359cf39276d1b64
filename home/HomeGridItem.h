#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/graphics/Geometry.h"

namespace mirvok {

class KivImage;
class MirvokVideo;

// One cell of the home grid: a photo or a video record. It holds only the record, so what a
// cell shows always comes from the live object.
class HomeGridItem {
 public:
  static HomeGridItem image(std::shared_ptr<KivImage> image) { return HomeGridItem(std::move(image)); }
  static HomeGridItem video(std::shared_ptr<MirvokVideo> video) {
    return HomeGridItem(std::move(video));
  }

  const std::shared_ptr<KivImage>* photo() const {
    return std::get_if<std::shared_ptr<KivImage>>(&payload_);
  }
  const std::shared_ptr<MirvokVideo>* videoRecord() const {
    return std::get_if<std::shared_ptr<MirvokVideo>>(&payload_);
  }
  bool isVideo() const { return videoRecord() != nullptr; }

  // The record's created_at, or the distant past when it has none.
  fnd::Date createdAt() const;
  // The record's object identifier URI.
  std::string objectURI() const;

  // Photos and videos in one newest-first list; at equal dates photos come first and each kind
  // keeps its given order.
  static std::vector<HomeGridItem> merged(const std::vector<std::shared_ptr<KivImage>>& images,
                                          const std::vector<std::shared_ptr<MirvokVideo>>& videos);

  static constexpr fnd::Date kDistantPast{-63114076800.0};

 private:
  template <class T>
  explicit HomeGridItem(T record) : payload_(std::move(record)) {}
  std::variant<std::shared_ptr<KivImage>, std::shared_ptr<MirvokVideo>> payload_;
};

// The names the gallery reads, writes or removes: a document folder is named by a UUID, a
// file inside it by a single plain name.
bool isDocumentFolderName(const std::string& name);
bool isPlainFileName(const std::string& name);

// Where the grid reads a photo's preview: its folder (a UUID-form name) and its preview file (a
// single plain name). Any other stored names count as no file.
struct PreviewFile {
  std::string folder, fileName;
  // "folder/fileName": the key the grid's caches use for the photo.
  std::string path() const { return folder + "/" + fileName; }
};
std::optional<PreviewFile> previewFile(const KivImage& image);

// The grid-thumbnail cache key of an item at a pixel size (truncated to whole pixels); none
// when either side is not above 0. Photos with a preview file are keyed by folder and file,
// other photos by their record; videos by record and thumbnail date, so a regenerated
// thumbnail misses the cache.
std::optional<std::string> thumbnailCacheKey(const HomeGridItem& item, cg::Size pixelSize);

}  // namespace mirvok
