/*
 * Decides how the editor's tool panels look, how they end and how much height they take. Tool ids
 * map to descriptions whose sliders hold pointers to members of VideoEditState, so one table
 * serves display, confirm and revert alike. An edited value typically has three places: the live
 * field the sliders change, the current field with the confirmed value, and the start field a
 * close restores. Closing and finishing both run through endPanel, which settles the values before
 * it marks the panel closed. The height functions read the same visibility fields, so the layout
 * follows once a panel ends.
 */
#include "editor/video/VideoPanelRules.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "editor/video/HSLOverlayView.h"
#include "platform/uikit/Haptics.h"

namespace mirvok {
namespace {

using S = VideoEditState;

constexpr double kHSLPanelHeight = 320;
constexpr double kTallPanelHeight = 220;
constexpr double kToolPageHeight = 120;
constexpr double kEditsPageHeight = 180;
constexpr double kEditsPageInsetHeight = 178;
constexpr double kEditsPageMaxOverhang = 4;

// A float taken to an integer; values the panels never see (NaN, huge) read as 0.
int64_t whole(float x) {
  // The test comes before the cast because converting a NaN or an out-of-range float to int64_t is
  // undefined behaviour; 1e15 lies well inside the integer's range.
  return std::isfinite(x) && std::abs(x) < 1e15f ? int64_t(x) : 0;
}
// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3, where truncated gives 2 and -2.
int64_t nearest(float x) { return whole(std::round(x)); }
int64_t truncated(float x) { return whole(std::trunc(x)); }

// Zero gets no sign and a negative number brings its own minus: 5 reads "+5", 0 reads "0", -5
// reads "-5".
std::string signedText(int64_t n) { return n >= 1 ? "+" + std::to_string(n) : std::to_string(n); }

ui::Color system(const char* name) { return systemColor(name); }

// Makes a plain slider; tools that want gradientColors or a valueIndicator set them on the
// returned config before handing it on.
ToolSliderConfig slider(const char* label, float minimum, float maximum, float defaultValue,
                        float step, std::function<std::string(float)> format) {
  return ToolSliderConfig{label, minimum, maximum, defaultValue, step, std::move(format), {}, {}};
}

// The offset is the tool's default in points, so the default reads 0. It is captured by value
// because the formatter outlives this call.
std::function<std::string(float)> points(int64_t offset) {
  return [offset](float x) { return signedPointsText(x, offset); };
}

// Stores member pointers and no VideoEditState, so the same description can be applied to
// whichever state is passed later.
VideoToolSlider on(sui::Published<float> S::*value, float S::*current, float S::*start,
                   ToolSliderConfig config) {
  return VideoToolSlider{value, current, start, std::move(config)};
}

VideoToolPanelDescription one(const char* title, VideoToolSlider s,
                       std::optional<std::string> slug = std::nullopt) {
  return VideoToolPanelDescription{VideoToolPanelKind::oneSlider, title, {std::move(s)}, std::move(slug)};
}

VideoToolPanelDescription two(const char* title, VideoToolSlider a, VideoToolSlider b,
                       std::optional<std::string> slug = std::nullopt) {
  return VideoToolPanelDescription{
      VideoToolPanelKind::twoSliders, title, {std::move(a), std::move(b)}, std::move(slug)};
}

// Puts the start values back into the live fields. The current fields need no undo, as moving a
// slider does not go through them here. In s.*v.value the dot binds first: v.value picks the
// member and s supplies the object.
void revertSliders(S& s, const VideoToolPanelDescription& panel) {
  for (const VideoToolSlider& v : panel.sliders) s.*v.value = s.*v.start;
}

// Copies live to current and leaves the live and start fields alone. The live field is published,
// so it is called to read the plain float.
void commitSliders(S& s, const VideoToolPanelDescription& panel) {
  for (const VideoToolSlider& v : panel.sliders) s.*v.current = (s.*v.value)();
}

// Close or Done of the slider slot, by the open tool's kind.
void closeSliderSlot(S& s, bool keep) {
  const auto id = s.activeSliderToolId();
  const auto panel = id ? videoToolPanelDescription(*id) : std::nullopt;
  // With no open tool, or an id that has no description, there are no values to settle, but the
  // slot is still cleared at the end.
  if (panel) {
    switch (panel->kind) {
      case VideoToolPanelKind::oneSlider:
      case VideoToolPanelKind::twoSliders:
        keep ? commitSliders(s, *panel) : revertSliders(s, *panel);
        break;
      case VideoToolPanelKind::hsl:
        // The description of this kind has an empty slider list, so its values come from the field
        // table. All 24 are kept or reverted together, whichever bands were changed.
        for (const VideoHSLField& f : videoHSLFields()) {
          if (keep) s.*f.current = (s.*f.live)();
          else s.*f.live = s.*f.start;
        }
        break;
      case VideoToolPanelKind::colorTone:
        if (keep) {
          // Must run before the copies below: confirming ID 0 at strength 0.4 resets the live
          // strength to 1, and the current strength then takes 1 as well instead of a leftover
          // 0.4.
          if (s.colorToneID() == 0) s.colorToneIntensity = 1.0f;
          s.currentColorToneID = s.colorToneID();
          s.currentColorToneIntensity = s.colorToneIntensity();
        } else {
          s.colorToneID = s.colorToneIDStartValue;
          s.colorToneIntensity = s.colorToneIntensityStartValue;
        }
        break;
    }
  }
  // Clearing the id is what closes the slot, since isVideoPanelOpen looks only at whether an id is
  // present.
  s.activeSliderToolId = std::nullopt;
}

// The live strength and overlay of a texture family, their confirmed and start fields.
struct TextureFields {
  sui::Published<float> S::*strength;
  sui::Published<int64_t> S::*id;
  float S::*currentStrength;
  int64_t S::*currentID;
  float S::*startStrength;
  int64_t S::*startID;
  // The same flag isVideoPanelOpen reads for the family; endPanel lowers it.
  sui::Published<bool> S::*flag;
};

std::optional<TextureFields> textureFields(VideoPanel panel) {
  switch (panel) {
    // This family's strength is the edge inset and its id is the frame id; otherwise it ends like
    // the other three.
    case VideoPanel::edges:
      return TextureFields{&S::edgeInset,        &S::frameID,          &S::currentEdgeInset,
                           &S::currentFrameID,   &S::edgeInsetStartValue, &S::frameIDStartValue,
                           &S::isEdgesOverlayVisible};
    case VideoPanel::archive:
      return TextureFields{&S::archiveIntensity,        &S::archiveID,
                           &S::currentArchiveIntensity, &S::currentArchiveID,
                           &S::archiveIntensityStartValue, &S::archiveIDStartValue,
                           &S::isArchiveOverlayVisible};
    case VideoPanel::distortion:
      return TextureFields{&S::distortionIntensity,        &S::distortionID,
                           &S::currentDistortionIntensity, &S::currentDistortionID,
                           &S::distortionIntensityStartValue, &S::distortionIDStartValue,
                           &S::isDistortionOverlayVisible};
    case VideoPanel::display:
      return TextureFields{&S::displayIntensity,        &S::displayID,
                           &S::currentDisplayIntensity, &S::currentDisplayID,
                           &S::displayIntensityStartValue, &S::displayIDStartValue,
                           &S::isDisplayOverlayVisible};
    default:
      // An empty result tells endPanel that the panel is not a texture family and has its own case
      // there.
      return std::nullopt;
  }
}

// Ends a panel, keeping its live values or putting back the earlier ones. It does not test whether
// the panel is open, so a revert writes the stored values over the live ones in either case.
void endPanel(S& s, VideoPanel panel, bool keep) {
  // The four texture families differ only in which members they use, so they share this branch and
  // return before the switch.
  if (const auto t = textureFields(panel)) {
    if (keep) {
      s.*t->currentStrength = (s.*t->strength)();
      s.*t->currentID = (s.*t->id)();
    } else {
      s.*t->strength = s.*t->startStrength;
      s.*t->id = s.*t->startID;
    }
    s.*t->flag = false;
    return;
  }
  switch (panel) {
    case VideoPanel::intensity:
      // There is no start field here: a revert goes back to the last confirmed strength, which is
      // itself published and so is read with a call.
      if (keep) s.currentFilterIntensity = s.filterIntensity();
      else s.filterIntensity = s.currentFilterIntensity();
      s.isIntensityViewVisible = false;
      break;
    case VideoPanel::grain:
      if (keep) {
        s.currentGrainAmount = s.grainAmount();
        s.currentGrainSize = s.grainSize();
        s.currentGrainColor = s.grainColor();
      } else {
        s.grainAmount = s.grainAmountStartValue;
        s.grainSize = s.grainSizeStartValue;
        s.grainColor = s.grainColorStartValue;
      }
      s.isGrainOverlayVisible = false;
      break;
    case VideoPanel::chromatic:
      if (keep) {
        // Confirming an amount of 0 also resets the ID to 1, before the copies, so live and
        // current agree: amount 0 with ID 3 is stored as amount 0 with ID 1.
        if (s.chromatic() == 0) s.chromaticID = 1;
        s.currentChromatic = s.chromatic();
        s.currentChromaticID = s.chromaticID();
      } else {
        s.chromatic = s.chromaticStartValue;
        s.chromaticID = s.chromaticIDStartValue;
      }
      s.isChromaticOverlayVisible = false;
      break;
    case VideoPanel::slider:
      closeSliderSlot(s, keep);
      break;
    case VideoPanel::trim:
      // Both ends of the range are kept or reverted as a pair, so a start from one edit is not
      // left beside an end from another.
      if (keep) {
        s.currentTrimStart = s.trimStart();
        s.currentTrimEnd = s.trimEnd();
      } else {
        s.trimStart = s.trimStartStartValue;
        s.trimEnd = s.trimEndStartValue;
      }
      s.isTrimOverlayVisible = false;
      break;
    default:
      break;
  }
}

}  // namespace

ui::Color systemColor(std::string_view name) {
  // A name that cannot be resolved gives black, so callers need not handle a missing color.
  return ui::Color::named(name).value_or(ui::Color::black());
}

std::string exposureText(float x) {
  // Going through an integer count of tenths drops float noise from slider steps: 0.70000005
  // becomes 7 and then 0.7. A small value such as -0.04 becomes 0 and reads "0" without a sign.
  const float v = float(nearest(x * 10)) / 10;
  if (v == 0) return "0";
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string text(buf, r.ptr);
  // to_chars writes the shortest text that reads back as the same float, so 1 comes out as "1".
  // The added ".0" keeps one decimal throughout, giving "+1.0" beside "+0.9".
  if (text.find('.') == std::string::npos) text += ".0";
  return v > 0 ? "+" + text : text;
}

// Counts thousandths away from 1: 1.05 gives 1050 - 1000 and reads "+50", and 0.9 reads "-100".
std::string contrastText(float x) { return signedText(nearest(x * 1000) - 1000); }
std::string signedPointsText(float x, int64_t offset) {
  // Rounding comes before the offset is taken off: 0.75 with offset 100 gives 75 - 100 and reads
  // "-25"; with offset 0 it reads "+75".
  return signedText(nearest(x * 100) - offset);
}
std::string signedTenthsText(float x) { return signedText(nearest(x * 10)); }

std::string resolutionText(float x) {
  static const char* const names[] = {"1080p", "720p", "576p", "480p", "360p", "240p"};
  const int64_t n = nearest(x);
  // Step 0 and anything outside 1 to 6 read "OFF". The names are indexed from 0, so step 1 is
  // "1080p" and step 6 is "240p".
  return n >= 1 && n <= 6 ? names[n - 1] : "OFF";
}

std::string percentText(float x) { return std::to_string(nearest(x * 100)) + "%"; }

std::string frameRateText(float x) {
  static const char* const rates[] = {"24", "18", "16", "12", "8"};
  const int64_t n = nearest(x);
  // Works like resolutionText with five steps: 1 reads "24", 5 reads "8", and 0 reads "OFF".
  return n >= 1 && n <= 5 ? rates[n - 1] : "OFF";
}

// Drops to the hundred below instead of rounding: 6599 / 100 truncates to 65 and reads "6500".
std::string kelvinText(float x) { return std::to_string(truncated(x / 100) * 100); }
std::string tintText(float x) { return signedText(truncated(x)); }
std::string wholeNumberText(float x) { return std::to_string(truncated(x)); }
std::string emptyText(float) { return ""; }
std::string chromaticAmountText(float x) { return signedText(nearest(x)); }
std::string hueText(float x) { return signedText(nearest(x * 10)); }
// Shows a value centred on 100 as a signed distance: 150 reads "+50", 100 reads "0", 30 reads
// "-70".
std::string offsetText(float x) { return signedText(truncated(x) - 100); }

void sliderMoved(float before, float now, float defaultValue) {
  // Taps only on arrival at the default: 0.01 to 0 taps for a default of 0, while staying on 0 or
  // leaving it does not. The comparison is exact, so a value merely close to the default gives no
  // tap.
  if (now == defaultValue && before != defaultValue)
    ui::ImpactFeedbackGenerator(ui::ImpactFeedbackGenerator::Style::medium).impactOccurred();
}

void resetSlider(const sui::Binding<float>& value, float defaultValue) {
  // The tap is felt only when the reset changes something; the default is written in both cases.
  if (value() != defaultValue)
    ui::ImpactFeedbackGenerator(ui::ImpactFeedbackGenerator::Style::medium).impactOccurred();
  value.set(defaultValue);
}

// Matches ids exactly, including case, and they often differ from the title shown: "Smear" opens
// "Vintage Glow" and "Brightness" opens "Exposure". An unknown id gives an empty result, which
// closeSliderSlot accepts. Each default has to agree with the format function, so that an
// untouched slider reads as neutral.
std::optional<VideoToolPanelDescription> videoToolPanelDescription(const std::string& toolId) {
  const std::string_view id = toolId;
  if (id == "Brightness")
    return one("Exposure", on(&S::brightness, &S::currentBrightness, &S::brightnessStartValue,
                              slider("AMOUNT", -2, 2, 0, 0.1f, exposureText)));
  if (id == "Contrast")
    return one("Contrast", on(&S::contrast, &S::currentContrast, &S::contrastStartValue,
                              slider("AMOUNT", 0.9f, 1.1f, 1, 0.001f, contrastText)));
  // The default sits at the top of the range, so this slider can only lower the value: 1 reads "0"
  // and 0 reads "-100".
  if (id == "Highlights")
    return one("Highlights", on(&S::highlight, &S::currentHighlight, &S::highlightStartValue,
                                slider("AMOUNT", 0, 1, 1, 0.01f, points(100))));
  if (id == "Shadows")
    return one("Shadows", on(&S::shadow, &S::currentShadow, &S::shadowStartValue,
                             slider("AMOUNT", -1, 1, 0, 0.01f, points(0))));
  if (id == "Saturation")
    return one("Saturation", on(&S::saturation, &S::currentSaturation, &S::saturationStartValue,
                                slider("AMOUNT", 0, 2, 1, 0.01f, points(100))));
  if (id == "vibrance")
    return one("Vibrance", on(&S::vibrance, &S::currentVibrance, &S::vibranceStartValue,
                              slider("AMOUNT", -1, 1, 0, 0.01f, points(0))));
  if (id == "Sharpen")
    return one("Sharpen", on(&S::sharpen, &S::currentSharpen, &S::sharpenStartValue,
                             slider("AMOUNT", 0, 1, 0, 0.01f, points(0))));
  if (id == "Skin tone") {
    // The range is too narrow for a useful number, so the text stays empty and the gradient and
    // ball image show the position instead.
    ToolSliderConfig config = slider("COLOR", -0.015f, 0.015f, 0, 0.001f, emptyText);
    config.gradientColors =
        GradientColors{system("systemRed"), system("systemOrange"), system("systemYellow")};
    config.valueIndicator = skinToneBallImage;
    return one("Skin Tone",
               on(&S::skinTone, &S::currentSkinTone, &S::skinToneStartValue, std::move(config)));
  }
  if (id == "filmBlur")
    return one("Film Blur",
               on(&S::filmBlur, &S::currentFilmBlur, &S::filmBlurStartValue,
                  slider("AMOUNT", 0, 10, 0, 0.1f, signedTenthsText)),
               "filmBlur");
  if (id == "OOF")
    return one("No-Focus",
               on(&S::focus, &S::currentFocus, &S::focusStartValue,
                  slider("AMOUNT", 0, 20, 0, 0.1f, signedTenthsText)),
               "OOF");
  // Steps of 1 from 0 to 6 line up with the six names in resolutionText plus "OFF"; changing the
  // range means changing that list too.
  if (id == "Resolution")
    return one("Resolution", on(&S::loRes, &S::currentLoRes, &S::loResStartValue,
                                slider("RESOLUTION", 0, 6, 0, 1, resolutionText)));
  if (id == "vignette")
    return one("Vignette",
               on(&S::vignette, &S::currentVignette, &S::vignetteStartValue,
                  slider("VISIBILITY", 0, 1, 0, 0.01f, percentText)),
               "vignette");
  if (id == "FrameRate")
    return one("Frame Rate", on(&S::frameRateStep, &S::currentFrameRateStep,
                                &S::frameRateStepStartValue,
                                slider("FPS", 0, 5, 0, 1, frameRateText)));
  if (id == "Temperature") {
    // The default is the middle of the range, 3000 from either end, and the step of 100 matches
    // the hundreds kelvinText shows.
    ToolSliderConfig kelvin = slider("KELVIN", 3500, 9500, 6500, 100, kelvinText);
    kelvin.gradientColors =
        GradientColors{system("systemBlue"), fixedColor::darkGray, system("systemOrange")};
    ToolSliderConfig tint = slider("TINT", -50, 50, 0, 1, tintText);
    tint.gradientColors =
        GradientColors{system("systemGreen"), fixedColor::darkGray,
                       ui::Color::named("ColorAccent").value_or(system("systemPink"))};
    return two("White Balance",
               on(&S::whiteBalance, &S::currentWhiteBalance, &S::whiteBalanceStartValue,
                  std::move(kelvin)),
               on(&S::tint, &S::currentTint, &S::tintStartValue, std::move(tint)));
  }
  // The area starts at 10 while the amount starts at 0, so the two sliders of this panel have
  // different resting values.
  if (id == "Smear")
    return two("Vintage Glow",
               on(&S::smearRadius, &S::currentSmearRadius, &S::smearRadiusStartValue,
                  slider("AREA", 0, 100, 10, 1, wholeNumberText)),
               on(&S::smearIntensity, &S::currentSmearIntensity, &S::smearIntensityStartValue,
                  slider("AMOUNT", 0, 1, 0, 0.01f, points(0))),
               "Smear");
  if (id == "Halation")
    return two("Halation",
               on(&S::halationSpread, &S::currentHalationSpread, &S::halationSpreadStartValue,
                  slider("SPREAD", 0, 100, 25, 1, wholeNumberText)),
               on(&S::halationAmount, &S::currentHalationAmount, &S::halationAmountStartValue,
                  slider("AMOUNT", 0, 1, 0, 0.01f, points(0))),
               "Halation");
  if (id == "ExposurePulse")
    return one("Frame Pulse", on(&S::exposurePulseIntensity, &S::currentExposurePulseIntensity,
                                 &S::exposurePulseIntensityStartValue,
                                 slider("INTENSITY", 0, 1, 0, 0.01f, percentText)));
  if (id == "Shoulder")
    return one("Shoulder",
               on(&S::shoulder, &S::currentShoulder, &S::shoulderStartValue,
                  slider("AMOUNT", 0, 1, 0, 0.01f, points(0))),
               "Shoulder");
  // This kind and the color tone kind carry no sliders; closeSliderSlot settles their values in
  // separate cases.
  if (id == "hsl") return VideoToolPanelDescription{VideoToolPanelKind::hsl, "HSL", {}, std::nullopt};
  if (id == "colortone")
    return VideoToolPanelDescription{VideoToolPanelKind::colorTone, "Color Tone", {}, "colortone"};
  return std::nullopt;
}

const std::array<VideoHSLField, 24>& videoHSLFields() {
  // The order is relied on: three rows for each band, as hue, saturation, lightness, found at band
  // * 3 + component. Band 3 with component 1 is row 10, the green saturation. Moving a row would
  // make hslValue and setHSLValue reach the wrong field without any error.
  static const std::array<VideoHSLField, 24> fields{{
      {&S::hslRedHue, &S::currentHslRedHue, &S::hslRedHueStartValue, 0},
      {&S::hslRedSaturation, &S::currentHslRedSaturation, &S::hslRedSaturationStartValue, 100},
      {&S::hslRedLightness, &S::currentHslRedLightness, &S::hslRedLightnessStartValue, 100},
      {&S::hslOrangeHue, &S::currentHslOrangeHue, &S::hslOrangeHueStartValue, 0},
      {&S::hslOrangeSaturation, &S::currentHslOrangeSaturation,
       &S::hslOrangeSaturationStartValue, 100},
      {&S::hslOrangeLightness, &S::currentHslOrangeLightness, &S::hslOrangeLightnessStartValue,
       100},
      {&S::hslYellowHue, &S::currentHslYellowHue, &S::hslYellowHueStartValue, 0},
      {&S::hslYellowSaturation, &S::currentHslYellowSaturation,
       &S::hslYellowSaturationStartValue, 100},
      {&S::hslYellowLightness, &S::currentHslYellowLightness, &S::hslYellowLightnessStartValue,
       100},
      {&S::hslGreenHue, &S::currentHslGreenHue, &S::hslGreenHueStartValue, 0},
      {&S::hslGreenSaturation, &S::currentHslGreenSaturation, &S::hslGreenSaturationStartValue,
       100},
      {&S::hslGreenLightness, &S::currentHslGreenLightness, &S::hslGreenLightnessStartValue,
       100},
      {&S::hslAquaHue, &S::currentHslAquaHue, &S::hslAquaHueStartValue, 0},
      {&S::hslAquaSaturation, &S::currentHslAquaSaturation, &S::hslAquaSaturationStartValue,
       100},
      {&S::hslAquaLightness, &S::currentHslAquaLightness, &S::hslAquaLightnessStartValue, 100},
      {&S::hslBlueHue, &S::currentHslBlueHue, &S::hslBlueHueStartValue, 0},
      {&S::hslBlueSaturation, &S::currentHslBlueSaturation, &S::hslBlueSaturationStartValue,
       100},
      {&S::hslBlueLightness, &S::currentHslBlueLightness, &S::hslBlueLightnessStartValue, 100},
      {&S::hslPurpleHue, &S::currentHslPurpleHue, &S::hslPurpleHueStartValue, 0},
      {&S::hslPurpleSaturation, &S::currentHslPurpleSaturation,
       &S::hslPurpleSaturationStartValue, 100},
      {&S::hslPurpleLightness, &S::currentHslPurpleLightness, &S::hslPurpleLightnessStartValue,
       100},
      {&S::hslMagentaHue, &S::currentHslMagentaHue, &S::hslMagentaHueStartValue, 0},
      {&S::hslMagentaSaturation, &S::currentHslMagentaSaturation,
       &S::hslMagentaSaturationStartValue, 100},
      {&S::hslMagentaLightness, &S::currentHslMagentaLightness,
       &S::hslMagentaLightnessStartValue, 100},
  }};
  return fields;
}

float hslValue(const VideoEditState& state, int64_t band, int component) {
  // Checked before the cast to size_t, where a negative index would turn into a huge one. The
  // table has 24 rows, so kHSLBandCount must not exceed 8.
  if (band < 0 || band >= kHSLBandCount || component < 0 || component > 2) return 0;
  return (state.*videoHSLFields()[size_t(band * 3 + component)].live)();
}

void setHSLValue(VideoEditState& state, int64_t band, int component, float value) {
  if (band < 0 || band >= kHSLBandCount || component < 0 || component > 2) return;
  // Writes only the live field and does not clamp the value, so closing the panel can still undo
  // it.
  state.*videoHSLFields()[size_t(band * 3 + component)].live = value;
}

bool isVideoPanelOpen(const VideoEditState& s, VideoPanel panel) {
  // The slider slot counts as open for any id, even one without a description; the other panels
  // each have a flag of their own.
  switch (panel) {
    case VideoPanel::intensity: return s.isIntensityViewVisible();
    case VideoPanel::grain: return s.isGrainOverlayVisible();
    case VideoPanel::chromatic: return s.isChromaticOverlayVisible();
    case VideoPanel::slider: return s.activeSliderToolId().has_value();
    case VideoPanel::trim: return s.isTrimOverlayVisible();
    case VideoPanel::edges: return s.isEdgesOverlayVisible();
    case VideoPanel::archive: return s.isArchiveOverlayVisible();
    case VideoPanel::distortion: return s.isDistortionOverlayVisible();
    case VideoPanel::display: return s.isDisplayOverlayVisible();
  }
  return false;
}

// Close discards and finish keeps; both leave the panel closed.
void closeVideoPanel(VideoEditState& state, VideoPanel panel) { endPanel(state, panel, false); }
void finishVideoPanel(VideoEditState& state, VideoPanel panel) { endPanel(state, panel, true); }

bool isAnyPanelVisible(const VideoEditState& s) {
  // The panels are listed by hand, so a new VideoPanel value has to be added here as well or it
  // will not count as visible.
  for (VideoPanel p : {VideoPanel::intensity, VideoPanel::grain, VideoPanel::chromatic,
                       VideoPanel::slider, VideoPanel::trim, VideoPanel::edges,
                       VideoPanel::archive, VideoPanel::distortion, VideoPanel::display})
    if (isVideoPanelOpen(s, p)) return true;
  return false;
}

bool isTallPanelVisible(const VideoEditState& s) {
  if (s.isGrainOverlayVisible() || s.isChromaticOverlayVisible() || s.isEdgesOverlayVisible() ||
      s.isArchiveOverlayVisible() || s.isDistortionOverlayVisible() || s.isDisplayOverlayVisible())
    return true;
  // Among the slot's tools, the three with two sliders and the color tone are tall. The ids are
  // spelled out, so another two-slider tool needs its id here too. HSL is left out because
  // videoPanelHeight gives it a height of its own.
  const auto& id = s.activeSliderToolId();
  return id && (*id == "Temperature" || *id == "Smear" || *id == "Halation" || *id == "colortone");
}

double videoTabPageHeight(bool useNewEditsTab, VideoEditTab displayedTab, double bottomInset) {
  // Only the new EDITS tab gets the taller page; the older EDITS page and the other tabs use 120.
  if (!useNewEditsTab || displayedTab != VideoEditTab::edits) return kToolPageHeight;
  // The inset takes at most 4 off the height: an inset of 34 gives 178 - 4 = 174, an inset of 2
  // gives 176, and no inset gives the full 180.
  if (bottomInset > 0) return kEditsPageInsetHeight - std::min(bottomInset, kEditsPageMaxOverhang);
  return kEditsPageHeight;
}

double videoBottomAreaHeight(const VideoEditState& s, double tabPageHeight) {
  const double panel = videoPanelHeight(s);
  // A panel with a height replaces both the page and the tab bar, so the two are not added to it.
  // A height of 0 keeps the page and bar.
  return panel > 0 ? panel : tabPageHeight + kVideoTabBarHeight;
}

double videoPanelHeight(const VideoEditState& s) {
  // Tested first, so HSL gets 320 even if a texture flag is raised at the same time.
  if (s.activeSliderToolId() == std::optional<std::string>("hsl")) return kHSLPanelHeight;
  if (isTallPanelVisible(s)) return kTallPanelHeight;
  // Zero does not mean that no panel is open: the intensity and trim panels and the one-slider
  // tools also end here, and the bottom area then keeps its usual height.
  return 0;
}

}  // namespace mirvok
