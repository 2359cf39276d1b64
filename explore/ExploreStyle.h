#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "platform/swiftui/AnyView.h"
#include "platform/swiftui/Controls.h"
#include "platform/swiftui/Shapes.h"
#include "platform/uikit/Image.h"

namespace mirvok {

// A button style that draws the label as it is, pressed or not.
class NoTapEffectButtonStyle final : public sui::ButtonStyle {
 public:
  static std::shared_ptr<const sui::ButtonStyle> shared();
  sui::AnyView makeBody(const sui::ButtonStyleConfiguration& configuration) const override {
    return configuration.label;
  }
};

// The explore screen's colours, from the bundle with the system's fallbacks.
namespace exploreColor {
ui::Color background();  // "ColorBackground", white
ui::Color text();        // "ColorText", black
ui::Color midGray();     // "ColorMidGray", system gray
ui::Color muted();       // "ColorMuted", system gray
ui::Color neon();        // "ColorNEON", system yellow
ui::Color border();      // "ColorBorder", black
ui::Color button();      // "ColorButton", black
ui::Color buttonText();  // "ColorButtonText", white
}  // namespace exploreColor

// Text in a bundle font by PostScript name.
sui::AnyView styledText(std::string text, const std::string& font, double size, ui::Color color);
// A 10-point muted caption.
sui::AnyView mutedCaptionText(std::string text);
// The outlined tag chip: the label upper-cased, 12-point light, a 1-point inner border.
sui::AnyView tagChipLabel(const std::string& label);
// The filter and search marks: template images in the text colour, 24 and 22 points square.
// The widest width a page's measured bar reports.
struct PageWidthKey {
  using Value = double;
  static Value defaultValue() { return 0; }
  static void reduce(Value& into, const Value& next) { into = std::max(into, next); }
};

sui::AnyView FilterGlyph();
sui::AnyView SearchGlyph();
// A picture filling its frame (aspect fill, clipped); nothing drawn without one.
sui::AnyView pictureView(std::shared_ptr<const ui::Image> image);

}  // namespace mirvok
