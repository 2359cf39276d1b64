// The access rules as the recorder and the dashboards meet them: the back-office collections
// and the revenue node are for administrators; a client adds its own logs and keeps its own
// user document.
#include <gtest/gtest.h>

#include "analytics/testdata/BackOfficeFixture.h"

namespace mirvok {
namespace {

// Each helper starts one asynchronous call and then runs the main loop until it is idle, so the
// callback has written `result` before it is returned. The callbacks hold `result` by reference,
// so that order must stay. An empty return means that no error was reported.
class BackOfficeRulesTest : public test::BackOfficeFixture {
 protected:
  svc::ErrorOrNone get(const std::string& path) {
    svc::ErrorOrNone result;
    db_->document(path).getDocument([&](const auto&, const auto& e) { result = e; });
    fnd::RunLoop::main().runUntilIdle();
    return result;
  }
  svc::ErrorOrNone list(const std::string& collection) {
    svc::ErrorOrNone result;
    db_->collection(collection).getDocuments([&](const auto&, const auto& e) { result = e; });
    fnd::RunLoop::main().runUntilIdle();
    return result;
  }
  svc::ErrorOrNone revenue() {
    svc::ErrorOrNone result;
    auto observer = realtime_->reference().child("revenue_by_day/2026-12-27/total").observeValue(
        [&](const fnd::Json*, const svc::DocumentDatabaseError* e) {
          if (e) result = *e;
        });
    fnd::RunLoop::main().runUntilIdle();
    // The observer goes before the method returns, because its lambda still refers to the local
    // `result`.
    observer->remove();
    return result;
  }
  svc::ErrorOrNone set(const std::string& path, svc::DocumentData data, bool merge = false) {
    svc::ErrorOrNone result;
    db_->document(path).setData(std::move(data), merge, [&](const auto& e) { result = e; });
    fnd::RunLoop::main().runUntilIdle();
    return result;
  }
  svc::ErrorOrNone add(const std::string& collection, svc::DocumentData data) {
    svc::ErrorOrNone result;
    db_->collection(collection).addDocument(std::move(data), [&](const auto& e) { result = e; });
    fnd::RunLoop::main().runUntilIdle();
    return result;
  }
  // False both for no error and for an error with another code, so EXPECT_TRUE(denied(...))
  // accepts a refusal by the rules and nothing else.
  static bool denied(const svc::ErrorOrNone& e) {
    return e && e->errorCode() == svc::DocumentErrorCode::permissionDenied;
  }
};

TEST_F(BackOfficeRulesTest, ProtectedReadsAreForAdministratorsOnly) {
  put("users/someone", {{"first_open", 1.0}});
  put("exports/e1", {{"created_at", 1.0}});
  put("nps/n1", {{"score", 9}});
  // Written through the owner's connection, while revenue() reads through `realtime_`, the one the
  // rules are tried on.
  ownerRealtime_->reference().child("revenue_by_day/2026-12-27/total").setValue(120);
  const std::string uid = signIn();
  // The table holds closures, not results, so the same nine reads can run twice: refused before
  // makeAdmin and allowed after it.
  const struct {
    const char* name;
    std::function<svc::ErrorOrNone()> read;
  } reads[] = {
      {"users", [&] { return list("users"); }},
      {"another user", [&] { return get("users/someone"); }},
      {"exports", [&] { return list("exports"); }},
      {"one export", [&] { return get("exports/e1"); }},
      {"videoExports", [&] { return list("videoExports"); }},
      {"nps", [&] { return list("nps"); }},
      {"feature_request", [&] { return list("feature_request"); }},
      {"admins", [&] { return list("admins"); }},
      {"revenue", [&] { return revenue(); }},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(denied(r.read()));
  }
  EXPECT_FALSE(get("admins/" + uid));  // the client may ask whether it is one
  EXPECT_FALSE(get("users/" + uid));   // and read its own milestones

  // The same user stays signed in; makeAdmin is the one call between the two loops, so a changed
  // outcome comes from it.
  makeAdmin(uid);
  for (const auto& r : reads) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(r.read());
  }
}

TEST_F(BackOfficeRulesTest, AClientAddsItsLogsAndKeepsOnlyItsOwnUserDocument) {
  const std::string uid = signIn();
  EXPECT_FALSE(add("exports", {{"fire_userid", uid}}));
  EXPECT_FALSE(add("videoExports", {{"fire_userid", uid}}));
  EXPECT_FALSE(add("feature_request", {{"fire_userid", uid}}));
  EXPECT_FALSE(set("users/" + uid, {{"first_open", 1.0}}));
  // The first write passes `merge` as false and this one as true, so both forms are tried on the
  // user's own document.
  EXPECT_FALSE(set("users/" + uid, {{"export", 2.0}}, true));
  EXPECT_TRUE(denied(set("users/someone", {{"first_open", 1.0}})));
  // If this were allowed, a client could write the very entry that addDashboardEntry looks for.
  EXPECT_TRUE(denied(set("admins/" + uid, {{"role", "admin"}})));
  EXPECT_TRUE(denied(set("nps/mine", {{"score", 10}})));
}

}  // namespace
}  // namespace mirvok
