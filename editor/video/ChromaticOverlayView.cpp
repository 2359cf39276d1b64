#include "editor/video/ChromaticOverlayView.h"

#include <algorithm>

#include "editor/video/PanelSegmentedView.h"
#include "editor/video/ToolSliderOverlayView.h"
#include "editor/video/VideoPanelRules.h"

namespace mirvok {
namespace {

using namespace sui;

constexpr double kTopSpace = 20;
constexpr double kValueToSlider = 4;
constexpr double kSliderToHeader = 37;
constexpr int64_t kLastSegment = 2;

}  // namespace

cg::Size FixedFullWidthChromaticIDSegmentedControl::intrinsicContentSize() const {
  return {noIntrinsicMetric, PanelSegmentedView::kHeight};
}

int64_t chromaticSegment(int64_t styleID) {
  return std::clamp<int64_t>(styleID - 1, 0, kLastSegment);
}

AnyView ChromaticIDSegmentedView::body(Context&) const {
  return PanelSegmentedView{[] { return FixedFullWidthChromaticIDSegmentedControl::make(); },
                            selectedIndex, chromaticSegment,
                            [](int64_t segment) { return segment + 1; }, std::nullopt};
}

AnyView ChromaticOverlayView::body(Context&) const {
  const auto style = chromaticID;
  AnyView segments = GeometryReader([style](const GeometryProxy& proxy) {
    const double width = std::max(0.0, proxy.size().width - 2 * toolPanel::kSideInset);
    return AnyView(ChromaticIDSegmentedView{style})
        .frame(width, PanelSegmentedView::kHeight)
        .accessibilityIdentifier("chromatic.style")
        .padding(edges::leading, toolPanel::kSideInset);
  });
  AnyView row = toolPanel::valueRow("AMOUNT", chromaticAmountText(amount()))
                    .fixedSize(false, true)
                    .frame(FlexibleFrame{.maxWidth = infinity});
  return VStack(HorizontalAlignment::center, 0.0,
                {Spacer().frame(std::nullopt, kTopSpace),
                 segments.frame(std::nullopt, PanelSegmentedView::kHeight), Spacer(0), row,
                 Spacer().frame(std::nullopt, kValueToSlider),
                 toolPanel::plainSlider(amount, 0, 100, 1, 0, "toolPanel.slider")
                     .padding(edges::horizontal, toolPanel::kSideInset),
                 Spacer().frame(std::nullopt, kSliderToHeader),
                 toolPanel::header("Chromatic", detailsSlug, onOpenDetails, onClose, onDone)
                     .frame(FlexibleFrame{.maxWidth = infinity})
                     .frame(std::nullopt, toolPanel::kHeaderHeight),
                 Spacer().frame(std::nullopt, toolPanel::kBottomInset)})
      .frame(FlexibleFrame{.maxWidth = infinity, .maxHeight = infinity})
      .background(toolPanel::background())
      .accessibilityIdentifier("chromatic.panel");
}

}  // namespace mirvok
