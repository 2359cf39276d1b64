#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/swiftui/Binding.h"
#include "platform/uikit/Image.h"
#include "render/video/VideoEditState.h"
#include "ui/LSlider.h"

namespace mirvok {

// Value texts of the video editor's panels. Halves round away from zero; "+n" only for n ≥ 1.
std::string exposureText(float x);                      // 0.5 → "+0.5", 2 → "+2.0", 0 → "0"
std::string contrastText(float x);                      // 1.05 → "+50"
std::string signedPointsText(float x, int64_t offset);  // offset 100: 0.4 → "-60"
std::string signedTenthsText(float x);                  // 2.5 → "+25"
std::string resolutionText(float x);                    // 3 → "576p", else "OFF"
std::string percentText(float x);                       // 0.5 → "50%"
std::string frameRateText(float x);                     // 5 → "8", else "OFF"
std::string kelvinText(float x);                        // 6549 → "6500"
std::string tintText(float x);                          // -7.9 → "-7"
std::string wholeNumberText(float x);                   // 25.9 → "25"
std::string emptyText(float x);                         // always ""
std::string chromaticAmountText(float x);               // 0.5 → "+1", 0.4 → "0"
std::string hueText(float x);                           // 0.05 → "+1", 7 → "+70"
std::string offsetText(float x);                        // 101 → "+1", 99.5 → "-1"

// UIKit's fixed colours that the panels' tracks use, and a system colour by name.
namespace fixedColor {
constexpr ui::Color darkGray{1.0 / 3, 1.0 / 3, 1.0 / 3};
constexpr ui::Color red{1, 0, 0}, orange{1, 0.5, 0}, yellow{1, 1, 0}, green{0, 1, 0};
constexpr ui::Color blue{0, 0, 1}, magenta{1, 0, 1}, white{1, 1, 1};
}  // namespace fixedColor
ui::Color systemColor(std::string_view name);

// One slider of a tool panel: caption, range, neutral value (reset and landing haptic), snapping
// step, value text, an optional gradient track and an optional picture shown for the value
// instead of the text.
struct ToolSliderConfig {
  std::string label;
  float minimum = 0, maximum = 1;
  float defaultValue = 0;
  float step = 0.01f;
  std::function<std::string(float)> format;
  std::optional<GradientColors> gradientColors;
  std::function<std::shared_ptr<const ui::Image>(float)> valueIndicator;
};

// The landing haptic: one medium impact when a move arrives on the default from elsewhere.
void sliderMoved(float before, float now, float defaultValue);
// The double tap: one medium impact when the value is away from the default, then the default.
void resetSlider(const sui::Binding<float>& value, float defaultValue);

// A slider of the slider slot on its edit value, with the value's committed and start fields.
struct VideoToolSlider {
  sui::Published<float> VideoEditState::*value = nullptr;
  float VideoEditState::*current = nullptr;
  float VideoEditState::*start = nullptr;
  ToolSliderConfig config;
};

enum class VideoToolPanelKind { oneSlider, twoSliders, hsl, colorTone };

// What the slider slot shows for a tool id.
struct VideoToolPanelDescription {
  VideoToolPanelKind kind = VideoToolPanelKind::oneSlider;
  std::string title;
  std::vector<VideoToolSlider> sliders;  // one or two; none for HSL and colour tone
  std::optional<std::string> detailsSlug;
};

// The panel of an `activeSliderToolId`, matched exactly; none for any other id.
std::optional<VideoToolPanelDescription> videoToolPanelDescription(const std::string& toolId);

// The 24 HSL values, band by band (Red … Magenta), each hue, saturation, lightness.
struct VideoHSLField {
  sui::Published<float> VideoEditState::*live = nullptr;
  float VideoEditState::*current = nullptr;
  float VideoEditState::*start = nullptr;
  float neutral = 0;
};
constexpr int64_t kHSLBandCount = 8;
const std::array<VideoHSLField, 24>& videoHSLFields();
// A band's value (component 0 hue, 1 saturation, 2 lightness); 0 outside the eight bands.
float hslValue(const VideoEditState& state, int64_t band, int component);
// Writes a band's value; nothing outside the eight bands.
void setHSLValue(VideoEditState& state, int64_t band, int component, float value);

// The panels of the bottom area, in stacking order.
enum class VideoPanel {
  intensity, grain, chromatic, slider, trim, edges, archive, distortion, display
};
bool isVideoPanelOpen(const VideoEditState& state, VideoPanel panel);
// Close: the start values back (the confirmed intensity for the look), then the panel hides.
void closeVideoPanel(VideoEditState& state, VideoPanel panel);
// Done: the live values become the confirmed ones, then the panel hides.
void finishVideoPanel(VideoEditState& state, VideoPanel panel);

// Heights of the bottom area.
constexpr double kVideoTabBarHeight = 60;
bool isAnyPanelVisible(const VideoEditState& state);
// The panels that need the taller bottom area.
bool isTallPanelVisible(const VideoEditState& state);
double videoTabPageHeight(bool useNewEditsTab, VideoEditTab displayedTab, double bottomInset);
// 320 with HSL open, 220 with a tall panel, else the tab area's height.
double videoBottomAreaHeight(const VideoEditState& state, double tabPageHeight);
// The key of the bottom area's height animation: 320, 220 or 0.
double videoPanelHeight(const VideoEditState& state);

}  // namespace mirvok
