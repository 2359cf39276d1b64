/*
 * Builds the overlay picker: a horizontal strip of cells for one category, a strength slider, and
 * a bar with close and done. makeEdgesOverlayView chooses by category which two fields of the
 * video edit state the view is bound to. The body reads the selected id and intensity through
 * those bindings, and taps and slider moves write straight back to them. Id 0 means that nothing
 * is chosen, which dims and disables the slider.
 */
#include "editor/photo/presets/EdgesOverlayView.h"

#include <cmath>

#include "platform/foundation/DispatchQueue.h"
#include "render/photo/TextCharacters.h"
#include "render/video/VideoEditState.h"
#include "ui/HorizontalScrollEdgeFadeModifier.h"
#include "ui/KitRepresentables.h"

namespace mirvok {
namespace {

using namespace sui;

constexpr double kSideInset = 20;
constexpr double kSliderHeight = 37;
constexpr double kBarHeight = 34;
constexpr double kIconSize = 34;
constexpr double kFadeLength = 56;
// The one overlay id in the frames category whose slider is labelled as an intensity instead of an
// inset.
constexpr int64_t kFrameWithIntensity = 7;

ui::Color named(const char* name, ui::Color fallback) {
  return ui::Color::named(name).value_or(fallback);
}

// Serves both as the cell's id and as the scroll target; the two must come from the same function
// or scrolling finds no cell.
std::string overlayKey(int64_t id) { return "overlay." + std::to_string(id); }

// Shows the label as it is, pressed or not.
class NoTapEffectStyle final : public ButtonStyle {
 public:
  AnyView makeBody(const ButtonStyleConfiguration& configuration) const override {
    return configuration.label;
  }
};

// A dimension left empty stretches to the space offered, so a width of 1 without a height gives a
// full-height vertical line.
AnyView line(const ui::Color& colour, std::optional<double> width, std::optional<double> height) {
  return sui::Color(colour).frame(width, height);
}

}  // namespace

// Keeps the catalogue's order, which is also the order of the cells. A category without overlays
// gives an empty strip.
std::vector<FrameOverlay> edgesOverlays(FrameOverlayCategory category) {
  std::vector<FrameOverlay> out;
  for (const auto& overlay : FrameOverlay::catalogue())
    if (overlay.category == category) out.push_back(overlay);
  return out;
}

// Only the wording changes here. For frames the slider writes the same inset field whichever label
// is shown, and id 0 also reads "INSET".
std::string edgesSliderLabel(FrameOverlayCategory category, int64_t selectedID) {
  if (category == FrameOverlayCategory::frames && selectedID != kFrameWithIntensity) return "INSET";
  return "INTENSITY";
}

// Rounds to the nearest whole percent, so 0.256 gives "26%". Infinity and NaN become "0%", because
// converting them to an integer is undefined.
std::string edgesPercentText(float intensity) {
  const float percent = std::round(intensity * 100);
  return std::to_string(std::isfinite(percent) ? int64_t(percent) : 0) + "%";
}

// For a selected cell only the third colour follows the scheme: neon in dark mode, black
// otherwise. An unselected cell does not use the scheme argument and has the same colour in second
// and third place.
EdgesCellColors edgesCellColors(bool isSelected, ColorScheme scheme) {
  const ui::Color neon = named("ColorNEON", ui::Color(1, 1, 0));
  const ui::Color text = named("ColorText", ui::Color::black());
  if (!isSelected) return {named("ColorBackground", ui::Color::whiteColor()), text, text};
  return {neon, ui::Color::black(), scheme == ColorScheme::dark ? neon : ui::Color::black()};
}

AnyView EdgesTextureCellView::body(Context& ctx) const {
  const auto colours = edgesCellColors(isSelected, ctx.environment().colorScheme);
  AnyView label = AnyView(ZLabelSubHeaderView{uppercased(name), colours.text});
  std::vector<AnyView> sides = {
      line(colours.border, 1, std::nullopt).accessibilityIdentifier("edges.cell.leadingLine"),
      Spacer(0)};
  // Cells stand side by side without spacing, so each one's leading line also closes the cell
  // before it. Only the last cell draws a trailing line; on every cell it would double the inner
  // borders.
  if (isLast)
    sides.push_back(
        line(colours.border, 1, std::nullopt).accessibilityIdentifier("edges.cell.trailingLine"));
  return ZStack({sui::Color(colours.background), label,
                 VStack(HorizontalAlignment::center, 0.0,
                        {line(colours.border, std::nullopt, 1)
                             .accessibilityIdentifier("edges.cell.topLine"),
                         Spacer(0),
                         line(colours.border, std::nullopt, 1)
                             .accessibilityIdentifier("edges.cell.bottomLine")}),
                 HStack(VerticalAlignment::center, 0.0, std::move(sides))})
      .frame(kWidth, kHeight);
}

AnyView EdgesOverlayView::body(Context&) const {
  const auto overlays = edgesOverlays(category);
  const int64_t selected = selectedID();
  const bool chosen = selected != 0;
  // The closures below receive copies of the binding and the values, not this view, so they do not
  // depend on how long it lives.
  const auto selection = selectedID;

  AnyView strip = ScrollViewReader([overlays, selected, selection](const ScrollViewProxy& proxy) {
    std::vector<AnyView> cells;
    for (size_t i = 0; i < overlays.size(); ++i) {
      const FrameOverlay& overlay = overlays[i];
      const int64_t id = overlay.id;
      AnyView cell = AnyView(
          EdgesTextureCellView{overlay.displayName, i + 1 == overlays.size(), id == selected});
      cells.push_back(buttonStyle(Button(cell,
                                         [selection, proxy, id] {
                                           // Writes the selection first and scrolls in a later
                                           // turn of the main queue, after the current tap
                                           // handling has ended. Tapping the selected cell again
                                           // still scrolls to it.
                                           selection.set(id);
                                           fnd::DispatchQueue::main()->async([proxy, id] {
                                             withAnimation(Animation::easeInOut(0.25), [&] {
                                               proxy.scrollTo(overlayKey(id), UnitPoint{});
                                             });
                                           });
                                         }),
                                  std::make_shared<NoTapEffectStyle>())
                          .id(overlayKey(id))
                          .accessibilityIdentifier("edges." + overlayKey(id)));
    }
    ScrollOptions horizontal;
    horizontal.axis = Axis::horizontal;
    horizontal.showsIndicators = false;
    // The padding belongs to the scrolled row, so the side inset moves along with the cells
    // instead of narrowing the visible strip.
    AnyView row = HStack(VerticalAlignment::center, 0.0, std::move(cells))
                      .padding(edges::horizontal, kSideInset)
                      .background(ScrollEdgeFadeContentFrameReporter());
    return AnyView(HorizontalScrollEdgeFadeModifier{ScrollView(row, horizontal), kFadeLength})
        .onAppear([proxy, selected] {
          // Brings the current selection into view when the strip appears. It is queued instead of
          // run inside the callback and, unlike the scroll after a tap, is not animated.
          fnd::DispatchQueue::main()->async(
              [proxy, selected] { proxy.scrollTo(overlayKey(selected), UnitPoint{}); });
        });
  });

  const double opacity = chosen ? 1.0 : kDimmedOpacity;
  AnyView sliderRow =
      HStack(VerticalAlignment::center, 4.0,
             {AnyView(ZLabelSubHeaderView{edgesSliderLabel(category, selected), std::nullopt})
                  .accessibilityIdentifier("edges.sliderLabel"),
              AnyView(ZLabelSubHeaderView{edgesPercentText(intensity()),
                                          *ui::Color::named("systemGray")})
                  .accessibilityIdentifier("edges.percent")})
          .fixedSize()
          .opacity(opacity)
          .accessibilityIdentifier("edges.sliderRow");
  // The last closure passed to the slider puts the category's default back through the same
  // binding, for example 1.0 for frames.
  const auto amount = intensity;
  const float fallback = defaultIntensity;
  AnyView slider = AnyView(LSliderView{intensity, 0, 1, 0.01f, std::nullopt, nullptr,
                                       [amount, fallback] { amount.set(fallback); }})
                       .frame(std::nullopt, kSliderHeight)
                       .padding(edges::horizontal, kSideInset)
                       .opacity(opacity)
                       .disabled(!chosen)
                       .accessibilityIdentifier("edges.slider");
  // The exit command and the close button share one callback. Changes have already reached the
  // state by then and nothing here takes them back, so any undoing is up to onClose.
  AnyView buttons = HStack(VerticalAlignment::center, 0.0,
                           {AnyView(LButtonLinkIconView{"icon-crock", onClose})
                                .frame(kIconSize, kIconSize)
                                .accessibilityIdentifier("edges.close")
                                .onExitCommand(onClose),
                            Spacer(),
                            AnyView(LButtonLinkIconView{"icon-check", onDone})
                                .frame(kIconSize, kIconSize)
                                .accessibilityIdentifier("edges.done")})
                        .padding(edges::horizontal, kSideInset);
  AnyView bar =
      ZStack({AnyView(ZLabelHeader2View{title, false}).accessibilityIdentifier("edges.title"),
              buttons})
          .frame(FlexibleFrame{.maxWidth = infinity})
          .frame(std::nullopt, kBarHeight);

  // The unsized spacer takes up the spare height, which holds the strip at the top and the slider
  // and bar at the bottom.
  return VStack(HorizontalAlignment::center, 0.0,
                {strip.frame(std::nullopt, kStripHeight), Spacer(), sliderRow, Spacer(4), slider,
                 bar, Spacer(10)})
      .frame(FlexibleFrame{.maxWidth = infinity})
      .background(ignoresSafeArea(sui::Color(named("ColorBackground", ui::Color::whiteColor()))));
}

EdgesOverlayView makeEdgesOverlayView(FrameOverlayCategory category,
                                      const std::shared_ptr<VideoEditState>& state,
                                      std::function<void()> onClose, std::function<void()> onDone) {
  using S = VideoEditState;
  // Pointers to members let one pair of bind calls below serve every category; a new category
  // needs only its own row.
  struct Row {
    const char* title;
    float defaultIntensity;
    sui::Published<float> S::*intensity;
    sui::Published<int64_t> S::*selectedID;
  };
  const Row row = [&] {
    switch (category) {
      case FrameOverlayCategory::frames:
        return Row{"Edge Texture", 1.0f, &S::edgeInset, &S::frameID};
      case FrameOverlayCategory::archive:
        return Row{"Archive Texture", 0.5f, &S::archiveIntensity, &S::archiveID};
      case FrameOverlayCategory::distortion:
        return Row{"Distortion Texture", 0.5f, &S::distortionIntensity, &S::distortionID};
      case FrameOverlayCategory::display:
        // Leaves the switch for the return after it, so the lambda yields a row on every path.
        break;
    }
    return Row{"Display Texture", 0.5f, &S::displayIntensity, &S::displayID};
  }();
  // The values are matched to the view's fields by position, so their order must follow the
  // struct's declaration.
  return EdgesOverlayView{category,
                          row.title,
                          row.defaultIntensity,
                          sui::bind(state, row.intensity),
                          sui::bind(state, row.selectedID),
                          std::move(onClose),
                          std::move(onDone)};
}

}  // namespace mirvok
