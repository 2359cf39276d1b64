#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Progress.h"
#include "platform/photos/AssetRecord.h"
#include "platform/photos/PhotosError.h"

namespace ph {

inline constexpr const char* kItemProviderErrorDomain = "NSItemProviderErrorDomain";

// NSItemProvider of a picked asset: its file, under the asset's type identifier.
class ItemProvider {
 public:
  static std::shared_ptr<ItemProvider> make(AssetRecord record);

  std::vector<std::string> registeredTypeIdentifiers() const;
  // The item's file name, as the library knows it.
  const std::string& suggestedName() const { return record_.originalFilename; }
  // True when the item's type is `typeIdentifier` or conforms to it ("public.image").
  bool hasItemConformingToTypeIdentifier(const std::string& typeIdentifier) const;

  // Delivers a copy of the file on a queue of the library, downloading a cloud-only original
  // first. The file exists only until the handler returns. The progress reaches 1 when the file
  // is there; cancelling it ends the load with userCancelled (3072).
  using FileHandler =
      std::function<void(const std::optional<std::filesystem::path>& file, ErrorRef error)>;
  std::shared_ptr<fnd::Progress> loadFileRepresentation(const std::string& typeIdentifier,
                                                        FileHandler completionHandler);

 private:
  explicit ItemProvider(AssetRecord record) : record_(std::move(record)) {}
  AssetRecord record_;
};

}  // namespace ph
