#pragma once

#include <memory>
#include <mutex>

#include "platform/av/AVError.h"
#include "platform/av/Asset.h"
#include "platform/av/Time.h"
#include "platform/av/VideoComposition.h"
#include "platform/graphics/Geometry.h"

namespace av {

// Posted on the default notification centre with the item as object, once each time an item
// plays to its end (its forward end time when set).
inline constexpr const char* kPlayerItemDidPlayToEndTimeNotification =
    "AVPlayerItemDidPlayToEndTimeNotification";

// AVPlayerItem: an asset as a player plays it. Main thread, except the composition, which a
// player's decode thread reads as an immutable snapshot.
class PlayerItem : public std::enable_shared_from_this<PlayerItem> {
 public:
  enum class Status { unknown, readyToPlay, failed };

  static std::shared_ptr<PlayerItem> make(AssetRef asset);

  const AssetRef& asset() const { return asset_; }
  Status status() const { return status_; }
  ErrorRef error() const { return error_; }
  Time duration() const;

  // May be replaced while playing; the next frame shows the new one.
  void setVideoComposition(VideoCompositionRef composition);
  VideoCompositionRef videoComposition() const;

  // Invalid: the item's duration. Clamped to [0, duration].
  void setForwardPlaybackEndTime(const Time& t) { forwardEnd_ = t; }
  Time forwardPlaybackEndTime() const { return forwardEnd_; }
  // Where playing stops: the forward end time, held to [0, duration].
  Time endTime() const;

  // The size frames show at: the composition's render size, else the oriented natural size.
  cg::Size presentationSize() const;

  // The item's time while no player owns it, and where a player starts it.
  Time currentTime() const { return currentTime_; }

 private:
  friend class Player;
  explicit PlayerItem(AssetRef asset) : asset_(std::move(asset)) {}

  AssetRef asset_;
  Status status_ = Status::unknown;
  ErrorRef error_;
  Time forwardEnd_ = Time::invalid();
  Time currentTime_ = Time::zero();
  mutable std::mutex mutex_;
  VideoCompositionRef composition_;
};

using PlayerItemRef = std::shared_ptr<PlayerItem>;

}  // namespace av
