#pragma once

#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/uikit/Font.h"

namespace ui {

enum class TextAlignment { natural, left, center, right, justified };
enum class LineBreakMode {
  byWordWrapping,
  byCharWrapping,
  byClipping,
  byTruncatingHead,
  byTruncatingTail,
  byTruncatingMiddle
};

// Size of laid-out text: `maxWidth` ≤ 0 means one unbounded line; `maxLines` 0 means no limit.
// Shaped with the system's text engine, so kerning and fallback fonts count.
cg::Size measureText(const std::string& text, const Font& font, double maxWidth, int64_t maxLines,
                     double kerning = 0, double lineHeightMultiple = 0);

}  // namespace ui
