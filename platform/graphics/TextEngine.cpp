#include "platform/graphics/TextEngine.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

namespace cg {

TextEngine::TextEngine() {
  // Load fontconfig's configuration here, and wait for Pango's own fontconfig set-up, so no
  // background initialisation runs beside later lookups.
  FcInit();
  fontMap = pango_cairo_font_map_new();
  if (PANGO_IS_FC_FONT_MAP(fontMap)) pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(fontMap));
  context = pango_font_map_create_context(fontMap);
  pango_cairo_context_set_resolution(context, 72);
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, o);
  cairo_font_options_destroy(o);
  pango_context_set_round_glyph_positions(context, FALSE);
}

TextEngine& TextEngine::shared() {
  // Lives for the process: Pango's font map is not torn down at exit.
  static TextEngine* engine = new TextEngine();
  return *engine;
}

void TextEngine::fontsChanged() {
  if (PANGO_IS_FC_FONT_MAP(fontMap)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(fontMap));
  pango_context_changed(context);
  fonts.clear();
}

}  // namespace cg
