#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/av/AVError.h"
#include "platform/av/Asset.h"
#include "platform/av/Time.h"
#include "platform/av/VideoComposition.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace av {

class TrackFrameSource;

// AVAssetImageGenerator: still images of an asset's first video track.
class AssetImageGenerator : public std::enable_shared_from_this<AssetImageGenerator> {
 public:
  enum class Result { succeeded, failed, cancelled };
  using Handler = std::function<void(Time requestedTime, cg::ImageRef image, Time actualTime,
                                     Result result, ErrorRef error)>;

  static std::shared_ptr<AssetImageGenerator> make(AssetRef asset);
  ~AssetImageGenerator();

  void setAppliesPreferredTrackTransform(bool v) { appliesPreferredTrackTransform_ = v; }
  bool appliesPreferredTrackTransform() const { return appliesPreferredTrackTransform_; }
  // Positive infinity (the default) lets the generator take the nearest keyframe.
  void setRequestedTimeToleranceBefore(Time t) { toleranceBefore_ = t; }
  void setRequestedTimeToleranceAfter(Time t) { toleranceAfter_ = t; }
  Time requestedTimeToleranceBefore() const { return toleranceBefore_; }
  Time requestedTimeToleranceAfter() const { return toleranceAfter_; }
  // Images fit inside this size, keeping their aspect ratio; zero means the natural size.
  void setMaximumSize(cg::Size s) { maximumSize_ = s; }
  cg::Size maximumSize() const { return maximumSize_; }
  void setVideoComposition(VideoCompositionRef c) { composition_ = std::move(c); }
  const VideoCompositionRef& videoComposition() const { return composition_; }

  // The image at `time` (clamped to the asset); `actualTime` gets the frame's own time.
  // Throws AVError when there is no video track or nothing can be decoded.
  cg::ImageRef copyCGImage(const Time& time, Time* actualTime = nullptr) const;
  // The image at `time`, on a global queue.
  void generateCGImageAsynchronously(const Time& time,
                                     std::function<void(cg::ImageRef, Time, ErrorRef)> completion);
  // Images at each time in order, the handler called once per time on a global queue.
  void generateCGImagesAsynchronously(std::vector<Time> times, Handler handler);
  // Requests not yet begun end with the result cancelled.
  void cancelAllCGImageGeneration();

 private:
  explicit AssetImageGenerator(AssetRef asset);

  AssetRef asset_;
  bool appliesPreferredTrackTransform_ = false;
  Time toleranceBefore_ = Time::positiveInfinity(), toleranceAfter_ = Time::positiveInfinity();
  cg::Size maximumSize_;
  VideoCompositionRef composition_;
  std::shared_ptr<std::atomic<uint64_t>> generation_ = std::make_shared<std::atomic<uint64_t>>(0);
  // The decoder stays open between images; a call finding it busy decodes on its own.
  mutable std::mutex sourceLock_;
  mutable std::unique_ptr<TrackFrameSource> source_;
  mutable AssetTrackRef sourceTrack_;
};

}  // namespace av
