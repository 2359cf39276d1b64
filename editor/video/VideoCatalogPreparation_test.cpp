/*
 * Drives the preparation with a manual clock, a catalog whose answers are set by hand and a host
 * that records when and with which limits it was prewarmed. The host completes immediately, so the
 * completion count shows that each path ends exactly once. Time moves in poll-sized steps, which
 * lets the delayed blocks run in turn.
 */
#include "editor/video/VideoCatalogPreparation.h"

#include <gtest/gtest.h>

#include "editor/video/VideoEditsHosting.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace mirvok {
namespace {

namespace P = VideoCatalogPreparation;

// A sync is only counted: it neither sets `syncing` nor fills the catalog, so each test controls
// those states itself.
struct FakeCatalog final : P::Catalog {
  bool empty = true;
  std::optional<double> lastAttempt;
  bool syncing = false;
  int syncs = 0;
  bool isEmpty() const override { return empty; }
  std::optional<double> lastSyncAttempt() const override { return lastAttempt; }
  bool isSyncing() const override { return syncing; }
  void sync() override { ++syncs; }
};

struct FakeEditsHost final : VideoEditsHosting {
  std::vector<double> prewarms;  // the clock when each began
  std::vector<std::pair<double, double>> waits;
  void prewarm(double minWait, double maxWait, std::function<void()> completion) override {
    prewarms.push_back(fnd::Clock::now());
    waits.emplace_back(minWait, maxWait);
    completion();
  }
};

class CatalogPreparationTest : public testing::Test {
 protected:
  // Runs what is already due on the main queue without moving the clock, so a pending poll stays
  // pending.
  void run() {
    P::prepare(catalog, host, [this] { ++completions; });
    fnd::RunLoop::main().runUntilIdle();
  }
  // Moves the clock in steps of one poll.
  void advance(double seconds) {
    // The small tolerance absorbs rounding in the repeated sum: 0.12 has to give four steps of
    // 0.03, not a fifth.
    for (double t = 0; t < seconds - 1e-9; t += P::kPollInterval) clock->advance(P::kPollInterval);
  }

  std::shared_ptr<fnd::ManualClock> clock = fnd::ManualClock::make();
  // Declared after `clock`, because members are initialised in order and this one takes the clock
  // that the one above creates.
  fnd::ScopedClock scoped{clock};
  std::shared_ptr<FakeCatalog> catalog = std::make_shared<FakeCatalog>();
  std::shared_ptr<FakeEditsHost> host = std::make_shared<FakeEditsHost>();
  int completions = 0;
};

TEST_F(CatalogPreparationTest, AnEmptyCatalogSyncsOnlyWhenTheLastAttemptIsAMinuteOld) {
  // The 60 and 59 cases stand on both sides of the age limit; the last shows that a filled catalog
  // is not synced even without an earlier attempt.
  const struct {
    std::optional<double> age;
    bool empty;
    int syncs;
  } cases[] = {{std::nullopt, true, 1}, {60, true, 1}, {59, true, 0}, {std::nullopt, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.age.value_or(-1) << " empty " << c.empty);
    catalog->syncs = 0;
    catalog->empty = c.empty;
    catalog->lastAttempt.reset();
    // Counted back from the current wall time, so the age is exact while the manual clock stands
    // still.
    if (c.age) catalog->lastAttempt = fnd::Clock::wallSeconds() - *c.age;
    host->prewarms.clear();
    completions = 0;
    run();
    EXPECT_EQ(catalog->syncs, c.syncs);
    // Nothing syncing: the prewarm starts at once, with its bounds.
    ASSERT_EQ(host->prewarms.size(), 1u);
    EXPECT_EQ(host->waits.back(), std::make_pair(P::kPrewarmMinWait, P::kPrewarmMaxWait));
    EXPECT_EQ(completions, 1);
  }
}

TEST_F(CatalogPreparationTest, ARunningSyncIsWaitedForAtMostItsBound) {
  // `syncing` stays true throughout, so only the deadline can end the wait.
  const struct {
    bool empty;
    double bound;
  } cases[] = {{true, P::kEmptyCatalogWait}, {false, P::kCatalogWait}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bound);
    catalog->empty = c.empty;
    catalog->syncing = true;
    host->prewarms.clear();
    completions = 0;
    const double start = fnd::Clock::now();
    run();
    // For the 3-second limit this makes 98 steps to 2.94, still short of it; the 0.12 that follows
    // carries the clock past.
    advance(c.bound - 0.06);
    EXPECT_TRUE(host->prewarms.empty());
    advance(0.12);
    ASSERT_EQ(host->prewarms.size(), 1u);
    // The deadline is noticed by a poll, so the prewarm may come up to one interval late.
    EXPECT_NEAR(host->prewarms[0] - start, c.bound, P::kPollInterval + 1e-6);
    EXPECT_EQ(completions, 1);
  }
}

TEST_F(CatalogPreparationTest, TheEndOfASyncIsNoticedAtTheNextPoll) {
  catalog->syncing = true;
  const double start = fnd::Clock::now();
  run();
  advance(0.3);
  EXPECT_TRUE(host->prewarms.empty());
  catalog->syncing = false;
  // The flag changed between polls, so the wait ends one step later: 0.3 + 0.03 = 0.33, well
  // before the limit.
  clock->advance(P::kPollInterval);
  ASSERT_EQ(host->prewarms.size(), 1u);
  EXPECT_NEAR(host->prewarms[0] - start, 0.33, 1e-6);
  EXPECT_EQ(completions, 1);
}

TEST_F(CatalogPreparationTest, ThePlainEditsHostCompletesAtOnce) {
  int done = 0;
  // No run loop turn follows, so the count of 1 proves that the completion ran inside the call
  // itself.
  P::prepare(catalog, VideoEditsHosting::make(nullptr), [&] { ++done; });
  EXPECT_EQ(done, 1);
}

}  // namespace
}  // namespace mirvok
