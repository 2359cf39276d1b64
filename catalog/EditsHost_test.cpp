/*
 * Drives an EditsHost through a small subclass that stands in for an editor and checks its rows,
 * thumbnail caches, comparison store, source versions and prewarming. Renders pass a gate and
 * raise shared counters, so a test can hold one halfway, change the host meanwhile and then count
 * what ran. Time comes from a manual clock that moves when a test advances it, while render
 * results reach the caches through the main run loop. A test therefore often needs both steps: run
 * the loop until a result has arrived, then advance the clock until it is published or a limit has
 * passed.
 */
#include "catalog/EditsHost.h"

#include <gtest/gtest.h>

#include <atomic>

#include "catalog/EditorActivity.h"
#include "catalog/EditsThumbnailCache.h"
#include "catalog/testdata/CatalogFixture.h"
#include "catalog/testdata/RenderGate.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"

namespace mirvok {
namespace {

using testing::catalogEdit;
using testing::tabCuration;

using Gate = testing::RenderGate;

// The render closures capture the gate and counters as shared pointers, not the host, so one still
// running on a worker can outlive the host without touching it. Tests steer the host through its
// plain public fields on the main thread.
class TestHost final : public EditsHost {
 public:
  // The inherited constructor stays protected, which rules out std::make_shared, hence the
  // explicit new. start() comes after the shared_ptr exists, because weak or shared references to
  // the host cannot be taken before that.
  static std::shared_ptr<TestHost> make(Stores stores) {
    auto host = std::shared_ptr<TestHost>(new TestHost(std::move(stores)));
    host->start();
    return host;
  }
  EditMedia media() const override { return EditMedia::photo; }
  LightweightPreset preset(const CatalogEdit& edit) override {
    // Counts calls, including those answered from the preset cache; the builder lambda below runs
    // just when the cache has no current entry.
    ++presetsBuilt;
    return cachedCatalogPreset(edit, [&] {
      // The edit's name goes into the parameters so that a rebuilt preset can be told from a
      // cached one, and the fixed grain gives tests a value to move away from.
      PresetParams p;
      p.grainAmount = 0.5f;
      p.selectedFilter = edit.name;
      return p;
    });
  }
  std::optional<PresetParams> currentPreset() override { return current; }
  ThumbnailRenderer thumbnailRenderer() override {
    if (!hasSource) return nullptr;
    auto gate = gate_;
    auto count = renders;
    return [gate, count](const LightweightPreset&, cg::Size) -> ImageRef {
      // The count rises after the gate, so a render held there is not counted yet. It also rises
      // before the image is returned, so a higher count does not mean the cache has the thumbnail.
      gate->pass();
      ++*count;
      return ui::Image::make(1, 1, std::vector<uint8_t>(4, 255));
    };
  }
  int renderConcurrency() override { return concurrency; }
  std::optional<EditComparisonRendering> comparisonRenderer() override {
    if (!hasSource) return std::nullopt;
    auto gate = gate_;
    auto count = comparisonRenders;
    auto inFlight = std::make_shared<std::atomic<int>>(0);
    auto most = mostAtOnce;
    EditComparisonRendering r;
    r.original = [] { return ui::Image::make(1, 1, std::vector<uint8_t>(4, 0)); };
    r.edited = [gate, count, inFlight, most](const LightweightPreset&) -> ImageRef {
      const int now = ++*inFlight;
      *most = std::max(most->load(), now);
      gate->pass();
      ++*count;
      --*inFlight;
      return ui::Image::make(1, 1, std::vector<uint8_t>(4, 9));
    };
    return r;
  }

  // While false, both renderer getters return nothing: thumbnail requests stay listed and
  // comparison requests finish without an image.
  bool hasSource = true;
  // Replaces the value derived from the machine's cores, so the expected budgets are the same on
  // every machine.
  int concurrency = 2;
  int presetsBuilt = 0;
  std::optional<PresetParams> current;
  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
  std::shared_ptr<std::atomic<int>> renders = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<int>> comparisonRenders = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<int>> mostAtOnce = std::make_shared<std::atomic<int>>(0);

 private:
  using EditsHost::EditsHost;
};

// Presets made here are known to the caches under "builtin:" plus the name, so preset("x") has the
// key "builtin:x".
LightweightPreset preset(const std::string& name) {
  return {name, nullptr, {}, std::nullopt, std::nullopt};
}

// Member order matters, since destruction runs in reverse: the host goes first, while the recents
// it points to by raw pointer still exist, and the clock goes last.
class EditsHostTest : public ::testing::Test {
 protected:
  // The tab holds a and b in the first row and c in the second. The video edit v is in the catalog
  // but in no curation, so the tab lists do not contain it.
  void SetUp() override {
    fixture_.load(
        {catalogEdit("a"), catalogEdit("b"), catalogEdit("c"), catalogEdit("v", EditMedia::video)},
        {tabCuration("first", {"a", "b"}), tabCuration("second", {"c"}, EditMedia::photo, 1)});
    host_ = TestHost::make({fixture_.catalog, &fixture_.recents});
  }
  // Runs before the members are destroyed, so work timed for the next second comes due while the
  // host and fixture are still alive.
  void TearDown() override { clock_->advance(1); }

  // Runs the main loop rather than sleeping, because finished renders are delivered there; the
  // manual clock has to be advanced separately.
  bool waitFor(const std::function<bool()>& done) {
    return fnd::RunLoop::main().runUntil(done, fnd::test::kWaitBound);
  }

  std::shared_ptr<fnd::ManualClock> clock_ = fnd::ManualClock::make();
  fnd::ScopedClock scoped_{clock_};
  testing::CatalogFixture fixture_;
  std::shared_ptr<TestHost> host_;
};

TEST_F(EditsHostTest, RequestsAndQueuesKeepOneEntryEach) {
  host_->hasSource = false;  // nothing renders: the lists stay as asked
  auto& cache = host_->tabThumbnails();
  cache.requestUrgent(preset("x"), host_);
  cache.requestUrgent(preset("x"), host_);
  cache.requestUrgent(preset("y"), host_);
  // An urgent request does not keep a key out of the queue: x ends up in both lists, yet once in
  // each.
  cache.queue({preset("q"), preset("q"), preset("x")}, host_);
  EXPECT_EQ(cache.urgentKeys(), (std::vector<std::string>{"builtin:x", "builtin:y"}));
  EXPECT_EQ(cache.queuedKeys(), (std::vector<std::string>{"builtin:q", "builtin:x"}));
  // Moves y from the urgent list to the end of the queue; queueFirst below then brings it to the
  // front.
  cache.deprioritize(preset("y"));
  EXPECT_EQ(cache.urgentKeys(), std::vector<std::string>{"builtin:x"});
  EXPECT_EQ(cache.queuedKeys(), (std::vector<std::string>{"builtin:q", "builtin:x", "builtin:y"}));
  cache.queueFirst({preset("y")}, host_);
  EXPECT_EQ(cache.queuedKeys().front(), "builtin:y");

  // Once the source exists the next request starts rendering.
  host_->hasSource = true;
  // Asking for z alone also sets off the entries left waiting. The four renders are x, y, z and q,
  // so x is drawn once although it stood in both lists.
  cache.requestUrgent(preset("z"), host_);
  ASSERT_TRUE(waitFor([&] { return cache.isIdle(); }));
  clock_->advance(0.2);
  EXPECT_TRUE(cache.allRendered({preset("x"), preset("y"), preset("z"), preset("q")}));
  EXPECT_EQ(host_->renders->load(), 4);
  // Published keys are never queued again.
  cache.queue({preset("x")}, host_);
  cache.requestUrgent(preset("x"), host_);
  EXPECT_TRUE(cache.isIdle());
}

TEST_F(EditsHostTest, PublicationIsBatchedToOneChangePerWindow) {
  auto& cache = host_->tabThumbnails();
  int changes = 0;
  auto subscription = cache.thumbnailsPublisher().publisher().sink([&](const auto&) { ++changes; });
  // Subscribing may already deliver the current value, so counting starts from zero here.
  changes = 0;
  cache.requestUrgent(preset("a"), host_);
  ASSERT_TRUE(waitFor([&] { return cache.contains("builtin:a"); }));
  EXPECT_EQ(cache.thumbnails().size(), 1u);  // after a quiet time: at once
  EXPECT_EQ(changes, 1);
  // Now at 0.05 s. The window runs from the arrival of b and c, not from the earlier publication:
  // it ends at 0.15 s, so nothing shows at 0.149 s and both appear at 0.151 s as a single change.
  clock_->advance(0.05);
  cache.requestUrgent(preset("b"), host_);
  cache.requestUrgent(preset("c"), host_);
  ASSERT_TRUE(waitFor([&] { return cache.contains("builtin:b") && cache.contains("builtin:c"); }));
  EXPECT_EQ(cache.thumbnails().size(), 1u);  // pending until the window ends
  clock_->advance(0.099);
  EXPECT_EQ(cache.thumbnails().size(), 1u);
  clock_->advance(0.002);
  EXPECT_EQ(cache.thumbnails().size(), 3u);
  EXPECT_EQ(changes, 2);
  // Enough quiet time for d to be published at once, without a further clock step.
  clock_->advance(0.2);
  cache.requestUrgent(preset("d"), host_);
  ASSERT_TRUE(waitFor([&] { return cache.thumbnails().size() == 4; }));
}

TEST_F(EditsHostTest, AResetDropsRunningRendersAndKeepsVisibleThumbnails) {
  auto& cache = host_->tabThumbnails();
  cache.setOnScreen("builtin:seen", true);
  cache.requestUrgent(preset("seen"), host_);
  cache.requestUrgent(preset("hidden"), host_);
  ASSERT_TRUE(waitFor([&] {
    return cache.isIdle() && cache.contains("builtin:seen") && cache.contains("builtin:hidden");
  }));
  clock_->advance(0.2);
  // Closed after the first two renders are done, so "slow" is certainly still running when the
  // reset comes.
  host_->gate_->close();
  cache.queue({preset("slow")}, host_);
  EXPECT_EQ(cache.renderingCount(), 1u);
  EXPECT_EQ(cache.renderingBackground(), 1);
  cache.reset(true);
  // The reset clears the bookkeeping at once, though the worker is still held at the gate.
  EXPECT_EQ(cache.renderingCount(), 0u);
  EXPECT_EQ(cache.renderingBackground(), 0);
  EXPECT_TRUE(cache.contains("builtin:seen"));
  EXPECT_FALSE(cache.contains("builtin:hidden"));
  host_->gate_->open();
  // Two steps are needed: the worker has to finish, then the main loop has to deliver its result.
  // The third render proves that "slow" ran to its end, so its absence below comes from the result
  // being dropped.
  EditsThumbnailCache::waitForRendersInFlight();
  fnd::RunLoop::main().runUntilIdle();  // the stale result arrives
  EXPECT_EQ(host_->renders->load(), 3);
  clock_->advance(0.2);
  EXPECT_FALSE(cache.contains("builtin:slow"));  // the stale render is not heard
}

TEST_F(EditsHostTest, ConcurrencyAndBudgets) {
  struct Case {
    int cores, concurrency;
  } cases[] = {{2, 1}, {4, 2}, {6, 4}, {8, 4}, {1, 1}};
  // Cores minus 2, clamped to 1…4: 2 cores give 0, raised to 1; 8 give 6, lowered to 4; 1 gives
  // −1, raised to 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cores);
    EXPECT_EQ(EditsHost::renderConcurrencyFor(c.cores), c.concurrency);
  }
  host_->concurrency = 2;
  EXPECT_EQ(host_->backgroundRenderBudget(), 1);
  host_->isExploreOpen = true;
  EXPECT_EQ(host_->backgroundRenderBudget(), 2);
  // Prewarming outranks the open explore screen: the budget falls from 2 to 0 although
  // isExploreOpen is still set.
  host_->isPrewarming = true;
  EXPECT_EQ(host_->backgroundRenderBudget(), 0);
  host_->isPrewarming = host_->isExploreOpen = false;
  host_->concurrency = 4;
  EXPECT_EQ(host_->backgroundRenderBudget(), 2);
  EditorActivity::shared().markBusy();
  EXPECT_EQ(host_->backgroundRenderBudget(), 1);
  // The activity object is shared by the whole process, so the busy mark has to be cleared or it
  // would carry over into later tests.
  EditorActivity::shared().scheduleIdle();
  clock_->advance(0.31);
  EXPECT_EQ(host_->backgroundRenderBudget(), 2);

  // A concurrency of 0 still renders one at a time.
  host_->concurrency = 0;
  host_->gate_->close();
  host_->tabThumbnails().requestUrgentBatch({preset("1"), preset("2")}, host_);
  EXPECT_EQ(host_->tabThumbnails().renderingCount(), 1u);
  host_->gate_->open();
  ASSERT_TRUE(waitFor([&] { return host_->tabThumbnails().isIdle(); }));
}

TEST_F(EditsHostTest, TheIdleNotificationRestartsWaitingWork) {
  host_->concurrency = 2;
  EditorActivity::shared().markBusy();
  host_->gate_->close();
  host_->tabThumbnails().queue({preset("1"), preset("2"), preset("3")}, host_);
  // Busy: one background render at a time.
  EXPECT_EQ(host_->tabThumbnails().renderingCount(), 1u);
  host_->gate_->open();
  ASSERT_TRUE(waitFor([&] { return host_->renders->load() >= 1; }));
  EditorActivity::shared().scheduleIdle();
  clock_->advance(0.31);
  ASSERT_TRUE(waitFor([&] { return host_->tabThumbnails().isIdle(); }));
  EXPECT_EQ(host_->renders->load(), 3);
}

TEST_F(EditsHostTest, ComparisonsRenderOneAtATimeAndKeepEightWithAPin) {
  auto& store = host_->comparisons();
  host_->gate_->close();
  int firstDone = 0, secondDone = 0;
  // Three requests but two renders: both p1 callers wait on the same one, and each gets its
  // callback.
  store.request(preset("p0"), true, [&] { ++firstDone; });
  store.request(preset("p1"), false, [&] { ++secondDone; });
  store.request(preset("p1"), false, [&] { ++secondDone; });
  EXPECT_TRUE(store.isRendering());
  host_->gate_->open();
  ASSERT_TRUE(waitFor([&] { return secondDone == 2; }));
  EXPECT_EQ(firstDone, 1);
  EXPECT_EQ(host_->mostAtOnce->load(), 1);
  EXPECT_EQ(host_->comparisonRenders->load(), 2);
  ASSERT_TRUE(store.original());

  int left = 8;
  // With p2 to p9 there have been ten pairs for eight places. The pinned p0 keeps one, so seven
  // remain for the other nine and two must go, beginning with p1.
  for (int i = 2; i < 10; ++i)
    store.request(preset("p" + std::to_string(i)), false, [&] { --left; });
  ASSERT_TRUE(waitFor([&] { return left == 0; }));
  EXPECT_EQ(store.edited().size(), 8u);
  EXPECT_TRUE(store.edited().count("builtin:p0"));   // pinned
  EXPECT_FALSE(store.edited().count("builtin:p1"));  // least recently used
  // Known pairs call back at once, without rendering.
  const int before = host_->comparisonRenders->load();
  bool now = false;
  store.request(preset("p9"), false, [&] { now = true; });
  EXPECT_TRUE(now);
  EXPECT_EQ(host_->comparisonRenders->load(), before);
}

TEST_F(EditsHostTest, AnInvalidationDuringARenderServesItsWaitersWithTheNewSource) {
  auto& store = host_->comparisons();
  host_->gate_->close();
  int done = 0;
  store.request(preset("p"), false, [&] { ++done; });
  // Invalidates while the render is held at the gate. The waiter is neither dropped nor called
  // with the stale pair; it is called once, after a second render.
  host_->invalidateSource();
  EXPECT_FALSE(store.original());
  host_->gate_->open();
  ASSERT_TRUE(waitFor([&] { return done == 1; }));
  EXPECT_EQ(host_->comparisonRenders->load(), 2);  // the stale render and the new one
  EXPECT_TRUE(store.edited().count("builtin:p"));
  // Without a source every waiter runs, with nothing to show.
  host_->hasSource = false;
  // Assigning the same version still counts as a change and empties the store.
  host_->setSourceVersion(host_->sourceVersion());
  bool ran = false;
  store.request(preset("q"), false, [&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_FALSE(store.edited().count("builtin:q"));
}

TEST_F(EditsHostTest, AppliedCatalogEditAndSaveRequest) {
  host_->lastAppliedPresetKey = std::string("catalog:a");
  EXPECT_FALSE(host_->appliedCatalogEdit());  // no editor values
  host_->current = host_->preset(fixture_.catalog->edits().at("a")).params;
  ASSERT_TRUE(host_->appliedCatalogEdit());
  EXPECT_EQ(host_->appliedCatalogEdit()->id, "a");

  // Surrounding whitespace and letter case are ignored in the match, and the request carries the
  // catalog's own spelling, "Edit a".
  const auto request = host_->catalogSaveRequest("  edit A\n");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->name, "Edit a");
  EXPECT_EQ(request->catalogID, "a");
  EXPECT_EQ(request->media, EditMedia::photo);
  EXPECT_FALSE(host_->catalogSaveRequest("Another name"));

  host_->current->grainAmount = 0.6f;  // a slider moved
  EXPECT_FALSE(host_->appliedCatalogEdit());
  EXPECT_FALSE(host_->catalogSaveRequest("Edit a"));
  // The editor values now match v exactly, so the refusal below comes from its media alone.
  host_->current = host_->preset(fixture_.catalog->edits().at("v")).params;
  host_->lastAppliedPresetKey = std::string("catalog:v");  // another media
  EXPECT_FALSE(host_->appliedCatalogEdit());
  host_->lastAppliedPresetKey = std::string("builtin:Kodak");
  EXPECT_FALSE(host_->appliedCatalogEdit());
}

TEST_F(EditsHostTest, TabOrderRevealsAndSourceVersions) {
  EXPECT_EQ(host_->tabCurationIDs(std::nullopt), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(host_->tabCurationIDs("second"), (std::vector<std::string>{"second", "first"}));
  EXPECT_EQ(host_->tabCurationIDs("nope"), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(host_->firstRowPresets().size(), 2u);
  EXPECT_EQ(host_->morePresets(true).size(), 1u);

  host_->revealSaved({});
  EXPECT_TRUE(host_->revealedSaved()->all);
  // Two collections point to no single place, so the reveal names neither a collection nor all
  // saved edits.
  host_->revealSaved({cd::ManagedObjectID(), cd::ManagedObjectID()});
  EXPECT_FALSE(host_->revealedSaved()->all);
  EXPECT_FALSE(host_->revealedSaved()->collection);

  host_->tabThumbnails().requestUrgent(preset("x"), host_);
  ASSERT_TRUE(waitFor([&] { return host_->tabThumbnails().contains("builtin:x"); }));
  host_->setSourceVersion(host_->sourceVersion());
  EXPECT_FALSE(host_->tabThumbnails().contains("builtin:x"));
}

TEST_F(EditsHostTest, AChangedCatalogEditDropsItsPresetAndThumbnail) {
  const auto first = host_->preset(fixture_.catalog->edits().at("a"));
  host_->tabThumbnails().requestUrgent(first, host_);
  ASSERT_TRUE(waitFor([&] { return host_->tabThumbnails().contains("catalog:a"); }));
  // The same update time leaves the cached preset and its thumbnail in place.
  host_->preset(fixture_.catalog->edits().at("a"));
  EXPECT_TRUE(host_->tabThumbnails().contains("catalog:a"));
  // Works on a copy, so the fixture's catalog keeps the old edit and the change is seen through
  // the preset() call alone.
  auto changed = fixture_.catalog->edits().at("a");
  changed.updatedAt = fnd::Date(200);
  changed.name = "Renamed";
  const auto again = host_->preset(changed);
  EXPECT_EQ(again.params.selectedFilter, "Renamed");
  EXPECT_FALSE(host_->tabThumbnails().contains("catalog:a"));
}

TEST_F(EditsHostTest, PrewarmEndsAtItsLimits) {
  // Nothing to render: done at the first test.
  fixture_.load({}, {});
  auto empty = TestHost::make({fixture_.catalog, &fixture_.recents});
  bool done = false;
  // Completes before prewarm returns: with everything already drawn, the minimum wait of 1.0 s
  // does not apply.
  empty->prewarm(true, 1.0, 1.6, [&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_FALSE(empty->isPrewarming);
  EXPECT_EQ(EditorActivity::shared().priorityWork(), 0);

  // A first row that never renders: done at the maximum.
  host_->hasSource = false;
  done = false;
  host_->prewarm(true, 1.0, 1.6, [&] { done = true; });
  EXPECT_TRUE(host_->isPrewarming);
  EXPECT_EQ(EditorActivity::shared().priorityWork(), 1);
  // Past the minimum of 1.0 s but short of the maximum of 1.6 s, so the host is still waiting.
  clock_->advance(1.5);
  EXPECT_FALSE(done);
  // Polls come every 0.03 s: the 53rd falls at 1.59 s and the 54th at 1.62 s, which the clock
  // passes on its way to 1.64 s.
  clock_->advance(0.14);  // the next poll after 1.6 s
  EXPECT_TRUE(done);
  EXPECT_FALSE(host_->isPrewarming);
  EXPECT_EQ(EditorActivity::shared().priorityWork(), 0);
}

}  // namespace
}  // namespace mirvok
