#pragma once

#include <memory>

#include "platform/av/Player.h"
#include "platform/uikit/Layer.h"

namespace av {

// AVLayerVideoGravity.
enum class LayerVideoGravity { resizeAspect, resizeAspectFill, resize };

// AVPlayerLayer: shows a player's frames, placed by the gravity inside the bounds (clipped to
// them for aspect fill). Main thread.
class PlayerLayer final : public ui::Layer {
 public:
  static std::shared_ptr<PlayerLayer> make(std::shared_ptr<Player> player = nullptr);

  const std::shared_ptr<Player>& player() const { return player_; }
  void setPlayer(std::shared_ptr<Player> player);
  LayerVideoGravity videoGravity() const { return gravity_; }
  void setVideoGravity(LayerVideoGravity g);
  // True once the current player's first frame shows.
  bool isReadyForDisplay() const { return readyForDisplay_; }
  // Where the frames show, in the layer's coordinates; empty without a frame.
  cg::Rect videoRect() const;
  // Places the frames again after the bounds changed, and tells the player the pixels they now
  // cover; also to be called when what scales the layer on screen changed (a zoom).
  void layoutVideo();

 private:
  PlayerLayer() = default;
  void show(const cg::PixelBuffer& frame);

  std::shared_ptr<Player> player_;
  LayerVideoGravity gravity_ = LayerVideoGravity::resizeAspect;
  bool readyForDisplay_ = false;
  cg::Size frameSize_;
  std::shared_ptr<ui::Layer> video_;
  PlayerObserver frames_;
};

// The rect frames of `size` take in `bounds` under `gravity`.
cg::Rect videoRectFor(cg::Size size, const cg::Rect& bounds, LayerVideoGravity gravity);

}  // namespace av
