#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Model/CropperState.h"
#include "Model/LightweightPreset.h"
#include "platform/av/Player.h"
#include "platform/combine/ObservableObject.h"
#include "platform/combine/Published.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"

namespace av {
class Asset;
class AssetTrack;
class VideoComposition;
}  // namespace av

namespace mirvok {

class FilterHolder;

// A crop state with the pixel size of the source it was made on.
struct EditClipCrop {
  CropperState state;
  cg::Size sourceSize;
};

// What a host with an open video offers the edit pages' clip: the video with its trim and
// crop; none while the video is not ready.
struct EditClipSource {
  fnd::URL url;
  double trimStart = 0;
  double trimEnd = 0;
  std::optional<EditClipCrop> crop;
};
class EditClipSourcing {
 public:
  virtual ~EditClipSourcing() = default;
  virtual std::optional<EditClipSource> clipSource() = 0;
};

// The played range of a clip.
struct EditClipRange {
  double start = 0;
  double end = 0;
  bool hasEndTime = false;  // the items stop at `end`
  bool operator==(const EditClipRange&) const = default;
};

// The range for a request of [start, end] on a clip of `duration` seconds: the start held to
// [0, duration), the end to (start, duration]; without a valid end, the whole clip after start.
EditClipRange editClipRange(double start, double end, double duration);
// The size both sides render at: the clip scaled so its shorter side is about twice the
// display's shorter side, by 0.4 … 1.
cg::Size editClipRenderTarget(cg::Size clip, double displayShortSide);
// The state with a crop box taller than 4:5 narrowed to 4:5 around its middle.
CropperState portraitLimitedCrop(const CropperState& state);
// The crop of a clip narrower than 4:5 to a vertically centred 4:5; none otherwise.
std::optional<EditClipCrop> defaultClipCrop(cg::Size clip);

// The unedited side: the track upright and scaled to `renderSize`, BT.709.
std::shared_ptr<av::VideoComposition> makeOriginalVideoComposition(
    const std::shared_ptr<const av::Asset>& asset, const av::AssetTrack& track, cg::Size renderSize);

// One clip played twice in lock-step: through an edit's look and effects, and as it is. Both
// players start on one host time once both are prerolled and both layers have a frame; every
// pause, start and teardown outdates the start steps still in flight. Main thread.
class EditClipPlayer : public sui::ObservableObject,
                       public std::enable_shared_from_this<EditClipPlayer> {
 public:
  static std::shared_ptr<EditClipPlayer> make();
  ~EditClipPlayer() override;

  sui::Published<std::shared_ptr<av::Player>> player{this, nullptr};  // the edited side
  sui::Published<std::shared_ptr<av::Player>> originalPlayer{this, nullptr};
  sui::Published<bool> isPlaying{this, false};
  sui::Published<bool> isMuted{this, false};
  sui::Published<double> playbackTime{this, 0};
  sui::Published<bool> showsVideo{this, false};

  // Loads the clip paused at the range start; the same clip again only swaps the edited look
  // (and, when the crop changed, both sides' crops).
  void load(const fnd::URL& url, const std::optional<LightweightPreset>& preset,
            const std::optional<EditClipCrop>& crop, bool muted, double displayShortSide,
            double start, double end);
  // Starts both players together from the edited one's position.
  void startSynchronized();
  void pause();
  void togglePlay();
  void toggleMute();
  void seek(double seconds, std::function<void(bool)> completion = nullptr);
  void setEditedLayerReady(bool ready);
  void setOriginalLayerReady(bool ready);
  void teardown();

  // The render state of the edited side.
  std::shared_ptr<FilterHolder> makeFilterHolder(const std::optional<LightweightPreset>& preset) const;

  double rangeStart() const { return range_.start; }
  double rangeEnd() const { return range_.end; }
  const std::optional<cg::Size>& renderTarget() const { return renderTarget_; }
  const std::optional<EditClipCrop>& crop() const { return crop_; }
  int64_t startToken() const { return startToken_; }
  bool hasPendingStart() const { return pendingStart_.has_value(); }

 private:
  EditClipPlayer() = default;
  struct PendingStart {
    int64_t token;
    av::Time time;
  };
  void afterSeek(int64_t token, av::Time t);
  void begin(int64_t token, av::Time t);
  void refreshPausedFrame();
  std::shared_ptr<av::VideoComposition> originalComposition(bool cropped) const;

  EditClipRange range_;
  av::PlayerObserver timeObserver_;
  fnd::ObserverToken endObserver_;
  std::optional<fnd::URL> loadedURL_;
  std::vector<av::PlayerObserver> readyObservers_;
  std::shared_ptr<const av::Asset> asset_;
  std::optional<cg::Size> renderTarget_;
  std::optional<EditClipCrop> crop_;
  bool givenCrop_ = false;
  bool editedLayerReady_ = false;
  bool originalLayerReady_ = false;
  int64_t startToken_ = 0;
  std::optional<PendingStart> pendingStart_;
};

}  // namespace mirvok
