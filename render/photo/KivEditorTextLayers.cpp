/*
 * Turns a text layer of the photo editor into a drawable description, rasterises it and blends it
 * onto the photo. renderTextLayer and textRenderStyle both go through describe, which takes font,
 * colour and filters from one style table. filteredTextImage then draws the string into a bitmap
 * and runs the filters over it; renderTextImage returns that alone, while compositeTextLayers
 * places it on the picture. Sizes stay in points and a separate scale sets the bitmap's
 * resolution, so filter radii have to be made with that same scale.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/coreimage/Context.h"
#include "platform/coreimage/Filter.h"
#include "platform/coreimage/Value.h"
#include "render/photo/ImageUtilities.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"
#include "render/photo/RenderContext.h"
#include "render/photo/TextCharacters.h"

namespace mirvok {
namespace {

// One row of the style table. The descriptor holds, in order, font name, size multiplier, letter
// spacing, line height multiple and the upper-case flag.
struct TextStyle {
  const char* id;
  TextStyleDescriptor descriptor;
  // A negative red marks a row without a colour of its own; textColor tests red alone.
  int red, green, blue;  // own colour, of 255
  // Radians, added to the layer's own rotation; 0.05 is about 2.9 degrees.
  double tilt;
};

// The last row is the fallback for every other identifier.
const std::vector<TextStyle>& textStyles() {
  // Built once on first use and never changed, so the references that style() hands out stay valid
  // for the life of the program.
  static const std::vector<TextStyle> styles{
      {"analog", {"MatrixSansScreen-Regular", 1.0, 2.0, 1.0, false}, 255, 174, 68, 0},
      {"date", {"DepartureMono-Regular", 1.0, 2.0, 0.9, false}, 255, 69, 69, 0.002},
      {"editorial", {"InstrumentSerif-Regular", 1.1, 0, 0.75, false}, 0, 30, 255, 0},
      {"stamp", {"Tippa", 1.0, 5.0, 1.0, false}, 255, 225, 52, 0.005},
      {"letter", {"MistralSingleLineOutline-Regular", 1.6, 0, 0.7, false}, 0, 71, 171, -0.01},
      {"minimal", {"OverusedGrotesk-Medium", 1.0, 0, 0.8, false}, 0, 30, 255, 0},
      {"digital", {"LTStopwatch-Italic", 1.0, 2.0, 1.0, true}, 174, 255, 115, 0},
      {"kid", {"SierraNevadaRoad", 1.7, 0, 0.9, false}, 255, 229, 137, 0.05},
      {"melt", {"GOMini-Goofy", 1.3, 0, 0.7, false}, 255, 255, 154, 0},
      {"shift", {"Elevatia-Regular", 1.2, 0, 0.9, false}, 0, 30, 255, 0},
      {"saint", {"ManufacturingConsent-Regular", 1.2, 0, 0.8, false}, 255, 255, 52, 0},
      {"rush", {"BarbarellaRegular", 1.1, 0, 0.95, false}, 255, 133, 0, 0},
      {"foundry", {"OpticianSans-Regular", 1.2, 0, 0.75, false}, 235, 216, 184, 0},
      {"serif", {"Paragon-Regular", 1.0, 0, 0.9, false}, 255, 69, 69, 0},
      {"grid", {"GeistMono-Medium", 1.0, 0, 0.9, false}, 255, 92, 0, 0},
      {"block", {"NGTVinaSans-Original", 1.3, 0, 0.7, false}, 204, 255, 0, 0},
      {"bold", {"LeagueGothicSemiCondensed-Regular", 1.3, 0, 0.8, false}, 255, 69, 69, 0},
      {"draft", {"Quentin", 1.4, 0, 0.75, false}, 0, 71, 171, 0},
      {"trace", {"SamsungCRTTVextremelycloseto3x", 1.2, 0, 0.9, false}, 107, 113, 111, 0},
      {"sans", {"TeXGyreHeros-Regular", 1.0, 0, 0.85, false}, 204, 255, 0, 0},
      {"", {"DepartureMono-Regular", 1.0, 0, 1.0, false}, -1, -1, -1, 0},
  };
  return styles;
}

// Matches the whole identifier and respects case, so "Analog" gets the fallback row. It always
// finds a row, which spares callers a check for failure.
const TextStyle& style(const std::string& id) {
  const auto& styles = textStyles();
  for (const auto& s : styles)
    if (id == s.id && *s.id) return s;
  return styles.back();
}

// Zero and unknown values both come out as left-aligned.
cg::TextAlignment alignmentOf(int64_t raw) {
  switch (raw) {
    case 1:
      return cg::TextAlignment::Center;
    case 2:
      return cg::TextAlignment::Right;
    case 3:
      return cg::TextAlignment::Justified;
    case 4:
      return cg::TextAlignment::Natural;
    default:
      return cg::TextAlignment::Left;
  }
}

// Any preset outside 0 to 6, negative ones included, means a custom position. The layer's centre
// is then a fraction of the picture's width and height, which compositeTextLayers multiplies out.
TextPosition positionOf(const TextLayerModel& layer) {
  using C = TextPosition::Case;
  switch (layer.positionPreset) {
    case 0:
      return {C::center, {}};
    case 1:
      return {C::topLeft, {}};
    case 2:
      return {C::topRight, {}};
    case 3:
      return {C::bottomLeft, {}};
    case 4:
      return {C::bottomRight, {}};
    case 5:
      return {C::centerUp, {}};
    case 6:
      return {C::centerDown, {}};
    default:
      return TextPosition::custom({layer.centerX, layer.centerY});
  }
}

// The result divides the base size, so a smaller divisor gives larger text: from a base of 30,
// preset 0 gives 20, preset 2 gives 50 and any other preset leaves 30.
double sizeDivisor(int64_t sizePreset) {
  return sizePreset == 0 ? 1.5 : sizePreset == 2 ? 0.6 : 1.0;
}

// Returns null when no filter of that name can be made. The add helper in applyEffects drops
// nulls, so a missing filter shortens the chain instead of failing the layer.
std::shared_ptr<ci::Filter> filter(const char* name,
                                   std::initializer_list<std::pair<const char*, double>> values) {
  auto f = ci::Filter::make(name);
  if (!f) return nullptr;
  for (const auto& [key, value] : values) f->setValue(value, key);
  return f;
}

// Filters and blend mode by style; radii are font size × effect scale over the listed number.
void applyEffects(TextOverlayConfig& config, const std::string& styleId, double fontSize,
                  double k) {
  const double fk = fontSize * k;
  // Read from the config, so the colour must be set before this function is called, as describe
  // does.
  const bool black = config.color == ui::Color::black();
  std::vector<std::shared_ptr<ci::Filter>> filters;
  auto add = [&](std::shared_ptr<ci::Filter> f) {
    if (f) filters.push_back(std::move(f));
  };
  static const char* const kPlain[] = {"editorial", "minimal", "kid",     "melt",  "shift",
                                       "saint",     "rush",    "foundry", "serif", "grid",
                                       "block",     "bold",    "draft",   "trace", "sans"};
  for (const char* plain : kPlain)
    if (styleId == plain) {
      // Plain styles return before the filter list is assigned, so it stays unset rather than
      // becoming an empty list.
      config.blendMode = cg::BlendMode::Normal;
      return;
    }
  if (styleId == "analog") {
    add(filter("CIBloom", {{"inputRadius", fk / 15}, {"inputIntensity", 1.0}}));
    add(filter("CIGaussianBlur", {{"inputRadius", fk / 55}}));
    // The brightness step adds 0.3 to each channel, which would turn black text grey, so black
    // goes without it.
    if (!black)
      add(filter("CIColorControls", {{"inputBrightness", 0.3}, {"inputSaturation", 1.1}}));
    config.blendMode = cg::BlendMode::HardLight;
  } else if (styleId == "date") {
    add(filter("CIMotionBlur", {{"inputRadius", fk / 60}, {"inputAngle", 0.0}}));
    config.blendMode = cg::BlendMode::Normal;
  } else if (styleId == "stamp") {
    add(filter("CIGaussianBlur", {{"inputRadius", fk / 85}}));
    config.blendMode = cg::BlendMode::Normal;
  } else if (styleId == "letter") {
    add(filter("CIGaussianBlur", {{"inputRadius", fk / 110}}));
    config.blendMode = cg::BlendMode::Normal;
  } else if (styleId == "digital") {
    add(filter("CIBloom", {{"inputRadius", fk / 20}, {"inputIntensity", 0.85}}));
    // Black text again skips the brightness step and gets a tighter smear: with fk at 65 the
    // radius is 1, against 2.6 for other colours.
    if (black) {
      add(filter("CIMotionBlur", {{"inputRadius", fk / 65}, {"inputAngle", 0.0}}));
    } else {
      add(filter("CIColorControls", {{"inputBrightness", 0.2}}));
      add(filter("CIMotionBlur", {{"inputRadius", fk / 25}, {"inputAngle", 0.0}}));
    }
    config.blendMode = cg::BlendMode::HardLight;
  } else {
    // Reached by the fallback style. The blend mode stays unset here, which blendTextOverlay
    // treats as a plain overlay.
    add(filter("CIMotionBlur", {{"inputRadius", fk / 25}, {"inputAngle", 0.0}}));
  }
  config.filters = std::move(filters);
}

// Measuring and drawing have to use the same options, or the measured box would not fit the lines
// that are drawn.
constexpr unsigned kDrawingOptions =
    cg::kStringDrawingUsesLineFragmentOrigin | cg::kStringDrawingUsesFontLeading;  // raw value 3

// No limit in either direction, so text is measured without wrapping and only its own line breaks
// start new lines.
cg::Size largestSize() {
  const double big = std::numeric_limits<double>::max();
  return {big, big};
}

}  // namespace

TextStyleDescriptor KivEditor::fontSpec(const std::string& forTextStyle) {
  return style(forTextStyle).descriptor;
}

double KivEditor::styleTilt(const std::string& forTextStyle) { return style(forTextStyle).tilt; }

// Preset 2 uses the style's colour and preset 3 the layer's hex string. A hex string that cannot
// be parsed, a missing named colour and an unknown preset all end in white, so a layer always has
// a colour.
ui::Color KivEditor::textColor(const TextLayerModel& layer) {
  switch (layer.colorPreset) {
    case 1:
      return ui::Color::black();
    case 2: {
      const TextStyle& s = style(layer.styleId);
      if (s.red < 0) return ui::Color::named("ColorNEON").value_or(ui::Color::whiteColor());
      return ui::Color(s.red / 255.0, s.green / 255.0, s.blue / 255.0, 1);
    }
    case 3:
      return colorFromHex(layer.colorHex).value_or(ui::Color::whiteColor());
    default:
      return ui::Color::whiteColor();
  }
}

// Fills in everything except position and rotation, which the two callers handle differently. Text
// of only spaces and line breaks gives nothing, yet other text keeps its surrounding whitespace.
std::optional<TextOverlayConfig> KivEditor::describe(const TextLayerModel& layer, double fontBase,
                                                     double effectScale) const {
  if (trimmingWhitespaceAndNewlines(layer.text).empty()) return std::nullopt;
  const TextStyleDescriptor d = fontSpec(layer.styleId);
  // With base 40, size preset 2 and the "kid" multiplier 1.7 this is 40 / 0.6 × 1.7, about 113.3
  // points.
  double f = fontBase / sizeDivisor(layer.sizePreset) * d.sizeMultiplier;
  // A negative preset means a free size: the divisor is 1 and the layer's own scale applies. For
  // presets of zero and up that scale is ignored.
  if (layer.sizePreset < 0) f *= layer.scale;
  TextOverlayConfig config;
  config.text = d.uppercased ? uppercased(layer.text) : layer.text;
  config.font = cg::Font::named(d.fontName, f);
  // A font that cannot be found is replaced by the system font at the same size, so the later
  // steps have a font to work with.
  if (!config.font) config.font = cg::Font::systemFont(f);
  config.color = textColor(layer);
  applyEffects(config, layer.styleId, f, effectScale);
  config.letterSpacing = d.letterSpacing;
  config.alignment = alignmentOf(layer.alignment);
  config.lineHeightMultiple = d.lineHeightMultiple;
  return config;
}

// Describes a layer for compositing. The effect scale comes from the shared adjustments, so set
// that to the bitmap scale later passed to compositeTextLayers; otherwise blurs look too strong or
// too weak for the text.
std::optional<TextOverlayConfig> KivEditor::renderTextLayer(const TextLayerModel& layer,
                                                            double baseSize) const {
  auto config = describe(layer, baseSize, adjustments ? adjustments->scale : 1);
  if (!config) return std::nullopt;
  config->position = positionOf(layer);
  // The added π is undone by the mirror and flip in compositeTextLayers. Without it the text would
  // land upside down.
  config->rotation = layer.rotation + styleTilt(layer.styleId) + std::numbers::pi;
  return config;
}

// Describes a layer for drawing on its own: always centred, with the layer's rotation and the
// style's tilt left out. renderTextImage reads neither position nor rotation.
std::optional<TextOverlayConfig> KivEditor::textRenderStyle(const TextLayerModel& layer,
                                                            double fontSize, double scale) const {
  auto config = describe(layer, fontSize, scale);
  if (config) config->position = {TextPosition::Case::center, {}};
  return config;
}

cg::TextAttributes KivEditor::textAttributes(const cg::FontRef& font, const ui::Color& color,
                                             std::optional<double> letterSpacing,
                                             std::optional<cg::TextAlignment> alignment,
                                             std::optional<double> lineHeightMultiple) const {
  cg::TextAttributes attributes(font);
  const ui::RGBA c = color.rgba();
  attributes.foregroundColor = cg::Color{c.r, c.g, c.b, c.a, nullptr};
  if (letterSpacing && *letterSpacing != 0) {
    const double base = baseTextSize();
    // Spacing is stated for the base text size and grows with the font: spacing 2 at base 40 gives
    // a kern of 3 for a 60-point font. A base of zero or less would break the division, so the
    // spacing is then used as it is.
    attributes.kern = base > 0 ? *letterSpacing * font->pointSize() / base : *letterSpacing;
  }
  cg::ParagraphStyle paragraph;
  paragraph.alignment = alignment.value_or(cg::TextAlignment::Left);
  if (lineHeightMultiple && *lineHeightMultiple > 0)
    paragraph.lineHeightMultiple = *lineHeightMultiple;
  attributes.paragraphStyle = paragraph;
  return attributes;
}

// Shared by the standalone and the composited path, so both show the same text. The result's
// extent is in bitmap pixels and may not start at the origin, because blurs and blooms spread
// outwards.
std::optional<ci::Image> KivEditor::filteredTextImage(const TextOverlayConfig& config,
                                                      double scale) const {
  if (!config.font) return std::nullopt;
  const cg::FontRef font = config.font->withSize(config.font->pointSize());
  const cg::AttributedString text(
      config.text, textAttributes(font, config.color, config.letterSpacing, config.alignment,
                                  config.lineHeightMultiple));
  const cg::Rect bounds = text.boundingRect(largestSize(), kDrawingOptions);
  const double w = bounds.size.width, h = bounds.size.height;
  // Extra room on top, since a line height multiple below 1 can push glyphs above the measured
  // box. With an ascender of 40 it is 12, so the text box starts 20 points down, below the 8
  // points of padding.
  const double t = 0.3 * font->ascender();
  cg::ImageRenderer renderer({std::ceil(w) + 16, std::ceil(t + h) + 16}, {scale, false});
  cg::ImageRef bitmap = renderer.image([&](cg::Context& ctx) {
    text.draw(ctx, cg::Rect(8, 8 + t, std::ceil(w), std::ceil(h)), kDrawingOptions);
  });
  if (!bitmap) return std::nullopt;
  ci::Image image = ci::Image::fromCGImage(bitmap);
  for (const auto& f : config.filters.value_or(std::vector<std::shared_ptr<ci::Filter>>{})) {
    // The filter objects are held by pointer and shared between copies of a config. Setting the
    // input on each run replaces the image left from an earlier one.
    f->setValue(image, "inputImage");
    // A filter that yields nothing is passed over and the next one gets the last good image.
    if (auto out = f->outputImage(); out && !out->isEmpty()) image = *out;
  }
  return image;
}

KivEditor::ImageRef KivEditor::renderTextImage(const TextOverlayConfig& config,
                                               double scale) const {
  auto image = filteredTextImage(config, scale);
  if (!image) return nullptr;
  const cg::Rect e = image->extent();
  // An unbounded or empty extent cannot be turned into a bitmap.
  if (e.isEmpty() || !std::isfinite(e.size.width) || !std::isfinite(e.size.height)) return nullptr;
  cg::ImageRef out = RenderContext::plainContext()->createCGImage(*image, e);
  return out ? uiImage(*out, scale) : nullptr;
}

// Normal, an unset mode and modes not listed here are drawn with plain source-over compositing. So
// is a listed mode whose filter cannot be made or returns nothing, so the text still appears.
ci::Image blendTextOverlay(const ci::Image& text, const ci::Image& background,
                           std::optional<cg::BlendMode> blendMode) {
  const char* name = nullptr;
  if (blendMode) switch (*blendMode) {
      case cg::BlendMode::Multiply:
        name = "CIMultiplyBlendMode";
        break;
      case cg::BlendMode::Screen:
        name = "CIScreenBlendMode";
        break;
      case cg::BlendMode::Overlay:
        name = "CIOverlayBlendMode";
        break;
      case cg::BlendMode::Darken:
        name = "CIDarkenBlendMode";
        break;
      case cg::BlendMode::Lighten:
        name = "CILightenBlendMode";
        break;
      case cg::BlendMode::SoftLight:
        name = "CISoftLightBlendMode";
        break;
      case cg::BlendMode::HardLight:
        name = "CIHardLightBlendMode";
        break;
      default:
        break;
    }
  if (name)
    if (auto f = ci::Filter::make(name)) {
      f->setValue(text, "inputImage");
      f->setValue(background, "inputBackgroundImage");
      if (auto out = f->outputImage(); out && !out->isEmpty()) return *out;
    }
  return text.composited(background);
}

// Draws the configs in order onto the photo. photoImage wins over photo as the base when both are
// given, but photo still supplies the layout size, the result's scale and the value returned on
// failure, which may be null.
KivEditor::ImageRef KivEditor::compositeTextLayers(const ImageRef& photo,
                                                   const std::optional<ci::Image>& photoImage,
                                                   const std::vector<TextOverlayConfig>& configs,
                                                   const cg::ColorSpaceRef& colorSpace,
                                                   double bitmapScale) {
  std::optional<ci::Image> base = photoImage;
  if (!base && photo) base = ciImage(*photo);
  if (!base || base->isEmpty()) return photo;
  const double Hb = base->extent().size.height;
  const cg::Size P = photo ? photo->size() : base->extent().size;
  const double W = P.width, H = P.height;
  ci::Image running = *base;
  for (const auto& config : configs) {
    auto text = filteredTextImage(config, bitmapScale);
    if (!text) continue;
    const cg::Rect e = text->extent();
    if (!std::isfinite(e.size.width) || !std::isfinite(e.size.height) || !(e.size.width > 0) ||
        !(e.size.height > 0))
      continue;
    // Moves the extent's corner to (0, 0), which the placement below relies on; a blurred image
    // can start at negative coordinates.
    const ci::Image moved =
        text->transformed(cg::AffineTransform::translation(-e.origin.x, -e.origin.y));
    const double w = e.size.width, h = e.size.height;
    double x = 0, y = 0;
    using C = TextPosition::Case;
    switch (config.position.kind) {
      case C::custom:
        // The point marks the text's centre: at 0.7 of a width of 1000, text 200 wide starts at
        // 600.
        x = W * config.position.point.x - w / 2, y = H * config.position.point.y - h / 2;
        break;
      case C::topLeft:
        x = 0.05 * W, y = 0.08 * H;
        break;
      case C::topRight:
        x = W - w - 0.05 * W, y = 0.08 * H;
        break;
      case C::bottomLeft:
        x = 0.05 * W, y = H - h - 0.08 * H;
        break;
      case C::bottomRight:
        x = W - w - 0.05 * W, y = H - h - 0.08 * H;
        break;
      case C::center:
        x = (W - w) / 2, y = (H - h) / 2;
        break;
      case C::centerUp:
        // A sixth of the free height lies above the text, where centring would leave half: with H
        // 1500 and h 60, y is 240 instead of 720.
        x = (W - w) / 2, y = (H - h) / 6;
        break;
      case C::centerDown:
        x = (W - w) / 2, y = H - h - 0.12 * H;
        break;
    }
    // Holds the box before rotation, measured from the top left. Each drawn layer overwrites it,
    // so the last one remains; if none is drawn, the earlier value stays.
    renderedTextRect = cg::Rect(x, y, w, h);
    // Mirror, centre, rotate (counter-clockwise in Core Image's y-up space), place, then flip
    // into top-left coordinates: with rotation π the text lands upright at (x, y).
    const cg::AffineTransform t =
        cg::AffineTransform::translation(-w, 0)
            .concatenating(cg::AffineTransform::scale(-1, 1))
            .concatenating(cg::AffineTransform::translation(-w / 2, -h / 2))
            .concatenating(cg::AffineTransform::rotation(config.rotation))
            .concatenating(cg::AffineTransform::translation(x + w / 2, y + h / 2))
            .concatenating(cg::AffineTransform{1, 0, 0, -1, 0, Hb});
    // Blending onto the running image lets later layers cover, and blend with, earlier ones.
    running = blendTextOverlay(moved.transformed(t), running, config.blendMode);
  }
  const auto& context = RenderContext::sharedContext();
  const cg::Rect extent = base->extent();
  cg::ImageRef out;
  if (colorSpace) {
    // PQ and HLG spaces are swapped for Display P3, so the 8-bit output does not carry an HDR
    // transfer curve.
    const cg::ColorSpaceRef space =
        colorSpace->usesITUR2100TransferFunction() ? cg::ColorSpace::displayP3() : colorSpace;
    // Cropping to the base's extent keeps the picture's size when text hangs over an edge.
    out = context->createCGImage(running.cropped(extent), extent, ci::Format::RGBA8, space);
  } else {
    out = context->createCGImage(running.cropped(extent), extent);
  }
  if (!out) return photo;
  auto result = uiImage(*out, photo ? photo->scale() : 1);
  return result ? result : photo;
}

}  // namespace mirvok
