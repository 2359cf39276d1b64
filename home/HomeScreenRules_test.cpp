/*
 * Checks the home screen's rule functions against fixed texts, flags and sizes, without building a
 * view. Most tests walk a local table of cases and compare whole results, so a changed word, comma
 * or rounding fails here. The tests share no state and can run in any order. The import alert is
 * checked from both ends: importFailureKind turns a reason into a kind, and
 * importIncompleteMessage turns kinds into wording.
 */
#include "home/HomeScreenRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mirvok {
namespace {

// Each half has its own singular and plural and disappears at 0 together with the slash. A
// negative export count is dropped the same way, so {999, -4} gives "999 ITEMS".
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

// Rounding comes before the split into minutes and seconds, so 59.5 becomes 60 and reads "1:00",
// not "0:60". Minutes run on past the hour, and negative or NaN durations give "0:00".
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

// Copy, duplicate and share need exactly one item; quick edits take several of one type but no
// mix; export and delete take either. Paste depends on a held edit, and busy turns the whole row
// off.
TEST(HomeScreenRules, MenuEnableMatrix) {
  using A = std::array<bool, 7>;
  struct Case {
    const char* name;
    // In the summary's field order: count, mixesPhotosAndVideos, holdsCopiedEdit, busy.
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

// The count picks the state: 0 adds, 1 edits, 2 or more deselects. The video flag matters for a
// single item, so {100, true} still reads "DESELECT ALL (100)".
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

// The counter names the item in progress, one above the finished count: 2 of 10 done reads 3/10.
// It stops at the total, so 10 of 10 does not read 11/10, and a total of 1 drops the numbers.
TEST(HomeScreenRules, ImportAndApplyTexts) {
  EXPECT_EQ(importCountText(2, 10), "Importing 3/10... Don't close the app.");
  EXPECT_EQ(importCountText(10, 10), "Importing 10/10... Don't close the app.");
  EXPECT_EQ(importCountText(0, 1), "Importing... Don't close the app.");
  EXPECT_EQ(iCloudText(42), "Fetching from the photo library folder 42%...");
  EXPECT_EQ(applyEditText(0, 1), "Applying edit... Don't close the app.");
  EXPECT_EQ(applyEditText(0, 4), "Applying edit 1/4... Don't close the app.");
  EXPECT_EQ(applyEditText(2, 5), "Applying edit 3/5... Don't close the app.");
  // Without kinds the cause stays general, and the counts alone choose between "3 of 10 items",
  // "The items" and "The item".
  EXPECT_EQ(importIncompleteMessage(3, 10),
            "3 of 10 items couldn't be imported. Check your storage space and internet "
            "connection, then try again.");
  EXPECT_EQ(importIncompleteMessage(3, 3),
            "The items couldn't be imported. Check your storage space and internet connection, "
            "then try again.");
  EXPECT_EQ(importIncompleteMessage(1, 1),
            "The item couldn't be imported. Check your storage space and internet connection, "
            "then try again.");
}

// What went wrong is said when every failed item's kind is known and the same, in the singular
// for one item; kinds that differ point at the list of reasons.
TEST(HomeScreenRules, ImportAlertSaysWhatWentWrong) {
  using K = ImportFailureKind;
  // failed and total choose the subject, kinds the cause. A list shorter than failed counts as
  // incomplete: 2 failures with one known kind get the general text.
  const struct {
    int64_t failed, total;
    std::vector<K> kinds;
    const char* message;
  } cases[] = {
      {1, 1, {K::tooLarge}, "The picture is too large to be imported."},
      {2, 2, {K::tooLarge, K::tooLarge}, "The pictures are too large to be imported."},
      {1, 3, {K::tooLarge}, "1 of 3 items couldn't be imported: it is too large."},
      {1, 1, {K::notMedia}, "The file isn't a photo or a video and couldn't be imported."},
      {2,
       2,
       {K::notMedia, K::notMedia},
       "The files aren't photos or videos and couldn't be imported."},
      {2,
       5,
       {K::notMedia, K::notMedia},
       "2 of 5 items couldn't be imported: they aren't photos or videos."},
      {1, 1, {K::damaged}, "The file is damaged and couldn't be imported."},
      {2, 2, {K::damaged, K::damaged}, "The files are damaged and couldn't be imported."},
      {1, 4, {K::damaged}, "1 of 4 items couldn't be imported: its file is damaged."},
      {2,
       4,
       {K::damaged, K::damaged},
       "2 of 4 items couldn't be imported: their files are damaged."},
      {1, 1, {K::empty}, "The file is empty and couldn't be imported."},
      {1, 2, {K::empty}, "1 of 2 items couldn't be imported: its file is empty."},
      {1,
       1,
       {K::noSpace},
       "The item couldn't be imported: there is no space left on the disk. Free some space, then "
       "try again."},
      {3,
       3,
       {K::noSpace, K::noSpace, K::noSpace},
       "The items couldn't be imported: there is no space left on the disk. Free some space, then "
       "try again."},
      {1,
       1,
       {K::noNetwork},
       "The item couldn't be imported: it needs a network connection. Connect to the internet, "
       "then try again."},
      {2,
       3,
       {K::noNetwork, K::noNetwork},
       "2 of 3 items couldn't be imported: they need a network connection. Connect to the "
       "internet, then try again."},
      {2, 4, {K::damaged, K::empty}, "2 of 4 items couldn't be imported for the reasons below."},
      {2, 2, {K::tooLarge, K::notMedia}, "The items couldn't be imported for the reasons below."},
      // A failure not noted, or of no known kind: storage and the network are the guess.
      {2,
       4,
       {K::damaged},
       "2 of 4 items couldn't be imported. Check your storage space and internet connection, "
       "then try again."},
      {1,
       1,
       {K::other},
       "The item couldn't be imported. Check your storage space and internet connection, then "
       "try again."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(importIncompleteMessage(c.failed, c.total, c.kinds), c.message) << c.message;
  // The kind of a reason of the list.
  const std::pair<std::string, K> reasons[] = {
      {std::string(importReason::tooLarge) + ": 20000 × 20000 pixels", K::tooLarge},
      {importReason::notMedia, K::notMedia},
      {importReason::damaged, K::damaged},
      {importReason::empty, K::empty},
      {importReason::noSpace, K::noSpace},
      {importReason::noNetwork, K::noNetwork},
      {"it could not be saved", K::other},
  };
  // The first reason has a pixel size after the fixed words, which must not stop it from matching
  // tooLarge.
  for (const auto& [reason, kind] : reasons) EXPECT_EQ(importFailureKind(reason), kind) << reason;
}

// The epsilon must lift 0.29, whose product with 100 falls just under 29 in binary, yet leave
// 0.999 at 99. Fractions above 1 are capped, and an empty list gives 0.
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

// One factor scales both sides: 660 / 300 = 2.2 turns 400 × 300 into 880 × 660, so small sources
// are enlarged. A zero side allows no such factor and gives an empty size.
TEST(HomeScreenRules, PreviewCopyHasShortSide660) {
  EXPECT_EQ(previewCopySize({400, 300}), cg::Size(880, 660));
  EXPECT_EQ(previewCopySize({6000, 4000}), cg::Size(990, 660));
  EXPECT_EQ(previewCopySize({3000, 4000}), cg::Size(660, 880));
  EXPECT_EQ(previewCopySize({0, 100}), cg::Size(0, 0));
}

// 599 and 600 sit on either side of the switch, which puts 600 itself in the larger layout.
TEST(HomeScreenRules, HeaderFollowsWidth) {
  EXPECT_EQ(headerLayout(599).height, 60);
  EXPECT_EQ(headerLayout(599).sideInset, 20);
  EXPECT_EQ(headerLayout(600).height, 80);
  EXPECT_EQ(headerLayout(600).sideInset, 40);
}

}  // namespace
}  // namespace mirvok
