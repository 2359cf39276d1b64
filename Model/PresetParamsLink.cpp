// The share-link query codec of PresetParams.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <variant>

#include "Model/PresetParams.h"
#include "Model/ShareLinkCodec.h"
#include "platform/foundation/CharacterSet.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/PercentEncoding.h"

namespace mirvok {
namespace {

using P = PresetParams;

// A keyed field with the range a link may set. Float ranges span what the photo and video
// editors can set, so no link asks a render for more; integers stay inside the 16-bit column
// that stores them.
struct LinkField {
  // The only key linkQuery writes; the long alias is just accepted when reading.
  std::string_view shortKey;
  std::string_view longAlias;  // empty when there is none
  // The alternative held here decides how the value is parsed, compared and printed.
  std::variant<float P::*, int64_t P::*> field;
  // Both bounds are inclusive and are floats even for integer fields. The 16-bit limits are exact
  // in a float, so casting them back to int64_t loses nothing.
  float min = std::numeric_limits<int16_t>::min();
  float max = std::numeric_limits<int16_t>::max();
};

constexpr float kInt16Min = std::numeric_limits<int16_t>::min();
constexpr float kInt16Max = std::numeric_limits<int16_t>::max();

// Writing order: "fi" first (written only with "fid"), then "br" to "vei", then the HSL bands.
const LinkField kFilterIntensity{"fi", "filterIntensity", &P::filterIntensity, 0, 1};

// This one table drives writing, reading, clamping and range lookup, so a new row takes part in
// all four. Row order is the order of pairs in a link. Keys must be unique across the table,
// because linkValueRange stops at the first match. Each field's default must lie inside its range,
// or heldToLinkRanges would alter an unedited edit; contrast, for instance, defaults to 1 within
// 0.9 to 1.1.
const LinkField kFields[] = {
    {"br", "brightness", &P::brightness, -2, 2},
    {"co", "contrast", &P::contrast, 0.9f, 1.1f},
    {"wb", "whiteBalance", &P::whiteBalance, 3500, 9500},
    {"ti", "tint", &P::tint, -50, 50},
    {"sk", "skintone", &P::skinTone, -0.015f, 0.015f},
    {"sw", "shadows", &P::shadow, -1, 1},
    {"hi", "highlights", &P::highlight, 0, 1},
    {"st", "saturation", &P::saturation, 0, 2},
    {"vb", "vibrance", &P::vibrance, -1, 1},
    {"sh", "sharpen", &P::sharpen, 0, 1},
    {"fb", "filmBlur", &P::filmBlur, 0, 10},
    {"fo", "focus", &P::focus, 0, 20},
    {"vg", "vignette", &P::vignette, -1, 1},
    {"lo", "lores", &P::loRes, 0, 25},
    {"ga", "glowAmount", &P::smearIntensity, 0, 1},
    {"gr", "glowArea", &P::smearRadius, 0, 100},
    {"gra", "grainAmount", &P::grainAmount, 0, 1},
    {"grc", "grainColor", &P::grainColor, kInt16Min, kInt16Max},
    {"grs", "grainSize", &P::grainSize, kInt16Min, kInt16Max},
    {"ctid", "colorToneID", &P::colorToneID, kInt16Min, kInt16Max},
    {"cti", "colorToneIntensity", &P::colorToneIntensity, 0, 1},
    {"ha", "halationAmount", &P::halationAmount, 0, 1},
    {"hs", "halationSpread", &P::halationSpread, 0, 100},
    {"sho", "shoulder", &P::shoulder, 0, 1},
    {"cr", "cromatic", &P::cromatic, 0, 100},
    {"vcid", "", &P::videoChromaticID, kInt16Min, kInt16Max},
    {"frs", "", &P::frameRateStep, 0, 5},
    {"epi", "", &P::exposurePulseIntensity, 0, 1},
    {"vaid", "", &P::videoArchiveID, kInt16Min, kInt16Max},
    {"vai", "", &P::videoArchiveIntensity, 0, 1},
    {"vdid", "", &P::videoDistortionID, kInt16Min, kInt16Max},
    {"vdi", "", &P::videoDistortionIntensity, 0, 1},
    {"vsid", "", &P::videoDisplayID, kInt16Min, kInt16Max},
    {"vsi", "", &P::videoDisplayIntensity, 0, 1},
    {"vfid", "", &P::videoFrameID, kInt16Min, kInt16Max},
    {"vei", "", &P::videoEdgeInset, 0, 1},
    // Per band: hue, saturation, lightness.
    {"hslRH", "hslRedHue", &P::hslRedHue, -7, 7},
    {"hslRS", "hslRedSaturation", &P::hslRedSaturation, 0, 200},
    {"hslRL", "hslRedLightness", &P::hslRedLightness, 70, 130},
    {"hslOH", "hslOrangeHue", &P::hslOrangeHue, -7, 7},
    {"hslOS", "hslOrangeSaturation", &P::hslOrangeSaturation, 0, 200},
    {"hslOL", "hslOrangeLightness", &P::hslOrangeLightness, 70, 130},
    {"hslYH", "hslYellowHue", &P::hslYellowHue, -7, 7},
    {"hslYS", "hslYellowSaturation", &P::hslYellowSaturation, 0, 200},
    {"hslYL", "hslYellowLightness", &P::hslYellowLightness, 70, 130},
    {"hslGH", "hslGreenHue", &P::hslGreenHue, -7, 7},
    {"hslGS", "hslGreenSaturation", &P::hslGreenSaturation, 0, 200},
    {"hslGL", "hslGreenLightness", &P::hslGreenLightness, 70, 130},
    {"hslAH", "hslAquaHue", &P::hslAquaHue, -7, 7},
    {"hslAS", "hslAquaSaturation", &P::hslAquaSaturation, 0, 200},
    {"hslAL", "hslAquaLightness", &P::hslAquaLightness, 70, 130},
    {"hslBH", "hslBlueHue", &P::hslBlueHue, -7, 7},
    {"hslBS", "hslBlueSaturation", &P::hslBlueSaturation, 0, 200},
    {"hslBL", "hslBlueLightness", &P::hslBlueLightness, 70, 130},
    {"hslPH", "hslPurpleHue", &P::hslPurpleHue, -7, 7},
    {"hslPS", "hslPurpleSaturation", &P::hslPurpleSaturation, 0, 200},
    {"hslPL", "hslPurpleLightness", &P::hslPurpleLightness, 70, 130},
    {"hslMH", "hslMagentaHue", &P::hslMagentaHue, -7, 7},
    {"hslMS", "hslMagentaSaturation", &P::hslMagentaSaturation, 0, 200},
    {"hslML", "hslMagentaLightness", &P::hslMagentaLightness, 70, 130},
};

// Does no encoding, so a value that may hold "&" or "=" has to be encoded by the caller. The
// separator goes before each pair but the first, which leaves none at the end.
void appendPair(std::string& query, std::string_view key, std::string_view value) {
  if (!query.empty()) query += '&';
  query += key;
  query += '=';
  query += value;
}

// Adds the field's pair when its value differs from the default (a NaN always differs).
void appendIfChanged(std::string& query, const LinkField& f, const P& params, const P& defaults) {
  // get_if returns a pointer to the stored member pointer, hence the double star: one dereference
  // for the variant, one to reach the member in `params`.
  if (auto* floatField = std::get_if<float P::*>(&f.field)) {
    const float value = params.**floatField;
    // An exact comparison, without the tolerance of isEquivalent: a brightness of 0.0005 is
    // written, although isEquivalent would treat it as 0.
    if (!(value == defaults.**floatField)) appendPair(query, f.shortKey, fnd::description(value));
  } else {
    auto intField = std::get<int64_t P::*>(f.field);
    // A grainSize of 1 is the default and is left out; 3 adds "grs=3".
    if (params.*intField != defaults.*intField)
      appendPair(query, f.shortKey, std::to_string(params.*intField));
  }
}

// Sets the field from the first of its keys whose value parses and lies in range.
void readField(const LinkField& f, const std::map<std::string, std::string>& parameters,
               P& params) {
  // A short key with a bad value does not end the search: with "br" at 5, outside -2 to 2, and
  // "brightness" at 1, the field becomes 1. If both are bad, it keeps the value it had.
  for (std::string_view key : {f.shortKey, f.longAlias}) {
    // Without this, a field that has no alias would accept a parameter with an empty name.
    if (key.empty()) continue;
    const auto it = parameters.find(std::string(key));
    if (it == parameters.end()) continue;
    if (auto* floatField = std::get_if<float P::*>(&f.field)) {
      const auto value = fnd::parseFloat(it->second);
      // The finite test is needed for NaN, which is neither below the minimum nor above the
      // maximum and would pass the range checks.
      if (!value || !std::isfinite(*value) || *value < f.min || *value > f.max) continue;
      params.** floatField = *value;
    } else {
      const auto value = fnd::parseInt64(it->second);
      // 32767 is accepted and 32768 is passed over, not clamped.
      if (!value || *value < f.min || *value > f.max) continue;
      params.*std::get<int64_t P::*>(f.field) = *value;
    }
    return;
  }
}

}  // namespace

// Builds the query in a fixed order: the look, the changed fields in table order, the "mt" marker
// and the name. An edit that changes only grainSize to 3 gives "grs=3&mt=v" and then the "prn"
// pair. Textures, text layers, motion and straighten have no keys and are not carried.
std::string PresetParams::linkQuery(const std::string& presetName) const {
  const PresetParams defaults;
  const fnd::CharacterSet& unreserved = fnd::CharacterSet::urlUnreserved();
  std::string query;
  if (selectedFilter != defaults.selectedFilter) {
    // Real look codes are letters and digits and pass unchanged; anything else cannot break out
    // of its value.
    appendPair(query, "fid", fnd::addingPercentEncoding(selectedFilter, unreserved));
    // Written even at its default of 1, but only beside a look; with "NO FILTER" selected, a
    // changed intensity is dropped from the link.
    appendPair(query, kFilterIntensity.shortKey, fnd::description(filterIntensity));
  }
  for (const LinkField& f : kFields) appendIfChanged(query, f, *this, defaults);
  appendPair(query, "mt", "v");
  // The name is free text: encoded with the unreserved set so "&", "=", "+" and "?" cannot add
  // or cut fields.
  if (fnd::isValidUTF8(presetName))
    appendPair(query, "prn", fnd::addingPercentEncoding(presetName, unreserved));
  return query;
}

// Looks up the inclusive range for either spelling of a key, by a linear search. Keys without a
// numeric range, such as "fid", "mt" and "prn", give nothing.
std::optional<LinkValueRange> linkValueRange(std::string_view key) {
  // An empty key would otherwise match the first field whose alias is empty.
  if (key.empty()) return std::nullopt;
  if (key == kFilterIntensity.shortKey || key == kFilterIntensity.longAlias)
    return LinkValueRange{kFilterIntensity.min, kFilterIntensity.max};
  for (const LinkField& f : kFields)
    if (key == f.shortKey || key == f.longAlias) return LinkValueRange{f.min, f.max};
  return std::nullopt;
}

// Clamps where readField rejects: a brightness of 5 becomes 2 here, while a link with "br=5"
// leaves it at 0. Only keyed fields are held; the look, text layers, textures, motion and
// straighten are copied unchanged.
PresetParams PresetParams::heldToLinkRanges() const {
  const PresetParams defaults;
  PresetParams held = *this;
  auto hold = [&](const LinkField& f) {
    if (auto* floatField = std::get_if<float P::*>(&f.field)) {
      float& value = held.**floatField;
      // Finiteness is tested first because std::clamp hands a NaN back unchanged; infinities take
      // the default too, not the nearest end.
      value = std::isfinite(value) ? std::clamp(value, f.min, f.max) : defaults.**floatField;
    } else {
      auto intField = std::get<int64_t P::*>(f.field);
      // The bounds are cast to int64_t so that the clamp works in integers and a large value is
      // not rounded through float.
      held.*intField = std::clamp<int64_t>(held.*intField, int64_t(f.min), int64_t(f.max));
    }
  };
  // Held separately because filterIntensity is not in kFields.
  hold(kFilterIntensity);
  for (const LinkField& f : kFields) hold(f);
  return held;
}

// Expects keys and values that are already percent-decoded. Unknown keys are ignored, so an empty
// map gives the unedited edit.
PresetParams PresetParams::fromLinkParameters(
    const std::map<std::string, std::string>& parameters) {
  PresetParams params;
  // "fid" wins whenever it is present, even if its value is empty; "filterId" is looked at only
  // when "fid" is missing. The text is taken as it comes, without a check that such a look exists.
  if (auto it = parameters.find("fid"); it != parameters.end())
    params.selectedFilter = it->second;
  else if (auto alias = parameters.find("filterId"); alias != parameters.end())
    params.selectedFilter = alias->second;
  // Read whether or not a look was given, so a link with "fi" alone still sets the intensity.
  readField(kFilterIntensity, parameters, params);
  for (const LinkField& f : kFields) readField(f, parameters, params);
  return params;
}

}  // namespace mirvok
