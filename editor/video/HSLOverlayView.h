#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/Image.h"
#include "ui/LSlider.h"

namespace mirvok {

class VideoEditState;

// The look of one HSL band: its swatch and the three slider tracks. Bands outside 0 … 7 get a
// gray swatch and dark gray tracks.
struct HSLBandColors {
  ui::Color swatch;
  GradientColors hue, saturation, lightness;
};
HSLBandColors hslBandColors(int64_t band);

// The HSL panel: eight band swatches and the HUE, SATURATION and LIGHTNESS sliders of the
// selected band, over the header. It edits the state's live values; Close and Done are the
// caller's.
struct HSLOverlayView {
  std::shared_ptr<VideoEditState> state;
  std::function<void()> onClose;
  std::function<void()> onDone;

  static constexpr double kSwatchSide = 32;
  static constexpr double kSwatchSpacing = 12;
  sui::AnyView body(sui::Context& ctx) const;
};

// The Skin tone slider's picture: the yellow ball over the red one at alpha value × 33 + 0.5
// (not clamped); an empty picture when a ball is missing or the render fails.
std::shared_ptr<const ui::Image> skinToneBallImage(float value);

}  // namespace mirvok
