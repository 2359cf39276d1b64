/*
 * Drives the whole video editor screen in a hosting controller and checks it from outside. Tests
 * set the shared edit state or tap, drag and scroll by view id, let the driver run until idle,
 * then read the layout entries, the state and the recorded callbacks. The state objects outlive
 * the view, so a test can prepare them and open the screen again. The looks tests build on the
 * same fixture with the FILTERS page already chosen, and add the arithmetic that tells whether a
 * scrolled cell is centred.
 */
#include "editor/video/VideoEditView.h"

#include <gtest/gtest.h>

#include "editor/video/VideoEditsHosting.h"
#include "editor/video/VideoToolLists.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/swiftui/HostingController.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"
#include "ui/testdata/AppearanceWalk.h"
#include "ui/testdata/KitEnvironment.h"
#include "video/VideoFilterThumbnailCache.h"

namespace mirvok {
namespace {

std::vector<LFilterCollection> testSections() {
  // One string serves as the first two arguments, and the third puts "Long " before it; the tests
  // find a look again by that string, such as "Film3".
  auto look = [](std::string id) {
    return std::make_shared<MirvokFilter>(id, id, "Long " + id, std::nullopt);
  };
  // The unnamed section with the single NO FILTER entry sits at index 0, so the named ones start
  // at 1. A cell id is built from section and item: "f-1-3" is Film3, "f-2-4" is Mono4 and "f-0-0"
  // is NO FILTER.
  std::vector<LFilterCollection> out = {{"", {look("NO FILTER")}}};
  const char* names[] = {"Film", "Mono", "Warm"};
  for (int s = 0; s < 3; ++s) {
    LFilterCollection c{names[s], {}};
    for (int i = 0; i < 6; ++i) c.filters.push_back(look(std::string(names[s]) + std::to_string(i)));
    out.push_back(c);
  }
  return out;
}

// Records what the screen hands out.
struct Calls {
  int close = 0, save = 0, stack = 0, interactions = 0;
  // Kept in the order they were reported, so the last element is where a drag ended.
  std::vector<double> seeks;
};

class VideoEditViewTest : public testing::Test {
 protected:
  // The looks go into the state before the first layout, so the strip is built with them.
  void SetUp() override {
    state->collections = testSections();
    open();
  }
  // The driver was made from the host, so it goes first; the host goes while the members its
  // callbacks reach through `this` are still there.
  void TearDown() override {
    driver.reset();
    host.reset();
  }

  // Builds a new view, host and driver around the existing state. It may be called again within a
  // test: the state, the favourites and the call counts carry over, while references to views of
  // the earlier host must be fetched anew.
  void open() {
    driver.reset();
    VideoEditView v;
    v.state = state;
    v.screen = screen;
    v.thumbnails = thumbnails;
    v.editsHost = editsHost;
    v.useNewEditsTab = useNewEditsTab;
    v.onClose = [this] { ++calls.close; };
    v.onSave = [this] { ++calls.save; };
    v.onStack = [this] { ++calls.stack; };
    v.onSeek = [this](double t) { calls.seeks.push_back(t); };
    v.onControlsInteraction = [this] { ++calls.interactions; };
    v.favorites = favorites();
    host = sui::HostingController::make(v);
    host->setSafeAreaRegions(0);
    driver = std::make_unique<ui::Driver>(host);
    // The first layout is finished here, so entries can be read right after opening.
    driver->runUntilIdle();
  }
  // Backs the view's favourites with the fixture's set: lookup, insert, erase, then the sections.
  // Lookups go through `this` to the live set, so an id that a test inserts directly is seen too.
  // The sections are built afresh and do not follow a change to the state's collections.
  VideoEditScreenRules::Favorites favorites() {
    return {[this](const std::string& id) { return favoriteIds.count(id) > 0; },
            [this](const std::string& id) { favoriteIds.insert(id); },
            [this](const std::string& id) { favoriteIds.erase(id); },
            [] { return testSections(); }};
  }
  // Empty when nothing with this id is laid out. A page or control that is merely hidden still has
  // an entry, with opacity 0, so the tests tell "absent" from "invisible".
  std::optional<sui::LayoutEntry> entry(const std::string& id) { return host->graph().entry(id); }
  // Runs until idle after the tap, so the next line of a test sees the new state and its layout.
  void tap(const std::string& id) {
    driver->tap(id);
    driver->runUntilIdle();
  }

  // Members are built in order of declaration and destroyed in reverse, so the container exists
  // before the cache and the state are made and goes after them.
  fnd::TemporaryContainer container_;
  std::shared_ptr<VideoFilterThumbnailCache> thumbnails = VideoFilterThumbnailCache::make();
  // Takes the cache declared above, and the edits host below takes this state in turn; reordering
  // these members would hand over pointers that are not yet set.
  std::shared_ptr<VideoEditState> state = std::make_shared<VideoEditState>(thumbnails);
  std::shared_ptr<VideoEditorScreenState> screen = std::make_shared<VideoEditorScreenState>();
  std::shared_ptr<VideoEditsHosting> editsHost = VideoEditsHosting::make(state);
  // Read only by open(), so a test that changes it has to open the screen again.
  bool useNewEditsTab = true;
  std::set<std::string> favoriteIds;
  Calls calls;
  std::shared_ptr<sui::HostingController> host;
  std::unique_ptr<ui::Driver> driver;
};

// Both pages stay laid out and a tab switch swaps their opacity, which is why the entries are
// compared with 0 and 1 rather than checked for absence.
TEST_F(VideoEditViewTest, AnUneditedVideoOpensOnEditsAndTheTabsSwitchPages) {
  EXPECT_EQ(state->activeTab(), VideoEditTab::edits);
  EXPECT_TRUE(editsHost->isEditsTabVisible());
  ASSERT_TRUE(entry("videoEdit.page.edits"));
  EXPECT_EQ(entry("videoEdit.page.edits")->opacity, 1);
  EXPECT_EQ(entry("videoEdit.page.filters")->opacity, 0);

  tap("videoEdit.tab.FILTERS");
  EXPECT_EQ(state->activeTab(), VideoEditTab::filters);
  EXPECT_TRUE(thumbnails->isOnScreen());
  EXPECT_FALSE(editsHost->isEditsTabVisible());
  EXPECT_EQ(entry("videoEdit.page.filters")->opacity, 1);
  EXPECT_EQ(entry("videoEdit.page.edits")->opacity, 0);
  // The first tap only switched the page. The token moves from 0 to 1 on the second tap, when
  // FILTERS is already active.
  EXPECT_EQ(screen->tabReselectToken(), 0);
  tap("videoEdit.tab.FILTERS");
  EXPECT_EQ(screen->tabReselectToken(), 1);
}

}  // namespace
}  // namespace mirvok

namespace mirvok {
namespace {

// Starts each test on the FILTERS page, with the looks strip visible and tappable.
class VideoEditLooksTest : public VideoEditViewTest {
 protected:
  void SetUp() override {
    VideoEditViewTest::SetUp();
    tap("videoEdit.tab.FILTERS");
  }
  ui::ScrollView& strip() { return scrollUnder("videoEdit.looks"); }
  // Finds the native scroll view for an id. The id may belong to a view that wraps it, so the
  // subviews are searched depth first and the first scroll view met is taken.
  ui::ScrollView& scrollUnder(const std::string& id) {
    auto v = driver->require(id);
    // A std::function rather than a plain lambda, because the body calls itself through the
    // captured name.
    std::function<ui::ScrollView*(ui::View&)> find = [&](ui::View& view) -> ui::ScrollView* {
      if (auto s = dynamic_cast<ui::ScrollView*>(&view)) return s;
      for (const auto& c : view.subviews())
        if (auto s = find(*c)) return s;
      // Tells the caller's loop that this branch has none, so it goes on to the next sibling.
      return nullptr;
    };
    auto* s = find(*v);
    EXPECT_TRUE(s);
    return *s;
  }
  // The strip is scrolled so that the cell is centred, as far as the content allows.
  void expectCentred(const std::string& scrollId) {
    expectCentredIn("videoEdit.looks", "videoEdit.look." + scrollId);
  }
  void expectCentredIn(const std::string& scrollViewId, const std::string& itemId) {
    auto cell = entry(itemId);
    auto looks = entry(scrollViewId);
    ASSERT_TRUE(cell && looks);
    auto& s = scrollUnder(scrollViewId);
    const double width = s.bounds().width();
    // The cell's frame already includes the scrolling, so the offset is added back to get its
    // place in the content. With a strip at x 0, an offset of 300 and a cell centred at 195 on
    // screen, the centre lies at 495 in the content.
    const double mid = cell->frame.midX() - looks->frame.origin.x + s.contentOffset().x;
    // The offset that puts the centre in the middle, held within the scrollable range. For a width
    // of 390, a centre at 495 wants 300, while one at 50 gives -145 and so 0. The content must be
    // at least as wide as the view, since std::clamp needs its bounds in order.
    const double want = std::clamp(mid - width / 2, 0.0, s.contentSize().width - width);
    EXPECT_NEAR(s.contentOffset().x, want, 1) << itemId;
  }
};

TEST_F(VideoEditLooksTest, ALookIsAppliedThenItsSecondTapOpensTheIntensityPanel) {
  // Starts away from full strength, so that the 1.0 expected after the tap shows that applying a
  // look resets the intensity.
  state->filterIntensity = 0.5f;
  tap("videoEdit.look.f-1-3");
  EXPECT_EQ(state->selectedFilterId(), "Film3");
  EXPECT_EQ(state->activeSectionIndex(), 1);
  EXPECT_EQ(state->filterIntensity(), 1.0f);
  EXPECT_FALSE(state->isIntensityViewVisible());
  expectCentred("f-1-3");

  // Stored before the panel opens, so the first tap on the heart has to remove the id and the
  // second has to put it back.
  favoriteIds.insert("Film3");
  tap("videoEdit.look.f-1-3");
  ASSERT_TRUE(state->isIntensityViewVisible());
  ASSERT_TRUE(entry("videoEdit.intensity"));
  EXPECT_EQ(entry("videoEdit.bottomArea")->frame.size.height, 180);
  EXPECT_EQ(entry("videoEdit.close")->opacity, 0);  // the header hides while a panel is open
  EXPECT_FALSE(entry("videoEdit.close")->hitTestable);

  // The heart starts from the store and toggles it.
  tap("videoEdit.intensity.favorite");
  EXPECT_EQ(favoriteIds.count("Film3"), 0u);
  tap("videoEdit.intensity.favorite");
  EXPECT_EQ(favoriteIds.count("Film3"), 1u);

  // Two values are in play: filterIntensity is live and currentFilterIntensity is the one to
  // return to. With 0.8 kept and 0.3 live, the cross brings the live value back to 0.8.
  state->currentFilterIntensity = 0.8f;
  state->filterIntensity = 0.3f;
  driver->runUntilIdle();
  tap("videoEdit.intensity.close");
  EXPECT_EQ(state->filterIntensity(), 0.8f);
  EXPECT_FALSE(state->isIntensityViewVisible());
  EXPECT_FALSE(entry("videoEdit.intensity"));

  // One tap is enough to open the panel again, because the look is still applied. This time the
  // check keeps the live 0.3 by writing it to currentFilterIntensity.
  tap("videoEdit.look.f-1-3");
  state->filterIntensity = 0.3f;
  driver->runUntilIdle();
  tap("videoEdit.intensity.done");
  EXPECT_EQ(state->currentFilterIntensity(), 0.3f);
  EXPECT_EQ(state->filterIntensity(), 0.3f);
}

// The second tap, which opens the panel for a real look, has no such effect on NO FILTER.
TEST_F(VideoEditLooksTest, TheNoLookEntryNeverOpensThePanelNorStoresAFavourite) {
  tap("videoEdit.look.f-0-0");
  tap("videoEdit.look.f-0-0");
  EXPECT_EQ(state->selectedFilterId(), "NO FILTER");
  EXPECT_FALSE(state->isIntensityViewVisible());
  EXPECT_TRUE(favoriteIds.empty());
}

TEST_F(VideoEditLooksTest, SectionShortcutsAndNotificationsMoveTheStrip) {
  ASSERT_TRUE(entry("videoEdit.shortcut.1"));
  EXPECT_FALSE(entry("videoEdit.shortcut.0"));  // the first section has none
  tap("videoEdit.shortcut.3");
  driver->advance(0.3);
  EXPECT_EQ(state->activeSectionIndex(), 3);
  expectCentred("f-3-0");

  auto& center = fnd::NotificationCenter::defaultCenter();
  const double before = strip().contentOffset().x;
  // Three posts that must be ignored: a section given as a string, a number under another key, and
  // a section past the last index, which is 3.
  center.post(VideoEditView::kScrollToSection, nullptr, {{"section", std::string("1")}});
  center.post(VideoEditView::kScrollToSection, nullptr, {{"index", int64_t(1)}});
  center.post(VideoEditView::kScrollToSection, nullptr, {{"section", int64_t(42)}});
  driver->runUntilIdle();
  EXPECT_EQ(strip().contentOffset().x, before);

  // The accepted form is an int64_t under "section"; the strip goes to that section's first cell.
  center.post(VideoEditView::kScrollToSection, nullptr, {{"section", int64_t(1)}});
  driver->runUntilIdle();
  expectCentred("f-1-0");

  state->selectedFilterId = std::string("Warm5");
  center.post(VideoEditView::kCenterSelectedFilter);
  driver->runUntilIdle();
  expectCentred("f-3-5");
  // An id found in no section leaves the strip where it is instead of sending it to the start.
  state->selectedFilterId = std::string("GONE");
  const double at = strip().contentOffset().x;
  center.post(VideoEditView::kCenterSelectedFilter);
  driver->runUntilIdle();
  EXPECT_EQ(strip().contentOffset().x, at);

  // Reselecting FILTERS returns to the first cell.
  tap("videoEdit.tab.FILTERS");
  EXPECT_EQ(strip().contentOffset().x, 0);
}

TEST_F(VideoEditLooksTest, TheSectionRowCentresAtOnceAtFirstThenOnlyTheLastOfABurst) {
  // Twelve sections: the row is wider than the screen.
  auto sections = testSections();
  // Adds "Section 4" to "Section 12" at indices 4 to 12, which makes twelve shortcuts beside the
  // unnamed section. They reuse the Film looks, so a look's id is no longer unique here but its
  // cell id still is.
  for (int s = 0; s < 9; ++s) sections.push_back({"Section " + std::to_string(s + 4), sections[1].filters});
  state->collections = sections;
  // Opened afresh, so that the row is in its first moments again when the section changes below.
  open();
  tap("videoEdit.tab.FILTERS");
  auto& row = scrollUnder("videoEdit.shortcuts");
  // Leaves room to scroll, so that centring different shortcuts gives clearly different offsets.
  ASSERT_GT(row.contentSize().width, 2 * row.bounds().width());

  // In its first 0.3 s the row centres a new section at once.
  state->activeSectionIndex = 8;
  driver->runUntilIdle();
  EXPECT_GT(row.contentOffset().x, 0);
  expectCentredIn("videoEdit.shortcuts", "videoEdit.shortcut.8");

  // Later a change waits 150 ms, and a second change within them replaces the first.
  driver->advance(0.3);
  const double at = row.contentOffset().x;
  state->activeSectionIndex = 11;
  driver->runUntilIdle();
  driver->advance(0.1);
  EXPECT_EQ(row.contentOffset().x, at);
  state->activeSectionIndex = 2;
  driver->runUntilIdle();
  // Now 0.2 s after the change to 11 but only 0.1 s after the change to 2. An unmoved row shows
  // that the first wait was dropped and the second began anew.
  driver->advance(0.1);  // past the first change's 150 ms
  EXPECT_EQ(row.contentOffset().x, at);
  // 0.16 s after the second change, just past its wait.
  driver->advance(0.06);
  EXPECT_NE(row.contentOffset().x, at);
  expectCentredIn("videoEdit.shortcuts", "videoEdit.shortcut.2");
  // Gives a leftover scroll to section 11 the time to show itself, if there were one.
  driver->advance(0.5);
  expectCentredIn("videoEdit.shortcuts", "videoEdit.shortcut.2");
}

// Mono4 is item 4 of section 2. The centring has to happen without a tap on the look and still
// hold once the page is shown.
TEST_F(VideoEditLooksTest, OpeningWithALookAppliedShowsTheStripCentredOnIt) {
  state->selectedFilterId = std::string("Mono4");
  open();  // the strip lays out on its hidden page
  tap("videoEdit.tab.FILTERS");
  expectCentred("f-2-4");
}

TEST_F(VideoEditLooksTest, ScrollingSetsTheSectionInTheMiddle) {
  strip().setContentOffset(cg::Point{strip().contentSize().width - strip().bounds().width(), 0});
  driver->runUntilIdle();
  EXPECT_EQ(state->activeSectionIndex(), 3);
  strip().setContentOffset(cg::Point{0, 0});
  driver->runUntilIdle();
  // Section 1 and not 0, even at the very start: the middle of the strip lies beyond the lone NO
  // FILTER cell, which is 68 wide, and falls among the Film looks.
  EXPECT_EQ(state->activeSectionIndex(), 1);
}

// In dark appearance the icons of the tool strips, the edit stack's pill, the title picture and
// the header's buttons stand out from what is drawn behind them.
TEST_F(VideoEditViewTest, TheStripsIconsAndTheTitleReadInTheDarkAppearance) {
  test::loadBundleOnce();
  open();  // the header's buttons take their colours from the bundle when made
  screen->player = av::Player::make();
  // One edit has to be applied, because the pill checked below is absent while nothing is edited.
  state->brightness = 0.4f;
  driver->window().setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::dark);
  // The tab to tap, the view to measure and the fewest images that must be found there. TOOLS and
  // EFFECTS show under the same page id, so each needs its own tap before measuring.
  const struct {
    const char* tab;
    const char* view;
    size_t atLeast;  // images drawn
  } strips[] = {{"TOOLS", "videoEdit.page.tools", 4},
                {"EFFECTS", "videoEdit.page.tools", 4},
                {"TOOLS", "videoEdit.pill", 1},
                {"TOOLS", "videoEdit.header", 1}};
  for (const auto& s : strips) {
    SCOPED_TRACE(std::string(s.tab) + " " + s.view);
    tap(std::string("videoEdit.tab.") + s.tab);
    driver->advance(1);
    size_t checked = 0;
    EXPECT_EQ(driver->lowContrastImages(*driver->require(s.view), 3, &checked),
              std::vector<std::string>{});
    // An empty list of faults would also come from a view that drew no images, so the number
    // measured is checked as well.
    EXPECT_GE(checked, s.atLeast);
  }
  for (const char* button : {"videoEdit.close", "videoEdit.save"})
    EXPECT_EQ(driver->lowContrastTexts(*driver->require(button)), std::vector<std::string>{})
        << button;
}

// In light and in dark the look strength's title, value, heart, × and ✓ and the trim bar's
// times and pictures stand out from what is drawn behind them.
TEST_F(VideoEditViewTest, TheStrengthAndTrimPanelsReadInBothAppearances) {
  test::loadBundleOnce();
  open();
  // The trim bar needs a duration and a range to draw its times and handles.
  state->videoDurationSeconds = 10.0;
  state->trimEnd = 10.0;
  state->selectedFilterId = std::string("Film3");
  const struct {
    const char* panel;
    // Shows or hides the panel through its flag in the state, without the taps that normally lead
    // there.
    std::function<void(bool)> show;
    size_t atLeast;  // pictures measured
  } panels[] = {
      {"videoEdit.intensity", [&](bool on) { state->isIntensityViewVisible = on; }, 3},
      {"videoEdit.trim", [&](bool on) { state->isTrimOverlayVisible = on; }, 2},
  };
  for (const auto style : {ui::UserInterfaceStyle::light, ui::UserInterfaceStyle::dark}) {
    driver->window().setOverrideUserInterfaceStyle(style);
    for (const auto& p : panels) {
      p.show(true);
      driver->advance(1);
      const auto m = test::expectReadable(
          *driver,
          std::string(p.panel) + (style == ui::UserInterfaceStyle::dark ? "-dark" : "-light"),
          driver->require(p.panel));
      // Guards against a pass on a blank panel: the pictures and texts measured must reach a
      // minimum.
      EXPECT_GE(m.pictures, p.atLeast) << p.panel;
      EXPECT_GE(m.texts, 1u) << p.panel;
      // Put away before the next one is shown, so that each measurement has a single panel open.
      p.show(false);
      driver->advance(1);
    }
  }
}

TEST_F(VideoEditViewTest, ThePillCountsTheEditsAndHidesWhileAPanelIsOpen) {
  auto player = av::Player::make();
  screen->player = player;
  driver->runUntilIdle();
  // A player alone brings no pill; it takes an applied edit.
  EXPECT_FALSE(entry("videoEdit.pill"));
  state->brightness = 0.4f;
  state->selectedFilterId = std::string("Film1");
  driver->runUntilIdle();
  ASSERT_TRUE(entry("videoEdit.pill"));
  EXPECT_EQ(host->graph().entry("videoEdit.pill")->frame.size.height, 30);
  tap("videoEdit.pill");
  EXPECT_EQ(calls.stack, 1);
  // The two edits are still applied here, so it is the open panel that removes the pill.
  state->isTrimOverlayVisible = true;
  driver->runUntilIdle();
  EXPECT_FALSE(entry("videoEdit.pill"));
  state->isTrimOverlayVisible = false;
  // Brightness 0 and NO FILTER are the unedited values, so the count falls to zero and the pill
  // stays away although the panel is closed.
  state->brightness = 0.0f;
  state->selectedFilterId = std::string("NO FILTER");
  driver->runUntilIdle();
  EXPECT_FALSE(entry("videoEdit.pill"));
}

TEST_F(VideoEditViewTest, ThePlayerControlsPlayPauseMuteAndScrub) {
  auto player = av::Player::make();
  screen->player = player;
  screen->areControlsVisible = true;
  // The scrub bar spans the trimmed range, not the whole video: its left end is 2 s and its right
  // end 8 s.
  state->trimStart = 2.0;
  state->trimEnd = 8.0;
  driver->runUntilIdle();
  ASSERT_TRUE(entry("videoEdit.controls.play"));
  tap("videoEdit.controls.play");
  EXPECT_TRUE(state->isPlaying());
  tap("videoEdit.controls.play");
  EXPECT_FALSE(state->isPlaying());
  tap("videoEdit.controls.mute");
  EXPECT_TRUE(screen->isPreviewMuted);
  EXPECT_TRUE(player->isMuted());
  tap("videoEdit.controls.mute");
  EXPECT_FALSE(player->isMuted());
  // Two taps on play and two on mute, each reported at least once.
  EXPECT_GE(calls.interactions, 4);

  const auto bar = entry("videoEdit.controls.scrub");
  ASSERT_TRUE(bar);
  const double y = bar->frame.midY();
  // Ends 40 points past the bar's right edge, so the time is held at the range's end, exactly 8.0.
  // The drag below leaves on the left and is held at 2.0.
  driver->drag(cg::Point{bar->frame.minX() + 20, y}, cg::Point{bar->frame.maxX() + 40, y});
  ASSERT_FALSE(calls.seeks.empty());
  EXPECT_EQ(calls.seeks.back(), 8.0);
  EXPECT_FALSE(screen->isScrubbing);
  driver->drag(cg::Point{bar->frame.maxX() - 20, y}, cg::Point{bar->frame.minX() - 40, y});
  EXPECT_EQ(calls.seeks.back(), 2.0);

  // Hidden controls take no touches.
  screen->areControlsVisible = false;
  driver->runUntilIdle();
  EXPECT_EQ(entry("videoEdit.controls")->opacity, 0);
  EXPECT_FALSE(entry("videoEdit.controls.play")->hitTestable);
}

// Counts the node itself and everything below it, so a leaf gives 1.
size_t countNodes(const sui::Node& n) {
  size_t c = 1;
  for (const auto& k : n.children()) c += countNodes(*k);
  return c;
}

// The player's time and the intensity slider's live value reach what shows them, and a change
// of either lays out a few nodes, never the pages.
TEST_F(VideoEditViewTest, APlayerTickOrAnIntensityDragLaysOutOnlyWhatShowsIt) {
  screen->player = av::Player::make();
  screen->areControlsVisible = true;
  state->trimStart = 2.0;
  state->trimEnd = 8.0;
  driver->runUntilIdle();
  // The size of the whole tree, against which the cost of one small change is measured.
  const size_t nodes = countNodes(host->graph().root());
  const double barWidth = entry("videoEdit.controls.scrub")->frame.size.width;

  // (5 - 2) / (8 - 2) is one half, hence a progress bar of half the scrub bar's width.
  state->playbackTime = 5.0;
  driver->runUntilIdle();
  EXPECT_DOUBLE_EQ(entry("videoEdit.controls.progress")->frame.size.width, barWidth / 2);
  // Some layout must have happened, or the upper bound on the next line would hold for a change
  // that reached nothing.
  EXPECT_GT(host->graph().layoutStats().nodes, 0u);
  EXPECT_LE(host->graph().layoutStats().nodes, nodes / 20);

  tap("videoEdit.tab.FILTERS");
  tap("videoEdit.look.f-1-3");
  // The second tap on the applied look opens its intensity panel.
  tap("videoEdit.look.f-1-3");
  ASSERT_TRUE(entry("videoEdit.intensity"));
  state->filterIntensity = 0.42f;
  driver->runUntilIdle();
  auto value = driver->find("videoEdit.intensity.value");
  // The id may sit on a wrapper, so the first subviews are followed down until a label is met or
  // there is nothing deeper.
  while (value && !dynamic_cast<ui::Label*>(value.get()) && !value->subviews().empty())
    value = value->subviews().front();
  const auto* label = dynamic_cast<ui::Label*>(value.get());
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), VideoEditScreenRules::intensityText(0.42f));
  EXPECT_GT(host->graph().layoutStats().nodes, 0u);
  EXPECT_LE(host->graph().layoutStats().nodes, nodes / 20);
}

// While a panel shows, Escape is its cross: the panel goes and its change is undone; with no
// panel left Escape is CLOSE again.
TEST_F(VideoEditViewTest, EscapeCancelsTheOpenPanelBeforeItClosesTheEditor) {
  // One panel: how to open it and change its value, whether it shows, and whether the value from
  // before the change is back.
  struct Case {
    const char* name;
    std::function<void()> openAndChange;
    std::function<bool()> shows;
    std::function<bool()> restored;
  };
  const Case cases[] = {
      {"slider",
       [&] {
         state->brightness = 0.5f;
         state->currentBrightness = 0.5f;
         LTool tool;
         tool.id = "Brightness";
         selectVideoTool(*state, *screen, tool);
         // Lets the panel open at 0.5 before the live value moves to 1.4, so that 0.5 is what
         // Escape has to bring back.
         driver->runUntilIdle();
         state->brightness = 1.4f;
       },
       [&] { return state->activeSliderToolId().has_value(); },
       [&] { return state->brightness() == 0.5f; }},
      {"intensity",
       [&] {
         state->currentFilterIntensity = 0.8f;
         state->isIntensityViewVisible = true;
         state->filterIntensity = 0.3f;
       },
       [&] { return state->isIntensityViewVisible(); },
       [&] { return state->filterIntensity() == 0.8f; }},
      {"trim",
       [&] {
         state->videoDurationSeconds = 10.0;
         state->trimStart = 2.0;
         // The value the trim panel returns to when cancelled; it is set by hand because the panel
         // is opened through its flag.
         state->trimStartStartValue = 2.0;
         state->isTrimOverlayVisible = true;
         state->trimStart = 3.0;
       },
       [&] { return state->isTrimOverlayVisible(); },
       [&] { return state->trimStart() == 2.0; }},
      {"archive",
       [&] {
         state->archiveID = 2;
         state->activeTab = VideoEditTab::textures;
         driver->runUntilIdle();
         // Opened by a real tap, with no start value set by hand: opening the archive is what has
         // to remember 2 before the change to 4.
         tap("videoTexture.Archive");
         state->archiveID = 4;
       },
       [&] { return state->isArchiveOverlayVisible(); },
       [&] { return state->archiveID() == 2; }},
  };
  // The cases run one after another on the same screen, so each must end with its panel gone. The
  // close count stays 0 until Escape is pressed with none left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.openAndChange();
    driver->runUntilIdle();
    ASSERT_TRUE(c.shows());
    EXPECT_TRUE(driver->escape());
    driver->runUntilIdle();
    EXPECT_FALSE(c.shows());
    EXPECT_TRUE(c.restored());
    EXPECT_EQ(calls.close, 0);
  }
  EXPECT_TRUE(driver->escape());
  EXPECT_EQ(calls.close, 1);
}

TEST_F(VideoEditViewTest, CloseAndSaveReachTheHost) {
  tap("videoEdit.close");
  tap("videoEdit.save");
  EXPECT_EQ(calls.close, 1);
  EXPECT_EQ(calls.save, 1);
  EXPECT_EQ(entry("videoEdit.header")->frame.size.height, 60);
}

}  // namespace
}  // namespace mirvok

namespace mirvok {
namespace {

TEST_F(VideoEditViewTest, TheTrimBarDragsAndNudgesItsEdgesAndCloseRestoresThem) {
  // The strip is 390 wide with 20 at either side, so 10 s cover 350 points, 35 to the second. The
  // start at 2 s lies at 20 + 70 = 90 and the end at 8 s at 20 + 280 = 300.
  state->videoDurationSeconds = 10.0;
  state->videoFrameRate = 30.0;
  state->trimStart = 2.0;
  state->trimEnd = 8.0;
  state->trimStartStartValue = 2.0;
  state->trimEndStartValue = 8.0;
  state->isTrimOverlayVisible = true;
  driver->runUntilIdle();
  ASSERT_TRUE(entry("videoEdit.trim"));
  EXPECT_EQ(entry("videoEdit.bottomArea")->frame.size.height, 240);  // the tab area's height
  const auto strip = entry("videoEdit.trim.strip");
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->frame.size.width, 390);  // handles at 20 + 70 and 20 + 280
  auto handleAt = [&](const char* id) { return entry(id)->frame.midX() - strip->frame.minX(); };
  EXPECT_NEAR(handleAt("videoEdit.trim.startHandle"), 90, 1e-9);
  EXPECT_NEAR(handleAt("videoEdit.trim.endHandle"), 300, 1e-9);

  // A drag from the start handle to the right stops half a second before the end.
  const double y = strip->frame.midY();
  // Point 380 would be (380 - 20) / 35, a little over 10 s, which is past the end handle; the
  // start is held at 8 - 0.5 = 7.5.
  driver->drag(cg::Point{strip->frame.minX() + 90, y}, cg::Point{strip->frame.minX() + 380, y});
  EXPECT_EQ(state->trimStart(), 7.5);
  EXPECT_FALSE(screen->isTrimHandleDragging());
  // Released beyond the strip, the end handle stops at the video's duration.
  driver->drag(cg::Point{strip->frame.minX() + 300, y}, cg::Point{strip->frame.minX() + 500, y});
  EXPECT_EQ(state->trimEnd(), 10.0);
  driver->runUntilIdle();
  EXPECT_NEAR(handleAt("videoEdit.trim.startHandle"), 20 + 262.5, 1e-9);
  EXPECT_NEAR(handleAt("videoEdit.trim.endHandle"), 20 + 350, 1e-9);

  // A nudge is one frame: at 30 frames a second the edge moves by 1/30 s.
  tap("videoEdit.trim.startEarlier");
  EXPECT_NEAR(state->trimStart(), 7.5 - 1.0 / 30, 1e-9);
  tap("videoEdit.trim.endEarlier");
  EXPECT_NEAR(state->trimEnd(), 10.0 - 1.0 / 30, 1e-9);

  // The cross goes back to the two start values, 2 and 8, undoing both the drags and the nudges.
  tap("videoEdit.trim.close");
  EXPECT_FALSE(state->isTrimOverlayVisible());
  EXPECT_EQ(state->trimStart(), 2.0);
  EXPECT_EQ(state->trimEnd(), 8.0);
  EXPECT_FALSE(entry("videoEdit.trim"));
}

}  // namespace
}  // namespace mirvok
