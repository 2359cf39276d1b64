#pragma once

// Private to the kit's .cpp files: helpers that draw kit values into a cg::Context.
#include <optional>
#include <string>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Context.h"
#include "platform/uikit/BezierPath.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/TextMetrics.h"

namespace ui::detail {

cg::Color toCG(const Color& c, const TraitCollection& traits);
cg::FontRef toCG(const Font& f);
void addPath(cg::Context& ctx, const BezierPath& path);
void fillRoundedRect(cg::Context& ctx, const cg::Rect& r, double radius, const cg::Color& c);
void strokeRoundedRect(cg::Context& ctx, const cg::Rect& r, double radius, double width,
                       const cg::Color& c);
cg::AttributedString attributed(const std::string& text, const Font& font, const cg::Color& color,
                                TextAlignment alignment, LineBreakMode lineBreak,
                                double kerning = 0, double lineHeightMultiple = 0);
// The runs of `text` with `font` and `color` filled in where a run has none.
cg::AttributedString withDefaults(const cg::AttributedString& text, const cg::FontRef& font,
                                  const cg::Color& color);
// Text laid out in `rect` (wrapping at its width unless one line), centred vertically.
void drawText(cg::Context& ctx, const std::string& text, const Font& font, const cg::Color& color,
              const cg::Rect& rect, TextAlignment alignment, int64_t lines,
              LineBreakMode lineBreak = LineBreakMode::byTruncatingTail, double kerning = 0,
              double lineHeightMultiple = 0);
// An image upright in `rect` (UIKit's y-down space); template images (and any image when
// `asTemplate`) are filled with `tint`.
void drawImage(cg::Context& ctx, const Image& image, const cg::Rect& rect,
               const std::optional<cg::Color>& tint, bool asTemplate = false);

}  // namespace ui::detail
