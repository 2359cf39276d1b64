#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"

namespace mirvok {

// Cover clips downloaded once into a cache folder and handed out as local files; one transfer
// per address however many ask. Main queue only.
class CatalogVideoStore : public std::enable_shared_from_this<CatalogVideoStore> {
 public:
  using Completion = std::function<void(const std::optional<fnd::URL>& file)>;

  // Caches/CatalogVideos.
  static const std::shared_ptr<CatalogVideoStore>& shared();
  static std::shared_ptr<CatalogVideoStore> make(std::filesystem::path directory);

  // "<sha-256 of the address>.mp4" in the folder, whatever the address's extension.
  fnd::URL localURL(const fnd::URL& remote) const;
  std::optional<fnd::URL> cachedURL(const fnd::URL& remote) const;
  // The local file, at once when cached, else after the download (nothing when it fails).
  void fetch(const fnd::URL& remote, Completion completion);
  void prefetch(const fnd::URL& remote);

  bool isDownloading(const fnd::URL& remote) const {
    return waiters_.count(remote.absoluteString()) > 0;
  }

  explicit CatalogVideoStore(std::filesystem::path directory);  // use make()

 private:
  void startDownload(const fnd::URL& remote);
  void finish(const std::string& remote, const std::optional<fnd::URL>& result);

  std::filesystem::path directory_;
  std::map<std::string, std::vector<Completion>> waiters_;
};

}  // namespace mirvok
