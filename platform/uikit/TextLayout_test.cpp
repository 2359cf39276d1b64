#include "platform/uikit/TextLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/StringFolding.h"

namespace ui {
namespace {

// Prose of `bytes` in paragraphs of a few hundred bytes, words of mixed lengths.
std::string prose(size_t bytes, bool paragraphs) {
  static const char* words[] = {"film ",   "grain ", "halation ", "a ",     "look ",
                                "of ",     "light, ", "Wolf's ",  "AVA. ", "extraordinarily "};
  std::string s;
  for (size_t i = 0; s.size() < bytes; ++i) {
    s += words[(i * 7 + i / 3) % 10];
    if (paragraphs && i % 53 == 52) s += i % 106 == 105 ? "\n\n" : "\n";
  }
  return s;
}

std::vector<size_t> characterStarts(const std::string& text) {
  std::vector<size_t> starts{0};
  for (const auto& c : fnd::characters(text)) starts.push_back(starts.back() + c.size());
  return starts;
}

// The layout, laid out to the end, holds the stops of one layout of the whole text.
void expectWholeTextsStops(TextLayout& layout, const std::string& text,
                           const TextLayout::Style& style) {
  layout.layOutTo(1e9);
  ASSERT_TRUE(layout.isComplete());
  const auto starts = characterStarts(text);
  const auto whole = caretStops(text, style.font, style.width, style.alignment, starts);
  ASSERT_EQ(layout.offsets(), starts);
  ASSERT_EQ(layout.stops().size(), whole.size());
  for (size_t i = 0; i < whole.size(); ++i) {
    const CaretStop &a = layout.stops()[i], &b = whole[i];
    if (a.x != b.x || a.top != b.top || a.height != b.height || a.line != b.line) {
      ADD_FAILURE() << "at byte " << starts[i] << ": (" << a.x << ", " << a.top << ", " << a.height
                    << ", line " << a.line << ") for (" << b.x << ", " << b.top << ", " << b.height
                    << ", line " << b.line << ")";
      return;
    }
  }
}

// Laid out a piece at a time from line starts, and again after a change from the lines it
// touched, the stops are those of the whole text laid out at once, exactly.
TEST(TextLayout, PieceByPieceAndAfterAChangeItsStopsAreTheWholeTexts) {
  const std::string paragraphs = prose(9000, true), oneParagraph = prose(7000, false);
  const std::string longWord(300, 'w');
  struct Text {
    const char* name;
    std::string text;
    TextAlignment alignment;
  } texts[] = {
      {"paragraphs", paragraphs, TextAlignment::natural},
      {"one paragraph, centred", oneParagraph, TextAlignment::center},
      {"one paragraph, justified", oneParagraph, TextAlignment::justified},
      {"a word longer than a line", oneParagraph.substr(0, 2500) + longWord + " " + oneParagraph,
       TextAlignment::right},
      {"marks, emoji and CR LF",
       "cafe\u0301 \U0001F468\u200D\U0001F469\u200D\U0001F467 " + paragraphs.substr(0, 3000) +
           "\r\n" + paragraphs.substr(0, 3000) + "\n",
       TextAlignment::left},
      {"right to left", "\u05e9\u05dc\u05d5\u05dd " + oneParagraph.substr(0, 5000),
       TextAlignment::natural},
  };
  // Each edit of the text, given where the first line not laid out starts after laying the old
  // text out to `shown`.
  using EditFn = std::function<std::string(const std::string&, size_t)>;
  struct Edit {
    const char* name;
    EditFn edit;
    double shown;
  } edits[] = {
      {"unchanged", [](const std::string& s, size_t) { return s; }, 1e9},
      {"a letter first", [](const std::string& s, size_t) { return "x" + s; }, 1e9},
      {"a word out of the middle",
       [](const std::string& s, size_t) { return s.substr(0, 4000) + s.substr(4012); }, 1e9},
      {"a paste in the middle",
       [](const std::string& s, size_t) { return s.substr(0, 3000) + s + s.substr(3000); }, 1e9},
      {"typed at the end", [](const std::string& s, size_t) { return s + "more"; }, 1e9},
      {"the last bytes removed",
       [](const std::string& s, size_t) { return s.substr(0, s.size() - 3); }, 1e9},
      {"far below what was laid out",
       [](const std::string& s, size_t) { return s.substr(0, 5000) + "x" + s.substr(5000); }, 300},
      {"the first line not laid out shortened",
       [](const std::string& s, size_t end) { return s.substr(0, end) + s.substr(end + 3); }, 300},
      {"the word after it shortened",
       [](const std::string& s, size_t end) {
         const size_t word = s.find(' ', end) + 1;
         return s.substr(0, word) + s.substr(word + 3);
       },
       300},
      {"a space joined just before it",
       [](const std::string& s, size_t end) { return s.substr(0, end - 1) + s.substr(end); }, 300},
      {"emptied", [](const std::string&, size_t) { return std::string(); }, 1e9},
  };
  for (const auto& t : texts) {
    const TextLayout::Style style{Font::systemFont(17), 300, t.alignment};
    {
      SCOPED_TRACE(t.name);
      TextLayout layout;
      layout.update(t.text, style);
      expectWholeTextsStops(layout, t.text, style);
    }
    for (const auto& e : edits) {
      SCOPED_TRACE(std::string(t.name) + ", " + e.name);
      TextLayout layout;
      layout.update(t.text, style);
      layout.layOutTo(e.shown);
      if (e.shown < 1e9 && layout.isComplete()) continue;  // laid out whole at once
      const std::string edited = e.edit(t.text, layout.laidOutEnd());
      layout.update(edited, style);
      expectWholeTextsStops(layout, edited, style);
    }
    // Every line start of the text, a letter made shorter there: a word may move up a line.
    SCOPED_TRACE(std::string(t.name) + ", the first word of each line shortened");
    TextLayout layout;
    layout.update(t.text, style);
    layout.layOutTo(1e9);
    const auto stops = layout.stops();
    const auto offsets = layout.offsets();
    for (size_t i = 1; i < stops.size() && i < 600; ++i) {
      if (stops[i].line == stops[i - 1].line || t.text[offsets[i]] == '\n') continue;
      const size_t at = offsets[i];
      std::string shortened = t.text;
      shortened.erase(at, std::min<size_t>(3, t.text.find_first_of(" \n", at) - at));
      TextLayout again;
      again.update(t.text, style);
      again.layOutTo(1e9);
      again.update(shortened, style);
      expectWholeTextsStops(again, shortened, style);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// A long text is laid out as far as is shown; a change lays out again only from the lines it
// touched, and a change below them lays out nothing.
TEST(TextLayout, ALongTextIsLaidOutAsFarAsItShows) {
  const std::string text = prose(100 * 1024, false);
  const TextLayout::Style style{Font::systemFont(17), 340, TextAlignment::natural};
  TextLayout layout;
  layout.update(text, style);
  layout.layOutTo(600);
  EXPECT_FALSE(layout.isComplete());
  EXPECT_LT(layout.laidOutBytes(), 8u * 1024);
  EXPECT_LT(layout.laidOutEnd(), 8u * 1024);
  const size_t shown = layout.laidOutBytes();
  // Asking again within what was laid out lays out nothing.
  layout.layOutTo(300);
  EXPECT_EQ(layout.indexAt(100), 100u);
  EXPECT_EQ(layout.laidOutBytes(), shown);
  // Typed far below what shows: nothing to lay out.
  layout.update(text.substr(0, 90 * 1024) + "x" + text.substr(90 * 1024), style);
  layout.layOutTo(600);
  EXPECT_EQ(layout.laidOutBytes(), shown);
  // Typed a few lines down: the lines above it stay laid out.
  layout.update(text.substr(0, 1500) + "x" + text.substr(1500), style);
  EXPECT_TRUE(layout.holds(1000));
  EXPECT_FALSE(layout.holds(1500));
  layout.layOutTo(600);
  // Typed at the top: the first piece again.
  layout.update("x" + text, style);
  layout.layOutTo(600);
  EXPECT_LT(layout.laidOutBytes() - shown, 8u * 1024);
  EXPECT_FALSE(layout.isComplete());
}

}  // namespace
}  // namespace ui
