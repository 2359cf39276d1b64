#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/swiftui/Binding.h"
#include "platform/swiftui/SwiftUI.h"
#include "ui/LSegmentedControl.h"

namespace mirvok {

// The text segments of the grain size, 24 high with no width of their own.
class FixedHeightLSegmentedControl final : public LSegmentedControl {
 public:
  FixedHeightLSegmentedControl(Key key, const std::vector<std::string>& items)
      : LSegmentedControl(key, items) {}
  static std::shared_ptr<FixedHeightLSegmentedControl> make(const std::vector<std::string>& items);
  cg::Size intrinsicContentSize() const override;
};

// The grain colour pictures, 24 high with no width of their own.
class FixedSizeGrainColorSegmentedControl final : public GrainColorSegmentedControl {
 public:
  using GrainColorSegmentedControl::GrainColorSegmentedControl;
  static std::shared_ptr<FixedSizeGrainColorSegmentedControl> make(const cg::Rect& frame = {}) {
    return makeConfigured<FixedSizeGrainColorSegmentedControl>(frame);
  }
  cg::Size intrinsicContentSize() const override;
};

// "XS", "M", "XL" bound to the grain size.
struct GrainSizeSegmentedView {
  sui::Binding<int64_t> selectedIndex;
  static constexpr double kOpenWidth = 200;
  sui::AnyView body(sui::Context& ctx) const;
};

// The three colour pictures bound to the grain colour mode.
struct GrainColorSegmentedView {
  sui::Binding<int64_t> selectedIndex;
  static constexpr double kOpenWidth = 150;
  sui::AnyView body(sui::Context& ctx) const;
};

// How the segment row shares the panel's width W: the colour segments 150 wide until the row
// (W − 40) reaches 500, then half of it less the gap; the size segments the rest, never
// negative.
struct GrainSegmentWidths {
  double size = 0, color = 0;
};
GrainSegmentWidths grainSegmentWidths(double panelWidth);

// The grain panel: size and colour segments, the VISIBILITY slider and the header. It only
// edits its bindings; Close and Done are the caller's.
struct GrainOverlayView {
  sui::Binding<float> amount;
  sui::Binding<int64_t> size;
  sui::Binding<int64_t> color;
  std::function<void()> onClose;
  std::function<void()> onDone;
  std::optional<std::string> detailsSlug;
  std::function<void(const std::string&)> onOpenDetails;

  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
