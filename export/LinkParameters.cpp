/*
 * Writes the values of a share link into a photo editor. applyLinkParameters sets the look first,
 * then walks kRows, the table that ties each key to a field of the adjustments, and ends with the
 * text. A row gets its text from lookup and its value from floatValue or intValue, which parse and
 * check the range; an empty result from them means the field keeps what it had. Text layers come
 * from the "tl" blob when it decodes, else from the legacy text keys.
 */
#include "export/LinkParameters.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string_view>
#include <variant>

#include "Model/ShareLinkCodec.h"
#include "platform/foundation/NumberText.h"
#include "render/photo/AllMirvokFilters.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"

namespace mirvok {
namespace {

using A = LAdjustments;
using Parameters = std::map<std::string, std::string>;

constexpr float kInt16Min = std::numeric_limits<int16_t>::min();
constexpr float kInt16Max = std::numeric_limits<int16_t>::max();

// The alternative held by `target` picks the parser: a float member goes through floatValue, an
// int64_t member through intValue. `fallback` is a double so that one column serves both; the
// table holds whole numbers there, so the cast in intValue loses nothing.
struct Row {
  std::string_view longKey;  // empty when the key has a short form only
  std::string_view shortKey;
  std::variant<float A::*, int64_t A::*> target;
  double fallback;             // what a value that does not parse sets
  std::string_view needs;   // the short key that must be present, or empty
  std::optional<LinkValueRange> range = std::nullopt;  // for keys the edit codec does not carry
};

constexpr LinkValueRange kUnit{0, 1};
// A value of 40000 parses as an integer but lies above 32767, so the field is left alone.
constexpr LinkValueRange kIdentifier{kInt16Min, kInt16Max};

// Key and field names can differ: "glowAmount" sets smearIntensity and "textureArchiveID" sets
// textureDustID. Links carry the key text, so renaming a field must leave the keys as they are.
// Row order does not matter, because `needs` is tested against the parameters and not against
// fields set earlier. Short keys must stay unique, since `needs` finds its row by them.
const Row kRows[] = {
    {"brightness", "br", &A::brightness, 0, ""},
    {"contrast", "co", &A::contrast, 0, ""},
    {"whiteBalance", "wb", &A::whiteBalance, 6500, ""},
    {"tint", "ti", &A::tint, 0, "wb"},
    {"skintone", "sk", &A::skinTone, 0, ""},
    {"shadows", "sw", &A::shadow, 0, ""},
    {"highlights", "hi", &A::highlight, 0, ""},
    {"saturation", "st", &A::saturation, 0, ""},
    {"vibrance", "vb", &A::vibrance, 0, ""},
    {"hslRedHue", "hslRH", &A::hslRedHue, 0, ""},
    {"hslRedSaturation", "hslRS", &A::hslRedSaturation, 100, ""},
    {"hslRedLightness", "hslRL", &A::hslRedLightness, 100, ""},
    {"hslOrangeHue", "hslOH", &A::hslOrangeHue, 0, ""},
    {"hslOrangeSaturation", "hslOS", &A::hslOrangeSaturation, 100, ""},
    {"hslOrangeLightness", "hslOL", &A::hslOrangeLightness, 100, ""},
    {"hslYellowHue", "hslYH", &A::hslYellowHue, 0, ""},
    {"hslYellowSaturation", "hslYS", &A::hslYellowSaturation, 100, ""},
    {"hslYellowLightness", "hslYL", &A::hslYellowLightness, 100, ""},
    {"hslGreenHue", "hslGH", &A::hslGreenHue, 0, ""},
    {"hslGreenSaturation", "hslGS", &A::hslGreenSaturation, 100, ""},
    {"hslGreenLightness", "hslGL", &A::hslGreenLightness, 100, ""},
    {"hslAquaHue", "hslAH", &A::hslAquaHue, 0, ""},
    {"hslAquaSaturation", "hslAS", &A::hslAquaSaturation, 100, ""},
    {"hslAquaLightness", "hslAL", &A::hslAquaLightness, 100, ""},
    {"hslBlueHue", "hslBH", &A::hslBlueHue, 0, ""},
    {"hslBlueSaturation", "hslBS", &A::hslBlueSaturation, 100, ""},
    {"hslBlueLightness", "hslBL", &A::hslBlueLightness, 100, ""},
    {"hslPurpleHue", "hslPH", &A::hslPurpleHue, 0, ""},
    {"hslPurpleSaturation", "hslPS", &A::hslPurpleSaturation, 100, ""},
    {"hslPurpleLightness", "hslPL", &A::hslPurpleLightness, 100, ""},
    {"hslMagentaHue", "hslMH", &A::hslMagentaHue, 0, ""},
    {"hslMagentaSaturation", "hslMS", &A::hslMagentaSaturation, 100, ""},
    {"hslMagentaLightness", "hslML", &A::hslMagentaLightness, 100, ""},
    {"sharpen", "sh", &A::sharpen, 0, ""},
    {"grainAmount", "gra", &A::grainAmount, 0, ""},
    {"grainColor", "grc", &A::grainColor, 0, "gra"},
    {"grainSize", "grs", &A::grainSize, 1, "gra"},
    {"colorToneID", "ctid", &A::colorToneID, 0, ""},
    {"colorToneIntensity", "cti", &A::colorToneIntensity, 1, "ctid"},
    {"filmBlur", "fb", &A::filmBlur, 0, ""},
    {"vignette", "vg", &A::vignette, 0, ""},
    {"motionRadius", "mr", &A::motionRadius, 0, "", LinkValueRange{0, 100}},
    {"motionAngle", "ma", &A::motionAngle, 0, "mr", LinkValueRange{-360, 360}},
    {"focus", "fo", &A::focus, 0, ""},
    {"glowAmount", "ga", &A::smearIntensity, 0, ""},
    {"glowArea", "gr", &A::smearRadius, 0, "ga"},
    {"halationAmount", "ha", &A::halationAmount, 0, ""},
    {"halationSpread", "hs", &A::halationSpread, 25, "ha"},
    {"shoulder", "sho", &A::shoulder, 0, ""},
    {"lores", "lo", &A::loRes, 0, ""},
    {"cromatic", "cr", &A::cromatic, 0, ""},
    {"chromaticID", "cid", &A::chromaticID, 1, "", kIdentifier},
    {"texturePaperID", "tpid", &A::texturePaperID, 0, "", kIdentifier},
    {"texturePaperIntensity", "tpi", &A::texturePaperIntensity, 1, "tpid", kUnit},
    {"", "tpro", &A::texturePaperRotation, 0, "tpid", kIdentifier},
    {"textureArchiveID", "taid", &A::textureDustID, 0, "", kIdentifier},
    {"textureArchiveIntensity", "tai", &A::textureDustIntensity, 1, "taid", kUnit},
    {"", "taro", &A::textureDustRotation, 0, "taid", kIdentifier},
    {"textureLightID", "tlid", &A::textureLightID, 0, "", kIdentifier},
    {"textureLightIntensity", "tli", &A::textureLightIntensity, 1, "tlid", kUnit},
    {"", "tlro", &A::textureLightRotation, 0, "tlid", kIdentifier},
    {"textureDigitalID", "tdid", &A::textureDigitalID, 0, "", kIdentifier},
    {"textureDigitalIntensity", "tdi", &A::textureDigitalIntensity, 1, "tdid", kUnit},
    {"", "tdro", &A::textureDigitalRotation, 0, "tdid", kIdentifier},
    {"", "teid", &A::textureEdgeID, 0, "", kIdentifier},
    {"", "tero", &A::textureEdgeRotation, 0, "teid", kIdentifier},
    {"", "tei", &A::textureEdgeInset, 0, "", kUnit},
};

// The value under the long key, else under the short one.
const std::string* lookup(const Parameters& parameters, std::string_view longKey,
                          std::string_view shortKey) {
  // The order of this list is what lets the long key win. A key that is present with an empty
  // value still ends the search. The returned pointer goes into the map and holds only as long as
  // the map does.
  for (std::string_view key : {longKey, shortKey}) {
    if (key.empty()) continue;
    if (auto it = parameters.find(std::string(key)); it != parameters.end()) return &it->second;
  }
  return nullptr;
}

bool inRange(double value, const std::optional<LinkValueRange>& range) {
  // The finite test also guards keys without a range, which would otherwise accept "inf". Both
  // bounds are inclusive.
  return std::isfinite(value) && (!range || (value >= range->min && value <= range->max));
}

// The parsed value or the fallback; nothing for a parsed value the tool cannot take.
std::optional<float> floatValue(const std::string& text, double fallback,
                                const std::optional<LinkValueRange>& range) {
  const auto value = fnd::parseFloat(text);
  // The fallback skips the range check: "abc" for "wb" gives 6500. Text that parses but is out of
  // range, such as "1e30" for "br", returns nothing instead.
  if (!value) return static_cast<float>(fallback);
  if (!inRange(*value, range)) return std::nullopt;
  return *value;
}

std::optional<int64_t> intValue(const std::string& text, double fallback,
                                const std::optional<LinkValueRange>& range) {
  const auto value = fnd::parseInt64(text);
  // Decimal text is no integer here, so "2.0" for "grs" gives the fallback 1, not 2.
  if (!value) return static_cast<int64_t>(fallback);
  if (!inRange(static_cast<double>(*value), range)) return std::nullopt;
  return *value;
}

bool isPlainLookCode(const std::string& code) {
  // The empty test is needed because all_of is true for an empty string. The unsigned char
  // parameter keeps isalnum within the values it is defined for.
  return !code.empty() && std::all_of(code.begin(), code.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_';
  });
}

void applyLegacyText(KivEditor& editor, const Parameters& parameters) {
  const std::string* overlay = lookup(parameters, "textOverlay", "to");
  // Size, colour, style and position mean nothing without the overlay text, so they are not read
  // and no layer is made.
  if (!overlay) return;
  std::string text = *overlay;
  // Spaces arrive as "+" in this key: "HELLO+WORLD" becomes "HELLO WORLD".
  std::replace(text.begin(), text.end(), '+', ' ');
  if (text.size() > kMaxLinkTextLength) text.resize(kMaxLinkTextLength);
  editor.textOverlay = text;
  if (auto* v = lookup(parameters, "textSize", "ts")) editor.textSize = fnd::parseInt64(*v).value_or(1);
  if (auto* v = lookup(parameters, "textColor", "tc"))
    editor.textColorPreset = fnd::parseInt64(*v).value_or(0);
  if (auto* v = lookup(parameters, "textStyle", "tst")) editor.textStyle = *v;
  if (auto* v = lookup(parameters, "textPosition", "tp"))
    editor.textPosition = fnd::parseInt64(*v).value_or(0);
  // Comes last because it makes a text layer out of the overlay fields set above.
  editor.migrateLegacyTextOverlay();
}

}  // namespace

void applyLinkParameters(KivEditor& editor, const Parameters& parameters) {
  // Leaves before the adjustments are created, so an empty link does not even add a missing
  // adjustments object.
  if (parameters.empty()) return;
  if (const std::string* look = lookup(parameters, "filterId", "fid")) {
    // Built once, at the first link that carries a look, and shared by later calls.
    static const auto known = [] {
      std::set<std::string> codes;
      AllMirvokFilters catalogue;
      for (const auto& [code, filter] : catalogue.filterLookup()) codes.insert(code);
      return codes;
    }();
    // A plain code such as "ZZ_99" is kept without being in the catalogue, so the catalogue
    // decides only for codes with other characters. "../x y" passes neither test and becomes "NO
    // FILTER".
    editor.selectedFilter =
        known.count(*look) || isPlainLookCode(*look) ? *look : std::string("NO FILTER");
    // Read only inside the look branch, so an intensity without a look has no effect. Unparsable
    // text sets 1; a value out of range keeps the editor's intensity.
    if (const std::string* intensity = lookup(parameters, "filterIntensity", "fi"))
      if (auto v = floatValue(*intensity, 1.0, linkValueRange("fi"))) editor.filterIntensity = *v;
  }

  if (!editor.adjustments) editor.adjustments = LAdjustments::make();
  A& adjustments = *editor.adjustments;
  for (const Row& row : kRows) {
    if (!row.needs.empty()) {
      // The gate row supplies the long form of the needed key, so "whiteBalance" unlocks "ti" just
      // as "wb" does. Each `needs` must match the short key of some row, because the pointer is
      // followed without a null check. Presence is enough: "wb" with the text "abc" still lets
      // "ti" be read.
      const Row* gate = nullptr;
      for (const Row& r : kRows)
        if (r.shortKey == row.needs) gate = &r;
      if (!lookup(parameters, gate->longKey, gate->shortKey)) continue;
    }
    const std::string* text = lookup(parameters, row.longKey, row.shortKey);
    if (!text) continue;
    // The row's own range comes first; the codec is asked only when the row has none.
    const auto range = row.range ? row.range : linkValueRange(row.shortKey);
    if (auto* f = std::get_if<float A::*>(&row.target)) {
      if (auto v = floatValue(*text, row.fallback, range)) adjustments.**f = *v;
    } else if (auto v = intValue(*text, row.fallback, range)) {
      adjustments.*std::get<int64_t A::*>(row.target) = *v;
    }
  }

  // This key has no long form. A blob that decodes to an empty list still counts: it clears the
  // layers and keeps the legacy text from being read.
  if (auto it = parameters.find("tl"); it != parameters.end()) {
    if (auto layers = decodeLinkTextLayers(it->second)) {
      editor.textLayers = std::move(*layers);
      return;
    }
  }
  applyLegacyText(editor, parameters);
}

}  // namespace mirvok
