#include "home/HomeScreenRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mirvok {
namespace {

TEST(HomeScreenRules, CounterText) {
  struct Case {
    int64_t items, exports;
    std::string text;
  } cases[] = {
      {1, 0, "1 ITEM"},
      {0, 3, "3 EXPORTS"},
      {1234, 1, "1,234 ITEMS / 1 EXPORT"},
      {1234, 56, "1,234 ITEMS / 56 EXPORTS"},
      {0, 0, ""},
      {2, 0, "2 ITEMS"},
      {1000000, 1000, "1,000,000 ITEMS / 1,000 EXPORTS"},
      {999, -4, "999 ITEMS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(counterText(c.items, c.exports), c.text);
  }
}

TEST(HomeScreenRules, DurationPill) {
  struct Case {
    double seconds;
    std::string text;
  } cases[] = {{75.4, "1:15"}, {3600, "60:00"}, {0.4, "0:00"}, {59.5, "1:00"},
               {9.0, "0:09"},  {-3, "0:00"},    {NAN, "0:00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(formatDuration(c.seconds), c.text);
  }
}

TEST(HomeScreenRules, MenuEnableMatrix) {
  using A = std::array<bool, 7>;
  struct Case {
    const char* name;
    HomeSelectionSummary s;
    A expected;
  } cases[] = {
      {"nothing selected", {0, false, true, false}, A{}},
      {"one photo", {1, false, false, false}, A{true, true, false, true, true, true, true}},
      {"one photo, edit held", {1, false, true, false}, A{true, true, true, true, true, true, true}},
      {"photo and video", {2, true, false, false}, A{false, false, false, true, false, true, false}},
      {"photo and video, edit held",
       {2, true, true, false},
       A{false, false, true, true, false, true, false}},
      {"three photos", {3, false, false, false}, A{true, false, false, true, false, true, false}},
      {"importing", {1, false, true, true}, A{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(menuEnabled(c.s), c.expected);
  }
}

TEST(HomeScreenRules, CallToActionStates) {
  struct Case {
    int64_t selected;
    bool video;
    std::string title;
    bool highlighted, ready;
  } cases[] = {{0, false, "ADD PHOTOS/VIDEOS", false, false},
               {1, false, "EDIT PHOTO", true, true},
               {1, true, "EDIT VIDEO", true, true},
               {2, false, "DESELECT ALL (2)", false, false},
               {100, true, "DESELECT ALL (100)", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const auto cta = callToAction(c.selected, c.video);
    EXPECT_EQ(cta.title, c.title);
    EXPECT_EQ(cta.highlighted, c.highlighted);
    EXPECT_EQ(cta.editModeReady, c.ready);
  }
}

TEST(HomeScreenRules, ImportAndApplyTexts) {
  EXPECT_EQ(importCountText(2, 10), "Importing 3/10... Don't close the app.");
  EXPECT_EQ(importCountText(10, 10), "Importing 10/10... Don't close the app.");
  EXPECT_EQ(importCountText(0, 1), "Importing... Don't close the app.");
  EXPECT_EQ(iCloudText(42), "Fetching from iCloud 42%...");
  EXPECT_EQ(applyEditText(0, 1), "Applying edit... Don't close the app.");
  EXPECT_EQ(applyEditText(0, 4), "Applying edit 1/4... Don't close the app.");
  EXPECT_EQ(applyEditText(2, 5), "Applying edit 3/5... Don't close the app.");
  EXPECT_EQ(importIncompleteMessage(3, 10),
            "3 of 10 items couldn't be imported. Check your storage space and internet "
            "connection, then try again.");
  EXPECT_EQ(importIncompleteMessage(3, 3),
            "The items couldn't be imported. Check your storage space and internet connection, "
            "then try again.");
  // Damaged files are named as such when they are all that failed.
  const struct {
    int64_t failed, total, damaged;
    const char* message;
  } damaged[] = {
      {1, 1, 1, "The file is damaged and couldn't be imported."},
      {2, 2, 2, "The files are damaged and couldn't be imported."},
      {1, 4, 1, "1 of 4 items couldn't be imported: its file is damaged."},
      {2, 4, 2, "2 of 4 items couldn't be imported: their files are damaged."},
      {2, 4, 1, "2 of 4 items couldn't be imported. Check your storage space and internet "
                "connection, then try again."},
  };
  for (const auto& c : damaged)
    EXPECT_EQ(importIncompleteMessage(c.failed, c.total, c.damaged), c.message) << c.message;
}

TEST(HomeScreenRules, MeanPercentIsTruncatedAfterEpsilon) {
  struct Case {
    std::vector<double> fractions;
    int64_t percent;
  } cases[] = {{{0.3, 0.6}, 45}, {{0.2, 0.6}, 40}, {{0.29}, 29}, {{1.0, 1.0}, 100},
               {{1.5}, 100},     {{0.999}, 99},    {{}, 0},      {{0.07}, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(meanPercent(c.fractions), c.percent);
  }
}

TEST(HomeScreenRules, PreviewCopyHasShortSide660) {
  EXPECT_EQ(previewCopySize({400, 300}), cg::Size(880, 660));
  EXPECT_EQ(previewCopySize({6000, 4000}), cg::Size(990, 660));
  EXPECT_EQ(previewCopySize({3000, 4000}), cg::Size(660, 880));
  EXPECT_EQ(previewCopySize({0, 100}), cg::Size(0, 0));
}

TEST(HomeScreenRules, HeaderFollowsWidth) {
  EXPECT_EQ(headerLayout(599).height, 60);
  EXPECT_EQ(headerLayout(599).sideInset, 20);
  EXPECT_EQ(headerLayout(600).height, 80);
  EXPECT_EQ(headerLayout(600).sideInset, 40);
}

}  // namespace
}  // namespace mirvok
