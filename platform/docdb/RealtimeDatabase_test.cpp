/*
 * Checks realtime writes, observers and access rules through the public references, once per
 * storage engine of the fixture. Each test makes RealtimeDatabase objects over the fixture's
 * databases, and the main run loop has to be run before completions and observer calls arrive. The
 * owner's connection prepares the data, while the user's connection shows what the rules allow.
 */
#include "platform/docdb/RealtimeDatabase.h"
#include "platform/foundation/testdata/Waiting.h"

#include <gtest/gtest.h>

#include "platform/docdb/DocumentDatabase.h"
#include "platform/docdb/testdata/DatabaseFixture.h"

namespace svc {
namespace {

template <class Engine>
class RealtimeDatabaseTest : public testing::DatabaseFixture<Engine> {
 protected:
  ErrorOrNone setValue(const DatabaseReference& ref, fnd::Json value) {
    ErrorOrNone out;
    // The completion writes to a local by reference, so the loop must run it before this method
    // returns.
    ref.setValue(std::move(value), [&](const ErrorOrNone& e) { out = e; });
    fnd::RunLoop::main().runUntilIdle();
    return out;
  }
};

TYPED_TEST_SUITE(RealtimeDatabaseTest, testing::Engines, testing::EngineNames);

TYPED_TEST(RealtimeDatabaseTest, RevenueIsObservedContinuouslyByAdminsOnly) {
  auto owner = RealtimeDatabase::make(this->owner_);
  auto user = RealtimeDatabase::make(this->db_);
  const auto day = owner->reference().child("revenue_by_day").child("2026-01-01");
  ASSERT_FALSE(this->setValue(day.child("total"), 12.5));

  // No uid, then a signed-in user who is not an admin: refused with code 7.
  const auto total = user->reference().child("revenue_by_day/2026-01-01/total");
  // Round 0 runs without a user and signs one in at its end, so round 1 repeats the checks as a
  // plain user.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::vector<int64_t> codes;
    auto observer = total.observeValue([&](const fnd::Json*, const DocumentDatabaseError* e) {
      if (e) codes.push_back(e->code());
    });
    fnd::RunLoop::main().runUntilIdle();
    EXPECT_EQ(codes, std::vector<int64_t>{7});
    EXPECT_EQ(this->setValue(total, 1)->code(), 7);
    if (round == 0) this->signIn();
  }

  this->makeAdmin(this->auth_->currentUser()->uid);
  std::vector<fnd::Json> seen;
  auto observer = total.observeValue([&](const fnd::Json* v, const DocumentDatabaseError* e) {
    ASSERT_FALSE(e);
    seen.push_back(*v);
  });
  // The owner writes through another connection: its change notice may come a moment later.
  const auto waitFor = [&](size_t n) {
    return fnd::RunLoop::main().runUntil([&] { return seen.size() >= n; }, fnd::test::kWaitBound);
  };
  EXPECT_TRUE(waitFor(1));
  ASSERT_FALSE(this->setValue(day.child("total"), 20));
  EXPECT_TRUE(waitFor(2));
  // Wakes the observer at most; the exact list of three values below would show a repeated 20.
  ASSERT_FALSE(this->setValue(day.child("other"), 1));  // the observed value is unchanged
  // Removing the parent removes total with it, so the observer gets null.
  ASSERT_FALSE(this->setValue(day, nullptr));
  EXPECT_TRUE(waitFor(3));
  EXPECT_EQ(seen, (std::vector<fnd::Json>{12.5, 20, nullptr}));
  observer->remove();
  ASSERT_FALSE(this->setValue(day.child("total"), 30));
  EXPECT_EQ(seen.size(), 3u);
  // Admins read, but nobody but the owner writes.
  EXPECT_EQ(this->setValue(total, 1)->code(), 7);
}

TYPED_TEST(RealtimeDatabaseTest, BadKeysAreRefused) {
  auto owner = RealtimeDatabase::make(this->owner_);
  // "a//b" fails on the empty key between its slashes.
  for (const char* key : {"", "a.b", "a#", "$x", "a[0]", "a//b"}) {
    SCOPED_TRACE(key);
    const auto error = this->setValue(owner->reference().child(key), 1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 3);
  }
  // Stays empty if the observer is not called, which the final check tells apart from a reported
  // null. Null also shows that the refused writes stored nothing.
  std::optional<fnd::Json> root;
  auto observer = owner->reference().observeValue([&](const fnd::Json* v, const auto*) {
    if (v) root = *v;
  });
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(root, fnd::Json(nullptr));
}

}  // namespace
}  // namespace svc
