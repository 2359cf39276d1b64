/*
 * Turns the toolkit's own colors, fonts, paths, strings and images into Core Graphics values and
 * draws them into a context the caller owns. Text passes through attributed(), which builds the
 * styled string that drawText measures and then draws; rounded rectangles are replayed into the
 * context's current path by addPath. Images take one of two routes in drawImage: a bitmap is
 * flipped, oriented and drawn or used as a mask, while an image without a bitmap is sketched as a
 * vector symbol from its name. The image and symbol routes save and restore the graphics state,
 * whereas the rounded rectangle helpers leave their color and line width set in the context.
 */
#include "platform/uikit/internal/Drawing.h"

#include <algorithm>
#include <cmath>

namespace ui::detail {

// The color is resolved against the given traits at the time of the call, so the result is fixed
// and has to be made again when the traits change.
cg::Color toCG(const Color& c, const TraitCollection& traits) {
  const RGBA v = c.resolved(traits);
  return {v.r, v.g, v.b, v.a, nullptr};
}

// A named font wins if it can be found; an empty name or a failed lookup falls through to the
// system font. The weight counts only on that second route, since the named lookup gets just name
// and size.
cg::FontRef toCG(const Font& f) {
  // Indexed by the numeric value of f.weight, so the order here must follow that enum, lightest
  // first.
  static const cg::Font::Weight weights[] = {
      cg::Font::Weight::UltraLight, cg::Font::Weight::Thin,   cg::Font::Weight::Light,
      cg::Font::Weight::Regular,    cg::Font::Weight::Medium, cg::Font::Weight::Semibold,
      cg::Font::Weight::Bold,       cg::Font::Weight::Heavy,  cg::Font::Weight::Black};
  if (!f.name.empty())
    if (auto named = cg::Font::named(f.name, f.pointSize)) return named;
  return cg::Font::systemFont(f.pointSize, weights[int(f.weight)]);
}

// Appends to the context's current path without starting or painting one, so callers call
// beginPath first and fill or stroke afterwards.
void addPath(cg::Context& ctx, const BezierPath& path) {
  for (const auto& e : path.elements()) {
    switch (e.type) {
      case BezierPath::ElementType::moveTo:
        ctx.moveTo(e.points[0]);
        break;
      case BezierPath::ElementType::lineTo:
        ctx.addLineTo(e.points[0]);
        break;
      case BezierPath::ElementType::curveTo:
        // Two control points come first and the end point last, the order in which the element
        // stores them.
        ctx.addCurveTo(e.points[0], e.points[1], e.points[2]);
        break;
      case BezierPath::ElementType::close:
        ctx.closePath();
        break;
    }
  }
}

void fillRoundedRect(cg::Context& ctx, const cg::Rect& r, double radius, const cg::Color& c) {
  // Drops any path still pending in the context, which would otherwise be filled along with the
  // rectangle.
  ctx.beginPath();
  addPath(ctx, BezierPath::roundedRect(r, radius));
  ctx.setFillColor(c);
  ctx.fillPath();
}

// The stroke is centered on the outline, so half of the width falls outside r: a width of 2
// reaches 1 unit beyond each edge. Inset r first if the line must stay within it.
void strokeRoundedRect(cg::Context& ctx, const cg::Rect& r, double radius, double width,
                       const cg::Color& c) {
  ctx.beginPath();
  addPath(ctx, BezierPath::roundedRect(r, radius));
  ctx.setStrokeColor(c);
  ctx.setLineWidth(width);
  ctx.strokePath();
}

cg::AttributedString attributed(const std::string& text, const Font& font, const cg::Color& color,
                                TextAlignment alignment, LineBreakMode lineBreak, double kerning,
                                double lineHeightMultiple) {
  cg::TextAttributes a(toCG(font));
  a.foregroundColor = color;
  // With a kerning of 0 the attribute stays unset rather than being set to zero.
  if (kerning != 0) a.kern = kerning;
  cg::ParagraphStyle p;
  // This table and the next are indexed by enum value, so a new or moved enumerator in
  // TextAlignment or LineBreakMode needs the same change here.
  static const cg::TextAlignment alignments[] = {
      cg::TextAlignment::Natural, cg::TextAlignment::Left, cg::TextAlignment::Center,
      cg::TextAlignment::Right, cg::TextAlignment::Justified};
  static const cg::LineBreakMode breaks[] = {
      cg::LineBreakMode::ByWordWrapping,   cg::LineBreakMode::ByCharWrapping,
      cg::LineBreakMode::ByClipping,       cg::LineBreakMode::ByTruncatingHead,
      cg::LineBreakMode::ByTruncatingTail, cg::LineBreakMode::ByTruncatingMiddle};
  p.alignment = alignments[int(alignment)];
  p.lineBreakMode = breaks[int(lineBreak)];
  p.lineHeightMultiple = lineHeightMultiple;
  a.paragraphStyle = p;
  return cg::AttributedString(text, a);
}

void drawText(cg::Context& ctx, const std::string& text, const Font& font, const cg::Color& color,
              const cg::Rect& rect, TextAlignment alignment, int64_t lines, LineBreakMode lineBreak,
              double kerning, double lineHeightMultiple) {
  if (text.empty() || rect.isEmpty()) return;
  const auto s = attributed(text, font, color, alignment, lineBreak, kerning, lineHeightMultiple);
  const unsigned options =
      cg::kStringDrawingUsesLineFragmentOrigin | cg::kStringDrawingTruncatesLastVisibleLine;
  // Measures at the real width but with a practically unlimited height, to learn how tall the
  // wrapped text wants to be. Options and line limit must match those of the draw call below, or
  // the centering would rest on a different layout.
  const cg::Rect used = s.boundingRect({rect.width(), 1e6}, options, int(lines));
  const double h = std::min(used.height(), rect.height());
  // Centers the text vertically. In a rect 40 high, text 18 high starts 11 below the top; text 60
  // high is cut to 40 and starts at the top, with its last visible line truncated.
  s.draw(ctx, cg::Rect(rect.minX(), rect.minY() + (rect.height() - h) / 2, rect.width(), h),
         options, int(lines));
}

namespace {
// Builds each glyph as a path in fractions of r, with y growing downward, and strokes it at the
// shared end. Branches that finish by filling instead must restore the graphics state themselves
// before they return.
void drawSymbol(cg::Context& ctx, const std::string& name, const cg::Rect& r, const cg::Color& c) {
  const double x0 = r.minX(), y0 = r.minY(), w = r.width(), h = r.height();
  const auto P = [&](double fx, double fy) { return cg::Point{x0 + fx * w, y0 + fy * h}; };
  ctx.saveGState();
  ctx.setStrokeColor(c);
  ctx.setFillColor(c);
  // One twelfth of the width, but at least 1.5: a symbol 24 wide gets a line of 2, and anything
  // narrower than 18 gets 1.5.
  ctx.setLineWidth(std::max(1.5, w / 12));
  ctx.setLineCap(cg::LineCap::Round);
  ctx.setLineJoin(cg::LineJoin::Round);
  ctx.beginPath();
  if (name == "xmark") {
    ctx.moveTo(P(0.2, 0.2)), ctx.addLineTo(P(0.8, 0.8)), ctx.moveTo(P(0.8, 0.2)),
        ctx.addLineTo(P(0.2, 0.8));
  } else if (name == "checkmark") {
    ctx.moveTo(P(0.15, 0.55)), ctx.addLineTo(P(0.4, 0.8)), ctx.addLineTo(P(0.85, 0.2));
  } else if (name == "plus") {
    ctx.moveTo(P(0.5, 0.15)), ctx.addLineTo(P(0.5, 0.85)), ctx.moveTo(P(0.15, 0.5)),
        ctx.addLineTo(P(0.85, 0.5));
  } else if (name == "minus") {
    ctx.moveTo(P(0.15, 0.5)), ctx.addLineTo(P(0.85, 0.5));
  } else if (name == "chevron.left") {
    ctx.moveTo(P(0.65, 0.15)), ctx.addLineTo(P(0.3, 0.5)), ctx.addLineTo(P(0.65, 0.85));
  } else if (name == "chevron.right") {
    ctx.moveTo(P(0.35, 0.15)), ctx.addLineTo(P(0.7, 0.5)), ctx.addLineTo(P(0.35, 0.85));
  } else if (name == "chevron.down") {
    ctx.moveTo(P(0.15, 0.35)), ctx.addLineTo(P(0.5, 0.7)), ctx.addLineTo(P(0.85, 0.35));
  } else if (name == "chevron.up") {
    ctx.moveTo(P(0.15, 0.65)), ctx.addLineTo(P(0.5, 0.3)), ctx.addLineTo(P(0.85, 0.65));
  } else if (name == "text.alignleft" || name == "text.aligncenter" ||
             name == "text.alignright") {
    // Four lines, the short ones against the aligned side.
    const double lengths[] = {0.7, 0.45, 0.7, 0.45};
    for (int i = 0; i < 4; ++i) {
      const double len = lengths[i], fy = 0.2 + 0.2 * i;
      // For the second line, 0.45 long, this gives 0.15 to 0.6 when left aligned, 0.4 to 0.85 when
      // right aligned and 0.275 to 0.725 when centered.
      const double fx = name == "text.alignleft"    ? 0.15
                        : name == "text.alignright" ? 0.85 - len
                                                    : 0.5 - len / 2;
      ctx.moveTo(P(fx, fy)), ctx.addLineTo(P(fx + len, fy));
    }
  } else if (name == "lock" || name == "lock.open") {
    // A filled body under a shackle, which stands open to the right when unlocked.
    ctx.addRect(cg::Rect(x0 + 0.2 * w, y0 + 0.45 * h, 0.6 * w, 0.42 * h));
    ctx.fillPath();
    // Filling used up the body's path; the shackle starts a new one that the shared stroke at the
    // end paints.
    ctx.beginPath();
    const double left = name == "lock" ? 0.32 : 0.56;
    ctx.moveTo(P(left, 0.45)), ctx.addLineTo(P(left, 0.3));
    ctx.addCurveTo(P(left, 0.08), P(left + 0.36, 0.08), P(left + 0.36, 0.3));
    if (name == "lock") ctx.addLineTo(P(left + 0.36, 0.45));
  } else if (name == "plus.square.on.square") {
    // A square behind, a square in front with a plus.
    ctx.moveTo(P(0.3, 0.15)), ctx.addLineTo(P(0.85, 0.15)), ctx.addLineTo(P(0.85, 0.7));
    ctx.addRect(cg::Rect(x0 + 0.15 * w, y0 + 0.3 * h, 0.55 * w, 0.55 * h));
    ctx.moveTo(P(0.425, 0.45)), ctx.addLineTo(P(0.425, 0.7));
    ctx.moveTo(P(0.3, 0.575)), ctx.addLineTo(P(0.55, 0.575));
  } else if (name == "arrow.up.right") {
    // A diagonal shaft with its head in the top right corner.
    ctx.moveTo(P(0.2, 0.8)), ctx.addLineTo(P(0.8, 0.2));
    ctx.moveTo(P(0.35, 0.2)), ctx.addLineTo(P(0.8, 0.2)), ctx.addLineTo(P(0.8, 0.65));
  } else if (name == "camera" || name == "arrow.triangle.2.circlepath.camera") {
    // A body with a bump on top; a lens, or two arrows turning round for the camera switch.
    ctx.moveTo(P(0.1, 0.3)), ctx.addLineTo(P(0.35, 0.3)), ctx.addLineTo(P(0.42, 0.2));
    ctx.addLineTo(P(0.58, 0.2)), ctx.addLineTo(P(0.65, 0.3)), ctx.addLineTo(P(0.9, 0.3));
    ctx.addLineTo(P(0.9, 0.82)), ctx.addLineTo(P(0.1, 0.82)), ctx.closePath();
    if (name == "camera") {
      ctx.addEllipse(cg::Rect(x0 + 0.34 * w, y0 + 0.39 * h, 0.32 * w, 0.32 * h));
    } else {
      ctx.moveTo(P(0.32, 0.5)), ctx.addCurveTo(P(0.36, 0.36), P(0.6, 0.34), P(0.66, 0.46));
      ctx.moveTo(P(0.66, 0.46)), ctx.addLineTo(P(0.58, 0.44));
      ctx.moveTo(P(0.68, 0.6)), ctx.addCurveTo(P(0.64, 0.74), P(0.4, 0.76), P(0.34, 0.64));
      ctx.moveTo(P(0.34, 0.64)), ctx.addLineTo(P(0.42, 0.66));
    }
  } else if (name == "info.circle") {
    // A ring around a dotted "i".
    ctx.addEllipse(r.insetBy(w * 0.1, h * 0.1));
    ctx.moveTo(P(0.5, 0.45)), ctx.addLineTo(P(0.5, 0.72));
    // The ring and stem are stroked before the dot is added, since the dot is filled and needs a
    // path of its own.
    ctx.strokePath();
    ctx.beginPath();
    ctx.addEllipse(cg::Rect(x0 + 0.44 * w, y0 + 0.25 * h, 0.12 * w, 0.12 * h));
    ctx.fillPath();
    ctx.restoreGState();
    return;
  } else if (name == "ellipsis") {
    for (double fx : {0.2, 0.5, 0.8})
      ctx.addEllipse(cg::Rect(x0 + fx * w - w * 0.07, y0 + h * 0.43, w * 0.14, h * 0.14));
    ctx.fillPath();
    ctx.restoreGState();
    return;
  } else if (name == "circle.fill" || name == "heart.fill" || name == "star.fill") {
    ctx.addEllipse(r.insetBy(w * 0.1, h * 0.1));
    ctx.fillPath();
    ctx.restoreGState();
    return;
  } else {
    // Any name not listed above shows as a plain ring.
    ctx.addEllipse(r.insetBy(w * 0.12, h * 0.12));
  }
  ctx.strokePath();
  ctx.restoreGState();
}
}  // namespace

// Fills in font and color just where a run lacks them, so explicit attributes survive. Each run is
// a copy, which leaves the source text untouched, and the result is rebuilt run by run in order.
cg::AttributedString withDefaults(const cg::AttributedString& text, const cg::FontRef& font,
                                  const cg::Color& color) {
  cg::AttributedString out;
  const std::string& s = text.string();
  for (auto run : text.runs()) {
    if (!run.attributes.font) run.attributes.font = font;
    if (!run.attributes.foregroundColor) run.attributes.foregroundColor = color;
    // The end of a run is exclusive: start 3 and end 8 take 5 bytes of the string.
    out.append(cg::AttributedString(s.substr(run.start, run.end - run.start), run.attributes));
  }
  return out;
}

void drawImage(cg::Context& ctx, const Image& image, const cg::Rect& rect,
               const std::optional<cg::Color>& tint, bool forceTemplate) {
  if (rect.isEmpty()) return;
  // Without a tint there is nothing to color a template with, so the bitmap is then drawn in its
  // own colors even if forceTemplate is set.
  const bool asTemplate =
      (forceTemplate || image.renderingMode() == Image::RenderingMode::alwaysTemplate) && tint;
  const cg::ImageRef bitmap = image.drawingBitmap();
  if (!bitmap) {
    // Happens before the flip below, as symbols are laid out from the top down already. Without a
    // tint they come out opaque black.
    drawSymbol(ctx, image.symbolName(), rect, tint.value_or(cg::Color{0, 0, 0, 1, nullptr}));
    return;
  }
  ctx.saveGState();
  // Core Graphics draws the top row at the rect's maximum y: flip about the rect to stand it up.
  ctx.translateBy(0, rect.minY() + rect.maxY());
  ctx.scaleBy(1, -1);
  double w = rect.width(), h = rect.height();
  // Moves the origin to the rect's center, so that the turns and mirrorings below pivot there.
  ctx.translateBy(rect.midX(), rect.midY());
  switch (image.orientation()) {
    case Image::Orientation::down:
      ctx.rotateBy(M_PI);
      break;
    case Image::Orientation::left:
      // A quarter turn exchanges the sides. For a rect 40 by 20 the target becomes 20 by 40, which
      // covers 40 by 20 again once turned.
      ctx.rotateBy(M_PI / 2), std::swap(w, h);
      break;
    case Image::Orientation::right:
      ctx.rotateBy(-M_PI / 2), std::swap(w, h);
      break;
    case Image::Orientation::upMirrored:
      ctx.scaleBy(-1, 1);
      break;
    case Image::Orientation::downMirrored:
      ctx.scaleBy(1, -1);
      break;
    case Image::Orientation::leftMirrored:
      // The transform added last acts on the image first, so it is flipped and then turned.
      // Exchanging the two calls would give the result of rightMirrored.
      ctx.rotateBy(M_PI / 2), ctx.scaleBy(1, -1), std::swap(w, h);
      break;
    case Image::Orientation::rightMirrored:
      ctx.rotateBy(-M_PI / 2), ctx.scaleBy(1, -1), std::swap(w, h);
      break;
    case Image::Orientation::up:
      break;
  }
  const cg::Rect target(-w / 2, -h / 2, w, h);
  if (asTemplate) {
    const cg::ImageRef mask = image.templateMask();
    if (!mask) {
      ctx.restoreGState();
      return;
    }
    // The mask limits the fill to the image's shape, and the clip lasts until the state is
    // restored.
    ctx.clip(target, *mask);
    ctx.setFillColor(*tint);
    ctx.fill(target);
  } else {
    ctx.setInterpolationQuality(cg::InterpolationQuality::High);
    ctx.drawImage(target, bitmap);
  }
  ctx.restoreGState();
}

}  // namespace ui::detail
