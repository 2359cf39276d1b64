/*
 * Drives the explore screen through a simulated window: the tests tap, type, scroll and advance
 * the driver, then check the views by identifier and the session behind them. The fixture supplies
 * a catalog written to disk, a loopback server for the covers and a host whose slow answers the
 * test controls. A typical test loads a catalog, opens the screen through the entry button, waits
 * for the covers where the hero matters, and then acts. Covers, renders and device conditions
 * arrive through the run loop, so those steps wait on a condition, while timeouts and transitions
 * are passed with advance.
 */
#include "explore/VideoEditsExploreView.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "catalog/CatalogImageStore.h"
#include "catalog/EditsCatalogStore.h"
#include "catalog/EditsHost.h"
#include "catalog/EditsThumbnailCache.h"
#include "catalog/HeroCoverVideo.h"
#include "catalog/RecentEditsStore.h"
#include "catalog/testdata/CatalogFixture.h"
#include "catalog/testdata/RenderGate.h"
#include "explore/EditsFilterModel.h"
#include "explore/ExploreEntry.h"
#include "explore/ExploreSession.h"
#include "explore/HeroPageIndicator.h"
#include "explore/testdata/DriverText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/services/DeviceConditions.h"
#include "platform/services/testdata/LoopbackServer.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/ScrollView.h"
#include "ui/testdata/AppearanceWalk.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

using testing::textOf;

using Image = std::shared_ptr<const ui::Image>;

// A host whose slow answers wait for the test: comparison renders stop at gate_, apply completes
// if completesApply is set, and a base preview stays in pendingPreview until the test calls it.
class TestHost final : public EditsHost {
 public:
  static std::shared_ptr<TestHost> make(Stores stores) {
    auto host = std::shared_ptr<TestHost>(new TestHost(std::move(stores)));
    host->start();
    return host;
  }
  EditMedia media() const override { return EditMedia::photo; }
  LightweightPreset preset(const CatalogEdit& edit) override {
    // The parameters are empty because no test looks at the picture itself. What counts is the
    // stable key, which is "catalog:a" for the edit with the id a.
    return cachedCatalogPreset(edit, [] { return PresetParams{}; });
  }
  std::optional<EditComparisonRendering> comparisonRenderer() override {
    // The render closure holds the gate and the counter by shared pointer and not the host, so a
    // render still under way doesn't rely on the host being alive. The count goes up after the
    // gate, so a held render isn't counted until it is let through.
    auto gate = gate_;
    EditComparisonRendering r;
    r.original = [] { return ui::Image::make(1, 1, std::vector<uint8_t>(4, 0)); };
    auto requests = requests_;
    r.edited = [gate, requests](const LightweightPreset& preset) -> ImageRef {
      gate->pass();
      std::lock_guard lock(requests->mutex);
      ++requests->byKey[preset.stableKey()];
      return ui::Image::make(1, 1, std::vector<uint8_t>(4, 9));
    };
    return r;
  }
  // How often each edit's comparison picture was rendered.
  std::map<std::string, int> comparisonRequests() const {
    std::lock_guard lock(requests_->mutex);
    return requests_->byKey;
  }
  void apply(const LightweightPreset& preset, std::function<void()> completion) override {
    // The key is noted first, so calls can be counted even when the host stays silent. Without
    // completesApply the completion is dropped, and the screen has to leave by its own timeout.
    applied.push_back(preset.stableKey());
    if (!completesApply) return;
    lastAppliedPresetKey = preset.stableKey();
    completion();
  }
  void loadBasePreview(std::function<void(ImageRef)> completion) override {
    // One completion is kept at a time: a second request replaces the first, while the counter
    // shows both.
    ++basePreviewRequests;
    pendingPreview = std::move(completion);
  }

  std::shared_ptr<testing::RenderGate> gate_ = std::make_shared<testing::RenderGate>();
  // The mutex lets a render count itself on another thread while the test reads the map.
  struct Requests {
    mutable std::mutex mutex;
    std::map<std::string, int> byKey;
  };
  std::shared_ptr<Requests> requests_ = std::make_shared<Requests>();
  std::vector<std::string> applied;
  bool completesApply = false;
  int basePreviewRequests = 0;
  std::function<void(ImageRef)> pendingPreview;

 private:
  using EditsHost::EditsHost;
};

std::string pngBytes(int width, int height) {
  // Four bytes for each pixel, so an 8 by 8 cover takes 256 bytes of one even value.
  const auto image = ui::Image::make(width, height, std::vector<uint8_t>(size_t(width) * height * 4, 180));
  auto destination = cg::ImageDestination::createWithData("public.png", 1);
  destination->addImage(image->cgImage());
  EXPECT_TRUE(destination->finalize());
  return fnd::stringFromData(destination->data());
}

// Unless a test says otherwise the edit has the style "film", which is what the search, the tags
// and the filter match on here.
CatalogEdit edit(const std::string& id, std::vector<std::string> style = {"film"}) {
  auto e = testing::catalogEdit(id);
  e.name = "Edit " + id;
  e.style = std::move(style);
  return e;
}

CatalogCuration curation(const std::string& id, const std::string& type,
                         std::vector<std::string> editIds, int64_t order) {
  return testing::tabCuration(id, std::move(editIds), EditMedia::photo, order, type);
}

// The first scroll view at or under the view with the identifier.
std::shared_ptr<ui::ScrollView> scrollViewIn(ui::Driver& d, const std::string& id) {
  // Searches depth first and tests the view itself before its children, so an identifier set
  // directly on a scroll view finds that one. An identifier that isn't on screen gives a null
  // pointer.
  std::function<std::shared_ptr<ui::ScrollView>(const std::shared_ptr<ui::View>&)> walk =
      [&](const std::shared_ptr<ui::View>& v) -> std::shared_ptr<ui::ScrollView> {
    if (auto sv = std::dynamic_pointer_cast<ui::ScrollView>(v)) return sv;
    for (const auto& s : v->subviews())
      if (auto sv = walk(s)) return sv;
    return nullptr;
  };
  auto v = d.find(id);
  return v ? walk(v) : nullptr;
}

class ExploreScreenTest : public ::testing::Test {
 protected:
  // Device conditions are set through static calls and would carry over from one test to the next,
  // so they are cleared both before and after.
  void SetUp() override {
    svc::DeviceConditions::setLowPowerMode(false);
    svc::DeviceConditions::setReduceMotion(false);
  }
  void TearDown() override {
    // A render may still be waiting at a gate that the test closed; opening it lets that render
    // finish. The host is missing if the test never loaded a catalog.
    if (host) host->gate_->set(true);
    svc::DeviceConditions::setLowPowerMode(false);
    svc::DeviceConditions::setReduceMotion(false);
  }

  // A catalog of `edits` and `curations`; collections get covers from the server unless named
  // in `missingCovers`.
  void load(std::vector<CatalogEdit> edits, std::vector<CatalogCuration> curations,
            std::vector<EditTagFacet> facets = {}) {
    for (auto& c : curations) {
      // The server knows a single path, "/cover.png". A curation with the id "broken" is pointed
      // at another one, so its cover request fails.
      c.coverImage = server.url(c.id == "broken" ? "/missing.png" : "/cover.png");
      if (c.type == "collection") c.coverVideo = server.url("/clip-" + c.id + ".mov");
    }
    // The catalog is written to a file and the store is made from that path, so the tests start
    // from encoded data. Calling load again replaces the catalog and the host but keeps the
    // session, the filter and the covers.
    CatalogSnapshot s;
    s.edits = std::move(edits);
    s.curations = std::move(curations);
    s.tagFacets[EditMedia::photo] = std::move(facets);
    fnd::writeAtomically(fixture.container.root() / "explore.json", s.encode());
    catalog = EditsCatalogStore::make(fixture.container.root() / "explore.json", nullptr);
    host = TestHost::make({catalog, &fixture.recents});
  }
  // The standard catalog: two collections with edits, one empty, a row, a tag block.
  void loadStandard() {
    // The tag block has no edits of its own. It names its tags as facet and option, and both must
    // also be in the facet list passed to load.
    auto tags = curation("styles", "tags", {}, 4);
    tags.tagKeys = std::vector<std::string>{"style:film", "style:print"};
    // Edits a and b are film and c is print, so Film leads to two edits and Print to one. Later
    // tests count on these numbers.
    load({edit("a"), edit("b"), edit("c", {"print"})},
         {curation("films", "collection", {"a", "b"}, 0), curation("prints", "collection", {"c"}, 1),
          curation("empty", "collection", {}, 2), curation("picks", "row", {"a", "b", "c"}, 3),
          tags},
         {{"style", "Style", {{"film", "Film", true}, {"print", "Print", {}}}}});
  }

  ExploreStores stores() {
    // The catalog is left empty, so the screen falls back to the host's. Clips aren't downloaded:
    // the prefetch hook just notes their addresses in order.
    ExploreStores s;
    s.covers = covers;
    s.videoConditions = conditions;
    s.prefetchClip = [this](const fnd::URL& url) { prefetched.push_back(url.absoluteString()); };
    return s;
  }

  // The screen is opened from its entry button, as a user would, so a test can dismiss it and tap
  // the entry again with the same session.
  std::unique_ptr<ui::Driver> open() {
    auto root = sui::HostingController::make(
        ExploreEntry{host, host->tabThumbnailsRef(), filter, session, stores()});
    auto d = std::make_unique<ui::Driver>(root);
    d->runUntilIdle();
    d->tap("explore.entry");
    d->runUntilIdle();
    return d;
  }
  void waitForCovers(ui::Driver& d) {
    ASSERT_TRUE(fnd::RunLoop::main().runUntil(
        [&] {
          // The curations share one cover address apart from "broken", so a single request stands
          // for the whole standard catalog.
          return covers->isLoaded({*CatalogImageStore::Request::fromString(server.url("/cover.png"))});
        },
        fnd::test::kWaitBound));
    d.runUntilIdle();
  }
  bool isOpen(ui::Driver& d) { return d.find("explore") != nullptr; }
  // Lets a push, pop or dismissal run its transition.
  static void settle(ui::Driver& d) { d.advance(0.5); }

  // The server, fixture and stores are built anew for each test, so no cover or session carries
  // over.
  svc::testing::LoopbackServer server{{{"/cover.png", pngBytes(8, 8)}}};
  testing::CatalogFixture fixture;
  std::shared_ptr<EditsCatalogStore> catalog;
  std::shared_ptr<TestHost> host;
  // The store's folder lies in the fixture's container, so this member must stay below fixture:
  // members are initialized in the order they are declared.
  std::shared_ptr<CatalogImageStore> covers =
      CatalogImageStore::make(fixture.container.root() / "covers", 400);
  std::shared_ptr<HeroVideoConditions> conditions = HeroVideoConditions::make();
  std::shared_ptr<EditsFilterModel> filter = EditsFilterModel::make();
  std::shared_ptr<ExploreSessionState> session = ExploreSessionState::make();
  std::vector<std::string> prefetched;
};

TEST_F(ExploreScreenTest, AnEmptyCatalogSaysSoAndAFailedSyncSaysWhy) {
  // With neither edits nor curations the hero and "SEE ALL EDITS" are left out, while the search
  // row is still built. The message depends on the sync: before one it says the catalog is empty,
  // after a failed one it gives the reason.
  load({}, {});
  auto d = open();
  ASSERT_TRUE(isOpen(*d));
  EXPECT_EQ(textOf(*d, "explore.emptyMessage"), "NO EDITS YET");
  EXPECT_FALSE(d->find("explore.hero"));
  EXPECT_FALSE(d->find("explore.seeAll"));
  EXPECT_TRUE(d->find("explore.searchTrigger"));
  catalog->sync();  // no database: the sync fails
  d->runUntilIdle();
  EXPECT_EQ(textOf(*d, "explore.emptyMessage"), "COULDN'T LOAD EDITS. CHECK YOUR CONNECTION.");
}

// Checks three states in turn: the root page, the field with just its prompt, and the panel with
// results for "print". An empty list from clippedTexts means no text was cut.
TEST_F(ExploreScreenTest, EveryTextOfTheRootPageAndTheSearchShowsWhole) {
  test::loadBundleOnce();  // the app's own fonts, which the texts are measured in
  loadStandard();
  auto d = open();
  waitForCovers(*d);
  EXPECT_EQ(d->clippedTexts(), std::vector<std::string>{});
  d->tap("explore.searchTrigger");
  d->runUntilIdle();
  EXPECT_EQ(d->clippedTexts(), std::vector<std::string>{});  // the field's prompt
  d->type("print");
  d->runUntilIdle();
  EXPECT_EQ(d->clippedTexts(), std::vector<std::string>{});
}

// The root page with its hero and rows, the search, an edit's page, all edits and the filter
// sheet over them. The hero's pages show the collections' covers and the edit's page its
// comparison; the tag block's title lies under the window's edge.
TEST_F(ExploreScreenTest, EveryPageReadsInLightAndDark) {
  test::loadBundleOnce();
  loadStandard();
  auto d = open();
  waitForCovers(*d);
  ASSERT_TRUE(d->find("explore.hero"));
  test::expectReadableInBoth(*d, "explore", {},
                             {"explore.hero.page.films", "explore.hero.page.prints", "\"STYLES\""});
  d->tap("explore.searchTrigger");
  d->runUntilIdle();
  d->type("print");
  d->runUntilIdle();
  test::expectReadableInBoth(*d, "explore-search", [&] { return d->find("explore.search.panel"); });
  // Two taps are needed here: the first clears "print" from the field and the second closes the
  // panel, so the edit below can be tapped again.
  d->tap("explore.search.clear");
  d->tap("explore.search.clear");
  d->runUntilIdle();
  ASSERT_FALSE(d->find("explore.search.panel"));
  d->tap("explore.edit.a");
  // The comparison may finish on another thread, so the push is awaited on the run loop before
  // time is advanced for the transition.
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return session->path.size() == 1; },
                                            fnd::test::kWaitBound));
  d->advance(1.0);
  ASSERT_TRUE(d->find("detail.use"));
  test::expectReadableInBoth(*d, "explore-detail", {}, {"detail.preview"});
  d->tap("detail.back");
  settle(*d);
  // "SEE ALL EDITS" is the last section of the root page and has to be scrolled into reach first.
  d->scroll("explore.row.picks", {0, 600});
  d->tap("explore.seeAll");
  settle(*d);
  ASSERT_TRUE(d->find("cards.title"));
  test::expectReadableInBoth(*d, "explore-all-edits");
  d->tap("cards.filter");
  d->runUntilIdle();
  ASSERT_TRUE(d->find("explore.filter"));
  test::expectReadableInBoth(*d, "explore-filter");
}

TEST_F(ExploreScreenTest, TheHeroShowsCollectionsWithEditsAndAdvancesEveryFiveSeconds) {
  loadStandard();
  auto d = open();
  waitForCovers(*d);
  ASSERT_TRUE(d->find("explore.hero"));
  // Marks are numbered from 0, so two collections with edits give marks 0 and 1, and mark 2 must
  // be missing.
  EXPECT_TRUE(d->find("explore.hero.page.films"));
  EXPECT_TRUE(d->find("explore.hero.mark.1"));
  EXPECT_FALSE(d->find("explore.hero.mark.2"));  // the empty collection has no page
  EXPECT_EQ(textOf(*d, "explore.emptyMessage"), "");
  EXPECT_TRUE(d->find("explore.row.picks"));
  EXPECT_TRUE(d->find("explore.tag.styles.style:film"));

  // The session may hold no hero until the carousel first turns, hence the fallback to "films". At
  // 4.9 seconds it still shows the first page, at 5.1 the second, and at 10.1 it has come round
  // again.
  d->advance(4.9);
  EXPECT_EQ(session->heroID.value_or("films"), "films");
  d->advance(0.2);
  EXPECT_EQ(session->heroID, "prints");
  d->advance(5.0);
  EXPECT_EQ(session->heroID, "films");  // after the last comes the first

  // Searching holds the carousel; the fire that fell due is skipped.
  d->tap("explore.searchTrigger");
  d->runUntilIdle();
  d->advance(6);
  EXPECT_EQ(session->heroID, "films");
  d->tap("explore.search.clear");  // empty field: closes the search
  d->runUntilIdle();
  EXPECT_FALSE(d->find("explore.search.panel"));
  d->advance(6);
  EXPECT_EQ(session->heroID, "films");
}

// Tests the phase tracker by itself first, then the carousel's timer with a real drag.
TEST_F(ExploreScreenTest, TheEndOfADragRestartsTheFiveSeconds) {
  HeroScrollPhaseTracker tracker;
  bool dragging = false;
  int ended = 0;
  tracker.isDragging = [&] { return dragging; };
  tracker.setDragging = [&](bool v) { dragging = v; };
  tracker.onDragEnded = [&] { ++ended; };
  // A drag goes on through the deceleration and ends at the first idle. The animation that follows
  // is the carousel turning by itself, so the second idle must not count as another end: the
  // counter stays at 1.
  const std::pair<sui::ScrollPhase, bool> phases[] = {
      {sui::ScrollPhase::interacting, true}, {sui::ScrollPhase::decelerating, true},
      {sui::ScrollPhase::idle, false}, {sui::ScrollPhase::animating, false},
      {sui::ScrollPhase::idle, false}};
  for (const auto& [phase, expected] : phases) {
    tracker.phaseChanged(phase);
    EXPECT_EQ(dragging, expected);
  }
  EXPECT_EQ(ended, 1);

  loadStandard();
  auto d = open();
  waitForCovers(*d);
  // The drag comes at 4 seconds, so the next turn is due at 9 instead of 5. At 8 seconds the page
  // is unchanged, and at 9.5 it has turned.
  d->advance(4);
  d->drag("explore.hero.pages", {-30, 0});
  d->runUntilIdle();
  // The page is read after the drag, because the test doesn't depend on whether 30 points are
  // enough to turn it.
  const auto afterDrag = session->heroID;
  d->advance(4);
  EXPECT_EQ(session->heroID, afterDrag);  // the fire due at 5 s was restarted by the drag
  d->advance(1.5);
  EXPECT_NE(session->heroID, afterDrag);
}

TEST_F(ExploreScreenTest, OpeningAnEditPushesOnceAfterTheComparisonOrASecond) {
  loadStandard();
  auto d = open();
  waitForCovers(*d);
  // With the gate closed the comparison can't finish, so nothing but the one-second timeout can
  // push the page.
  host->gate_->set(false);
  d->tap("explore.edit.a");
  d->tap("explore.edit.b");  // ignored while the first opens
  d->runUntilIdle();
  EXPECT_TRUE(session->path.empty());
  d->advance(1.0);
  ASSERT_EQ(session->path.size(), 1u);
  const auto* opened = std::get_if<ExploreRoute::Edit>(&session->path[0].kind);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->edit.id, "a");
  // Now the late comparison arrives and calls the same step that the timer has already run. The
  // path must still hold one page.
  host->gate_->set(true);
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !host->comparisons().isRendering(); },
                                            fnd::test::kWaitBound));
  d->advance(1.0);
  EXPECT_EQ(session->path.size(), 1u);
  EXPECT_TRUE(d->find("detail.use"));

  // With the comparison at hand the page comes without waiting.
  d->tap("detail.back");
  settle(*d);
  EXPECT_TRUE(session->path.empty());
  d->tap("explore.edit.b");
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return session->path.size() == 1; },
                                            fnd::test::kWaitBound));
  // This time the comparison pushed the page, and advancing past the timeout shows that the timer
  // adds no second one.
  d->advance(1.0);
  EXPECT_EQ(session->path.size(), 1u);
}

// Runs three ways to finish: the host reports back, the host stays silent until the timeout, and
// the edit is already the current one. The edit is recorded as recent in each of them, since that
// happens before the screen looks at the applied key.
TEST_F(ExploreScreenTest, UsingAnEditAppliesRecordsAndDismisses) {
  struct Case {
    const char* name;
    bool completes;
    bool alreadyApplied;
    double wait;
    size_t applies;
  } cases[] = {{"host completes", true, false, 0, 1},
               {"host never calls back", false, false, 3.0, 1},
               {"already applied", false, true, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new host, so the list of applied keys starts empty. The session is shared
    // between the cases and has to be reset by hand.
    loadStandard();
    session->reset();
    host->completesApply = c.completes;
    // This is the key that preset builds for edit a, so the screen finds it already applied and
    // dismisses without calling apply.
    if (c.alreadyApplied) host->lastAppliedPresetKey = std::optional<std::string>("catalog:a");
    auto d = open();
    d->tap("explore.edit.a");
    d->advance(1.0);
    ASSERT_TRUE(d->find("detail.use"));
    d->tap("detail.use");
    d->runUntilIdle();
    if (c.wait > 0) {
      // Checks both sides of the three-second limit: still open at 2.9 seconds and gone at 3.0.
      d->advance(c.wait - 0.1);
      EXPECT_TRUE(isOpen(*d));
      d->advance(0.1);
    }
    settle(*d);
    EXPECT_FALSE(isOpen(*d));
    EXPECT_EQ(host->applied.size(), c.applies);
    EXPECT_EQ(host->revealedRecentEdit(), std::optional<std::string>("a"));
    const auto recent = fixture.recents.items(EditMedia::photo, *catalog);
    ASSERT_FALSE(recent.empty());
    EXPECT_EQ(session->path.size(), 1u);  // the session keeps the detail page
    host->gate_->set(true);
  }
}

// Goes two pages deep, leaves by using an edit, and comes back to the same two pages and hero.
// Leaving with CLOSE afterwards must empty the path, the hero, the sorts and the scroll offsets.
TEST_F(ExploreScreenTest, TheSessionSurvivesADismissalAndOnlyCloseEmptiesIt) {
  loadStandard();
  host->completesApply = true;
  {
    auto d = open();
    waitForCovers(*d);
    d->advance(5.1);
    ASSERT_EQ(session->heroID, "prints");
    // Opens the row's own page and then a card on it, which gives a path of two: the page and the
    // edit.
    d->tap("explore.row.picks");
    settle(*d);
    d->tap("cards.card.c");
    d->advance(1.0);
    settle(*d);
    ASSERT_EQ(session->path.size(), 2u);
    d->tap("detail.use");
    settle(*d);
    EXPECT_FALSE(isOpen(*d));
    const auto keys = std::make_pair(session->path[0].key(), session->path[1].key());
    d->tap("explore.entry");
    settle(*d);
    ASSERT_TRUE(isOpen(*d));
    ASSERT_EQ(session->path.size(), 2u);
    EXPECT_EQ(session->path[0].key(), keys.first);
    EXPECT_EQ(session->path[1].key(), keys.second);
    EXPECT_TRUE(d->find("explore.route." + keys.second));
    EXPECT_EQ(session->heroID, "prints");
    // Back to the root, then CLOSE forgets everything.
    d->tap("detail.back");
    settle(*d);
    d->tap("cards.back");
    settle(*d);
    // A sort is put in by hand, so the check after CLOSE has something that must disappear.
    session->sorts["x"] = EditCardSort::latest;
    d->tap("explore.close");
    settle(*d);
    EXPECT_FALSE(isOpen(*d));
    EXPECT_TRUE(session->path.empty());
    EXPECT_FALSE(session->heroID);
    EXPECT_TRUE(session->sorts.empty());
    EXPECT_TRUE(session->scrollOffsets.empty());
  }
}

TEST_F(ExploreScreenTest, SeeAllEditsReplacesAResultsPageInsteadOfStacking) {
  loadStandard();
  // The filter and sort start out changed, so the test can see that "SEE ALL EDITS" resets both.
  filter->sort.set(EditCardSort::mostSaved);
  filter->toggle("style", "print");
  auto d = open();
  d->scroll("explore.row.picks", {0, 600});
  d->tap("explore.seeAll");
  d->runUntilIdle();
  ASSERT_EQ(session->path.size(), 1u);
  EXPECT_TRUE(session->path[0].isFilterResults());
  EXPECT_FALSE(filter->filter().isActive());
  EXPECT_EQ(filter->sort(), EditCardSort::latest);
  EXPECT_EQ(textOf(*d, "cards.title"), "All Edits");
  // The key is kept to tell a replaced page from one that was merely left in place: after the
  // sheet the path must still have one entry, but under a different key.
  const std::string first = session->path[0].key();
  d->tap("cards.filter");  // the sheet over the results
  d->runUntilIdle();
  d->tap("explore.filter.style.print");
  d->runUntilIdle();
  // Just edit c is print, hence one edit.
  EXPECT_EQ(textOf(*d, "explore.filter.results"), "SHOW 1 EDIT");
  d->tap("explore.filter.results");
  d->runUntilIdle();
  ASSERT_EQ(session->path.size(), 1u);
  EXPECT_NE(session->path[0].key(), first);
  EXPECT_TRUE(session->path[0].isFilterResults());
  EXPECT_EQ(textOf(*d, "cards.title"), "Filtered Edits");
}

// Ten styles with one edit each make the limit visible: s0 to s7 are shown, and s8 and s9 stay
// hidden until "SHOW ALL" is tapped.
TEST_F(ExploreScreenTest, TheFilterSheetShowsAllBeyondEightChipsAndResets) {
  std::vector<CatalogEdit> edits;
  EditTagFacet styles{"style", "Style", {}};
  for (int i = 0; i < 10; ++i) {
    const std::string key = "s" + std::to_string(i);
    edits.push_back(edit(key, {key}));
    styles.options.push_back({key, "Style " + std::to_string(i), {}});
  }
  load(edits, {curation("picks", "row", {"s0"}, 0)}, {styles});
  auto d = open();
  d->tap("explore.filterButton");
  d->runUntilIdle();
  ASSERT_TRUE(d->find("explore.filter"));
  EXPECT_TRUE(d->find("explore.filter.style.s0"));
  EXPECT_FALSE(d->find("explore.filter.style.s8"));
  EXPECT_FALSE(d->find("explore.filter.reset"));
  EXPECT_FALSE(d->find("explore.filter.showAll.effect"));  // one effect: no button
  EXPECT_EQ(textOf(*d, "explore.filter.results"), "SHOW ALL 10 EDITS");
  EXPECT_EQ(textOf(*d, "explore.filter.showAll.style"), "SHOW ALL");
  d->tap("explore.filter.showAll.style");
  d->runUntilIdle();
  EXPECT_EQ(textOf(*d, "explore.filter.showAll.style"), "SHOW LESS");
  // The chip s9 can be tapped now that the section is expanded. It matches a single edit, so the
  // count on the button falls from ten to one, and the reset button appears because a filter is
  // active.
  d->tap("explore.filter.style.s9");
  d->runUntilIdle();
  EXPECT_TRUE(filter->isSelected("style", "s9"));
  EXPECT_EQ(textOf(*d, "explore.filter.results"), "SHOW 1 EDIT");
  ASSERT_TRUE(d->find("explore.filter.reset"));
  d->tap("explore.filter.reset");
  d->runUntilIdle();
  EXPECT_FALSE(filter->filter().isActive());
  EXPECT_FALSE(d->find("explore.filter.reset"));
}

// The ninth style, s8, would be hidden in a collapsed section. As it is selected before the sheet
// opens, the section has to start expanded, or the user couldn't see the active choice.
TEST_F(ExploreScreenTest, ASelectedNinthStyleOpensItsSectionExpanded) {
  std::vector<CatalogEdit> edits;
  EditTagFacet styles{"style", "Style", {}};
  for (int i = 0; i < 9; ++i) {
    const std::string key = "s" + std::to_string(i);
    edits.push_back(edit(key, {key}));
    styles.options.push_back({key, key, {}});
  }
  load(edits, {}, {styles});
  filter->toggle("style", "s8");
  auto d = open();
  d->tap("explore.filterButton");
  d->runUntilIdle();
  EXPECT_TRUE(d->find("explore.filter.style.s8"));
  EXPECT_EQ(textOf(*d, "explore.filter.showAll.style"), "SHOW LESS");
}

TEST_F(ExploreScreenTest, SearchFindsEditsAndTagsAndTheClearButtonEmptiesThenCloses) {
  loadStandard();
  auto d = open();
  d->tap("explore.searchTrigger");
  d->runUntilIdle();
  ASSERT_TRUE(d->find("explore.search.panel"));
  EXPECT_FALSE(d->find("explore.searchTrigger"));
  // The query matches the Print tag and, through its style, edit c. Both captions repeat the query
  // in capitals between curly quotes.
  d->type("print");
  d->runUntilIdle();
  EXPECT_EQ(textOf(*d, "explore.search.tagCaption"), "1 TAG MATCHES \u201cPRINT\u201d");
  EXPECT_EQ(textOf(*d, "explore.search.editHeader"), "1 EDIT MATCHES \u201cPRINT\u201d");
  EXPECT_TRUE(d->find("explore.search.tag.style:print"));
  d->tap("explore.search.clear");
  d->runUntilIdle();
  EXPECT_TRUE(d->find("explore.search.panel"));  // the first tap only empties the field
  EXPECT_FALSE(d->find("explore.search.results"));
  // Nothing matches here, so the header says so and the strip of edits is left out altogether.
  d->type("zzz");
  d->runUntilIdle();
  EXPECT_EQ(textOf(*d, "explore.search.editHeader"), "NO EDITS MATCH \u201cZZZ\u201d");
  EXPECT_FALSE(d->find("explore.search.edits"));
  d->tap("explore.search.clear");
  d->tap("explore.search.clear");
  d->runUntilIdle();
  EXPECT_FALSE(d->find("explore.search.panel"));

  // A tag chip ends the search and opens the tag's page.
  d->tap("explore.searchTrigger");
  d->runUntilIdle();
  d->type("film");
  d->runUntilIdle();
  d->tap("explore.search.tag.style:film");
  d->runUntilIdle();
  EXPECT_FALSE(d->find("explore.search.panel"));
  ASSERT_EQ(session->path.size(), 1u);
  // The tag's page is an ordinary card page with sorting turned on. It holds edits a and b, the
  // two with the film style.
  const auto* page = std::get_if<ExploreRoute::Page>(&session->path[0].kind);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->content.title, "Film Edits");
  EXPECT_TRUE(page->content.showsSort);
  EXPECT_FALSE(page->content.isAlphabetical);
  EXPECT_EQ(page->content.edits.size(), 2u);
}

// Low power is set before the screen opens, so no clip may be prefetched at first. The conditions
// object learns of a change through the run loop, which is why each switch is followed by a wait.
TEST_F(ExploreScreenTest, VideoConditionsStopClipsAndTheirPrefetch) {
  svc::DeviceConditions::setLowPowerMode(true);
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !conditions->allowsVideo(); },
                                            fnd::test::kWaitBound));
  loadStandard();
  auto d = open();
  waitForCovers(*d);
  EXPECT_TRUE(prefetched.empty());
  EXPECT_FALSE(d->find("explore.hero.clip.playing"));
  svc::DeviceConditions::setLowPowerMode(false);
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return conditions->allowsVideo(); },
                                            fnd::test::kWaitBound));
  d->runUntilIdle();
  // The clips come in hero order. The empty collection also has a clip address, but it has no page
  // in the hero, so its clip isn't prefetched.
  EXPECT_EQ(prefetched, (std::vector<std::string>{server.url("/clip-films.mov"),
                                                   server.url("/clip-prints.mov")}));
  EXPECT_TRUE(d->find("explore.hero.clip.playing"));
  // A pushed page pauses the clip; coming back plays it again.
  d->tap("explore.row.picks");
  settle(*d);
  EXPECT_FALSE(d->find("explore.hero.clip.playing"));
  d->tap("cards.back");
  settle(*d);
  EXPECT_TRUE(d->find("explore.hero.clip.playing"));
  // Reduced motion stops the clip just as low power does, even though it was already playing.
  svc::DeviceConditions::setReduceMotion(true);
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !conditions->allowsVideo(); },
                                            fnd::test::kWaitBound));
  d->runUntilIdle();
  EXPECT_FALSE(d->find("explore.hero.clip.playing"));
}

TEST_F(ExploreScreenTest, ACollectionWithoutItsCoverShowsTheBasePreviewAndItsCaption) {
  load({edit("a"), edit("b")}, {curation("broken", "collection", {"a"}, 0),
                                curation("films", "collection", {"a", "b"}, 1)});
  auto d = open();
  // Two addresses are requested, one that works and one that fails. The screen decides about the
  // fallback once both are finished, so the test waits for two.
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return covers->finished().size() == 2; },
                                            fnd::test::kWaitBound));
  d->runUntilIdle();
  EXPECT_EQ(host->basePreviewRequests, 1);
  EXPECT_EQ(textOf(*d, "explore.hero.title.broken"), "BROKEN");
  EXPECT_EQ(textOf(*d, "explore.hero.count.broken"), "CURATED COLLECTION \u00b7 1 EDIT");
  EXPECT_FALSE(d->find("explore.hero.title.films"));  // a designed cover carries its own title
  EXPECT_FALSE(d->find("explore.hero.clip.playing"));  // the current page has no cover: no clip
  ASSERT_TRUE(host->pendingPreview);
  // The preview is delivered by hand: 2 by 2 pixels at four bytes each make the 16 bytes. After it
  // arrives the fallback is shown and no further request goes out.
  host->pendingPreview(ui::Image::make(2, 2, std::vector<uint8_t>(16, 90)));
  d->runUntilIdle();
  EXPECT_TRUE(d->find("explore.hero.fallback.broken"));
  EXPECT_EQ(host->basePreviewRequests, 1);
  // A new source drops the picture and asks again.
  host->invalidateSource();
  d->runUntilIdle();
  // The new source version drops the stored picture, and as the cover of "broken" is still
  // missing, a second request follows.
  EXPECT_EQ(host->basePreviewRequests, 2);
}

TEST_F(ExploreScreenTest, CellsMarkThemselvesOnScreenAndPrepareComparisonsAfterADwell) {
  loadStandard();
  auto d = open();
  const auto& cache = host->tabThumbnails();
  EXPECT_TRUE(cache.isOnScreen("catalog:a"));
  EXPECT_TRUE(cache.isOnScreen("catalog:c"));
  // A render starts after a cell has been on screen for a while: none by 0.3 seconds, but under
  // way by 0.5. This spares work for cells that just scroll past.
  d->advance(0.3);
  EXPECT_TRUE(host->comparisonRequests().empty());
  d->advance(0.2);
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !host->comparisons().isRendering(); },
                                            fnd::test::kWaitBound));
  const auto once = host->comparisonRequests();
  // Counting a key in the map tells just whether the edit was rendered. The comparison of the
  // whole map further down is what shows that the numbers don't rise while the cells stay.
  EXPECT_EQ(once.count("catalog:a"), 1u);
  EXPECT_EQ(once.count("catalog:c"), 1u);
  d->advance(2);
  EXPECT_EQ(host->comparisonRequests(), once);  // one request per cell while it stays
}

TEST_F(ExploreScreenTest, AnEdgeSwipePopsAPushedPage) {
  loadStandard();
  auto d = open();
  d->tap("explore.row.picks");
  settle(*d);
  ASSERT_EQ(session->path.size(), 1u);
  const double y = d->window().bounds().height() / 2;
  // The drag starts 4 points from the left edge, where the swipe back begins, and runs to the
  // right at half the window's height.
  d->drag(cg::Point{4, y}, cg::Point{300, y});
  settle(*d);
  EXPECT_TRUE(session->path.empty());
  EXPECT_TRUE(d->find("explore.close"));
  d->drag(cg::Point{4, y}, cg::Point{300, y});  // the root never pops
  settle(*d);
  EXPECT_TRUE(d->find("explore.close"));
}

// Scrolls the root, leaves by using an edit and reopens, to show that the offset is kept in the
// session and put back.
TEST_F(ExploreScreenTest, TheRootPageReopensWhereItWasScrolled) {
  loadStandard();
  host->completesApply = true;
  auto d = open();
  d->scroll("explore.row.picks", {0, 250});
  d->runUntilIdle();
  // Both parts of the key are "root": the route key given to the page and the name given to its
  // scroll view.
  ASSERT_TRUE(session->scrollOffsets.count("root/root"));
  const double offset = session->scrollOffsets.at("root/root").y;
  // Makes sure the scroll really moved the page; with an offset near 0 the check at the end would
  // pass without any restoring.
  EXPECT_GT(offset, 100);
  d->tap("explore.edit.a");
  d->advance(1.0);
  d->tap("detail.use");
  settle(*d);
  ASSERT_FALSE(isOpen(*d));
  // The session still holds the edit's page after the dismissal. Clearing it while the screen is
  // closed works because the next opening seeds its state from the session.
  session->path.clear();  // back to the root page on reopening
  d->tap("explore.entry");
  settle(*d);
  auto root = scrollViewIn(*d, "explore.root");
  ASSERT_TRUE(root);
  EXPECT_NEAR(root->contentOffset().y, offset, 0.5);
}

TEST_F(ExploreScreenTest, TheWheelOverTheStripsScrollsThePageAndTurnsTheHero) {
  loadStandard();
  auto d = open();
  waitForCovers(*d);
  auto root = scrollViewIn(*d, "explore.root");
  ASSERT_TRUE(root);
  // Walks up from the view to the nearest scroll view around it, the reverse of scrollViewIn. The
  // checks below make sure that the hero and the row have strips of their own, or the wheel test
  // would prove nothing.
  const auto stripOf = [&](const std::string& id) -> std::shared_ptr<ui::ScrollView> {
    for (auto v = d->find(id); v; v = v->superview())
      if (auto sv = std::dynamic_pointer_cast<ui::ScrollView>(v)) return sv;
    return nullptr;
  };
  auto hero = stripOf("explore.hero.page.films");
  ASSERT_TRUE(hero);
  ASSERT_NE(hero, root);
  ASSERT_NE(stripOf("explore.edit.a"), root);
  const double step = ui::Window::kWheelStep, top = root->contentOffset().y;
  // The vertical wheel over the hero and over a row's strip scrolls the page.
  EXPECT_TRUE(d->wheel("explore.hero.page.films", {0, -1}));
  EXPECT_NEAR(root->contentOffset().y, top + step, 0.5);
  EXPECT_TRUE(d->wheel("explore.edit.a", {0, -1}));
  EXPECT_NEAR(root->contentOffset().y, top + 2 * step, 0.5);
  // Shift turns the hero one page to the right, however many notches the gesture has.
  const double page = hero->bounds().width();
  // Two notches come in a single gesture, and the hero must move by one page width in all. The
  // root's offset is checked again because shift must not scroll the page as well.
  EXPECT_TRUE(d->wheel("explore.hero.page.films", {0, -1}, ui::keyModifier::shift));
  EXPECT_TRUE(d->wheel("explore.hero.page.prints", {0, -1}, ui::keyModifier::shift));
  d->advance(1);
  EXPECT_NEAR(hero->contentOffset().x, page, 0.5);
  EXPECT_NEAR(root->contentOffset().y, top + 2 * step, 0.5);
}

TEST_F(ExploreScreenTest, TheWheelOverTheHeroMovesThePageEveryNotchBothWays) {
  loadStandard();
  auto d = open();
  waitForCovers(*d);
  auto root = scrollViewIn(*d, "explore.root");
  ASSERT_TRUE(root);
  const double step = ui::Window::kWheelStep, top = root->contentOffset().y;
  // The root needs room for five notches, or the page would stop at its end and the offsets below
  // couldn't be reached.
  ASSERT_GE(root->maximumContentOffset().y - top, 5 * step);
  // Notches of one turn and notches after the wheel rested (the hero may turn meanwhile) alike.
  for (const double pause : {0.02, 1.0}) {
    SCOPED_TRACE(pause);
    // Goes five notches down and five up, checking after each one, so a single swallowed notch is
    // caught. It ends back at the top, which lets the second pause start from the same offset.
    for (int i = 1; i <= 5; ++i) {
      EXPECT_TRUE(d->wheel("explore.hero.pages", {0, -1}));
      EXPECT_NEAR(root->contentOffset().y, top + i * step, 0.5) << "down, notch " << i;
      d->advance(pause);
    }
    // Here i is the number of steps still left below the top, so i = 4 is the first notch up and i
    // = 0 the fifth.
    for (int i = 4; i >= 0; --i) {
      EXPECT_TRUE(d->wheel("explore.hero.pages", {0, 1}));
      EXPECT_NEAR(root->contentOffset().y, top + i * step, 0.5) << "up, notch " << 5 - i;
      d->advance(pause);
    }
  }
}

}  // namespace
}  // namespace mirvok
