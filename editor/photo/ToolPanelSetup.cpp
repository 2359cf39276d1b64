/*
 * Describes the slider and texture panels in constant tables and turns slider values into the
 * texts shown beside them. The lookups by tool id share one search and return a pointer into a
 * table, or null, so callers never own the result. A slider's text comes from the numbers in its
 * own table row, while texture amounts have a formatter of their own. Whether a tool counts as
 * changed is decided apart from these tables, by comparing chosen fields of an edit with a
 * default-constructed one.
 */
#include "editor/photo/ToolPanelSetup.h"

#include <array>
#include <charconv>
#include <cmath>

namespace mirvok::editor {

// Casting a float outside the int64 range is undefined, so the range is tested first. The literal
// rounds to the largest float below 2^63, which is itself refused, so whatever passes fits.
std::optional<int64_t> truncated(float value) {
  if (!std::isfinite(value) || value >= 9.2233715e18f || value <= -9.2233715e18f)
    return std::nullopt;
  return int64_t(value);
}

std::string signedText(int64_t n) { return n >= 1 ? "+" + std::to_string(n) : std::to_string(n); }

// Rounding comes before the sign is chosen: 0.26 becomes 2.6, then 3, then 0.3 and "+0.3".
std::string exposureText(float value) {
  const float tenths = std::round(value * 10.0f) / 10.0f;
  // Also catches a finite value so large that the multiplication by 10 overflowed.
  if (!std::isfinite(tenths)) return "0";
  // True for negative zero as well: −0.04 rounds to −0, which would otherwise be written with a
  // minus.
  if (tenths == 0) return "0";
  std::array<char, 32> buffer{};
  // The float overload gives the shortest text that reads back as this float, 0.3; widened to
  // double it would show the digits of the rounding error.
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), tenths);
  std::string text(buffer.data(), end);
  // A whole number such as 2 comes out without a point and gets ".0"; a text with an exponent is
  // left alone.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return tenths > 0 ? "+" + text : text;
}

std::string SliderSetup::valueText(float value) const {
  if (form == ValueForm::none) return "";
  if (form == ValueForm::exposure) return exposureText(value);
  // Truncation happens before step and offset are applied. Highlights at 0.999 gives 99 − 100 =
  // −1; truncating after the offset would give 0. With divisor and step both 100, 6549 becomes 65
  // and then 6500.
  const auto whole = truncated(value * factor / divisor);
  // A value that is not finite or is out of range shows as an empty text.
  if (!whole) return "";
  const int64_t n = *whole * step + offset;
  switch (form) {
    case ValueForm::signedNumber:
      return signedText(n);
    case ValueForm::percent:
      return std::to_string(n) + "%";
    // Only plain gets here, since none and exposure returned at the top.
    default:
      return std::to_string(n);
  }
}

namespace {

using L = LAdjustments;
using F = ValueForm;

// A setup lists field, minimum, maximum, label, form, factor, divisor, step and offset; trailing
// values left out default to 1, 1, 1 and 0. Lo-res has no factor because its value is already in
// percent, and Contrast's −1000 makes the neutral 1.0 read 0.
const std::array<OneSliderTool, 13> kOneSlider{{
    {"Brightness", {&L::brightness, -2, 2, "Amount", F::exposure}, false},
    {"Contrast", {&L::contrast, 0.9f, 1.1f, "Amount", F::signedNumber, 1000, 1, 1, -1000}, false},
    {"Highlights", {&L::highlight, 0, 1, "Amount", F::plain, 100, 1, 1, -100}, false},
    {"Skin tone", {&L::skinTone, -0.015f, 0.015f, "Color", F::none}, false, TrackColours::skin},
    {"Shadows", {&L::shadow, -1, 1, "Amount", F::signedNumber, 100}, false},
    {"Saturation", {&L::saturation, 0, 2, "Amount", F::signedNumber, 100, 1, 1, -100}, false},
    {"vibrance", {&L::vibrance, -1, 1, "Amount", F::signedNumber, 100}, false},
    {"Sharpen", {&L::sharpen, 0, 1, "Amount", F::signedNumber, 100}, false},
    {"filmBlur", {&L::filmBlur, 0, 10, "Amount", F::signedNumber, 10}, true},
    {"vignette", {&L::vignette, 0, 1, "Visibility", F::percent, 100}, true},
    {"OOF", {&L::focus, 0, 20, "Amount", F::signedNumber, 10}, true},
    {"Shoulder", {&L::shoulder, 0, 1, "Amount", F::signedNumber, 100}, true},
    {"Lo-res", {&L::loRes, 0, 25, "Amount", F::percent}, true},
}};

// The direction slider runs over one full turn in radians and has no value text. The last flag,
// set for Motion alone, is showsMask.
const std::array<TwoSliderTool, 4> kTwoSlider{{
    {"Temperature",
     {&L::whiteBalance, 3500, 9500, "Kelvin", F::plain, 1, 100, 100},
     {&L::tint, -50, 50, "Tint", F::signedNumber},
     false, TrackColours::temperature, TrackColours::tint},
    {"Motion",
     {&L::motionAngle, 0, 6.283185f, "Direction", F::none},
     {&L::motionRadius, 0, 100, "Amount", F::signedNumber},
     true, TrackColours::text, TrackColours::text, true},
    {"Smear",
     {&L::smearRadius, 0, 100, "Area", F::plain},
     {&L::smearIntensity, 0, 1, "Amount", F::signedNumber, 100},
     true},
    {"Halation",
     {&L::halationSpread, 0, 100, "Spread", F::plain},
     {&L::halationAmount, 0, 1, "Amount", F::signedNumber, 100},
     true},
}};

// Edge has its inset in the amount slot, so code that goes through the amount pointer edits the
// inset.
const std::array<TextureKind, 5> kTextures{{
    {"Paper", &L::texturePaperID, &L::texturePaperIntensity, &L::texturePaperRotation,
     &Texture::paperTextures},
    {"Light", &L::textureLightID, &L::textureLightIntensity, &L::textureLightRotation,
     &Texture::lightTextures},
    {"Digital", &L::textureDigitalID, &L::textureDigitalIntensity, &L::textureDigitalRotation,
     &Texture::digitalTextures},
    {"Dust", &L::textureDustID, &L::textureDustIntensity, &L::textureDustRotation,
     &Texture::dustTextures},
    {"Edge", &L::textureEdgeID, &L::textureEdgeInset, &L::textureEdgeRotation,
     &Texture::edgeTextures},
}};

// A row count below the array's size leaves rows with a null id; the check skips them, as
// comparing with a null string is undefined.
template <class T, size_t N>
const T* findById(const std::array<T, N>& table, std::string_view id) {
  for (const auto& row : table)
    if (row.id && id == row.id) return &row;
  return nullptr;
}

}  // namespace

// Tools that watch several fields are answered first, the rest through a table of one field each.
// For Motion that is the radius, so turning the direction alone does not count.
std::optional<bool> toolIsChanged(std::string_view id, const LAdjustments& edit) {
  static const LAdjustments fresh;
  auto differs = [&](auto L::*field) { return edit.*field != fresh.*field; };
  if (id == "hsl") {
    for (auto field : hslFields())
      if (differs(field)) return true;
    return false;
  }
  if (id == "Temperature") return differs(&L::whiteBalance) || differs(&L::tint);
  if (id == "Edge") return differs(&L::textureEdgeID) || differs(&L::textureEdgeInset);
  struct Watched {
    const char* id;
    float L::*value = nullptr;
    int64_t L::*number = nullptr;
  };
  // The array size has to match the rows, since the loop compares ids without a null check. Each
  // row sets either the float or the int64 field.
  static const std::array<Watched, 23> kWatched{{
      {"Brightness", &L::brightness}, {"Contrast", &L::contrast}, {"Skin tone", &L::skinTone},
      {"Highlights", &L::highlight},  {"Shadows", &L::shadow},    {"Saturation", &L::saturation},
      {"vibrance", &L::vibrance},     {"Sharpen", &L::sharpen},   {"Grain", &L::grainAmount},
      {"colortone", nullptr, &L::colorToneID},                    {"filmBlur", &L::filmBlur},
      {"vignette", &L::vignette},     {"Motion", &L::motionRadius}, {"OOF", &L::focus},
      {"Shoulder", &L::shoulder},     {"Lo-res", &L::loRes},      {"cromatic", &L::cromatic},
      {"Smear", &L::smearIntensity},  {"Halation", &L::halationAmount},
      {"Paper", nullptr, &L::texturePaperID}, {"Light", nullptr, &L::textureLightID},
      {"Digital", nullptr, &L::textureDigitalID}, {"Dust", nullptr, &L::textureDustID},
  }};
  for (const auto& w : kWatched)
    if (id == w.id) return w.value ? differs(w.value) : differs(w.number);
  return std::nullopt;
}

const OneSliderTool* oneSliderTool(std::string_view id) { return findById(kOneSlider, id); }
const TwoSliderTool* twoSliderTool(std::string_view id) { return findById(kTwoSlider, id); }
const TextureKind* textureKind(std::string_view id) { return findById(kTextures, id); }

// The minus is put in front as text, so an inset that truncates to 0 has to be handled apart or it
// would read "-0". Unlike valueText, a value that cannot be truncated reads as 0 here.
std::string textureAmountText(const TextureKind& kind, float amount) {
  if (kind.isEdge()) {
    const int64_t n = truncated(amount * 10.0f).value_or(0);
    return n == 0 ? "0" : "-" + std::to_string(n);
  }
  return std::to_string(truncated(amount * 100.0f).value_or(0)) + "%";
}

std::string textureVariantTitle(int64_t rotation) {
  return "VARIANT: " + std::to_string(rotation + 1);
}

// Four variants fill the width exactly; more make the control wider than the panel.
double textureControlWidth(double rootWidth, size_t variants) {
  return (rootWidth - 40) * 0.25 * double(variants);
}

// The order is relied on: component c of band b is at 3 × b + c, so green lightness (band 3,
// component 2) is at 11.
const std::vector<float LAdjustments::*>& hslFields() {
  static const std::vector<float L::*> fields{
      &L::hslRedHue,     &L::hslRedSaturation,     &L::hslRedLightness,
      &L::hslOrangeHue,  &L::hslOrangeSaturation,  &L::hslOrangeLightness,
      &L::hslYellowHue,  &L::hslYellowSaturation,  &L::hslYellowLightness,
      &L::hslGreenHue,   &L::hslGreenSaturation,   &L::hslGreenLightness,
      &L::hslAquaHue,    &L::hslAquaSaturation,    &L::hslAquaLightness,
      &L::hslBlueHue,    &L::hslBlueSaturation,    &L::hslBlueLightness,
      &L::hslPurpleHue,  &L::hslPurpleSaturation,  &L::hslPurpleLightness,
      &L::hslMagentaHue, &L::hslMagentaSaturation, &L::hslMagentaLightness};
  return fields;
}

// Same band order as hslFields: name 4, aqua, goes with fields 12 to 14.
const std::vector<std::string>& hslBandNames() {
  static const std::vector<std::string> names{"red",  "orange", "yellow", "green",
                                              "aqua", "blue",   "purple", "magenta"};
  return names;
}

}  // namespace mirvok::editor
