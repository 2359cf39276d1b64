#pragma once

#include <cstdint>
#include <optional>

#include "editor/photo/EditorValueTypes.h"
#include "platform/graphics/Geometry.h"
#include "platform/uikit/EdgeInsets.h"

namespace mirvok::editor {

// The constants of the editor's responsive layout and the sizes of its collection views, as
// plain functions of the sizes they depend on.

// The collection views are told apart by tag.
constexpr int64_t kMenuTag = 1;
constexpr int64_t kTextListTag = 2;
constexpr int64_t kTextureTag = 3;
constexpr int64_t kLookStripTag = 0;

// Screens at least this wide take the wide top bar and text gaps.
constexpr double kWideLayoutWidth = 600;

struct TopBarMetrics {
  double height = 60;
  double side = 20;       // leading and trailing margins of the bar's buttons
  double buttonTop = 10;  // the buttons' top inside the bar
  friend bool operator==(const TopBarMetrics&, const TopBarMetrics&) = default;
};
TopBarMetrics topBarMetrics(double rootWidth);
// The gap between the text settings' columns.
double textSettingsGap(double rootWidth);
// The width of the grain panel's colour control for a panel `panelWidth` wide.
double grainColorWidth(double panelWidth);
// Whether a constant moves enough to be written again.
bool constantChanged(double current, double target, double tolerance);

// The bottom panel area while the EDITS tab host is installed: its height, and how far its
// bottom edge sits below the safe area (over a home indicator in the EDITS menu).
struct BottomPanelArea {
  double height = 0;
  double belowSafeArea = 0;
  bool operator==(const BottomPanelArea&) const = default;
};
BottomPanelArea editsHostPanelArea(bool editsMenu, double bottomSafeInset);

// Where the zoomed preview's frame goes so that a picture smaller than the scroll view stays
// centred in it.
cg::Point centeredPreviewOrigin(const cg::Rect& scrollBounds, const cg::Rect& imageFrame);

// Flow-layout answers by collection tag.
cg::Size itemSize(int64_t tag, TextPanelMode textMode, double rootWidth);
cg::Size headerSize(int64_t tag, int64_t section, double boundsHeight);
// The layout's own inset, with the text list's cells centred vertically.
ui::EdgeInsets sectionInset(int64_t tag, const ui::EdgeInsets& layoutInset, double boundsHeight);
double minimumLineSpacing(int64_t tag);

// The stack sheet: the height it asks for, and the height it gets inside a maximum detent
// height less the top margin.
constexpr double kStackRowHeight = 74;
double stackSheetWantedHeight(int64_t rows);
double stackSheetHeight(int64_t rows, double maximumDetentHeight, double topMargin);

// "75%" for 0.75: the whole part of value × 100; none when that is not a finite int64.
std::optional<std::string> percentText(float value);

}  // namespace mirvok::editor
