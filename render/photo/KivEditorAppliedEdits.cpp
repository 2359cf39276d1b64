/*
 * Builds the list of rows that tells a user which edits a photo carries, each with a title, a
 * value text, an icon and, where there is one, the tool behind it. The editor's current
 * adjustments are compared value by value with a freshly made default set, and a difference adds a
 * row. Small helpers turn floats into whole numbers and add signs, so the rounding rules sit in
 * one place. The order of the checks is the order of the rows: look first, then adjustments,
 * textures and text layers.
 */
#include <cmath>
#include <limits>

#include "platform/foundation/NumberText.h"
#include "render/photo/AllMirvokFilters.h"
#include "render/photo/GetLTool.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"
#include "render/photo/TextCharacters.h"
#include "render/photo/Texture.h"

namespace mirvok {
namespace {

// The fraction dropped, in 32-bit arithmetic; NaN reads as 0 and the range is clamped instead
// of trapping.
int64_t whole(float x) {
  // Converting a NaN or out-of-range float to an integer is undefined in C++, so these tests have
  // to run before the cast.
  if (std::isnan(x)) return 0;
  if (x >= 9.2233715e18f) return std::numeric_limits<int64_t>::max();
  if (x <= -9.2233715e18f) return std::numeric_limits<int64_t>::min();
  return int64_t(x);
}

std::string text(int64_t n) { return std::to_string(n); }

// The plus sign starts at 1; zero and negatives use the number's own text, so 50 gives "Amount:
// +50", 0 gives "Amount: 0" and -25 gives "Amount: -25".
std::string signedAmount(int64_t n) { return (n >= 1 ? "Amount: +" : "Amount: ") + text(n); }

// An identifier that the list does not hold gives an empty name, and the row text then ends after
// its comma, as in "Inset: 0, ".
std::string textureName(int64_t id, const std::vector<Texture>& list) {
  auto t = Texture::find(id, list);
  return t ? t->name : std::string();
}

}  // namespace

// Works on a const editor and changes nothing. Floats are compared exactly, so a tiny change still
// adds a row even when its text reads 0: a focus of 0.05 gives "Amount: 0".
std::vector<StackEdits> KivEditor::appliedEdits() const {
  std::vector<StackEdits> rows;
  const GetLTool tools;
  const auto defaults = LAdjustments::make();
  const LAdjustments& a = *adjustments;
  const LAdjustments& d = *defaults;
  // Takes title and icon from the tool itself; a tool without the chosen name gets an empty title.
  auto row = [&](const std::shared_ptr<LTool>& tool, bool longName, std::string amount) {
    rows.push_back({(longName ? tool->longName : tool->shortName).value_or(""), std::move(amount),
                    tool->icon, tool});
  };
  // For rows whose icon is named here instead of taken from the tool; the title is the long name.
  auto named = [&](const std::shared_ptr<LTool>& tool, const char* icon, std::string amount) {
    rows.push_back({tool->longName.value_or(""), std::move(amount), ui::Image::named(icon), tool});
  };

  // "NO FILTER" is the marker for no look. The identifier serves as the title until the catalogue
  // supplies a short name, so an unknown look still gets a readable row.
  if (selectedFilter != "NO FILTER") {
    std::string title = selectedFilter;
    AllMirvokFilters catalogue;
    for (const auto& section : catalogue.filterSections({}))
      for (const auto& look : section.filters)
        if (look && look->id == selectedFilter) title = look->shortName.value_or("");
    rows.push_back({"Filter: " + title, "Intensity: " + text(whole(filterIntensity * 100.0f)) + "%",
                    ui::Image::named("icon-FILTERS"), nullptr});
  }
  if (a.brightness != d.brightness) {
    // Rounded to tenths, halves away from zero: 0.25 becomes 2.5, then 3, then 0.3. A value of
    // -0.04 rounds to negative zero, which fails the test for a plus and prints as "-0.0".
    const float b = std::round(a.brightness * 10.0f) / 10.0f;
    row(tools.brightness, false, (b > 0 ? "Amount: +" : "Amount: ") + fnd::description(b));
  }
  // Neutral contrast is 1, so the scaled value is shifted by 1000: 1.1 reads +100. The 32-bit
  // product matters, because 0.95f lies just under 0.95 but its product rounds to 950 and reads
  // -50; in double it would truncate to 949.
  if (a.contrast != d.contrast)
    row(tools.contrast, false, signedAmount(whole(a.contrast * 1000.0f) - 1000));
  // Two values share one row, so changing either shows both. Kelvin is cut down to a multiple of
  // 100: 5250 / 100 is 52.5, truncated to 52, shown as 5200.
  if (a.whiteBalance != d.whiteBalance || a.tint != d.tint) {
    const int64_t t = whole(a.tint);
    row(tools.temperature, false,
        "Kelvin: " + text(whole(a.whiteBalance / 100.0f) * 100) +
            (t >= 1 ? ", Tint: +" : ", Tint: ") + text(t));
  }
  // The side is chosen after truncation, so a small positive value such as 0.0005 still counts as
  // red: 0.5 truncates to 0, which is below 1.
  if (a.skinTone != d.skinTone)
    row(tools.skintone, false, whole(a.skinTone * 1000.0f) < 1 ? "More red" : "More yellow");
  if (a.shadow != d.shadow) row(tools.shadows, false, signedAmount(whole(a.shadow * 100.0f)));
  // Centred on 1 like saturation, but without a plus sign: 1.3 reads "Amount: 30".
  if (a.highlight != d.highlight)
    row(tools.highlights, false, "Amount: " + text(whole(a.highlight * 100.0f) - 100));
  if (a.saturation != d.saturation)
    row(tools.saturation, false, signedAmount(whole(a.saturation * 100.0f) - 100));
  if (a.vibrance != d.vibrance)
    row(tools.vibrance, false, signedAmount(whole(a.vibrance * 100.0f)));
  // Both arrays must list the same members in the same order, since they are compared index by
  // index.
  const float hslA[] = {
      a.hslRedHue,           a.hslRedSaturation,   a.hslRedLightness,      a.hslOrangeHue,
      a.hslOrangeSaturation, a.hslOrangeLightness, a.hslYellowHue,         a.hslYellowSaturation,
      a.hslYellowLightness,  a.hslGreenHue,        a.hslGreenSaturation,   a.hslGreenLightness,
      a.hslAquaHue,          a.hslAquaSaturation,  a.hslAquaLightness,     a.hslBlueHue,
      a.hslBlueSaturation,   a.hslBlueLightness,   a.hslPurpleHue,         a.hslPurpleSaturation,
      a.hslPurpleLightness,  a.hslMagentaHue,      a.hslMagentaSaturation, a.hslMagentaLightness};
  const float hslD[] = {
      d.hslRedHue,           d.hslRedSaturation,   d.hslRedLightness,      d.hslOrangeHue,
      d.hslOrangeSaturation, d.hslOrangeLightness, d.hslYellowHue,         d.hslYellowSaturation,
      d.hslYellowLightness,  d.hslGreenHue,        d.hslGreenSaturation,   d.hslGreenLightness,
      d.hslAquaHue,          d.hslAquaSaturation,  d.hslAquaLightness,     d.hslBlueHue,
      d.hslBlueSaturation,   d.hslBlueLightness,   d.hslPurpleHue,         d.hslPurpleSaturation,
      d.hslPurpleLightness,  d.hslMagentaHue,      d.hslMagentaSaturation, d.hslMagentaLightness};
  for (size_t i = 0; i < std::size(hslA); ++i)
    if (hslA[i] != hslD[i]) {
      // One row stands for all the colour values, so the search stops at the first difference.
      row(tools.hsl, false, "Adjusted colors");
      break;
    }
  if (a.sharpen != d.sharpen) row(tools.sharpen, false, signedAmount(whole(a.sharpen * 100.0f)));
  // The amount alone decides whether the row appears; a changed colour or size with an unchanged
  // amount adds nothing. Colour and size values not named here read as "MODERN" and "M".
  if (a.grainAmount != d.grainAmount) {
    const char* colour = a.grainColor == 1 ? "VINTAGE" : a.grainColor == 2 ? "COLOR" : "MODERN";
    const char* size = a.grainSize == 0 ? "XS" : a.grainSize == 2 ? "XL" : "M";
    row(tools.grain, false,
        "Visibility: " + text(whole(a.grainAmount * 100.0f)) + "%, " + colour + ", " + size);
  }
  if (a.colorToneID != 0) {
    // The empty first entry lets the identifier index the table directly; the range check keeps
    // other identifiers out of it and gives them an empty name.
    static const char* const kTones[] = {"", "Yellow", "Blue", "Brown", "Green"};
    const char* tone = a.colorToneID >= 1 && a.colorToneID <= 4 ? kTones[a.colorToneID] : "";
    named(tools.colorTone, "icon-colortones",
          "Visibility: " + text(whole(a.colorToneIntensity * 100.0f)) + "%, " + tone);
  }
  if (a.filmBlur != d.filmBlur) row(tools.filmBlur, false, signedAmount(whole(a.filmBlur * 10.0f)));
  if (a.vignette != d.vignette)
    row(tools.vignette, false, "Visibility: " + text(whole(a.vignette * 100.0f)) + "%");
  if (a.motionRadius != d.motionRadius)
    row(tools.motion, false, signedAmount(whole(a.motionRadius)));
  if (a.focus != d.focus) row(tools.OOF, false, signedAmount(whole(a.focus * 10.0f)));
  if (a.smearIntensity != d.smearIntensity)
    row(tools.smear, false,
        signedAmount(whole(a.smearIntensity * 100.0f)) + ", Area: " + text(whole(a.smearRadius)));
  if (a.halationAmount != d.halationAmount)
    row(tools.halation, false,
        signedAmount(whole(a.halationAmount * 100.0f)) +
            ", Spread: " + text(whole(a.halationSpread)));
  if (a.shoulder != d.shoulder)
    row(tools.shoulder, false, signedAmount(whole(a.shoulder * 100.0f)));
  if (a.loRes != d.loRes) row(tools.loRes, true, "Amount: " + text(whole(a.loRes)) + "%");
  if (a.cromatic != d.cromatic) {
    const char* mode = a.chromaticID == 3 ? "R/B" : a.chromaticID == 2 ? "G/M" : "PRISM";
    row(tools.cromatic, false, signedAmount(whole(a.cromatic)) + ", " + mode);
  }
  // An inset without a texture also counts as an edit, so either value is enough.
  if (a.textureEdgeID != 0 || a.textureEdgeInset != 0) {
    // The inset is shown as a negative number in tenths, 0.3 as "-3"; zero has its own branch so
    // that it never reads "-0".
    const int64_t i = whole(a.textureEdgeInset * 10.0f);
    named(tools.edge, "icon-EDGES",
          (i != 0 ? "Inset: -" + text(i) : std::string("Inset: 0")) + ", " +
              textureName(a.textureEdgeID, Texture::edgeTextures()));
  }
  // Shared by the four textures that show a visibility; the edge row shows its inset instead. For
  // these four the identifier decides, so intensity without a texture adds no row.
  auto textureRow = [&](const std::shared_ptr<LTool>& tool, const char* icon, float intensity,
                        int64_t id, const std::vector<Texture>& list) {
    named(tool, icon,
          "Visibility: " + text(whole(intensity * 100.0f)) + "%, " + textureName(id, list));
  };
  if (a.texturePaperID != 0)
    textureRow(tools.paper, "icon-PAPER", a.texturePaperIntensity, a.texturePaperID,
               Texture::paperTextures());
  if (a.textureDustID != 0)
    textureRow(tools.dust, "icon-ARCHIVE", a.textureDustIntensity, a.textureDustID,
               Texture::dustTextures());
  if (a.textureLightID != 0)
    textureRow(tools.light, "icon-LIGHT", a.textureLightIntensity, a.textureLightID,
               Texture::lightTextures());
  if (a.textureDigitalID != 0)
    textureRow(tools.digital, "icon-DIGITAL", a.textureDigitalIntensity, a.textureDigitalID,
               Texture::digitalTextures());
  if (!textLayers.empty()) {
    std::string amount;
    // A single layer is shown by its own trimmed text, and by a count if nothing but whitespace is
    // in it.
    if (textLayers.size() == 1) {
      amount = trimmingWhitespaceAndNewlines(textLayers.front().text);
      if (amount.empty()) amount = "1 text layer";
    } else {
      amount = std::to_string(textLayers.size()) + " text layers";
    }
    rows.push_back({"Text Layers", amount, ui::Image::named("icon-TEXT"), nullptr});
  }
  return rows;
}

}  // namespace mirvok
