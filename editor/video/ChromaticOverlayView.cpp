/*
 * Builds the chromatic aberration panel from two bindings and hands the assembled parts to the
 * shared segmented panel layout. The style binding holds ids that start at 1 while the control
 * counts segments from 0, so the conversion happens on the way in and out of the segmented view.
 */
#include "editor/video/ChromaticOverlayView.h"

#include <algorithm>

#include "editor/video/PanelSegmentedView.h"
#include "editor/video/ToolSliderOverlayView.h"
#include "editor/video/VideoPanelRules.h"

namespace mirvok {
namespace {

using namespace sui;

constexpr int64_t kLastSegment = 2;

}  // namespace

cg::Size FixedFullWidthChromaticIDSegmentedControl::intrinsicContentSize() const {
  return {noIntrinsicMetric, PanelSegmentedView::kHeight};
}

int64_t chromaticSegment(int64_t styleID) {
  // Ids 1, 2 and 3 give segments 0, 1 and 2; id 0 also gives 0, and id 7 gives 2.
  return std::clamp<int64_t>(styleID - 1, 0, kLastSegment);
}

// An id outside the range is only shown clamped: the binding keeps it until a segment is chosen,
// which writes segment + 1.
AnyView ChromaticIDSegmentedView::body(Context&) const {
  return PanelSegmentedView{[] { return FixedFullWidthChromaticIDSegmentedControl::make(); },
                            selectedIndex, chromaticSegment,
                            [](int64_t segment) { return segment + 1; }, std::nullopt};
}

AnyView ChromaticOverlayView::body(Context&) const {
  const auto style = chromaticID;
  AnyView segments = GeometryReader([style](const GeometryProxy& proxy) {
    // The clamp keeps the frame's width from going negative while the proposed width is smaller
    // than both insets.
    const double width = std::max(0.0, proxy.size().width - 2 * toolPanel::kSideInset);
    return AnyView(ChromaticIDSegmentedView{style})
        .frame(width, PanelSegmentedView::kHeight)
        .accessibilityIdentifier("chromatic.style")
        .padding(edges::leading, toolPanel::kSideInset);
  });
  return toolPanel::segmentedPanel(
      {segments, "AMOUNT", chromaticAmountText(amount()),
       toolPanel::plainSlider(amount, 0, 100, 1, 0, "toolPanel.slider"), "Chromatic", detailsSlug,
       onOpenDetails, onClose, onDone},
      "chromatic.panel");
}

}  // namespace mirvok
