/*
 * Builds a muted, looping player for a saved video and reports when its picture can be seen. The
 * saved edit is first turned into a filter holder, then the file is resolved, and only then are
 * the composition, item and player put together and passed to the completion. Looping rests on an
 * observer of the item's end that seeks back to the trim start. The preview owns that observer and
 * the player, while the layer view watches the player's frames separately.
 */
#include "video/VideoQuickPreview.h"

#include <cmath>

#include "Model/MirvokVideo.h"
#include "platform/av/MutableComposition.h"
#include "platform/av/PlayerItem.h"
#include "platform/av/layer/PlayerLayer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/uikit/Screen.h"
#include "render/video/FilterHolder.h"
#include "render/video/VideoEditState.h"
#include "render/video/VideoEffectChain.h"
#include "render/video/VideoFramePipeline.h"
#include "video/MirvokVideoCore.h"
#include "video/VideoEditMapping.h"

namespace mirvok {
namespace {

// The asset's first video track alone, or the asset itself when that cannot be built.
av::AssetRef videoOnlyComposition(const av::AssetRef& asset) {
  const auto tracks = asset->tracksWithMediaType(av::MediaType::video);
  if (tracks.empty()) return asset;
  try {
    auto composition = av::MutableComposition::make();
    auto track = composition->addMutableTrack(av::MediaType::video);
    if (!track) return asset;
    // The whole duration goes in at time zero, so trim times measured on the source stay valid in
    // the composition.
    track->insertTimeRange({av::Time::zero(), asset->duration()}, *tracks.front(), av::Time::zero());
    // A new composition track starts without the source's orientation; without this a clip
    // recorded in portrait would play on its side.
    track->setPreferredTransform(tracks.front()->preferredTransform());
    return composition;
  } catch (const fnd::Error&) {
    return asset;
  }
}

}  // namespace

std::optional<cg::Size> VideoQuickPreview::previewRenderSize(cg::Size oriented,
                                                             double screenShortSide) {
  const double c = std::fabs(oriented.width), d = std::fabs(oriented.height);
  // Written as a negated test so that NaN sides are refused too, since any comparison with NaN is
  // false.
  if (!(c > 1 && d > 1)) return std::nullopt;
  // With a short side of 390, a 1080 by 1920 video gives 780 / 1080 = 0.722 and so 780 by 1387.
  // For 3840 by 2160 the ratio 0.361 is raised to 0.4, giving 1536 by 864.
  double s = 2 * screenShortSide / std::min(c, d);
  s = s >= 1 ? 1 : std::max(s, 0.4);
  return cg::Size{std::round(c * s), std::round(d * s)};
}

std::shared_ptr<FilterHolder> VideoQuickPreview::makeQuickPreviewHolder(
    const VideoEditState& state, const MirvokVideo& video) {
  const auto& crop = state.cropperState();
  FrameSettings settings;
  settings.current = videoFilter(state.selectedFilterId());
  settings.intensity = state.filterIntensity();
  if (crop) {
    settings.crop = VideoCrop::from(*crop);
    // The stored size is unrotated while the crop refers to the upright picture, so a quarter turn
    // swaps the sides: 1920 by 1080 at 90 degrees becomes 1080 by 1920.
    const bool quarterTurn =
        video.preferredTransformAngleDeg() == 90 || video.preferredTransformAngleDeg() == 270;
    const double w = double(video.naturalWidthPx()), h = double(video.naturalHeightPx());
    settings.cropSourcePixelSize = quarterTurn ? cg::Size{h, w} : cg::Size{w, h};
  }
  auto holder = FilterHolder::make(std::move(settings));
  VideoEffectChain::configure(*holder, state.effectValues(), state.frameRateStep(),
                              VideoEffectChain::makeEffects());
  return holder;
}

void VideoQuickPreview::play(const std::shared_ptr<MirvokVideo>& video, Completion completion) {
  VideoEditState state;
  VideoEditMapping::load(state, *video);
  auto holder = makeQuickPreviewHolder(state, *video);
  // A negative trim start becomes 0; the end is left as stored and judged in start.
  const double start = std::max(0.0, video->trimStart());
  const double end = video->trimEnd();
  MirvokVideoCore::shared()->resolvePlayableURL(
      video, [holder, start, end, completion = std::move(completion)](std::optional<fnd::URL> url) {
        if (!url) return completion(nullptr);
        VideoQuickPreview::start(*url, holder, start, end, completion);
      });
}

void VideoQuickPreview::start(const fnd::URL& file, std::shared_ptr<FilterHolder> holder,
                              double start, double end, const Completion& completion) {
  const auto composition = videoOnlyComposition(av::Asset::make(file));
  const auto tracks = composition->tracksWithMediaType(av::MediaType::video);
  if (!tracks.empty()) {
    const cg::Rect screen = ui::Screen::main().bounds;
    const auto size = previewRenderSize(tracks.front()->orientedNaturalSize(),
                                        std::min(screen.width(), screen.height()));
    // The size is stored before the holder goes to makeVideoComposition, so it is already in place
    // when the composition is built.
    if (size) holder->update([&](FrameSettings& s) { s.previewRenderSize = size; });
  }
  auto item = av::PlayerItem::make(composition);
  const auto videoComposition = makeVideoComposition(composition, holder, nullptr);
  item->setVideoComposition(videoComposition);
  const av::Time startTime = av::Time::withSeconds(start, 600);
  // An end at or before the start, such as 0 and 0, sets no limit and the item plays to its
  // natural end.
  if (start < end) item->setForwardPlaybackEndTime(av::Time::withSeconds(end, 600));

  auto player = av::Player::make(item);
  player->setMuted(true);
  // Leaves the player as it is when the item ends, so that the observer below decides what happens
  // next.
  player->setActionAtItemEnd(av::Player::ActionAtItemEnd::none);
  player->setAutomaticallyWaitsToMinimizeStalling(false);
  // Zero tolerance on both sides makes the seek land on the trim start itself and not on a
  // convenient frame nearby.
  player->seek(startTime, av::Time::zero(), av::Time::zero());

  auto preview = std::make_shared<VideoQuickPreview>(
      player, videoComposition ? std::optional<cg::Size>(videoComposition->renderSize()) : std::nullopt);
  // The observer holds the player weakly, so the loop does not keep it alive after its owners let
  // go.
  std::weak_ptr<av::Player> weak = player;
  preview->loopObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
      av::kPlayerItemDidPlayToEndTimeNotification, item.get(), fnd::OperationQueue::main(),
      [weak, startTime](const fnd::Notification&) {
        if (auto p = weak.lock()) {
          p->seek(startTime, av::Time::zero(), av::Time::zero());
          p->play();
        }
      });
  player->play();
  // The completion must keep the pointer: once the last copy goes, the destructor stops playback.
  completion(preview);
}

VideoQuickPreview::VideoQuickPreview(std::shared_ptr<av::Player> player,
                                     std::optional<cg::Size> renderSize)
    : player_(std::move(player)), renderSize_(renderSize) {}

VideoQuickPreview::~VideoQuickPreview() { stop(); }

// The observer goes first, so clearing the item cannot start another round. The player itself is
// kept, and player() still returns it after a stop.
void VideoQuickPreview::stop() {
  if (loopObserver_) loopObserver_->remove();
  loopObserver_.reset();
  if (player_) {
    player_->pause();
    player_->replaceCurrentItem(nullptr);
  }
}

VideoQuickPreviewLayerView::VideoQuickPreviewLayerView(std::shared_ptr<av::PlayerLayer> layer,
                                                       const cg::Rect& frame)
    : PlayerContainerView(std::move(layer), frame) {}

std::shared_ptr<VideoQuickPreviewLayerView> VideoQuickPreviewLayerView::make(const cg::Rect& frame) {
  return std::shared_ptr<VideoQuickPreviewLayerView>(
      new VideoQuickPreviewLayerView(av::PlayerLayer::make(), frame));
}

// Drops the old player's frame observer before switching. A null player clears the layer and
// leaves nothing observed.
void VideoQuickPreviewLayerView::setPlayer(std::shared_ptr<av::Player> player) {
  if (frames_) frames_->remove();
  frames_.reset();
  playerLayer().setPlayer(player);
  if (!player) return;
  // shared_from_this requires a view owned by a shared pointer, as make returns; the weak copy
  // lets the view go while frames still arrive.
  std::weak_ptr<ui::View> weak = shared_from_this();
  frames_ = player->observeFrames([weak](const std::shared_ptr<cg::PixelBuffer>&, av::Time) {
    fnd::DispatchQueue::main()->async([weak] {
      auto view = std::static_pointer_cast<VideoQuickPreviewLayerView>(weak.lock());
      // A frame can arrive before the layer is ready to show it. Nothing is marked as reported
      // then, so a later frame tries again.
      if (!view || view->reported_ || !view->playerLayer().isReadyForDisplay()) return;
      view->reported_ = true;
      if (view->onReady) view->onReady();
    });
  });
  // Cleared for each new player, so onReady can run once more for it.
  reported_ = false;
}

}  // namespace mirvok
