/*
 * Decides how the video editor sizes its preview, clamps seek and still times, reads player
 * status, and puts edit settings back to their defaults. The sizing and timing rules are pure
 * functions of their arguments: the thermal factor feeds the preview size, and the resulting size
 * goes to the rebuild check. The reset side works on a VideoEditState, where a setting is a
 * published value plus a committed copy that have to move together. Both removal functions take
 * defaults from a freshly built state, one through a label table and the other through a direct
 * list. The naming rule at the end only reads a stored counter.
 */
#include "editor/video/VideoEditHostRules.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/foundation/UserDefaults.h"
#include "render/photo/GetLTool.h"
#include "render/video/VideoEditState.h"

namespace mirvok::VideoEditHostRules {
namespace {

// Pointer to a published member, which is read by calling it and written by assignment.
template <class T>
using Live = sui::Published<T> VideoEditState::*;
// Pointer to the plain committed member. Sharing T with Live makes the compiler refuse a pair
// whose types differ, such as a float setting with an integer copy.
template <class T>
using Committed = T VideoEditState::*;

// One setting's published value and committed copy, set to the fresh state's.
template <class T>
void reset(VideoEditState& s, const VideoEditState& fresh, Live<T> live, Committed<T> committed) {
  const T v = (fresh.*live)();
  s.*live = v;
  s.*committed = v;
}

using Reset = std::function<void(VideoEditState&, const VideoEditState&)>;

// Packs one pair of member pointers into a type-erased Reset, so float and integer settings can
// sit in the same table. The pointers are captured by value and stay valid after this call
// returns.
template <class T>
Reset resetting(Live<T> live, Committed<T> committed) {
  return [live, committed](VideoEditState& s, const VideoEditState& f) { reset(s, f, live, committed); };
}

// Joins two resets into one, run in order a then b. Nesting it covers three settings, as the grain
// row does.
Reset both(Reset a, Reset b) {
  return [a, b](VideoEditState& s, const VideoEditState& f) { a(s, f), b(s, f); };
}

// Uses fixed values instead of a fresh state, so removeStackRow can run it before building one.
// Both the chosen filter and its intensity go back, since a row for the filter stands for the two
// together.
void resetLook(VideoEditState& s) {
  s.selectedFilterId = std::string("NO FILTER");
  s.filterIntensity = 1.0f;
  s.currentFilterIntensity = 1.0f;
}

// The unnamed second parameter is there only to fit the Reset signature. These values are fixed
// here, while removeAllEdits reads the same four from a fresh state, so a new default must be
// changed in both places.
void resetColorTone(VideoEditState& s, const VideoEditState&) {
  s.colorToneID = 0;
  s.currentColorToneID = 0;
  s.colorToneIntensity = 1.0f;
  s.currentColorToneIntensity = 1.0f;
}

// Pairs a row label with the action that undoes it. The label is an owned string, so a row doesn't
// depend on the tool it was read from.
struct Row {
  std::optional<std::string> label;  // none: a tool without that name, never matched
  Reset reset;
};

// Builds the label table that removeStackRow searches: 26 rows, some labelled by a tool's
// shortName and some by a literal. One row may cover several settings, as white balance also
// resets tint. The chromatic row resets the amount but leaves chromaticID alone. A setting added
// here also needs a line in removeAllEdits, which doesn't use this table.
std::vector<Row> stackRows() {
  const GetLTool tools;
  using S = VideoEditState;
  return {
      {tools.brightness->shortName, resetting(&S::brightness, &S::currentBrightness)},
      {tools.contrast->shortName, resetting(&S::contrast, &S::currentContrast)},
      {tools.temperature->shortName, both(resetting(&S::whiteBalance, &S::currentWhiteBalance),
                                          resetting(&S::tint, &S::currentTint))},
      {tools.skintone->shortName, resetting(&S::skinTone, &S::currentSkinTone)},
      {tools.shadows->shortName, resetting(&S::shadow, &S::currentShadow)},
      {tools.highlights->shortName, resetting(&S::highlight, &S::currentHighlight)},
      {tools.saturation->shortName, resetting(&S::saturation, &S::currentSaturation)},
      {tools.vibrance->shortName, resetting(&S::vibrance, &S::currentVibrance)},
      {tools.sharpen->shortName, resetting(&S::sharpen, &S::currentSharpen)},
      {tools.hsl->shortName, [](S& s, const S& f) { copyHSL(s, f); }},
      {tools.grain->shortName,
       both(resetting(&S::grainAmount, &S::currentGrainAmount),
            both(resetting(&S::grainSize, &S::currentGrainSize),
                 resetting(&S::grainColor, &S::currentGrainColor)))},
      {tools.colorTone->shortName, resetColorTone},
      {tools.filmBlur->shortName, resetting(&S::filmBlur, &S::currentFilmBlur)},
      {tools.OOF->shortName, resetting(&S::focus, &S::currentFocus)},
      {tools.smear->shortName, both(resetting(&S::smearRadius, &S::currentSmearRadius),
                                    resetting(&S::smearIntensity, &S::currentSmearIntensity))},
      {std::string("Resolution"), resetting(&S::loRes, &S::currentLoRes)},
      {tools.cromatic->shortName, resetting(&S::chromatic, &S::currentChromatic)},
      {tools.vignette->shortName, resetting(&S::vignette, &S::currentVignette)},
      {tools.edge->shortName, both(resetting(&S::frameID, &S::currentFrameID),
                                   resetting(&S::edgeInset, &S::currentEdgeInset))},
      {std::string("Archive Texture"),
       both(resetting(&S::archiveID, &S::currentArchiveID),
            resetting(&S::archiveIntensity, &S::currentArchiveIntensity))},
      {std::string("Distortion Texture"),
       both(resetting(&S::distortionID, &S::currentDistortionID),
            resetting(&S::distortionIntensity, &S::currentDistortionIntensity))},
      {std::string("Display Texture"),
       both(resetting(&S::displayID, &S::currentDisplayID),
            resetting(&S::displayIntensity, &S::currentDisplayIntensity))},
      {std::string("Halation"), both(resetting(&S::halationSpread, &S::currentHalationSpread),
                                     resetting(&S::halationAmount, &S::currentHalationAmount))},
      {std::string("Shoulder"), resetting(&S::shoulder, &S::currentShoulder)},
      {std::string("Frame Pulse"),
       resetting(&S::exposurePulseIntensity, &S::currentExposurePulseIntensity)},
      {std::string("Frame Rate"), resetting(&S::frameRateStep, &S::currentFrameRateStep)},
  };
}

// Smaller of width and height, so portrait and landscape sizes are measured alike.
double shortSide(cg::Size s) { return std::min(s.width, s.height); }

}  // namespace

double thermalRenderFactor(fnd::ProcessInfo::ThermalState state) {
  switch (state) {
    case fnd::ProcessInfo::ThermalState::critical:
      return 0.6;
    case fnd::ProcessInfo::ThermalState::serious:
      return 0.75;
    // Nominal, fair and any other state render at full scale.
    default:
      return 1.0;
  }
}

std::optional<cg::Size> previewRenderSize(double shortSidePx, cg::Size natural, cg::Size area,
                                          double thermalFactor) {
  // Runs before the division below, so a missing or degenerate source can't produce an infinite
  // scale.
  if (shortSidePx <= 1 || natural.width <= 1 || natural.height <= 1) return std::nullopt;
  // Ratio of wanted to available pixels: an area of 390x300 and a short side of 1080 give 600 /
  // 1080, about 0.56.
  const double r = 2 * shortSide(area) / shortSidePx;
  // A ratio of 1 or more keeps the source size, so the preview is never enlarged. An empty area
  // gives 0 and lands on the 0.4 floor.
  double s = r < 1 ? std::max(r, 0.4) : 1.0;
  // The second floor has to come after the thermal factor. A 3840x2160 source in a 200x200 area
  // starts at 0.4, drops to 0.24 when critical, and is lifted to 0.3, giving 1152x648.
  s = std::max(s * thermalFactor, 0.3);
  return cg::Size{natural.width * s, natural.height * s};
}

bool shouldApplyRenderSize(const std::optional<cg::Size>& next,
                           const std::optional<cg::Size>& current, bool force) {
  // Comes first so that a forced call rebuilds even when both sizes are none.
  if (force) return true;
  if (!next && !current) return false;
  if (!next || !current) return true;
  const double old = shortSide(*current);
  // Keeps the division below away from zero and from tiny old sizes.
  if (old <= 1) return true;
  // The change is measured against the old short side, and exactly 25 % doesn't count. Going from
  // 50 to 63 is 26 % and rebuilds; going back from 63 to 50 is about 21 % and doesn't.
  return std::abs(shortSide(*next) - old) / old > 0.25;
}

double seekTime(double seconds, double trimStart, double trimEnd, double frameRate,
                double duration) {
  double lower = 0, upper = duration;
  // An empty or reversed trim counts as no trim, leaving 0 to duration.
  if (trimStart < trimEnd) {
    lower = trimStart;
    // Steps back one frame from the trim end: 5 s at 30 fps gives about 4.967. The inner max
    // avoids dividing by 0, and the outer one keeps the bound from falling below the start when
    // the trim is shorter than a frame.
    upper = std::max(trimStart, trimEnd - 1 / std::max(frameRate, 1.0));
  }
  return std::max(lower, std::min(seconds, upper));
}

double cropStillTime(double trimStart, double trimEnd, double duration,
                     std::optional<double> current) {
  const double lo = trimStart < 0 ? 0 : trimStart;
  // Falls back from the trim end to the duration, then to the start itself, so hi is never below
  // lo. With start 12, end 0 and duration 10, both bounds are 12.
  const double hi = lo < trimEnd ? trimEnd : lo <= duration ? duration : lo;
  // A NaN would pass through the min and max below unchanged, so it's replaced by the start here.
  if (!current || !std::isfinite(*current)) return lo;
  return std::min(std::max(*current, lo), hi);
}

std::optional<bool> isPlayingAfterStatus(av::Player::TimeControlStatus status, bool isScrubbing,
                                         bool isLoopingFromTrimEnd, double time, double trimEnd) {
  using Status = av::Player::TimeControlStatus;
  // Waiting to play counts as playing, so a stall doesn't flip the flag. This precedes the
  // scrubbing and looping checks, which therefore only affect pauses.
  if (status == Status::playing || status == Status::waitingToPlayAtSpecifiedRate) return true;
  // Pauses that occur during a scrub or a loop restart say nothing about what the user chose, so
  // the flag is kept.
  if (isScrubbing || isLoopingFromTrimEnd) return std::nullopt;
  // With a trim end of 5, a pause at 4.8 reports false, while one at 4.95 or past the end falls
  // through and keeps the flag.
  if (!std::isfinite(time) || trimEnd <= 0 || time < trimEnd - 0.1) return false;
  return std::nullopt;
}

float presetThumbnailRenderScale(cg::Size frame, cg::Size source) {
  const double a = std::max(frame.width, frame.height);
  const double b = std::max(source.width, source.height);
  // Comparing longer sides makes the scale independent of orientation: 960x540 against 3840x2160
  // gives 0.25.
  return a > 0 && b > 0 ? float(a / b) : 1.0f;
}

bool removeStackRow(VideoEditState& state, const StackEdits& row) {
  // Matched by prefix because the label can carry more text, as in "Filter 40"; table rows need an
  // exact match.
  if (row.edits.starts_with("Filter")) {
    resetLook(state);
    return true;
  }
  const VideoEditState fresh;
  for (const auto& r : stackRows()) {
    // The label is tested before it's dereferenced, and the first match ends the search, so a
    // repeated label would only ever reach its first row.
    if (r.label && *r.label == row.edits) {
      r.reset(state, fresh);
      return true;
    }
  }
  return false;
}

void removeAllEdits(VideoEditState& state) {
  using S = VideoEditState;
  const VideoEditState fresh;
  resetLook(state);
  reset(state, fresh, &S::brightness, &S::currentBrightness);
  reset(state, fresh, &S::contrast, &S::currentContrast);
  reset(state, fresh, &S::whiteBalance, &S::currentWhiteBalance);
  reset(state, fresh, &S::tint, &S::currentTint);
  reset(state, fresh, &S::highlight, &S::currentHighlight);
  reset(state, fresh, &S::shadow, &S::currentShadow);
  reset(state, fresh, &S::saturation, &S::currentSaturation);
  reset(state, fresh, &S::vibrance, &S::currentVibrance);
  reset(state, fresh, &S::sharpen, &S::currentSharpen);
  reset(state, fresh, &S::skinTone, &S::currentSkinTone);
  reset(state, fresh, &S::filmBlur, &S::currentFilmBlur);
  reset(state, fresh, &S::focus, &S::currentFocus);
  reset(state, fresh, &S::smearRadius, &S::currentSmearRadius);
  reset(state, fresh, &S::smearIntensity, &S::currentSmearIntensity);
  reset(state, fresh, &S::loRes, &S::currentLoRes);
  reset(state, fresh, &S::chromatic, &S::currentChromatic);
  reset(state, fresh, &S::vignette, &S::currentVignette);
  reset(state, fresh, &S::colorToneID, &S::currentColorToneID);
  reset(state, fresh, &S::colorToneIntensity, &S::currentColorToneIntensity);
  reset(state, fresh, &S::grainAmount, &S::currentGrainAmount);
  reset(state, fresh, &S::grainSize, &S::currentGrainSize);
  reset(state, fresh, &S::grainColor, &S::currentGrainColor);
  reset(state, fresh, &S::halationSpread, &S::currentHalationSpread);
  reset(state, fresh, &S::halationAmount, &S::currentHalationAmount);
  reset(state, fresh, &S::shoulder, &S::currentShoulder);
  reset(state, fresh, &S::exposurePulseIntensity, &S::currentExposurePulseIntensity);
  reset(state, fresh, &S::frameRateStep, &S::currentFrameRateStep);
  reset(state, fresh, &S::frameID, &S::currentFrameID);
  reset(state, fresh, &S::edgeInset, &S::currentEdgeInset);
  reset(state, fresh, &S::archiveID, &S::currentArchiveID);
  reset(state, fresh, &S::archiveIntensity, &S::currentArchiveIntensity);
  reset(state, fresh, &S::distortionID, &S::currentDistortionID);
  reset(state, fresh, &S::distortionIntensity, &S::currentDistortionIntensity);
  reset(state, fresh, &S::displayID, &S::currentDisplayID);
  reset(state, fresh, &S::displayIntensity, &S::currentDisplayIntensity);
  copyHSL(state, fresh);
  state.lastAppliedPresetName = std::nullopt;
  state.lastAppliedPresetKey = std::nullopt;
  // Moves on by one at every call, even when no setting differed, so a reader comparing tokens
  // sees each removal.
  state.presetApplyToken = state.presetApplyToken() + 1;
}

void copyHSL(VideoEditState& to, const VideoEditState& from) {
  using S = VideoEditState;
  // Eight colour bands with hue, saturation and lightness each. They are all floats, which lets
  // one array and one loop handle them.
  const std::pair<Live<float>, Committed<float>> bands[] = {
      {&S::hslRedHue, &S::currentHslRedHue},
      {&S::hslRedSaturation, &S::currentHslRedSaturation},
      {&S::hslRedLightness, &S::currentHslRedLightness},
      {&S::hslOrangeHue, &S::currentHslOrangeHue},
      {&S::hslOrangeSaturation, &S::currentHslOrangeSaturation},
      {&S::hslOrangeLightness, &S::currentHslOrangeLightness},
      {&S::hslYellowHue, &S::currentHslYellowHue},
      {&S::hslYellowSaturation, &S::currentHslYellowSaturation},
      {&S::hslYellowLightness, &S::currentHslYellowLightness},
      {&S::hslGreenHue, &S::currentHslGreenHue},
      {&S::hslGreenSaturation, &S::currentHslGreenSaturation},
      {&S::hslGreenLightness, &S::currentHslGreenLightness},
      {&S::hslAquaHue, &S::currentHslAquaHue},
      {&S::hslAquaSaturation, &S::currentHslAquaSaturation},
      {&S::hslAquaLightness, &S::currentHslAquaLightness},
      {&S::hslBlueHue, &S::currentHslBlueHue},
      {&S::hslBlueSaturation, &S::currentHslBlueSaturation},
      {&S::hslBlueLightness, &S::currentHslBlueLightness},
      {&S::hslPurpleHue, &S::currentHslPurpleHue},
      {&S::hslPurpleSaturation, &S::currentHslPurpleSaturation},
      {&S::hslPurpleLightness, &S::currentHslPurpleLightness},
      {&S::hslMagentaHue, &S::currentHslMagentaHue},
      {&S::hslMagentaSaturation, &S::currentHslMagentaSaturation},
      {&S::hslMagentaLightness, &S::currentHslMagentaLightness},
  };
  // Both members of `to` are written from the published value of `from`; the committed copies in
  // `from` are not read.
  for (const auto& [live, committed] : bands) reset(to, from, live, committed);
}

std::string nextPresetName() {
  // Nothing is written back, so repeated calls return the same name until the counter is stored
  // elsewhere. A stored 41 gives "MIRVOK#42".
  return "MIRVOK#" + std::to_string(fnd::UserDefaults::standard()->integer("presetCounter") + 1);
}

}  // namespace mirvok::VideoEditHostRules
