/*
 * Puts kit controls into the declarative tree. A record's body copies the record into a
 * KitRepresentable, which passes the tree's calls for a coordinator, a view, an update and a size
 * back to that copy. Event handlers are attached once, when the view is made, and reach the
 * record's closures through a weakly held coordinator. Each update therefore has to hand the
 * coordinator the current closures and bindings, or the control would go on running those it was
 * made with.
 */
#include "ui/KitRepresentables.h"

#include <cmath>
#include <limits>

#include "platform/uikit/Image.h"
#include "platform/swiftui/Representable.h"
#include "platform/uikit/TapGestureRecognizer.h"

namespace mirvok {
namespace {

// Stands for an unbounded dimension when a label is measured; it is finite, unlike the infinity a
// proposal may carry.
constexpr double kLargest = std::numeric_limits<double>::max();

// The coordinator as the control's target, held weakly: the record's owner keeps it.
void addTap(ui::Button& button, const std::shared_ptr<ButtonCoordinator>& c) {
  std::weak_ptr<ButtonCoordinator> weak = c;
  // The action is looked up at the moment of the tap, so replacing it in the coordinator is enough
  // and no second handler is added. Once the coordinator is gone, a tap does nothing.
  button.addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
    if (auto coordinator = weak.lock()) coordinator->tapped();
  });
}

// The text a label shows, and whether it must change.
bool setTextIfChanged(ui::Label& label, const std::string& text) {
  // An unchanged text returns early, which spares the label a new size calculation on passes that
  // change nothing.
  if (label.text() == text) return false;
  label.setText(text);
  // The new text may need another width, so the size the layout knew no longer holds.
  label.invalidateIntrinsicContentSize();
  return true;
}

// Puts font, colour, alignment and line height into the string itself, so setting the string on a
// label carries the whole style.
cg::AttributedString tightLines(const TightLineTitle& t) {
  cg::ParagraphStyle paragraph;
  paragraph.alignment = [&] {
    switch (t.alignment) {
      case ui::TextAlignment::left:
        return cg::TextAlignment::Left;
      case ui::TextAlignment::center:
        return cg::TextAlignment::Center;
      case ui::TextAlignment::right:
        return cg::TextAlignment::Right;
      case ui::TextAlignment::justified:
        return cg::TextAlignment::Justified;
      // Natural alignment, and any value not named above, follows the writing direction of the
      // text.
      default:
        return cg::TextAlignment::Natural;
    }
  }();
  paragraph.lineHeightMultiple = t.lineHeightMultiple;
  cg::TextAttributes attributes(cg::Font::namedOrSystem(t.fontName, t.fontSize));
  const ui::RGBA c = t.color.rgba();
  // The string gets plain colour components, so a colour that resolves differently later shows
  // only after the string is built again.
  attributes.foregroundColor = cg::Color{c.r, c.g, c.b, c.a, nullptr};
  attributes.paragraphStyle = paragraph;
  return cg::AttributedString(t.text, attributes);
}

}  // namespace

cg::Size labelFittingSize(const ui::Label& label, const sui::ProposedViewSize& proposal) {
  auto finite = [](const std::optional<double>& d) {
    // A missing, infinite or NaN dimension becomes kLargest, while zero is finite and stays zero.
    // A proposal of 200 by nothing is measured as 200 by kLargest.
    return d && std::isfinite(*d) ? *d : kLargest;
  };
  return label.sizeThatFits({finite(proposal.width), finite(proposal.height)});
}

std::shared_ptr<ButtonCoordinator> ZButtonLinkView::makeCoordinator() const {
  return std::make_shared<ButtonCoordinator>(action);
}

std::shared_ptr<ZButtonLink> ZButtonLinkView::makeUIView(
    const std::shared_ptr<ButtonCoordinator>& c) const {
  auto button = MirvokButton::make<ZButtonLink>();
  button->setTitle(title, ui::controlState::normal);
  // Comes after the title is set, and updateUIView repeats the same pair in the same order for a
  // new title.
  button->underlineTitle();
  addTap(*button, c);
  return button;
}

void ZButtonLinkView::updateUIView(ZButtonLink& button, ButtonCoordinator& c) const {
  // An underlined title is held as attributed text, so that is compared first and the plain title
  // only when there is none. A button with neither gives an empty optional, which differs from any
  // title and so gets one set.
  const auto shown = button.titleLabelAttributedText()
                         ? std::optional<std::string>(button.titleLabelAttributedText()->string())
                         : button.currentTitle();
  if (shown != title) {
    button.setTitle(title, ui::controlState::normal);
    button.underlineTitle();
  }
  // Replaced even when the title is the same: closures can't be compared, and a new one may have
  // captured newer state.
  c.action = action;
}

std::shared_ptr<ButtonCoordinator> ZButtonMenuBoxView::makeCoordinator() const {
  return std::make_shared<ButtonCoordinator>(action);
}

void ZButtonMenuBoxView::applySelection(ZButtonMenuBox& button, bool selected) {
  // The button's class draws a border of its own, which is removed in both states.
  button.layer().setBorderWidth(0);
  // Both branches set the background and the title colour, so a change of state leaves nothing of
  // the other one behind.
  if (selected) {
    button.setBackgroundColor(ui::Color::named("ColorNEON"));
    button.setTitleColor(ui::Color::black(), ui::controlState::normal);
  } else {
    button.setBackgroundColor(ui::Color::named("ColorBackground"));
    button.setTitleColor(ui::Color::named("ColorButton"), ui::controlState::normal);
  }
}

std::shared_ptr<ZButtonMenuBox> ZButtonMenuBoxView::makeUIView(
    const std::shared_ptr<ButtonCoordinator>& c) const {
  auto button = MirvokButton::make<ZButtonMenuBox>();
  button->setTitle(title, ui::controlState::normal);
  applySelection(*button, isSelected);
  addTap(*button, c);
  // Adds 12 points of room on the left and right of the title and none above or below.
  button->setContentEdgeInsets({0, 12, 0, 12});
  return button;
}

void ZButtonMenuBoxView::updateUIView(ZButtonMenuBox& button, ButtonCoordinator& c) const {
  if (button.currentTitle() != title) button.setTitle(title, ui::controlState::normal);
  applySelection(button, isSelected);
  c.action = action;
}

std::shared_ptr<ButtonCoordinator> LButtonLinkIconView::makeCoordinator() const {
  return std::make_shared<ButtonCoordinator>(action);
}

std::shared_ptr<LButtonLink> LButtonLinkIconView::makeUIView(
    const std::shared_ptr<ButtonCoordinator>& c) const {
  auto button = MirvokButton::make<LButtonLink>();
  button->setImage(ui::Image::named(imageName), ui::controlState::normal);
  button->setTintColor(ui::Color::whiteColor());
  // Clears the title so that the button shows its icon alone.
  button->setTitle(std::nullopt, ui::controlState::normal);
  addTap(*button, c);
  return button;
}

void LButtonLinkIconView::updateUIView(LButtonLink& button, ButtonCoordinator& c) const {
  // While the button has no picture, every pass looks the name up again.
  if (!button.image(ui::controlState::normal))
    button.setImage(ui::Image::named(imageName), ui::controlState::normal);
  c.action = action;
}

std::shared_ptr<ZLabelHeader2> ZLabelHeader2View::makeUIView() const {
  auto label = ZLLabel::make<ZLabelHeader2>();
  label->setText(text);
  label->setTextAlignment(ui::TextAlignment::center);
  if (underlined)
    label->underline();
  else
    label->removeUnderline();
  return label;
}

void ZLabelHeader2View::updateUIView(ZLabelHeader2& label) const {
  setTextIfChanged(label, text);
  // Runs outside the text check because the flag can change while the text stays the same, and
  // after it so that the underline is applied to the current text.
  if (underlined)
    label.underline();
  else
    label.removeUnderline();
}

std::shared_ptr<ZLabelSubHeader> ZLabelSubHeaderView::makeUIView() const {
  auto label = ZLLabel::make<ZLabelSubHeader>();
  label->setText(text);
  label->setTextAlignment(ui::TextAlignment::left);
  if (color) label->setTextColor(*color);
  return label;
}

void ZLabelSubHeaderView::updateUIView(ZLabelSubHeader& label) const {
  setTextIfChanged(label, text);
  // With no colour in the record nothing is written, so a colour set by an earlier pass stays.
  if (color) label.setTextColor(*color);
}

std::shared_ptr<ZLabelSubHeaderSmall> ZLabelSubHeaderSmallView::makeUIView() const {
  auto label = ZLLabel::make<ZLabelSubHeaderSmall>();
  label->setText(text);
  label->setTextAlignment(ui::TextAlignment::center);
  label->adjustsFontSizeToFitWidth = true;
  // A text too wide for its frame shrinks to half its size at most, for example from 10 points to
  // 5.
  label->minimumScaleFactor = 0.5;
  if (color) label->setTextColor(*color);
  return label;
}

void ZLabelSubHeaderSmallView::updateUIView(ZLabelSubHeaderSmall& label) const {
  setTextIfChanged(label, text);
  if (color) label.setTextColor(*color);
}

std::shared_ptr<ui::Label> TightLineTitle::makeUIView() const {
  auto label = ui::Label::make();
  // Zero lifts the line limit, so a long title wraps instead of being cut to one line.
  label->setNumberOfLines(0);
  label->setTextAlignment(alignment);
  label->setAttributedText(tightLines(*this));
  return label;
}

void TightLineTitle::updateUIView(ui::Label& label) const {
  // Rebuilt without a comparison, since any of the six fields that go into the string may have
  // changed.
  label.setAttributedText(tightLines(*this));
}

cg::Size TightLineTitle::sizeThatFits(const sui::ProposedViewSize& proposal,
                                      const ui::Label& label) const {
  // Only the width is taken from the proposal. For 300 by 20 the text is measured at 300 by
  // kLargest, so the answer can be taller than the 20 offered.
  const double width = proposal.width && std::isfinite(*proposal.width) ? *proposal.width : kLargest;
  return label.sizeThatFits({width, kLargest});
}

std::shared_ptr<LSegmentedControlView::Coordinator> LSegmentedControlView::makeCoordinator() const {
  return std::make_shared<Coordinator>(selectedIndex);
}

std::shared_ptr<LSegmentedControl> LSegmentedControlView::makeUIView(
    const std::shared_ptr<Coordinator>& c) const {
  auto control = LSegmentedControl::make(titles);
  // Set before the handler is attached, so making the control can't write to the binding.
  control->setSelectedSegmentIndex(selectedIndex.get());
  std::weak_ptr<Coordinator> weak = c;
  // The cast in the handler holds because it is attached to this segmented control alone, which is
  // then the sender.
  control->addAction(ui::controlEvent::valueChanged, [weak](ui::Control& sender) {
    if (auto coordinator = weak.lock())
      coordinator->valueChanged(static_cast<ui::SegmentedControl&>(sender));
  });
  return control;
}

void LSegmentedControlView::updateUIView(LSegmentedControl& control, Coordinator& c) const {
  // After a tap the binding already has the control's index, so this writes only when the
  // selection was changed from elsewhere.
  if (control.selectedSegmentIndex() != selectedIndex.get())
    control.setSelectedSegmentIndex(selectedIndex.get());
  c.selectedIndex = selectedIndex;
}

cg::Size LSegmentedControlView::sizeThatFits(const sui::ProposedViewSize& proposal,
                                             const LSegmentedControl& control) const {
  // Only a missing width falls back to the control's intrinsic one; the proposed height is
  // ignored.
  return {proposal.width.value_or(control.intrinsicContentSize().width), kHeight};
}

std::shared_ptr<SliderCoordinator> LSliderView::makeCoordinator() const {
  // The closure keeps its own copy of the binding, so it doesn't depend on this record staying
  // alive. The coordinator's fields below are filled by position and must keep the order of their
  // declaration.
  auto binding = value;
  return std::make_shared<SliderCoordinator>(
      SliderCoordinator{[binding](float v) { binding.set(v); }, step, onValueChanged, onDoubleTap});
}

std::shared_ptr<GradientReadyLSlider> LSliderView::makeUIView(
    const std::shared_ptr<SliderCoordinator>& c) const {
  auto slider = LSlider::make<GradientReadyLSlider>();
  slider->setMinimumValue(minimumValue);
  slider->setMaximumValue(maximumValue);
  // Comes after both bounds because a UIKit slider clamps a value to the range it has at that
  // moment: 5 for a range of 0 to 10 would be cut to 1 under the default maximum of 1.
  slider->setValue(value.get());
  slider->setWantedGradientColors(gradientColors);
  std::weak_ptr<SliderCoordinator> weak = c;
  slider->addAction(ui::controlEvent::valueChanged, [weak](ui::Control& sender) {
    if (auto coordinator = weak.lock()) coordinator->changed(static_cast<ui::Slider&>(sender));
  });
  // The gesture shares the weak coordinator with the value handler, so it too runs the closure of
  // the latest update.
  auto doubleTap = ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer&) {
    if (auto coordinator = weak.lock()) coordinator->doubleTapped();
  });
  doubleTap->numberOfTapsRequired = 2;
  slider->addGestureRecognizer(doubleTap);
  return slider;
}

void LSliderView::updateUIView(GradientReadyLSlider& slider, SliderCoordinator& c) const {
  if (slider.minimumValue() != minimumValue) slider.setMinimumValue(minimumValue);
  if (slider.maximumValue() != maximumValue) slider.setMaximumValue(maximumValue);
  // Float noise must not move the thumb: 0.50005 against 0.5 is left alone, while 0.51 is written.
  // As in makeUIView, the bounds are already current by now.
  if (std::abs(slider.value() - value.get()) > kValueTolerance) slider.setValue(value.get());
  slider.setWantedGradientColors(gradientColors);
  slider.setNeedsLayout();
  auto binding = value;
  // All four coordinator fields are replaced in the same pass, so a drag never pairs a new step
  // with an old binding or closure.
  c.bindingValue = [binding](float v) { binding.set(v); };
  c.step = step;
  c.onValueChanged = onValueChanged;
  c.onDoubleTap = onDoubleTap;
}

std::shared_ptr<ui::ImageView> KitPictureView::makeUIView() const {
  auto view = ui::ImageView::make(image);
  view->setContentMode(mode);
  view->setClipsToBounds(true);
  return view;
}

void KitPictureView::updateUIView(ui::ImageView& view) const {
  // Compares pointers, not pixels: another image object with the same content is set again.
  if (view.image() != image) view.setImage(image);
  view.setContentMode(mode);
}

cg::Size KitPictureView::sizeThatFits(const sui::ProposedViewSize& proposal,
                                      const ui::ImageView&) const {
  // The picture's own size plays no part. An offer of 120 by nothing gives 120 by 10.
  return {proposal.width.value_or(kOpenSide), proposal.height.value_or(kOpenSide)};
}

namespace {

// A record of the kit's wrappers as a representable of the declarative tree: its coordinator
// made once, its kit view made once, and its update and sizing on every pass.
template <class Record>
class KitRepresentable final : public sui::ViewRepresentable {
  // Decided at compile time by whether the record has makeCoordinator; the labels and the picture
  // have none and take the other branch throughout.
  static constexpr bool kCoordinated = requires(const Record& r) { r.makeCoordinator(); };
  static auto made(const Record& r, const std::shared_ptr<void>& c) {
    // The tree keeps the coordinator as a void pointer, so its type is recovered from what the
    // record's makeCoordinator returns. The cast is unchecked, and the pointer must come from the
    // same record type.
    if constexpr (kCoordinated)
      return r.makeUIView(std::static_pointer_cast<
                          typename decltype(r.makeCoordinator())::element_type>(c));
    else
      return r.makeUIView();
  }
  using KitView = typename decltype(made(std::declval<const Record&>(), nullptr))::element_type;

 public:
  explicit KitRepresentable(Record record) : record_(std::move(record)) {}
  std::shared_ptr<void> makeCoordinator() const override {
    if constexpr (kCoordinated)
      return record_.makeCoordinator();
    else
      return nullptr;
  }
  std::shared_ptr<ui::View> makeUIView(sui::RepresentableContext& ctx) const override {
    return made(record_, ctx.coordinator);
  }
  void updateUIView(ui::View& view, sui::RepresentableContext& ctx) const override {
    // Unchecked as well: it relies on the view being one that makeUIView of this same
    // instantiation returned, from which KitView is deduced.
    auto& kit = static_cast<KitView&>(view);
    if constexpr (kCoordinated)
      record_.updateUIView(
          kit, *std::static_pointer_cast<
                   typename decltype(record_.makeCoordinator())::element_type>(ctx.coordinator));
    else
      record_.updateUIView(kit);
  }
  std::optional<cg::Size> sizeThatFits(const sui::ProposedViewSize& proposal, ui::View& view,
                                       sui::RepresentableContext&) const override {
    // The button and slider records have no sizeThatFits and return nothing, which leaves their
    // size to the tree. A sizeThatFits whose parameters don't match still compiles but is passed
    // over here in the same way.
    if constexpr (requires { record_.sizeThatFits(proposal, static_cast<const KitView&>(view)); })
      return record_.sizeThatFits(proposal, static_cast<const KitView&>(view));
    else
      return std::nullopt;
  }

 private:
  Record record_;
};

template <class Record>
sui::AnyView representable(const Record& record) {
  // Each body call wraps a fresh copy of the record, so later changes to the original don't reach
  // a wrapper already handed out.
  return sui::Representable(std::make_shared<const KitRepresentable<Record>>(record));
}

}  // namespace

// Each record defines its own body because the wrapper is instantiated for the record's exact
// type.
sui::AnyView ZButtonLinkView::body(sui::Context&) const { return representable(*this); }
sui::AnyView ZButtonMenuBoxView::body(sui::Context&) const { return representable(*this); }
sui::AnyView LButtonLinkIconView::body(sui::Context&) const { return representable(*this); }
sui::AnyView ZLabelHeader2View::body(sui::Context&) const { return representable(*this); }
sui::AnyView ZLabelSubHeaderView::body(sui::Context&) const { return representable(*this); }
sui::AnyView ZLabelSubHeaderSmallView::body(sui::Context&) const { return representable(*this); }
sui::AnyView TightLineTitle::body(sui::Context&) const { return representable(*this); }
sui::AnyView LSegmentedControlView::body(sui::Context&) const { return representable(*this); }
sui::AnyView LSliderView::body(sui::Context&) const { return representable(*this); }
sui::AnyView KitPictureView::body(sui::Context&) const { return representable(*this); }

sui::AnyView ToolTitleView::body(sui::Context&) const {
  // Both are needed: a slug without a handler, or a handler without a slug, gives the plain title.
  if (detailsSlug && onOpenDetails) {
    // Copied into locals so that the gesture owns them and doesn't refer back to this record,
    // which may be gone when the tap comes.
    auto open = onOpenDetails;
    auto slug = *detailsSlug;
    // The content shape makes the label's whole frame respond to taps, including the gaps around
    // the letters.
    return sui::AnyView(ZLabelHeader2View{title, true}).contentShape().onTapGesture([open, slug] {
      open(slug);
    });
  }
  return sui::AnyView(ZLabelHeader2View{title, false});
}

}  // namespace mirvok
