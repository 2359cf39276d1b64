#pragma once

#include <functional>
#include <optional>
#include <string>

#include "editor/video/VideoPanelRules.h"
#include "platform/swiftui/Binding.h"
#include "platform/swiftui/SwiftUI.h"

namespace mirvok {

// The pieces the video editor's bottom panels share: the background, the header (title with
// its help link, cross and check) and a captioned slider.
namespace toolPanel {
constexpr double kSideInset = 20;
constexpr double kButtonSide = 34;
constexpr double kHeaderHeight = 34;
constexpr double kBottomInset = 10;

// "ColorBackground" (white without the asset) reaching under every safe-area edge.
sui::AnyView background();
// Identified "toolPanel.title", "toolPanel.close" and "toolPanel.done".
sui::AnyView header(const std::string& title, const std::optional<std::string>& detailsSlug,
                    const std::function<void(const std::string&)>& onOpenDetails,
                    const std::function<void()>& onClose, const std::function<void()>& onDone);
// The colour of a value's text: "ColorMuted", which reads 4.5:1 on the panels in light and dark.
ui::Color valueColor();
// The caption and the value's text in the value colour, 4 apart; `suffix` names their identifiers
// ("toolPanel.label<suffix>", "toolPanel.value<suffix>").
sui::AnyView valueRow(const std::string& label, const std::string& value,
                      const std::string& suffix = "");
// The slider of a configuration with its landing haptic and its reset on a double tap.
sui::AnyView slider(const sui::Binding<float>& value, const ToolSliderConfig& config,
                    const std::string& identifier);
// A slider without haptics whose double tap sets `resetValue`.
sui::AnyView plainSlider(const sui::Binding<float>& value, float minimum, float maximum,
                         float step, float resetValue, const std::string& identifier);

// A panel of segments over one slider, top down: the segments (24 high, 20 under the top),
// the value row pushed down to 4 over the slider, the slider inset at the sides, the header 37
// under it and 10 over the bottom; it fills what it is offered.
struct SegmentedPanel {
  sui::AnyView segments;
  std::string caption;
  std::string value;
  sui::AnyView slider;
  std::string title;
  std::optional<std::string> detailsSlug;
  std::function<void(const std::string&)> onOpenDetails;
  std::function<void()> onClose;
  std::function<void()> onDone;
  // The least room between the segments and the value row; none: the spacer's own.
  std::optional<double> minimumGap = 0;
};
sui::AnyView segmentedPanel(const SegmentedPanel& panel, const std::string& identifier);
}  // namespace toolPanel

// The panel of a tool that edits one number: the value row, the slider and the header, 180
// high. It only edits its binding; Close and Done are the caller's.
struct ToolSliderOverlayView {
  sui::Binding<float> value;
  std::string title;
  ToolSliderConfig config;
  std::function<void()> onClose;
  std::function<void()> onDone;
  std::optional<std::string> detailsSlug;
  std::function<void(const std::string&)> onOpenDetails;

  static constexpr double kHeight = 180;
  static constexpr double kIndicatorSide = 10;
  sui::AnyView body(sui::Context& ctx) const;
};

// The panel of a tool that edits two numbers, each with its own slider; it takes the height it
// is offered and keeps its content at the bottom. The configurations' value pictures are not
// shown here.
struct ToolTwoSliderOverlayView {
  sui::Binding<float> value1;
  sui::Binding<float> value2;
  std::string title;
  ToolSliderConfig config1;
  ToolSliderConfig config2;
  std::function<void()> onClose;
  std::function<void()> onDone;
  std::optional<std::string> detailsSlug;
  std::function<void(const std::string&)> onOpenDetails;

  static constexpr double kSliderGap = 15.5;
  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
