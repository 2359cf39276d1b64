/*
 * Builds Pango layouts for text, either for drawing on a cairo context or only for measuring. Both
 * kinds are set to 72 dots per inch and get their font size in absolute units, so one point is one
 * unit and a measured size matches the drawn one. makeLayout() picks the context, resolves the
 * font, then applies spacing, text, wrapping, truncation and alignment in turn.
 */
#include "platform/uikit/internal/PangoText.h"

#include <fontconfig/fontconfig.h>

#include <mutex>

namespace ui::detail {
namespace {
PangoWeight pangoWeight(Font::Weight w) {
  switch (w) {
    case Font::Weight::ultraLight:
      return PANGO_WEIGHT_ULTRALIGHT;
    case Font::Weight::thin:
      return PANGO_WEIGHT_THIN;
    case Font::Weight::light:
      return PANGO_WEIGHT_LIGHT;
    case Font::Weight::regular:
      return PANGO_WEIGHT_NORMAL;
    case Font::Weight::medium:
      return PANGO_WEIGHT_MEDIUM;
    case Font::Weight::semibold:
      return PANGO_WEIGHT_SEMIBOLD;
    case Font::Weight::bold:
      return PANGO_WEIGHT_BOLD;
    // The names shift at this end of the scale: heavy is Pango's ultrabold (800), and black is
    // Pango's heavy (900).
    case Font::Weight::heavy:
      return PANGO_WEIGHT_ULTRABOLD;
    case Font::Weight::black:
      return PANGO_WEIGHT_HEAVY;
  }
  return PANGO_WEIGHT_NORMAL;
}

// The font map and context are made on the first call and kept for the life of the process.
PangoContext* measuringContext() {
  static PangoFontMap* map = pango_cairo_font_map_new();
  static PangoContext* ctx = [] {
    PangoContext* c = pango_font_map_create_context(map);
    pango_cairo_context_set_resolution(c, 72);
    return c;
  }();
  return ctx;
}
}  // namespace

// A null `cr` gives a layout for measuring. A `maxWidth` of 0 or less means no wrapping, and a
// `maxLines` of 0 or less means no line limit. Likewise a `lineHeightMultiple` of 0 leaves the
// font's own line height.
LayoutPtr makeLayout(cairo_t* cr, const std::string& text, const Font& font, double maxWidth,
                     int64_t maxLines, TextAlignment alignment, LineBreakMode lineBreak,
                     double kerning, double lineHeightMultiple) {
  PangoLayout* layout;
  if (cr) {
    layout = pango_cairo_create_layout(cr);
    pango_cairo_context_set_resolution(pango_layout_get_context(layout), 72);
    // The layout must be told that its context changed after it was created, or it could go on
    // using what it worked out earlier.
    pango_layout_context_changed(layout);
  } else {
    // Calls without `cr` share one context, so layouts are created from it one at a time.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    layout = pango_layout_new(measuringContext());
  }
  LayoutPtr out(layout);
  PangoFontDescription* desc = pango_font_description_new();
  if (font.name.empty()) {
    pango_font_description_set_family(desc, "DejaVu Sans,Liberation Sans,Noto Sans,sans-serif");
    pango_font_description_set_weight(desc, pangoWeight(font.weight));
  } else {
    // Fonts are asked for by PostScript name; fontconfig maps it to the family and style.
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_POSTSCRIPT_NAME,
                       reinterpret_cast<const FcChar8*>(font.name.c_str()));
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* set = FcFontList(nullptr, pat, os);
    FcChar8* family = nullptr;
    // These stay in force when no installed font has the name, giving a regular sans-serif. For a
    // named font the weight comes from the match, not from font.weight.
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    if (set && set->nfont > 0) {
      FcPatternGetString(set->fonts[0], FC_FAMILY, 0, &family);
      FcPatternGetInteger(set->fonts[0], FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(set->fonts[0], FC_SLANT, 0, &slant);
    }
    pango_font_description_set_family(
        desc, family ? reinterpret_cast<const char*>(family) : "sans-serif");
    // Fontconfig has its own weight scale, where regular is 80 and bold 200; Pango wants 400 and
    // 700.
    pango_font_description_set_weight(desc, PangoWeight(FcWeightToOpenType(weight)));
    pango_font_description_set_style(
        desc, slant == FC_SLANT_ITALIC ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // `family` points into this set, so the set is freed only after the description has copied the
    // name.
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
  }
  // Pango counts in 1/1024 units: 12 points become 12288.
  pango_font_description_set_absolute_size(desc, font.pointSize * PANGO_SCALE);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);

  PangoAttrList* attrs = pango_attr_list_new();
  if (kerning != 0)
    pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(int(kerning * PANGO_SCALE)));
  if (lineHeightMultiple > 0)
    pango_attr_list_insert(attrs, pango_attr_line_height_new(lineHeightMultiple));
  pango_layout_set_attributes(layout, attrs);
  // The layout holds its own reference to the list.
  pango_attr_list_unref(attrs);

  pango_layout_set_text(layout, text.c_str(), int(text.size()));
  if (maxWidth > 0) {
    pango_layout_set_width(layout, int(maxWidth * PANGO_SCALE));
    pango_layout_set_wrap(layout, lineBreak == LineBreakMode::byCharWrapping
                                      ? PANGO_WRAP_CHAR
                                      : PANGO_WRAP_WORD_CHAR);
  }
  // A negative height is a number of lines per paragraph, where a positive one would be a height
  // in Pango units.
  if (maxLines > 0) pango_layout_set_height(layout, -int(maxLines));
  // A single line is truncated whatever `lineBreak` says, but only against a width.
  if (maxLines == 1 || lineBreak == LineBreakMode::byTruncatingTail)
    pango_layout_set_ellipsize(layout, maxWidth > 0 ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
  switch (alignment) {
    case TextAlignment::center:
      pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
      break;
    case TextAlignment::right:
      pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
      break;
    case TextAlignment::justified:
      pango_layout_set_justify(layout, true);
      break;
    default:
      pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
      break;
  }
  return out;
}

}  // namespace ui::detail
