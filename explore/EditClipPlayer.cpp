/*
 * Plays one clip through two players, one rendered with an edit's filter and effects and one
 * without, and keeps both on the same frame. load() builds the two items from one asset;
 * startSynchronized() then seeks the plain side to the edited side's time, afterSeek() prerolls
 * both, and begin() starts them on a shared host time. Those steps are asynchronous, so they carry
 * the token taken at the start and give up once it differs from startToken_. isPlaying is the wish
 * to play: the start steps check it but never set it, so callers set it before
 * startSynchronized().
 */
#include "explore/EditClipPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/av/Asset.h"
#include "platform/av/PlayerItem.h"
#include "platform/av/VideoComposition.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/OperationQueue.h"
#include "render/video/FilterHolder.h"
#include "render/video/VideoEditState.h"
#include "render/video/VideoEffectChain.h"
#include "render/video/VideoFramePipeline.h"

namespace mirvok {
namespace {

constexpr int32_t kTimescale = 600;
constexpr double kPortrait = 0.8;  // 4:5
constexpr double kRevealDelay = 1.0 / 20;

// Exact comparison, field by field. A field left out here would let a crop that differs only in
// that field pass as unchanged, and load() would keep the old framing.
bool sameState(const CropperState& a, const CropperState& b) {
  return a.viewFrame == b.viewFrame && a.angle == b.angle && a.rotationAngle == b.rotationAngle &&
         a.straightenAngle == b.straightenAngle && a.flipAngle == b.flipAngle &&
         a.imageOrientationRawValue == b.imageOrientationRawValue &&
         a.scrollViewTransform == b.scrollViewTransform &&
         a.scrollViewCenter == b.scrollViewCenter && a.scrollViewBounds == b.scrollViewBounds &&
         a.scrollViewContentOffset == b.scrollViewContentOffset &&
         a.scrollViewMinimumZoomScale == b.scrollViewMinimumZoomScale &&
         a.scrollViewMaximumZoomScale == b.scrollViewMaximumZoomScale &&
         a.scrollViewZoomScale == b.scrollViewZoomScale && a.cropBoxFrame == b.cropBoxFrame &&
         a.photoTranslation == b.photoTranslation &&
         a.imageViewTransform == b.imageViewTransform &&
         a.imageViewBoundsSize == b.imageViewBoundsSize;
}

bool sameCrop(const std::optional<EditClipCrop>& a, const std::optional<EditClipCrop>& b) {
  if (!a || !b) return !a && !b;
  return a->sourceSize == b->sourceSize && sameState(a->state, b->state);
}

// The crop both sides use for a load's crop argument on a clip of `clip` size.
std::optional<EditClipCrop> clipCrop(const std::optional<EditClipCrop>& given, cg::Size clip) {
  // A source of one pixel or less on either side counts as no crop and falls back to the default.
  // load() repeats this test for givenCrop_, so the two conditions have to stay alike.
  if (given && given->sourceSize.width > 1 && given->sourceSize.height > 1)
    return EditClipCrop{portraitLimitedCrop(given->state), given->sourceSize};
  return defaultClipCrop(clip);
}

// A quarter turn in the preferred transform makes one side negative: 1920x1080 can become (-1080,
// 1920), which the absolute values turn into 1080x1920.
cg::Size orientedSize(const av::AssetTrack& track) {
  const cg::Size s = track.preferredTransform().apply(track.naturalSize());
  return {std::fabs(s.width), std::fabs(s.height)};
}

}  // namespace

// A NaN start fails the comparison and becomes 0. On a 10 s clip, [2, 50] gives 2 to 10 with an
// end time; [4, 3] has no valid end and gives 4 to 10 without one.
EditClipRange editClipRange(double start, double end, double duration) {
  const bool finite = std::isfinite(duration);
  EditClipRange r;
  r.start = start >= 0 ? start : 0;
  // A start at or past the clip's end would loop on the end: the whole clip plays instead.
  if (finite && r.start >= duration) r.start = 0;
  if (end > r.start) {
    r.end = finite && duration < end ? duration : end;
    r.hasEndTime = true;
  } else {
    // With an unknown duration the range is empty, which EditClipPlayerControls::progress() shows
    // as 0 instead of dividing by it.
    r.end = finite ? duration : r.start;
  }
  return r;
}

// A 1080x1920 clip on a display 390 wide gets 780/1080 = 0.722 and renders at 780x1387. At 200
// wide the factor 0.37 is raised to 0.4, giving 432x768. The clip is never enlarged. Both sides of
// `clip` must be above zero, which load() checks first.
cg::Size editClipRenderTarget(cg::Size clip, double displayShortSide) {
  double s = 2 * displayShortSide / std::min(clip.width, clip.height);
  s = s < 1 ? std::max(s, 0.4) : 1;
  return {std::round(clip.width * s), std::round(clip.height * s)};
}

CropperState portraitLimitedCrop(const CropperState& state) {
  CropperState out = state;
  const cg::Rect box = state.cropBoxFrame;
  // The width stays and the height is cut: a 400x800 box has ratio 0.5, so it becomes 400x500 and
  // its top moves down by 150. Empty boxes are passed through.
  if (box.width() > 1 && box.height() > 1 && box.width() / box.height() < kPortrait) {
    const double height = box.width() / kPortrait;
    out.cropBoxFrame = cg::Rect(box.minX(), box.midY() - height / 2, box.width(), height);
  }
  return out;
}

// For 1080x1920 the height H is 1350 and the box starts at y = 285. The state is in clip pixels at
// zoom 1, with the box itself at the origin and its place in the picture carried by the scroll
// offset.
std::optional<EditClipCrop> defaultClipCrop(cg::Size clip) {
  const double w = clip.width, h = clip.height;
  if (!(w > 0 && h > 0 && w / h < kPortrait)) return std::nullopt;
  const double H = std::round(w / kPortrait);
  const cg::Size box = cg::Rect(0, h / 2 - H / 2, w, H).integral().size;
  // integral() rounds outward, so a clip barely under 4:5 can end up uncut: 799x1000 gives H = 999
  // from 0.5 to 999.5, which grows to the full 1000.
  if (box == clip) return std::nullopt;
  CropperState s;
  s.viewFrame = cg::Rect(0, 0, w, h);
  s.scrollViewBounds = cg::Rect(0, 0, box.width, box.height);
  // The box over the middle of the picture, as the original side shows it.
  s.scrollViewContentOffset = cg::Point{0, (h - H) / 2};
  s.cropBoxFrame = cg::Rect(0, 0, box.width, box.height);
  s.imageViewBoundsSize = clip;
  return EditClipCrop{s, clip};
}

std::shared_ptr<av::VideoComposition> makeOriginalVideoComposition(
    const std::shared_ptr<const av::Asset>& asset, const av::AssetTrack& track,
    cg::Size renderSize) {
  double w = orientedSize(track).width;
  if (!(w > 1)) w = 1;
  const double k = renderSize.width / w;
  auto composition = av::VideoComposition::makeWithPropertiesOfAsset(asset);
  av::VideoCompositionInstruction instruction;
  instruction.timeRange = av::TimeRange{av::Time::zero(), asset->duration()};
  // The order matters: the track is turned upright first, then scaled. k is taken from the upright
  // width, so one factor serves both axes.
  instruction.layerInstructions.push_back(
      {track.trackID(),
       track.preferredTransform().concatenating(cg::AffineTransform::scale(k, k))});
  composition->setInstructions({instruction});
  composition->setRenderSize(renderSize);
  const av::Time frame = track.minFrameDuration();
  // A track may report no usable minimum frame duration; 30 frames per second then stands in, as a
  // composition needs a positive one.
  composition->setFrameDuration(frame.isNumeric() && frame.value() >= 1 ? frame : av::Time(1, 30));
  composition->setColorPrimaries("ITU_R_709_2");
  composition->setColorTransferFunction("ITU_R_709_2");
  composition->setColorYCbCrMatrix("ITU_R_709_2");
  return composition;
}

std::shared_ptr<EditClipPlayer> EditClipPlayer::make() {
  return std::shared_ptr<EditClipPlayer>(new EditClipPlayer());
}

// The periodic observer has to be taken off its player before the player is let go, and teardown()
// does that.
EditClipPlayer::~EditClipPlayer() { teardown(); }

// Reads renderTarget_ and crop_, so load() must have set both before calling this. Without a
// preset the holder carries only the render size and the crop.
std::shared_ptr<FilterHolder> EditClipPlayer::makeFilterHolder(
    const std::optional<LightweightPreset>& preset) const {
  FrameSettings settings;
  std::optional<VideoEditState> state;
  if (preset) {
    state.emplace();
    state->apply(*preset);
    settings.current = videoFilter(state->selectedFilterId());
    settings.intensity = state->filterIntensity();
  }
  settings.previewRenderSize = renderTarget_;
  if (crop_) {
    settings.crop = VideoCrop::from(crop_->state);
    settings.cropSourcePixelSize = crop_->sourceSize;
  }
  auto holder = FilterHolder::make(std::move(settings));
  if (state)
    VideoEffectChain::configure(*holder, state->effectValues(), state->frameRateStep(),
                                VideoEffectChain::makeEffects());
  return holder;
}

// `cropped` tells whether load() was handed a usable crop, not whether crop_ is set. A default 4:5
// crop therefore leaves this side on the whole upright track. Needs asset_ with a video track and
// renderTarget_, both of which load() establishes.
std::shared_ptr<av::VideoComposition> EditClipPlayer::originalComposition(bool cropped) const {
  if (!cropped) {
    const auto tracks = asset_->tracksWithMediaType(av::MediaType::video);
    return makeOriginalVideoComposition(asset_, *tracks.front(), *renderTarget_);
  }
  FrameSettings plain;
  plain.previewRenderSize = renderTarget_;
  if (crop_) {
    plain.crop = VideoCrop::from(crop_->state);
    plain.cropSourcePixelSize = crop_->sourceSize;
  }
  return makeVideoComposition(asset_, FilterHolder::make(std::move(plain)), nullptr);
}

void EditClipPlayer::load(const fnd::URL& url, const std::optional<LightweightPreset>& preset,
                          const std::optional<EditClipCrop>& crop, bool muted,
                          double displayShortSide, double start, double end) {
  // This path ignores `muted`, `displayShortSide`, `start` and `end`: the position, range, render
  // size and sound stay as they are.
  if (loadedURL_ == url && asset_ && player() && player()->currentItem()) {
    // The same clip: a changed crop frames both sides anew, the look is always rebuilt.
    const auto tracks = asset_->tracksWithMediaType(av::MediaType::video);
    const auto nextCrop = clipCrop(crop, orientedSize(*tracks.front()));
    const bool given = crop && crop->sourceSize.width > 1 && crop->sourceSize.height > 1;
    // The given flag is compared too, because a given crop can equal the default one while the
    // original side still needs the other kind of composition.
    if (!sameCrop(nextCrop, crop_) || given != givenCrop_) {
      crop_ = nextCrop;
      givenCrop_ = given;
      if (auto original = originalPlayer(); original && original->currentItem())
        original->currentItem()->setVideoComposition(originalComposition(given));
    }
    // Built after crop_ is updated, since makeFilterHolder() reads it.
    player()->currentItem()->setVideoComposition(
        makeVideoComposition(asset_, makeFilterHolder(preset), nullptr));
    refreshPausedFrame();
    return;
  }

  // Clears the old clip before the new one is examined. If the new one has no usable video track,
  // nothing stays loaded, and a repeated call with the same URL tries again from here.
  teardown();
  auto asset = av::Asset::make(url);
  const auto tracks = asset->tracksWithMediaType(av::MediaType::video);
  if (tracks.empty()) return;
  const cg::Size size = orientedSize(*tracks.front());
  if (!(size.width > 1 && size.height > 1)) return;
  loadedURL_ = url;
  asset_ = asset;
  renderTarget_ = editClipRenderTarget(size, displayShortSide);
  givenCrop_ = crop && crop->sourceSize.width > 1 && crop->sourceSize.height > 1;
  crop_ = clipCrop(crop, size);

  auto edited = av::PlayerItem::make(asset_);
  edited->setVideoComposition(makeVideoComposition(asset_, makeFilterHolder(preset), nullptr));
  auto original = av::PlayerItem::make(asset_);
  original->setVideoComposition(originalComposition(givenCrop_));

  range_ = editClipRange(start, end, asset_->duration().seconds());
  if (range_.hasEndTime) {
    const auto endTime = av::Time::withSeconds(range_.end, kTimescale);
    edited->setForwardPlaybackEndTime(endTime);
    original->setForwardPlaybackEndTime(endTime);
  }

  auto editedPlayer = av::Player::make(edited);
  auto originalPlayerObject = av::Player::make(original);
  for (const auto& p : {editedPlayer, originalPlayerObject}) {
    // Looping is done by the end observer below, so the items just stop. AVFoundation accepts a
    // start at a given host time only with automatic waiting off, and begin() depends on that.
    p->setActionAtItemEnd(av::Player::ActionAtItemEnd::pause);
    p->setAutomaticallyWaitsToMinimizeStalling(false);
  }
  editedPlayer->setMuted(muted);
  // Only the edited side is ever heard; with both audible the same sound would play twice.
  originalPlayerObject->setMuted(true);

  isMuted = muted;
  player = editedPlayer;
  originalPlayer = originalPlayerObject;
  // seek() goes through the published players, so it has to follow their assignment.
  seek(range_.start);

  std::weak_ptr<EditClipPlayer> weak = weak_from_this();
  timeObserver_ = editedPlayer->addPeriodicTimeObserver(
      av::Time(1, 30), fnd::DispatchQueue::main(), [weak](av::Time t) {
        auto self = weak.lock();
        // While paused, seek() has already published the target time; a late tick from the
        // observer must not replace it during a scrub.
        if (!self || !self->showsVideo() || !self->player() || !(self->player()->rate() > 0)) return;
        self->playbackTime = t.seconds();
      });
  // Only the edited item's end is watched, and it rewinds both sides. isPlaying stays true at the
  // end of the clip, so the completion restarts playback unless a pause came in meanwhile.
  endObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
      av::kPlayerItemDidPlayToEndTimeNotification, edited.get(), fnd::OperationQueue::main(),
      [weak](const fnd::Notification&) {
        auto self = weak.lock();
        if (!self) return;
        self->seek(self->range_.start, [weak](bool) {
          if (auto s = weak.lock(); s && s->isPlaying()) s->startSynchronized();
        });
      });
}

void EditClipPlayer::startSynchronized() {
  auto edited = player(), original = originalPlayer();
  if (!edited || !original) return;
  const auto ready = av::Player::Status::readyToPlay;
  std::weak_ptr<EditClipPlayer> weak = weak_from_this();
  if (edited->status() == ready && original->status() == ready) {
    // Taking a new token cancels a start that is still on its way, so overlapping calls leave one
    // live chain.
    const int64_t token = ++startToken_;
    edited->pause();
    original->pause();
    const av::Time t = edited->currentTime();
    // Zero tolerance on both sides makes the seek exact; otherwise this side could land on a
    // nearby frame and stay offset from the edited one.
    original->seek(t, av::Time::zero(), av::Time::zero(), [weak, token, t](bool) {
      fnd::DispatchQueue::main()->async([weak, token, t] {
        if (auto self = weak.lock()) self->afterSeek(token, t);
      });
    });
    return;
  }
  // Observers already waiting will start playback themselves, so a second call adds no more.
  if (!readyObservers_.empty()) return;
  const auto onStatus = [weak](av::Player::Status) {
    // The work hops to the main queue, where the player's state lives; this also keeps the
    // observers from being destroyed inside their own callback.
    fnd::DispatchQueue::main()->async([weak] {
      auto self = weak.lock();
      if (!self || !self->isPlaying() || !self->player() || !self->originalPlayer()) return;
      const auto ready = av::Player::Status::readyToPlay;
      if (self->player()->status() != ready || self->originalPlayer()->status() != ready) return;
      self->readyObservers_.clear();
      self->startSynchronized();
    });
  };
  readyObservers_.push_back(edited->observeStatus(onStatus));
  readyObservers_.push_back(original->observeStatus(onStatus));
}

// Prerolling fills both pipelines so the timed start is not delayed by decoding. The success flags
// of the seek and the prerolls are ignored; the token and isPlaying alone decide whether to go on.
void EditClipPlayer::afterSeek(int64_t token, av::Time t) {
  auto edited = player(), original = originalPlayer();
  if (!edited || !original || token != startToken_ || !isPlaying()) return;
  auto group = fnd::DispatchGroup::make();
  group->enter();
  group->enter();
  edited->preroll(1, [group](bool) { group->leave(); });
  original->preroll(1, [group](bool) { group->leave(); });
  std::weak_ptr<EditClipPlayer> weak = weak_from_this();
  group->notify(fnd::DispatchQueue::main(), [weak, token, t] {
    if (auto self = weak.lock()) self->begin(token, t);
  });
}

void EditClipPlayer::begin(int64_t token, av::Time t) {
  if (token != startToken_ || !isPlaying()) return;
  // A layer without a frame would show a gap at the start, so the arguments are parked until the
  // ready setters call back in.
  if (!editedLayerReady_ || !originalLayerReady_) {
    pendingStart_ = PendingStart{token, t};
    return;
  }
  pendingStart_.reset();
  auto edited = player(), original = originalPlayer();
  if (!edited || !original) return;
  // 50 ms ahead, so both setRate calls are made before the moment arrives; with the present time
  // the second player would start late.
  const av::Time host = av::hostTimeNow() + av::Time(1, 20);
  edited->setRate(1, t, host);
  original->setRate(1, t, host);
  // Runs for the first start after a load, since only teardown() sets showsVideo back. The delay
  // equals the 50 ms lead, and the token check drops the reveal if a pause falls within it.
  if (!showsVideo()) {
    std::weak_ptr<EditClipPlayer> weak = weak_from_this();
    fnd::DispatchQueue::main()->asyncAfter(kRevealDelay, [weak, token] {
      if (auto self = weak.lock(); self && token == self->startToken_) self->showsVideo = true;
    });
  }
}

void EditClipPlayer::setEditedLayerReady(bool ready) {
  editedLayerReady_ = ready;
  // A pending start outdated by a newer startSynchronized() may still be here; begin() rejects it
  // by its token. The arguments go by value, so begin() can reset pendingStart_.
  if (pendingStart_ && editedLayerReady_ && originalLayerReady_)
    begin(pendingStart_->token, pendingStart_->time);
}

void EditClipPlayer::setOriginalLayerReady(bool ready) {
  originalLayerReady_ = ready;
  if (pendingStart_ && editedLayerReady_ && originalLayerReady_)
    begin(pendingStart_->token, pendingStart_->time);
}

void EditClipPlayer::pause() {
  // Outdates seeks, prerolls and reveals in flight, which could otherwise set the players running
  // again after the pause.
  ++startToken_;
  pendingStart_.reset();
  if (auto p = player()) p->pause();
  if (auto p = originalPlayer()) p->pause();
  isPlaying = false;
}

void EditClipPlayer::togglePlay() {
  if (isPlaying()) {
    pause();
    return;
  }
  if (!player()) return;
  // Must precede the start: afterSeek() and begin() give up while this is false.
  isPlaying = true;
  startSynchronized();
}

void EditClipPlayer::toggleMute() {
  isMuted = !isMuted();
  if (auto p = player()) p->setMuted(isMuted());
}

// playbackTime takes the target at once, before the players arrive. The completion follows the
// edited player's seek, on the main queue; without an edited player it is not called.
void EditClipPlayer::seek(double seconds, std::function<void(bool)> completion) {
  const auto t = av::Time::withSeconds(seconds, kTimescale);
  if (auto p = originalPlayer()) p->seek(t, av::Time::zero(), av::Time::zero());
  if (auto p = player())
    p->seek(t, av::Time::zero(), av::Time::zero(),
            [completion = std::move(completion)](bool finished) {
              if (!completion) return;
              fnd::DispatchQueue::main()->async([completion, finished] { completion(finished); });
            });
  playbackTime = seconds;
}

// A paused player may keep showing the frame made with the old composition. Stepping away by a
// tiny amount and back makes it render anew; during playback the next frame does that. At
// timescale 30 the step is 1/600 s, at 90000 it is 1/90000 s.
void EditClipPlayer::refreshPausedFrame() {
  auto edited = player();
  if (!edited || isPlaying()) return;
  const av::Time t = edited->currentTime();
  const av::Time step(1, std::max(t.timescale(), kTimescale));
  std::weak_ptr<av::Player> weakPlayer = edited;
  edited->seek(t + step, av::Time::zero(), av::Time::zero(), [weakPlayer, t](bool) {
    if (auto p = weakPlayer.lock()) p->seek(t, av::Time::zero(), av::Time::zero());
  });
}

void EditClipPlayer::teardown() {
  readyObservers_.clear();
  // Needs the player that issued the observer, so it comes before the players are cleared.
  if (timeObserver_ && player()) player()->removeTimeObserver(timeObserver_);
  endObserver_.remove();
  timeObserver_.reset();
  if (auto p = player()) p->pause();
  if (auto p = originalPlayer()) p->pause();
  player = nullptr;
  originalPlayer = nullptr;
  loadedURL_.reset();
  asset_.reset();
  isPlaying = false;
  showsVideo = false;
  pendingStart_.reset();
  ++startToken_;
}

}  // namespace mirvok
