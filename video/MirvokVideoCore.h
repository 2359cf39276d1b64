#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/av/Asset.h"
#include "platform/foundation/URL.h"
#include "video/VideoMetadata.h"

namespace ph {
class Asset;
struct ImageRequestInfo;
}  // namespace ph

namespace mirvok {

class MirvokVideo;

// The store of video documents: MirvokVideo records on the shared view context, each with one
// folder Documents/videos/<folderName>/ holding its files. A folder is made before its record
// is saved and removed only after the record's deletion was saved; a creation whose save fails
// leaves neither record nor folder. Main thread, unless stated.
class MirvokVideoCore : public std::enable_shared_from_this<MirvokVideoCore> {
 public:
  using URLCompletion = std::function<void(std::optional<fnd::URL>)>;

  static const std::shared_ptr<MirvokVideoCore>& shared();

  // Paths; none touches the disk. Stored names go through fnd::safeJoin: an unsafe one gives
  // no path.
  static std::filesystem::path videosDirectoryURL();
  static std::optional<std::filesystem::path> folderURL(const MirvokVideo& video);
  static std::optional<std::filesystem::path> originalFileURL(const MirvokVideo& video);
  static std::optional<std::filesystem::path> thumbnailURL(const MirvokVideo& video);
  static std::optional<std::filesystem::path> sourceRenderURL(const MirvokVideo& video);

  // "original." and the source's extension when it is 1 to 8 letters or digits, else
  // "original.mov".
  static std::string importedFileName(const std::string& sourceExtension);

  std::shared_ptr<MirvokVideo> createFromPhotos(const std::string& localIdentifier,
                                                const av::Asset& asset,
                                                const std::optional<VideoMetadata>& metadata);
  std::optional<std::pair<std::string, std::filesystem::path>> prepareImportedFileFolder();
  // The record of a file copied into a folder from prepareImportedFileFolder (kind 1), with its
  // media attributes, saved. On failure the folder is removed and nothing is returned.
  std::shared_ptr<MirvokVideo> createFromImportedFile(const std::string& folderName,
                                                      const std::string& fileName);
  // Callable from any thread; the record work runs inside the context's perform-and-wait.
  std::shared_ptr<MirvokVideo> duplicate(const std::shared_ptr<MirvokVideo>& video);
  // False when the deletion could not be saved: the record and its folder stay.
  bool deleteVideo(const std::shared_ptr<MirvokVideo>& video);

  std::vector<std::shared_ptr<MirvokVideo>> fetchAll();  // newest first; empty on failure
  int64_t count();                                       // 0 on failure
  // Stamps updated_at and saves; a failed save is logged and stays in the context.
  void save(MirvokVideo& video);
  void saveThumbnailMetadata();

  // Media information from the video itself.
  void applyMediaInfo(const av::Asset& asset, MirvokVideo& video,
                      const std::optional<VideoMetadata>& metadata);
  void refreshMediaInfo(const std::shared_ptr<MirvokVideo>& video, const fnd::URL& url);
  static std::optional<fnd::Date> captureDate(const av::Asset& asset, const VideoMetadata& metadata);
  static VideoMetadata metadataDictionary(const av::Asset& asset,
                                          const std::optional<VideoMetadata>& extra);
  static int rotationDegrees(double a, double b, double c, double d);

  // The file a player can open: the imported copy, the library's file, or a playable copy of a
  // slow-motion library video rendered once into the folder. The completion runs once, at once
  // or later on the main queue.
  void resolvePlayableURL(const std::shared_ptr<MirvokVideo>& video, URLCompletion completion);
  void renderSlowMotionSource(const std::shared_ptr<const ph::Asset>& photosAsset,
                              const av::AssetRef& asset, const std::shared_ptr<MirvokVideo>& video,
                              URLCompletion completion);

 private:
  void handleRequestedAVAsset(const av::AssetRef& asset, const ph::ImageRequestInfo& info,
                              const std::shared_ptr<const ph::Asset>& photosAsset,
                              const std::shared_ptr<MirvokVideo>& video, URLCompletion completion);
  static void finishSlowMotionRender(const std::optional<fnd::URL>& url,
                                     const std::weak_ptr<MirvokVideoCore>& store,
                                     const std::shared_ptr<MirvokVideo>& video,
                                     const std::string& path);

  // Output path of "source-render.mov" → completions waiting for that render, in request order.
  std::map<std::string, std::vector<URLCompletion>> pendingRenders_;
};

}  // namespace mirvok
