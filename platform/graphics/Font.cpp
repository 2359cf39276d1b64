/*
 * Turns font names, weights and sizes into Font objects: fontconfig finds a face, Pango loads it,
 * and FontFactory::make reads its metrics. Named and system lookups go through cached(), which
 * keeps results in the shared TextEngine; withSize calls the factory directly and leaves that
 * cache alone. The functions that use the engine hold its mutex for their whole lookup or change,
 * as the helpers expect. Registering a font or loading a configuration ends by telling the engine
 * that its fonts changed.
 */
#include "platform/graphics/Font.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <cmath>

#include "platform/graphics/TextEngine.h"

namespace cg {

namespace {

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// The first value of a string property, or an empty string when there is none. Fontconfig's
// pointer belongs to the pattern, so the text is copied and outlives it.
std::string stringOf(FcPattern* p, const char* object) {
  FcChar8* s = nullptr;
  if (FcPatternGetString(p, object, 0, &s) != FcResultMatch || !s) return {};
  return reinterpret_cast<const char*>(s);
}

// The first installed or registered face whose `object` equals `name`.
Pattern findFace(const char* object, const std::string& name) {
  Pattern query(FcPatternCreate());
  FcPatternAddString(query.get(), object, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_WIDTH,
                                     FC_POSTSCRIPT_NAME, FC_FULLNAME, FC_FILE, nullptr);
  // Listing returns just the faces that carry the requested value, where FcFontMatch would offer
  // the nearest substitute. A name that is not installed therefore gives an empty set.
  FcFontSet* set = FcFontList(nullptr, query.get(), os);
  FcObjectSetDestroy(os);
  Pattern found;
  if (set && set->nfont > 0) {
    // The set owns its patterns, so the face takes a reference of its own before the set is
    // destroyed.
    found.reset(set->fonts[0]);
    FcPatternReference(found.get());
  }
  if (set) FcFontSetDestroy(set);
  return found;
}

// Pango's HEAVY is the 900 weight, so Heavy maps to ULTRABOLD (800) and Black to HEAVY.
int pangoWeight(Font::Weight w) {
  switch (w) {
    case Font::Weight::UltraLight:
      return PANGO_WEIGHT_ULTRALIGHT;
    case Font::Weight::Thin:
      return PANGO_WEIGHT_THIN;
    case Font::Weight::Light:
      return PANGO_WEIGHT_LIGHT;
    case Font::Weight::Regular:
      return PANGO_WEIGHT_NORMAL;
    case Font::Weight::Medium:
      return PANGO_WEIGHT_MEDIUM;
    case Font::Weight::Semibold:
      return PANGO_WEIGHT_SEMIBOLD;
    case Font::Weight::Bold:
      return PANGO_WEIGHT_BOLD;
    case Font::Weight::Heavy:
      return PANGO_WEIGHT_ULTRABOLD;
    case Font::Weight::Black:
      return PANGO_WEIGHT_HEAVY;
  }
  return PANGO_WEIGHT_NORMAL;
}

// Zero, negative, infinite and NaN sizes become 12. Cache keys use the result too: a NaN would
// break the lookup, since it never compares equal to itself.
double validSize(double size) { return size > 0 && std::isfinite(size) ? size : 12; }

// The font cached for `key`, or the one `make` returns, cached. Call with the engine locked.
template <class Make>
FontRef cached(TextEngine& e, TextEngine::FontKey key, Make make) {
  if (auto it = e.fonts.find(key); it != e.fonts.end()) return it->second;
  // At 1024 entries the whole table is dropped. Fonts already handed out live on through their
  // shared pointers.
  if (e.fonts.size() >= 1024) e.fonts.clear();
  FontRef f = make();
  // A null result is stored as well, so a name that was not found is not searched for again while
  // its entry stays.
  e.fonts.emplace(std::move(key), f);
  return f;
}

}  // namespace

struct FontFactory {
  // Builds a font of `desc` at `size` and reads its metrics. Call with the engine locked.
  static FontRef make(TextEngine& e, PangoFontDescription* desc, double size, std::string psName,
                      bool system) {
    size = validSize(size);
    // Pango counts in units of 1/PANGO_SCALE, so size 12 is stored as 12 * 1024 = 12288. This
    // changes the caller's description, which the caller still has to free.
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    PangoFont* pf = pango_font_map_load_font(e.fontMap, e.context, desc);
    if (!pf) return nullptr;
    auto f = std::make_shared<Font>();
    PangoFontMetrics* m = pango_font_get_metrics(pf, nullptr);
    f->ascender_ = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
    // Pango reports the descent as a positive distance; here it turns negative, to lie below the
    // baseline.
    f->descender_ = -pango_font_metrics_get_descent(m) / double(PANGO_SCALE);
    const double height = pango_font_metrics_get_height(m) / double(PANGO_SCALE);
    // Leading is what the line height adds to ascent and descent: 11 up, 3 down and a height of 16
    // leave 2. The clamp keeps it at zero when the reported height is smaller than their sum.
    f->leading_ = std::max(0.0, height - (f->ascender_ - f->descender_));
    pango_font_metrics_unref(m);
    // The Font keeps only numbers and strings, so the loaded Pango font can be released.
    g_object_unref(pf);
    char* s = pango_font_description_to_string(desc);
    f->description_ = s;
    g_free(s);
    const char* fam = pango_font_description_get_family(desc);
    f->family_ = fam ? fam : "";
    f->postScriptName_ = std::move(psName);
    f->size_ = size;
    f->system_ = system;
    return f;
  }
};

FontRef Font::named(const std::string& name, double size) {
  if (name.empty()) return nullptr;
  TextEngine& e = TextEngine::shared();
  std::lock_guard lock(e.mutex);
  // No Weight has the value -1, so a named font cannot share a key with a system font.
  return cached(e, {name, validSize(size), -1}, [&]() -> FontRef {
    Pattern face = findFace(FC_POSTSCRIPT_NAME, name);
    if (!face) face = findFace(FC_FULLNAME, name);
    if (!face) return nullptr;
    // FALSE leaves the size out of the description; the factory sets it.
    PangoFontDescription* desc = pango_fc_font_description_from_pattern(face.get(), FALSE);
    // A face found by its full name still reports its PostScript name, and the requested name only
    // when it has none.
    std::string ps = stringOf(face.get(), FC_POSTSCRIPT_NAME);
    FontRef f = FontFactory::make(e, desc, size, ps.empty() ? name : ps, false);
    pango_font_description_free(desc);
    return f;
  });
}

FontRef Font::systemFont(double size, Weight weight) {
  TextEngine& e = TextEngine::shared();
  std::lock_guard lock(e.mutex);
  return cached(e, {"", validSize(size), int(weight)}, [&] {
    Pattern query(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif")));
    // Fontconfig has its own weight scale, so the value is converted: Bold, 700 in Pango, becomes
    // 200.
    FcPatternAddInteger(query.get(), FC_WEIGHT, FcWeightFromOpenType(pangoWeight(weight)));
    // Fontconfig needs both substitutions before matching: the first applies the configured rules,
    // which resolve the "sans-serif" alias, the second fills in properties still unset.
    FcConfigSubstitute(nullptr, query.get(), FcMatchPattern);
    FcDefaultSubstitute(query.get());
    FcResult result;
    Pattern match(FcFontMatch(nullptr, query.get(), &result));
    PangoFontDescription* desc = pango_font_description_new();
    const std::string family = match ? stringOf(match.get(), FC_FAMILY) : std::string("sans-serif");
    pango_font_description_set_family(desc, family.empty() ? "sans-serif" : family.c_str());
    // The requested weight is kept even when the matched face has another one.
    pango_font_description_set_weight(desc, PangoWeight(pangoWeight(weight)));
    const std::string ps = match ? stringOf(match.get(), FC_POSTSCRIPT_NAME) : std::string();
    FontRef f = FontFactory::make(e, desc, size, ps.empty() ? family : ps, true);
    pango_font_description_free(desc);
    return f;
  });
}

FontRef Font::namedOrSystem(const std::string& name, double size) {
  if (FontRef f = named(name, size)) return f;
  return systemFont(size);
}

bool Font::registerFont(const std::string& path) {
  TextEngine& e = TextEngine::shared();
  std::lock_guard lock(e.mutex);
  int count = 0;
  // Reading the first face only tests that the file holds a font; the pattern is discarded at
  // once.
  FcPattern* p =
      FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
  if (!p) return false;
  FcPatternDestroy(p);
  if (!FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(path.c_str())))
    return false;
  e.fontsChanged();
  return true;
}

bool Font::loadConfiguration(const std::string& path) {
  TextEngine& e = TextEngine::shared();
  std::lock_guard lock(e.mutex);
  if (!FcConfigParseAndLoad(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(path.c_str()),
                            FcFalse))
    return false;
  e.fontsChanged();
  return true;
}

FontRef Font::withSize(double size) const {
  TextEngine& e = TextEngine::shared();
  std::lock_guard lock(e.mutex);
  // The stored description carries family, style and weight; the factory overwrites its size. Each
  // call loads the font and makes a new object, and an invalid size becomes 12 here too.
  PangoFontDescription* desc = pango_font_description_from_string(description_.c_str());
  FontRef f = FontFactory::make(e, desc, size, postScriptName_, system_);
  pango_font_description_free(desc);
  return f;
}

}  // namespace cg
