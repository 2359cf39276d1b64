#include "platform/uikit/TextMetrics.h"

#include <cmath>

#include "platform/uikit/internal/Drawing.h"

namespace ui {

cg::Size measureText(const std::string& text, const Font& font, double maxWidth, int64_t maxLines,
                     double kerning, double lineHeightMultiple) {
  if (text.empty()) return {0, 0};
  const auto s = detail::attributed(text, font, {0, 0, 0, 1, nullptr}, TextAlignment::left,
                                    LineBreakMode::byWordWrapping, kerning, lineHeightMultiple);
  const unsigned options = maxWidth > 0 ? unsigned(cg::kStringDrawingUsesLineFragmentOrigin) : 0u;
  const cg::Rect r = s.boundingRect({maxWidth > 0 ? maxWidth : 1e9, 1e9}, options, int(maxLines));
  return {std::ceil(r.width()), std::ceil(r.height())};
}

}  // namespace ui
