#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Model/TextLayerModel.h"
#include "editor/photo/TextLayerView.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/TimeZone.h"
#include "platform/graphics/Geometry.h"

namespace mirvok::editor {

// The text panel's button titles and steps, and the geometry of a layer's handles: plain
// functions of the layer's values, which EditVC applies.

// "CENTER", "TOP L" … "BOTTOM C" for presets 0 to 6, "CUSTOM" for any other value.
std::string textPositionTitle(int64_t positionPreset);
// "XS", "M", "XL" for presets 0 to 2, else the font size.
std::string textSizeTitle(int64_t sizePreset, int64_t fontSize);
// By the alignment's raw value: "LEFT", "RIGHT", else "CENTER".
std::string textAlignmentTitle(int64_t alignment);
// Radians in whole degrees, halves away from zero, taken into 0 … 359.
int64_t rotationDegrees(double radians);
std::string textRotationTitle(double radians);
// The layer's text in one line for the panel: runs of white space as one blank, trimmed, cut
// to 13 characters and "..." from 14 on; "Edit text" when nothing is left.
std::string textLayerTitle(std::string_view text);

// One step of the position button (a custom position counts as "CENTER").
int64_t steppedPositionPreset(int64_t preset, bool advance);
// One step of the size button (a custom size counts as "M").
int64_t steppedSizePreset(int64_t preset, bool advance);
// center → left → right → center by raw value; any other alignment stands just before center.
int64_t cycledTextAlignment(int64_t alignment, bool forward);
// The next multiple of 90 degrees above the shown angle, as radians in 0 … 2 pi.
double nextQuarterTurn(double radians);

// The font size the size button shows: for a custom size base × multiplier × scale, for a
// preset base / factor × multiplier (XS 1.5, M 1, XL 0.6); rounded, at least 1.
int64_t textLayerFontSize(double baseTextSize, double multiplier, int64_t sizePreset, double scale);

// The typed text's line breaks as a layer stores them: a single line feed becomes a line
// separator, a pair of line feeds stays a pair.
std::string storedLineBreaks(std::string_view typed);
// The date stamp, "M dd 'yy h:mm a" in English, in `zone`.
std::string dateStampText(fnd::Date date, fnd::TimeZone zone = fnd::TimeZone::current());
// Pieces of the text separated by "\n".
int64_t lineCount(std::string_view text);

// The on-canvas centre of a layer by its position preset (or its centre fractions), for a
// canvas and a layer view of the given sizes.
cg::Point textLayerCenter(const TextLayerModel& layer, cg::Size canvas, cg::Size view);
// How much the image is scaled to fit the canvas (the factor base text sizes take on screen);
// 0 when either has no area.
double textFitScale(cg::Size canvas, cg::Size image);

// `v` turned by `radians`.
cg::Vector rotated(cg::Vector v, double radians);
// The fixed corner's offset from the centre while `handle` is dragged: always the opposite
// corner, in the unrotated view.
cg::Vector fixedCornerOffset(TextLayerView::ResizeHandle handle, cg::Size bounds);
// The middle of the side opposite the width handle, for a view `width` wide turned by `rotation`.
cg::Point widthHandleAnchor(TextLayerView::WidthHandle handle, cg::Point center, double width,
                            double rotation);
// The centre that puts that side back on the anchor for a new width.
cg::Point widthHandleCenter(TextLayerView::WidthHandle handle, cg::Point anchor, double width,
                            double rotation);
// The width a handle drag asks for: the movement along the text direction, outwards positive,
// at least 1.
double widthHandleWidth(TextLayerView::WidthHandle handle, double startWidth, cg::Point translation,
                        double rotation);

}  // namespace mirvok::editor
