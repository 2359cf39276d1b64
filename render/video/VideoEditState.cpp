#include "render/video/VideoEditState.h"

namespace mirvok {

VideoEditState::VideoEditState(std::shared_ptr<VideoFilterThumbnailsOnScreen> thumbnails)
    : thumbnails_(std::move(thumbnails)) {}

void VideoEditState::selectTab(VideoEditTab tab) {
  activeTab = tab;
  if (thumbnails_) thumbnails_->setOnScreen(activeTab() == VideoEditTab::filters);
}

VideoEffectValues VideoEditState::effectValues() const {
  VideoEffectValues v;
  v.grainAmount = grainAmount();
  v.grainSize = static_cast<int>(grainSize());
  v.grainColor = static_cast<int>(grainColor());
  v.brightness = brightness();
  v.contrast = contrast();
  v.saturation = saturation();
  v.vibrance = vibrance();
  v.highlight = highlight();
  v.shadow = shadow();
  v.sharpen = sharpen();
  v.vignette = vignette();
  v.whiteBalance = whiteBalance();
  v.tint = tint();
  v.colorToneID = static_cast<int>(colorToneID());
  v.colorToneIntensity = colorToneIntensity();
  return v;
}

}  // namespace mirvok
