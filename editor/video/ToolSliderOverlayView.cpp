/*
 * Assembles slider panels from shared builders: a captioned value row, a slider and a header,
 * stacked top down with a flexible gap that pushes the value row and all below it to the bottom.
 * Numbers travel through bindings: a body reads the current value to make its text, and the slider
 * writes changes back through the same binding. The cross and check call the closures they are
 * handed and leave the numbers alone.
 */
#include "editor/video/ToolSliderOverlayView.h"

#include <memory>

#include "editor/video/PanelSegmentedView.h"
#include "ui/KitRepresentables.h"

namespace mirvok {
namespace {

using namespace sui;

constexpr double kValueSpacing = 4;
constexpr double kSliderTop = 4;
constexpr double kSingleHeaderTop = 37;
constexpr double kTwoHeaderTop = 27;
constexpr double kSegmentsTop = 20;
constexpr double kSegmentedValueToSlider = 4;
constexpr double kSegmentedSliderToHeader = 37;

}  // namespace

namespace toolPanel {

// Falls back to the system gray when the asset is missing, so value text always has a colour.
ui::Color valueColor() {
  return ui::Color::named("ColorMuted").value_or(systemColor("systemGray"));
}

AnyView background() {
  return ignoresSafeArea(sui::Color::named("ColorBackground", ui::Color::whiteColor()));
}

// Lays the title and the buttons over each other instead of in one row, so the title is centred on
// the full width whatever the buttons take.
AnyView header(const std::string& title, const std::optional<std::string>& detailsSlug,
               const std::function<void(const std::string&)>& onOpenDetails,
               const std::function<void()>& onClose, const std::function<void()>& onDone) {
  // The exit command is attached to the cross and runs the same `onClose`, so leaving by command
  // and by button cannot differ. The spacer drives the two buttons to opposite sides.
  AnyView buttons = HStack(VerticalAlignment::center, std::nullopt,
                           {AnyView(LButtonLinkIconView{"icon-cross", onClose})
                                .frame(kButtonSide, kButtonSide)
                                .accessibilityIdentifier("toolPanel.close")
                                .onExitCommand(onClose),
                            Spacer(),
                            AnyView(LButtonLinkIconView{"icon-check", onDone})
                                .frame(kButtonSide, kButtonSide)
                                .accessibilityIdentifier("toolPanel.done")})
                        .padding(edges::horizontal, kSideInset);
  // The buttons come last and therefore lie over the title, which keeps them reachable if a long
  // title runs beneath them.
  return ZStack({AnyView(ToolTitleView{title, detailsSlug, onOpenDetails})
                     .accessibilityIdentifier("toolPanel.title"),
                 buttons});
}

AnyView valueRow(const std::string& label, const std::string& value, const std::string& suffix) {
  return HStack(VerticalAlignment::center, kValueSpacing,
                {AnyView(ZLabelSubHeaderView{label, std::nullopt})
                     .accessibilityIdentifier("toolPanel.label" + suffix),
                 AnyView(ZLabelSubHeaderView{value, valueColor()})
                     .accessibilityIdentifier("toolPanel.value" + suffix)});
}

AnyView slider(const Binding<float>& value, const ToolSliderConfig& config,
               const std::string& identifier) {
  // The slider writes the binding before it calls back, so the value before the move is
  // remembered here; a new evaluation starts again from the bound value.
  auto before = std::make_shared<float>(value());
  // Copied out of `config` because the closures below may run after the reference has ended.
  const float fallback = config.defaultValue;
  // Both closures hold the same `before` through the shared pointer; with a separate float in
  // each, a reset would not be seen by the next move.
  return AnyView(LSliderView{value, config.minimum, config.maximum, config.step,
                             config.gradientColors,
                             [before, fallback](float now) {
                               // Passes the step just made, then advances `before`. Moving from
                               // 0.2 to 0.5 and on to 0.7 reports (0.2, 0.5) and then (0.5, 0.7);
                               // without the update the second step would again start from 0.2.
                               sliderMoved(*before, now, fallback);
                               *before = now;
                             },
                             [value, fallback, before] {
                               // After the reset the next move is measured from the default, not
                               // from where the slider stood before the double tap.
                               resetSlider(value, fallback);
                               *before = fallback;
                             }})
      .accessibilityIdentifier(identifier);
}

// Passes no gradient and a null move callback, so a move does nothing beyond the slider's own
// write to the binding.
AnyView plainSlider(const Binding<float>& value, float minimum, float maximum, float step,
                    float resetValue, const std::string& identifier) {
  return AnyView(LSliderView{value, minimum, maximum, step, std::nullopt, nullptr,
                             [value, resetValue] { value.set(resetValue); }})
      .accessibilityIdentifier(identifier);
}

// The gap after the segments is the one spacer without a fixed height, so extra room opens there
// and the distances from the value row down to the bottom stay constant. Apart from the row, the
// slider and that gap, the panel needs 20 + 24 + 4 + 37 + 34 + 10 = 129 in height.
AnyView segmentedPanel(const SegmentedPanel& p, const std::string& identifier) {
  // The row may stretch sideways but keeps its ideal height, so a tight panel does not squeeze its
  // text.
  AnyView row = valueRow(p.caption, p.value)
                    .fixedSize(false, true)
                    .frame(FlexibleFrame{.maxWidth = infinity});
  return VStack(HorizontalAlignment::center, 0.0,
                {Spacer().frame(std::nullopt, kSegmentsTop),
                 p.segments.frame(std::nullopt, PanelSegmentedView::kHeight), Spacer(p.minimumGap),
                 row, Spacer().frame(std::nullopt, kSegmentedValueToSlider),
                 p.slider.padding(edges::horizontal, kSideInset),
                 Spacer().frame(std::nullopt, kSegmentedSliderToHeader),
                 header(p.title, p.detailsSlug, p.onOpenDetails, p.onClose, p.onDone)
                     .frame(FlexibleFrame{.maxWidth = infinity})
                     .frame(std::nullopt, kHeaderHeight),
                 Spacer().frame(std::nullopt, kBottomInset)})
      .frame(FlexibleFrame{.maxWidth = infinity, .maxHeight = infinity})
      .background(background())
      .accessibilityIdentifier(identifier);
}

}  // namespace toolPanel

AnyView ToolSliderOverlayView::body(Context&) const {
  // Read once, so the picture or text is made from a single value per evaluation.
  const float current = value();
  // A `valueIndicator` wins over `format`; with neither set the text is empty. The picture has an
  // identifier of its own, so "toolPanel.value" does not exist while an indicator is shown.
  AnyView shown =
      config.valueIndicator
          ? AnyView(KitPictureView{config.valueIndicator(current), ui::ContentMode::scaleAspectFit})
                .frame(kIndicatorSide, kIndicatorSide)
                .accessibilityIdentifier("toolPanel.indicator")
          : AnyView(ZLabelSubHeaderView{config.format ? config.format(current) : "",
                                        toolPanel::valueColor()})
                .accessibilityIdentifier("toolPanel.value");
  AnyView row = HStack(VerticalAlignment::center, kValueSpacing,
                       {AnyView(ZLabelSubHeaderView{config.label, std::nullopt})
                            .accessibilityIdentifier("toolPanel.label"),
                        shown});
  // The leading spacer takes the spare height and so keeps the controls at the bottom of the
  // panel.
  AnyView content = VStack(
      HorizontalAlignment::center, 0.0,
      {Spacer(0), row,
       toolPanel::slider(value, config, "toolPanel.slider")
           .padding(edges::horizontal, toolPanel::kSideInset)
           .padding(edges::top, kSliderTop),
       toolPanel::header(title, detailsSlug, onOpenDetails, onClose, onDone)
           .padding(edges::top, kSingleHeaderTop)
           .padding(edges::bottom, toolPanel::kBottomInset)});
  // The colour inside the stack fills the 180-high frame, while the background behind it also
  // extends under the safe area, so no strip of another colour shows below the panel.
  return ZStack(Alignment::topLeading(),
                {sui::Color::named("ColorBackground", ui::Color::whiteColor()), content})
      .frame(std::nullopt, kHeight)
      .background(toolPanel::background())
      .accessibilityIdentifier("toolPanel.single");
}

// Builds two independent slider groups over one header. The suffixes "1" and "2" keep the
// identifiers of the rows apart, and each `slider` call remembers its own previous value, so
// moving one does not affect the other's haptics.
AnyView ToolTwoSliderOverlayView::body(Context&) const {
  // A configuration without a formatter shows an empty value instead of calling an empty function,
  // which would throw.
  const auto text = [](const ToolSliderConfig& c, float v) { return c.format ? c.format(v) : ""; };
  AnyView content = VStack(
      HorizontalAlignment::center, 0.0,
      {Spacer(0), toolPanel::valueRow(config1.label, text(config1, value1()), "1"),
       toolPanel::slider(value1, config1, "toolPanel.slider1")
           .padding(edges::horizontal, toolPanel::kSideInset)
           .padding(edges::top, kSliderTop),
       Spacer().frame(std::nullopt, kSliderGap),
       toolPanel::valueRow(config2.label, text(config2, value2()), "2"),
       toolPanel::slider(value2, config2, "toolPanel.slider2")
           .padding(edges::horizontal, toolPanel::kSideInset)
           .padding(edges::top, kSliderTop),
       toolPanel::header(title, detailsSlug, onOpenDetails, onClose, onDone)
           .padding(edges::top, kTwoHeaderTop)
           .padding(edges::bottom, toolPanel::kBottomInset)});
  // Unlike the single panel there is no fixed height: the frame grows to the offered space and the
  // spacer at the top of the content takes the surplus.
  return ZStack(Alignment::topLeading(),
                {sui::Color::named("ColorBackground", ui::Color::whiteColor()), content})
      .frame(FlexibleFrame{.maxWidth = infinity, .maxHeight = infinity})
      .background(toolPanel::background())
      .accessibilityIdentifier("toolPanel.two");
}

}  // namespace mirvok
