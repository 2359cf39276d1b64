/*
 * Plays an item by computing its position from the clock and showing the frame that belongs there.
 * The position is an anchor pair, an item time and the host time it held at, plus the time elapsed
 * since multiplied by the rate. A timer on the main queue ticks at frame boundaries, and each tick
 * asks the serial decode queue for a frame, which comes back to the main queue for the observers.
 * Counters make stale work lapse: one for ticks, one for seeks and one for frame requests. The
 * queue player and the looper build on this by changing what happens when an item ends.
 */
#include "platform/av/Player.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/av/internal/AudioOutput.h"
#include "platform/av/internal/Compositor.h"
#include "platform/av/internal/VideoDecoder.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"

namespace av {

// Decoding for a player, on its serial queue: frames in time order from a keyframe, kept so
// that playing on needs no new seek.
struct PlayerEngine {
  std::shared_ptr<fnd::DispatchQueue> queue = fnd::DispatchQueue::make("av.player.decode");
  std::atomic<uint64_t> latest{0};  // newest frame request; older plain requests are skipped

  // Decode-queue state.
  std::unique_ptr<AudioOutput> audio;
  // Set even when no audio output could be made, so such an asset is not tried again at each
  // start.
  AssetRef audioAsset;
  AssetTrackRef track;
  std::unique_ptr<TrackFrameSource> source;
  // `next` is decoded one frame ahead, because only its time tells how long `current` stays on
  // show.
  std::optional<TrackFrameSource::Frame> current, next;
  // Kept while the composition, its render size and the track stay, so that its pools' buffers
  // serve frame after frame.
  std::optional<FrameCompositor> compositor;
  VideoCompositionRef composedWith;
  AssetTrackRef composedTrack;
  cg::Size composedRenderSize;

  // Returns the cached compositor, or builds a new one when an input differs. The render size is
  // compared separately because the same composition object may report a new size.
  FrameCompositor& compositorFor(const VideoCompositionRef& composition, const AssetTrackRef& t) {
    const cg::Size renderSize = composition ? composition->renderSize() : cg::Size{};
    if (!compositor || composedWith != composition || composedTrack != t ||
        !(composedRenderSize == renderSize)) {
      compositor.emplace(composition, t, true);
      composedWith = composition, composedTrack = t, composedRenderSize = renderSize;
    }
    return *compositor;
  }

  // The frame on show at `t`.
  std::optional<TrackFrameSource::Frame> frameAt(const AssetTrackRef& wanted, const Time& t) {
    constexpr double kSeekAhead = 1.0;  // further than this, seeking beats decoding on
    // Frames of another track are useless here, so both are dropped, which forces a seek below.
    if (wanted != track) {
      track = wanted;
      source = std::make_unique<TrackFrameSource>(track);
      current.reset();
      next.reset();
    }
    // Seeks when nothing is decoded, when time went backwards, or when the next frame lies more
    // than a second behind `t`. With `next` at 2 s, asking for 2.5 s decodes on and asking for 3.5
    // s seeks.
    if (!current || t < current->time || (next && (t - next->time).seconds() > kSeekAhead)) {
      source->seek(t);
      current = source->next();
      next = current ? source->next() : std::nullopt;
    }
    // A frame whose time equals `t` is already on show, so the loop steps onto it. When `next`
    // runs out, the last frame stays on show.
    while (next && !(t < next->time)) {
      current = std::move(next);
      next = source->next();
    }
    return current;
  }
};

namespace {

// Absorbs floating-point error, so that a time meant to lie on a boundary is not counted in the
// slot before it.
constexpr double kEpsilon = 1e-9;
constexpr double kSoundAhead = 0.3;  // seconds of sound queued ahead of the device

}  // namespace

// The item is set after the shared pointer exists, because setItem() takes weak references to the
// player and these would be empty inside the constructor.
std::shared_ptr<Player> Player::make(PlayerItemRef item) {
  auto p = std::shared_ptr<Player>(new Player());
  p->setItem(std::move(item));
  return p;
}

Player::Player() : engine_(std::make_shared<PlayerEngine>()) {}

Player::~Player() {
  // No decode work outlives the player: wait for the block in flight, if any.
  engine_->latest = UINT64_MAX;
  // The queue is serial, so an empty synchronous block returns only after the blocks queued before
  // it. Frame requests among those see the maximum value and return without decoding.
  engine_->queue->sync([] {});
}

void Player::replaceCurrentItem(PlayerItemRef item) { setItem(std::move(item)); }

void Player::setMuted(bool muted) {
  if (muted == muted_) return;
  muted_ = muted;
  updateSound();
}

void Player::updateSound() {
  // Sound plays only at normal speed. At other rates, in reverse, while waiting for a start time
  // or while muted, it is stopped.
  const bool sound = !muted_ && rate_ == 1.0f && item_ &&
                     item_->status() == PlayerItem::Status::readyToPlay &&
                     timeControl_ == TimeControlStatus::playing;
  const AssetRef asset = item_ ? item_->asset() : nullptr;
  // Read here on the caller's side, because the audio and item state behind it must not be read
  // from the decode queue.
  const Time from = currentTime();
  std::weak_ptr<PlayerEngine> engine = engine_;
  engine_->queue->async([engine, sound, asset, from] {
    auto e = engine.lock();
    if (!e) return;
    if (!sound) {
      if (e->audio) e->audio->stop();
      return;
    }
    if (e->audioAsset != asset) {
      e->audio = AudioOutput::make(asset);
      e->audioAsset = asset;
    }
    if (e->audio) e->audio->start(from);
  });
}

void Player::setItem(PlayerItemRef item) {
  // A seek of the item going away ends unfinished.
  if (pendingSeek_)
    fnd::DispatchQueue::main()->async([done = std::exchange(pendingSeek_, nullptr)] { done(false); });
  // The outgoing item remembers its position, and playback goes on from there if it is set again.
  if (item_) item_->currentTime_ = currentTime();
  item_ = std::move(item);
  // Ticks already scheduled for the previous item no longer match and do nothing.
  ++generation_;
  endReported_ = false;
  frame_.reset();
  frameTime_ = Time::invalid();
  anchorItemTime_ = item_ ? item_->currentTime_ : Time::zero();
  anchorHost_ = fnd::Clock::now();
  if (!item_) {
    setStatus(Status::unknown);
    return;
  }
  std::weak_ptr<Player> weak = weak_from_this();
  PlayerItemRef loading = item_;
  loading->asset()->loadDuration([weak, loading](Time, ErrorRef error) {
    // The item and the player are changed on the main queue, whichever thread the load callback
    // arrives on.
    fnd::DispatchQueue::main()->async([weak, loading, error] {
      loading->status_ = error ? PlayerItem::Status::failed : PlayerItem::Status::readyToPlay;
      loading->error_ = error;
      auto self = weak.lock();
      // The item's own status is recorded above even if it has been replaced meanwhile; the rest
      // concerns only the current item.
      if (!self || self->item_ != loading) return;
      self->setStatus(error ? Status::failed : Status::readyToPlay);
      if (error) return;
      // Shows a first frame even while paused.
      self->requestFrame(self->currentTime(), nullptr);
      self->schedule();
      self->updateSound();
    });
  });
}

// With an anchor of 2 s, a rate of 2 and 1.5 s elapsed, the position is 5 s, limited to the range
// from zero to the item's end. While the anchor's host time is still ahead, the position holds at
// the anchor.
Time Player::currentTime() const {
  if (!item_) return Time::zero();
  Time t = anchorItemTime_;
  const double elapsed = fnd::Clock::now() - anchorHost_;
  if (rate_ != 0 && elapsed > 0)
    t = anchorItemTime_ + Time::withSeconds(elapsed * rate_, kCompositionTimescale * 100);
  return clampTime(t, Time::zero(), item_->endTime()).convertScale(kCompositionTimescale);
}

void Player::setRate(float rate) { setRate(rate, Time::invalid(), Time::invalid()); }

// An invalid item time means carry on from the current position, and an invalid host time means
// start now.
void Player::setRate(float rate, const Time& itemTime, const Time& hostTime) {
  const double now = fnd::Clock::now();
  // Must come before `rate_` and the anchors change, since currentTime() is computed from them.
  const Time from = itemTime.isNumeric() ? itemTime : currentTime();
  anchorItemTime_ = item_ ? clampTime(from, Time::zero(), item_->endTime()) : from;
  anchorHost_ = hostTime.isNumeric() ? hostTime.seconds() : now;
  const bool changed = rate != rate_;
  rate_ = rate;
  if (rate_ == 0) {
    setTimeControl(TimeControlStatus::paused);
  } else if (anchorHost_ > now + kEpsilon) {
    setTimeControl(TimeControlStatus::waitingToPlayAtSpecifiedRate);
    std::weak_ptr<Player> weak = weak_from_this();
    // The schedule() call further down raises `generation_` by one to exactly this value, so the
    // delayed block takes effect only if nothing has rescheduled since.
    const uint64_t generation = generation_ + 1;
    fnd::DispatchQueue::main()->asyncAfter(anchorHost_ - now, [weak, generation] {
      auto self = weak.lock();
      if (self && self->generation_ == generation && self->rate_ != 0) {
        self->setTimeControl(TimeControlStatus::playing);
        self->updateSound();
      }
    });
  } else {
    setTimeControl(TimeControlStatus::playing);
  }
  schedule();
  updateSound();
  if (changed) firePeriodic(true);
}

// The video composition's frame duration comes first, then that of the first video track, then
// 1/30 s, which also serves items without video.
Time Player::frameStep() const {
  if (item_) {
    if (VideoCompositionRef c = item_->videoComposition(); c && c->frameDuration().isNumeric())
      return c->frameDuration();
    const auto video = item_->asset()->tracksWithMediaType(MediaType::video);
    if (!video.empty() && video.front()->minFrameDuration().isNumeric())
      return video.front()->minFrameDuration();
  }
  return Time(1, 30);
}

void Player::schedule() {
  // Raised before the early return, so a call while paused cancels the pending tick. At most one
  // scheduled tick is ever current.
  const uint64_t generation = ++generation_;
  if (rate_ == 0 || !item_ || item_->status() != PlayerItem::Status::readyToPlay) return;
  const double now = fnd::Clock::now();
  const double t = currentTime().seconds();
  const double end = item_->endTime().seconds();
  const double step = frameStep().seconds();
  // Stays zero when the position is already at the end in the direction of play, so the tick that
  // reports the end runs at once.
  double delay = 0;
  if (rate_ > 0 && t < end) {
    // The next frame boundary, or the end.
    const double next = std::min(end, (std::floor(t / step + kEpsilon) + 1) * step);
    delay = (next - t) / rate_;
  } else if (rate_ < 0 && t > 0) {
    delay = step / -rate_;
  }
  // A start time in the future postpones the first tick by the same amount.
  delay += std::max(0.0, anchorHost_ - now);
  std::weak_ptr<Player> weak = weak_from_this();
  fnd::DispatchQueue::main()->asyncAfter(std::max(delay, 0.0), [weak, generation] {
    if (auto self = weak.lock()) self->tick(generation);
  });
}

void Player::tick(uint64_t generation) {
  if (generation != generation_ || !item_) return;
  const Time t = currentTime();
  requestFrame(t, nullptr);
  firePeriodic(false);
  // Playing backwards ends at zero, playing forwards at the item's end time.
  const bool atEnd = rate_ > 0 ? !(t < item_->endTime()) : (rate_ < 0 && !(Time::zero() < t));
  if (!atEnd) {
    std::weak_ptr<PlayerEngine> engine = engine_;
    // Tops up the sound from the decode queue, which owns the audio output.
    engine_->queue->async([engine] {
      auto e = engine.lock();
      if (e && e->audio) e->audio->fill(kSoundAhead);
    });
    return schedule();
  }
  // The end is reported once per pass; a seek or a new item clears the flag.
  if (endReported_) return;
  endReported_ = true;
  PlayerItemRef ended = item_;
  ++generation_;
  fnd::NotificationCenter::defaultCenter().post(kPlayerItemDidPlayToEndTimeNotification, ended.get());
  // An observer may have replaced the item while the notification was posted, and then the end
  // action no longer applies.
  if (item_ == ended) itemDidEnd(ended);
}

// The base player has no queue, so `advance` acts like `pause` here. For `none` only the status
// changes and `rate_` keeps its value.
void Player::itemDidEnd(const PlayerItemRef&) {
  switch (actionAtEnd_) {
    case ActionAtItemEnd::none:
      setTimeControl(TimeControlStatus::paused);
      break;
    case ActionAtItemEnd::pause:
    case ActionAtItemEnd::advance:
      setRate(0);
      break;
  }
}

// The tolerances are not used: the frame requested is the one on show at the clamped time. The
// completion gets true once that request is answered, and false if the seek is replaced, the item
// goes away or is not ready.
void Player::seek(const Time& time, const Time&, const Time&, std::function<void(bool)> completion) {
  if (!item_) {
    if (completion) completion(false);
    return;
  }
  const Time t = clampTime(time.isNumeric() ? time : Time::zero(), Time::zero(), item_->endTime());
  // The seek this one replaces ends unfinished once this one is set up, so a seek started from
  // its completion replaces this one in turn.
  auto replaced = std::exchange(pendingSeek_, std::move(completion));
  anchorItemTime_ = t;
  // Keeps a host time that lies in the future, so seeking before a synchronised start does not
  // begin playback early.
  anchorHost_ = std::max(anchorHost_, fnd::Clock::now());
  endReported_ = false;
  // A frame arriving for an older seek must not complete this one.
  const uint64_t id = ++seekID_;
  std::weak_ptr<Player> weak = weak_from_this();
  updateSound();
  if (item_->status() != PlayerItem::Status::readyToPlay) {
    // No frame can be shown yet: the seek ends unfinished instead of never.
    fnd::DispatchQueue::main()->async([weak, id] {
      auto self = weak.lock();
      if (!self || self->seekID_ != id) return;
      if (self->pendingSeek_) std::exchange(self->pendingSeek_, nullptr)(false);
    });
    schedule();
  } else {
    // Passing a callback makes this request one that later tick requests cannot cause to be
    // skipped.
    requestFrame(t, [weak, id] {
      auto self = weak.lock();
      if (!self || self->seekID_ != id) return;
      // The member is cleared before the call, so a completion that starts another seek does not
      // have its new callback wiped.
      if (self->pendingSeek_) std::exchange(self->pendingSeek_, nullptr)(true);
      self->firePeriodic(true);
    });
    schedule();
  }
  if (replaced) replaced(false);
}

void Player::preroll(float, std::function<void(bool)> completion) {
  if (!item_) {
    if (completion) completion(false);
    return;
  }
  requestFrame(currentTime(), [completion] {
    if (completion) completion(true);
  });
}

void Player::requestFrame(const Time& t, std::function<void()> shown) {
  if (!item_ || item_->status() != PlayerItem::Status::readyToPlay) return;
  const auto video = item_->asset()->tracksWithMediaType(MediaType::video);
  // Without video there is nothing to decode, but the callback still runs, and asynchronously as
  // in the other case.
  if (video.empty()) {
    if (shown) fnd::DispatchQueue::main()->async(std::move(shown));
    return;
  }
  // Makes plain requests still waiting in the queue outdated, so slow decoding drops frames
  // instead of falling further behind.
  const uint64_t id = ++engine_->latest;
  const bool mustRun = shown != nullptr;
  std::weak_ptr<Player> weak = weak_from_this();
  PlayerItemRef item = item_;
  AssetTrackRef track = video.front();
  VideoCompositionRef composition = item_->videoComposition();
  std::weak_ptr<PlayerEngine> engine = engine_;
  // Copied here because the decode block must not read the player's members.
  const cg::Size fit = displayPixelSize_;
  engine_->queue->async([weak, engine, item, track, composition, t, id, mustRun, fit, shown] {
    auto e = engine.lock();
    if (!e || e->latest.load() == UINT64_MAX || (!mustRun && id != e->latest.load())) return;
    std::shared_ptr<cg::PixelBuffer> image;
    Time at = Time::invalid();
    ErrorRef error;
    try {
      if (auto f = e->frameAt(track, t)) {
        image = e->compositorFor(composition, track)
                    .render(*f->image, f->time, cg::PixelBuffer::Format::BGRA32, fit);
        // The frame's own time, which may be earlier than `t`.
        at = f->time;
      }
    } catch (const fnd::Error& err) {
      error = std::make_shared<fnd::Error>(err);
    }
    fnd::DispatchQueue::main()->async([weak, item, image, at, error, shown] {
      auto self = weak.lock();
      // A result for an item that has since been replaced is dropped together with its callback.
      if (!self || self->item_ != item) return;
      if (error) {
        item->status_ = PlayerItem::Status::failed;
        item->error_ = error;
      } else if (image) {
        self->frame_ = image;
        self->frameTime_ = at;
        for (auto& o : self->frameObservers_) {
          auto token = o.token.lock();
          if (token && token->isActive()) o.block(image, at);
        }
      }
      // Runs after the frame has been stored and the observers told, so a seek's completion finds
      // the new frame in place.
      if (shown) shown();
    });
  });
}

void Player::setDisplayPixelSize(cg::Size pixels) {
  // Any size without a positive width and height becomes the empty size, which stands for no
  // limit.
  if (!(pixels.width > 0 && pixels.height > 0)) pixels = {};
  if (pixels == displayPixelSize_) return;
  displayPixelSize_ = pixels;
  // A playing player shows a frame of the new size at its next tick; a paused one composes its
  // frame again when that frame was scaled down and could now show larger.
  if (!frame_ || !item_ || timeControl_ == TimeControlStatus::playing) return;
  const cg::Size composed = item_->presentationSize();
  const double w = double(frame_->width()), h = double(frame_->height());
  // If a 1920x1080 picture was composed at 960x540, growing the display to 1280x720 composes it
  // again. Shrinking the display, or growing it when the frame is already full size, keeps the
  // frame.
  const bool scaledDown = w < std::round(composed.width) || h < std::round(composed.height);
  const bool larger = pixels.width == 0 || pixels.width > w || pixels.height > h;
  if (scaledDown && larger) requestFrame(currentTime(), nullptr);
}

// Fires the observers whose interval slot has changed, or all of them when `always` is set, as
// after a seek or a rate change.
void Player::firePeriodic(bool always) {
  const Time t = currentTime();
  std::erase_if(timeObservers_, [](const TimeObserver& o) {
    auto token = o.token.lock();
    return !token || !token->isActive();
  });
  for (TimeObserver& o : timeObservers_) {
    // With an interval of 0.5 s, 1.2 s and 1.4 s both fall in slot 2 and fire once, and 1.5 s
    // opens slot 3.
    const int64_t slot = int64_t(std::floor(t.seconds() / o.interval.seconds() + kEpsilon));
    if (!always && slot == o.lastSlot) continue;
    o.lastSlot = slot;
    o.queue->async([token = o.token, block = o.block, t] {
      // Checked again on the observer's queue, since the observer may have been cancelled while
      // the block was waiting.
      auto alive = token.lock();
      if (alive && alive->isActive()) block(t);
    });
  }
}

// The player holds the token weakly, so the observation lasts only as long as the caller keeps the
// returned token.
PlayerObserver Player::addPeriodicTimeObserver(const Time& interval,
                                               std::shared_ptr<fnd::DispatchQueue> queue,
                                               std::function<void(Time)> block) {
  auto token = std::make_shared<PlayerObserverToken>();
  // Firing divides by the interval, so one that is zero, negative or not numeric is never
  // registered. The caller still gets a token, but the block is not called.
  if (!interval.isNumeric() || !(Time::zero() < interval)) return token;
  timeObservers_.push_back({token, interval, queue ? queue : fnd::DispatchQueue::main(),
                            std::move(block)});
  return token;
}

// The block hears of later changes only; the present status is not reported on registration.
PlayerObserver Player::observeStatus(std::function<void(Status)> block) {
  auto token = std::make_shared<PlayerObserverToken>();
  statusObservers_.push_back({token, std::move(block)});
  return token;
}

PlayerObserver Player::observeTimeControlStatus(std::function<void(TimeControlStatus)> block) {
  auto token = std::make_shared<PlayerObserverToken>();
  timeControlObservers_.push_back({token, std::move(block)});
  return token;
}

// A frame already on show is not repeated to a new observer.
PlayerObserver Player::observeFrames(
    std::function<void(const std::shared_ptr<cg::PixelBuffer>&, Time)> block) {
  auto token = std::make_shared<PlayerObserverToken>();
  frameObservers_.push_back({token, std::move(block)});
  return token;
}

void Player::setStatus(Status s) {
  if (s == status_) return;
  status_ = s;
  for (auto& o : statusObservers_) {
    auto token = o.token.lock();
    if (token && token->isActive()) o.block(s);
  }
}

void Player::setTimeControl(TimeControlStatus s) {
  if (s == timeControl_) return;
  timeControl_ = s;
  for (auto& o : timeControlObservers_) {
    auto token = o.token.lock();
    if (token && token->isActive()) o.block(s);
  }
}

std::shared_ptr<QueuePlayer> QueuePlayer::make(std::vector<PlayerItemRef> items) {
  auto p = std::shared_ptr<QueuePlayer>(new QueuePlayer());
  for (auto& item : items) p->insert(std::move(item), nullptr);
  return p;
}

// The first entry of `items_` is the current item. setItem() leaves the rate alone, so the next
// item plays on at the same speed, and an emptied queue stops the player.
void QueuePlayer::advanceToNextItem() {
  if (!items_.empty()) items_.erase(items_.begin());
  const float rate = this->rate();
  setItem(items_.empty() ? nullptr : items_.front());
  if (items_.empty() && rate != 0) setRate(0);
}

void QueuePlayer::insert(PlayerItemRef item, const PlayerItemRef& after) {
  // Null items and items already queued are ignored, so an item appears at most once.
  if (!item || std::find(items_.begin(), items_.end(), item) != items_.end()) return;
  auto pos = std::find(items_.begin(), items_.end(), after);
  // A null `after`, or one that is not in the queue, appends at the end.
  items_.insert(pos == items_.end() ? items_.end() : pos + 1, std::move(item));
  // The first item inserted into an idle player becomes current at once.
  if (!currentItem()) setItem(items_.front());
}

void QueuePlayer::remove(const PlayerItemRef& item) {
  // The current item cannot just be erased, because the player must also move on to the next one.
  if (item && item == currentItem()) return advanceToNextItem();
  std::erase(items_, item);
}

void QueuePlayer::removeAllItems() {
  items_.clear();
  setItem(nullptr);
}

void QueuePlayer::itemDidEnd(const PlayerItemRef& item) {
  if (actionAtItemEnd() != ActionAtItemEnd::advance) return Player::itemDidEnd(item);
  advanceToNextItem();
}

// Keeps two copies of the template queued. From [A, B], the end of A appends C, and the queue then
// advances to [B, C], so there is a following item at each end.
std::shared_ptr<PlayerLooper> PlayerLooper::make(std::shared_ptr<QueuePlayer> player,
                                                 PlayerItemRef templateItem) {
  auto looper = std::shared_ptr<PlayerLooper>(new PlayerLooper());
  looper->player_ = player;
  looper->template_ = std::move(templateItem);
  player->insert(looper->copy(), nullptr);
  player->insert(looper->copy(), nullptr);
  // The observer holds the looper weakly, so looping lasts only while the caller keeps the looper.
  std::weak_ptr<PlayerLooper> weak = looper;
  auto token = std::make_shared<fnd::ObserverToken>(fnd::NotificationCenter::defaultCenter().addObserver(
      kPlayerItemDidPlayToEndTimeNotification, nullptr, nullptr,
      [weak](const fnd::Notification& n) {
        auto self = weak.lock();
        auto p = self ? self->player_.lock() : nullptr;
        // The notification is posted before the queue advances, so the item that ended is still
        // the current one. This also filters out items of other players.
        if (!p || !self->looping_ || !p->currentItem() || n.object != p->currentItem().get()) return;
        ++self->loopCount_;
        p->insert(self->copy(), nullptr);
      }));
  looper->observers_.push_back(token);
  return looper;
}

PlayerLooper::~PlayerLooper() = default;

// Copies already in the queue still play; only the adding of new ones stops.
void PlayerLooper::disableLooping() { looping_ = false; }

// Each pass needs a new item, because the queue refuses duplicates and an item remembers the
// position it was left at.
PlayerItemRef PlayerLooper::copy() const {
  auto item = PlayerItem::make(template_->asset());
  item->setVideoComposition(template_->videoComposition());
  item->setForwardPlaybackEndTime(template_->forwardPlaybackEndTime());
  return item;
}

}  // namespace av
