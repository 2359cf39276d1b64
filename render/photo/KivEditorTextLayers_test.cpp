/*
 * Checks text layers from the style table up to finished pixels. The first group reads the configs
 * that renderTextLayer and textRenderStyle produce, without drawing. The second rasterises and
 * composites them on plain white pictures, then inspects renderedTextRect, image sizes and the
 * darkness of pixels. Several tests change the editor's adjustments scale or composite repeatedly
 * with one editor, so the order of their statements matters.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "platform/coreimage/Context.h"
#include "platform/coreimage/Filter.h"
#include "render/photo/ImageUtilities.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"

namespace mirvok {
namespace {

// The default style has no filters, so a test that doesn't name a style sees only the drawn
// glyphs. The other fields keep the model's defaults.
TextLayerModel layer(std::string text, std::string style = "editorial") {
  TextLayerModel l;
  l.text = std::move(text);
  l.styleId = std::move(style);
  return l;
}

// The picture has scale 1 and the same size as the second argument, so points and pixels agree in
// the position tests.
std::shared_ptr<KivEditor> editor(double w = 1000, double h = 1500) {
  return KivEditor::make(solidImage(ui::Color(1, 1, 1, 1), {w, h}, 1), {w, h});
}

// Goes through each row of the table, then three identifiers that must reach the fallback: an
// unknown one, one in the wrong case and an empty one.
TEST(TextStyles, EveryStyleResolvesToItsFontOrTheFallback) {
  const struct {
    const char* style;
    const char* font;
    double size, spacing, lineHeight;
    bool upper;
  } cases[] = {
      {"analog", "MatrixSansScreen-Regular", 1.0, 2.0, 1.0, false},
      {"date", "DepartureMono-Regular", 1.0, 2.0, 0.9, false},
      {"editorial", "InstrumentSerif-Regular", 1.1, 0, 0.75, false},
      {"stamp", "Tippa", 1.0, 5.0, 1.0, false},
      {"letter", "MistralSingleLineOutline-Regular", 1.6, 0, 0.7, false},
      {"minimal", "OverusedGrotesk-Medium", 1.0, 0, 0.8, false},
      {"digital", "LTStopwatch-Italic", 1.0, 2.0, 1.0, true},
      {"kid", "SierraNevadaRoad", 1.7, 0, 0.9, false},
      {"melt", "GOMini-Goofy", 1.3, 0, 0.7, false},
      {"shift", "Elevatia-Regular", 1.2, 0, 0.9, false},
      {"saint", "ManufacturingConsent-Regular", 1.2, 0, 0.8, false},
      {"rush", "BarbarellaRegular", 1.1, 0, 0.95, false},
      {"foundry", "OpticianSans-Regular", 1.2, 0, 0.75, false},
      {"serif", "Paragon-Regular", 1.0, 0, 0.9, false},
      {"grid", "GeistMono-Medium", 1.0, 0, 0.9, false},
      {"block", "NGTVinaSans-Original", 1.3, 0, 0.7, false},
      {"bold", "LeagueGothicSemiCondensed-Regular", 1.3, 0, 0.8, false},
      {"draft", "Quentin", 1.4, 0, 0.75, false},
      {"trace", "SamsungCRTTVextremelycloseto3x", 1.2, 0, 0.9, false},
      {"sans", "TeXGyreHeros-Regular", 1.0, 0, 0.85, false},
      {"none", "DepartureMono-Regular", 1.0, 0, 1.0, false},
      {"Analog", "DepartureMono-Regular", 1.0, 0, 1.0, false},  // case-sensitive
      {"", "DepartureMono-Regular", 1.0, 0, 1.0, false},
  };
  auto e = editor();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    const TextStyleDescriptor d = KivEditor::fontSpec(c.style);
    EXPECT_EQ(d.fontName, c.font);
    EXPECT_EQ(d.sizeMultiplier, c.size);
    EXPECT_EQ(d.letterSpacing, c.spacing);
    EXPECT_EQ(d.lineHeightMultiple, c.lineHeight);
    EXPECT_EQ(d.uppercased, c.upper);
    auto config = e->renderTextLayer(layer("Hello", c.style), 40);
    ASSERT_TRUE(config);
    ASSERT_TRUE(config->font);
    // The default size preset divides by 1, leaving only the style's multiplier: 40 × 1.7 is 68
    // for "kid".
    EXPECT_DOUBLE_EQ(config->font->pointSize(), 40 * c.size);
    // The style fonts may not be available where the test runs. The system font is accepted only
    // when a direct lookup of the name fails too.
    if (cg::Font::named(c.font, 10))
      EXPECT_EQ(config->font->fontName(), c.font);
    else
      EXPECT_TRUE(config->font->isSystemFont());
    EXPECT_EQ(config->text, c.upper ? "HELLO" : "Hello");
  }
}

// Presets 0, 1 and 7 carry a valid hex colour to show that they ignore it. For preset 3 the last
// hex pair is alpha, 0x80 giving 128 / 255, and a string without the leading # falls back to
// white.
TEST(TextStyles, ColoursByPreset) {
  const struct {
    int64_t preset;
    const char* style;
    const char* hex;
    ui::Color expected;
  } cases[] = {
      {0, "analog", "#FF000080", ui::Color(1, 1, 1, 1)},
      {1, "analog", "#FF000080", ui::Color::black()},
      {2, "analog", "", ui::Color(1, 174 / 255.0, 68 / 255.0, 1)},
      {2, "trace", "", ui::Color(107 / 255.0, 113 / 255.0, 111 / 255.0, 1)},
      {2, "none", "", ui::Color::named("ColorNEON").value_or(ui::Color::whiteColor())},
      {3, "analog", "#ff00ff80", ui::Color(1, 0, 1, 128 / 255.0)},
      {3, "analog", "FF00FF", ui::Color::whiteColor()},
      {7, "analog", "#FF000080", ui::Color::whiteColor()},
  };
  for (const auto& c : cases) {
    TextLayerModel l = layer("x", c.style);
    l.colorPreset = c.preset;
    l.colorHex = c.hex;
    EXPECT_EQ(KivEditor::textColor(l), c.expected) << c.preset << " " << c.style;
  }
  EXPECT_EQ(KivEditor::styleTilt("kid"), 0.05);
  EXPECT_EQ(KivEditor::styleTilt("letter"), -0.01);
  EXPECT_EQ(KivEditor::styleTilt("none"), 0);
}

TEST(TextStyles, EffectsByStyleAndColour) {
  auto e = editor();
  // renderTextLayer reads this scale at each call, so it has to be set before the configs are
  // made.
  e->adjustments->scale = 0.5;
  // Treats an unset filter list as empty; the plain style is therefore checked on the optional
  // itself further down.
  auto names = [](const TextOverlayConfig& c) {
    std::vector<std::string> out;
    for (const auto& f : c.filters.value_or(std::vector<std::shared_ptr<ci::Filter>>{}))
      out.push_back(f->name());
    return out;
  };
  TextLayerModel analog = layer("x", "analog");
  auto white = e->renderTextLayer(analog, 60);
  EXPECT_EQ(names(*white),
            (std::vector<std::string>{"CIBloom", "CIGaussianBlur", "CIColorControls"}));
  EXPECT_EQ(white->blendMode, cg::BlendMode::HardLight);
  // Radius = f × k / 15 with f = 60 and k = 0.5.
  EXPECT_DOUBLE_EQ(*white->filters->front()->value("inputRadius").get<double>(), 2.0);
  // Black text loses the brightness filter and keeps the other two.
  analog.colorPreset = 1;
  EXPECT_EQ(names(*e->renderTextLayer(analog, 60)),
            (std::vector<std::string>{"CIBloom", "CIGaussianBlur"}));

  // The fallback style has a single smear: 50 × 0.5 / 25 gives the radius 1. Its blend mode stays
  // unset.
  auto none = e->renderTextLayer(layer("x", "none"), 50);
  EXPECT_EQ(names(*none), (std::vector<std::string>{"CIMotionBlur"}));
  EXPECT_DOUBLE_EQ(*none->filters->front()->value("inputRadius").get<double>(), 1.0);
  EXPECT_FALSE(none->blendMode);
  // A plain style differs from the fallback in both respects: no filter list at all, and an
  // explicit Normal mode.
  auto editorial = e->renderTextLayer(layer("x", "editorial"), 50);
  EXPECT_FALSE(editorial->filters);
  EXPECT_EQ(editorial->blendMode, cg::BlendMode::Normal);
  TextLayerModel digital = layer("x", "digital");
  EXPECT_EQ(names(*e->renderTextLayer(digital, 50)),
            (std::vector<std::string>{"CIBloom", "CIColorControls", "CIMotionBlur"}));
}

TEST(TextStyles, DescriptionsFollowTheLayer) {
  auto e = editor();
  EXPECT_FALSE(e->renderTextLayer(layer("  \n \t"), 40));
  EXPECT_FALSE(e->textRenderStyle(layer(" \n"), 40, 1));
  TextLayerModel l = layer("Hi\n", "none");
  l.rotation = 0.25;
  l.alignment = 2;
  // Presets 1 and 7 both leave the base size alone, showing that unknown positive values count as
  // the middle size.
  for (auto [sizePreset, size] : {std::pair{0, 40 / 1.5}, {2, 40 / 0.6}, {1, 40.0}, {7, 40.0}}) {
    l.sizePreset = sizePreset;
    EXPECT_DOUBLE_EQ(e->renderTextLayer(l, 40)->font->pointSize(), size) << sizePreset;
  }
  // Only a negative size preset brings the layer's scale in: 40 × 2 is 80.
  l.sizePreset = -1;
  l.scale = 2;
  auto config = e->renderTextLayer(l, 40);
  EXPECT_DOUBLE_EQ(config->font->pointSize(), 80);
  EXPECT_EQ(config->text, "Hi\n");  // untrimmed
  EXPECT_DOUBLE_EQ(config->rotation, 0.25 + std::numbers::pi);
  EXPECT_EQ(config->alignment, cg::TextAlignment::Right);
  EXPECT_EQ(config->position, (TextPosition{TextPosition::Case::center, {}}));
  // A negative position preset is custom as well, and the centre fractions pass through unchanged.
  l.positionPreset = -3;
  l.centerX = 0.2, l.centerY = 0.7;
  EXPECT_EQ(e->renderTextLayer(l, 40)->position, TextPosition::custom({0.2, 0.7}));
  // The standalone description stays centred even though the layer now has a custom position.
  EXPECT_EQ(e->textRenderStyle(l, 40, 1)->position.kind, TextPosition::Case::center);
}

TEST(TextLayers, RasterisedTextHasPaddingAndScale) {
  auto e = editor();
  auto config = e->textRenderStyle(layer("Mirvok"), 30, 1);
  auto one = e->renderTextImage(*config, 1);
  auto two = e->renderTextImage(*config, 2);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(two->scale(), 2);
  // The bitmap is rounded up in points before scaling, so doubling the scale should double the
  // pixels; two pixels are allowed for rounding.
  EXPECT_NEAR(two->pixelWidth(), one->pixelWidth() * 2, 2);
  // Some ink lies inside the 8-point padding.
  bool ink = false;
  // Starts at the fourth byte and steps by four, so it looks at alpha alone. White text could not
  // be told from its surroundings by colour values with less certainty than by coverage.
  for (size_t i = 3; i < one->pixels().size(); i += 4) ink |= one->pixels()[i] > 0;
  EXPECT_TRUE(ink);
}

TEST(TextLayers, PositionPresetsPlaceTheRect) {
  auto e = editor(1000, 1500);
  auto photo = e->originalImage;
  TextLayerModel l = layer("Title");
  l.positionPreset = 5;
  auto config = *e->renderTextLayer(l, e->baseTextSize());
  // The composited picture is dropped; the test only needs the rectangle that the call leaves in
  // the editor.
  e->compositeTextLayers(photo, std::nullopt, {config}, nullptr, 1);
  ASSERT_TRUE(e->renderedTextRect);
  const cg::Rect r = *e->renderedTextRect;
  EXPECT_DOUBLE_EQ(r.origin.y, (1500 - r.size.height) / 6);
  EXPECT_DOUBLE_EQ(r.origin.x, (1000 - r.size.width) / 2);
  l.positionPreset = 4;
  e->compositeTextLayers(photo, std::nullopt, {*e->renderTextLayer(l, 40)}, nullptr, 1);
  const cg::Rect br = *e->renderedTextRect;
  // The margins are 5% of the width and 8% of the height: 0.05 × 1000 is 50 and 0.08 × 1500 is
  // 120.
  EXPECT_DOUBLE_EQ(br.origin.x, 1000 - br.size.width - 50);
  EXPECT_DOUBLE_EQ(br.origin.y, 1500 - br.size.height - 120);
}

// The mean darkness of the photo inside `r` (points), 0 white to 1 black.
double ink(const ui::Image& image, const cg::Rect& r) {
  double sum = 0;
  int n = 0;
  for (int64_t y = int64_t(r.origin.y); y < int64_t(r.maxY()); ++y)
    for (int64_t x = int64_t(r.origin.x); x < int64_t(r.maxX()); ++x) {
      // Pixels outside the picture are left out of the count too, so text hanging over an edge
      // doesn't dilute the mean. Rect coordinates serve directly as pixel indexes, which needs an
      // image with one pixel per point.
      if (x < 0 || y < 0 || x >= image.pixelWidth() || y >= image.pixelHeight()) continue;
      // Red alone is enough for black text on white, where the channels are equal.
      sum += 1 - image.pixels()[size_t(y * image.pixelWidth() + x) * 4] / 255.0;
      ++n;
    }
  return n ? sum / n : 0;
}

// Composites the same layer at full size and at quarter size, and expects the same place and the
// same darkness. One layer uses a corner preset, the other a custom centre with rotation.
TEST(TextLayers, PreviewAndFullResolutionLandAlike) {
  auto e = KivEditor::make(solidImage(ui::Color(1, 1, 1, 1), {2000, 1200}, 1), {500, 300});
  // The preview ratio is 500 / 2000, equal to 300 / 1200; the divisions by 4 below depend on it.
  ASSERT_DOUBLE_EQ(e->scale, 0.25);
  TextLayerModel l = layer("Summer");
  // Black text on a white picture makes darkness a measure of coverage.
  l.colorPreset = 1;
  l.positionPreset = 1;
  TextLayerModel custom = layer("Light");
  custom.colorPreset = 1;
  custom.positionPreset = 9;
  custom.centerX = 0.7, custom.centerY = 0.6;
  custom.rotation = 0.3;
  for (const TextLayerModel& layerModel : {l, custom}) {
    SCOPED_TRACE(layerModel.text);
    // Both passes use the same base size in points; only the effect scale and the bitmap scale
    // differ.
    const double b = e->baseTextSize();
    e->adjustments->scale = 1;
    auto full = e->compositeTextLayers(e->originalImage, std::nullopt,
                                       {*e->renderTextLayer(layerModel, b)}, nullptr, 1);
    const cg::Rect fullRect = *e->renderedTextRect;
    // Must come before renderTextLayer, so that the filter radii shrink together with the bitmap.
    // The same value is passed as the bitmap scale.
    e->adjustments->scale = e->scale;
    auto preview = e->compositeTextLayers(e->previewImage, std::nullopt,
                                          {*e->renderTextLayer(layerModel, b)}, nullptr, e->scale);
    const cg::Rect previewRect = *e->renderedTextRect;
    ASSERT_TRUE(full && preview);
    EXPECT_EQ(preview->size(), (cg::Size{500, 300}));
    // Same fractions of the picture, within a pixel of the preview.
    EXPECT_NEAR(previewRect.origin.x / 500, fullRect.origin.x / 2000, 1.5 / 500);
    EXPECT_NEAR(previewRect.origin.y / 300, fullRect.origin.y / 1200, 1.5 / 300);
    EXPECT_NEAR(previewRect.size.width / 500, fullRect.size.width / 2000, 1.5 / 500);
    EXPECT_NEAR(previewRect.size.height / 300, fullRect.size.height / 1200, 1.5 / 300);
    // The ink lies where the rect says, in both.
    const cg::Rect scaled(fullRect.origin.x / 4, fullRect.origin.y / 4, fullRect.size.width / 4,
                          fullRect.size.height / 4);
    // The preview is sampled in the full-size rectangle divided by 4, not in its own, so text
    // drawn in the wrong place would change the mean.
    const double fullInk = ink(*full, fullRect), previewInk = ink(*preview, scaled);
    EXPECT_GT(fullInk, 0.02);
    EXPECT_NEAR(previewInk, fullInk, 0.05);
    // The bottom 50 rows lie clear of both layers and must stay pure white, which would catch text
    // flipped to the wrong end of the picture.
    EXPECT_EQ(ink(*full, cg::Rect(0, 1150, 2000, 50)), 0);
  }
}

TEST(TextLayers, LayersStackInOrderAndBlankOnesAreSkipped) {
  auto e = editor(600, 400);
  auto photo = e->originalImage;
  // With no configs the picture still comes back at its size, and the rectangle stays unset
  // because no layer was drawn.
  EXPECT_EQ(e->compositeTextLayers(photo, std::nullopt, {}, nullptr, 1)->size(), photo->size());
  EXPECT_FALSE(e->renderedTextRect);
  std::vector<TextOverlayConfig> configs;
  for (int64_t p : {1, 2, 3}) {
    TextLayerModel l = layer("L" + std::to_string(p));
    l.positionPreset = p;
    configs.push_back(*e->renderTextLayer(l, 30));
  }
  // A PQ colour space takes the branch that swaps in Display P3, and must still give a picture of
  // the right size.
  auto out = e->compositeTextLayers(photo, std::nullopt, configs, cg::ColorSpace::itur2100PQ(), 1);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->size(), photo->size());
  // The third layer's rect: bottom left.
  EXPECT_DOUBLE_EQ(e->renderedTextRect->origin.x, 30);
}

// On white the results are easy to predict: opaque grey drawn normally covers it, multiplying by 1
// leaves grey, and screening with 1 gives full white.
TEST(TextLayers, BlendModesPickTheirFilters) {
  const ci::Image white = ciImage(*solidImage(ui::Color(1, 1, 1, 1), {4, 4}, 1));
  const ci::Image grey = ciImage(*solidImage(ui::Color(0.5, 0.5, 0.5, 1), {4, 4}, 1));
  const ci::Image normal = blendTextOverlay(grey, white, cg::BlendMode::Normal);
  const ci::Image absent = blendTextOverlay(grey, white, std::nullopt);
  const ci::Image multiply = blendTextOverlay(grey, white, cg::BlendMode::Multiply);
  const ci::Image screen = blendTextOverlay(grey, white, cg::BlendMode::Screen);
  auto context = ci::Context::make();
  // Reads the red byte of the first pixel. Comparing with the grey image rendered the same way
  // keeps colour conversion out of the result.
  auto red = [&](const ci::Image& i) { return context->createCGImage(i, i.extent())->row(0)[0]; };
  EXPECT_EQ(red(normal), red(grey));
  EXPECT_EQ(red(absent), red(grey));
  EXPECT_EQ(red(multiply), red(grey));
  EXPECT_EQ(red(screen), 255);
}

}  // namespace
}  // namespace mirvok
