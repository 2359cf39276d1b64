#include "platform/uikit/TextField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/StringFolding.h"
#include "platform/uikit/Driver.h"

namespace ui {
namespace {

using Caps = TextAutocapitalizationType;

TEST(Autocapitalized, CapitalisesWhatTheKeyboardWouldForTheTextBefore) {
  struct Case {
    const char* name;
    Caps type;
    const char* before;
    const char* typed;
    const char* expected;
  } cases[] = {
      {"none types as given", Caps::none, "", "hello there", "hello there"},
      {"all characters", Caps::allCharacters, "A LINE", " more", " MORE"},
      {"all characters beyond ASCII", Caps::allCharacters, "", "stra\u00dfe \u00e9t\u00e9",
       "STRASSE \u00c9T\u00c9"},
      {"words", Caps::words, "", "one two\nthree", "One Two\nThree"},
      {"words after a word", Caps::words, "one", "s two", "s Two"},
      {"sentences at the start", Caps::sentences, "", "hi. new! ok? yes", "Hi. New! Ok? Yes"},
      {"sentences after a full stop and a space", Caps::sentences, "Done. ", "more", "More"},
      {"a full stop without a space", Caps::sentences, "Done.", "more", "more"},
      {"sentences after a line break", Caps::sentences, "Done", "\nmore", "\nMore"},
      {"sentences mid-sentence", Caps::sentences, "Hello", " world", " world"},
      {"digits end the sentence start", Caps::sentences, "", "3 apples", "3 apples"},
      {"typed capitals stay", Caps::sentences, "Hello", " World", " World"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(autocapitalized(c.before, c.typed, c.type), c.expected);
  }
}

class TextInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = ViewController::make();
    driver_ = std::make_unique<Driver>(root_);
    driver_->runUntilIdle();
  }
  template <class T>
  std::shared_ptr<T> add(std::shared_ptr<T> view, const std::string& id) {
    view->setAccessibilityIdentifier(id);
    root_->view()->addSubview(view);
    driver_->runUntilIdle();
    return view;
  }
  std::shared_ptr<ViewController> root_;
  std::unique_ptr<Driver> driver_;
};

TEST_F(TextInputTest, TypedTextTakesTheFieldsAndViewsCapitalisation) {
  auto field = add(TextField::make(cg::Rect(20, 100, 300, 30)), "field");
  field->autocapitalizationType = Caps::allCharacters;
  field->setText("MY");
  auto view = add(TextView::make(cg::Rect(20, 200, 300, 120)), "view");
  view->autocapitalizationType = Caps::sentences;
  std::vector<std::string> changes;
  view->didChange = [&](TextView& v) { changes.push_back(v.text()); };

  driver_->tap("field");
  driver_->type(" look");
  EXPECT_EQ(field->text(), "MY LOOK");
  driver_->tap("view");
  driver_->type("first. second");
  EXPECT_EQ(view->text(), "First. Second");
  EXPECT_EQ(changes.back(), "First. Second");
  // Text set in code is kept as it is.
  view->setText("lower");
  EXPECT_EQ(view->text(), "lower");
}

TEST_F(TextInputTest, ASelectedTextIsReplacedByTypingOrEmptiedByDeleting) {
  auto view = add(TextView::make(cg::Rect(20, 200, 300, 120)), "view");
  view->autocapitalizationType = Caps::sentences;
  std::vector<std::string> changes;
  view->didChange = [&](TextView& v) { changes.push_back(v.text()); };
  const struct {
    const char* name;
    std::function<void()> edit;
    const char* text;
  } cases[] = {{"typing", [&] { driver_->type("new words"); }, "New words"},
               {"deleting", [&] { view->deleteBackward(); }, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view->setText("Placeholder text");
    driver_->tap("view");
    view->selectAll();
    EXPECT_TRUE(view->isAllSelected());
    c.edit();
    EXPECT_EQ(view->text(), c.text);
    EXPECT_EQ(changes.back(), c.text);
    EXPECT_FALSE(view->isAllSelected());
  }
  // Past the first edit typing appends again; setting the text or resigning drops a selection.
  driver_->type("a");
  driver_->type("b");
  EXPECT_EQ(view->text(), "Ab");
  view->selectAll();
  view->setText("kept");
  EXPECT_FALSE(view->isAllSelected());
  view->selectAll();
  view->resignFirstResponder();
  EXPECT_FALSE(view->isAllSelected());
  view->setText("");
  view->selectAll();
  EXPECT_FALSE(view->isAllSelected());  // nothing to select
}

TEST_F(TextInputTest, TheClearButtonShowsWhileEditingWithTextAndEmptiesTheField) {
  auto field = add(TextField::make(cg::Rect(20, 100, 300, 30)), "field");
  field->setText("NAME");
  field->setClearButtonMode(TextFieldViewMode::whileEditing);
  int changes = 0;
  field->addAction(controlEvent::editingChanged, [&](Control&) { ++changes; });
  driver_->runUntilIdle();
  EXPECT_FALSE(driver_->findByLabel(TextField::kClearButtonLabel));  // not editing yet

  driver_->tap("field");
  auto clear = driver_->findByLabel(TextField::kClearButtonLabel);
  ASSERT_TRUE(clear);
  EXPECT_TRUE(field->showsClearButton());
  driver_->tap(driver_->centerOf(*clear));
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_FALSE(driver_->findByLabel(TextField::kClearButtonLabel));  // nothing left to clear

  driver_->type("N");
  EXPECT_TRUE(driver_->findByLabel(TextField::kClearButtonLabel));
  field->resignFirstResponder();
  driver_->runUntilIdle();
  EXPECT_FALSE(driver_->findByLabel(TextField::kClearButtonLabel));

  // A field without the mode never shows one.
  auto plain = add(TextField::make(cg::Rect(20, 160, 300, 30)), "plain");
  plain->setText("TEXT");
  driver_->tap("plain");
  EXPECT_FALSE(plain->showsClearButton());
  EXPECT_FALSE(driver_->findByLabel(TextField::kClearButtonLabel));
}

TEST_F(TextInputTest, AFieldsTextOrPlaceholderThatOneLineCutsIsNamed) {
  struct Case {
    const char* text;
    const char* placeholder;
    double width;
    bool clipped;
  } cases[] = {
      {"", "Name", 200, false},
      {"", "A placeholder far wider than its field", 120, true},
      {"A typed text far wider than its field", "Name", 120, true},
      {"Short", "A placeholder far wider than its field", 120, false},  // the text is what shows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + "/" + c.placeholder);
    auto field = add(TextField::make(cg::Rect(20, 100, c.width, 30)), "field");
    field->setText(c.text);
    field->placeholder = c.placeholder;
    EXPECT_EQ(!driver_->clippedTexts().empty(), c.clipped);
    field->removeFromSuperview();
  }
}

// The caret's places as measured one prefix at a time: each character start's x on its line,
// the text wrapped at `width` (one line when 0). Slow, and the reference for the layout's.
struct MeasuredStop {
  size_t offset;
  double x;
  int line;
};
// The distance between lines, measured over many (a measured height is whole points).
double linePitch(const Font& font) {
  std::string lines;
  for (int i = 0; i < 100; ++i) lines += "x\n";
  return measureText(lines + "x", font, 0, 0).height / 101;
}

std::vector<MeasuredStop> measuredStops(const std::string& text, const Font& font, double width) {
  const double lineHeight = linePitch(font);
  // The line of the character that ends at `bytes`, the rest of its word laid out with it.
  const auto lineOf = [&](size_t bytes) {
    if (bytes > 0 && text[bytes - 1] != ' ' && text[bytes - 1] != '\n')
      bytes = std::min(text.find_first_of(" \n", bytes), text.size());
    return int(std::lround(measureText(text.substr(0, bytes), font, width, 0).height / lineHeight)) - 1;
  };
  std::vector<size_t> starts{0};
  for (const auto& c : fnd::characters(text)) starts.push_back(starts.back() + c.size());
  std::vector<MeasuredStop> out;
  size_t lineStart = 0;
  for (size_t i = 0; i < starts.size(); ++i) {
    // A line break stands at the end of the line it ends.
    const bool atBreak = i + 1 < starts.size() && text[starts[i]] == '\n';
    const int line = atBreak || i + 1 == starts.size() ? lineOf(starts[i]) : lineOf(starts[i + 1]);
    if (!out.empty() && line != out.back().line) lineStart = starts[i];
    const std::string part = text.substr(lineStart, starts[i] - lineStart);
    out.push_back({starts[i], part.empty() ? 0 : measureText(part, font, 0, 1).width, line});
  }
  return out;
}

// About 2.5 KB of prose in one paragraph, longer than the text engine shapes at once.
std::string longParagraph() {
  std::string s;
  while (s.size() < 2500) s += "Light, grain and halation; a Wolf's AVA look. ";
  return s;
}

// Clicks at every measured stop, a quarter of the way to its neighbours, and past both ends of
// each line land where the measured stops say: the nearest on the line.
TEST(CaretPlacement, AClickLandsWhereMeasuringEachPrefixPutsIt) {
  const Font font = Font::systemFont(17);
  struct Case {
    const char* name;
    std::string text;
    double width;  // of the view's text; 0 for a field's one line
  } cases[] = {
      {"letters and punctuation", "Hello, world. AVA Wolf", 0},
      {"combining marks", "e\u0301te\u0301 cafe\u0301 n\u0303", 0},
      {"emoji, a skin tone and a family", "hi \U0001F44B\U0001F3FD \U0001F468\u200D\U0001F469\u200D\U0001F467 ok", 0},
      {"a wrapped text over lines", "the quick brown fox jumps over the lazy dog and runs on\nfar", 160},
      {"a long paragraph", longParagraph(), 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto stops = measuredStops(c.text, font, c.width);
    const double lineHeight = linePitch(font);
    auto field = TextField::make(cg::Rect(0, 0, 600, 30));
    auto view = TextView::make(cg::Rect(0, 0, c.width + 10, 400));
    field->font = view->font = font;
    field->setText(c.text);
    view->setText(c.text);
    // The text's first character is at 6 in a field, at (5, 8) in a view.
    const auto clickAt = [&](double x, int line) {
      return c.width > 0 ? view->positionAt({5 + x, 8 + (line + 0.5) * lineHeight})
                         : field->positionAt(6 + x);
    };
    for (size_t i = 0; i < stops.size(); ++i) {
      const MeasuredStop& s = stops[i];
      std::vector<std::pair<double, size_t>> probes{{s.x, s.offset}};
      const bool firstOnLine = i == 0 || stops[i - 1].line != s.line;
      const bool lastOnLine = i + 1 == stops.size() || stops[i + 1].line != s.line;
      if (firstOnLine) probes.push_back({s.x - 20, s.offset});
      if (lastOnLine) probes.push_back({s.x + 50, s.offset});
      if (!firstOnLine) probes.push_back({s.x - (s.x - stops[i - 1].x) / 4, s.offset});
      if (!lastOnLine) probes.push_back({s.x + (stops[i + 1].x - s.x) / 4, s.offset});
      for (const auto& [x, expected] : probes) {
        SCOPED_TRACE("at " + std::to_string(x) + " on line " + std::to_string(s.line));
        EXPECT_EQ(clickAt(x, s.line), expected);
      }
    }
  }
}

}  // namespace
}  // namespace ui
