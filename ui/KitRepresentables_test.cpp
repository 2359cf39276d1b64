/*
 * Checks the wrappers that bring kit buttons, labels, segments and sliders into the declarative
 * view tree, in two ways. The first tests call the wrapper's methods by hand: where there is a
 * coordinator it is made first, because both the making and the updating of the kit view take it.
 * The tests on HostedKitTest put a record in a hosted tree instead, let the framework make those
 * calls, and then look up the kit view under its accessibility identifier. The expected colours
 * and pictures come from named assets, so the bundle has to be loaded before a test body runs.
 */
#include "ui/KitRepresentables.h"

#include <gtest/gtest.h>

#include "platform/uikit/Driver.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

using ui::controlState::normal;

class KitRepresentablesTest : public ::testing::Test {
 protected:
  void SetUp() override { test::loadBundleOnce(); }
};

TEST_F(KitRepresentablesTest, LinkButtonIsTouchedOnlyForANewTitle) {
  int taps = 0;
  ZButtonLinkView record{"Close", [&] { ++taps; }};
  auto coordinator = record.makeCoordinator();
  auto button = record.makeUIView(coordinator);
  EXPECT_EQ(button->titleLabelAttributedText()->string(), "Close");
  // A run the update would replace if it touched the button.
  cg::TextAttributes marked;
  marked.kern = 3;
  button->setTitleLabelAttributedText(cg::AttributedString("Close", marked));
  record.updateUIView(*button, *coordinator);
  EXPECT_EQ(button->titleLabelAttributedText()->runs()[0].attributes.kern, 3);

  int later = 0;
  ZButtonLinkView renamed{"Done", [&] { ++later; }};
  // A new record is given the old button and coordinator, as happens when a tree's view value
  // changes. The title differs, so text and underline are written again, and the coordinator must
  // also swap its closure: the touch below has to count in `later`, not in `taps`.
  renamed.updateUIView(*button, *coordinator);
  EXPECT_EQ(button->currentTitle(), "Done");
  EXPECT_EQ(button->titleLabelAttributedText()->string(), "Done");
  EXPECT_EQ(button->titleLabelAttributedText()->runs()[0].attributes.underlineStyle,
            cg::UnderlineStyle::Single);
  button->sendActions(ui::controlEvent::touchUpInside);
  EXPECT_EQ(taps, 0);  // the latest action runs
  EXPECT_EQ(later, 1);
}

TEST_F(KitRepresentablesTest, MenuBoxSelectionHasNoBorder) {
  ZButtonMenuBoxView record{"Grain", true, {}};
  auto coordinator = record.makeCoordinator();
  auto button = record.makeUIView(coordinator);
  EXPECT_EQ(button->layer().borderWidth(), 0);
  test::expectAsset(button->backgroundColor(), "ColorNEON");
  EXPECT_EQ(button->titleColor(normal), ui::Color::black());
  // The insets are 12 points left and right and none above or below. The extra parentheses keep
  // the commas of the braced value from splitting the macro's arguments.
  EXPECT_EQ(button->contentEdgeInsets(), (ui::EdgeInsets{0, 12, 0, 12}));
  ZButtonMenuBoxView off{"Grain", false, {}};
  // The same button is restyled in place. Background and title colour both have to change with the
  // selection, and the border is checked again because neither state may bring one.
  off.updateUIView(*button, *coordinator);
  EXPECT_EQ(button->layer().borderWidth(), 0);
  test::expectAsset(button->backgroundColor(), "ColorBackground");
  test::expectAsset(button->titleColor(normal), "ColorButton");
}

TEST_F(KitRepresentablesTest, IconButtonKeepsItsFirstPicture) {
  LButtonLinkIconView record{"icon-sliderthumb", {}};
  auto coordinator = record.makeCoordinator();
  auto button = record.makeUIView(coordinator);
  auto first = button->image(normal);
  // This has to stop the test on null: otherwise the last comparison could pass with two missing
  // pictures.
  ASSERT_TRUE(first);
  EXPECT_FALSE(button->title(normal));
  EXPECT_EQ(button->tintColor(), ui::Color::whiteColor());
  // The record names another picture, and the button still shows the first one. The picture is
  // fixed when the button is made, so a new name on a live view has no effect.
  LButtonLinkIconView{"graincolor-1", {}}.updateUIView(*button, *coordinator);
  EXPECT_EQ(button->image(normal), first);
}

TEST_F(KitRepresentablesTest, LabelsSetTheirTextOnlyWhenItDiffers) {
  ZLabelSubHeaderView record{"Amount", std::nullopt};
  auto label = record.makeUIView();
  EXPECT_EQ(label->textAlignment(), ui::TextAlignment::left);
  label->underlineText();  // a setText would drop it
  record.updateUIView(*label);
  EXPECT_TRUE(label->attributedText());
  // A different text goes in as plain text, which drops the attributed one, and the given colour
  // is applied in the same update.
  ZLabelSubHeaderView{"Size", ui::Color(1, 0, 0)}.updateUIView(*label);
  EXPECT_EQ(label->text(), "Size");
  EXPECT_FALSE(label->attributedText());
  EXPECT_EQ(label->textColor(), ui::Color(1, 0, 0));
  ZLabelSubHeaderView{"Size", std::nullopt}.updateUIView(*label);
  EXPECT_EQ(label->textColor(), ui::Color(1, 0, 0));  // no colour leaves it

  ZLabelHeader2View title{"Grain", true};
  auto header = title.makeUIView();
  EXPECT_EQ(header->attributedText()->runs()[0].attributes.underlineStyle,
            cg::UnderlineStyle::Single);
  // The text stays "Grain" and just the flag changes, so the update cannot decide by comparing
  // titles alone. The run must then carry an explicit None.
  ZLabelHeader2View{"Grain", false}.updateUIView(*header);
  EXPECT_EQ(header->attributedText()->runs()[0].attributes.underlineStyle,
            cg::UnderlineStyle::None);

  auto small = ZLabelSubHeaderSmallView{"A rather long tool name", std::nullopt}.makeUIView();
  EXPECT_TRUE(small->adjustsFontSizeToFitWidth);
  // The 23 characters do not fit in 40 points at full size, so the label has to shrink its font.
  // The two bounds say how far: below 10, but not under 5.
  small->setFrame(cg::Rect(0, 0, 40, 12));
  EXPECT_GE(small->shownFont().pointSize, 5);
  EXPECT_LT(small->shownFont().pointSize, 10);
}

TEST_F(KitRepresentablesTest, LabelSizesAnswerTheProposal) {
  ZLabelHeader2View record{"Grain", false};
  auto label = record.makeUIView();
  // An empty proposal names neither width nor height. The answer must equal what the label itself
  // gives when it has practically unlimited room, hence the 1e9 sides.
  const cg::Size open = record.sizeThatFits({}, *label);
  EXPECT_EQ(open, label->sizeThatFits({1e9, 1e9}));
  // Guards the comparison above, which two zero sizes would also pass.
  EXPECT_GT(open.width, 0);

  TightLineTitle tight{"One two three four five six seven", "Geist-Regular", 20,
                       ui::Color::black(), 0.9, ui::TextAlignment::center};
  auto title = tight.makeUIView();
  const cg::Size line = tight.sizeThatFits({}, *title);
  // With just a width of 80 proposed, the title must break into lines: no wider than 80, and
  // taller than the single line measured with no proposal.
  const cg::Size wrapped = tight.sizeThatFits({80.0, std::nullopt}, *title);
  EXPECT_LE(wrapped.width, 80);
  EXPECT_GT(wrapped.height, line.height);
  const auto& run = title->attributedText()->runs().at(0).attributes;
  EXPECT_EQ(run.font->fontName(), "Geist-Regular");
  EXPECT_EQ(run.paragraphStyle->lineHeightMultiple, 0.9);
  EXPECT_EQ(run.paragraphStyle->alignment, cg::TextAlignment::Center);
  // Zero is the label's value for no limit on lines; a limit of one would prevent the wrapping
  // measured above.
  EXPECT_EQ(title->numberOfLines(), 0);
  TightLineTitle missing = tight;
  missing.fontName = "NoSuchFont";
  // Text, size and colour are unchanged and just the font name differs, so the update has to
  // notice that too. A name with no font behind it ends in the system font, not in a run without a
  // font.
  missing.updateUIView(*title);
  EXPECT_TRUE(title->attributedText()->runs().at(0).attributes.font->isSystemFont());
}

TEST_F(KitRepresentablesTest, SegmentedWrapperFollowsItsBindingAndIs28High) {
  int64_t selected = 1;
  // The binding reads and writes the local variable, so the test can play both sides: it changes
  // `selected` as the app would, and sends valueChanged as a user's touch would.
  sui::Binding<int64_t> binding([&] { return selected; }, [&](int64_t v) { selected = v; });
  LSegmentedControlView record{{"A", "B", "C"}, binding};
  auto coordinator = record.makeCoordinator();
  auto control = record.makeUIView(coordinator);
  EXPECT_EQ(control->selectedSegmentIndex(), 1);
  selected = 2;
  // The update reads the binding again, which moves the control from segment 1 to segment 2.
  record.updateUIView(*control, *coordinator);
  EXPECT_EQ(control->selectedSegmentIndex(), 2);
  // Setting the index from code does not count as a user's change, so the event is sent by hand.
  // The coordinator then writes 0 back through the binding.
  control->setSelectedSegmentIndex(0);
  control->sendActions(ui::controlEvent::valueChanged);
  EXPECT_EQ(selected, 0);
  // The height is 28 whatever is proposed. The width is the proposed one when there is one,
  // otherwise the control's own: {200, 50} gives {200, 28}.
  EXPECT_EQ(record.sizeThatFits({}, *control),
            (cg::Size{control->intrinsicContentSize().width, 28}));
  EXPECT_GT(control->intrinsicContentSize().width, 0);
  EXPECT_EQ(record.sizeThatFits({200.0, 50.0}, *control), (cg::Size{200, 28}));
}

TEST_F(KitRepresentablesTest, SliderWrapperSnapsAndIgnoresTinyDifferences) {
  float bound = 0.5f;
  sui::Binding<float> binding([&] { return bound; }, [&](float v) { bound = v; });
  std::vector<float> changes;
  int doubleTaps = 0;
  // The range is 0 to 10 in steps of 0.5. The two closures take the changed value and the double
  // tap.
  LSliderView record{binding, 0, 10, 0.5f, std::nullopt,
                     [&](float v) { changes.push_back(v); }, [&] { ++doubleTaps; }};
  auto coordinator = record.makeCoordinator();
  auto slider = record.makeUIView(coordinator);
  EXPECT_EQ(slider->maximumValue(), 10);
  EXPECT_EQ(slider->value(), 0.5f);
  // 2.74 / 0.5 is 5.48, which rounds to 5 steps, or 2.5. The slider, the binding and the change
  // closure must all get the snapped value, and the closure just once.
  slider->setValue(2.74f);
  slider->sendActions(ui::controlEvent::valueChanged);
  EXPECT_EQ(slider->value(), 2.5f);
  EXPECT_EQ(bound, 2.5f);
  EXPECT_EQ(changes, std::vector<float>{2.5f});

  bound = 2.50005f;  // within 0.0001: the slider keeps its value
  record.updateUIView(*slider, *coordinator);
  EXPECT_EQ(slider->value(), 2.5f);
  // This is 0.5 away from the shown 2.5, well past the tolerance, so the update must move the
  // slider.
  bound = 3;
  record.updateUIView(*slider, *coordinator);
  EXPECT_EQ(slider->value(), 3);
  // The slider carries one recognizer. The test calls the coordinator's handler directly instead
  // of playing two taps, so it checks the handler and not the recognizer's own timing.
  ASSERT_EQ(slider->gestureRecognizers().size(), 1u);
  coordinator->doubleTapped();
  EXPECT_EQ(doubleTaps, 1);
}

// The kit view of type V at or under `v`.
template <class V>
std::shared_ptr<V> kitView(const std::shared_ptr<ui::View>& v) {
  // The search goes depth first and tries the view itself before its subviews, because an
  // identifier may sit on the kit view or on a view around it. The first match wins; null means
  // there is none. `v` itself must not be null.
  if (auto k = std::dynamic_pointer_cast<V>(v)) return k;
  for (const auto& s : v->subviews())
    if (auto k = kitView<V>(s)) return k;
  return nullptr;
}

// The records as views of a hosted tree.
class HostedKitTest : public KitRepresentablesTest {
 protected:
  std::unique_ptr<ui::Driver> host(sui::AnyView view) {
    auto controller = sui::HostingController::make(std::move(view));
    // With no safe area regions, insets do not shrink the hosted view, so the sizes measured in
    // the tests are the wrappers' own.
    controller->setSafeAreaRegions(0);
    auto driver = std::make_unique<ui::Driver>(controller);
    // The tree has to settle first, so that the kit views exist and have their frames when a test
    // looks for them.
    driver->runUntilIdle();
    return driver;
  }
};

// A menu box whose selection a state toggles on each tap.
struct ToggledMenuBox {
  sui::AnyView body(sui::Context& ctx) const {
    auto selected = ctx.state(false);
    // The closure holds a copy of the state handle and reads it at the moment of the tap, so each
    // tap inverts the current value. Setting the state builds the body again with the new
    // selection.
    return sui::AnyView(ZButtonMenuBoxView{"Grain", selected(), [selected] {
                          selected.set(!selected());
                        }}).accessibilityIdentifier("box");
  }
};

TEST_F(HostedKitTest, AMenuBoxFollowsItsStateThroughTheTree) {
  auto driver = host(sui::AnyView(ToggledMenuBox{}));
  auto box = kitView<ZButtonMenuBox>(driver->require("box"));
  ASSERT_TRUE(box);
  test::expectAsset(box->backgroundColor(), "ColorBackground");
  driver->tap("box");
  test::expectAsset(box->backgroundColor(), "ColorNEON");
  // Identity matters here: if the tree had made a new view, `box` would be a stale one and the
  // colours read from it would prove nothing.
  EXPECT_EQ(kitView<ZButtonMenuBox>(driver->require("box")), box);  // the same kit view, updated
  driver->tap("box");
  test::expectAsset(box->backgroundColor(), "ColorBackground");
  EXPECT_EQ(box->layer().borderWidth(), 0);
}

TEST_F(HostedKitTest, SegmentsInAStackTakeTheirOwnWidthAnd28Points) {
  int64_t selected = 0;
  sui::Binding<int64_t> binding([&] { return selected; }, [&](int64_t v) { selected = v; });
  // fixedSize lays the stack out at its ideal size, so the wrapper is offered no width of its own
  // and falls back to the control's intrinsic one.
  auto driver = host(
      sui::HStack({sui::AnyView(LSegmentedControlView{{"A", "B", "C"}, binding})
                       .accessibilityIdentifier("segments")})
          .fixedSize());
  auto control = kitView<LSegmentedControl>(driver->require("segments"));
  ASSERT_TRUE(control);
  EXPECT_EQ(control->frame().height(), 28);
  EXPECT_EQ(control->frame().width(), control->intrinsicContentSize().width);
}

TEST_F(HostedKitTest, ToolTitleOpensItsDetailsOnlyWithASlug) {
  std::vector<std::string> opened;
  auto open = [&](const std::string& slug) { opened.push_back(slug); };
  auto driver = host(sui::VStack(sui::HorizontalAlignment::center, 20.0,
                                 {sui::AnyView(ToolTitleView{"Grain", "grain", open})
                                      .accessibilityIdentifier("linked"),
                                  sui::AnyView(ToolTitleView{"Fade", std::nullopt, open})
                                      .accessibilityIdentifier("plain")}));
  auto linked = kitView<ZLabelHeader2>(driver->require("linked"));
  auto plain = kitView<ZLabelHeader2>(driver->require("plain"));
  ASSERT_TRUE(linked && plain);
  EXPECT_EQ(linked->attributedText()->runs()[0].attributes.underlineStyle,
            cg::UnderlineStyle::Single);
  EXPECT_EQ(plain->attributedText()->runs()[0].attributes.underlineStyle, cg::UnderlineStyle::None);
  // The title without a slug is tapped first, while the list is still empty, so an entry at this
  // point could come from no other tap.
  driver->tap("plain");
  EXPECT_TRUE(opened.empty());
  driver->tap("linked");
  EXPECT_EQ(opened, std::vector<std::string>{"grain"});
}

}  // namespace
}  // namespace mirvok
