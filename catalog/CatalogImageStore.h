#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/combine/ObservableObject.h"
#include "platform/combine/Published.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/Image.h"

namespace mirvok {

// The catalog's pictures: downloaded once into a cache folder, decoded to the screen's width for
// what is on screen. Bookkeeping on the main thread; files, transfers and decodes off it.
class CatalogImageStore : public sui::ObservableObject,
                          public std::enable_shared_from_this<CatalogImageStore> {
 public:
  using ImageRef = std::shared_ptr<const ui::Image>;

  struct Request {
    std::string key;
    fnd::URL url;
    // A picture whose text is an http(s) address, keyed by it; nothing otherwise.
    static std::optional<Request> fromString(const std::optional<std::string>& text);
    bool operator==(const Request&) const = default;
  };

  // Caches/CatalogImages-v2, decoding to the main screen's short side in pixels.
  static const std::shared_ptr<CatalogImageStore>& shared();
  static std::shared_ptr<CatalogImageStore> make(std::filesystem::path directory,
                                                 double targetWidth);

  // Makes sure the files are on disk; publishes nothing.
  void load(const std::vector<Request>& requests);
  // Loads the pictures into `images` and marks them finished, with or without a picture.
  void prefetch(const std::vector<Request>& requests);
  bool isLoaded(const std::vector<Request>& requests) const;
  // Forgets decoded pictures; running loads end without publishing.
  void reset();
  void evict(const std::vector<Request>& requests);

  std::map<std::string, ImageRef> images() const { return images_(); }
  std::set<std::string> finished() const { return finished_(); }
  bool isDownloading(const std::string& key) const { return downloading_.count(key) > 0; }
  // "<sha-256 of the key>.img" in the folder.
  std::filesystem::path fileURL(const std::string& key) const;
  // The decode size rule: the long side for a picture `width` wide in display orientation.
  static int64_t maxPixelSize(double targetWidth, int64_t pixelWidth, int64_t pixelHeight,
                              int64_t orientation);

  CatalogImageStore(std::filesystem::path directory, double targetWidth);  // use make()

 private:
  void download(const Request& request, const std::filesystem::path& file, bool allowsConstrained,
                std::function<void(std::optional<fnd::Data>)> continuation);
  void finishLoad(const std::string& key, ImageRef image);
  ImageRef decode(const fnd::Data& bytes) const;

  sui::Published<std::map<std::string, ImageRef>> images_{this, {}};
  sui::Published<std::set<std::string>> finished_{this, {}};
  std::set<std::string> inFlight_;
  std::set<std::string> cancelled_;
  std::set<std::string> downloading_;
  std::filesystem::path directory_;
  double targetWidth_;
};

}  // namespace mirvok
