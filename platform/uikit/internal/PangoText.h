#pragma once

// Private to the kit's .cpp files: Pango layouts for measuring and drawing.
#include <pango/pangocairo.h>

#include <memory>
#include <string>

#include "platform/uikit/Font.h"
#include "platform/uikit/TextMetrics.h"

namespace ui::detail {

struct GObjectDeleter {
  void operator()(void* p) const { g_object_unref(p); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectDeleter>;

// A layout for `cr`, or for a shared measuring context when `cr` is null.
LayoutPtr makeLayout(cairo_t* cr, const std::string& text, const Font& font, double maxWidth,
                     int64_t maxLines, TextAlignment alignment, LineBreakMode lineBreak,
                     double kerning, double lineHeightMultiple);

}  // namespace ui::detail
