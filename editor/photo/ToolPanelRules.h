#pragma once

// What the open tool panels do with a slider's value: snapping, the rows of the one- and
// two-slider panels, motion modes, the mask brush sizes, the preview-gesture rule, the pinch
// magnifier, the crop preview size and the photo-access answer of the Done button.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/Geometry.h"
#include "platform/photos/AuthorizationStatus.h"
#include "platform/uikit/GestureRecognizer.h"
#include "render/photo/LAdjustments.h"

namespace mirvok::editor {

// The nearest multiple of `step` (halves away from zero), in float: value × (1/step) rounded,
// then divided by (1/step), so 1.0 snaps to exactly 1.0 at any step.
float snapped(float value, float step);

// A slider of the one- or two-slider panel: the field it edits, its snap step (none: the raw
// value, never compared) and whether reaching the field's default gives an impact.
struct SliderRule {
  float LAdjustments::*field = nullptr;
  std::optional<float> step;
  bool defaultHaptic = false;
};

// The one-slider rows by tool id (exact bytes); null for another id.
const SliderRule* basicSliderRule(std::string_view id);
// The first and second slider of the two-slider rows; null for another id.
const SliderRule* twoSliderRule(std::string_view id, int slider);

// "Straighten: 12" for 0.12: the tool's name and trunc(value × 100).
std::string straightenTitle(const std::string& tool, float value);
// The default of a field: a fresh edit's.
float defaultValue(float LAdjustments::*field);

// The motion blur kinds in the mode button's order; a stored value outside 0 … 3 is LINEAR.
int64_t motionModeIndex(int64_t stored);
std::string motionModeTitle(int64_t stored);
// Straight and wavy blur have a direction.
inline bool motionModeHasAngle(int64_t stored) { return motionModeIndex(stored) < 2; }

// The mask brush sizes the size button cycles through.
struct BrushSize {
  int64_t index;
  double points;
  const char* image;
};
BrushSize nextBrushSize(int64_t current);

// Pan, pinch and compare on the preview: off in the Text menu, while the mask is painted and
// while the motion path takes touches.
bool previewGesturesAllowed(bool textMenu, bool maskToolbarShown, bool pathTakesTouches);

// The pinch magnifier's answer to a pinch event. While the pinch changes, the preview grows by
// the pinch's scale, held within 1 … 2.5, about the fingers (`fingers`: their place from the
// middle of the preview); when the pinch ends, is cancelled or fails, the preview goes back to
// its normal size, animated; other events change nothing.
struct MagnifierStep {
  cg::AffineTransform transform;
  double scale = 1;
  bool animated = false;
};
constexpr double kMagnifierMinScale = 1, kMagnifierMaxScale = 2.5;
constexpr double kMagnifierResetDuration = 0.3;  // seconds
std::optional<MagnifierStep> magnifierStep(ui::GestureRecognizer::State state, double scale,
                                           cg::Vector fingers);

// The size of a crop's preview: it fills `previewSize` (the larger of the two ratios), never
// larger than the crop itself.
cg::Size croppedPreviewSize(cg::Size crop, cg::Size previewSize);

// What Done does for a photo-library authorisation.
enum class SaveAccess { present, request, alert };
SaveAccess saveAccess(ph::AuthorizationStatus status);

// The yellow ball's opacity over the red one for a skin tone value.
inline float skinToneOverlayAlpha(float value) { return value * 33.0f + 0.5f; }

}  // namespace mirvok::editor
