#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Path.h"
#include "platform/swiftui/List.h"
#include "platform/swiftui/Shapes.h"
#include "platform/uikit/Image.h"

namespace mirvok {

// The line glyphs of the manage-collections screen, each drawn on a square grid scaled by the
// rectangle's width and offset from its origin, with fixed stroke parameters.
struct StrokedGlyph {
  double grid = 16;
  double strokeWidth = 1;  // in grid units
  sui::LineCap cap = sui::LineCap::butt;
  cg::Path (*path)(const cg::Rect&) = nullptr;

  // The glyph stroked in "ColorText" (black without it) at a side of `size` points.
  sui::AnyView stroked(double size) const;
};
cg::Path penGlyphPath(const cg::Rect& rect);
cg::Path removeGlyphPath(const cg::Rect& rect);
cg::Path expandGlyphPath(const cg::Rect& rect);
inline constexpr StrokedGlyph kPenGlyph{16, 0.8, sui::LineCap::butt, penGlyphPath};
inline constexpr StrokedGlyph kRemoveGlyph{24, 1.2, sui::LineCap::square, removeGlyphPath};
inline constexpr StrokedGlyph kExpandGlyph{20, 1.0, sui::LineCap::butt, expandGlyphPath};

// "16.0x11.0": each side as the default decimal text of a double.
std::string handleSizeKey(cg::Size size);
// The three-line grip for a handle of `size`, template-rendered; one image per size for the
// life of the process.
std::shared_ptr<const ui::Image> handleImage(cg::Size size);

// The list's reorder handles in the app's look: the drawn grip tinted "ColorText" in place of
// the list's own, no handle on rows that must not move, and the list's drag lift reported.
// The screen posts kRestyleHandlesNotification after each move; stylers re-apply on it.
struct ReorderHandleStyler {
  static constexpr const char* kRestyleHandlesNotification = "ManageCollectionsRestyleHandles";
  // The handle of UIKit's reorder control is 16 × 11 points.
  static constexpr cg::Size kHandleSize{16, 11};

  bool isEditing = false;
  std::function<void()> onLongPress;

  // Sets the list's handle, lift callback and edit state.
  void style(sui::ListOptions& options) const;
  // A row whose handle is hidden (and inert).
  static void hideHandle(sui::ListRow& row) { row.moveDisabled = true; }
};

}  // namespace mirvok
