#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mirvok {

enum class FrameOverlayCategory { frames, archive, distortion, display };
enum class FrameOverlayBlendMode { sourceOver, multiply, screen, overlay, softLight };
enum class FrameOverlayKind {
  video, fisheye, interlace, interlaceVertical, vhsWobble, vhsSignal, jitter, handheldShake,
  filmWeave, handheldUnstabilized, strip, eightMM, edge, superEight, dustParticles, dvDropout,
  compression, filmNoise, srctcBurnin, roundedFrame, oldCamcorder, rainbow
};

// One look of the four overlay families: its id within the family (0 is every family's
// "NONE"), its name, how it is produced, and for a looping clip its bundle file and blend.
struct FrameOverlay {
  std::int64_t id = 0;
  FrameOverlayCategory category = FrameOverlayCategory::frames;
  std::string displayName;
  std::optional<std::string> bundleResourceName;
  std::string bundleResourceExtension = "mp4";
  FrameOverlayBlendMode blendMode = FrameOverlayBlendMode::sourceOver;
  FrameOverlayKind kind = FrameOverlayKind::video;
  bool roundedFrameFillWhite = false;  // outside the rounded rectangle: white, else clear
  std::array<float, 3> screenBlackPoint{0, 0, 0};  // the clip's black level, taken out
  bool loopVariation = false;  // each pass of the clip turned and cut anew

  // The first row of the catalogue with this category and id.
  static std::optional<FrameOverlay> find(FrameOverlayCategory category, std::int64_t id);
  // The fixed catalogue, in its order.
  static const std::vector<FrameOverlay>& catalogue();
  // The clip's path in the bundle's "Frames" folder; none without a clip or a file.
  std::optional<std::string> bundleURL() const;
};

}  // namespace mirvok
