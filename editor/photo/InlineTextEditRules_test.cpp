/*
 * Checks the editor's text, button and layout rules as plain function calls, with no screen or
 * driver. Tables cover the text rules, and the layout numbers are written out term by term so that
 * a changed constant shows. Upper case, sentence case and date texts come from other units and are
 * checked here because the editor combines them.
 */
#include "editor/photo/InlineTextEditRules.h"

#include <gtest/gtest.h>

#include "editor/photo/TextStyle.h"
#include "platform/foundation/DateFormatter.h"
#include "render/photo/TextCharacters.h"

namespace mirvok::editor {
namespace {

TEST(InlineTextEdit, NormalisedText) {
  struct Case {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"soft breaks become spaces", "one\ntwo\n\nthree", "one two\n\nthree"},
      {"line separator", "one\u2028two", "one\ntwo"},
      {"carriage returns", "one\r\ntwo\rthree", "one two three"},
      {"blank lines at the ends", "\n\n  one  \n\n\n\n\ttwo\t\n\n", "one\n\ntwo"},
      {"only blanks", " \n \t\n", ""},
  };
  // The case with blank lines at the ends splits into five paragraphs, of which only "one" and
  // "two" hold text. The one of only blanks has no empty line between breaks, so it is a single
  // paragraph that ends up empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(normalizedEditText(c.in), c.out);
  }
}

TEST(InlineTextEdit, InitialCapitalsAndSentenceCase) {
  struct Case {
    const char* text;
    bool styleUppercased, caps;
  } cases[] = {{"2024 12", false, false}, {"HELLO 2", false, true}, {"Hello", false, false},
               {"hello", true, true},     {"ÉTÉ", false, true},     {"", false, false}};
  // "ÉTÉ" shows that accented letters count as letters and as capitals, and the empty text that
  // nothing to compare means off.
  for (const auto& c : cases) EXPECT_EQ(initialCapsActive(c.text, c.styleUppercased), c.caps) << c.text;

  const std::string text = "hello world. bye! ok";
  EXPECT_EQ(uppercased(text), "HELLO WORLD. BYE! OK");
  EXPECT_EQ(sentenceCased(uppercased(text)), "Hello world. Bye! Ok");
  // A line break starts a sentence just as a question mark does, and the digit does not use up the
  // capital: "2 TWO" becomes "2 Two".
  EXPECT_EQ(sentenceCased("ONE? 2 TWO\nTHREE"), "One? 2 Two\nThree");
}

TEST(InlineTextEdit, AlignmentCycleAndTitles) {
  using A = ui::TextAlignment;
  std::vector<A> seen;
  A a = A::left;
  // The assignment inside the call feeds each result into the next step.
  for (int i = 0; i < 4; ++i) seen.push_back(a = nextAlignment(a));
  EXPECT_EQ(seen, (std::vector<A>{A::right, A::center, A::left, A::right}));
  EXPECT_EQ(nextAlignment(A::justified), A::center);
  EXPECT_EQ(nextAlignment(A::natural), A::center);
  // Natural alignment shows the left symbol, although its next step is center and not right.
  EXPECT_EQ(alignmentSymbolName(A::natural), "text.alignleft");
  EXPECT_EQ(alignmentSymbolName(A::center), "text.aligncenter");
  EXPECT_EQ(capsButtonTitle(true), "AA");
  EXPECT_EQ(dateStampTitle(false), "USE TODAY'S DATE");
  EXPECT_EQ(dateStampTitle(true), "USE CAPTURE DATE");
  for (const char* id : {"analog", "date", "digital"}) EXPECT_TRUE(isDateStyle(id));
  EXPECT_FALSE(isDateStyle("minimal"));

  const auto date = fnd::DateFormatter("yyyy-MM-dd HH:mm").date("2024-03-05 15:07");
  EXPECT_EQ(uppercased(*dateStyleText("digital", *date)), "MAR 5 2024\n3:07PM");
  EXPECT_FALSE(dateStyleText("minimal", *date));
}

TEST(InlineTextEdit, TextAreaAndDonePlacement) {
  // Done ends at 60; a 336-point keyboard on an 844-point screen.
  auto layout = textAreaLayout(844, 60, 336, 100);
  // The terms are the keyboard, the padding above it, the button, its margin and the top at 60 +
  // 10, which leaves 374.
  EXPECT_DOUBLE_EQ(layout.maximumHeight, 844 - 336 - 12 - 44 - 8 - 70);
  EXPECT_DOUBLE_EQ(layout.centerYConstant, 70 + layout.maximumHeight / 2 - 422);
  EXPECT_FALSE(layout.scrollEnabled);
  // A tall keyboard on a small screen: never below 40, and the text scrolls.
  auto small = textAreaLayout(480, 60, 400, 120);
  EXPECT_DOUBLE_EQ(small.maximumHeight, 40);
  EXPECT_TRUE(small.scrollEnabled);
  // The switch lies exactly at 600, which already counts as wide.
  EXPECT_EQ(donePlacement(599), (DonePlacement{16, -20}));
  EXPECT_EQ(donePlacement(600), (DonePlacement{36, -40}));
}

}  // namespace
}  // namespace mirvok::editor
