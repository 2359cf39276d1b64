#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Model/LightweightPreset.h"
#include "Model/PresetCollectionLight.h"
#include "platform/combine/ObservableObject.h"
#include "platform/combine/Published.h"
#include "platform/coreimage/Image.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/uikit/Image.h"

namespace mirvok {

// One small still per preset of the preset lists, each preset's edit over the video's first
// frame, published by the preset's stable key on the main queue as it is ready.
class VideoPresetThumbnailCache final : public sui::ObservableObject,
                                        public std::enable_shared_from_this<VideoPresetThumbnailCache> {
 public:
  using Thumbnails = std::map<std::string, std::shared_ptr<const ui::Image>>;
  static constexpr cg::Size kThumbnailSize{86, 110};
  static constexpr int kLookAttempts = 4;
  static constexpr double kRetryPause = 0.02;

  static std::shared_ptr<VideoPresetThumbnailCache> make(cg::Size outputSize = kThumbnailSize);

  sui::Published<Thumbnails> thumbnails{this, {}};
  std::atomic<bool> cancelled{false};
  cg::Size outputSize() const { return outputSize_; }

  // Returns at once; passes run one after another. `scale`: the frame's size relative to the
  // full video frame.
  void render(std::vector<PresetCollectionLight> collections, ci::Image frame, float scale);

  // The preset's edit over `frame`, cut to `size`'s aspect; none when its look keeps failing.
  static std::shared_ptr<const ui::Image> renderThumbnail(const LightweightPreset& preset,
                                                          const ci::Image& frame, cg::Size size);
  static Thumbnails renderAllThumbnails(const std::vector<PresetCollectionLight>& collections,
                                        const ci::Image& frame, float scale);

 private:
  explicit VideoPresetThumbnailCache(cg::Size outputSize);
  cg::Size outputSize_;
  std::shared_ptr<fnd::DispatchQueue> queue_;
};

}  // namespace mirvok
