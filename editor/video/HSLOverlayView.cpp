/*
 * Builds the HSL panel around one shared edit state, and renders the picture for the skin tone
 * slider. The selected band in the state drives the panel: the body observes the state, picks that
 * band's track colours and builds three slider blocks that read and write the band's values.
 * Tapping a swatch just changes the selected band, and the rebuilt body then shows the other
 * values. The skin tone picture is separate and goes through Core Image.
 */
#include "editor/video/HSLOverlayView.h"

#include <mutex>
#include <string>

#include "editor/video/ToolSliderOverlayView.h"
#include "editor/video/VideoPanelRules.h"
#include "platform/coreimage/Context.h"
#include "platform/coreimage/Value.h"
#include "render/video/VideoEditState.h"
#include "ui/KitRepresentables.h"

namespace mirvok {
namespace {

using namespace sui;

constexpr double kTopSpace = 20;
constexpr double kSwatchesToSliders = 24;
constexpr double kBetweenBlocks = 14;
constexpr double kBlockSpacing = 4;
constexpr double kValueFontSize = 12;
constexpr double kSelectedRing = 1;
constexpr float kSkinToneAlphaPerUnit = 33;
constexpr float kSkinToneMidAlpha = 0.5f;

struct Component {
  const char* caption;
  const char* name;  // in identifiers
  float minimum, maximum, step, defaultValue;
  std::string (*text)(float);
};

// The position in this table is the component number passed to hslValue and setHSLValue, and also
// the one the body passes to block, so the rows can't be reordered alone. Hue is centred on 0, the
// other two on 100.
constexpr Component kComponents[] = {
    {"HUE", "hue", -7, 7, 0.1f, 0, hueText},
    {"SATURATION", "saturation", 0, 200, 1, 100, offsetText},
    {"LIGHTNESS", "lightness", 70, 130, 1, 100, offsetText},
};

GradientColors track(const char* left, const char* mid, const char* right) {
  return {systemColor(left), systemColor(mid), systemColor(right)};
}

// Saturation and lightness tracks share this shape: dark gray on the left, the band's colour in
// the middle, and on the right either a full colour or white.
GradientColors fade(const char* mid, ui::Color right) {
  return {fixedColor::darkGray, systemColor(mid), right};
}

// Makes one caption row with its value text, and the slider under it. The component number selects
// the table row, which supplies the range, the step, the default and the text format.
AnyView block(const std::shared_ptr<VideoEditState>& state, int component,
              const GradientColors& colors) {
  const Component& c = kComponents[component];
  const int64_t band = state->hslSelectedColorIndex();
  // Both closures look up the selected band again on each call instead of capturing it, so a
  // slider that outlives a band change edits the band selected now. They hold the shared state,
  // which keeps it alive as long as the binding.
  Binding<float> value(
      [state, component] { return hslValue(*state, state->hslSelectedColorIndex(), component); },
      [state, component](float v) {
        setHSLValue(*state, state->hslSelectedColorIndex(), component, v);
      });
  ToolSliderConfig config{c.caption, c.minimum, c.maximum, c.defaultValue, c.step, c.text,
                          colors, {}};
  const std::string name = c.name;
  // The system font of the same size stands in when the named font isn't available.
  const ui::Font font =
      ui::Font::named("Geist-Regular", kValueFontSize).value_or(ui::Font::systemFont(kValueFontSize));
  AnyView caption =
      HStack(VerticalAlignment::center, kBlockSpacing,
             {AnyView(ZLabelSubHeaderView{c.caption, std::nullopt})
                  .fixedSize(true, false)
                  .accessibilityIdentifier("hsl." + name + ".label"),
              Text(c.text(hslValue(*state, band, component)))
                  .font(font)
                  .foregroundColor(toolPanel::valueColor())
                  .fixedSize(true, false)
                  .accessibilityIdentifier("hsl." + name + ".value")})
          .frame(FlexibleFrame{.maxWidth = infinity});
  return VStack(HorizontalAlignment::center, kBlockSpacing,
                {caption, toolPanel::slider(value, config, "hsl." + name + ".slider")
                              .padding(edges::horizontal, toolPanel::kSideInset)});
}

}  // namespace

// The hue track runs from the previous band's colour through its own to the next one's, and wraps
// round: band 0 starts at purple and band 7 ends at red. Band 3, for example, goes yellow, green,
// teal.
HSLBandColors hslBandColors(int64_t band) {
  using namespace fixedColor;
  switch (band) {
    case 0:
      return {systemColor("systemRed"), track("systemPurple", "systemRed", "systemOrange"),
              fade("systemRed", red), fade("systemRed", white)};
    case 1:
      return {systemColor("systemOrange"), track("systemRed", "systemOrange", "systemYellow"),
              fade("systemOrange", orange), fade("systemOrange", white)};
    case 2:
      return {systemColor("systemYellow"), track("systemOrange", "systemYellow", "systemGreen"),
              fade("systemYellow", yellow), fade("systemYellow", white)};
    case 3:
      return {systemColor("systemGreen"), track("systemYellow", "systemGreen", "systemTeal"),
              fade("systemGreen", green), fade("systemGreen", white)};
    // Teal ends its saturation track on the same system colour as its middle, so the right half
    // stays one colour; indigo does the same.
    case 4:
      return {systemColor("systemTeal"), track("systemGreen", "systemTeal", "systemBlue"),
              fade("systemTeal", systemColor("systemTeal")), fade("systemTeal", white)};
    case 5:
      return {systemColor("systemBlue"), track("systemTeal", "systemBlue", "systemIndigo"),
              fade("systemBlue", blue), fade("systemBlue", white)};
    case 6:
      return {systemColor("systemIndigo"), track("systemBlue", "systemIndigo", "systemPurple"),
              fade("systemIndigo", systemColor("systemIndigo")), fade("systemIndigo", white)};
    case 7:
      return {systemColor("systemPurple"), track("systemIndigo", "systemPurple", "systemRed"),
              fade("systemPurple", magenta), fade("systemPurple", white)};
    default: {
      const GradientColors none{darkGray, darkGray, darkGray};
      return {systemColor("systemGray"), none, none, none};
    }
  }
}

AnyView HSLOverlayView::body(Context& ctx) const {
  // Observing the state is what makes the body run again after a swatch tap or a slider move;
  // without it the ring, tracks and value texts would stay as first built.
  ctx.observe(state);
  const int64_t selected = state->hslSelectedColorIndex();
  const HSLBandColors colors = hslBandColors(selected);

  std::vector<AnyView> swatches;
  for (int64_t band = 0; band < kHSLBandCount; ++band) {
    const bool isSelected = band == selected;
    // Unselected swatches get a ring of width 0, so the view structure is the same for all bands.
    // The identifier goes on the selected ring alone, which lets a lookup find exactly one.
    AnyView ring = Circle().strokeBorder(ui::Color::black(), isSelected ? kSelectedRing : 0);
    if (isSelected) ring = ring.accessibilityIdentifier("hsl.selectedRing");
    const auto s = state;
    swatches.push_back(
        buttonStyle(Button(Circle()
                               .fill(hslBandColors(band).swatch)
                               .frame(kSwatchSide, kSwatchSide)
                               .overlay(ring),
                           [s, band] { s->hslSelectedColorIndex = band; }),
                    ButtonStyle::plain())
            .accessibilityIdentifier("hsl.swatch." + std::to_string(band)));
  }

  // The one spacer without a frame takes up the spare height and pushes the header to the bottom;
  // the framed ones are fixed gaps.
  return VStack(HorizontalAlignment::center, 0.0,
                {Spacer().frame(std::nullopt, kTopSpace),
                 HStack(VerticalAlignment::center, kSwatchSpacing, std::move(swatches))
                     .frame(FlexibleFrame{.maxWidth = infinity}),
                 Spacer().frame(std::nullopt, kSwatchesToSliders),
                 block(state, 0, colors.hue), Spacer().frame(std::nullopt, kBetweenBlocks),
                 block(state, 1, colors.saturation), Spacer().frame(std::nullopt, kBetweenBlocks),
                 block(state, 2, colors.lightness), Spacer(),
                 toolPanel::header("HSL", std::nullopt, nullptr, onClose, onDone)
                     .frame(FlexibleFrame{.maxWidth = infinity})
                     .frame(std::nullopt, toolPanel::kHeaderHeight),
                 Spacer().frame(std::nullopt, toolPanel::kBottomInset)})
      .frame(FlexibleFrame{.maxWidth = infinity, .maxHeight = infinity})
      .background(toolPanel::background())
      .accessibilityIdentifier("hsl.panel");
}

// Fades the yellow ball, lays it over the red one and renders the result to a bitmap. Each failure
// on the way returns the empty picture instead of throwing from the render.
std::shared_ptr<const ui::Image> skinToneBallImage(float value) {
  const auto empty = [] { return ui::Image::make(0, 0, {}); };
  const auto red = ui::Image::named("icon-redBall");
  const auto yellow = ui::Image::named("icon-yellowBall");
  if (!red || !yellow || !red->cgImage() || !yellow->cgImage()) return empty();
  const ci::Image redImage = ci::Image::fromCGImage(red->cgImage());
  const ci::Image yellowImage = ci::Image::fromCGImage(yellow->cgImage());
  // Value 0 gives alpha 0.5, an even mix. About ±0.015 already reaches 0 or 1, since 0.5 / 33 ≈
  // 0.015, so the slider's values are expected to be small.
  const float alpha = value * kSkinToneAlphaPerUnit + kSkinToneMidAlpha;
  // Only the alpha row of the matrix is replaced; the colour rows keep their identity defaults.
  // The ball's own alpha is multiplied, so its transparent surroundings stay transparent.
  ci::Image faded = yellowImage.applyingFilter(
      "CIColorMatrix", {{"inputAVector", ci::Vector(0, 0, 0, double(alpha))}});
  if (faded.isEmpty()) faded = yellowImage;
  const ci::Image composite = faded.composited(redImage);
  if (composite.isEmpty()) return empty();

  static std::once_flag once;
  static std::shared_ptr<ci::Context> context;
  // Creating a Core Image context is costly, so one is made on first use and kept for later calls.
  // Concurrent first callers wait for that creation.
  std::call_once(once, [] {
    ci::ContextOptions options;
    options.useSoftwareRenderer = false;
    context = ci::Context::make(options);
  });
  try {
    const cg::ImageRef rendered = context->createCGImage(composite, composite.extent());
    if (!rendered) return empty();
    // The extent is in pixels, so the red ball's scale is passed on to give the result the
    // matching size in points.
    auto image = ui::Image::make(*rendered, red->scale(), ui::Image::Orientation::up);
    return image ? image : empty();
  } catch (const std::exception&) {
    return empty();
  }
}

}  // namespace mirvok
