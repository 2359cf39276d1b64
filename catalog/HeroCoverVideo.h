#pragma once

// The hero carousel's cover clips: whether they may play, a view that loops one muted clip from
// its cached file, and that view for the declarative tree.

#include <memory>
#include <optional>
#include <vector>

#include "platform/combine/ObservableObject.h"
#include "platform/combine/Published.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/swiftui/AnyView.h"
#include "platform/uikit/View.h"

namespace av {
class PlayerLayer;
class PlayerLooper;
class QueuePlayer;
}  // namespace av
namespace svc {
class PathMonitor;
}

namespace mirvok {

class CatalogVideoStore;

// Cover clips play unless the path is constrained, Low Power Mode or Reduce Motion is on.
class HeroVideoConditions : public sui::ObservableObject,
                            public std::enable_shared_from_this<HeroVideoConditions> {
 public:
  static const std::shared_ptr<HeroVideoConditions>& shared();
  static std::shared_ptr<HeroVideoConditions> make();

  bool allowsVideo() const { return allowsVideo_(); }
  const sui::Published<bool>& allowsVideoPublisher() const { return allowsVideo_; }

  HeroVideoConditions() = default;  // use make()

 private:
  void reevaluate();

  sui::Published<bool> allowsVideo_{this, false};
  std::shared_ptr<svc::PathMonitor> monitor_;
  bool isConstrained_ = false;
  std::vector<fnd::ObserverToken> observers_;
};

// Loops one muted clip from its local file; transparent until the first frame shows.
class HeroCoverVideoPlayerView : public ui::View {
 public:
  static std::shared_ptr<HeroCoverVideoPlayerView> make(
      std::shared_ptr<CatalogVideoStore> store = nullptr);
  ~HeroCoverVideoPlayerView() override;

  // Shows the clip of the remote address; the same address again changes nothing.
  void setURL(const std::optional<fnd::URL>& url);
  void setPlaying(bool playing);
  // Stops, drops the player and the audio hold, and turns transparent.
  void tearDown();

  const std::optional<fnd::URL>& remoteURL() const { return remoteURL_; }
  const std::shared_ptr<av::QueuePlayer>& player() const { return player_; }
  const std::shared_ptr<av::PlayerLayer>& playerLayer() const { return playerLayer_; }
  bool holdsAudio() const { return holdsAudio_; }
  // Views holding the audio session, shared by all.
  static int audioHolders();

 protected:
  HeroCoverVideoPlayerView() = default;
  void layoutSubviews() override;
  void didMoveToWindow() override;

 private:
  void load(const fnd::URL& file);
  void updatePlayback();
  void acquireAudio();
  void releaseAudio();

  std::shared_ptr<CatalogVideoStore> store_;
  std::optional<fnd::URL> remoteURL_;
  std::shared_ptr<av::QueuePlayer> player_;
  std::shared_ptr<av::PlayerLooper> looper_;
  std::shared_ptr<av::PlayerLayer> playerLayer_;
  std::shared_ptr<void> readyObservation_;
  bool wantsPlaying_ = false;
  bool isInBackground_ = false;
  bool holdsAudio_ = false;
  std::vector<fnd::ObserverToken> observers_;
};

// The player view in the declarative tree: made, updated with the address then the wish to
// play, and torn down when dismantled.
sui::AnyView HeroCoverVideoView(fnd::URL url, bool isPlaying);

}  // namespace mirvok
