/*
 * Lays out the colour tone panel, where the chosen tone decides whether the intensity slider can
 * be used. Both controls write straight to the caller's bindings.
 */
#include "editor/video/ColorToneOverlayView.h"

#include "editor/video/PanelSegmentedView.h"
#include "editor/video/ToolSliderOverlayView.h"
#include "editor/video/VideoPanelRules.h"

namespace mirvok {
namespace {

using namespace sui;

constexpr float kFullIntensity = 1.0f;

}  // namespace

cg::Size FixedHeightColorToneSegmentedControl::intrinsicContentSize() const {
  return {noIntrinsicMetric, PanelSegmentedView::kHeight};
}

// With no conversion functions the segment index is stored as the tone id unchanged, so the order
// of the pictures must match the ids.
AnyView ColorToneSegmentedView::body(Context&) const {
  return PanelSegmentedView{[] { return FixedHeightColorToneSegmentedControl::make(); },
                            selectedIndex, nullptr, nullptr, std::nullopt};
}

AnyView ColorToneOverlayView::body(Context&) const {
  // Segment 0 means no tone. Choosing it dims and disables the slider but leaves the intensity
  // value alone, so the next tone starts from it.
  const bool chosen = toneID() != 0;
  return toolPanel::segmentedPanel(
      {AnyView(ColorToneSegmentedView{toneID})
           .frame(FlexibleFrame{.maxWidth = infinity})
           .accessibilityIdentifier("colorTone.tones")
           .padding(edges::horizontal, toolPanel::kSideInset),
       "VISIBILITY", percentText(intensity()),
       toolPanel::plainSlider(intensity, 0, 1, 0.01f, kFullIntensity, "toolPanel.slider")
           .opacity(chosen ? 1.0 : kDimmedOpacity)
           .disabled(!chosen),
       "Color Tone", detailsSlug, onOpenDetails, onClose, onDone, std::nullopt},
      "colorTone.panel");
}

}  // namespace mirvok
