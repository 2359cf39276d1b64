/*
 * Checks the picker's list of styles: order, names, default texts and colour, and the date texts
 * for a given capture date and for the current time.
 */
#include "editor/photo/TextStyle.h"

#include <gtest/gtest.h>

#include "platform/foundation/DateFormatter.h"

namespace mirvok {
namespace {

TEST(TextStyles, TheTwentyStylesInPickerOrder) {
  const auto styles = makeTextStyles(std::nullopt);
  std::vector<std::string> ids;
  for (const auto& s : styles) ids.push_back(s.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"minimal", "editorial", "serif", "sans", "analog",
                                           "date", "digital", "foundry", "grid", "shift", "trace",
                                           "stamp", "draft", "letter", "kid", "saint", "rush",
                                           "melt", "block", "bold"}));
  // A null text marks the date styles, whose text depends on the clock in this test and is checked
  // in the next one.
  struct Case {
    const char* id;
    const char* name;
    const char* text;
  } cases[] = {{"minimal", "Minimal", "Add your text here"},
               {"date", "MONO", nullptr},
               {"digital", "LCD", nullptr},
               {"stamp", "Type", "ADD YOUR TEXT HERE"},
               {"letter", "Letter", "add your text here"},
               {"kid", "Kid", "add your text here"},
               {"bold", "Bold", "ADD YOUR TEXT HERE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const auto* style = findTextStyle(styles, c.id);
    // An assertion that ends the test here, because the lines below dereference the pointer.
    ASSERT_TRUE(style);
    EXPECT_EQ(style->name, c.name);
    if (c.text) {
      EXPECT_EQ(style->defaultText, c.text);
    }
  }
  EXPECT_EQ(findTextStyle(styles, "date")->themeColor, *ui::Color::named("systemRed"));
  EXPECT_FALSE(findTextStyle(styles, "none"));
  // The lookup goes by id and is case sensitive, so the display name "Minimal" does not find
  // "minimal".
  EXPECT_FALSE(findTextStyle(styles, "Minimal"));
}

TEST(TextStyles, DateTextsShowTheCaptureDateOrNow) {
  // No time zone is set for parsing or for formatting, so 15:07 is expected back as 3:07PM.
  const auto captured = fnd::DateFormatter("yyyy-MM-dd HH:mm").date("2024-03-05 15:07");
  ASSERT_TRUE(captured);
  const auto styles = makeTextStyles(captured);
  EXPECT_EQ(findTextStyle(styles, "analog")->defaultText, "'24  3 5");
  EXPECT_EQ(findTextStyle(styles, "date")->defaultText, "05.03.2024");
  EXPECT_EQ(findTextStyle(styles, "digital")->defaultText, "Mar 5 2024\n3:07PM");

  // The day is read on both sides of the call, so a run that passes midnight matches one of the
  // two.
  const auto before = fnd::DateFormatter("dd.MM.yyyy").string(fnd::Date::now());
  const auto now = makeTextStyles(std::nullopt);
  const auto after = fnd::DateFormatter("dd.MM.yyyy").string(fnd::Date::now());
  const auto& text = findTextStyle(now, "date")->defaultText;
  EXPECT_TRUE(text == before || text == after) << text;
}

}  // namespace
}  // namespace mirvok
