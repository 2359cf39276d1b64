#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/AVError.h"
#include "platform/av/Asset.h"
#include "platform/av/Time.h"
#include "platform/coreimage/Context.h"
#include "platform/coreimage/Image.h"
#include "platform/graphics/Geometry.h"

namespace av {

// AVAsynchronousCIImageFilteringRequest: one frame for a composition's handler. The handler
// runs on a compositor thread; everything it is handed is an immutable value. It finishes the
// request once, with an image or an error, from any thread.
class AsynchronousCIImageFilteringRequest {
 public:
  AsynchronousCIImageFilteringRequest(ci::Image source, Time compositionTime, cg::Size renderSize)
      : source_(std::move(source)), compositionTime_(compositionTime), renderSize_(renderSize) {}

  const ci::Image& sourceImage() const { return source_; }
  Time compositionTime() const { return compositionTime_; }
  cg::Size renderSize() const { return renderSize_; }

  // A null context renders with the composition's default one.
  void finishWithImage(const ci::Image& image, std::shared_ptr<ci::Context> context);
  void finishWithError(ErrorRef error);

  struct Result {
    std::optional<ci::Image> image;
    std::shared_ptr<ci::Context> context;
    ErrorRef error;
  };
  // Blocks until the handler has finished the request.
  Result wait();

 private:
  ci::Image source_;
  Time compositionTime_;
  cg::Size renderSize_;
  std::mutex mutex_;
  std::condition_variable finished_;
  std::optional<Result> result_;
};

struct VideoCompositionLayerInstruction {
  int trackID = 0;
  cg::AffineTransform transform;  // applied to the track's frames, top-left coordinates
};

struct VideoCompositionInstruction {
  TimeRange timeRange;
  std::vector<VideoCompositionLayerInstruction> layerInstructions;
};

// AVMutableVideoComposition: how the frames of an asset's first video track become the frames
// of a player item, reader or image generator.
class VideoComposition {
 public:
  using FilteringHandler =
      std::function<void(const std::shared_ptr<AsynchronousCIImageFilteringRequest>&)>;

  // Render size = the track's oriented natural size, frame duration = its minimum frame
  // duration (1/30 s when unknown), one instruction over the asset with the preferred transform.
  static std::shared_ptr<VideoComposition> makeWithPropertiesOfAsset(const AssetRef& asset);
  // The same settings, and every frame (oriented upright) goes through `handler`.
  static std::shared_ptr<VideoComposition> makeWithAsset(const AssetRef& asset,
                                                         FilteringHandler handler);

  cg::Size renderSize() const { return renderSize_; }
  void setRenderSize(cg::Size size) { renderSize_ = size; }
  Time frameDuration() const { return frameDuration_; }
  void setFrameDuration(Time d) { frameDuration_ = d; }
  const std::string& colorPrimaries() const { return colorPrimaries_; }
  void setColorPrimaries(std::string v) { colorPrimaries_ = std::move(v); }
  const std::string& colorTransferFunction() const { return colorTransferFunction_; }
  void setColorTransferFunction(std::string v) { colorTransferFunction_ = std::move(v); }
  const std::string& colorYCbCrMatrix() const { return colorYCbCrMatrix_; }
  void setColorYCbCrMatrix(std::string v) { colorYCbCrMatrix_ = std::move(v); }
  const std::vector<VideoCompositionInstruction>& instructions() const { return instructions_; }
  void setInstructions(std::vector<VideoCompositionInstruction> i) { instructions_ = std::move(i); }
  const FilteringHandler& handler() const { return handler_; }

  // The context handlers' images render with when they name none.
  static const std::shared_ptr<ci::Context>& defaultContext();

 private:
  VideoComposition() = default;

  cg::Size renderSize_;
  Time frameDuration_ = Time(1, 30);
  std::string colorPrimaries_, colorTransferFunction_, colorYCbCrMatrix_;
  std::vector<VideoCompositionInstruction> instructions_;
  FilteringHandler handler_;
};

using VideoCompositionRef = std::shared_ptr<const VideoComposition>;

// The transform that does `t` (top-left coordinates, a frame of `size`) to a bottom-left
// image, moved so the result starts at (0, 0).
cg::AffineTransform bottomLeftTransform(const cg::AffineTransform& t, cg::Size size);

// AVMakeRectWithAspectRatioInsideRect.
cg::Rect makeRectWithAspectRatioInsideRect(cg::Size aspectRatio, const cg::Rect& bounds);

}  // namespace av
