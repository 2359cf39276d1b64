#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "home/HomeScreenRules.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/PropertyValue.h"
#include "platform/uikit/Image.h"

namespace mirvok {

// Turns one picture file into a gallery photo: decodes it (camera RAW files, and large files
// whose ordinary decode is only their small preview, through the RAW decoder), makes it upright,
// keeps its property dictionary as the photo's metadata, writes its files and saves its record.
// Files and pictures over the limits are refused before they are decoded.
class ImageImporter {
 public:
  struct Decoded {
    std::shared_ptr<const ui::Image> picture;  // upright
    std::optional<cg::PropertyDictionary> metadata;
  };
  // A decode, or why the file was refused.
  using DecodeResult = std::variant<Decoded, std::string>;

  // Why a file of a picture format whose picture cannot be read (cut short, say) is refused.
  static constexpr const char* kDamagedReason = importReason::damaged;

  static constexpr uint64_t kMaxFileBytes = 300ull * 1024 * 1024;
  static constexpr int64_t kMaxPixels = 120'000'000;

  // The serial queue "mirvok.importProcessing" on which every import decodes.
  static const std::shared_ptr<fnd::DispatchQueue>& importQueue();

  // Why writing an item failed: no space when the data folder's disk has next to nothing left,
  // `otherwise` when it has room.
  static std::string writeFailure(const std::string& otherwise);

  // Any thread; runs where it is called.
  static DecodeResult decode(const std::filesystem::path& file);

  // Decodes on the import queue, writes the files there, then saves the record on the main
  // queue and calls `completion` there with whether the photo was saved and, when not, why.
  // With `deleteSourceWhenDone` the file is removed once the import has ended, whatever the
  // outcome.
  using Completion = std::function<void(bool saved, const std::string& failure)>;
  static void importFile(const std::filesystem::path& file, bool deleteSourceWhenDone,
                         Completion completion);

  // This process's folder in "import-staging" of the temporary folder (named by its id), made
  // when missing.
  static std::filesystem::path stagingFolder();
  // A copy of `source` under a new UUID name with its extension; none (logged) on failure.
  static std::optional<std::filesystem::path> makeStagingCopy(const std::filesystem::path& source);
};

}  // namespace mirvok
