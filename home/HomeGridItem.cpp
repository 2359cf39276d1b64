/*
 * Turns photo and video records into one sorted list and gives each item a thumbnail cache key.
 * merged wraps both kinds in items and orders them through createdAt, while thumbnailCacheKey
 * builds on previewFile or objectURI. The two name checks decide whether a photo's stored names
 * may form a path; when either refuses, the key falls back to the record's URI.
 */
#include "home/HomeGridItem.h"

#include <algorithm>
#include <cstdio>

#include "Model/KivImage.h"
#include "Model/MirvokVideo.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"

namespace mirvok {
// With no slash and neither "." nor "..", the name stays one component when PreviewFile::path
// joins it to a folder.
bool isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

bool isDocumentFolderName(const std::string& name) { return fnd::UUID::fromString(name).has_value(); }

fnd::Date HomeGridItem::createdAt() const {
  std::optional<fnd::Date> date;
  if (const auto* p = photo()) date = (*p)->created_at();
  else if (const auto* v = videoRecord()) date = (*v)->created_at();
  return date.value_or(kDistantPast);
}

std::string HomeGridItem::objectURI() const {
  if (const auto* p = photo()) return (*p)->objectID().uriRepresentation().absoluteString();
  return (*videoRecord())->objectID().uriRepresentation().absoluteString();
}

std::vector<HomeGridItem> HomeGridItem::merged(
    const std::vector<std::shared_ptr<KivImage>>& images,
    const std::vector<std::shared_ptr<MirvokVideo>>& videos) {
  std::vector<HomeGridItem> items;
  items.reserve(images.size() + videos.size());
  // Photos go in before videos, and the stable sort keeps that order for equal dates.
  for (const auto& image : images) items.push_back(HomeGridItem::image(image));
  for (const auto& video : videos) items.push_back(HomeGridItem::video(video));
  std::stable_sort(items.begin(), items.end(), [](const HomeGridItem& a, const HomeGridItem& b) {
    // The comparison must be strict: with >= two equal dates would each precede the other, which
    // std::stable_sort does not allow.
    return a.createdAt().timeIntervalSinceReferenceDate() >
           b.createdAt().timeIntervalSinceReferenceDate();
  });
  return items;
}

std::optional<PreviewFile> previewFile(const KivImage& image) {
  const auto folder = image.folderName();
  const auto file = image.previewFileName();
  if (!folder || !file || !isDocumentFolderName(*folder) || !isPlainFileName(*file))
    return std::nullopt;
  return PreviewFile{*folder, *file};
}

std::optional<std::string> thumbnailCacheKey(const HomeGridItem& item, cg::Size pixelSize) {
  const auto w = int64_t(pixelSize.width), h = int64_t(pixelSize.height);
  // The truncated sides are tested too: 0.5 is above 0 but becomes 0 pixels.
  if (!(pixelSize.width > 0) || !(pixelSize.height > 0) || w <= 0 || h <= 0)
    return std::nullopt;
  const std::string size = "@" + std::to_string(w) + "x" + std::to_string(h);
  if (const auto* p = item.photo()) {
    if (auto file = previewFile(**p)) return file->path() + size;
    return item.objectURI() + size;
  }
  const auto& video = **item.videoRecord();
  // A video without a thumbnail date is stamped 0.000000.
  const double updated = video.thumbnailUpdatedAt() ? video.thumbnailUpdatedAt()->timeIntervalSince1970() : 0;
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%.6f", updated);
  return item.objectURI() + "#" + stamp + size;
}

}  // namespace mirvok
