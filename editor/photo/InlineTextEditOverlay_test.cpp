/*
 * Runs the inline text overlay on a simulated screen and checks its text, frames and callbacks.
 * The fixture's present() wires the callbacks to counters and lists, attaches the overlay and lets
 * half a second pass, so that taps and frame checks meet a settled screen. Tests then act through
 * the driver by identifier or point, and read the result either from the overlay's own fields or
 * from what the callbacks recorded.
 */
#include "editor/photo/InlineTextEditOverlay.h"

#include <gtest/gtest.h>

#include "editor/photo/TextStyle.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/TextMetrics.h"
#include "platform/uikit/ViewController.h"
#include "render/photo/TextCharacters.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

// The recorded saves, cancels and alignments add up over every overlay presented in one test, so
// checks on a second overlay must count what the first one left.
class InlineTextEditOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::loadBundleOnce();
    root_ = ui::ViewController::make();
    driver_ = std::make_unique<ui::Driver>(root_);
    driver_->runUntilIdle();
  }
  // The callbacks are set before the overlay is presented, so a call made while it opens is
  // recorded too. They capture the fixture, which outlives the overlays held by a test body.
  // Without a container the overlay goes into the root controller's view.
  std::shared_ptr<InlineTextEditOverlay> present(InlineTextEditOverlay::Configuration c,
                                                 ui::View* container = nullptr) {
    auto overlay = InlineTextEditOverlay::make(std::move(c));
    overlay->onSave = [this](const std::string& text) { saved_.push_back(text); };
    overlay->onCancel = [this] { ++cancels_; };
    overlay->onAlignmentChanged = [this](ui::TextAlignment a) { alignments_.push_back(a); };
    overlay->present(container ? *container : *root_->view());
    driver_->advance(0.5);
    return overlay;
  }
  // The default style "minimal" is not a date style, so a test that needs the date stamp button
  // has to pass another one.
  static InlineTextEditOverlay::Configuration config(std::string text, std::string style = "minimal",
                                                     bool uppercased = false) {
    InlineTextEditOverlay::Configuration c;
    c.text = std::move(text);
    c.fontName = "Geist-Regular";
    c.styleId = std::move(style);
    c.uppercased = uppercased;
    return c;
  }

  std::shared_ptr<ui::ViewController> root_;
  std::unique_ptr<ui::Driver> driver_;
  std::vector<std::string> saved_;
  int cancels_ = 0;
  std::vector<ui::TextAlignment> alignments_;
};

TEST_F(InlineTextEditOverlayTest, OpensOnTheNormalisedTextWithTheKeyboardUp) {
  // The single line break turns into a space while the blank line stays, which shows that the
  // overlay cleans the text before it fills the text view.
  auto overlay = present(config("one\ntwo\n\nthree"));
  EXPECT_EQ(overlay->textView->text(), "one two\n\nthree");
  EXPECT_TRUE(overlay->textView->isFirstResponder());
  EXPECT_TRUE(overlay->hasRevealedEditUI);
  EXPECT_DOUBLE_EQ(overlay->alpha(), 1);
  EXPECT_DOUBLE_EQ(overlay->textView->alpha(), 1);
  EXPECT_DOUBLE_EQ(overlay->currentKeyboardHeight, ui::kKeyboardHeight);
  // The bottom row sits above the keyboard, the text between it and Done.
  const double height = overlay->bounds().height();
  // The 12 is the gap between the bottom row and the keyboard and has to match the padding used by
  // textAreaLayout.
  EXPECT_DOUBLE_EQ(overlay->alignmentButton->frame().maxY(), height - ui::kKeyboardHeight - 12);
  EXPECT_GE(overlay->textView->frame().minY(), overlay->doneButton->frame().maxY());
  EXPECT_LE(overlay->textView->frame().maxY(), overlay->alignmentButton->frame().minY());
  EXPECT_FALSE(overlay->dateStampButton);
}

TEST_F(InlineTextEditOverlayTest, CapitalsStartByTheTextAndToggle) {
  struct Case {
    const char* text;
    bool uppercased, caps;
  } cases[] = {{"2024", false, false}, {"HELLO", false, true}, {"Hello", false, false},
               {"hello", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The overlay is made but not presented here: the capitals state is already settled by make.
    auto overlay = InlineTextEditOverlay::make(config(c.text, "minimal", c.uppercased));
    EXPECT_EQ(overlay->isCapsActive, c.caps);
  }
  // Turning capitals off does not bring back the typed text. It makes sentence case from the
  // capitals, so "hello world" returns as "Hello world" and "bye" as "Bye".
  auto overlay = present(config("hello world. bye! ok"));
  EXPECT_EQ(overlay->capsButton->title(ui::controlState::normal), "Aa");
  driver_->tap("inlineTextCaps");
  EXPECT_EQ(overlay->textView->text(), "HELLO WORLD. BYE! OK");
  EXPECT_EQ(overlay->capsButton->title(ui::controlState::normal), "AA");
  driver_->tap("inlineTextCaps");
  EXPECT_EQ(overlay->textView->text(), "Hello world. Bye! Ok");
}

TEST_F(InlineTextEditOverlayTest, AlignmentCyclesAndReportsEachTap) {
  auto overlay = present(config("text"));
  // The cycle has three steps, so the fourth tap shows that it wraps round to right again.
  for (int i = 0; i < 4; ++i) driver_->tap("inlineTextAlignment");
  using A = ui::TextAlignment;
  EXPECT_EQ(alignments_, (std::vector<A>{A::right, A::center, A::left, A::right}));
  EXPECT_EQ(overlay->textView->textAlignment, A::right);
}

TEST_F(InlineTextEditOverlayTest, DateStampAlternatesWithACaptureDate) {
  // The time of day matters as well as the date, since the digital style prints both: 15:07 comes
  // out as 3:07PM on the second line.
  const auto captured = fnd::DateFormatter("yyyy-MM-dd HH:mm").date("2024-03-05 15:07");
  auto c = config("x", "digital");
  c.photoCaptureDate = captured;
  auto overlay = present(c);
  ASSERT_TRUE(overlay->dateStampButton);
  // The title names what the next tap will write, not what is in the text now, so it changes after
  // each stamp when a capture date exists.
  EXPECT_EQ(overlay->dateStampButton->title(ui::controlState::normal), "USE TODAY'S DATE");
  driver_->tap("inlineTextDateStamp");
  // The digital stamp is expected in capitals although the configuration leaves uppercased false.
  EXPECT_EQ(overlay->textView->text(), uppercased(*dateStyleText("digital", fnd::Date::now())));
  EXPECT_EQ(overlay->dateStampButton->title(ui::controlState::normal), "USE CAPTURE DATE");
  driver_->tap("inlineTextDateStamp");
  EXPECT_EQ(overlay->textView->text(), "MAR 5 2024\n3:07PM");
  EXPECT_EQ(overlay->dateStampButton->title(ui::controlState::normal), "USE TODAY'S DATE");
}

TEST_F(InlineTextEditOverlayTest, WithoutACaptureDateEveryStampIsToday) {
  auto overlay = present(config("x", "date"));
  // The second tap is the one that would switch to a capture date; with none set, both the text
  // and the title stay with today.
  for (int i = 0; i < 2; ++i) {
    driver_->tap("inlineTextDateStamp");
    EXPECT_EQ(overlay->textView->text(), *dateStyleText("date", fnd::Date::now()));
    EXPECT_EQ(overlay->dateStampButton->title(ui::controlState::normal), "USE TODAY'S DATE");
  }
}

TEST_F(InlineTextEditOverlayTest, TapOutsideSavesSwipeDownCancels) {
  auto overlay = present(config("keep me"));
  driver_->tap(cg::Point{30, 60});  // the dimmed area, clear of the text and the links
  // The overlay leaves its superview only after a closing phase, so time has to pass before that
  // is checked.
  driver_->advance(0.5);
  EXPECT_EQ(saved_, std::vector<std::string>{"keep me"});
  EXPECT_EQ(cancels_, 0);
  EXPECT_FALSE(overlay->superview());

  auto second = present(config("drop me"));
  driver_->drag("inlineTextView", {0, 150}, 6);
  driver_->advance(0.5);
  EXPECT_EQ(cancels_, 1);
  // The count is still one from the first overlay: a cancelled edit must not reach onSave.
  EXPECT_EQ(saved_.size(), 1u);
  EXPECT_FALSE(second->superview());
}

// The text's band is as tall as the text measured whole needs, up to its room; a text that needs
// more scrolls. A paste lays the band out again.
TEST_F(InlineTextEditOverlayTest, TheTextsBandIsAsTallAsTheTextUpToItsRoom) {
  // One long text serves two cases: its first 90 characters wrap onto a few lines, and the whole
  // of it is far taller than the room.
  std::string longText;
  while (longText.size() < 100 * 1024) longText += "film grain halation, a look of light. ";
  struct Case {
    const char* name;
    std::string text;
    bool scrolls;
  } cases[] = {
      {"empty", "", false},
      {"a word", "word", false},
      {"a few wrapped lines", longText.substr(0, 90), false},
      {"lines ending in a blank one", "one\n\ntwo\n", false},
      {"100 KB", longText, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case opens on "x" and replaces it by keyboard, because the opening text is normalised
    // and would lose the last line break of "one\n\ntwo\n". Pasted text must arrive unchanged.
    auto overlay = present(config("x"));
    ui::Pasteboard::general().setString(c.text);
    overlay->textView->selectAll();
    // The empty case deletes the selection with a key instead of pasting an empty string.
    if (c.text.empty())
      driver_->press(ui::Key::deleteForward);
    else
      driver_->press(ui::Key::v, ui::keyModifier::control);
    driver_->runUntilIdle();
    ASSERT_EQ(overlay->textView->text(), c.text);
    // This repeats the overlay's own measurement: the text is wrapped in the width left by both
    // margins and 16 more points, and 24 points are added to its height. If the overlay's insets
    // change, these numbers must follow.
    const double width = overlay->bounds().width() - 2 * InlineTextEditOverlay::kHorizontalMargin - 16;
    const double needed = ui::measureText(c.text, overlay->textView->font, width, 0).height + 24;
    EXPECT_EQ(overlay->textArea.scrollEnabled, c.scrolls);
    // The flag is checked twice, against the table and against the measured height, so a case
    // listed with the wrong expectation also shows up.
    EXPECT_EQ(overlay->textArea.scrollEnabled, needed > overlay->textArea.maximumHeight);
    EXPECT_DOUBLE_EQ(overlay->textView->frame().height(),
                     std::min(needed, overlay->textArea.maximumHeight));
    // Without this the overlays of earlier cases would stay in the root view beneath the next one.
    overlay->removeFromSuperview();
  }
}

TEST_F(InlineTextEditOverlayTest, DoneSitsFurtherInOnWideScreens) {
  // 700 points is past the 600 at which donePlacement switches to the wider insets.
  auto wide = ui::View::make(cg::Rect(0, 0, 700, 800));
  root_->view()->addSubview(wide);
  auto overlay = present(config("wide"), wide.get());
  EXPECT_EQ(overlay->done, (editor::DonePlacement{36, -40}));
  const cg::Rect safe = overlay->safeAreaFrame();
  // The placement is measured from the safe area, not from the bounds, and the trailing value is
  // negative, so the right edge lies 40 points inside.
  EXPECT_DOUBLE_EQ(overlay->doneButton->frame().minY(), safe.minY() + 36);
  EXPECT_DOUBLE_EQ(overlay->doneButton->frame().maxX(), safe.maxX() - 40);
  EXPECT_GE(overlay->textArea.maximumHeight, 40);
  driver_->tap("inlineTextDone");
  driver_->advance(0.5);
  EXPECT_EQ(saved_, std::vector<std::string>{"wide"});
}

}  // namespace
}  // namespace mirvok
