/*
 * Shows a player inside a scroll view that can be zoomed, and wraps the result for a declarative
 * interface. The container holds a scroll view, a content view that is zoomed, and inside it the
 * view that owns the player layer. The wrapper creates the container once and then pushes its
 * current callbacks, player, zoom setting and transform into it on each update. The container
 * compares the player, transform and maximum zoom with what it already has, so repeated updates do
 * not restart playback or disturb the layer.
 */
#include "video/VideoPlayerViews.h"

#include "platform/av/PlayerItem.h"
#include "platform/av/layer/PlayerLayer.h"
#include "platform/uikit/LongPressGestureRecognizer.h"
#include "platform/uikit/PinchGestureRecognizer.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "platform/uikit/Transaction.h"

namespace mirvok {

// The base class is initialised before the member, so it takes its copy of the layer before the
// pointer is moved from.
PlayerContainerView::PlayerContainerView(std::shared_ptr<av::PlayerLayer> layer,
                                         const cg::Rect& frame)
    : ui::View(layer, frame), playerLayer_(std::move(layer)) {
  setBackgroundColor(ui::Color::clear());
  playerLayer_->setVideoGravity(av::LayerVideoGravity::resizeAspect);
}

std::shared_ptr<PlayerContainerView> PlayerContainerView::make(const cg::Rect& frame) {
  return std::shared_ptr<PlayerContainerView>(new PlayerContainerView(av::PlayerLayer::make(), frame));
}

void PlayerContainerView::layoutSubviews() { playerLayer_->layoutVideo(); }

VideoPreviewContainerView::VideoPreviewContainerView(const cg::Rect& frame) : ui::View(frame) {}

std::shared_ptr<VideoPreviewContainerView> VideoPreviewContainerView::make(const cg::Rect& frame) {
  auto view = std::shared_ptr<VideoPreviewContainerView>(new VideoPreviewContainerView(frame));
  // Building waits until a shared pointer owns the view, because build calls shared_from_this,
  // which throws when called from the constructor.
  view->build();
  return view;
}

void VideoPreviewContainerView::build() {
  setBackgroundColor(ui::Color::clear());
  scrollView_ = ui::ScrollView::make(bounds());
  scrollView_->setBackgroundColor(ui::Color::clear());
  scrollView_->setDelegate(std::static_pointer_cast<VideoPreviewContainerView>(shared_from_this()));
  scrollView_->setMinimumZoomScale(1);
  scrollView_->setMaximumZoomScale(kMaximumZoom);
  scrollView_->bouncesZoom = false;
  scrollView_->showsVerticalScrollIndicator = false;
  scrollView_->showsHorizontalScrollIndicator = false;
  addSubview(scrollView_);

  contentView_ = ui::View::make(scrollView_->bounds());
  contentView_->setBackgroundColor(ui::Color::clear());
  scrollView_->addSubview(contentView_);
  playerView_ = PlayerContainerView::make(contentView_->bounds());
  playerView_->setAutoresizingMask(ui::autoresizing::flexibleWidth | ui::autoresizing::flexibleHeight);
  contentView_->addSubview(playerView_);

  // The view owns the recognizers and they own these closures; a strong pointer here would form a
  // cycle and the view would never be freed.
  std::weak_ptr<VideoPreviewContainerView> weak =
      std::static_pointer_cast<VideoPreviewContainerView>(shared_from_this());
  tap_ = ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock(); self && self->onPreviewTap) self->onPreviewTap();
  });
  longPress_ = ui::LongPressGestureRecognizer::make([weak](ui::GestureRecognizer& g) {
    if (auto self = weak.lock()) self->handleLongPress(g);
  });
  longPress_->minimumPressDuration = kLongPressDuration;
  longPress_->numberOfTouchesRequired = 1;
  addGestureRecognizer(tap_);
  addGestureRecognizer(longPress_);
}

void VideoPreviewContainerView::handleLongPress(ui::GestureRecognizer& recognizer) {
  using State = ui::GestureRecognizer::State;
  switch (recognizer.state()) {
    case State::began:
      if (onLongPressBegan) onLongPressBegan();
      break;
    // A press that is cancelled or fails also reports its end, so whatever the begin callback
    // started is not left on.
    case State::ended:
    case State::cancelled:
    case State::failed:
      if (onLongPressEnded) onLongPressEnded();
      break;
    default:
      break;
  }
}

void VideoPreviewContainerView::layoutSubviews() {
  scrollView_->setFrame(bounds());
  // While zoomed, the content's frame reflects the zoom, and resetting it would undo the user's
  // scale. Only the scroll view follows the new bounds then.
  if (scrollView_->zoomScale() == 1) {
    contentView_->setFrame(scrollView_->bounds());
    scrollView_->setContentSize(scrollView_->bounds().size);
  }
}

void VideoPreviewContainerView::scrollViewDidZoom(ui::ScrollView& scrollView) {
  const cg::Rect b = scrollView.bounds();
  cg::Rect f = contentView_->frame();
  // Content smaller than the view is centred and larger content starts at 0: in a view 400 wide,
  // content 300 wide sits at x 50, and content 800 wide at 0.
  f.origin.x = f.size.width < b.size.width ? (b.size.width - f.size.width) / 2 : 0;
  f.origin.y = f.size.height < b.size.height ? (b.size.height - f.size.height) / 2 : 0;
  contentView_->setFrame(f);
  // The player composes its frames for the pixels they now cover.
  playerView_->playerLayer().layoutVideo();
}

void VideoPreviewContainerView::attachPlayer(const std::shared_ptr<av::Player>& player) {
  const auto item = player ? player->currentItem() : nullptr;
  // The item is compared as well as the player, since one player can be given a new item and must
  // then be attached and started again. Without this check each update would call play and
  // override a pause.
  if (player == currentPlayer_ && item == currentItem_) return;
  currentPlayer_ = player;
  currentItem_ = item;
  playerView_->playerLayer().setPlayer(player);
  if (player) player->play();
}

void VideoPreviewContainerView::applyZoomEnabled(bool enabled) {
  // When zoom is off, the maximum drops to the minimum, so no range is left even for zooming by
  // code; the pinch is disabled and any present zoom undone below.
  const double maximum = enabled ? kMaximumZoom : scrollView_->minimumZoomScale();
  if (scrollView_->maximumZoomScale() != maximum) scrollView_->setMaximumZoomScale(maximum);
  scrollView_->pinchGestureRecognizer()->setEnabled(enabled);
  if (!enabled) resetZoom();
}

void VideoPreviewContainerView::resetZoom() {
  if (scrollView_->zoomScale() != scrollView_->minimumZoomScale())
    scrollView_->setZoomScale(scrollView_->minimumZoomScale(), false);
}

void VideoPreviewContainerView::applyContentTransform(const cg::AffineTransform& transform) {
  auto& layer = playerView_->playerLayer();
  if (layer.affineTransform() == transform) return;
  ui::Transaction::begin();
  // Layers animate a transform change implicitly; turning actions off makes it take effect at
  // once.
  ui::Transaction::setDisableActions(true);
  layer.setAffineTransform(transform);
  ui::Transaction::commit();
  layer.layoutVideo();
}

std::shared_ptr<void> VideoPlayerLayerView::makeCoordinator() const {
  auto coordinator = std::make_shared<Coordinator>();
  // Starting from the current token keeps the first update from being taken for a reset request.
  coordinator->lastZoomResetToken = zoomResetToken;
  return coordinator;
}

std::shared_ptr<ui::View> VideoPlayerLayerView::makeUIView(sui::RepresentableContext&) const {
  auto container = VideoPreviewContainerView::make();
  container->onLongPressBegan = onLongPressBegan;
  container->onLongPressEnded = onLongPressEnded;
  container->onPreviewTap = onPreviewTap;
  container->attachPlayer(player);
  return container;
}

void VideoPlayerLayerView::updateUIView(ui::View& view, sui::RepresentableContext& ctx) const {
  auto& container = static_cast<VideoPreviewContainerView&>(view);
  // The callbacks are replaced on each update because closures from an earlier value may have
  // captured old state.
  container.onLongPressBegan = onLongPressBegan;
  container.onLongPressEnded = onLongPressEnded;
  container.onPreviewTap = onPreviewTap;
  container.attachPlayer(player);
  container.applyZoomEnabled(zoomEnabled);
  container.applyContentTransform(contentTransform);
  auto& coordinator = *std::static_pointer_cast<Coordinator>(ctx.coordinator);
  // The token is a change signal, not a flag: going from 3 to 4 resets the zoom once, and later
  // updates that still carry 4 leave the user's zoom alone.
  if (zoomResetToken != coordinator.lastZoomResetToken) {
    coordinator.lastZoomResetToken = zoomResetToken;
    container.resetZoom();
  }
}

}  // namespace mirvok
