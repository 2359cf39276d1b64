/*
 * Interprets an edit's parameter string and compares and orders the models built around it. The
 * string is split into a name-to-value map, which is then checked against the effect table of the
 * edit's medium to find the effects in use. Preset matching, sorting and text cutting stand apart
 * from that path and work on their arguments alone. Input that cannot be read yields an empty or
 * negative result rather than an error.
 */
#include "catalog/CatalogEditParams.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Model/ShareLinkCodec.h"
#include "platform/foundation/URLComponents.h"

namespace mirvok {
namespace {

// The whole text is a decimal floating-point number (no leading white space).
std::optional<double> decimalNumber(const std::string& text) {
  // strtod would skip leading white space by itself, so it is refused first. The cast is needed
  // because isspace is undefined for negative char values.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
  const char* begin = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  // The number must reach the end of the text: "0.5" passes, while "0.5px" stops early and is
  // refused.
  if (end != begin + text.size()) return std::nullopt;
  // strtod also reads hexadecimal numbers, infinities and NaN; a decimal reading has none.
  for (char c : text)
    if (c == 'x' || c == 'X' || c == 'n' || c == 'N' || c == 'i' || c == 'I') return std::nullopt;
  return value;
}

bool hasVisibleTextLayer(const std::string& encoded) {
  const auto layers = decodeLinkTextLayers(encoded);
  // Text that does not decode counts as having no visible layer.
  if (!layers) return false;
  return std::any_of(layers->begin(), layers->end(),
                     [](const TextLayerModel& l) { return l.hasVisibleText(); });
}

// The tolerance is relative to the reference r from 1 upwards and a flat 0.001 below that: r = 50
// allows a difference of 0.05, r = 0.2 allows 0.001. The arguments are therefore not
// interchangeable.
bool floatsMatch(double a, double r) {
  const double d = std::fabs(a - r);
  return std::fabs(r) >= 1 ? d <= 0.001 * std::fabs(r) : d <= 0.001;
}

std::vector<std::string> styleIds(const std::vector<TextLayerModel>& layers) {
  std::vector<std::string> out;
  for (const auto& l : layers) out.push_back(l.styleId);
  return out;
}

// An edit without a date counts as 1970, so it lands behind the later dated ones when newest come
// first.
double createdSeconds(const CatalogEdit& e) {
  return e.createdAt ? e.createdAt->timeIntervalSince1970() : 0;
}

}  // namespace

// Each entry holds an id, a title and the parameter names that can switch the effect on. The
// tables are built once on first use, so the returned references stay valid.
const std::vector<EditEffect>& EditEffect::list(EditMedia media) {
  static const std::vector<EditEffect> photo{
      {"Grain", "Grain", {"gra", "grainAmount"}},
      {"colortone", "Color Tone", {"ctid", "colorToneID"}},
      {"filmBlur", "Film Blur", {"fb", "filmBlur"}},
      {"vignette", "Vignette", {"vg", "vignette"}},
      {"Motion", "Motion Blur", {"mr", "motionRadius"}},
      {"OOF", "No-Focus", {"fo", "focus"}},
      {"Smear", "Vintage Glow", {"ga", "glowAmount"}},
      {"Halation", "Halation", {"ha", "halationAmount"}},
      {"Shoulder", "Shoulder", {"sho", "shoulder"}},
      {"Lo-res", "Low-Res", {"lo", "lores"}},
      {"cromatic", "Chromatic", {"cr", "cromatic"}},
      {"Edge", "Edge Texture", {"teid"}},
      {"Paper", "Paper Texture", {"tpid", "texturePaperID"}},
      {"Dust", "Archive Texture", {"taid", "textureArchiveID"}},
      {"Light", "Light Texture", {"tlid", "textureLightID"}},
      {"Digital", "Digital Texture", {"tdid", "textureDigitalID"}},
      {"Text", "Text", {"tl"}},
  };
  static const std::vector<EditEffect> video{
      {"Grain", "Grain", {"gra", "grainAmount"}},
      {"filmBlur", "Film Blur", {"fb", "filmBlur"}},
      {"OOF", "No-Focus", {"fo", "focus"}},
      {"colortone", "Color Tone", {"ctid", "colorToneID"}},
      {"vignette", "Vignette", {"vg", "vignette"}},
      {"Smear", "Vintage Glow", {"ga", "glowAmount"}},
      {"Halation", "Halation", {"ha", "halationAmount"}},
      {"ExposurePulse", "Frame Pulse", {"epi"}},
      {"Shoulder", "Shoulder", {"sho", "shoulder"}},
      {"FrameRate", "Frame Rate", {"frs"}},
      {"Resolution", "Resolution", {"lo", "lores"}},
      {"cromatic", "Chromatic", {"cr", "cromatic", "vcid"}},
      {"Edges", "Edge Texture", {"vfid"}},
      {"Archive", "Archive Texture", {"vaid"}},
      {"Distortion", "Distortion Texture", {"vdid"}},
      {"Display", "Display Texture", {"vsid"}},
      {"Text", "Text", {"tl"}},
  };
  return media == EditMedia::photo ? photo : video;
}

// A selection of ids, each of which also appears in list() for the same medium; an id added here
// needs an entry there.
const std::vector<std::string>& EditEffect::all(bool video) {
  static const std::vector<std::string> videoIDs{"Halation",   "ExposurePulse", "cromatic",
                                                 "Smear",      "Shoulder",      "FrameRate",
                                                 "Distortion", "Display"};
  static const std::vector<std::string> photoIDs{"Motion",   "Paper",    "Edge",  "Halation",
                                                 "cromatic", "filmBlur", "Light", "Dust"};
  return video ? videoIDs : photoIDs;
}

std::map<std::string, std::string> editParamsDictionary(std::string_view editParams) {
  std::map<std::string, std::string> out;
  // The parameters are a bare query, so they are put behind a fixed placeholder address for the
  // URL parser to split.
  const auto components =
      fnd::URLComponents::fromString("https://catalog.invalid/?" + std::string(editParams));
  if (!components) return out;
  const auto items = components->queryItems();
  if (!items) return out;
  // Items without a value are dropped, and emplace keeps the first of a repeated name:
  // "gra=1&gra=2" gives 1.
  for (const auto& item : *items)
    if (item.value) out.emplace(item.name, *item.value);
  return out;
}

std::set<EditEffect> toolIDs(const CatalogEdit& edit) {
  const auto params = editParamsDictionary(edit.editParams);
  std::set<EditEffect> out;
  for (const auto& effect : EditEffect::list(edit.media)) {
    // Text carries encoded layers instead of a number, so it is decided by visible content and
    // skips the numeric test.
    if (effect.id == "Text") {
      if (auto it = params.find("tl"); it != params.end() && hasVisibleTextLayer(it->second))
        out.insert(effect);
      continue;
    }
    for (const auto& key : effect.keys) {
      const auto it = params.find(key);
      if (it == params.end()) continue;
      // Zero or a non-number means this name does not switch the effect on, but the next name is
      // still tried: "gra=0&grainAmount=0.4" yields Grain.
      if (const auto v = decimalNumber(it->second); v && *v != 0) {
        out.insert(effect);
        break;
      }
    }
  }
  return out;
}

// Walks the field table and picks the comparison by member type at compile time. Text layers match
// on their style ids in order, so differing wording is ignored; floats get a tolerance, and other
// types must be equal. The first mismatch ends the walk.
bool presetParamsMatch(const PresetParams& preset, const PresetParams& reference) {
  for (const auto& field : PresetParams::fields()) {
    const bool same = std::visit(
        [&](auto member) -> bool {
          using T = std::decay_t<decltype(preset.*member)>;
          const auto& a = preset.*member;
          const auto& r = reference.*member;
          if constexpr (std::is_same_v<T, std::vector<TextLayerModel>>)
            return styleIds(a) == styleIds(r);
          else if constexpr (std::is_same_v<T, float>)
            return floatsMatch(a, r);
          else
            return a == r;
        },
        field.member);
    if (!same) return false;
  }
  return true;
}

// Sorts its own copy. Without a sort name, or with an unknown one, the given order is kept; the
// stable sorts also keep it among ties.
std::vector<CatalogEdit> sortedEdits(std::vector<CatalogEdit> edits,
                                     const std::optional<std::string>& editSort) {
  if (!editSort) return edits;
  if (*editSort == "newest") {
    std::stable_sort(edits.begin(), edits.end(), [](const CatalogEdit& a, const CatalogEdit& b) {
      return createdSeconds(a) > createdSeconds(b);
    });
  } else if (*editSort == "mostSaved") {
    std::stable_sort(edits.begin(), edits.end(), [](const CatalogEdit& a, const CatalogEdit& b) {
      // A missing count is taken as 0, and equal counts fall back to the newer edit first.
      const int64_t sa = a.saveCount.value_or(0), sb = b.saveCount.value_or(0);
      if (sa != sb) return sa > sb;
      return createdSeconds(a) > createdSeconds(b);
    });
  }
  return edits;
}

// Counts n in UTF-8 characters, not bytes: for "éa" and n = 1 it skips two bytes and returns "a".
// Too large an n gives an empty view. The result points into the caller's text and must not
// outlive it.
std::string_view substringFromOffset(std::string_view text, size_t n) {
  size_t i = 0;
  for (size_t count = 0; count < n; ++count) {
    if (i >= text.size()) return {};
    ++i;
    // A character is a lead byte with its continuation bytes.
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(std::min(i, text.size()));
}

}  // namespace mirvok
