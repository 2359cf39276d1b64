/*
 * Carries edit changes to the picture and keeps the player's looping, trimming and play state in
 * step. Sinks set up in bindEditStateToEffects write each delivered value into the frame settings
 * of filterHolder_, then ask for a new still through refreshPausedFrame, which works by seeking
 * the player. Trim signals instead move the player, and restartFromTrimStart is the shared way
 * back to playing. Sinks and completions hold the host weakly. Flags such as
 * pausedFrameSeekInFlight_, isLoopingFromTrimEnd_ and trimDragWasPlaying_ link the start of an
 * asynchronous step to its end, so each path that sets one must also clear it.
 */
#include <algorithm>
#include <cmath>

#include "editor/video/VideoEditHostRules.h"
#include "editor/video/VideoEditHostVC.h"
#include "editor/video/VideoEditsHosting.h"
#include "platform/av/PlayerItem.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/OperationQueue.h"
#include "render/video/FilterHolder.h"
#include "render/video/VideoEditState.h"
#include "render/video/VideoEffectChain.h"
#include "render/video/VideoFramePipeline.h"

namespace mirvok {
namespace {

// In seconds, so a slider passes on at most about 62 values a second (1 / 0.016 = 62.5).
constexpr double kSliderThrottle = 0.016;
// One thirtieth of a second, as value over timescale.
constexpr av::Time kPeriodicInterval(1, 30);

// The colour left in the glow, rainbow and archive clip: none for black-and-white looks, never
// more than the source's.
float glowSaturation(const std::string& look, float saturation) {
  // The prefix test is case-sensitive. A look "BW1" gives 0 at any saturation; for other looks 1.4
  // gives 1 and 0.6 stays 0.6.
  return look.starts_with("BW") ? 0.0f : std::min(saturation, 1.0f);
}

}  // namespace

void VideoEditHostVC::bindEditStateToEffects() {
  using S = VideoEditState;
  using V = VideoEffectValues;
  // The host owns observers_ and with it the sinks, so a strong capture in a sink would keep the
  // host alive for good.
  auto weak = weakSelf();
  auto& s = *state_;
  const auto main = fnd::DispatchQueue::main();
  // Each delivered value goes into the frame settings' effect values, then a paused frame
  // renders again.
  auto bind = [&](auto& value, bool throttled, auto write) {
    // Duplicates go before the throttle, so setting a value again causes no render. The last
    // argument keeps the latest value of each interval, which means the slider's resting position
    // is delivered and not an earlier one.
    auto publisher = value.publisher().removeDuplicates();
    if (throttled) publisher = publisher.throttle(kSliderThrottle, main, true);
    observers_.push_back(publisher.sink([weak, write](const auto& v) {
      auto h = weak.lock();
      if (!h) return;
      h->updateEffectValues([&](V& values) { write(values, v); });
      h->refreshPausedFrame();
    }));
  };
  // The look and the saturation both feed glowSaturation, so this sink and the saturation one each
  // work it out from the value just delivered and the other's stored one. With saturation 1.2,
  // going from a BW look to a colour look takes it from 0 to 1. configurePlayer comes first so
  // that a holder it may create also gets the new value.
  observers_.push_back(s.selectedFilterId.publisher().removeDuplicates().sink(
      [weak](const std::string& code) {
        auto h = weak.lock();
        if (!h) return;
        h->configurePlayer(code);
        h->updateEffectValues([&](V& values) {
          values.glowSaturation = glowSaturation(code, h->state().saturation());
        });
        h->refreshPausedFrame();
      }));
  // Intensity sits in the frame settings beside the effect values, not inside them, so it can't go
  // through bind.
  observers_.push_back(s.filterIntensity.publisher().removeDuplicates().sink([weak](float v) {
    auto h = weak.lock();
    if (!h) return;
    if (h->filterHolder_) h->filterHolder_->update([v](FrameSettings& f) { f.intensity = v; });
    h->refreshPausedFrame();
  }));
  // Pairs a published field of the state with the effect value it drives. A new float slider needs
  // one row here, unless another value depends on it too, as with saturation below.
  const std::pair<sui::Published<float> S::*, float V::*> floats[] = {
      {&S::grainAmount, &V::grainAmount},       {&S::brightness, &V::brightness},
      {&S::contrast, &V::contrast},             {&S::vibrance, &V::vibrance},
      {&S::highlight, &V::highlight},           {&S::shadow, &V::shadow},
      {&S::sharpen, &V::sharpen},               {&S::skinTone, &V::skinTone},
      {&S::filmBlur, &V::filmBlur},             {&S::focus, &V::focus},
      {&S::whiteBalance, &V::whiteBalance},     {&S::tint, &V::tint},
      {&S::smearRadius, &V::smearRadius},       {&S::smearIntensity, &V::smearIntensity},
      {&S::halationSpread, &V::halationSpread}, {&S::halationAmount, &V::halationAmount},
      {&S::shoulder, &V::shoulder},             {&S::exposurePulseIntensity, &V::exposurePulse},
      {&S::loRes, &V::loRes},                   {&S::chromatic, &V::chromatic},
      {&S::vignette, &V::vignette},             {&S::colorToneIntensity, &V::colorToneIntensity},
      {&S::edgeInset, &V::edgeInset},           {&S::displayIntensity, &V::displayIntensity},
      {&S::archiveIntensity, &V::archiveIntensity},
      {&S::distortionIntensity, &V::distortionIntensity},
  };
  // The pointer to member is copied into the lambda, since the table is gone by the time the sink
  // fires.
  for (const auto& [live, field] : floats)
    bind(s.*live, true, [member = field](V& values, float v) { values.*member = v; });
  bind(s.saturation, true, [weak](V& values, float v) {
    values.saturation = v;
    if (auto h = weak.lock()) values.glowSaturation = glowSaturation(h->state().selectedFilterId(), v);
  });
  // The order is the layout of values.hsl: three entries for each colour, as hue, saturation,
  // lightness. Orange lightness is 1 * 3 + 2 = 5 and aqua saturation 4 * 3 + 1 = 13. Moving a row
  // sends a slider to another colour.
  sui::Published<float> S::* const hsl[] = {
      &S::hslRedHue,      &S::hslRedSaturation,      &S::hslRedLightness,
      &S::hslOrangeHue,   &S::hslOrangeSaturation,   &S::hslOrangeLightness,
      &S::hslYellowHue,   &S::hslYellowSaturation,   &S::hslYellowLightness,
      &S::hslGreenHue,    &S::hslGreenSaturation,    &S::hslGreenLightness,
      &S::hslAquaHue,     &S::hslAquaSaturation,     &S::hslAquaLightness,
      &S::hslBlueHue,     &S::hslBlueSaturation,     &S::hslBlueLightness,
      &S::hslPurpleHue,   &S::hslPurpleSaturation,   &S::hslPurpleLightness,
      &S::hslMagentaHue,  &S::hslMagentaSaturation,  &S::hslMagentaLightness,
  };
  for (size_t i = 0; i < std::size(hsl); ++i)
    bind(s.*hsl[i], true, [i](V& values, float v) { values.hsl[i] = v; });
  // Picked choices, not dragged sliders, so they are bound without the throttle. The state holds
  // them as int64_t and the effect values as int, hence the cast below.
  const std::pair<sui::Published<int64_t> S::*, int V::*> ints[] = {
      {&S::grainSize, &V::grainSize},     {&S::grainColor, &V::grainColor},
      {&S::chromaticID, &V::chromaticID}, {&S::colorToneID, &V::colorToneID},
      {&S::frameID, &V::frameID},         {&S::displayID, &V::displayID},
      {&S::archiveID, &V::archiveID},     {&S::distortionID, &V::distortionID},
  };
  for (const auto& [live, field] : ints)
    bind(s.*live, false, [member = field](V& values, int64_t v) { values.*member = int(v); });
  // The rate is not an effect value either. The cache generation is raised here because
  // refreshPausedFrame does not raise it while the player is playing.
  observers_.push_back(s.frameRateStep.publisher().removeDuplicates().sink([weak](float step) {
    auto h = weak.lock();
    if (!h || !h->filterHolder_) return;
    h->filterHolder_->update([step](FrameSettings& f) {
      f.targetFPS = VideoEffectChain::targetFPS(step);
      ++f.cacheGeneration;
    });
    h->refreshPausedFrame();
  }));
  observers_.push_back(s.trimStart.publisher().removeDuplicates().throttle(kSliderThrottle, main, true)
                           .sink([weak](double t) {
                             if (auto h = weak.lock()) h->trimEdgeChanged(t, false);
                           }));
  observers_.push_back(s.trimEnd.publisher().removeDuplicates().throttle(kSliderThrottle, main, true)
                           .sink([weak](double t) {
                             if (auto h = weak.lock()) h->trimEdgeChanged(t, true);
                           }));
  // Duplicates are not filtered: each write to the token counts as a request. The value held at
  // binding time is skipped.
  observers_.push_back(s.presetApplyToken.publisher().dropFirst().sink([weak](int64_t) {
    if (auto h = weak.lock()) h->refreshPausedFrame();
  }));
  observers_.push_back(s.isTrimOverlayVisible.publisher().removeDuplicates().sink([weak](bool v) {
    if (auto h = weak.lock()) h->trimOverlayVisibilityChanged(v);
  }));
  observers_.push_back(
      screen_->isTrimHandleDragging.publisher().removeDuplicates().dropFirst().sink([weak](bool v) {
        if (auto h = weak.lock()) h->trimHandleDraggingChanged(v);
      }));
  // restartFromTrimStart sets isPlaying to true itself. Dropping repeats keeps a second true from
  // starting yet another restart.
  observers_.push_back(s.isPlaying.publisher().removeDuplicates().dropFirst().sink([weak](bool v) {
    if (auto h = weak.lock()) h->isPlayingChanged(v);
  }));
  observers_.push_back(
      screen_->presentCropperToken.publisher().removeDuplicates().dropFirst().sink([weak](int64_t) {
        if (auto h = weak.lock()) h->presentCropperTokenChanged();
      }));
  observers_.push_back(
      screen_->removeAllEditsToken.publisher().removeDuplicates().dropFirst().sink([weak](int64_t) {
        if (auto h = weak.lock()) h->removeAllEdits();
      }));
  observers_.push_back(screen_->firstFrame.publisher().sink([weak](const std::optional<ci::Image>& f) {
    if (auto h = weak.lock()) h->editsHost()->sourceFrameChanged(f);
  }));
}

// The change is captured by reference, so this relies on update running it before it returns.
void VideoEditHostVC::updateEffectValues(const std::function<void(VideoEffectValues&)>& change) {
  // Before the first holder the values wait in the state; the holder starts from all of them.
  if (filterHolder_) filterHolder_->update([&](FrameSettings& f) { change(f.values); });
}

// Gets a paused frame drawn again by seeking one tick forward and then back to the same time, both
// with zero tolerance. While playing, new frames come anyway, so only the pinned seed is dropped.
// Only one pair of seeks runs at a time, and requests made meanwhile are folded into one more
// pass.
void VideoEditHostVC::refreshPausedFrame() {
  const auto player = screen_->player();
  auto clearSeed = [this] {
    if (filterHolder_) filterHolder_->update([](FrameSettings& f) { f.pinnedFrameSeed.reset(); });
  };
  // Only the playing status counts here; a player waiting to play takes the seek path like a
  // paused one.
  if (!player || player->timeControlStatus() == av::Player::TimeControlStatus::playing)
    return clearSeed();
  // Raised before the in-flight check, so a request that is merely noted as pending still marks
  // the frames cached so far as out of date.
  if (filterHolder_) filterHolder_->update([](FrameSettings& f) { ++f.cacheGeneration; });
  // A flag and not a count: five slider steps during one pair of seeks lead to a single further
  // refresh, which reads the newest settings.
  if (pausedFrameSeekInFlight_) {
    pausedFrameRefreshPending_ = true;
    return;
  }
  const av::Time t = player->currentTime();
  // The seed is the tick count of the paused time and not of the nudged one, so it stays the same
  // through both seeks and on later refreshes at this position.
  if (filterHolder_)
    filterHolder_->update([&](FrameSettings& f) { f.pinnedFrameSeed = uint64_t(t.value()); });
  // One tick of the finer of the two timescales. If the current time counts in 90000ths and
  // kTimescale is smaller, the nudge is 1/90000 s. A coarser tick would move the picture further
  // than needed.
  const av::Time nudge(1, std::max<int32_t>(kTimescale, t.timescale()));
  pausedFrameSeekInFlight_ = true;
  auto weak = weakSelf();
  std::weak_ptr<av::Player> weakPlayer = player;
  player->seek(t + nudge, av::Time::zero(), av::Time::zero(), [weak, weakPlayer, t](bool) {
    auto p = weakPlayer.lock();
    auto finish = [weak] {
      // Seek completions need not arrive on the main queue, so the flags are cleared there, in
      // turn with the code that tests them.
      fnd::DispatchQueue::main()->async([weak] {
        auto s = weak.lock();
        if (!s) return;
        s->pausedFrameSeekInFlight_ = false;
        if (s->pausedFrameRefreshPending_) {
          s->pausedFrameRefreshPending_ = false;
          s->refreshPausedFrame();
        }
      });
    };
    // The flag must be cleared even when the player is gone. Left set, it would turn all later
    // refreshes into pending ones that never run.
    if (!p) return finish();
    p->seek(t, av::Time::zero(), av::Time::zero(), [finish](bool) { finish(); });
  });
}

// Makes the item stop at the trim end, which is what triggers the looping in
// installTrimEndObserver. An end of zero, below zero or not finite leaves the item's present end
// time alone.
void VideoEditHostVC::applyTrimEnd() {
  const auto player = screen_->player();
  if (!player || !player->currentItem()) return;
  const double end = state_->trimEnd();
  if (end > 0 && std::isfinite(end))
    player->currentItem()->setForwardPlaybackEndTime(av::Time::withSeconds(end, kTimescale));
}

// The end goes onto the item before the seek, so playback can't run past a trim end that was just
// moved. Playing starts only once the exact seek has completed; starting earlier would show frames
// from the old position.
void VideoEditHostVC::restartFromTrimStart(const std::shared_ptr<av::Player>& player) {
  applyTrimEnd();
  auto weak = weakSelf();
  std::weak_ptr<av::Player> weakPlayer = player;
  seekExactly(player, state_->trimStart(), [weak, weakPlayer](bool) {
    fnd::DispatchQueue::main()->async([weak, weakPlayer] {
      if (auto s = weak.lock()) s->state().isPlaying = true;
      if (auto p = weakPlayer.lock()) p->play();
    });
  });
}

// Loops the trimmed range. The observer is tied to this one item, so it must be installed again
// for a new item; the previous one is removed first to avoid two seeks for one ending.
void VideoEditHostVC::installTrimEndObserver(const std::shared_ptr<av::PlayerItem>& item) {
  trimEndObserver_.remove();
  auto weak = weakSelf();
  trimEndObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
      av::kPlayerItemDidPlayToEndTimeNotification, item.get(), fnd::OperationQueue::main(),
      [weak](const fnd::Notification&) {
        auto s = weak.lock();
        if (!s) return;
        const auto player = s->screen().player();
        if (!player || s->isLoopingFromTrimEnd_) return;
        // Set until the seek is over. It blocks a second loop and is also passed to the rule in
        // handleTimeControlStatus, which can then tell the stop at the end from a pause by the
        // user.
        s->isLoopingFromTrimEnd_ = true;
        std::weak_ptr<av::Player> weakPlayer = player;
        s->seekExactly(player, s->state().trimStart(), [weak, weakPlayer](bool) {
          fnd::DispatchQueue::main()->async([weak, weakPlayer] {
            auto s = weak.lock();
            if (!s) return;
            s->isLoopingFromTrimEnd_ = false;
            // The user may have paused or begun scrubbing during the seek, so both are looked at
            // again before playing.
            if (s->state().isPlaying() && !s->screen().isScrubbing)
              if (auto p = weakPlayer.lock()) p->play();
          });
        });
      });
}

void VideoEditHostVC::installPlaybackTimeObserver(const std::shared_ptr<av::Player>& player) {
  removePlaybackTimeObserver();
  auto weak = weakSelf();
  playbackTimeObserverToken_ = player->addPeriodicTimeObserver(
      kPeriodicInterval, fnd::DispatchQueue::main(), [weak](av::Time time) {
        auto s = weak.lock();
        const double t = time.seconds();
        // An indefinite or invalid time converts to NaN or infinity, which must not reach the
        // shown position.
        if (s && std::isfinite(t)) s->state().playbackTime = t;
      });
}

// The token is taken off the screen's current player, and AVPlayer accepts only its own tokens. So
// call this before the screen is given another player.
void VideoEditHostVC::removePlaybackTimeObserver() {
  if (playbackTimeObserverToken_)
    if (auto p = screen_->player()) p->removeTimeObserver(playbackTimeObserverToken_);
  playbackTimeObserverToken_.reset();
}

void VideoEditHostVC::handleTimeControlStatus(av::Player::TimeControlStatus status,
                                              double seconds) {
  const auto next = VideoEditHostRules::isPlayingAfterStatus(
      status, screen_->isScrubbing, isLoopingFromTrimEnd_, seconds, state_->trimEnd());
  // No result means the status says nothing about the user's intent, and isPlaying stays as it
  // was.
  if (next) state_->isPlaying = *next;
}

void VideoEditHostVC::applyLook(const std::string& filterId) {
  if (!filterHolder_) return;
  const auto look = videoFilter(filterId);
  const float intensity = state_->filterIntensity();
  // Look and intensity go in with one update, so the new look is not paired with the old strength
  // in between.
  filterHolder_->update([&](FrameSettings& f) {
    f.current = look;
    f.intensity = intensity;
  });
  refreshPausedFrame();
}

// With the trim overlay open, the dragged edge is previewed by seeking to it, and a moved end is
// not yet put on the item; restartFromTrimStart does that later. Without the overlay a moved end
// takes effect at once and a moved start waits for the next seek.
void VideoEditHostVC::trimEdgeChanged(double seconds, bool isEnd) {
  const auto player = screen_->player();
  if (state_->isTrimOverlayVisible() && player) {
    const av::Time t = av::Time::withSeconds(seconds, kTimescale);
    if (filterHolder_)
      filterHolder_->update([&](FrameSettings& f) {
        ++f.cacheGeneration;
        f.pinnedFrameSeed = uint64_t(t.value());
      });
    player->seek(t, av::Time::zero(), av::Time::zero());
    return;
  }
  if (isEnd) applyTrimEnd();
}

// Opening the overlay shows the unedited source, paused at the trim start. Closing it brings the
// edits back and plays the range from its start, whether or not it was playing before.
void VideoEditHostVC::trimOverlayVisibilityChanged(bool visible) {
  const auto player = screen_->player();
  if (!player) return;
  if (visible) {
    if (filterHolder_) filterHolder_->update([](FrameSettings& f) { f.showOriginal = true; });
    player->pause();
    state_->isPlaying = false;
    auto weak = weakSelf();
    seekExactly(player, state_->trimStart(), [weak](bool) {
      fnd::DispatchQueue::main()->async([weak] {
        if (auto s = weak.lock()) s->refreshPausedFrame();
      });
    });
    return;
  }
  if (filterHolder_)
    filterHolder_->update([](FrameSettings& f) {
      f.showOriginal = false;
      ++f.cacheGeneration;
    });
  // The overlay can close in the middle of a drag. With the flag cleared, the late end of that
  // drag returns early in trimHandleDraggingChanged and does not restart a second time.
  trimDragWasPlaying_ = false;
  screen_->isScrubbing = false;
  restartFromTrimStart(player);
  showControlsTemporarily();
}

void VideoEditHostVC::trimHandleDraggingChanged(bool dragging) {
  const auto player = screen_->player();
  if (!player) return;
  if (dragging) {
    trimDragWasPlaying_ = state_->isPlaying();
    if (trimDragWasPlaying_) {
      // Set before the pause, so the status change that the pause causes is judged as part of
      // scrubbing.
      screen_->isScrubbing = true;
      player->pause();
    }
    return;
  }
  if (!trimDragWasPlaying_) return;
  trimDragWasPlaying_ = false;
  screen_->isScrubbing = false;
  auto weak = weakSelf();
  fnd::DispatchQueue::main()->asyncAfter(kTrimRestartDelay, [weak] {
    auto s = weak.lock();
    // During the delay the overlay may have closed or a new drag begun; either one handles
    // playback from there.
    if (!s || !s->state().isTrimOverlayVisible() || s->screen().isTrimHandleDragging()) return;
    if (auto p = s->screen().player()) s->restartFromTrimStart(p);
  });
}

void VideoEditHostVC::isPlayingChanged(bool playing) {
  const auto player = screen_->player();
  if (playing && state_->isTrimOverlayVisible() && player) restartFromTrimStart(player);
}

}  // namespace mirvok
