#include "editor/video/ColorToneOverlayView.h"

#include "editor/video/PanelSegmentedView.h"
#include "editor/video/ToolSliderOverlayView.h"
#include "editor/video/VideoPanelRules.h"

namespace mirvok {
namespace {

using namespace sui;

constexpr double kTopSpace = 20;
constexpr double kValueToSlider = 4;
constexpr double kSliderToHeader = 37;
constexpr float kFullIntensity = 1.0f;

}  // namespace

cg::Size FixedHeightColorToneSegmentedControl::intrinsicContentSize() const {
  return {noIntrinsicMetric, PanelSegmentedView::kHeight};
}

AnyView ColorToneSegmentedView::body(Context&) const {
  return PanelSegmentedView{[] { return FixedHeightColorToneSegmentedControl::make(); },
                            selectedIndex, nullptr, nullptr, std::nullopt};
}

AnyView ColorToneOverlayView::body(Context&) const {
  const bool chosen = toneID() != 0;
  AnyView row = toolPanel::valueRow("VISIBILITY", percentText(intensity()))
                    .fixedSize(false, true)
                    .frame(FlexibleFrame{.maxWidth = infinity});
  return VStack(HorizontalAlignment::center, 0.0,
                {Spacer().frame(std::nullopt, kTopSpace),
                 AnyView(ColorToneSegmentedView{toneID})
                     .frame(FlexibleFrame{.maxWidth = infinity})
                     .frame(std::nullopt, PanelSegmentedView::kHeight)
                     .accessibilityIdentifier("colorTone.tones")
                     .padding(edges::horizontal, toolPanel::kSideInset),
                 Spacer(), row, Spacer().frame(std::nullopt, kValueToSlider),
                 toolPanel::plainSlider(intensity, 0, 1, 0.01f, kFullIntensity,
                                        "toolPanel.slider")
                     .padding(edges::horizontal, toolPanel::kSideInset)
                     .opacity(chosen ? 1.0 : kDimmedOpacity)
                     .disabled(!chosen),
                 Spacer().frame(std::nullopt, kSliderToHeader),
                 toolPanel::header("Color Tone", detailsSlug, onOpenDetails, onClose, onDone)
                     .frame(FlexibleFrame{.maxWidth = infinity})
                     .frame(std::nullopt, toolPanel::kHeaderHeight),
                 Spacer().frame(std::nullopt, toolPanel::kBottomInset)})
      .frame(FlexibleFrame{.maxWidth = infinity, .maxHeight = infinity})
      .background(toolPanel::background())
      .accessibilityIdentifier("colorTone.panel");
}

}  // namespace mirvok
