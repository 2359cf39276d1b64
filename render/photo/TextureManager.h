#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Cache.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/Lock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Image.h"

namespace fnd {
class DispatchQueue;
}

namespace mirvok {

// Loads texture pictures from the bundle, scales preview copies to a maximum side, rotates them
// in quarter turns and keeps them in evicting caches. Thread-safe.
class TextureManager : public std::enable_shared_from_this<TextureManager> {
 public:
  using ImageRef = std::shared_ptr<const ui::Image>;

  // The shared instance: the main bundle, the default notification centre, preloads on the
  // global utility queue.
  static TextureManager& shared();
  // A manager for the pictures "<name>.png" in `bundleRoot`, purged on the memory warnings of
  // `center`, preloading on `preloadQueue`.
  static std::shared_ptr<TextureManager> make(std::filesystem::path bundleRoot,
                                              fnd::NotificationCenter& center,
                                              std::shared_ptr<fnd::DispatchQueue> preloadQueue);
  ~TextureManager();
  TextureManager(const TextureManager&) = delete;
  TextureManager& operator=(const TextureManager&) = delete;

  // The picture named `named`: for previews at most `maxDimension` on its longer side and
  // cached; at full size and uncached otherwise. Null when the bundle has no such picture.
  ImageRef texture(const std::string& named, bool preview, double maxDimension);
  // The same, turned by `quarterTurns` × 90° (only the two low bits count).
  ImageRef rotatedTexture(const std::string& named, int64_t quarterTurns, bool preview,
                          double maxDimension);
  // A picker thumbnail, at most 640 on its longer side, turned by `rotation` quarter turns.
  ImageRef thumbnail(const std::string& named, int64_t rotation);
  // Loads the preview textures of the non-empty names on the preload queue and returns at once;
  // each request supersedes the earlier ones.
  void preload(const std::vector<std::string>& names);
  // Blocks until the preloads queued so far have finished (before the process exits).
  void waitForPreloads();
  // Empties the three caches.
  void handleMemoryWarning();

  // The picture redrawn at whole-number size (width, height); the picture itself when that
  // fails.
  static ImageRef scaledImage(const ImageRef& image, double width, double height);

  // Preview textures: 140 MiB, 30 entries.
  fnd::Cache<std::string, ImageRef> cache;
  // Rotated preview textures: 40 MiB, 8 entries.
  fnd::Cache<std::string, ImageRef> rotatedCache;
  // Picker thumbnails: 48 MiB, 40 entries.
  fnd::Cache<std::string, ImageRef> thumbnailCache;

 private:
  TextureManager(std::filesystem::path bundleRoot, fnd::NotificationCenter& center,
                 std::shared_ptr<fnd::DispatchQueue> preloadQueue);
  ImageRef loadBundlePicture(const std::string& name);

  std::filesystem::path bundleRoot_;
  std::shared_ptr<fnd::DispatchQueue> preloadQueue_;
  fnd::ObserverToken memoryWarning_;
  int64_t preloadGeneration_ = 0;
  fnd::Lock preloadLock_;  // guards preloadGeneration_
  std::shared_ptr<fnd::DispatchGroup> preloads_ = fnd::DispatchGroup::make();
  std::once_flag indexOnce_;
  std::map<std::string, std::filesystem::path> index_;  // NFC name → picture file
};

}  // namespace mirvok
