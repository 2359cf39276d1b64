#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/swiftui/Binding.h"
#include "platform/swiftui/SwiftUI.h"
#include "ui/LSegmentedControl.h"

namespace mirvok {

// The chromatic style pictures, 24 high with no width of their own.
class FixedFullWidthChromaticIDSegmentedControl final : public ChromaticIDSegmentedControl {
 public:
  using ChromaticIDSegmentedControl::ChromaticIDSegmentedControl;
  static std::shared_ptr<FixedFullWidthChromaticIDSegmentedControl> make(
      const cg::Rect& frame = {}) {
    return makeConfigured<FixedFullWidthChromaticIDSegmentedControl>(frame);
  }
  cg::Size intrinsicContentSize() const override;
};

// The segment that shows a style id (1 … 3): the nearest one for ids outside.
int64_t chromaticSegment(int64_t styleID);

// The three style pictures bound to the style id (not the segment index).
struct ChromaticIDSegmentedView {
  sui::Binding<int64_t> selectedIndex;
  sui::AnyView body(sui::Context& ctx) const;
};

// The chromatic aberration panel: style segments, the AMOUNT slider (0 … 100) and the header.
// It only edits its bindings; Close and Done are the caller's.
struct ChromaticOverlayView {
  sui::Binding<float> amount;
  sui::Binding<int64_t> chromaticID;
  std::function<void()> onClose;
  std::function<void()> onDone;
  std::optional<std::string> detailsSlug;
  std::function<void(const std::string&)> onOpenDetails;

  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
