/*
 * Holds the rules of the photo tool panels as functions that keep no changing state: slider tables
 * and value rounding, titles, brush sizes, and the decisions about gestures, zooming, preview size
 * and saving. Callers pass in the current value or state and apply the result themselves. The
 * slider lookups return pointers into constant tables, which stay valid for the whole run.
 */
#include "editor/photo/ToolPanelRules.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "editor/photo/ToolPanelSetup.h"

namespace mirvok::editor {

// Rounds to the nearest multiple of step, which must be above zero: 0.234 with step 0.01 becomes
// 23.4, then 23, then 0.23. For a step of 100 the inverse 0.01 is left unrounded, since rounding
// would make it 0; 5240 then gives 5200.
float snapped(float value, float step) {
  // The step's inverse is a whole number (10, 100, 1000), as the steps are written.
  const float inverse = step < 1 ? std::round(1.0f / step) : 1.0f / step;
  return std::round(value * inverse) / inverse;
}

namespace {

using L = LAdjustments;

struct BasicRow {
  const char* id;
  SliderRule rule;
};

// Ids are matched exactly, including case, so "vibrance" and "filmBlur" must keep their small
// first letter.
const std::array<BasicRow, 14> kBasicRows{{
    {"Brightness", {&L::brightness, 0.1f, true}},
    {"Contrast", {&L::contrast, 0.001f, true}},
    {"Skin tone", {&L::skinTone, 0.001f, true}},
    {"Highlights", {&L::highlight, 0.01f, false}},
    {"Shadows", {&L::shadow, 0.01f, true}},
    {"Saturation", {&L::saturation, 0.01f, true}},
    {"vibrance", {&L::vibrance, 0.01f, true}},
    {"Sharpen", {&L::sharpen, 0.01f, false}},
    {"filmBlur", {&L::filmBlur, 0.1f, false}},
    {"vignette", {&L::vignette, 0.01f, false}},
    {"OOF", {&L::focus, 0.1f, false}},
    {"Shoulder", {&L::shoulder, 0.01f, false}},
    {"Lo-res", {&L::loRes, 1.0f, false}},
    {"Straighten", {&L::straighten, std::nullopt, false}},
}};

struct TwoRow {
  const char* id;
  SliderRule first, second;
};

const std::array<TwoRow, 4> kTwoRows{{
    {"Motion", {&L::motionAngle, 0.01f, false}, {&L::motionRadius, 1.0f, false}},
    {"Smear", {&L::smearRadius, 1.0f, false}, {&L::smearIntensity, 0.01f, false}},
    {"Halation", {&L::halationSpread, 1.0f, false}, {&L::halationAmount, 0.01f, false}},
    {"Temperature", {&L::whiteBalance, 100.0f, true}, {&L::tint, 1.0f, true}},
}};

}  // namespace

const SliderRule* basicSliderRule(std::string_view id) {
  for (const auto& row : kBasicRows)
    if (id == row.id) return &row.rule;
  return nullptr;
}

// Slider 1 is the row's first rule, and any other number gives the second.
const SliderRule* twoSliderRule(std::string_view id, int slider) {
  for (const auto& row : kTwoRows)
    if (id == row.id) return slider == 1 ? &row.first : &row.second;
  return nullptr;
}

// The value is shown times 100, and as 0 when truncated() gives no result.
std::string straightenTitle(const std::string& tool, float value) {
  return tool + ": " + std::to_string(truncated(value * 100.0f).value_or(0));
}

float defaultValue(float LAdjustments::*field) {
  static const LAdjustments fresh;
  return fresh.*field;
}

// Values outside 0 to 3 fall back to 0, which keeps the index within the four names below; a
// stored 7 is titled "TYPE: LINEAR".
int64_t motionModeIndex(int64_t stored) { return stored >= 0 && stored <= 3 ? stored : 0; }

std::string motionModeTitle(int64_t stored) {
  static const char* const names[] = {"LINEAR", "WAVE", "SPIN", "PATH"};
  return std::string("TYPE: ") + names[motionModeIndex(stored)];
}

BrushSize nextBrushSize(int64_t current) {
  static const std::array<BrushSize, 3> sizes{
      {{0, 20, "icon-mask-S"}, {1, 75, "icon-mask-M"}, {2, 100, "icon-mask-L"}}};
  // The remainder is taken first, so a huge value cannot overflow, and adding 3 makes a negative
  // one usable: 2 goes to 0, and -1 also goes to 0.
  const int64_t next = ((current % 3) + 3 + 1) % 3;
  return sizes[size_t(next)];
}

bool previewGesturesAllowed(bool textMenu, bool maskToolbarShown, bool pathTakesTouches) {
  return !textMenu && !maskToolbarShown && !pathTakesTouches;
}

std::optional<MagnifierStep> magnifierStep(ui::GestureRecognizer::State state, double scale,
                                           cg::Vector fingers) {
  using S = ui::GestureRecognizer::State;
  switch (state) {
    case S::changed: {
      // Two fingers that started on one point have no scale: the preview keeps its size.
      const double s = std::isfinite(scale)
                           ? std::clamp(scale, kMagnifierMinScale, kMagnifierMaxScale)
                           : kMagnifierMinScale;
      // Moves the fingers' point to the origin, scales, and moves it back, so that point stays
      // put. With scale 2 and fingers at x 10, 10 stays at 10 and 15 goes to 20.
      const auto t = cg::AffineTransform::translation(-fingers.dx, -fingers.dy)
                         .concatenating(cg::AffineTransform::scale(s, s))
                         .concatenating(cg::AffineTransform::translation(fingers.dx, fingers.dy));
      return MagnifierStep{t, s, false};
    }
    case S::ended:
    case S::cancelled:
    case S::failed:
      return MagnifierStep{cg::AffineTransform::identity(), 1, true};
    // Other states, such as the start of the gesture, give the caller nothing to apply.
    default:
      return std::nullopt;
  }
}

// Scales the crop down until it just covers the preview, and never up. A crop of 4000 by 3000 for
// a 400 by 400 preview has ratios 0.1 and 0.133, and the larger gives about 533 by 400. An empty
// crop is returned as it is, which avoids a division by zero.
cg::Size croppedPreviewSize(cg::Size crop, cg::Size previewSize) {
  if (crop.width <= 0 || crop.height <= 0) return crop;
  const double fill = std::max(previewSize.width / crop.width, previewSize.height / crop.height);
  const double factor = std::min(1.0, fill);
  return {crop.width * factor, crop.height * factor};
}

// The system asks for access only while the status is undetermined, so a refusal needs an alert
// instead. Statuses not listed here count as access granted.
SaveAccess saveAccess(ph::AuthorizationStatus status) {
  switch (status) {
    case ph::AuthorizationStatus::notDetermined:
      return SaveAccess::request;
    case ph::AuthorizationStatus::restricted:
    case ph::AuthorizationStatus::denied:
      return SaveAccess::alert;
    default:
      return SaveAccess::present;
  }
}

}  // namespace mirvok::editor
