#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/Image.h"

namespace mirvok {

class KivImage;

// Where the original picture of a gallery photo lies: a folder under Documents and a bare file
// name inside it.
struct KivImageSource {
  // No file exists at the source's location.
  enum class Failure { missing };

  std::string folder;
  std::string fileName;

  // The source of a record; nothing when its folderName or originalImageURL is absent, empty
  // or not a single plain name.
  static std::optional<KivImageSource> make(const KivImage& kivImage);

  std::filesystem::path fileURL() const;
  std::optional<std::filesystem::path> existingFileURL() const;
  // The original upright at full size: decoded once, through the transform for rotated files.
  std::shared_ptr<const ui::Image> loadUprightImage() const;
  // The EXIF orientation of the file's first image; 1 when it cannot be read.
  static int64_t exifOrientation(const std::filesystem::path& file);

  bool operator==(const KivImageSource&) const = default;
};

}  // namespace mirvok
