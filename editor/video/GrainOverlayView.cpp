/*
 * Assembles the grain panel: two segmented controls side by side over one slider, each bound to a
 * value of the caller. The width of the segment row is known only at layout time, so a geometry
 * reader measures it and a plain function splits it between the two controls.
 */
#include "editor/video/GrainOverlayView.h"

#include <algorithm>

#include "editor/video/PanelSegmentedView.h"
#include "editor/video/ToolSliderOverlayView.h"
#include "editor/video/VideoPanelRules.h"

namespace mirvok {
namespace {

using namespace sui;

constexpr double kSegmentGap = 10;
constexpr double kNarrowRow = 500;
constexpr double kNarrowColorWidth = 150;

}  // namespace

// The titles are a constructor argument here, so the control is built and styled in this function
// instead of through makeConfigured.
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
  // The open width applies only when the layout proposes no width; inside the grain panel the
  // fixed frame decides.
  return PanelSegmentedView{
      [] { return FixedHeightLSegmentedControl::make({"XS", "M", "XL"}); },
      selectedIndex, nullptr, nullptr, kOpenWidth};
}

AnyView GrainColorSegmentedView::body(Context&) const {
  return PanelSegmentedView{[] { return FixedSizeGrainColorSegmentedControl::make(); },
                            selectedIndex, nullptr, nullptr, kOpenWidth};
}

// With insets of 20, a panel of 400 leaves 360: colour gets 150 and size 200. At 540 the row is
// exactly 500 and both get 245. At 150 the row is 110, so size would be −50 and becomes 0 while
// colour keeps 150.
GrainSegmentWidths grainSegmentWidths(double panelWidth) {
  const double available = panelWidth - 2 * toolPanel::kSideInset;
  const double color =
      available < kNarrowRow ? kNarrowColorWidth : (available - kSegmentGap) / 2;
  return {std::max(0.0, available - kSegmentGap - color), color};
}

AnyView GrainOverlayView::body(Context&) const {
  // The geometry closure captures copies of the bindings, so it does not depend on this view value
  // still existing when layout runs it.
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
  return toolPanel::segmentedPanel(
      {segments, "VISIBILITY", percentText(amount()),
       toolPanel::plainSlider(amount, 0, 1, 0.01f, 0, "toolPanel.slider"), "Grain", detailsSlug,
       onOpenDetails, onClose, onDone},
      "grain.panel");
}

}  // namespace mirvok
