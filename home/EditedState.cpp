/*
 * Decides whether a stored photo or video differs from an untouched edit by comparing it with a
 * default-constructed reference, LAdjustments for photos and VideoEditState for videos. Both
 * checks look at the look id first and at the 24 HSL values last, and return at the first
 * difference. The hslOf overloads bring records and references into one array order, so a single
 * loop can compare them. Stored values left out of the comparison, such as a look's intensity or a
 * photo's grain size, never make an item count as edited.
 */
#include "home/EditedState.h"

#include <array>

#include "Model/HSL.h"
#include "Model/KivImage.h"
#include "Model/MirvokVideo.h"
#include "render/photo/LAdjustments.h"
#include "render/video/VideoEditState.h"

namespace mirvok {
namespace {

// Matched as exact text, so an empty look id is not the same as no look.
constexpr const char* kNoFilter = "NO FILTER";

// Exact float equality; NaN on either side differs.
bool same(float a, float b) { return a == b; }

using HSLSet = std::array<float, 24>;

// Hue, saturation, lightness per band, red to magenta.
HSLSet hslOf(const HSLValues& r) {
  // The order must be the same in each overload, because differs pairs entries by index alone.
  // Moving one line here would compare, say, a hue with a saturation.
  return {{r.hslRedHue(),
          r.hslRedSaturation(),
          r.hslRedLightness(),
          r.hslOrangeHue(),
          r.hslOrangeSaturation(),
          r.hslOrangeLightness(),
          r.hslYellowHue(),
          r.hslYellowSaturation(),
          r.hslYellowLightness(),
          r.hslGreenHue(),
          r.hslGreenSaturation(),
          r.hslGreenLightness(),
          r.hslAquaHue(),
          r.hslAquaSaturation(),
          r.hslAquaLightness(),
          r.hslBlueHue(),
          r.hslBlueSaturation(),
          r.hslBlueLightness(),
          r.hslPurpleHue(),
          r.hslPurpleSaturation(),
          r.hslPurpleLightness(),
          r.hslMagentaHue(),
          r.hslMagentaSaturation(),
          r.hslMagentaLightness()}};
}
// The photo reference has plain fields where the records have accessors. A band added here needs
// the same place in the other overloads and a larger HSLSet.
HSLSet hslOf(const LAdjustments& r) {
  return {{r.hslRedHue,
          r.hslRedSaturation,
          r.hslRedLightness,
          r.hslOrangeHue,
          r.hslOrangeSaturation,
          r.hslOrangeLightness,
          r.hslYellowHue,
          r.hslYellowSaturation,
          r.hslYellowLightness,
          r.hslGreenHue,
          r.hslGreenSaturation,
          r.hslGreenLightness,
          r.hslAquaHue,
          r.hslAquaSaturation,
          r.hslAquaLightness,
          r.hslBlueHue,
          r.hslBlueSaturation,
          r.hslBlueLightness,
          r.hslPurpleHue,
          r.hslPurpleSaturation,
          r.hslPurpleLightness,
          r.hslMagentaHue,
          r.hslMagentaSaturation,
          r.hslMagentaLightness}};
}
// Takes the default-constructed state that videoHasEdits compares against.
HSLSet hslOf(const VideoEditState& r) {
  return {{r.hslRedHue(),
          r.hslRedSaturation(),
          r.hslRedLightness(),
          r.hslOrangeHue(),
          r.hslOrangeSaturation(),
          r.hslOrangeLightness(),
          r.hslYellowHue(),
          r.hslYellowSaturation(),
          r.hslYellowLightness(),
          r.hslGreenHue(),
          r.hslGreenSaturation(),
          r.hslGreenLightness(),
          r.hslAquaHue(),
          r.hslAquaSaturation(),
          r.hslAquaLightness(),
          r.hslBlueHue(),
          r.hslBlueSaturation(),
          r.hslBlueLightness(),
          r.hslPurpleHue(),
          r.hslPurpleSaturation(),
          r.hslPurpleLightness(),
          r.hslMagentaHue(),
          r.hslMagentaSaturation(),
          r.hslMagentaLightness()}};
}

// True at the first unequal pair. A NaN makes the sets differ even when both hold it at the same
// index, since NaN == NaN is false.
bool differs(const HSLSet& a, const HSLSet& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (!same(a[i], b[i])) return true;
  return false;
}

}  // namespace

// Returns false only for a photo with the "NO FILTER" look, a present but empty overlay text, an
// HSL row, and each compared value at its default. A missing piece therefore counts as an edit.
bool photoHasEdits(const KivImage& image) {
  const LAdjustments ref;
  const auto filter = image.filter();
  // A photo without a look id counts as edited, while videoHasEdits reads a missing id as no look.
  if (!filter || *filter != kNoFilter) return true;
  // There is no tolerance: a stored brightness of 1e-7 against the default 0 is already an edit.
  if (!same(image.brightness(), ref.brightness) || !same(image.contrast(), ref.contrast) ||
      !same(image.whiteBalance(), ref.whiteBalance) || !same(image.tint(), ref.tint) ||
      !same(image.skinTone(), ref.skinTone) || !same(image.shadow(), ref.shadow) ||
      !same(image.highlight(), ref.highlight) || !same(image.saturation(), ref.saturation) ||
      !same(image.vibrance(), ref.vibrance) || !same(image.grainAmount(), ref.grainAmount) ||
      !same(image.motionRadius(), ref.motionRadius) || !same(image.focus(), ref.focus) ||
      image.colorToneID() != ref.colorToneID || !same(image.filmBlur(), ref.filmBlur) ||
      !same(image.vignette(), ref.vignette) ||
      !same(image.smearIntensity(), ref.smearIntensity) ||
      !same(image.halationAmount(), ref.halationAmount) || !same(image.shoulder(), ref.shoulder) ||
      !same(image.sharpen(), ref.sharpen) || !same(image.loRes(), ref.loRes) ||
      !same(image.cromatic(), ref.cromatic))
    return true;
  // The edge inset is compared on its own, so it counts even when no edge texture is chosen.
  if (image.texturePaperID() != ref.texturePaperID ||
      image.textureLightID() != ref.textureLightID ||
      image.textureDigitalID() != ref.textureDigitalID ||
      image.textureDustID() != ref.textureDustID || image.textureEdgeID() != ref.textureEdgeID ||
      !same(image.textureEdgeInset(), ref.textureEdgeInset))
    return true;
  const auto overlay = image.textOverlay();
  if (!overlay || !overlay->empty()) return true;
  // Without a row there is nothing to compare, and the dereference below needs one.
  const auto hsl = image.hsl();
  if (!hsl) return true;
  return differs(hslOf(*hsl), hslOf(ref));
}

bool videoHasEdits(const MirvokVideo& video) {
  const VideoEditState ref;
  const auto look = video.selectedFilterId();
  // A missing id passes as no look, but an empty string is a look id other than "NO FILTER" and
  // counts.
  if (look && *look != kNoFilter) return true;
  if (!same(video.brightness(), ref.brightness()) || !same(video.contrast(), ref.contrast()) ||
      !same(video.whiteBalance(), ref.whiteBalance()) || !same(video.tint(), ref.tint()) ||
      !same(video.highlight(), ref.highlight()) || !same(video.shadow(), ref.shadow()) ||
      !same(video.saturation(), ref.saturation()) || !same(video.vibrance(), ref.vibrance()) ||
      !same(video.sharpen(), ref.sharpen()) || !same(video.skinTone(), ref.skinTone()) ||
      !same(video.filmBlur(), ref.filmBlur()) || !same(video.focus(), ref.focus()) ||
      !same(video.smearIntensity(), ref.smearIntensity()) || !same(video.loRes(), ref.loRes()) ||
      !same(video.chromatic(), ref.chromatic()) || !same(video.vignette(), ref.vignette()) ||
      video.colorToneID() != ref.colorToneID() ||
      !same(video.grainAmount(), ref.grainAmount()) ||
      !same(video.halationAmount(), ref.halationAmount()) ||
      !same(video.shoulder(), ref.shoulder()) ||
      !same(video.exposurePulseIntensity(), ref.exposurePulseIntensity()) ||
      !same(video.frameRateStep(), ref.frameRateStep()))
    return true;
  if (video.frameID() != ref.frameID() || video.archiveID() != ref.archiveID() ||
      video.distortionID() != ref.distortionID() || video.displayID() != ref.displayID())
    return true;
  // Only a positive start is a trim; zero and below mean the video plays from its beginning.
  if (video.trimStart() > 0) return true;
  const double duration = video.videoDurationSeconds();
  // The end counts only when it is set and falls inside a known duration. With a duration of 8, an
  // end of 5 is an edit while 8 or 0 is not; with a duration of 0, an end of 5 is ignored.
  if (video.trimEnd() > 0 && duration > 0 && video.trimEnd() < duration) return true;
  return differs(hslOf(video), hslOf(ref));
}

}  // namespace mirvok
