#include "platform/uikit/TextField.h"

#include <gtest/gtest.h>

#include <functional>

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

}  // namespace
}  // namespace ui
