#include "editor/video/GrainOverlayView.h"

#include <algorithm>

#include "editor/video/PanelSegmentedView.h"
#include "editor/video/ToolSliderOverlayView.h"
#include "editor/video/VideoPanelRules.h"

namespace mirvok {
namespace {

using namespace sui;

constexpr double kTopSpace = 20;
constexpr double kSegmentGap = 10;
constexpr double kNarrowRow = 500;
constexpr double kNarrowColorWidth = 150;
constexpr double kValueToSlider = 4;
constexpr double kSliderToHeader = 37;

}  // namespace

std::shared_ptr<FixedHeightLSegmentedControl> FixedHeightLSegmentedControl::make(
    const std::vector<std::string>& items) {
  auto control = std::make_shared<FixedHeightLSegmentedControl>(Key{}, items);
  control->applyStyle();
  return control;
}

cg::Size FixedHeightLSegmentedControl::intrinsicContentSize() const {
  return {noIntrinsicMetric, PanelSegmentedView::kHeight};
}

cg::Size FixedSizeGrainColorSegmentedControl::intrinsicContentSize() const {
  return {noIntrinsicMetric, PanelSegmentedView::kHeight};
}

AnyView GrainSizeSegmentedView::body(Context&) const {
  return PanelSegmentedView{
      [] { return FixedHeightLSegmentedControl::make({"XS", "M", "XL"}); },
      selectedIndex, nullptr, nullptr, kOpenWidth};
}

AnyView GrainColorSegmentedView::body(Context&) const {
  return PanelSegmentedView{[] { return FixedSizeGrainColorSegmentedControl::make(); },
                            selectedIndex, nullptr, nullptr, kOpenWidth};
}

GrainSegmentWidths grainSegmentWidths(double panelWidth) {
  const double available = panelWidth - 2 * toolPanel::kSideInset;
  const double color =
      available < kNarrowRow ? kNarrowColorWidth : (available - kSegmentGap) / 2;
  return {std::max(0.0, available - kSegmentGap - color), color};
}

AnyView GrainOverlayView::body(Context&) const {
  const auto sizeBinding = size;
  const auto colorBinding = color;
  AnyView segments = GeometryReader([sizeBinding, colorBinding](const GeometryProxy& proxy) {
    const GrainSegmentWidths w = grainSegmentWidths(proxy.size().width);
    return HStack(VerticalAlignment::center, kSegmentGap,
                  {AnyView(GrainSizeSegmentedView{sizeBinding})
                       .frame(w.size, PanelSegmentedView::kHeight)
                       .accessibilityIdentifier("grain.size"),
                   AnyView(GrainColorSegmentedView{colorBinding})
                       .frame(w.color, PanelSegmentedView::kHeight)
                       .accessibilityIdentifier("grain.color")})
        .padding(edges::leading, toolPanel::kSideInset);
  });
  AnyView row = toolPanel::valueRow("VISIBILITY", percentText(amount()))
                    .fixedSize(false, true)
                    .frame(FlexibleFrame{.maxWidth = infinity});
  return VStack(HorizontalAlignment::center, 0.0,
                {Spacer().frame(std::nullopt, kTopSpace),
                 segments.frame(std::nullopt, PanelSegmentedView::kHeight), Spacer(0), row,
                 Spacer().frame(std::nullopt, kValueToSlider),
                 toolPanel::plainSlider(amount, 0, 1, 0.01f, 0, "toolPanel.slider")
                     .padding(edges::horizontal, toolPanel::kSideInset),
                 Spacer().frame(std::nullopt, kSliderToHeader),
                 toolPanel::header("Grain", detailsSlug, onOpenDetails, onClose, onDone)
                     .frame(FlexibleFrame{.maxWidth = infinity})
                     .frame(std::nullopt, toolPanel::kHeaderHeight),
                 Spacer().frame(std::nullopt, toolPanel::kBottomInset)})
      .frame(FlexibleFrame{.maxWidth = infinity, .maxHeight = infinity})
      .background(toolPanel::background())
      .accessibilityIdentifier("grain.panel");
}

}  // namespace mirvok
