/*
 * Locates the original picture of a photo record and loads it upright. A source is made only from
 * names that join safely under Documents; its path is then rebuilt on each use, and the
 * orientation stored in the file decides how it is decoded.
 */
#include "Model/KivImageSource.h"

#include <algorithm>

#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImageSource.h"

namespace mirvok {

std::optional<KivImageSource> KivImageSource::make(const KivImage& kivImage) {
  const std::string folder = kivImage.folderName().value_or("");
  const std::string file = kivImage.originalImageURL().value_or("");
  if (folder.empty() || file.empty()) return std::nullopt;
  try {
    // The joined path is discarded; the call matters only for the exception it throws on an unsafe
    // name.
    fnd::safeJoin(fnd::safeJoin(KivImageCore::documentsDirectory(), folder), file);
  } catch (const fnd::UnsafePathError&) {
    return std::nullopt;
  }
  return KivImageSource{folder, file};
}

std::filesystem::path KivImageSource::fileURL() const {
  return fnd::safeJoin(fnd::safeJoin(KivImageCore::documentsDirectory(), folder), fileName);
}

std::optional<std::filesystem::path> KivImageSource::existingFileURL() const {
  auto url = fileURL();
  if (!fnd::FileManager::fileExists(url)) return std::nullopt;
  return url;
}

std::shared_ptr<const ui::Image> KivImageSource::loadUprightImage() const {
  auto url = existingFileURL();
  if (!url) return nullptr;
  if (exifOrientation(*url) == 1) return KivImageCore::loadImage(fileName, folder);
  // The longer side becomes the size limit, so nothing is scaled down: a 4000 by 3000 file is
  // decoded with a limit of 4000.
  auto size = KivImageCore::imagePixelSize(fileName, folder);
  if (!size || !(size->width > 0) || !(size->height > 0)) return nullptr;
  return KivImageCore::downsampledImage(fileName, folder, std::max(size->width, size->height));
}

int64_t KivImageSource::exifOrientation(const std::filesystem::path& file) {
  auto source = cg::ImageSource::createWithURL(file.string());
  if (!source) return 1;
  auto props = source->copyProperties(0);
  if (!props) return 1;
  auto it = props->find(cg::kImagePropertyOrientation);
  if (it == props->end() || !it->second.isInteger()) return 1;
  // The value is not range checked, so any integer other than 1 sends loadUprightImage through the
  // downsampling path.
  return *it->second.integer();
}

}  // namespace mirvok
