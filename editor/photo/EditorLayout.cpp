/*
 * Answers the editor's layout questions as plain functions of the widths, insets, row counts and
 * collection tags passed in. Nothing here keeps state, so calls may come in any order and equal
 * arguments give equal results. The collection view functions pick their numbers by tag, and a tag
 * they don't list gets the look strip's values. The stack sheet's final height starts from its
 * wanted height and then applies the cap.
 */
#include "editor/photo/EditorLayout.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace mirvok::editor {
namespace {
constexpr double kTopBarHeight = 60, kTopBarWideExtra = 20;
constexpr double kTopBarSide = 20, kTopBarSideWide = 40;
constexpr double kTopBarButtonTop = 10, kTopBarButtonTopWide = 20;
constexpr double kTextGapWide = 28;
constexpr double kGrainColorNarrow = 150;
constexpr double kTextCellHeight = 48;
constexpr double kLookHeaderWidth = 14;
constexpr double kStackSheetChrome = 80 + 76;
constexpr double kStackSheetMinimum = 340;
// The EDITS tab's chips, cards and explore entry; a panel of another menu under the host.
constexpr double kEditsTabHeight = 180, kEditsTabHeightOverIndicator = 178;
constexpr double kHostedPanelHeight = 120;
constexpr double kEditsTabMaxDrop = 4;
}  // namespace

TopBarMetrics topBarMetrics(double rootWidth) {
  const bool wide = rootWidth >= kWideLayoutWidth;
  return {kTopBarHeight + (wide ? kTopBarWideExtra : 0), wide ? kTopBarSideWide : kTopBarSide,
          wide ? kTopBarButtonTopWide : kTopBarButtonTop};
}

double textSettingsGap(double rootWidth) { return rootWidth >= kWideLayoutWidth ? kTextGapWide : 0; }

double grainColorWidth(double panelWidth) {
  // Two halves of what is left after 50 points, once the panel less 40 reaches 500. A panel of 540
  // gives (540 - 50) / 2 = 245, while 539 falls back to 150.
  return panelWidth - 40 >= 500 ? (panelWidth - 50) / 2 : kGrainColorNarrow;
}

bool constantChanged(double current, double target, double tolerance) {
  // Strictly greater, so a move of exactly the tolerance counts as unchanged.
  return std::abs(current - target) > tolerance;
}

BottomPanelArea editsHostPanelArea(bool editsMenu, double bottomSafeInset) {
  if (!editsMenu) return {kHostedPanelHeight, 0};
  // An inset of 34 gives a height of 178 sitting 4 lower, an inset of 2 sits 2 lower, and zero or
  // a negative inset gives 180 with no drop.
  return {bottomSafeInset > 0 ? kEditsTabHeightOverIndicator : kEditsTabHeight,
          std::min(std::max(bottomSafeInset, 0.0), kEditsTabMaxDrop)};
}

cg::Point centeredPreviewOrigin(const cg::Rect& scrollBounds, const cg::Rect& imageFrame) {
  const double bw = scrollBounds.width(), bh = scrollBounds.height();
  const double fw = imageFrame.width(), fh = imageFrame.height();
  // Each axis is decided alone. A 300 wide frame in a 390 wide view starts at 45, and an axis the
  // picture fills or exceeds stays at 0 rather than going negative.
  return {fw < bw ? (bw - fw) / 2 : 0, fh < bh ? (bh - fh) / 2 : 0};
}

cg::Size itemSize(int64_t tag, TextPanelMode textMode, double rootWidth) {
  switch (tag) {
    case kMenuTag:
      return {86, 60};
    case kTextListTag:
      return {textMode == TextPanelMode::overview ? 120.0 : 68.0, kTextCellHeight};
    case kTextureTag:
      return {(rootWidth - 40) / 4, 48};
    default:
      return {68, 84};
  }
}

cg::Size headerSize(int64_t tag, int64_t section, double boundsHeight) {
  if (tag == kMenuTag || tag == kTextListTag || tag == kTextureTag) return {0, boundsHeight};
  return {section == 0 ? 0 : kLookHeaderWidth, boundsHeight};
}

ui::EdgeInsets sectionInset(int64_t tag, const ui::EdgeInsets& layoutInset, double boundsHeight) {
  ui::EdgeInsets inset = layoutInset;
  if (tag == kTextListTag) {
    // Rounding down keeps the inset whole, and the lower bound of 0 covers bounds shorter than a
    // cell.
    const double v = std::max(std::floor((boundsHeight - kTextCellHeight) / 2), 0.0);
    inset.top = inset.bottom = v;
  }
  return inset;
}

double minimumLineSpacing(int64_t tag) {
  switch (tag) {
    case kMenuTag:
    case kTextureTag:
      return 0;
    case kTextListTag:
      return 12;
    default:
      return 6;
  }
}

double stackSheetWantedHeight(int64_t rows) {
  return std::max(kStackRowHeight * double(rows) + kStackSheetChrome, kStackSheetMinimum);
}

double stackSheetHeight(int64_t rows, double maximumDetentHeight, double topMargin) {
  // The cap is applied last and so wins over the minimum: a detent of 300 less a margin of 60
  // gives 240, even though the sheet asks for at least 340.
  return std::min(stackSheetWantedHeight(rows), maximumDetentHeight - topMargin);
}

std::optional<std::string> percentText(float value) {
  const float product = value * 100.0f;
  // The product is tested, not the value, because a finite value can overflow to infinity when
  // multiplied. The test must come before the cast, as converting NaN or an out-of-range float to
  // int64_t is undefined behaviour.
  if (!std::isfinite(product) || product >= 9.2233715e18f || product <= -9.2233715e18f)
    return std::nullopt;
  return std::to_string(int64_t(product)) + "%";
}

}  // namespace mirvok::editor
