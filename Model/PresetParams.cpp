/*
 * Decides whether two edits count as the same, using tables of member pointers: floats are
 * compared within a tolerance, integers exactly, and text layers pairwise in order. A field
 * missing from both tables and not named in isEquivalent is ignored.
 */
#include "Model/PresetParams.h"

#include <cmath>

namespace mirvok {
namespace {

using P = PresetParams;

// Compared within the tolerance, in this order.
constexpr float P::*kComparedFloats[] = {
    &P::brightness,
    &P::contrast,
    &P::cromatic,
    &P::filmBlur,
    nullptr /* videoChromaticID as a Float */,
    &P::focus,
    &P::grainAmount,
    &P::highlight,
    &P::loRes,
    &P::motionAngle,
    &P::motionRadius,
    &P::saturation,
    &P::shadow,
    &P::sharpen,
    &P::skinTone,
    &P::smearIntensity,
    &P::smearRadius,
    &P::halationAmount,
    &P::halationSpread,
    &P::shoulder,
    &P::straighten,
    &P::tint,
    &P::vibrance,
    &P::vignette,
    &P::whiteBalance,
    &P::textureDigitalIntensity,
    &P::textureDustIntensity,
    &P::textureEdgeInset,
    &P::textureLightIntensity,
    &P::texturePaperIntensity,
    &P::colorToneIntensity,
    &P::hslRedHue,
    &P::hslOrangeHue,
    &P::hslYellowHue,
    &P::hslGreenHue,
    &P::hslAquaHue,
    &P::hslBlueHue,
    &P::hslPurpleHue,
    &P::hslMagentaHue,
    &P::hslRedLightness,
    &P::hslOrangeLightness,
    &P::hslYellowLightness,
    &P::hslGreenLightness,
    &P::hslAquaLightness,
    &P::hslBlueLightness,
    &P::hslPurpleLightness,
    &P::hslMagentaLightness,
    &P::hslRedSaturation,
    &P::hslOrangeSaturation,
    &P::hslYellowSaturation,
    &P::hslGreenSaturation,
    &P::hslAquaSaturation,
    &P::hslBlueSaturation,
    &P::hslPurpleSaturation,
    &P::hslMagentaSaturation,
};
// Counts 54 float members plus the null slot, so adding or dropping an entry means changing this
// number on purpose.
static_assert(std::size(kComparedFloats) == 55);

// Identifiers, sizes and rotations, where a difference of 1 is a different choice;
// videoChromaticID is handled by the null slot above.
constexpr int64_t P::*kComparedInts[] = {
    &P::grainColor,           &P::grainSize,
    &P::textureDigitalID,     &P::textureDustID,
    &P::textureEdgeID,        &P::textureLightID,
    &P::texturePaperID,       &P::textureEdgeRotation,
    &P::textureDustRotation,  &P::textureDigitalRotation,
    &P::textureLightRotation, &P::texturePaperRotation,
    &P::colorToneID,
};

constexpr float kTolerance = 0.001f;

// The bound is strict: 0.0005 apart is the same, 0.002 is not. NaN is near nothing, itself
// included, so an edit holding one is not equivalent even to its own copy.
bool near(float a, float b) { return std::fabs(a - b) < kTolerance; }

}  // namespace

bool PresetParams::isEquivalent(const PresetParams& other) const {
  if (selectedFilter != other.selectedFilter) return false;
  if (!near(filterIntensity, other.filterIntensity)) return false;
  for (auto field : kComparedFloats) {
    // The null entry stands for videoChromaticID, an integer that a float member pointer cannot
    // name. Variants 1 and 2 differ by 1, far over the tolerance.
    const bool same = field ? near(this->*field, other.*field)
                            : near(static_cast<float>(videoChromaticID),
                                   static_cast<float>(other.videoChromaticID));
    if (!same) return false;
  }
  for (auto field : kComparedInts)
    if (this->*field != other.*field) return false;
  // Checked first so that the loop can index both vectors with one counter.
  if (textLayers.size() != other.textLayers.size()) return false;
  for (size_t i = 0; i < textLayers.size(); ++i)
    if (!textLayers[i].isEquivalent(other.textLayers[i])) return false;
  return true;
}

}  // namespace mirvok
