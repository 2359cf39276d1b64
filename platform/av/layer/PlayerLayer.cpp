#include "platform/av/layer/PlayerLayer.h"

#include <algorithm>
#include <cmath>

#include "platform/av/VideoComposition.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Screen.h"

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

void PlayerLayer::layoutVideo() {
  const cg::Rect rect = videoRect();
  video_->setFrame(rect);
  if (!player_) return;
  // The player composes frames at the pixel size they cover on screen.
  const cg::AffineTransform t = transformToRoot();
  const double scale = ui::Screen::main().scale;
  player_->setDisplayPixelSize({std::round(rect.size.width * std::hypot(t.a, t.b) * scale),
                                std::round(rect.size.height * std::hypot(t.c, t.d) * scale)});
}

void PlayerLayer::show(const cg::PixelBuffer& frame) {
  // The composed frame is in the form drawing reads (8-bit BGRA, premultiplied): shown as it
  // is, without a copy or a conversion on this thread. Its pool keeps it while it shows. It may
  // be scaled down to its pixel size on screen; it is placed by the item's presentation size.
  auto picture = ui::Image::sharing(frame.shareImage());
  if (!picture) return;
  video_->setContents(std::move(picture));
  const cg::Size presented =
      player_ && player_->currentItem() ? player_->currentItem()->presentationSize() : cg::Size{};
  frameSize_ = presented.width > 0 && presented.height > 0
                   ? presented
                   : cg::Size{double(frame.width()), double(frame.height())};
  readyForDisplay_ = true;
  layoutVideo();
}

}  // namespace av
