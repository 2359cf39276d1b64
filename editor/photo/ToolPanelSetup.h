#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/photo/LAdjustments.h"
#include "render/photo/Texture.h"

namespace mirvok::editor {

// float → int64 toward zero; none when not finite or beyond the range.
std::optional<int64_t> truncated(float value);
// "+n" for n ≥ 1, else n as it stands.
std::string signedText(int64_t n);
// The exposure text: the value to one decimal (halves away from zero), "+" when above 0,
// "0" at 0, written as the shortest float text with a decimal point.
std::string exposureText(float value);

// How a slider's value text is written: n = trunc(v × factor / divisor) × step + offset.
enum class ValueForm { plain, signedNumber, percent, exposure, none };

struct SliderSetup {
  float LAdjustments::*field = nullptr;
  float minimum = 0, maximum = 1;
  const char* label = "";
  ValueForm form = ValueForm::plain;
  float factor = 1, divisor = 1;
  int64_t step = 1, offset = 0;

  std::string valueText(float value) const;
};

enum class TrackColours { text, skin, temperature, tint };

struct OneSliderTool {
  const char* id;
  SliderSetup slider;
  bool underlined;
  TrackColours track = TrackColours::text;
};

struct TwoSliderTool {
  const char* id;
  SliderSetup first, second;
  bool underlined;
  TrackColours firstTrack = TrackColours::text, secondTrack = TrackColours::text;
  bool showsMask = false;
};

// Whether the edit moved a tool's watched values off a fresh edit's (exact comparison); none
// for a tool without watched values.
std::optional<bool> toolIsChanged(std::string_view id, const LAdjustments& edit);

// The panel of each configured tool id, exact bytes; null for another id.
const OneSliderTool* oneSliderTool(std::string_view id);
const TwoSliderTool* twoSliderTool(std::string_view id);

// The five texture kinds: their three edit fields and their variant list.
struct TextureKind {
  const char* id;
  int64_t LAdjustments::*variant;
  float LAdjustments::*amount;
  int64_t LAdjustments::*rotation;
  const std::vector<Texture>& (*list)();
  bool isEdge() const { return std::string_view(id) == "Edge"; }
};
const TextureKind* textureKind(std::string_view id);

// The amount text: "n%" of trunc(amount × 100); for the edge inset n = trunc(inset × 10) as
// "-n", or "0".
std::string textureAmountText(const TextureKind& kind, float amount);
// "VARIANT: n" for rotation n − 1.
std::string textureVariantTitle(int64_t rotation);
// The variant control: a quarter of the panel width less 40 points per variant.
double textureControlWidth(double rootWidth, size_t variants);

// The 24 HSL fields, band by band (red … magenta), hue, saturation, lightness in each.
const std::vector<float LAdjustments::*>& hslFields();
const std::vector<std::string>& hslBandNames();

}  // namespace mirvok::editor
