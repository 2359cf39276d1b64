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

// The five tone pictures (none and four tones; the segment is the tone id), 24 high with no
// width of their own.
class FixedHeightColorToneSegmentedControl final : public ColorToneSegmentedControl {
 public:
  using ColorToneSegmentedControl::ColorToneSegmentedControl;
  static std::shared_ptr<FixedHeightColorToneSegmentedControl> make(const cg::Rect& frame = {}) {
    return makeConfigured<FixedHeightColorToneSegmentedControl>(frame);
  }
  cg::Size intrinsicContentSize() const override;
};

struct ColorToneSegmentedView {
  sui::Binding<int64_t> selectedIndex;
  sui::AnyView body(sui::Context& ctx) const;
};

// The colour tone panel: the tone segments, the VISIBILITY slider (dimmed and ignoring touches
// while no tone is chosen) and the header. It only edits its bindings.
struct ColorToneOverlayView {
  sui::Binding<int64_t> toneID;
  sui::Binding<float> intensity;
  std::function<void()> onClose;
  std::function<void()> onDone;
  std::optional<std::string> detailsSlug;
  std::function<void(const std::string&)> onOpenDetails;

  static constexpr double kDimmedOpacity = 0.3;
  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
