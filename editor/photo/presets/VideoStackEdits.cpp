#include "editor/photo/presets/VideoStackEdits.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "render/photo/GetLTool.h"
#include "render/video/FrameOverlay.h"
#include "render/video/VideoEditState.h"

namespace mirvok {
namespace {

using ImageRef = std::shared_ptr<const ui::Image>;

// A float taken to an integer toward zero; not-a-number reads 0 and the ends saturate, so a
// broken value never traps.
int64_t truncated(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18f) return std::numeric_limits<int64_t>::max();
  if (v <= -9.2e18f) return std::numeric_limits<int64_t>::min();
  return int64_t(v);
}

// Half away from zero.
int64_t rounded(float v) { return truncated(std::round(v)); }

std::string decimal(int64_t n) { return std::to_string(n); }

// "+n" from 1 up; 0 and negatives as they are.
std::string signedDecimal(int64_t n) { return (n >= 1 ? "+" : "") + std::to_string(n); }

// The shortest text that reads back as the same float, always with a fraction ("0.3", "-0.0").
std::string shortestFloat(float v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  std::string text(buffer, result.ptr);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

ImageRef emptyImage() {
  static const ImageRef image = ui::Image::make(0, 0, {}, 1);
  return image;
}

ImageRef icon(const char* name) {
  auto image = ui::Image::named(name);
  return image ? image : emptyImage();
}

// An overlay row's icon: its own, else the edges icon, else none drawn.
ImageRef overlayIcon(const char* name) {
  if (auto image = ui::Image::named(name)) return image;
  return icon("icon-EDGES");
}

const std::shared_ptr<LTool>& resolutionTool() {
  static const std::shared_ptr<LTool> tool = [] {
    auto t = std::make_shared<LTool>();
    t->id = t->shortName = t->longName = "Resolution";
    t->icon = ui::Image::named("icon-LOWRES");
    return t;
  }();
  return tool;
}

StackEdits toolRow(const std::shared_ptr<LTool>& tool, std::string amount, bool longName = false) {
  const auto& name = longName ? tool->longName : tool->shortName;
  return {name.value_or(""), std::move(amount), tool->icon, tool};
}

std::string lookName(const std::string& id, const std::vector<LFilterCollection>& collections) {
  std::string name = id;
  for (const auto& section : collections)
    for (const auto& look : section.filters)
      if (look && look->id == id) name = look->shortName.value_or("");
  return name;
}

std::string overlayName(FrameOverlayCategory category, int64_t id) {
  const auto overlay = FrameOverlay::find(category, id);
  return overlay ? overlay->displayName : "\u2014";
}

std::string percentText(float amount) { return decimal(truncated(amount * 100)) + "%"; }

// The 24 HSL values in comparison order: the hues, the saturations, the lightnesses.
std::vector<float> hslValues(const VideoEditState& s) {
  return {s.hslRedHue(),           s.hslOrangeHue(),
          s.hslYellowHue(),        s.hslGreenHue(),
          s.hslAquaHue(),          s.hslBlueHue(),
          s.hslPurpleHue(),        s.hslMagentaHue(),
          s.hslRedSaturation(),    s.hslOrangeSaturation(),
          s.hslYellowSaturation(), s.hslGreenSaturation(),
          s.hslAquaSaturation(),   s.hslBlueSaturation(),
          s.hslPurpleSaturation(), s.hslMagentaSaturation(),
          s.hslRedLightness(),     s.hslOrangeLightness(),
          s.hslYellowLightness(),  s.hslGreenLightness(),
          s.hslAquaLightness(),    s.hslBlueLightness(),
          s.hslPurpleLightness(),  s.hslMagentaLightness()};
}

bool hslDiffers(const VideoEditState& s, const VideoEditState& d) {
  const auto a = hslValues(s), b = hslValues(d);
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return true;
  return false;
}

const char* grainColorName(int64_t colour) {
  return colour == 1 ? "VINTAGE" : colour == 2 ? "COLOR" : "MODERN";
}
const char* grainSizeName(int64_t size) { return size == 0 ? "XS" : size == 2 ? "XL" : "M"; }
const char* colorToneName(int64_t id) {
  switch (id) {
    case 1:
      return "Yellow";
    case 2:
      return "Blue";
    case 3:
      return "Brown";
    case 4:
      return "Green";
    default:
      return "";
  }
}
const char* frameRateName(int64_t step) {
  switch (step) {
    case 1:
      return "24 fps";
    case 2:
      return "18 fps";
    case 3:
      return "16 fps";
    case 4:
      return "12 fps";
    case 5:
      return "8 fps";
    default:
      return "OFF";
  }
}
const char* resolutionName(int64_t step) {
  switch (step) {
    case 1:
      return "1080p";
    case 2:
      return "720p";
    case 3:
      return "576p";
    case 4:
      return "480p";
    case 5:
      return "360p";
    case 6:
      return "240p";
    default:
      return "OFF";
  }
}
const char* chromaticKind(int64_t id) { return id == 2 ? "G/M" : id == 3 ? "R/B" : "PRISM"; }

}  // namespace

std::vector<StackEdits> makeVideoStackEdits(const VideoEditState& s,
                                            const std::vector<LFilterCollection>& collections) {
  const VideoEditState d;
  const GetLTool tools;
  std::vector<StackEdits> rows;

  if (s.selectedFilterId() != "NO FILTER")
    rows.push_back({"Filter: " + lookName(s.selectedFilterId(), collections),
                    "Intensity: " + percentText(s.filterIntensity()), icon("icon-FILTERS"),
                    nullptr});
  if (s.brightness() != d.brightness()) {
    const float v = std::round(s.brightness() * 10) / 10;
    rows.push_back(
        toolRow(tools.brightness, (v > 0 ? "Amount: +" : "Amount: ") + shortestFloat(v)));
  }
  if (s.contrast() != d.contrast())
    rows.push_back(
        toolRow(tools.contrast, "Amount: " + signedDecimal(truncated(s.contrast() * 1000) - 1000)));
  if (s.whiteBalance() != d.whiteBalance() || s.tint() != d.tint())
    rows.push_back(
        toolRow(tools.temperature, "Kelvin: " + decimal(truncated(s.whiteBalance() / 100) * 100) +
                                       ", Tint: " + signedDecimal(truncated(s.tint()))));
  if (s.skinTone() != d.skinTone())
    rows.push_back(toolRow(tools.skintone, s.skinTone() < 0 ? "More red" : "More yellow"));
  if (s.shadow() != d.shadow())
    rows.push_back(toolRow(tools.shadows, "Amount: " + signedDecimal(truncated(s.shadow() * 100))));
  if (s.highlight() != d.highlight())
    rows.push_back(
        toolRow(tools.highlights, "Amount: " + decimal(truncated(s.highlight() * 100) - 100)));
  if (s.saturation() != d.saturation())
    rows.push_back(toolRow(tools.saturation,
                           "Amount: " + signedDecimal(truncated(s.saturation() * 100) - 100)));
  if (s.vibrance() != d.vibrance())
    rows.push_back(
        toolRow(tools.vibrance, "Amount: " + signedDecimal(truncated(s.vibrance() * 100))));
  if (hslDiffers(s, d)) rows.push_back(toolRow(tools.hsl, "Adjusted colors"));
  if (s.sharpen() != d.sharpen())
    rows.push_back(
        toolRow(tools.sharpen, "Amount: " + signedDecimal(truncated(s.sharpen() * 100))));
  if (s.grainAmount() != d.grainAmount())
    rows.push_back(toolRow(tools.grain, "Visibility: " + percentText(s.grainAmount()) + ", " +
                                            grainColorName(s.grainColor()) + ", " +
                                            grainSizeName(s.grainSize())));
  if (s.filmBlur() != d.filmBlur())
    rows.push_back(
        toolRow(tools.filmBlur, "Amount: " + signedDecimal(truncated(s.filmBlur() * 10))));
  if (s.focus() != d.focus())
    rows.push_back(toolRow(tools.OOF, "Amount: " + signedDecimal(truncated(s.focus() * 10))));
  if (s.colorToneID() != 0) {
    auto row = toolRow(tools.colorTone,
                       "Visibility: " + percentText(s.colorToneIntensity()) + ", " +
                           colorToneName(s.colorToneID()),
                       true);
    row.icon = icon("icon-colortones");
    rows.push_back(std::move(row));
  }
  if (s.vignette() != d.vignette())
    rows.push_back(
        toolRow(tools.vignette, "Visibility: " + decimal(rounded(s.vignette() * 100)) + "%"));
  if (s.smearIntensity() != d.smearIntensity())
    rows.push_back(
        toolRow(tools.smear, "Amount: " + signedDecimal(truncated(s.smearIntensity() * 100)) +
                                 ", Area: " + decimal(truncated(s.smearRadius()))));
  if (s.halationAmount() != d.halationAmount())
    rows.push_back({"Halation",
                    "Amount: " + signedDecimal(truncated(s.halationAmount() * 100)) +
                        ", Spread: " + decimal(truncated(s.halationSpread())),
                    icon("icon-HALATION"), nullptr});
  if (s.exposurePulseIntensity() != d.exposurePulseIntensity())
    rows.push_back({"Frame Pulse", "Intensity: " + percentText(s.exposurePulseIntensity()),
                    icon("icon-PULSE"), nullptr});
  if (s.shoulder() != d.shoulder())
    rows.push_back({"Shoulder", "Amount: " + signedDecimal(truncated(s.shoulder() * 100)),
                    icon("icon-SHOULDER"), nullptr});
  if (s.frameRateStep() != d.frameRateStep() && truncated(s.frameRateStep()) != 0)
    rows.push_back(
        {"Frame Rate", frameRateName(truncated(s.frameRateStep())), icon("icon-FPS"), nullptr});
  if (s.loRes() != d.loRes() && rounded(s.loRes()) != 0) {
    const auto& tool = resolutionTool();
    rows.push_back({*tool->longName, resolutionName(rounded(s.loRes())),
                    tool->icon ? tool->icon : emptyImage(), tool});
  }
  if (s.chromatic() != d.chromatic())
    rows.push_back(toolRow(tools.cromatic, "Amount: " + signedDecimal(truncated(s.chromatic())) +
                                               ", " + chromaticKind(s.chromaticID())));
  if (s.frameID() != d.frameID()) {
    auto row = toolRow(tools.edge,
                       std::string(s.frameID() == 7 ? "Intensity" : "Inset") + ": " +
                           percentText(s.edgeInset()) + ", " +
                           overlayName(FrameOverlayCategory::frames, s.frameID()),
                       true);
    row.icon = icon("icon-EDGES");
    rows.push_back(std::move(row));
  }
  struct Overlay {
    const char* label;
    const char* icon;
    FrameOverlayCategory category;
    int64_t id, fresh;
    float amount;
  };
  for (const Overlay& o :
       {Overlay{"Archive Texture", "icon-ARCHIVE", FrameOverlayCategory::archive, s.archiveID(),
                d.archiveID(), s.archiveIntensity()},
        Overlay{"Distortion Texture", "icon-DISTORTION", FrameOverlayCategory::distortion,
                s.distortionID(), d.distortionID(), s.distortionIntensity()},
        Overlay{"Display Texture", "icon-DISPLAY", FrameOverlayCategory::display, s.displayID(),
                d.displayID(), s.displayIntensity()}})
    if (o.id != o.fresh)
      rows.push_back({o.label,
                      "Visibility: " + percentText(o.amount) + ", " + overlayName(o.category, o.id),
                      overlayIcon(o.icon), nullptr});
  return rows;
}

}  // namespace mirvok
