#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/av/Player.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Geometry.h"
#include "video/VideoPlayerViews.h"
#include "Model/CropperState.h"

namespace av {
class PlayerLayer;
}

namespace mirvok {

class FilterHolder;
class MirvokVideo;
class VideoEditState;

// A video document played in place with its saved edit: look, effects, crop and trim range,
// muted and looping. Main thread.
class VideoQuickPreview {
 public:
  using Completion = std::function<void(std::shared_ptr<VideoQuickPreview>)>;

  // The completion runs once: with a playing preview, or with none when the document has no
  // playable file; at once when that is known without the photo library, else later on main.
  static void play(const std::shared_ptr<MirvokVideo>& video, Completion completion);

  // The render state of a document's edit, with a fresh object for every effect.
  static std::shared_ptr<FilterHolder> makeQuickPreviewHolder(const VideoEditState& state,
                                                              const MirvokVideo& video);
  // Twice the screen's shorter side across the video's shorter side, never below 0.4 of the
  // oriented size nor above it; none unless both sides are larger than 1.
  static std::optional<cg::Size> previewRenderSize(cg::Size oriented, double screenShortSide);

  VideoQuickPreview(std::shared_ptr<av::Player> player, std::optional<cg::Size> renderSize);
  ~VideoQuickPreview();
  VideoQuickPreview(const VideoQuickPreview&) = delete;
  VideoQuickPreview& operator=(const VideoQuickPreview&) = delete;

  // Removes the loop, pauses and clears the item; stopping twice is harmless.
  void stop();

  const std::shared_ptr<av::Player>& player() const { return player_; }
  const std::optional<cg::Size>& renderSize() const { return renderSize_; }
  bool isLooping() const { return loopObserver_.has_value(); }

 private:
  static void start(const fnd::URL& file, std::shared_ptr<FilterHolder> holder, double start,
                    double end, const Completion& completion);

  std::shared_ptr<av::Player> player_;
  std::optional<cg::Size> renderSize_;
  std::optional<fnd::ObserverToken> loopObserver_;
};

// The view that shows a quick preview; `onReady` runs on the main queue each time the first
// frame of a player is on screen.
class VideoQuickPreviewLayerView : public PlayerContainerView {
 public:
  static std::shared_ptr<VideoQuickPreviewLayerView> make(const cg::Rect& frame = {});

  void setPlayer(std::shared_ptr<av::Player> player);
  std::function<void()> onReady;

 protected:
  VideoQuickPreviewLayerView(std::shared_ptr<av::PlayerLayer> layer, const cg::Rect& frame);

 private:
  av::PlayerObserver frames_;
  bool reported_ = false;
};

}  // namespace mirvok
