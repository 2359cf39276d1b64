/*
 * Builds the fixed table of overlay looks once and answers lookups in it by category and id. Rows
 * are handed out as copies, so a caller can edit the one it got without touching the table. A clip
 * row stores a bundle file name, which bundleURL() turns into a path on each call.
 */
#include "render/video/FrameOverlay.h"

#include "platform/foundation/Bundle.h"

namespace mirvok {
namespace {

using C = FrameOverlayCategory;
using K = FrameOverlayKind;

// Fields not set here keep the struct's defaults: no clip name, "mp4", source-over and a zero
// black point.
FrameOverlay row(C category, std::int64_t id, std::string name, K kind) {
  FrameOverlay r;
  r.id = id;
  r.category = category;
  r.displayName = std::move(name);
  r.kind = kind;
  return r;
}

// Ids repeat between categories (5 is "Noise I", "Handheld" and "Softness"), so a row is
// identified by category and id together. Within one category they are unique; the list order is
// independent of them.
std::vector<FrameOverlay> build() {
  FrameOverlay roundedII = row(C::frames, 11, "Rounded II", K::roundedFrame);
  roundedII.roundedFrameFillWhite = true;
  FrameOverlay noiseII = row(C::archive, 6, "Noise II", K::video);
  noiseII.bundleResourceName = "mirvok-8mm-noise";
  noiseII.bundleResourceExtension = "m4v";
  noiseII.blendMode = FrameOverlayBlendMode::screen;
  // Red, green and blue on a 0 to 1 scale; screenComposite() passes them to its kernel.
  noiseII.screenBlackPoint = {0, 13.0f / 255, 23.0f / 255};
  noiseII.loopVariation = true;
  // The "NONE" rows have kind video but no clip name, so bundleURL() gives nullopt for them.
  return {row(C::frames, 0, "NONE", K::video),
          row(C::frames, 8, "Rounded I", K::roundedFrame),
          roundedII,
          row(C::frames, 12, "Overscan", K::superEight),
          row(C::frames, 9, "8mm", K::eightMM),
          row(C::frames, 1, "35mm", K::strip),
          row(C::frames, 7, "Broadcast", K::srctcBurnin),
          row(C::archive, 0, "NONE", K::video),
          row(C::archive, 5, "Noise I", K::filmNoise),
          noiseII,
          row(C::archive, 1, "Dust", K::dustParticles),
          row(C::archive, 2, "Dirt", K::dustParticles),
          row(C::archive, 4, "BLOCKS", K::compression),
          row(C::distortion, 0, "NONE", K::video),
          row(C::distortion, 3, "Jitter I", K::jitter),
          row(C::distortion, 7, "Jitter II", K::handheldUnstabilized),
          row(C::distortion, 4, "Film Weave", K::filmWeave),
          row(C::distortion, 5, "Handheld", K::handheldShake),
          row(C::distortion, 6, "Interlace I", K::interlace),
          row(C::distortion, 8, "Interlace II", K::interlaceVertical),
          row(C::display, 0, "NONE", K::video),
          row(C::display, 4, "CRISP", K::interlace),
          row(C::display, 5, "Softness", K::interlace),
          row(C::display, 7, "FRINGE", K::oldCamcorder),
          row(C::display, 8, "BANDING", K::rainbow)};
}

}  // namespace

const std::vector<FrameOverlay>& FrameOverlay::catalogue() {
  // Never destroyed: a background render still running while the process exits reads it.
  static const auto* rows = new std::vector<FrameOverlay>(build());
  return *rows;
}

std::optional<FrameOverlay> FrameOverlay::find(FrameOverlayCategory category, std::int64_t id) {
  // An id that exists just in another category finds nothing.
  for (const FrameOverlay& r : catalogue())
    if (r.category == category && r.id == id) return r;
  return std::nullopt;
}

std::optional<std::string> FrameOverlay::bundleURL() const {
  if (!bundleResourceName) return std::nullopt;
  const auto path = fnd::Bundle::main().path(*bundleResourceName, bundleResourceExtension, "Frames");
  return path ? std::optional<std::string>(path->string()) : std::nullopt;
}

}  // namespace mirvok
