#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/av/AssetReader.h"
#include "render/video/FrameOverlay.h"
#include "render/video/RoundedFrameClipEffect.h"
#include "render/video/VideoEffect.h"

namespace mirvok {

// Shows one catalogue row over the frames. The chain holds three: the frame overlay (frames row
// of the frame id, strength the edge inset), the distortion overlay (distortion row, strength
// the distortion intensity) and the archive overlay (archive row when it is a clip, opacity the
// archive intensity). A clip row plays its bundle clip in a loop in step with the composition
// time and blends each picture over the frame; the distortion rows move the picture (camera
// motion); the film-gate rows draw frame lines. A still render never shows clips.
class VideoFrameOverlayEffect final : public VideoEffect,
                                      public std::enable_shared_from_this<VideoFrameOverlayEffect> {
 public:
  enum class Role { frame, distortion, archive };
  static std::shared_ptr<VideoFrameOverlayEffect> make(Role role);
  ~VideoFrameOverlayEffect() override;

  // The overlay whose jitter the film-gate lines follow (the chain's distortion overlay).
  void setLinkedJitterEffect(std::weak_ptr<VideoFrameOverlayEffect> effect);

  // The row of `values` this instance shows; none passes frames through.
  std::optional<FrameOverlay> rowFor(const VideoEffectValues& values) const;

  ci::Image apply(const ci::Image& image, std::uint64_t seed,
                  const VideoEffectValues& values) override;
  ci::Image apply(const ci::Image& image, std::uint64_t seed, av::Time time,
                  const VideoEffectValues& values) override;

  // The clip picture at clip time `x` seconds: the first decoded picture at or after
  // x − 1 ms, or the last one when the clip ended; a jump back beyond 1.5 frame durations
  // reopens the reader there. None without a playable clip.
  std::optional<ci::Image> overlayFrame(double x);
  // The clip's length and frame duration in seconds; 0 without a playable clip.
  double overlayDurationSec() const;
  // How many readers have been opened (a loop wrap or seek back opens one).
  int readerOpenCount() const;

  // The jitter look's smoothed shake, in unscaled pixels.
  struct Shake {
    double x = 0, y = 0;
  };
  Shake jitterShake() const;
  // The camera-motion looks: the frame moved, turned and zoomed by the look at strength `s`,
  // with the seed (jitter) or the time in seconds.
  ci::Image jitter(const ci::Image& image, std::uint64_t seed, double s);
  static ci::Image handheld(const ci::Image& image, double s, double t);
  static ci::Image filmWeave(const ci::Image& image, double s, double t);
  static ci::Image handheldUnstabilized(const ci::Image& image, double s, double t);
  // A smooth value in −1…1 that changes once per unit of `a`.
  static double valueNoise(double a, double k);
  // A bundle picture by name, loaded once per process; none when the bundle lacks it.
  static const std::optional<ci::Image>& bundleOverlay(const std::string& name);

 private:
  explicit VideoFrameOverlayEffect(Role role) : role_(role) {}

  struct Pair {
    std::shared_ptr<av::AssetReader> reader;
    std::shared_ptr<av::AssetReaderTrackOutput> output;
  };
  // Takes `row` when it differs from the current one (by category and id); under `mutex_`.
  void setFrameLocked(const std::optional<FrameOverlay>& row);
  void tearDownLocked();
  void openReaderLocked(double t);
  void prewarmLocked(const std::string& path);
  static std::optional<Pair> makeReader(const std::string& path, double start, double duration);

  // The instance's strength: the edge inset, the distortion intensity, or 0 for the archive.
  double inset(const VideoEffectValues& values) const;
  // The shake of the linked overlay when it shows "Jitter I", scaled for the film-gate lines.
  Shake linkedJitterOffset(const VideoEffectValues& values) const;
  // The overlay picture graded with the frame's look where it is nearly opaque.
  ci::Image gradeOverlay(const ci::Image& picture, const VideoEffectValues& values) const;
  ci::Image clipPath(const ci::Image& image, av::Time time, const VideoEffectValues& values);
  ci::Image composite(const ci::Image& picture, const ci::Image& frame,
                      const VideoEffectValues& values) const;
  ci::Image screenComposite(const ci::Image& picture, const ci::Image& frame,
                            const VideoEffectValues& values) const;
  ci::Image filmGate(const ci::Image& image, const FrameOverlay& row, double s, double t,
                     const VideoEffectValues& values);
  // The "Overscan" gate at time `t` seconds: gate bars with slivers of the neighbouring frames
  // that weave 16 times a second.
  ci::Image superEight(const ci::Image& image, double s, double t, const VideoEffectValues& values);
  // A mask fading from white to black over the middle of its height (top) or the reverse.
  std::optional<ci::Image> superEightMask(std::int64_t width, std::int64_t height, bool top);

  const Role role_;
  mutable std::mutex mutex_;  // guards everything below
  std::optional<FrameOverlay> currentFrame_;
  std::optional<Pair> main_, warm_;
  bool warmInFlight_ = false;
  std::uint64_t readerGeneration_ = 0;
  double overlayDurationSec_ = 0, overlayFrameDurationSec_ = 0;
  std::optional<ci::Image> lastFrame_;
  double lastPTS_ = -1;
  int openCount_ = 0;
  Shake jitterLast_;
  std::optional<std::uint64_t> jitterLastSeed_;
  std::weak_ptr<VideoFrameOverlayEffect> linkedJitter_;
  RoundedMaskCache roundedMasks_;
  PictureCache superEightMasks_{16};
};

}  // namespace mirvok
