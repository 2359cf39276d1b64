#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/photos/AssetRecord.h"

namespace ph {

// The library's SQLite index: assets, albums and album members. Thread-safe; every change is
// one transaction, so a failed change leaves the index as it was. Throws fnd::Error.
class Index {
 public:
  explicit Index(const std::filesystem::path& file);
  ~Index();
  Index(const Index&) = delete;
  Index& operator=(const Index&) = delete;

  std::vector<AssetRecord> allAssets() const;
  std::optional<AssetRecord> asset(const std::string& localIdentifier) const;
  std::vector<AlbumRecord> albums() const;
  // Member identifiers of an album, in the order added.
  std::vector<std::string> members(const std::string& albumIdentifier) const;

  struct Change {
    std::vector<AssetRecord> insertAssets;
    std::vector<AlbumRecord> insertAlbums;
    std::vector<std::pair<std::string, std::string>> addMembers;  // album, asset
    std::vector<std::string> removeAssets;
  };
  void apply(const Change& change);
  void setCloudDownloadSeconds(const std::string& localIdentifier, std::optional<double> seconds);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ph
