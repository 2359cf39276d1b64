#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/av/PlayerItem.h"
#include "platform/av/Time.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/PixelBuffer.h"

namespace av {

// What registers a player callback; the callback stops when the token is released or removed.
class PlayerObserverToken {
 public:
  void remove() { active_ = false; }
  bool isActive() const { return active_; }

 private:
  bool active_ = true;
};
using PlayerObserver = std::shared_ptr<PlayerObserverToken>;

struct PlayerEngine;

// AVPlayer. Its methods and callbacks run on the main thread; frames are decoded and composed
// on its own decode queue. Time runs on fnd::Clock (the host clock), so a manual clock drives
// playback in tests.
class Player : public std::enable_shared_from_this<Player> {
 public:
  enum class Status { unknown, readyToPlay, failed };
  enum class TimeControlStatus { paused, waitingToPlayAtSpecifiedRate, playing };
  enum class ActionAtItemEnd { advance, pause, none };

  static std::shared_ptr<Player> make(PlayerItemRef item = nullptr);
  virtual ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  const PlayerItemRef& currentItem() const { return item_; }
  void replaceCurrentItem(PlayerItemRef item);

  Status status() const { return status_; }
  TimeControlStatus timeControlStatus() const { return timeControl_; }
  float rate() const { return rate_; }
  void setRate(float rate);
  void play() { setRate(1.0f); }
  void pause() { setRate(0.0f); }
  // Starts at `rate` so that item time `itemTime` (invalid: the current time) falls on host
  // time `hostTime` (invalid: now); players given one host time stay together.
  void setRate(float rate, const Time& itemTime, const Time& hostTime);

  // An unmuted player at rate 1 plays the item's sound on the audio device.
  bool isMuted() const { return muted_; }
  void setMuted(bool muted);
  ActionAtItemEnd actionAtItemEnd() const { return actionAtEnd_; }
  void setActionAtItemEnd(ActionAtItemEnd a) { actionAtEnd_ = a; }
  bool automaticallyWaitsToMinimizeStalling() const { return waitsToMinimizeStalling_; }
  void setAutomaticallyWaitsToMinimizeStalling(bool v) { waitsToMinimizeStalling_ = v; }

  // The item time now, held to [0, the item's end time].
  Time currentTime() const;

  // Seeks to `time` (held to [0, end]); the frame shown there is decoded from the keyframe
  // before it. `completion(true)` runs once when that frame shows; a later seek ends an earlier
  // one with `completion(false)`.
  void seek(const Time& time, const Time& toleranceBefore, const Time& toleranceAfter,
            std::function<void(bool finished)> completion = nullptr);
  void seek(const Time& time) { seek(time, Time::positiveInfinity(), Time::positiveInfinity()); }
  // Decodes the frame at the current time; `completion(true)` once it is ready.
  void preroll(float rate, std::function<void(bool finished)> completion);

  // Calls `block` on `queue` with the current time every `interval` of item time while
  // playing, and when a seek ends or the rate changes.
  [[nodiscard]] PlayerObserver addPeriodicTimeObserver(const Time& interval,
                                                       std::shared_ptr<fnd::DispatchQueue> queue,
                                                       std::function<void(Time)> block);
  void removeTimeObserver(const PlayerObserver& token) { if (token) token->remove(); }
  // Key-value observation stand-ins: the block gets each new value.
  [[nodiscard]] PlayerObserver observeStatus(std::function<void(Status)> block);
  [[nodiscard]] PlayerObserver observeTimeControlStatus(std::function<void(TimeControlStatus)> block);
  // Each frame as it shows (composed, 32-bit BGRA), with its item time.
  [[nodiscard]] PlayerObserver observeFrames(
      std::function<void(const std::shared_ptr<cg::PixelBuffer>&, Time)> block);

  // The frame on show, null before the first.
  const std::shared_ptr<cg::PixelBuffer>& currentFrame() const { return frame_; }
  Time currentFrameTime() const { return frameTime_; }

  // The pixel size the frames are shown at: a frame composed larger is scaled down on the
  // decode queue to fit it, so showing it costs no resampling. Zero (the default): the composed
  // size. A paused player whose frame is now too small for it composes that frame again.
  cg::Size displayPixelSize() const { return displayPixelSize_; }
  void setDisplayPixelSize(cg::Size pixels);

 protected:
  Player();
  // The item after the current one ends with ActionAtItemEnd::advance (queue players).
  virtual void itemDidEnd(const PlayerItemRef& item);
  void setItem(PlayerItemRef item);

 private:
  template <class T>
  struct Observer {
    std::weak_ptr<PlayerObserverToken> token;
    T block;
  };
  struct TimeObserver {
    std::weak_ptr<PlayerObserverToken> token;
    Time interval;
    std::shared_ptr<fnd::DispatchQueue> queue;
    std::function<void(Time)> block;
    int64_t lastSlot = -1;
  };

  void setStatus(Status s);
  void updateSound();
  void setTimeControl(TimeControlStatus s);
  void schedule();
  void tick(uint64_t generation);
  void requestFrame(const Time& t, std::function<void()> shown);
  void firePeriodic(bool always);
  Time frameStep() const;

  PlayerItemRef item_;
  Status status_ = Status::unknown;
  TimeControlStatus timeControl_ = TimeControlStatus::paused;
  float rate_ = 0;
  Time anchorItemTime_ = Time::zero();
  double anchorHost_ = 0;
  bool muted_ = false, waitsToMinimizeStalling_ = true, endReported_ = false;
  ActionAtItemEnd actionAtEnd_ = ActionAtItemEnd::pause;
  uint64_t generation_ = 0;  // outdates scheduled ticks
  uint64_t seekID_ = 0;
  std::function<void(bool)> pendingSeek_;
  std::shared_ptr<cg::PixelBuffer> frame_;
  Time frameTime_ = Time::invalid();
  cg::Size displayPixelSize_;
  std::vector<TimeObserver> timeObservers_;
  std::vector<Observer<std::function<void(Status)>>> statusObservers_;
  std::vector<Observer<std::function<void(TimeControlStatus)>>> timeControlObservers_;
  std::vector<Observer<std::function<void(const std::shared_ptr<cg::PixelBuffer>&, Time)>>>
      frameObservers_;
  std::shared_ptr<PlayerEngine> engine_;
};

// AVQueuePlayer: plays its items one after another.
class QueuePlayer : public Player {
 public:
  static std::shared_ptr<QueuePlayer> make(std::vector<PlayerItemRef> items = {});

  const std::vector<PlayerItemRef>& items() const { return items_; }
  void advanceToNextItem();
  // After `after`, or at the end when it is null or not queued.
  void insert(PlayerItemRef item, const PlayerItemRef& after);
  void remove(const PlayerItemRef& item);
  void removeAllItems();

 protected:
  QueuePlayer() { setActionAtItemEnd(ActionAtItemEnd::advance); }
  void itemDidEnd(const PlayerItemRef& item) override;

 private:
  std::vector<PlayerItemRef> items_;
};

// AVPlayerLooper: keeps copies of a template item queued so it plays again and again.
class PlayerLooper {
 public:
  static std::shared_ptr<PlayerLooper> make(std::shared_ptr<QueuePlayer> player,
                                            PlayerItemRef templateItem);
  ~PlayerLooper();
  int loopCount() const { return loopCount_; }
  void disableLooping();

 private:
  PlayerLooper() = default;
  PlayerItemRef copy() const;

  std::weak_ptr<QueuePlayer> player_;
  PlayerItemRef template_;
  int loopCount_ = 0;
  bool looping_ = true;
  std::vector<std::shared_ptr<void>> observers_;
};

}  // namespace av
