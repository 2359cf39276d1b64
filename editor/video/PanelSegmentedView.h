#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/swiftui/Binding.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/SegmentedControl.h"

namespace mirvok {

// A panel's segmented control bound to a number: made once in the light appearance (kept in
// dark mode too) and clipped, its selection following the binding without an event, and a
// user's choice written back. `segmentOf` and `valueOf` map between the two where they differ.
struct PanelSegmentedView {
  std::function<std::shared_ptr<ui::SegmentedControl>()> makeControl;
  sui::Binding<int64_t> value;
  std::function<int64_t(int64_t)> segmentOf;  // none: the value is the segment
  std::function<int64_t(int64_t)> valueOf;    // none: the segment is the value
  // The width it answers when none is offered; none: the control's own sizing.
  std::optional<double> openWidth;

  static constexpr double kHeight = 24;
  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
