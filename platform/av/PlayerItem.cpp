/*
 * Works out where an item stops and how large it shows, from its asset and two overrides. The
 * composition is swapped and copied under a mutex, because a decode thread reads it.
 */
#include "platform/av/PlayerItem.h"

#include <cmath>

namespace av {

std::shared_ptr<PlayerItem> PlayerItem::make(AssetRef asset) {
  return std::shared_ptr<PlayerItem>(new PlayerItem(std::move(asset)));
}

Time PlayerItem::duration() const { return asset_->duration(); }

void PlayerItem::setVideoComposition(VideoCompositionRef composition) {
  std::lock_guard lock(mutex_);
  composition_ = std::move(composition);
}

VideoCompositionRef PlayerItem::videoComposition() const {
  std::lock_guard lock(mutex_);
  return composition_;
}

// For a 1 s asset, a forward end of 5 s gives 1 s.
Time PlayerItem::endTime() const {
  const Time d = duration().isNumeric() ? duration() : Time::zero();
  if (!forwardEnd_.isNumeric()) return d;
  return clampTime(forwardEnd_, Time::zero(), d);
}

cg::Size PlayerItem::presentationSize() const {
  // A composition with zero render width falls through to the track.
  if (VideoCompositionRef c = videoComposition(); c && c->renderSize().width > 0)
    return c->renderSize();
  const auto video = asset_->tracksWithMediaType(MediaType::video);
  return video.empty() ? cg::Size{} : video.front()->orientedNaturalSize();
}

}  // namespace av
