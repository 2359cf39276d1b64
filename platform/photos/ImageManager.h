#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/av/Asset.h"
#include "platform/av/AssetExportSession.h"
#include "platform/photos/Asset.h"
#include "platform/photos/PhotosError.h"

namespace ph {

using ImageRequestID = int32_t;

enum class VideoRequestOptionsDeliveryMode {
  automatic = 0,
  highQualityFormat = 1,
  mediumQualityFormat = 2,
  fastFormat = 3
};

// PHVideoRequestOptions. Every mode delivers the original.
struct VideoRequestOptions {
  // Without it a cloud-only original fails with networkAccessRequired (3164).
  bool isNetworkAccessAllowed = false;
  VideoRequestOptionsDeliveryMode deliveryMode = VideoRequestOptionsDeliveryMode::automatic;
  // Download progress 0…1 of a cloud-only original; setting `stop` cancels the request.
  std::function<void(double progress, bool& stop)> progressHandler;
};

// A request's result information: the entries under PHImageErrorKey and PHImageCancelledKey.
struct ImageRequestInfo {
  ErrorRef error;
  bool cancelled = false;
};

// PHImageManager for videos. A slow-motion video (120 fps or more, or marked so) comes back as
// a composition that plays the middle of the clip slowed to 30 fps; any other as its file.
// Handlers run once, on the library's request queue.
class ImageManager {
 public:
  static std::shared_ptr<ImageManager> defaultManager();

  using AVAssetHandler = std::function<void(av::AssetRef asset, const ImageRequestInfo& info)>;
  ImageRequestID requestAVAsset(const Asset& asset, const VideoRequestOptions& options,
                                AVAssetHandler resultHandler);

  // A session over what requestAVAsset gives, carrying the original movie's metadata; none
  // for a preset the asset cannot be exported with.
  using ExportSessionHandler = std::function<void(std::shared_ptr<av::AssetExportSession> session,
                                                  const ImageRequestInfo& info)>;
  ImageRequestID requestExportSession(const Asset& asset, const VideoRequestOptions& options,
                                      const std::string& exportPreset,
                                      ExportSessionHandler resultHandler);

  // The handler gets no result and the cancelled entry, unless the request had already ended.
  void cancelImageRequest(ImageRequestID request);

 private:
  struct Request;
  // The asset handed over, the movie file it comes from, or the error.
  using Ready = std::function<void(av::AssetRef asset, av::AssetRef movie, ErrorRef error)>;
  ImageRequestID start(const Asset& asset, const VideoRequestOptions& options, Ready ready);
  std::mutex mutex_;
  ImageRequestID next_ = 1;
  std::map<ImageRequestID, std::shared_ptr<Request>> requests_;
};

// The stretch of a slow-motion clip that plays slowed, and how many times longer it lasts.
struct SlowMotionEdit {
  av::TimeRange slowedRange;
  double factor = 1;
};
SlowMotionEdit slowMotionEdit(double duration, double frameRate);

}  // namespace ph
