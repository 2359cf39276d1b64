#include "platform/av/layer/PlayerLayer.h"

#include <algorithm>
#include <vector>

#include "platform/av/VideoComposition.h"
#include "platform/uikit/Image.h"

namespace av {

cg::Rect videoRectFor(cg::Size size, const cg::Rect& bounds, LayerVideoGravity gravity) {
  if (size.width <= 0 || size.height <= 0) return cg::Rect::zero();
  switch (gravity) {
    case LayerVideoGravity::resize:
      return bounds;
    case LayerVideoGravity::resizeAspect:
      return makeRectWithAspectRatioInsideRect(size, bounds);
    case LayerVideoGravity::resizeAspectFill: {
      const double k = std::max(bounds.size.width / size.width, bounds.size.height / size.height);
      const double w = size.width * k, h = size.height * k;
      return cg::Rect(bounds.origin.x + (bounds.size.width - w) / 2,
                      bounds.origin.y + (bounds.size.height - h) / 2, w, h);
    }
  }
  return bounds;
}

std::shared_ptr<PlayerLayer> PlayerLayer::make(std::shared_ptr<Player> player) {
  auto layer = std::shared_ptr<PlayerLayer>(new PlayerLayer());
  layer->video_ = ui::Layer::make();
  layer->addSublayer(layer->video_);
  layer->setMasksToBounds(true);
  layer->setPlayer(std::move(player));
  return layer;
}

void PlayerLayer::setPlayer(std::shared_ptr<Player> player) {
  if (player == player_) return;
  player_ = std::move(player);
  frames_.reset();
  readyForDisplay_ = false;
  frameSize_ = {};
  video_->setContents(nullptr);
  if (!player_) return;
  std::weak_ptr<PlayerLayer> weak = std::static_pointer_cast<PlayerLayer>(shared_from_this());
  frames_ = player_->observeFrames([weak](const std::shared_ptr<cg::PixelBuffer>& frame, Time) {
    if (auto self = weak.lock()) self->show(*frame);
  });
  if (player_->currentFrame()) show(*player_->currentFrame());
}

void PlayerLayer::setVideoGravity(LayerVideoGravity g) {
  if (g == gravity_) return;
  gravity_ = g;
  layoutVideo();
}

cg::Rect PlayerLayer::videoRect() const { return videoRectFor(frameSize_, bounds(), gravity_); }

void PlayerLayer::layoutVideo() { video_->setFrame(videoRect()); }

void PlayerLayer::show(const cg::PixelBuffer& frame) {
  const size_t w = frame.width(), h = frame.height();
  std::vector<uint8_t> rgba(w * h * 4);
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* src = frame.baseAddress() + y * frame.bytesPerRow();
    uint8_t* dst = rgba.data() + y * w * 4;
    for (size_t x = 0; x < w; ++x) {
      dst[4 * x] = src[4 * x + 2];
      dst[4 * x + 1] = src[4 * x + 1];
      dst[4 * x + 2] = src[4 * x];
      dst[4 * x + 3] = src[4 * x + 3];
    }
  }
  video_->setContents(ui::Image::make(int64_t(w), int64_t(h), std::move(rgba)));
  frameSize_ = {double(w), double(h)};
  readyForDisplay_ = true;
  layoutVideo();
}

}  // namespace av
