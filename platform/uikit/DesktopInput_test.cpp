// The desktop's wheel and keys as the window host hands them to the window.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/AlertController.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/Window.h"

namespace ui {
namespace {

constexpr unsigned kShift = keyModifier::shift, kControl = keyModifier::control;

// Each test gets its own root controller and driver. The driver is declared last and destroyed
// first, while the root controller it was built from still exists.
class DesktopInput : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = ViewController::make();
    driver_ = std::make_unique<Driver>(root_);
  }
  View& root() { return *root_->view(); }
  Driver& driver() { return *driver_; }
  std::shared_ptr<ViewController> root_;
  std::unique_ptr<Driver> driver_;
};

// A page that scrolls vertically (when `pageScrolls`) holding a strip that scrolls sideways.
struct Page {
  // Both frames are 390 wide. The strip covers y from 100 to 220, so the page can be reached on
  // its own anywhere below that.
  std::shared_ptr<ScrollView> page = ScrollView::make(cg::Rect(0, 0, 390, 844));
  std::shared_ptr<ScrollView> strip = ScrollView::make(cg::Rect(0, 100, 390, 120));
  Page(View& root, bool pageScrolls, bool paging = false) {
    // Without automatic insets the offsets start at exactly 0 and end at content size minus frame
    // size, which the tests count on.
    page->contentInsetAdjustmentBehavior = ContentInsetAdjustmentBehavior::never;
    strip->contentInsetAdjustmentBehavior = ContentInsetAdjustmentBehavior::never;
    // A content height of 844 equals the frame's, leaving the page no vertical range at all.
    page->setContentSize({390, pageScrolls ? 3000.0 : 844.0});
    // Four pages of 390, a range of 1170 sideways and none vertically.
    strip->setContentSize({390 * 4, 120});
    strip->isPagingEnabled = paging;
    page->setAccessibilityIdentifier("page");
    strip->setAccessibilityIdentifier("strip");
    page->addSubview(strip);
    // A plain view clear of the strip, as a target for wheel turns that should meet the page
    // alone.
    auto below = View::make(cg::Rect(0, 400, 390, 100));
    below->setAccessibilityIdentifier("below");
    page->addSubview(below);
    root.addSubview(page);
  }
};

TEST_F(DesktopInput, TheWheelMovesTheInnermostViewThatCanMoveAlongItsAxis) {
  // Expected offsets are given in wheel steps, so the table holds whatever length a step has.
  const double step = Window::kWheelStep;
  // Notches are signed: negative y is towards the user and raises the vertical offset, positive x
  // raises the horizontal one. Two notches of -1 over the strip thus put the page at 2 * step. The
  // strip has no vertical range, so the turn passes to the page. When the page can't scroll
  // either, the same turn moves the strip sideways.
  struct Case {
    const char* name;
    bool pageScrolls;
    const char* over;
    cg::Vector notches;
    unsigned modifiers;
    double pageY, stripX;
    bool moved;
  } cases[] = {
      {"vertical over a strip passes to the page", true, "strip", {0, -2}, 0, 2 * step, 0, true},
      {"away from the user at the top moves nothing", true, "strip", {0, 1}, 0, 0, 0, false},
      {"right moves the strip right", true, "strip", {1, 0}, 0, 0, step, true},
      {"left at the start moves nothing", true, "strip", {-1, 0}, 0, 0, 0, false},
      {"Shift turns the vertical wheel sideways", true, "strip", {0, -1}, kShift, 0, step, true},
      {"sideways over the page alone moves nothing", true, "below", {1, 0}, 0, 0, 0, false},
      {"a lone strip takes the vertical wheel sideways", false, "strip", {0, -1}, 0, 0, step, true},
      {"a lone strip with Shift too", false, "strip", {0, -1}, kShift, 0, step, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Page p(root(), c.pageScrolls);
    // Lays the new views out before the wheel is aimed at one of them by its identifier.
    driver().runUntilIdle();
    // The result says whether anything moved, so a turn against an end gives false.
    EXPECT_EQ(driver().wheel(c.over, c.notches, c.modifiers), c.moved);
    EXPECT_DOUBLE_EQ(p.page->contentOffset().y, c.pageY);
    EXPECT_DOUBLE_EQ(p.strip->contentOffset().x, c.stripX);
    // Neither view may drift along the axis it doesn't scroll on.
    EXPECT_DOUBLE_EQ(p.page->contentOffset().x, 0);
    EXPECT_DOUBLE_EQ(p.strip->contentOffset().y, 0);
    // The root view is shared by the cases. A page left in it would keep its identifiers and could
    // take the next case's wheel.
    p.page->removeFromSuperview();
  }
}

TEST_F(DesktopInput, TheWheelStopsAtTheEndsAndTurnsAPagingStripOnePagePerGesture) {
  Page p(root(), true, true);
  driver().runUntilIdle();
  // Many notches of one gesture turn one page; the next gesture, once it settled, the next.
  EXPECT_TRUE(driver().wheel("strip", {1, 0}));
  // No time passes between the two notches, so they belong to one gesture and the offset below is
  // one page, 390, not two.
  EXPECT_TRUE(driver().wheel("strip", {1, 0}));
  EXPECT_DOUBLE_EQ(p.strip->contentOffset().x, 390);
  // The pause ends the gesture and lets the page turn settle, so that the next notch starts a new
  // one.
  driver().advance(1);
  EXPECT_FALSE(p.strip->isDecelerating());
  // With Shift a vertical notch towards the user counts as one to the right: from 390 to 780.
  EXPECT_TRUE(driver().wheel("strip", {0, -1}, kShift));
  driver().advance(1);
  EXPECT_DOUBLE_EQ(p.strip->contentOffset().x, 780);
  EXPECT_TRUE(driver().wheel("strip", {-1, 0}));
  driver().advance(1);
  EXPECT_DOUBLE_EQ(p.strip->contentOffset().x, 390);
  // The page ends at its content's end.
  const cg::Point onPage{195, 600};
  // The point lies below the strip, so the page takes the turn. Far more is asked for than there
  // is, and the offset stops at 3000 - 844 = 2156.
  EXPECT_TRUE(driver().wheel(onPage, {0, -1000}));
  EXPECT_DOUBLE_EQ(p.page->contentOffset().y, 3000 - 844);
  // Already at the end: nothing moves, and the window reports the notch as unused.
  EXPECT_FALSE(driver().wheel(onPage, {0, -1}));
}

TEST_F(DesktopInput, AViewAtItsEndPassesTheRestOnAndOneBarelyLongerThanItsFrameKeepsStill) {
  const double step = Window::kWheelStep;
  // The inner frame is 300 high and its content 300 + innerRange, so innerRange is exactly how far
  // it can scroll. In the second case the first notch moves it by a step and the next by step -
  // 10. The 10 left over and the last two notches go to the outer view, which ends at 2 * step +
  // 10.
  struct Case {
    const char* name;
    double innerRange;
    double innerY, outerY;  // after four notches towards the user
  } cases[] = {
      {"a few points of range leave every notch to the page", 3, 0, 4 * step},
      {"the inner view takes what it can, the page the rest", 2 * step - 10, 2 * step - 10,
       2 * step + 10},
      {"an inner view with room takes it all", 10 * step, 4 * step, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto outer = ScrollView::make(cg::Rect(0, 0, 390, 844));
    auto inner = ScrollView::make(cg::Rect(0, 100, 390, 300));
    for (const auto& s : {outer, inner})
      s->contentInsetAdjustmentBehavior = ContentInsetAdjustmentBehavior::never;
    outer->setContentSize({390, 3000});
    inner->setContentSize({390, 300 + c.innerRange});
    inner->setAccessibilityIdentifier("inner");
    outer->addSubview(inner);
    root().addSubview(outer);
    driver().runUntilIdle();
    // Four single notches and not one of four, so that the hand-over from inner to outer view
    // happens in the middle of a turn. Each moves one of the two views, hence true each time.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(driver().wheel("inner", {0, -1}));
    EXPECT_DOUBLE_EQ(inner->contentOffset().y, c.innerY);
    EXPECT_DOUBLE_EQ(outer->contentOffset().y, c.outerY);
    outer->removeFromSuperview();
  }
}

// What a delegate hears of the scroll view's gestures, in order.
struct GestureLog final : ScrollViewDelegate {
  // Callbacks are logged as short words in order of arrival, so one list comparison checks both
  // which came and in what sequence.
  void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("begin"); }
  void scrollViewWillEndDragging(ScrollView&, cg::Point, cg::Point&) override {
    events.push_back("willEnd");
  }
  void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
    // The flag goes into the word itself: a plain "end" means that no deceleration was announced.
    events.push_back(decelerate ? "end+decelerate" : "end");
  }
  void scrollViewDidEndDecelerating(ScrollView&) override { events.push_back("rest"); }
  std::vector<std::string> events;
};

TEST_F(DesktopInput, AWheelTurnBeginsAndEndsAsADragDoes) {
  using Events = std::vector<std::string>;
  Page p(root(), true);
  auto log = std::make_shared<GestureLog>();
  p.strip->setDelegate(log);
  driver().runUntilIdle();
  // The notches of one turn are one gesture, ended once the wheel rests.
  EXPECT_TRUE(driver().wheel("strip", {1, 0}));
  EXPECT_TRUE(driver().wheel("strip", {1, 0}));
  // The second notch adds no event, and the end can't be known yet, because another notch may
  // still follow.
  EXPECT_EQ(log->events, Events{"begin"});
  driver().advance(1);
  // The gesture ends without momentum: a plain "end", and no "rest" after it.
  EXPECT_EQ(log->events, (Events{"begin", "willEnd", "end"}));
  EXPECT_DOUBLE_EQ(p.strip->contentOffset().x, 2 * Window::kWheelStep);
  // A drag begun while the wheel turns ends the turn first.
  log->events.clear();
  EXPECT_TRUE(driver().wheel("strip", {1, 0}));
  // No time is allowed to pass after the notch, so the wheel's gesture is still open when the drag
  // starts. Its two closing events have to come before the drag's "begin", or the delegate would
  // see two gestures overlap.
  driver().drag("strip", {-20, 0});
  EXPECT_EQ(log->events, (Events{"begin", "willEnd", "end", "begin", "willEnd", "end"}));
  // A notch that moves nothing begins nothing.
  EXPECT_TRUE(driver().wheel("strip", {-1000, 0}));
  // The large turn has brought the strip to its start. Its closing events must arrive before the
  // log is cleared, or they would be taken for the next notch's.
  driver().advance(1);
  log->events.clear();
  EXPECT_FALSE(driver().wheel("strip", {-1, 0}));
  driver().advance(1);
  EXPECT_TRUE(log->events.empty());
}

TEST_F(DesktopInput, EscapeChoosesAnAlertsCancellingActionWhateverItsStyle) {
  using S = AlertAction::Style;
  struct Action {
    const char* title;
    S style;
  };
  // The cases fix an order of choice: an action titled "Cancel" whatever its style, then one of
  // cancel style, then a lone action. With two actions and neither mark, chosen is empty: Escape
  // is not handled and the alert stays.
  struct Case {
    const char* name;
    std::vector<Action> actions;
    std::optional<std::string> chosen;
  } cases[] = {
      {"a destructive Cancel", {{"Save", S::defaultStyle}, {"Cancel", S::destructive}}, "Cancel"},
      {"a default Cancel", {{"Cancel", S::defaultStyle}, {"Send", S::defaultStyle}}, "Cancel"},
      {"Cancel before a cancel style",
       {{"Close", S::cancel}, {"Cancel", S::defaultStyle}},
       "Cancel"},
      {"a cancel style of another name",
       {{"OK", S::defaultStyle}, {"Not now", S::cancel}},
       "Not now"},
      {"OK alone", {{"OK", S::defaultStyle}}, "OK"},
      {"none: the alert stays",
       {{"OK", S::defaultStyle}, {"Delete", S::destructive}},
       std::nullopt},
  };
  // Run with a text field too, since the key has to lead to the same choice when the alert holds
  // an input.
  for (const bool withField : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (withField ? ", with a field" : ""));
      auto alert = AlertController::make("Title", std::nullopt, AlertController::Style::alert);
      if (withField) alert->addTextField();
      std::vector<std::string> chosen;
      for (const auto& a : c.actions)
        alert->addAction(AlertAction::make(a.title, a.style, [&chosen](AlertAction& action) {
          chosen.push_back(action.title());
        }));
      root_->present(alert, false);
      driver().advance(1);
      // press() tells whether the key was used, which must be the case exactly when an action is
      // expected.
      EXPECT_EQ(driver().press(Key::escape), c.chosen.has_value());
      if (c.chosen) {
        // A one-element list: the handler ran once, and no other action's handler ran.
        EXPECT_EQ(chosen, std::vector<std::string>{*c.chosen});
        EXPECT_EQ(driver().topViewController(), root_);
      } else {
        EXPECT_TRUE(chosen.empty());
        EXPECT_EQ(driver().alert(), alert);
        // Nothing closed this alert, so it is taken away by hand. Otherwise the next case would be
        // presented over it.
        alert->dismiss(false);
        driver().advance(1);
      }
    }
}

TEST_F(DesktopInput, EscapeOnAFullScreenPageRunsItsShownEscapeAction) {
  auto page = ViewController::make();
  page->modalPresentationStyle = ModalPresentationStyle::fullScreen;
  int closed = 0, stripClosed = 0;
  auto close = Button::make(Button::Type::system);
  close->setTitle(std::string("CLOSE"));
  page->view()->addSubview(close);
  // The action is attached to a view, not to the page, and so counts just while that view is
  // shown.
  setEscapeAction(*close, [&] { ++closed; });
  // A strip in front with its own escape action goes first while it shows.
  auto strip = View::make(cg::Rect(0, 600, 390, 100));
  // Added after the button and therefore in front of it.
  page->view()->addSubview(strip);
  setEscapeAction(*strip, [&] { ++stripClosed; });
  root_->present(page, false);
  driver().advance(1);
  EXPECT_TRUE(driver().press(Key::escape));
  EXPECT_EQ(stripClosed, 1);
  // Hiding the strip is enough to pass its turn on. Its action remains set.
  strip->setHidden(true);
  EXPECT_TRUE(driver().press(Key::escape));
  // One after two presses, which also shows that the first press stopped at the strip and did not
  // run both actions.
  EXPECT_EQ(closed, 1);
  // Without an escape action a full-screen page stays.
  setEscapeAction(*close, nullptr);
  EXPECT_FALSE(driver().press(Key::escape));
  EXPECT_EQ(driver().topViewController(), page);
  EXPECT_EQ(closed, 1);
}

// A drop of files goes to the frontmost shown target of the top screen while it takes drops;
// else it is refused and reaches nothing.
TEST_F(DesktopInput, DroppedFilesReachTheTopScreensTargetOrAreRefused) {
  std::vector<std::string> onRoot, onFront;
  bool rootTakes = true;
  // A target has two parts: a question whether it takes files now, asked again for each drop, and
  // the receiver of the paths.
  setFileDropTarget(root(), {[&] { return rootTakes; }, [&](const auto& p) { onRoot = p; }});
  auto front = View::make(cg::Rect(0, 0, 390, 100));
  root().addSubview(front);
  // With no question the target takes files whenever it is the one reached.
  setFileDropTarget(*front, {nullptr, [&](const auto& p) { onFront = p; }});
  auto sheet = ViewController::make();
  const std::vector<std::string> files{"/tmp/a.jpg", "/tmp/b.png"};
  // The cases build on one another and depend on their order. The front view stays hidden from the
  // second on, and the root's refusal lasts until the sheet case sets rootTakes back to true, so
  // that there the sheet alone is the reason for refusing.
  struct Case {
    const char* name;
    std::function<void()> change;
    bool taken;
    std::vector<std::string> root, front;
  };
  const Case cases[] = {
      {"the frontmost target", [] {}, true, {}, files},
      {"its view hidden, the one behind", [&] { front->setHidden(true); }, true, files, {}},
      {"a target that takes none now", [&] { rootTakes = false; }, false, {}, {}},
      {"a sheet over the screen", [&] { rootTakes = true, root_->present(sheet, false); }, false,
       {}, {}},
      {"the sheet gone", [&] { sheet->dismiss(false); }, true, files, {}},
      {"no target", [&] { setFileDropTarget(root(), {}); }, false, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The receivers assign on delivery, so paths left from the previous case would look like a new
    // drop.
    onRoot.clear(), onFront.clear();
    c.change();
    driver().advance(1);
    // The question and the drop itself must agree. The host can then show a refusal before the
    // files are let go.
    EXPECT_EQ(driver().window().acceptsFileDrop(), c.taken);
    EXPECT_EQ(driver().window().handleFileDrop(files), c.taken);
    EXPECT_EQ(onRoot, c.root);
    EXPECT_EQ(onFront, c.front);
  }
}

struct Step {
  std::optional<Key> key;  // none: type `text`
  unsigned modifiers = 0;
  const char* text = "";
};
// A step with a key set is pressed, and its empty text is left unused.
Step k(Key key, unsigned modifiers = 0) { return {key, modifiers}; }
Step t(const char* text) { return {std::nullopt, 0, text}; }

TEST_F(DesktopInput, TextFieldsEditAsDesktopFields) {
  using K = Key;
  struct Case {
    const char* name;
    // Editing starts with the caret at the end of this text, which is why two presses of Left in
    // the first case land between the two letters l.
    const char* start;
    // In the copy case End comes before the paste to drop the selection; otherwise the paste would
    // replace the selected text and leave a single copy.
    std::vector<Step> steps;
    const char* text;
    // Location and length, counted in UTF-8 bytes and not in characters. In the first result the
    // h, the two-byte accented letter, the l and the typed X come before the caret: 1 + 2 + 1 + 1
    // = 5. A letter e with a combining accent takes 3 bytes and is crossed or deleted as one.
    TextField::Range selection;
    const char* clipboard;  // "" leaves the pasteboard as the case found it
  } cases[] = {
      {"typing at a caret moved back",
       "h\u00e9llo",
       {k(K::left), k(K::left), t("X")},
       "h\u00e9lXlo",
       {5, 0},
       ""},
      {"Home, Shift+Right twice, Backspace",
       "h\u00e9llo",
       {k(K::home), k(K::right, kShift), k(K::right, kShift), k(K::backspace)},
       "llo",
       {0, 0},
       ""},
      {"Ctrl+A then Backspace empties",
       "h\u00e9llo",
       {k(K::a, kControl), k(K::backspace)},
       "",
       {0, 0},
       ""},
      {"Ctrl+A then typing replaces", "old", {k(K::a, kControl), t("new")}, "new", {3, 0}, ""},
      {"Delete at the caret",
       "\u00e9a\u00e9",
       {k(K::home), k(K::deleteForward)},
       "a\u00e9",
       {0, 0},
       ""},
      {"Delete at the end does nothing", "ab", {k(K::deleteForward)}, "ab", {2, 0}, ""},
      {"a combining accent moves with its letter",
       "e\u0301x",
       {k(K::home), k(K::right), k(K::deleteForward)},
       "e\u0301",
       {3, 0},
       ""},
      {"Backspace over a combined letter", "ae\u0301", {k(K::backspace)}, "a", {1, 0}, ""},
      {"Shift+Left selects back, Left collapses to its start",
       "abcd",
       {k(K::left, kShift), k(K::left, kShift), k(K::left)},
       "abcd",
       {2, 0},
       ""},
      {"Shift+End from the start selects all",
       "abc",
       {k(K::home), k(K::end, kShift)},
       "abc",
       {0, 3},
       ""},
      {"Ctrl+C and Ctrl+V at the end",
       "h\u00e9",
       {k(K::a, kControl), k(K::c, kControl), k(K::end), k(K::v, kControl)},
       "h\u00e9h\u00e9",
       {6, 0},
       "h\u00e9"},
      {"Ctrl+X cuts, Ctrl+V pastes twice",
       "cut",
       {k(K::home), k(K::end, kShift), k(K::x, kControl), k(K::v, kControl), k(K::v, kControl)},
       "cutcut",
       {6, 0},
       "cut"},
      {"a selection's Delete",
       "abcdef",
       {k(K::home), k(K::right), k(K::right, kShift), k(K::right, kShift), k(K::deleteForward)},
       "adef",
       {1, 0},
       ""},
  };
  // The fields and the multi-line views edit alike.
  auto field = TextField::make(cg::Rect(20, 200, 340, 30));
  root().addSubview(field);
  auto view = TextView::make(cg::Rect(20, 300, 340, 120));
  root().addSubview(view);
  // The field and the view are used here through their common View base, so each brings functions
  // for setting and reading its text and selection. One table then serves both.
  struct Input {
    const char* name;
    std::shared_ptr<View> view;
    std::function<void(const char*)> setText;
    std::function<std::string()> text;
    std::function<TextField::Range()> selection;
  } inputs[] = {
      {"field", field, [&](const char* s) { field->setText(s); }, [&] { return field->text(); },
       [&] { return field->selectedRange(); }},
      {"view", view, [&](const char* s) { view->setText(s); }, [&] { return view->text(); },
       [&] { return view->selectedRange(); }},
  };
  for (const auto& input : inputs)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(input.name) + ": " + c.name);
      // Emptied for each case, so that a copy made by an earlier one can't satisfy the check
      // below.
      Pasteboard::general().setString("");
      input.setText(c.start);
      // Keys and typed text go to the first responder, and the previous input may still hold that
      // place.
      ASSERT_TRUE(input.view->becomeFirstResponder());
      for (const auto& s : c.steps) {
        if (s.key)
          driver().press(*s.key, s.modifiers);
        else
          driver().type(s.text);
      }
      EXPECT_EQ(input.text(), c.text);
      EXPECT_EQ(input.selection(), c.selection);
      // An empty expectation skips the check, as most of these cases never touch the pasteboard.
      if (*c.clipboard) {
        EXPECT_EQ(Pasteboard::general().string(), c.clipboard);
      }
    }
  // A view takes a paste as it was copied, line breaks and small letters too; its capitals
  // are for typing.
  view->autocapitalizationType = TextAutocapitalizationType::sentences;
  view->setText("");
  ASSERT_TRUE(view->becomeFirstResponder());
  Pasteboard::general().setString("abc\ndef");
  driver().press(Key::v, kControl);
  // The first letter stays small although sentence capitals are on.
  EXPECT_EQ(view->text(), "abc\ndef");
  driver().press(Key::home);
  driver().type("new. ");
  // Typed at the start, "new. " gets its capital. The pasted "abc" now begins a sentence and is
  // still left alone. The caret stands after the five typed bytes.
  EXPECT_EQ(view->text(), "New. abc\ndef");
  EXPECT_EQ(view->selectedRange(), (TextField::Range{5, 0}));
  // A pasted link with its line breaks stays on the field's one line.
  ASSERT_TRUE(field->becomeFirstResponder());
  Pasteboard::general().setString("mirvok://share?id=1\nsecond");
  field->setText("");
  driver().press(Key::v, kControl);
  // The line break turns into a space, so the text after it is kept and not cut off.
  EXPECT_EQ(field->text(), "mirvok://share?id=1 second");
  // A secure field's text is not copied.
  field->isSecureTextEntry = true;
  Pasteboard::general().setString("kept");
  driver().press(Key::a, kControl);
  driver().press(Key::c, kControl);
  // Copying from the secure field changes nothing: the text that was on the pasteboard before is
  // still there, neither replaced nor emptied.
  EXPECT_EQ(Pasteboard::general().string(), "kept");
}

TEST_F(DesktopInput, AClickPlacesTheCaretAndADragSelects) {
  auto field = TextField::make(cg::Rect(20, 200, 340, 30));
  field->setAccessibilityIdentifier("field");
  field->setText("hello world");
  root().addSubview(field);
  auto other = TextField::make(cg::Rect(20, 300, 340, 30));
  root().addSubview(other);
  driver().runUntilIdle();
  // The y is the middle of a field that spans 200 to 230. The two x values lie just inside its
  // edges at 20 and 360.
  const double y = 215, left = 21, right = 355;  // the field's margin and past its text
  // The first click both starts editing and places the caret.
  driver().tap(cg::Point{left, y});
  ASSERT_TRUE(field->isFirstResponder());
  EXPECT_EQ(field->selectedRange(), (TextField::Range{0, 0}));
  driver().tap(cg::Point{right, y});
  // A click past the text puts the caret at its end: "hello world" is 11 bytes long.
  EXPECT_EQ(field->selectedRange(), (TextField::Range{11, 0}));
  driver().drag(cg::Point{right, y}, cg::Point{left, y});
  // Dragged from right to left, yet the range starts at 0 with a positive length. It doesn't
  // record the direction.
  EXPECT_EQ(field->selectedRange(), (TextField::Range{0, 11}));
  // Typing replaces the whole selection.
  driver().type("bye");
  EXPECT_EQ(field->text(), "bye");
  // A drag over a field not yet editing selects what it went over.
  other->setText("second");
  // The field wasn't the first responder, so this single drag has to start editing as well as
  // select.
  driver().drag(cg::Point{left, 315}, cg::Point{right, 315});
  ASSERT_TRUE(other->isFirstResponder());
  EXPECT_EQ(other->selectedRange(), (TextField::Range{0, 6}));

  // In a multi-line view, on the line under the pointer.
  auto view = TextView::make(cg::Rect(20, 400, 340, 120));
  view->setText("first line\nsecond");
  root().addSubview(view);
  driver().runUntilIdle();
  const double line = view->font.lineHeight(), top = 408;  // the view's inset
  // One and a half line heights below the top of the text, the middle of the second line.
  const double second = top + 1.5 * line;
  driver().tap(cg::Point{left + 4, second});
  ASSERT_TRUE(view->isFirstResponder());
  // "first line" is 10 bytes and its line break one more, so the second line starts at 11.
  EXPECT_EQ(view->selectedRange(), (TextField::Range{11, 0}));
  driver().tap(cg::Point{right, top + line / 2});
  // Past the end of the first line the caret stops before the line break, at 10, and not on the
  // next line at 11.
  EXPECT_EQ(view->selectedRange(), (TextField::Range{10, 0}));
  driver().tap(cg::Point{right, 515});  // below the text: its last line
  // The end of the text: 11 bytes up to the second line and 6 for "second".
  EXPECT_EQ(view->selectedRange(), (TextField::Range{17, 0}));
  driver().drag(cg::Point{left + 4, top + line / 2}, cg::Point{right, second});
  // The selection runs across the line break, which counts as one of its 17 bytes.
  EXPECT_EQ(view->selectedRange(), (TextField::Range{0, 17}));
  driver().press(Key::deleteForward);
  EXPECT_EQ(view->text(), "");
}

TEST_F(DesktopInput, TabMovesBetweenAnAlertsFieldsAndReturnMovesOnThenSubmits) {
  auto alert = AlertController::make("Send an idea", std::nullopt, AlertController::Style::alert);
  alert->addTextField();
  alert->addTextField();
  std::vector<std::string> sent;
  alert->addAction(AlertAction::make("Cancel"));
  // The texts are read when the action runs, so sent shows what stood in the fields on submitting.
  // It stays empty if Return never gets that far.
  alert->addAction(AlertAction::make("Send", AlertAction::Style::defaultStyle, [&](AlertAction&) {
    sent = {alert->textFields()[0]->text(), alert->textFields()[1]->text()};
  }));
  // A field of the screen under the alert is not reached by Tab.
  auto under = TextField::make(cg::Rect(20, 100, 300, 30));
  root().addSubview(under);
  root_->present(alert, false);
  driver().advance(1);
  const auto& fields = alert->textFields();
  // The first field has the focus once the alert is up, without a tap.
  ASSERT_TRUE(fields[0]->isFirstResponder());
  EXPECT_TRUE(driver().press(Key::tab));
  EXPECT_TRUE(fields[1]->isFirstResponder());
  EXPECT_TRUE(driver().press(Key::tab));
  // From the last field Tab goes round to the first, and Shift+Tab below goes round the other way.
  EXPECT_TRUE(fields[0]->isFirstResponder());
  EXPECT_TRUE(driver().press(Key::tab, kShift));
  EXPECT_TRUE(fields[1]->isFirstResponder());
  EXPECT_TRUE(driver().press(Key::tab, kShift));
  ASSERT_TRUE(fields[0]->isFirstResponder());
  driver().type("idea");
  driver().press(Key::enter);  // moves on
  ASSERT_TRUE(fields[1]->isFirstResponder());
  // Return in a field that isn't the last just moves the focus. The alert must still be open.
  EXPECT_EQ(driver().alert(), alert);
  driver().type("me@example.com");
  driver().press(Key::enter);  // submits
  // The last field's Return runs "Send", the one action besides Cancel, with the text of both
  // fields.
  EXPECT_EQ(sent, (std::vector<std::string>{"idea", "me@example.com"}));
  EXPECT_EQ(driver().topViewController(), root_);
}

TEST_F(DesktopInput, ReturnChoosesAnAlertsDefaultActionWithOrWithoutAField) {
  // The actions share the default style, so titles and the preferred action decide. The preferred
  // one wins, then the one left when Cancel is set aside, or a lone action. With Save and Discard
  // both left there is no choice to make, and Return runs nothing.
  struct Case {
    const char* name;
    std::vector<const char*> actions;
    const char* preferred;
    const char* chosen;  // "" for none
  } cases[] = {
      {"the one action besides Cancel", {"Cancel", "Save"}, "", "Save"},
      {"the preferred action", {"Rename", "Cancel", "Keep"}, "Keep", "Keep"},
      {"OK alone", {"OK"}, "", "OK"},
      {"no clear default", {"Cancel", "Save", "Discard"}, "", ""},
  };
  for (const bool withField : {true, false})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (withField ? ", in its field" : ", without a field"));
      auto alert = AlertController::make("Name", std::nullopt, AlertController::Style::alert);
      // Run in both forms, since Return reaches the alert by way of its text field in one and
      // directly in the other.
      if (withField) alert->addTextField([](TextField& f) { f.setText("My edit"); });
      std::string chosen;
      for (const char* title : c.actions) {
        auto action = AlertAction::make(title, AlertAction::Style::defaultStyle,
                                        [&chosen](AlertAction& a) { chosen = a.title(); });
        // Titles are compared as strings, since comparing the pointers wouldn't compare the text.
        // An empty preferred title matches no action.
        if (std::string(title) == c.preferred) alert->preferredAction = action;
        alert->addAction(action);
      }
      root_->present(alert, false);
      driver().advance(1);
      driver().press(Key::enter);
      EXPECT_EQ(chosen, c.chosen);
      // An alert whose Return chose nothing is still up and has to go before the next case is
      // presented.
      if (driver().alert()) {
        alert->dismiss(false);
        driver().advance(1);
      }
    }
}

// The button Return would press shows a focus ring once a key is pressed, and a click hides it;
// the other buttons never show one. The ring stands out from the card (3:1) in either appearance.
TEST_F(DesktopInput, TheButtonReturnWouldPressShowsAFocusRingOnceAKeyIsPressed) {
  // The cases repeat Return's choice of action: the ring has to be on the very button that Return
  // would press.
  struct Case {
    const char* name;
    std::vector<const char*> actions;
    const char* preferred;
    const char* ringed;  // "" for none
  } cases[] = {
      {"OK alone", {"OK"}, "", "OK"},
      {"the one action besides Cancel", {"Cancel", "Delete"}, "", "Delete"},
      {"the preferred action", {"Rename", "Cancel", "Keep"}, "Keep", "Keep"},
      {"no clear default", {"Cancel", "Save", "Discard"}, "", ""},
  };
  // Collects the titles of the buttons that show a ring, in the order given, so one comparison
  // checks the right button and the absence of a ring on the others.
  const auto ringed = [&](const std::vector<const char*>& titles) {
    std::vector<std::string> out;
    for (const char* title : titles)
      if (std::static_pointer_cast<Button>(driver().require(title))->showsFocusRing())
        out.push_back(title);
    return out;
  };
  for (const auto style : {UserInterfaceStyle::light, UserInterfaceStyle::dark})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (style == UserInterfaceStyle::dark ? ", dark" : ""));
      driver().window().setWindowTraits({style, 2});
      auto alert = AlertController::make("Title", "A message", AlertController::Style::alert);
      for (const char* title : c.actions) {
        auto action = AlertAction::make(title);
        if (std::string(title) == c.preferred) alert->preferredAction = action;
        alert->addAction(action);
      }
      root_->present(alert, false);
      driver().advance(1);
      // The empty list is declared first because the expected one is built from it when the case
      // rings no button.
      const std::vector<std::string> none, expected =
          *c.ringed ? std::vector<std::string>{c.ringed} : none;
      EXPECT_EQ(ringed(c.actions), none) << "before any key";
      // Tab has no field to move to in this alert. It serves as a key that brings out the ring
      // without choosing an action.
      driver().press(Key::tab);
      EXPECT_EQ(ringed(c.actions), expected) << "after a key";
      size_t checked = 0;
      // Looks for images below a contrast of 3:1 in the alert's view and expects to find none.
      EXPECT_EQ(driver().lowContrastImages(*alert->view(), 3, &checked), none);
      // Guards the check above against passing for lack of anything to look at: one image must
      // have been measured where a ring is expected, and none elsewhere.
      EXPECT_EQ(checked, expected.size());
      // A click on the card above its buttons, where the message is.
      const cg::Rect top = driver().require(c.actions.front())->convert(
          driver().require(c.actions.front())->bounds(), nullptr);
      driver().tap(cg::Point{top.midX(), top.minY() - 10});
      EXPECT_EQ(ringed(c.actions), none) << "after a click";
      // The click hides the ring without closing the alert or choosing an action.
      EXPECT_EQ(driver().alert(), alert);
      alert->dismiss(false);
      driver().advance(1);
    }
}

}  // namespace
}  // namespace ui
