#include "platform/uikit/TextMetrics.h"

#include <pango/pangocairo.h>

#include <cmath>

#include "platform/uikit/internal/PangoText.h"

namespace ui {

cg::Size measureText(const std::string& text, const Font& font, double maxWidth, int64_t maxLines,
                     double kerning, double lineHeightMultiple) {
  if (text.empty()) return {0, 0};
  auto layout = detail::makeLayout(nullptr, text, font, maxWidth, maxLines, TextAlignment::left,
                                   LineBreakMode::byWordWrapping, kerning, lineHeightMultiple);
  int w = 0, h = 0;
  pango_layout_get_size(layout.get(), &w, &h);
  return {std::ceil(double(w) / PANGO_SCALE), std::ceil(double(h) / PANGO_SCALE)};
}

}  // namespace ui
