/*
 * Exercises the free functions of VideoEditScreenRules with plain values and a bare
 * VideoEditState, so no view is built. The cases cover header sizes, tabs, look selection,
 * favourites, scrubbing and trimming, and pin the boundary results the screen depends on. The look
 * tests share one fixed set of sections, and the favourites tests add an in-memory store that
 * rebuilds those sections after a change.
 */
#include "editor/video/VideoEditScreenRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mirvok {
namespace {

namespace R = VideoEditScreenRules;

// BW01 sits in both Favorites (index 1) and Mono (index 3), which lets a test tell the section
// that was tapped from the first one holding the look. Section 0 is unnamed and holds just the "NO
// FILTER" entry.
std::vector<LFilterCollection> sections() {
  auto look = [](const char* id, const char* name) {
    return std::make_shared<MirvokFilter>(std::string(id), std::string(id), std::string(name),
                                          std::nullopt);
  };
  return {{"", {look("NO FILTER", "No Filter")}},
          {"Favorites", {look("BW01", "Black One")}},
          {"Film", {look("FLM01", "Film One"), look("FLM02", "Film Two")}},
          {"Mono", {look("BW01", "Black One"), look("BW02", "Black Two")}}};
}

// The larger header starts at a width of exactly 600; 599.5 still gets the compact height of 60
// and padding of 20.
TEST(VideoEditScreenRules, HeaderSizes) {  EXPECT_EQ(R::headerHeight(0), 60);
  EXPECT_EQ(R::headerPadding(0), 20);
  EXPECT_EQ(R::headerHeight(600), 80);
  EXPECT_EQ(R::headerPadding(600), 40);
  EXPECT_EQ(R::headerHeight(599.5), 60);
  EXPECT_EQ(R::headerPadding(599.5), 20);
}

// Filters is the first tab when there are edits and the second argument is false; the other
// combinations tried open on edits. Tapping the tab that is already active raises the reselect
// token and keeps the tab, while tapping another tab switches and leaves the token alone.
TEST(VideoEditScreenRules, InitialTabAndTabTaps) {
  EXPECT_EQ(R::initialTab(0, false), VideoEditTab::edits);
  EXPECT_EQ(R::initialTab(0, true), VideoEditTab::edits);
  EXPECT_EQ(R::initialTab(2, true), VideoEditTab::edits);
  EXPECT_EQ(R::initialTab(2, false), VideoEditTab::filters);

  VideoEditState s;
  VideoEditorScreenState screen;
  s.activeTab = VideoEditTab::tools;
  R::tabTapped(s, screen, VideoEditTab::tools);
  EXPECT_EQ(screen.tabReselectToken(), 1);
  EXPECT_EQ(s.activeTab(), VideoEditTab::tools);
  R::tabTapped(s, screen, VideoEditTab::effects);
  EXPECT_EQ(screen.tabReselectToken(), 1);
  EXPECT_EQ(s.activeTab(), VideoEditTab::effects);
}

TEST(VideoEditScreenRules, StripIdsAndTheSectionNearestTheCentre) {
  EXPECT_EQ(R::lookScrollId(2, 5), "f-2-5");
  // A key packs section and item as section * 1000 + item, so 2 and 5 give 2005, and
  // sectionNearest gets the section back from it.
  EXPECT_EQ(R::lookCellKey(2, 5), 2005);
  EXPECT_EQ(R::sectionNearest({}, 100), std::nullopt);
  // A tie keeps the first examined (the lower key).
  EXPECT_EQ(R::sectionNearest({{1003, 90}, {2000, 110}}, 100), 1);
  // The distances to 100 are 90 for key 1003 and 20 for key 3001, so section 3 wins.
  EXPECT_EQ(R::sectionNearest({{1003, 10}, {3001, 120}}, 100), 3);

  VideoEditState s;
  int writes = 0;
  auto sub = s.activeSectionIndex.publisher().sink([&](int64_t) { ++writes; });
  // Counting restarts after subscribing, so a value delivered by the subscription itself is left
  // out.
  writes = 0;
  // The width of 400 puts the centre at 200. Cells at 190 and then 195 are nearest, both in
  // section 3, so the second call must not publish the same index again.
  R::updateActiveSection(s, {{3000, 190}, {3001, 260}}, 400);
  R::updateActiveSection(s, {{3001, 195}, {3002, 265}}, 400);
  EXPECT_EQ(s.activeSectionIndex(), 3);
  EXPECT_EQ(writes, 1);
}

// Both int and int64_t payloads are accepted. Text such as "2", a different key or an empty map
// yields no section.
TEST(VideoEditScreenRules, OnlyAnIntSectionIsARequest) {
  EXPECT_EQ(R::requestedSection({{"section", int64_t(2)}}), 2);
  EXPECT_EQ(R::requestedSection({{"section", 2}}), 2);
  EXPECT_EQ(R::requestedSection({{"section", std::string("2")}}), std::nullopt);
  EXPECT_EQ(R::requestedSection({{"index", int64_t(2)}}), std::nullopt);
  EXPECT_EQ(R::requestedSection({}), std::nullopt);
}

TEST(VideoEditScreenRules, SelectingLooksAndTheIntensityPanel) {
  VideoEditState s;
  s.collections = sections();
  s.filterIntensity = 0.4f;
  s.currentFilterIntensity = 0.4f;
  // The first tap selects the look, resets both intensities from 0.4 to 1 and returns false.
  // Tapping the selected look again returns true, which the look strip takes as the signal to open
  // the intensity panel.
  EXPECT_FALSE(R::selectLook(s, "BW01", 3));
  EXPECT_EQ(s.selectedFilterId(), "BW01");
  EXPECT_EQ(s.activeSectionIndex(), 3);  // the tapped cell's section, not the first holding it
  EXPECT_EQ(s.filterIntensity(), 1.0f);
  EXPECT_EQ(s.currentFilterIntensity(), 1.0f);
  EXPECT_TRUE(R::selectLook(s, "BW01", 3));
  EXPECT_EQ(R::selectedFilterLongName(s), "Black One");

  s.selectedFilterId = std::string("NO FILTER");
  // "NO FILTER" returns false even when already selected, so it has no intensity panel.
  EXPECT_FALSE(R::selectLook(s, "NO FILTER", 0));
  s.selectedFilterId = std::string("GONE");
  EXPECT_EQ(R::selectedFilterLongName(s), "");

}

TEST(VideoEditScreenRules, IntensityTexts) {
  // Percentages round to the nearest whole number: 0.005 becomes 1% and 0.994 becomes 99%.
  struct Case {
    float value;
    const char* text;
  } cases[] = {{0.25f, "25%"}, {1, "100%"}, {0, "0%"}, {0.005f, "1%"}, {0.994f, "99%"}};
  for (const auto& c : cases) EXPECT_EQ(R::intensityText(c.value), c.text) << c.value;
}

// A favourites store in memory, answering with the sections above plus the favourites.
struct FakeFavorites {
  std::vector<std::string> ids;
  int rebuilt = 0;
  // The callbacks capture this, so the FakeFavorites object must outlive the store it hands out.
  // New ids go to the front, which puts the latest favourite first in its section.
  R::Favorites store() {
    return {[this](const std::string& id) {
              return std::find(ids.begin(), ids.end(), id) != ids.end();
            },
            [this](const std::string& id) { ids.insert(ids.begin(), id); },
            [this](const std::string& id) { std::erase(ids, id); },
            [this] {
              ++rebuilt;
              auto all = sections();
              all.erase(all.begin() + 1);  // the favourites section comes from `ids`
              // With no ids the section is left out altogether, so Film and Mono move down by one
              // index.
              if (!ids.empty()) {
                LFilterCollection favorites{"Favorites", {}};
                for (const auto& id : ids)
                  favorites.filters.push_back(
                      std::make_shared<MirvokFilter>(id, id, id, std::nullopt));
                all.insert(all.begin() + 1, favorites);
              }
              return all;
            }};
  }
};

TEST(VideoEditScreenRules, TheHeartStoresAndRemovesOnlyWhileThePanelIsShown) {
  FakeFavorites fake;
  VideoEditState s;
  s.collections = fake.store().sections();
  // The direct sections() call above raised the counter, so it is cleared before the checks.
  fake.rebuilt = 0;
  s.selectedFilterId = std::string("FLM01");
  // Before the panel exists nothing is stored.
  R::favoriteChanged(s, true, fake.store());
  EXPECT_TRUE(fake.ids.empty());
  EXPECT_EQ(fake.rebuilt, 0);

  s.isIntensityViewVisible = true;
  R::favoriteChanged(s, true, fake.store());
  EXPECT_EQ(fake.ids, std::vector<std::string>{"FLM01"});
  R::favoriteChanged(s, false, fake.store());
  EXPECT_TRUE(fake.ids.empty());
  // One rebuild for adding and one for removing; the call made before the panel was shown added
  // none.
  EXPECT_EQ(fake.rebuilt, 2);

  s.selectedFilterId = std::string("NO FILTER");
  R::favoriteChanged(s, true, fake.store());
  EXPECT_TRUE(fake.ids.empty());
  EXPECT_EQ(fake.rebuilt, 2);
}

// After each change the active index is the first section that holds the selected look, whatever
// it was before.
TEST(VideoEditScreenRules, TheActiveSectionFollowsTheLookWhenFavouritesShift) {
  FakeFavorites fake;
  VideoEditState s;
  s.collections = fake.store().sections();  // "", Film, Mono
  s.selectedFilterId = std::string("FLM02");
  s.activeSectionIndex = 1;
  s.isIntensityViewVisible = true;
  R::favoriteChanged(s, true, fake.store());  // "", Favorites, Film, Mono
  EXPECT_EQ(s.activeSectionIndex(), 1);       // the favourites section now holds it first
  R::favoriteChanged(s, false, fake.store());
  EXPECT_EQ(s.activeSectionIndex(), 1);       // Film again
  s.selectedFilterId = std::string("BW02");
  s.activeSectionIndex = 2;
  // The store is filled behind the state's back; the state sees the new sections when
  // favoriteChanged rebuilds them.
  fake.ids = {"FLM01"};
  R::favoriteChanged(s, true, fake.store());  // "", Favorites(BW02, FLM01), Film, Mono
  EXPECT_EQ(s.activeSectionIndex(), 1);
  R::favoriteChanged(s, false, fake.store());  // "", Favorites(FLM01), Film, Mono
  EXPECT_EQ(s.activeSectionIndex(), 3);        // Mono moved one section on
}

// With a range of 2 to 8 on a 200 wide bar, time 5 fills 3/6 of it, or 100, and x = 50 maps back
// to 2 + 6 * 50/200 = 3.5. Values outside are clamped, and a bar of zero width gives no time.
TEST(VideoEditScreenRules, ScrubMappingOverTheTrimRange) {
  const auto range = R::trimRange(2, 8);
  EXPECT_EQ(range.lo, 2);
  EXPECT_EQ(range.hi, 8);
  EXPECT_EQ(R::progressWidth(5, range, 200), 100);
  EXPECT_EQ(R::progressWidth(1, range, 200), 0);
  EXPECT_EQ(R::progressWidth(9, range, 200), 200);
  EXPECT_EQ(R::scrubTime(50, 200, range), 3.5);
  EXPECT_EQ(R::scrubTime(250, 200, range), 8);
  EXPECT_EQ(R::scrubTime(-10, 200, range), 2);
  EXPECT_EQ(R::scrubTime(50, 0, range), std::nullopt);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  // An empty range has no length to divide by, so the fill is 0 and a touch gives no time.
  const auto empty = R::trimRange(4, 4);
  EXPECT_EQ(empty.length(), 0);
  EXPECT_EQ(R::progressWidth(4, empty, 200), 0);
  EXPECT_EQ(R::scrubTime(50, 200, empty), std::nullopt);
  // A NaN or negative start becomes 0, and an end that is NaN or before the start is raised to the
  // start.
  EXPECT_EQ(R::trimRange(nan, 3).lo, 0);
  EXPECT_EQ(R::trimRange(-1, 3).lo, 0);
  EXPECT_EQ(R::trimRange(5, 3).hi, 5);
  EXPECT_EQ(R::trimRange(1, nan).hi, 1);
  EXPECT_EQ(R::progressWidth(nan, range, 200), 0);
}

}  // namespace
}  // namespace mirvok

namespace mirvok {
namespace {

namespace R = VideoEditScreenRules;

// Rounding to hundredths comes before the split into minutes, so 59.999 reads 1:00.00 and not
// 0:60.00. Minutes run past 59 without an hours part, and negative or NaN times read as zero.
TEST(VideoEditScreenRules, TrimTimeTexts) {
  struct Case {
    double t;
    const char* text;
  } cases[] = {{0, "0:00.00"},     {65.436, "1:05.44"}, {3725, "62:05.00"}, {-2, "0:00.00"},
               {59.999, "1:00.00"}, {0.005, "0:00.01"}, {std::nan(""), "0:00.00"}};
  for (const auto& c : cases) EXPECT_EQ(R::trimTimeText(c.t), c.text) << c.t;
}

TEST(VideoEditScreenRules, FrameNudgesAndClampedEdges) {
  EXPECT_NEAR(R::nudgedTrimTime(1.0, 1, 30), 1.0 + 1.0 / 30, 1e-12);
  EXPECT_NEAR(R::nudgedTrimTime(1.01, 1, 30), 1.0 + 1.0 / 30, 1e-12);  // snapped, then a step
  EXPECT_NEAR(R::nudgedTrimTime(1.0, -1, 30), 1.0 - 1.0 / 30, 1e-12);
  EXPECT_EQ(R::nudgedTrimTime(2.2, 1, 1), 3);  // a rate of 1 or less steps whole seconds
  EXPECT_EQ(R::nudgedTrimTime(2.2, -1, 0), 1);

  EXPECT_EQ(R::clampedTrimStart(7.9, 8, 0.5), 7.5);
  EXPECT_EQ(R::clampedTrimStart(-1, 8, 0.5), 0);
  EXPECT_EQ(R::clampedTrimStart(3, 0.3, 0.5), 0);  // an end below the minimum holds the start at 0
  EXPECT_EQ(R::clampedTrimEnd(2.1, 2, 10, 0.5), 2.5);
  EXPECT_EQ(R::clampedTrimEnd(12, 2, 10, 0.5), 10);
  // 9.8 + 0.5 would be 10.3, past the duration, so the end stops at 10 with a gap of just 0.2.
  EXPECT_EQ(R::clampedTrimEnd(5, 9.8, 10, 0.5), 10);  // the duration wins
  EXPECT_EQ(R::clampedTrimEnd(5, 0, 0, 0.5), 0);
}

TEST(VideoEditScreenRules, TrimStripGeometryAndTheHandleATouchTakes) {
  // The track is 390 - 2 * 20 = 350 wide and positions are measured from its left edge: 350 * 2/10
  // = 70, 350 * 8/10 = 280 and 350 * 5/10 = 175.
  const auto g = R::trimGeometry(390, 20, 10, 2, 8, 5);
  EXPECT_EQ(g.trackWidth, 350);
  EXPECT_EQ(g.startX, 70);
  EXPECT_EQ(g.endX, 280);
  EXPECT_EQ(g.playheadX, 175);
  EXPECT_EQ(R::trimGeometry(390, 20, 10, 2, 8, -3).playheadX, 0);
  EXPECT_EQ(R::trimGeometry(390, 20, 10, 2, 8, 30).playheadX, 350);
  // 30 - 40 would be negative, so the width is held at 1. A zero duration is likewise raised to
  // 0.001, which keeps the divisions defined.
  EXPECT_EQ(R::trimGeometry(30, 20, 10, 2, 8, 5).trackWidth, 1);
  EXPECT_EQ(R::trimGeometry(390, 20, 0, 0, 0, 0).duration, 0.001);

  EXPECT_EQ(R::trimHandleAt(175, 70, 280), R::TrimHandle::start);  // the midpoint
  EXPECT_EQ(R::trimHandleAt(176, 70, 280), R::TrimHandle::end);
  EXPECT_EQ(R::trimHandleAt(0, 70, 280), R::TrimHandle::start);
  EXPECT_EQ(R::trimHandleAt(300, 70, 280), R::TrimHandle::end);
}

}  // namespace
}  // namespace mirvok
