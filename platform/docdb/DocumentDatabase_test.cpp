#include "platform/docdb/DocumentDatabase.h"
#include "platform/foundation/testdata/Waiting.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

#include "platform/docdb/DocumentBackend.h"
#include "platform/docdb/DocumentCodec.h"
#include "platform/docdb/RealtimeDatabase.h"
#include "platform/docdb/testdata/ChangeStreamServer.h"
#include "platform/docdb/testdata/DatabaseFixture.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/testdata/LoopbackSocket.h"

namespace svc {
namespace {

using testing::DatabaseFixture;
using Op = Query::Operator;

template <class Engine>
class DocumentDatabaseTest : public DatabaseFixture<Engine> {};

TYPED_TEST_SUITE(DocumentDatabaseTest, testing::Engines, testing::EngineNames);

TYPED_TEST(DocumentDatabaseTest, TypedValuesReadBackAsWritten) {
  const DocumentData data{
      {"flag", true},
      {"one", 1},
      {"oneDouble", 1.0},
      {"float", 0.1f},
      {"big", std::numeric_limits<int64_t>::max()},
      {"small", std::numeric_limits<int64_t>::min()},
      {"nan", std::numeric_limits<double>::quiet_NaN()},
      {"text", "flou · 胶片"},
      {"none", nullptr},
      {"when", Timestamp{1700000000, 123456789}},
      {"list", FieldValue::Array{1, "two", false}},
      {"nested", FieldValue::Map{{"a", FieldValue::Map{{"b", 2.5}}}}},
  };
  const auto ref = this->owner_->document("edits/e1");
  ASSERT_FALSE(this->set(ref, data));
  const auto read = this->get(ref);
  ASSERT_FALSE(read.error);
  ASSERT_TRUE(read.snapshot && read.snapshot->exists());
  const auto& got = *read.snapshot->data();
  EXPECT_EQ(got.size(), data.size());
  for (const auto& [key, value] : data) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(got.count(key));
    if (key == "nan")
      EXPECT_TRUE(std::isnan(*got.at(key).template as<double>()));
    else
      EXPECT_EQ(got.at(key), value);
  }
  EXPECT_NE(got.at("flag"), FieldValue(1));
  EXPECT_NE(got.at("one"), got.at("oneDouble"));
  EXPECT_EQ(*got.at("float").template as<double>(), static_cast<double>(0.1f));
  EXPECT_EQ(read.snapshot->get("nested.a.b")->template as<double>() != nullptr, true);
  EXPECT_EQ(read.snapshot->documentID(), "e1");
}

TYPED_TEST(DocumentDatabaseTest, MissingDocumentExistsNot) {
  const auto read = this->get(this->owner_->document("edits/none"));
  ASSERT_FALSE(read.error);
  EXPECT_FALSE(read.snapshot->exists());
  EXPECT_EQ(read.snapshot->documentID(), "none");
}

TYPED_TEST(DocumentDatabaseTest, CreateWritesOnlyWhereNothingIsStored) {
  const auto ref = this->owner_->document("edits/once");
  const auto create = [&](DocumentData data) {
    ErrorOrNone out;
    ref.createDocument(std::move(data), [&](const ErrorOrNone& e) { out = e; });
    fnd::RunLoop::main().runUntilIdle();
    return out;
  };
  ASSERT_FALSE(create({{"q", "first"}}));
  const auto again = create({{"q", "second"}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->errorCode(), DocumentErrorCode::alreadyExists);
  EXPECT_EQ(*this->get(ref).snapshot->data(), (DocumentData{{"q", "first"}}));
}

TYPED_TEST(DocumentDatabaseTest, MergeLaysFieldsOverWhatIsStored) {
  const auto ref = this->owner_->document("edits/e1");
  ASSERT_FALSE(this->set(ref, {{"a", 1}, {"m", FieldValue::Map{{"x", 1}, {"y", 1}}}}));
  ASSERT_FALSE(this->set(ref, {{"b", 2}, {"m", FieldValue::Map{{"y", 2}}}}, true));
  EXPECT_EQ(*this->get(ref).snapshot->data(),
            (DocumentData{{"a", 1}, {"b", 2}, {"m", FieldValue::Map{{"x", 1}, {"y", 2}}}}));
  ASSERT_FALSE(this->set(ref, {{"c", 3}}));
  EXPECT_EQ(*this->get(ref).snapshot->data(), (DocumentData{{"c", 3}}));
  ASSERT_FALSE(this->remove(ref));
  EXPECT_FALSE(this->get(ref).snapshot->exists());
}

// Through the app's way in: on the server, the checked write merges.
TYPED_TEST(DocumentDatabaseTest, MergesSetEveryTypeOfField) {
  using Map = FieldValue::Map;
  using Array = FieldValue::Array;
  const std::string uid = this->signIn();
  const auto ref = this->db_->document("users/" + uid);
  const DocumentData base{{"text", "old"},
                          {"flag", false},
                          {"none", 1},
                          {"n", 1},
                          {"m", Map{{"a", 1}, {"b", 1}}},
                          {"list", Array{1}},
                          {"nested", Map{{"inner", Map{{"x", 1}, {"y", 1}}}}}};
  const auto with = [&](std::initializer_list<std::pair<const std::string, FieldValue>> fields) {
    DocumentData out = base;
    for (const auto& [key, value] : fields) out.insert_or_assign(key, value);
    return out;
  };
  const auto without = [&](const std::string& key) {
    DocumentData out = base;
    out.erase(key);
    return out;
  };
  struct Case {
    const char* name;
    DocumentData update;
    DocumentData expected;
  };
  const std::vector<Case> cases = {
      {"text", {{"text", "café ✓"}}, with({{"text", "café ✓"}})},
      {"Boolean", {{"flag", true}}, with({{"flag", true}})},
      {"null", {{"none", nullptr}}, with({{"none", nullptr}})},
      {"number", {{"n", 2.5}}, with({{"n", 2.5}})},
      {"map", {{"m", Map{{"b", 2}, {"c", 3}}}}, with({{"m", Map{{"a", 1}, {"b", 2}, {"c", 3}}}})},
      {"array", {{"list", Array{"x", Map{{"k", 1}}}}}, with({{"list", Array{"x", Map{{"k", 1}}}}})},
      {"nested map",
       {{"nested", Map{{"inner", Map{{"y", 2}}}}}},
       with({{"nested", Map{{"inner", Map{{"x", 1}, {"y", 2}}}}}})},
      {"new fields of every type",
       {{"s", "t"}, {"b", true}, {"z", nullptr}, {"i", 7}, {"fresh", Map{{"k", 1}}}},
       with({{"s", "t"}, {"b", true}, {"z", nullptr}, {"i", 7}, {"fresh", Map{{"k", 1}}}})},
      {"text over a map", {{"m", "flat"}}, with({{"m", "flat"}})},
      {"a map over text", {{"text", Map{{"k", 1}}}}, with({{"text", Map{{"k", 1}}}})},
      {"delete a field", {{"text", FieldValue::deleteField()}}, without("text")},
      {"delete a map's field",
       {{"m", Map{{"a", FieldValue::deleteField()}}}},
       with({{"m", Map{{"b", 1}}}})},
      {"delete a missing field", {{"missing", FieldValue::deleteField()}}, base},
      {"a new map holding a delete",
       {{"fresh", Map{{"k", 1}, {"gone", FieldValue::deleteField()}}}},
       with({{"fresh", Map{{"k", 1}}}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(this->set(ref, base));
    const auto error = this->set(ref, c.update, true);
    ASSERT_FALSE(error) << error->what();
    EXPECT_EQ(*this->get(ref).snapshot->data(), c.expected);
  }
  // Into nothing, a merge writes its fields without the deletes.
  ASSERT_FALSE(this->remove(this->owner_->document(ref.path())));
  ASSERT_FALSE(this->set(ref, {{"t", "x"}, {"gone", FieldValue::deleteField()}}, true));
  EXPECT_EQ(*this->get(ref).snapshot->data(), (DocumentData{{"t", "x"}}));
  // A delete marker is a merge's only: refused in a set, a create and an array, nothing written.
  EXPECT_EQ(this->errorCode(this->set(ref, {{"t", FieldValue::deleteField()}})), 3);
  EXPECT_EQ(this->errorCode(this->set(ref, {{"l", Array{FieldValue::deleteField()}}}, true)), 3);
  ErrorOrNone created;
  this->db_->document("users/" + uid + "x")
      .createDocument({{"t", FieldValue::deleteField()}}, [&](const auto& e) { created = e; });
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(this->errorCode(created), 3);
  EXPECT_EQ(*this->get(ref).snapshot->data(), (DocumentData{{"t", "x"}}));
}

TYPED_TEST(DocumentDatabaseTest, ServerTimestampsComeFromTheClock) {
  auto clock = fnd::ManualClock::make(788918400.25);
  fnd::ScopedClock scoped(clock);
  const auto ref = this->owner_->document("edits/e1");
  ASSERT_FALSE(this->set(ref, {{"t", FieldValue::serverTimestamp()},
                               {"m", FieldValue::Map{{"t", FieldValue::serverTimestamp()}}}}));
  const Timestamp expected = Timestamp::fromDate(fnd::Date(788918400.25));
  EXPECT_EQ(expected.seconds, 788918400 + 978307200);
  EXPECT_EQ(expected.nanoseconds, 250000000);
  const auto read = this->get(ref);
  EXPECT_EQ(*read.snapshot->get("t"), FieldValue(expected));
  EXPECT_EQ(*read.snapshot->get("m.t"), FieldValue(expected));
  clock->advance(60);
  ASSERT_FALSE(this->set(ref, {{"u", FieldValue::serverTimestamp()}}, true));
  EXPECT_EQ(this->get(ref).snapshot->get("u")->template as<Timestamp>()->seconds, expected.seconds + 60);
}

TYPED_TEST(DocumentDatabaseTest, ChildCollectionsAndAddedDocuments) {
  const auto exports = this->owner_->collection("exports");
  const auto ref = exports.addDocument({{"w", 10}});
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(ref.documentID().size(), 20u);
  EXPECT_NE(exports.document().documentID(), exports.document().documentID());
  const auto font = ref.collection("fontUsage").document("Geist");
  ASSERT_FALSE(this->set(font, {{"n", 1}}));
  EXPECT_EQ(font.path(), "exports/" + ref.documentID() + "/fontUsage/Geist");
  EXPECT_EQ(this->list(exports).ids(), std::vector<std::string>{ref.documentID()});
  EXPECT_EQ(this->list(ref.collection("fontUsage")).ids(), std::vector<std::string>{"Geist"});
}

TYPED_TEST(DocumentDatabaseTest, QueriesFilterOrderAndLimit) {
  const auto edits = this->owner_->collection("edits");
  const std::vector<std::pair<std::string, DocumentData>> docs = {
      {"a", {{"n", 3}, {"flag", true}, {"s", "pear"}}},
      {"b", {{"n", 1.5}, {"flag", false}, {"s", "apple"}}},
      {"c", {{"n", 1}, {"s", "fig"}}},
      {"d", {{"n", "5"}, {"flag", 1}}},
      {"e", {{"n", 3}, {"t", Timestamp{20, 0}}}},
      {"f", {{"t", Timestamp{10, 5}}}},
  };
  for (const auto& [id, data] : docs) ASSERT_FALSE(this->set(edits.document(id), data));

  struct Case {
    const char* name;
    Query query;
    std::vector<std::string> ids;
  };
  const std::vector<Case> cases = {
      {"all by id", edits, {"a", "b", "c", "d", "e", "f"}},
      {"== int matches 3 only", edits.whereField("n", Op::isEqualTo, 3), {"a", "e"}},
      {"== true is not 1", edits.whereField("flag", Op::isEqualTo, true), {"a"}},
      {"== 1 is not true", edits.whereField("flag", Op::isEqualTo, 1), {"d"}},
      {"== 1.0 matches the integer 1", edits.whereField("n", Op::isEqualTo, 1.0), {"c"}},
      {"< number skips strings", edits.whereField("n", Op::isLessThan, 2), {"c", "b"}},
      {"> number", edits.whereField("n", Op::isGreaterThan, 1), {"b", "a", "e"}},
      {"> string", edits.whereField("s", Op::isGreaterThan, "b"), {"c", "a"}},
      {"> timestamp", edits.whereField("t", Op::isGreaterThan, Timestamp{10, 4}), {"f", "e"}},
      {"order ascending, ties by id", edits.order("n"), {"c", "b", "a", "e", "d"}},
      {"order descending", edits.order("n", true), {"d", "e", "a", "b", "c"}},
      {"order then limit", edits.order("s").limit(2), {"b", "c"}},
      {"limit 0", edits.limit(0), {}},
      {"filter, order, limit",
       edits.whereField("n", Op::isGreaterThan, 0).order("n", true).limit(2), {"e", "a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = this->list(c.query);
    ASSERT_FALSE(result.error) << result.error->what();
    EXPECT_EQ(result.ids(), c.ids);
  }
}

TYPED_TEST(DocumentDatabaseTest, CountsInTheEngine) {
  const auto users = this->owner_->collection("users");
  for (int i = 0; i < 5; ++i)
    ASSERT_FALSE(this->set(users.document("u" + std::to_string(i)), {{"v", i}}));
  std::optional<int64_t> total, some;
  users.count([&](const auto& n, const auto&) { total = n; });
  users.whereField("v", Op::isGreaterThan, 2).count([&](const auto& n, const auto&) { some = n; });
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(total, 5);
  EXPECT_EQ(some, 2);
}

TYPED_TEST(DocumentDatabaseTest, ListenerDeliversDeltasOnMainUntilRemoved) {
  const auto edits = this->owner_->collection("edits");
  ASSERT_FALSE(this->set(edits.document("b"), {{"n", 2}}));
  std::vector<QuerySnapshot> seen;
  bool onMain = true;
  auto registration = edits.order("n").addSnapshotListener(
      [&](const QuerySnapshot* s, const DocumentDatabaseError* e) {
        onMain = onMain && fnd::DispatchQueue::main()->isCurrent();
        ASSERT_FALSE(e);
        seen.push_back(*s);
      });
  fnd::RunLoop::main().runUntilIdle();
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_EQ(seen[0].documentChanges.size(), 1u);
  EXPECT_EQ(seen[0].documentChanges[0].type, DocumentChangeType::added);

  ASSERT_FALSE(this->set(edits.document("a"), {{"n", 1}}));
  ASSERT_EQ(seen.size(), 2u);
  ASSERT_EQ(seen[1].documentChanges.size(), 1u);
  EXPECT_EQ(seen[1].documentChanges[0].type, DocumentChangeType::added);
  EXPECT_EQ(seen[1].documentChanges[0].newIndex, 0);
  EXPECT_EQ(seen[1].count(), 2u);

  ASSERT_FALSE(this->set(edits.document("b"), {{"n", 2}, {"x", 1}}));
  ASSERT_EQ(seen.size(), 3u);
  ASSERT_EQ(seen[2].documentChanges.size(), 1u);
  EXPECT_EQ(seen[2].documentChanges[0].type, DocumentChangeType::modified);
  EXPECT_EQ(seen[2].documentChanges[0].oldIndex, 1);

  // A write that changes nothing the query sees delivers nothing.
  ASSERT_FALSE(this->set(edits.document("b"), {{"n", 2}, {"x", 1}}));
  ASSERT_FALSE(this->set(this->owner_->document("curations/c"), {{"n", 1}}));
  EXPECT_EQ(seen.size(), 3u);

  ASSERT_FALSE(this->remove(edits.document("a")));
  ASSERT_EQ(seen.size(), 4u);
  ASSERT_EQ(seen[3].documentChanges.size(), 1u);
  EXPECT_EQ(seen[3].documentChanges[0].type, DocumentChangeType::removed);
  EXPECT_EQ(seen[3].documentChanges[0].oldIndex, 0);
  EXPECT_TRUE(onMain);

  registration->remove();
  ASSERT_FALSE(this->set(edits.document("c"), {{"n", 3}}));
  EXPECT_EQ(seen.size(), 4u);
}

TYPED_TEST(DocumentDatabaseTest, ReleasedListenerStops) {
  const auto edits = this->owner_->collection("edits");
  int calls = 0;
  auto registration = edits.addSnapshotListener([&](const auto*, const auto*) { ++calls; });
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(calls, 1);
  ASSERT_FALSE(this->set(edits.document("a"), {{"n", 1}}));
  EXPECT_EQ(calls, 2);
  // Released with a change already on its way: the callback does not run.
  edits.document("b").setData({{"n", 2}});
  registration.reset();
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(calls, 2);
}

TYPED_TEST(DocumentDatabaseTest, RulesAdmitByUid) {
  ASSERT_FALSE(this->set(this->owner_->document("users/someone"), {{"v", 1}}));
  ASSERT_FALSE(this->set(this->owner_->document("nps/n1"), {{"score", 9}}));
  ASSERT_FALSE(this->set(this->owner_->document("config/catalogMeta"), {{"v", 1}}));
  const auto& db = this->db_;
  constexpr int64_t kDenied = 7;

  // No uid: no admin reads, catalog reads still open.
  EXPECT_EQ(this->errorCode(this->get(db->document("users/someone")).error), kDenied);
  EXPECT_EQ(this->errorCode(this->get(db->document("admins/None")).error), kDenied);
  EXPECT_FALSE(this->get(db->document("config/catalogMeta")).error);
  EXPECT_EQ(this->errorCode(this->set(db->document("feature_request/x"), {{"t", "hi"}})), kDenied);

  const std::string uid = this->signIn();
  struct Case {
    const char* name;
    std::function<ErrorOrNone()> op;
    std::optional<int64_t> asUser;
  };
  const std::vector<Case> cases = {
      {"read another user", [&] { return this->get(db->document("users/someone")).error; }, kDenied},
      {"list users", [&] { return this->list(db->collection("users")).error; }, kDenied},
      {"list nps", [&] { return this->list(db->collection("nps")).error; }, kDenied},
      {"list admins", [&] { return this->list(db->collection("admins")).error; }, kDenied},
      {"read own admins entry", [&] { return this->get(db->document("admins/" + uid)).error; },
       std::nullopt},
      {"write own user", [&] { return this->set(db->document("users/" + uid), {{"a", 1}}, true); },
       std::nullopt},
      {"write another user", [&] { return this->set(db->document("users/someone"), {{"a", 1}}); },
       kDenied},
      {"write the catalog", [&] { return this->set(db->document("config/catalogMeta"), {}); },
       kDenied},
      {"add a feature request",
       [&] { return this->set(db->collection("feature_request").document(), {{"t", "x"}}); },
       std::nullopt},
      {"own edit save",
       [&] { return this->set(db->document("editSaves/" + uid + "_e1_1"), {{"uid", uid}}); },
       std::nullopt},
      {"edit save in another's name",
       [&] { return this->set(db->document("editSaves/x_e1_1"), {{"uid", "x"}}); }, kDenied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(this->errorCode(c.op()), c.asUser);
  }

  this->makeAdmin(uid);
  EXPECT_FALSE(this->get(db->document("users/someone")).error);
  EXPECT_EQ(this->list(db->collection("nps")).ids(), std::vector<std::string>{"n1"});
  EXPECT_EQ(this->list(db->collection("admins")).ids(), std::vector<std::string>{uid});
  std::optional<int64_t> users;
  db->collection("users").count([&](const auto& n, const auto&) { users = n; });
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(users, 2);
  // Admins read the back office; nobody writes the catalog.
  EXPECT_EQ(this->errorCode(this->set(db->document("config/catalogMeta"), {})), kDenied);
  const auto refused = this->get(db->document("config/catalogMeta"));
  EXPECT_EQ(*refused.snapshot->get("v"), FieldValue(1));
}

TYPED_TEST(DocumentDatabaseTest, ADocumentListenerHearsItsDocumentAppear) {
  const std::string uid = this->signIn();
  std::vector<bool> exists;
  std::vector<int64_t> codes;
  const auto record = [&](const DocumentSnapshot* s, const DocumentDatabaseError* e) {
    if (s) exists.push_back(s->exists());
    if (e) codes.push_back(e->code());
  };
  // Another user's entry may not be read: that listener ends with the refusal.
  auto other = this->db_->document("admins/someone").addSnapshotListener(record);
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(codes, std::vector<int64_t>{7});
  EXPECT_TRUE(exists.empty());

  auto registration = this->db_->document("admins/" + uid).addSnapshotListener(record);
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(exists, std::vector<bool>{false});
  this->makeAdmin(uid);
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return exists.size() == 2; },
                                            fnd::test::kWaitBound));
  EXPECT_TRUE(exists.back());
  EXPECT_EQ(codes.size(), 1u);
}

TYPED_TEST(DocumentDatabaseTest, RefusedListenEndsWithPermissionDenied) {
  this->signIn();
  std::vector<int64_t> codes;
  int snapshots = 0;
  auto registration = this->db_->collection("admins").addSnapshotListener(
      [&](const QuerySnapshot* s, const DocumentDatabaseError* e) {
        if (e) codes.push_back(e->code());
        if (s) ++snapshots;
      });
  fnd::RunLoop::main().runUntilIdle();
  ASSERT_FALSE(this->set(this->owner_->document("admins/other"), {{"v", 1}}));
  EXPECT_EQ(codes, std::vector<int64_t>{7});
  EXPECT_EQ(snapshots, 0);
}

// A busy or lost server leaves the listener waiting: its retry and the next notice read again.
// Other failures end it.
TYPED_TEST(DocumentDatabaseTest, ListenersRideOutTransientFailuresOnly) {
  const struct {
    DocumentErrorCode code;
    bool survives;
  } cases[] = {{DocumentErrorCode::unavailable, true},
               {DocumentErrorCode::resourceExhausted, true},
               {DocumentErrorCode::internal, false}};
  auto clock = fnd::ManualClock::make();
  fnd::ScopedClock scoped(clock);
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    const auto ref = this->owner_->document("edits/a");
    ASSERT_FALSE(this->set(ref, {{"v", 1}}));
    std::vector<std::int64_t> seen;
    int errors = 0;
    this->owner_->injectFailure("edits/a", c.code);
    auto registration =
        ref.addSnapshotListener([&](const DocumentSnapshot* s, const DocumentDatabaseError* e) {
          if (e) ++errors;
          if (s) seen.push_back(*s->get("v")->template as<std::int64_t>());
        });
    fnd::RunLoop::main().runUntilIdle();
    this->owner_->clearInjectedFailures();
    // No notice comes: the retry reads it.
    clock->advance(1);
    fnd::RunLoop::main().runUntil([&] { return !seen.empty() || errors > 0; }, 10.0);
    EXPECT_EQ(errors, c.survives ? 0 : 1);
    EXPECT_EQ(seen, c.survives ? std::vector<std::int64_t>{1} : std::vector<std::int64_t>{});

    this->owner_->injectFailure("edits/a", c.code);
    ASSERT_FALSE(this->set(this->owner_->document("edits/b"), {{"v", 1}}));
    this->owner_->clearInjectedFailures();
    ASSERT_FALSE(this->set(ref, {{"v", 2}}));
    EXPECT_EQ(errors, c.survives ? 0 : 1);
    EXPECT_EQ(seen, c.survives ? std::vector<std::int64_t>({1, 2}) : std::vector<std::int64_t>{});
    registration->remove();
  }
}

// A change of one document re-reads that document's listeners and its collection's queries,
// not the listeners of the collection's other documents (a re-read of edits/b would fail here).
TYPED_TEST(DocumentDatabaseTest, AWriteReReadsOnlyWhatItChanged) {
  const auto edits = this->owner_->collection("edits");
  ASSERT_FALSE(this->set(edits.document("a"), {{"v", 1}}));
  ASSERT_FALSE(this->set(edits.document("b"), {{"v", 1}}));
  int aSeen = 0, bSeen = 0, bErrors = 0, listed = 0;
  auto onA = edits.document("a").addSnapshotListener(
      [&](const DocumentSnapshot* s, const DocumentDatabaseError*) { aSeen += s ? 1 : 0; });
  auto onB = edits.document("b").addSnapshotListener(
      [&](const DocumentSnapshot* s, const DocumentDatabaseError* e) {
        bSeen += s ? 1 : 0;
        bErrors += e ? 1 : 0;
      });
  auto onEdits = edits.addSnapshotListener(
      [&](const QuerySnapshot* s, const DocumentDatabaseError*) { listed += s ? 1 : 0; });
  fnd::RunLoop::main().runUntilIdle();
  ASSERT_EQ(std::vector<int>({aSeen, bSeen, listed}), std::vector<int>({1, 1, 1}));
  this->owner_->injectFailure("edits/b", DocumentErrorCode::internal);
  ASSERT_FALSE(this->set(edits.document("a"), {{"v", 2}}));
  fnd::RunLoop::main().runUntil([&] { return aSeen == 2 && listed == 2; }, 10.0);
  EXPECT_EQ(std::vector<int>({aSeen, bSeen, bErrors, listed}), std::vector<int>({2, 1, 0, 2}));
  this->owner_->clearInjectedFailures();
  ASSERT_FALSE(this->set(edits.document("b"), {{"v", 2}}));
  EXPECT_EQ(bSeen, 2);
}

TYPED_TEST(DocumentDatabaseTest, BadIdsAreRefusedNeverRewritten) {
  const auto edits = this->owner_->collection("edits");
  for (const char* id : {"", ".", "..", "a/b", "../config", "caf\xC3"}) {
    SCOPED_TRACE(id);
    const auto ref = edits.document(id);
    const auto error = this->set(ref, {{"v", 1}});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 3);
    EXPECT_NE(std::string(error->what()).find("invalid"), std::string::npos);
    EXPECT_EQ(this->errorCode(this->get(ref).error), 3);
  }
  EXPECT_EQ(this->errorCode(this->get(this->owner_->document("edits//x")).error), 3);
  EXPECT_EQ(this->errorCode(this->list(this->owner_->collection("edits/a")).error), 3);
  EXPECT_TRUE(this->list(edits).ids().empty());
  EXPECT_TRUE(this->list(this->owner_->collection("config")).ids().empty());
}

TYPED_TEST(DocumentDatabaseTest, InjectedFailuresChangeNothing) {
  const auto ref = this->owner_->document("edits/e1");
  ASSERT_FALSE(this->set(ref, {{"v", 1}}));
  this->owner_->injectFailure("edits", DocumentErrorCode::unavailable);
  EXPECT_EQ(this->errorCode(this->set(ref, {{"v", 2}})), 14);
  EXPECT_EQ(this->errorCode(this->get(ref).error), 14);
  EXPECT_EQ(this->errorCode(this->list(this->owner_->collection("edits")).error), 14);
  EXPECT_FALSE(this->set(this->owner_->document("editsOther/x"), {{"v", 1}}));
  this->owner_->clearInjectedFailures();
  EXPECT_EQ(*this->get(ref).snapshot->get("v"), FieldValue(1));
}

TYPED_TEST(DocumentDatabaseTest, ConcurrentWritersLoseNothing) {
  constexpr int kThreads = 8, kWrites = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kWrites; ++i) {
        const auto field = "t" + std::to_string(t) + "_" + std::to_string(i);
        this->owner_->document("edits/shared").setData({{field, i}}, true);
        this->owner_->collection("edits").addDocument({{"t", t}});
      }
    });
  for (auto& t : threads) t.join();
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(this->get(this->owner_->document("edits/shared")).snapshot->data()->size(),
            size_t{kThreads * kWrites});
  EXPECT_EQ(this->list(this->owner_->collection("edits")).ids().size(),
            size_t{kThreads * kWrites + 1});
}

TYPED_TEST(DocumentDatabaseTest, RestartKeepsDocumentsAndTheUser) {
  const std::string uid = this->signIn();
  ASSERT_FALSE(this->set(this->db_->document("users/" + uid), {{"first_open", 1}}));
  this->reopen();
  ASSERT_TRUE(this->auth_->currentUser());
  EXPECT_EQ(this->auth_->currentUser()->uid, uid);
  EXPECT_EQ(this->signIn(), uid);
  EXPECT_EQ(*this->get(this->owner_->document("users/" + uid)).snapshot->get("first_open"),
            FieldValue(1));
}

TYPED_TEST(DocumentDatabaseTest, MalformedDocumentsGiveClearErrorsAndStay) {
  auto raw = this->rawBackend();
  raw->transact("edits/bad", [](DocumentBackend::Transaction& tx) {
    tx.write("edits/bad", "edits", R"({"v": {"int": "twelve"}})");
  });
  ASSERT_FALSE(this->set(this->owner_->document("edits/good"), {{"v", 1}}));
  const auto read = this->get(this->owner_->document("edits/bad"));
  ASSERT_TRUE(read.error);
  EXPECT_EQ(read.error->code(), 15);
  EXPECT_NE(std::string(read.error->what()).find("twelve"), std::string::npos);
  EXPECT_EQ(this->list(this->owner_->collection("edits")).ids(), std::vector<std::string>{"good"});
  EXPECT_EQ(this->errorCode(this->set(this->owner_->document("edits/bad"), {{"w", 1}}, true)), 15);
  EXPECT_EQ(raw->read("edits/bad"), std::optional<std::string>(R"({"v": {"int": "twelve"}})"));
}

// `levels` maps nested inside one another around {"leaf": 1}.
FieldValue nestedMaps(size_t levels) {
  FieldValue value = FieldValue::Map{{"leaf", 1}};
  for (size_t i = 1; i < levels; ++i) value = FieldValue::Map{{"m", std::move(value)}};
  return value;
}

FieldValue nestedArrays(size_t levels) {
  FieldValue value = FieldValue::Array{1};
  for (size_t i = 1; i < levels; ++i) value = FieldValue::Array{std::move(value)};
  return value;
}

TYPED_TEST(DocumentDatabaseTest, WritesPastTheLimitsOrWithBadTextAreRefusedWhole) {
  const std::string uid = this->signIn();
  const std::string invalid = "caf\xC3";  // a cut UTF-8 sequence
  const std::string withNul("a\0b", 3);
  // Encoded, a string field takes its text and 8 bytes more ({"f":""}).
  const std::string fits(kMaxDocumentBytes - 8, 'x');
  struct Case {
    const char* name;
    DocumentData data;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"maps 20 deep", {{"f", nestedMaps(20)}}, false},
      {"maps 21 deep", {{"f", nestedMaps(21)}}, true},
      {"arrays 20 deep", {{"f", nestedArrays(20)}}, false},
      {"arrays 21 deep", {{"f", nestedArrays(21)}}, true},
      {"arrays in maps 21 deep", {{"f", FieldValue::Map{{"a", nestedArrays(20)}}}}, true},
      {"1 MiB exactly", {{"f", fits}}, false},
      {"a byte past 1 MiB", {{"f", fits + "x"}}, true},
      {"invalid UTF-8 value", {{"f", invalid}}, true},
      {"invalid UTF-8 key", {{invalid, 1}}, true},
      {"invalid UTF-8 in a map's key", {{"f", FieldValue::Map{{invalid, 1}}}}, true},
      {"invalid UTF-8 in an array", {{"f", FieldValue::Array{"ok", invalid}}}, true},
      {"NUL in a value", {{"f", withNul}}, true},
      {"NUL in a key", {{withNul, 1}}, true},
      {"NUL in a map's value", {{"f", FieldValue::Map{{"g", withNul}}}}, true},
  };
  // Both ways in: the app's (on the server, its checked functions) and the owner's.
  const std::vector<std::pair<const char*, DocumentReference>> refs = {
      {"app", this->db_->document("users/" + uid)},
      {"owner", this->owner_->document("edits/e1")},
  };
  for (const auto& [who, ref] : refs)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(who) + ": " + c.name);
      ASSERT_FALSE(this->set(this->owner_->document(ref.path()), {{"kept", 1}}));
      const auto error = this->set(ref, c.data);
      EXPECT_EQ(this->errorCode(error), c.refused ? std::optional<int64_t>(3) : std::nullopt)
          << (error ? error->what() : "");
      if (c.refused) {
        EXPECT_EQ(this->errorCode(this->set(ref, c.data, true)), 3);
      }
      const auto read = this->get(this->owner_->document(ref.path()));
      ASSERT_FALSE(read.error) << read.error->what();
      const DocumentData expected = c.refused ? DocumentData{{"kept", 1}} : c.data;
      EXPECT_EQ(*read.snapshot->data(), expected);
    }
  // A merge whose parts fit but whose whole does not.
  const auto ref = this->db_->document("users/" + uid);
  const std::string half(kMaxDocumentBytes / 2, 'y');
  ASSERT_FALSE(this->set(ref, {{"a", half}}));
  const auto tooLarge = this->set(ref, {{"b", half}}, true);
  EXPECT_EQ(this->errorCode(tooLarge), 3) << tooLarge->what();
  EXPECT_EQ(this->get(ref).snapshot->data()->size(), 1u);
}

TYPED_TEST(DocumentDatabaseTest, StoredDocumentsPastTheLimitsFailTheirOwnReadOnly) {
  std::string deep = R"({"f": )";
  // Deep enough to exhaust a decoder that recurses; the server's own parser stops far earlier.
  const int kLevels = DocumentDatabase::isServerLocation(this->location_) ? 1000 : 13000;
  for (int i = 0; i < kLevels; ++i) deep += R"({"map": {"m": )";
  deep += "null";
  for (int i = 0; i < kLevels; ++i) deep += "}}";
  deep += "}";
  const std::string large = R"({"f": ")" + std::string(kMaxDocumentBytes, 'x') + R"("})";
  auto raw = this->rawBackend();
  for (const auto& [path, text] : {std::pair{"edits/deep", deep}, std::pair{"edits/large", large}})
    raw->transact(path, [&](DocumentBackend::Transaction& tx) { tx.write(path, "edits", text); });
  ASSERT_FALSE(this->set(this->owner_->document("edits/good"), {{"v", 1}}));
  this->signIn();
  // The app's reads go through the rules, which see the document undecoded.
  for (const auto& db : {this->owner_, this->db_}) {
    for (const auto& [path, why] : {std::pair{"edits/deep", "nested deeper than 20 levels"},
                                    std::pair{"edits/large", "larger than 1048576 bytes"}}) {
      SCOPED_TRACE(path);
      const auto read = this->get(db->document(path));
      ASSERT_TRUE(read.error);
      EXPECT_EQ(read.error->code(), 15);
      EXPECT_NE(std::string(read.error->what()).find(why), std::string::npos) << read.error->what();
    }
    EXPECT_EQ(this->list(db->collection("edits")).ids(), std::vector<std::string>{"good"});
  }
}

// Two processes writing one SQLite file.
TEST(SQLiteDocumentDatabase, TwoProcessesLoseNothing) {
  fnd::TemporaryContainer container;
  const std::string file = (container.root() / "shared.sqlite").string();
  constexpr int kWrites = 40;
  const auto writeAll = [&](const std::string& who) {
    auto db = DocumentDatabase::open({file, nullptr, nullptr, true});
    for (int i = 0; i < kWrites; ++i)
      db->document("edits/shared").setData({{who + std::to_string(i), i}}, true);
  };
  { auto created = DocumentDatabase::open({file, nullptr, nullptr, true}); }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    writeAll("child");
    _exit(0);
  }
  writeAll("parent");
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto db = DocumentDatabase::open({file, nullptr, nullptr, true});
  std::optional<DocumentSnapshot> snapshot;
  db->document("edits/shared").getDocument([&](const auto& s, const auto&) { snapshot = s; });
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(snapshot->data()->size(), size_t{2 * kWrites});
}

TEST(SQLiteDocumentDatabase, ListenersHearWritesOfOtherProcesses) {
  fnd::TemporaryContainer container;
  const std::string file = (container.root() / "shared.sqlite").string();
  // The writer is forked before this process opens the file (an open connection must not cross
  // a fork) and writes when told through the pipe.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(go[1]);
    char byte = 0;
    const bool told = read(go[0], &byte, 1) == 1;
    if (told)
      makeSQLiteDocumentBackend(file)->transact("edits/a", [](DocumentBackend::Transaction& tx) {
        tx.write("edits/a", "edits", R"({"v": {"int": "1"}})");
      });
    _exit(told ? 0 : 1);
  }
  close(go[0]);
  auto db = DocumentDatabase::open({file, nullptr, nullptr, true});
  std::vector<size_t> counts;
  auto registration = db->collection("edits").addSnapshotListener(
      [&](const QuerySnapshot* s, const DocumentDatabaseError*) { counts.push_back(s->count()); });
  fnd::RunLoop::main().runUntilIdle();
  ASSERT_EQ(write(go[1], "w", 1), 1);
  close(go[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return counts.size() == 2; },
                                            fnd::test::kWaitBound));
  EXPECT_EQ(counts, (std::vector<size_t>{0, 1}));
}

TEST(AccessRulesFile, MalformedRulesGiveClearErrors) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"not json", "{"},
      {"not an object", "[]"},
      {"unknown section", R"({"doc": []})"},
      {"rule without match", R"({"documents": [{"read": ["anyone"]}]})"},
      {"unknown condition", R"({"documents": [{"match": "a/{b}", "read": ["everyone"]}]})"},
      {"unknown operation", R"({"documents": [{"match": "a/{b}", "erase": ["anyone"]}]})"},
      {"owner of no segment", R"({"documents": [{"match": "a/{b}", "read": ["owner:c"]}]})"},
      {"rest not last", R"({"realtime": [{"match": "a/**/b", "read": ["anyone"]}]})"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    try {
      AccessRules::parse(text, "rules.json");
      ADD_FAILURE() << "accepted";
    } catch (const AccessRulesError& e) {
      EXPECT_NE(std::string(e.what()).find("rules.json"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace svc

namespace svc {
namespace {

TEST(PostgresDocumentDatabase, ListenersSeeWritesOfOtherConnections) {
  fnd::TemporaryContainer container;
  const std::string uri = testing::PostgresCluster::shared().createDatabase();
  auto here = DocumentDatabase::open({uri, nullptr, nullptr, true});
  auto there = DocumentDatabase::open({uri, nullptr, nullptr, true});
  std::vector<size_t> counts;
  auto registration = here->collection("edits").addSnapshotListener(
      [&](const QuerySnapshot* s, const DocumentDatabaseError*) { counts.push_back(s->count()); });
  fnd::RunLoop::main().runUntilIdle();
  there->document("edits/a").setData({{"v", 1}});
  EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return counts.size() == 2; },
                                            fnd::test::kWaitBound));
  EXPECT_EQ(counts, (std::vector<size_t>{0, 1}));
}

// What a signed-in app may read and write through the service, call by call.
TEST(DocumentService, AnAppReadsAndWritesOnlyWhatTheRulesAllow) {
  fnd::TemporaryContainer container;
  const auto served =
      testing::PostgresCluster::shared().createServedService(*testing::projectRules());
  auto owner = DocumentDatabase::open({served.db.owner, nullptr, nullptr, true});
  auto auth = Auth::make(container.root() / "user.json");
  auto app = DocumentDatabase::open({served.server->url(), auth, testing::projectRules(), false});
  std::optional<Auth::User> user;
  auth->signInAnonymously([&](const auto& u, const auto&) { user = u; });
  fnd::RunLoop::main().runUntilIdle();
  ASSERT_TRUE(user);
  const std::string other = "someoneElse";
  for (const std::string& path :
       {std::string("admins/boss"), std::string("nps/n1"), "users/" + other})
    owner->document(path).setData({{"v", 1}});
  owner->document("config/catalogMeta").setData({{"v", 1}});
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(std::filesystem::status(container.root() / "user.json").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  using Caller = DocumentBackend::Caller;
  using Mode = DocumentBackend::WriteMode;
  const std::string& uid = user->uid;
  const Caller self{uid, user->secret};
  struct Case {
    const char* name;
    Caller as;
    std::function<void(DocumentBackend&)> call;
    std::optional<DocumentErrorCode> expected;
  };
  constexpr auto kDenied = DocumentErrorCode::permissionDenied;
  constexpr auto kRefused = DocumentErrorCode::unauthenticated;
  constexpr auto kInvalid = DocumentErrorCode::invalidArgument;
  const auto read = [](std::string path) { return [path](DocumentBackend& b) { b.read(path); }; };
  const auto list = [](std::string collection) {
    return [collection](DocumentBackend& b) { b.readCollection(collection); };
  };
  const auto write = [](std::string path, std::string text) {
    return [path, text](DocumentBackend& b) {
      b.writeChecked(path, path.substr(0, path.rfind('/')), text, Mode::set);
    };
  };
  const std::vector<Case> cases = {
      {"read admins", self, read("admins/boss"), kDenied},
      {"list admins", self, list("admins"), kDenied},
      {"read nps", self, read("nps/n1"), kDenied},
      {"list nps", self, list("nps"), kDenied},
      {"read another user", self, read("users/" + other), kDenied},
      {"make oneself admin", self, write("admins/" + uid, "{}"), kDenied},
      {"write the catalog", self, write("config/catalogMeta", "{}"), kDenied},
      {"as the admin, with a guessed secret", {"boss", user->secret}, read("nps/n1"), kRefused},
      {"with a wrong secret", {uid, "wrong"}, read("config/catalogMeta"), kRefused},
      {"read the revenue", self, [](DocumentBackend& b) { b.readTree({"revenue_by_day"}); },
       kDenied},
      {"write the realtime tree", self, [](DocumentBackend& b) { b.writeTreeChecked({}, "{}"); },
       kDenied},
      {"store a document past the size limit", self,
       write("exports/big", R"({"f": {"string": ")" + std::string(2000000, 'x') + R"("}})"),
       kInvalid},
      {"store a document nested too deep", self,
       write("exports/deep", R"({"f": )" + std::string(60, '[') + std::string(60, ']') + "}"),
       kInvalid},
      {"read own user", self, read("users/" + uid), std::nullopt},
      {"read the catalog", self, read("config/catalogMeta"), std::nullopt},
      {"make an export", self, write("exports/mine", R"({"n": {"int": "1"}})"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto client = makeServiceDocumentBackend(served.server->url());
    client->setCaller([as = c.as] { return std::optional<Caller>(as); });
    std::optional<DocumentErrorCode> answered;
    try {
      c.call(*client);
    } catch (const DocumentDatabaseError& e) {
      answered = e.errorCode();
    }
    EXPECT_EQ(answered, c.expected);
  }
  // The server keeps the secret's hash only.
  testing::SqlConnection asOwner(served.db.owner);
  EXPECT_EQ(asOwner.value("SELECT secret_hash = sha256(convert_to($2, 'UTF8')) AND "
                          "position(convert_to($2, 'UTF8') IN secret_hash) = 0 "
                          "FROM mirvok.users WHERE uid = $1",
                          {uid, user->secret}),
            "t");

  std::optional<DocumentSnapshot> admin;
  owner->document("admins/" + uid).getDocument([&](const auto& s, const auto&) { admin = s; });
  fnd::RunLoop::main().runUntilIdle();
  ASSERT_TRUE(admin);
  EXPECT_FALSE(admin->exists());

  // Through the API, a client whose kept secret is wrong is refused every call.
  auto kept = fnd::readJSONFile(container.root() / "user.json");
  kept["secret"] = "guessed";
  fnd::writeJSONFile(container.root() / "user.json", kept);
  auto impostorAuth = Auth::make(container.root() / "user.json");
  auto impostor =
      DocumentDatabase::open({served.server->url(), impostorAuth, testing::projectRules(), false});
  ErrorOrNone error;
  impostor->document("config/catalogMeta").getDocument([&](const auto&, const auto& e) {
    error = e;
  });
  fnd::RunLoop::main().runUntilIdle();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->errorCode(), DocumentErrorCode::unauthenticated);
}

// One app on the server, signed in, through the API.
struct ServedApp {
  ServedApp(const std::string& location, const std::filesystem::path& file)
      : auth(Auth::make(file)),
        db(DocumentDatabase::open({location, auth, testing::projectRules(), false})) {
    auth->signInAnonymously([&](const auto& u, const auto& e) {
      if (u) user = *u;
      if (e) ADD_FAILURE() << "sign-in: " << e->what();
    });
    fnd::RunLoop::main().runUntilIdle();
  }
  ErrorOrNone set(const std::string& path, DocumentData data, bool merge = false) const {
    ErrorOrNone out = DocumentDatabaseError(DocumentErrorCode::unknown, "no answer");
    db->document(path).setData(std::move(data), merge, [&](const auto& e) { out = e; });
    fnd::RunLoop::main().runUntilIdle();
    return out;
  }
  std::optional<DocumentData> get(const std::string& path) const {
    std::optional<DocumentData> out;
    db->document(path).getDocument([&](const auto& s, const auto& e) {
      if (!e && s && s->exists()) out = *s->data();
    });
    fnd::RunLoop::main().runUntilIdle();
    return out;
  }
  std::shared_ptr<Auth> auth;
  std::shared_ptr<DocumentDatabase> db;
  Auth::User user;
};

// Notices a user's listener is handed, with the time between the first and the last.
class HeardNotices {
 public:
  void add(const std::string& collection) {
    std::lock_guard lock(mutex_);
    if (names_.empty()) first_ = std::chrono::steady_clock::now();
    names_.push_back(collection);
    last_ = std::chrono::steady_clock::now();
    changed_.notify_all();
  }
  // Waits until `collection` was handed on after the first `from` names; false when it does
  // not come within `seconds`.
  bool waitFor(const std::string& collection, size_t from, int seconds) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(seconds), [&] {
      return std::find(names_.begin() + static_cast<std::ptrdiff_t>(std::min(from, names_.size())),
                       names_.end(), collection) != names_.end();
    });
  }
  std::vector<std::string> names() const {
    std::lock_guard lock(mutex_);
    return names_;
  }
  double seconds() const {
    std::lock_guard lock(mutex_);
    return std::chrono::duration<double>(last_ - first_).count();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> names_;
  std::chrono::steady_clock::time_point first_, last_;
};

TEST(PostgresDocumentDatabase, UnreachableServerFailsClearlyWithoutItsPassword) {
  try {
    DocumentDatabase::open({"postgresql://mirvok:s3cret@127.0.0.1:1/none", nullptr, nullptr, true});
    ADD_FAILURE() << "opened";
  } catch (const DocumentDatabaseError& e) {
    EXPECT_EQ(e.errorCode(), DocumentErrorCode::unavailable);
    EXPECT_NE(std::string(e.what()).find("cannot connect"), std::string::npos);
    EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
  }
}

TEST(DocumentService, AUserKeptFromAnotherEngineSignsInAnewWithTheService) {
  fnd::TemporaryContainer container;
  const auto file = container.root() / "user.json";
  const auto signIn = [](Auth& auth) {
    std::optional<Auth::User> user;
    auth.signInAnonymously([&](const auto& u, const auto&) { user = u; });
    fnd::RunLoop::main().runUntilIdle();
    return user;
  };
  auto localAuth = Auth::make(file);
  auto local = DocumentDatabase::open({(container.root() / "documents.sqlite").string(), localAuth,
                                       testing::projectRules(), false});
  const auto before = signIn(*localAuth);
  ASSERT_TRUE(before);

  const auto served =
      testing::PostgresCluster::shared().createServedService(*testing::projectRules());
  auto auth = Auth::make(file);
  auto app = DocumentDatabase::open({served.server->url(), auth, testing::projectRules(), false});
  EXPECT_FALSE(auth->currentUser());
  const auto after = signIn(*auth);
  ASSERT_TRUE(after);
  EXPECT_NE(after->uid, before->uid);
  ErrorOrNone error;
  app->document("users/" + after->uid).setData({{"v", 1}}, false, [&](const auto& e) {
    error = e;
  });
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(error) << error->what();
  // Reopened, the app keeps the user the service issued.
  EXPECT_EQ(Auth::make(file)->currentUser(), std::nullopt);
  auto again = Auth::make(file);
  auto reopened =
      DocumentDatabase::open({served.server->url(), again, testing::projectRules(), false});
  ASSERT_TRUE(again->currentUser());
  EXPECT_EQ(again->currentUser()->uid, after->uid);
  // The tools, on the database itself, still find the user the service issued.
  const auto kept = Auth::make(file)->keptUser();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->first.uid, after->uid);
  EXPECT_EQ(kept->second, DocumentDatabase::userIssuer(served.server->url()));
}

// The writer goes through a second service on the same database, as behind a load balancer.
TEST(DocumentService, ListenersSeeWritesOfOtherAppsThroughAnyService) {
  fnd::TemporaryContainer container;
  const auto served =
      testing::PostgresCluster::shared().createServedService(*testing::projectRules());
  DocumentServerOptions options;
  options.database = served.db.service;
  const auto second = DocumentServer::start(options);
  ServedApp listener(served.server->url(), container.root() / "a.json");
  ServedApp writer(second->url(), container.root() / "b.json");
  auto owner = DocumentDatabase::open({served.db.owner, nullptr, nullptr, true});
  std::vector<size_t> links;
  std::vector<size_t> edits;
  auto onLinks = listener.db->document("shortLinks/abc")
                     .addSnapshotListener([&](const DocumentSnapshot* s, const DocumentDatabaseError*) {
                       links.push_back(s && s->exists() ? 1 : 0);
                     });
  auto onEdits = listener.db->collection("edits").addSnapshotListener(
      [&](const QuerySnapshot* s, const DocumentDatabaseError*) {
        if (s) edits.push_back(s->count());
      });
  fnd::RunLoop::main().runUntilIdle();
  ASSERT_FALSE(writer.set("shortLinks/abc", {{"to", "edits/e1"}}));
  owner->document("edits/e1").setData({{"v", 1}});
  EXPECT_TRUE(fnd::RunLoop::main().runUntil(
      [&] { return !links.empty() && links.back() == 1 && !edits.empty() && edits.back() == 1; },
      fnd::test::kWaitBound));
  EXPECT_EQ(links.front(), 0u);
  EXPECT_EQ(edits.front(), 0u);
}

// A port nothing listens on.
int closedPort() {
  const auto listening = fnd::test::listenOnLoopback();
  close(listening.fd);
  return listening.port;
}

TEST(DocumentService, AnUnreachableServiceFailsClearlyWithoutTheSecret) {
  fnd::TemporaryContainer container;
  const std::string url = "http://127.0.0.1:" + std::to_string(closedPort());
  const auto file = container.root() / "user.json";
  fnd::writeJSONFile(file, {{"uid", "u1"}, {"secret", "s3cretSecret"}, {"issuer", url}});
  auto auth = Auth::make(file);
  auto app = DocumentDatabase::open({url, auth, testing::projectRules(), false});
  ASSERT_TRUE(auth->currentUser());
  ErrorOrNone error;
  app->document("users/u1").setData({{"v", 1}}, false, [&](const auto& e) { error = e; });
  fnd::RunLoop::main().runUntilIdle();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->errorCode(), DocumentErrorCode::unavailable);
  EXPECT_NE(std::string(error->what()).find(url), std::string::npos) << error->what();
  EXPECT_EQ(std::string(error->what()).find("s3cretSecret"), std::string::npos) << error->what();
}

// Each kind of location opens for its own kind of caller only.
TEST(DocumentService, LocationsOpenForTheirOwnCallersOnly) {
  struct Case {
    const char* name;
    std::string location;
    bool owner;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"an app on PostgreSQL itself", "postgresql://mirvok_app@127.0.0.1:1/mirvok", false,
       "set MIRVOK_DOCDB to its http(s):// URL"},
      {"the owner on the service", "http://127.0.0.1:1", true, "postgresql://"},
      {"a service URL with a password", "https://someone:pa55word@127.0.0.1:1/", false,
       "no user or password"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      DocumentDatabase::open({c.location, nullptr, testing::projectRules(), c.owner});
      ADD_FAILURE() << "opened";
    } catch (const DocumentDatabaseError& e) {
      EXPECT_EQ(e.errorCode(), DocumentErrorCode::invalidArgument);
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find("pa55word"), std::string::npos) << e.what();
    }
  }
}

constexpr int kLongWait = 24 * 3600;

// The client's change stream against a stand-in service that drops it at will.
TEST(DocumentServiceClient, ALostStreamIsOpenedAgainAndHandsOnEverything) {
  testing::ChangeStreamServer server;
  HeardNotices heard;
  auto client = makeServiceDocumentBackend(server.url());
  client->setCaller([] { return std::optional<DocumentBackend::Caller>({"u1", "s1"}); });
  client->setChangeHandler([&](const std::string& c) { heard.add(c); });
  ASSERT_TRUE(server.waitUntil([&] { return server.open().size() == 1; }));
  // Opened, the stream hands on "*" for what changed before.
  ASSERT_TRUE(heard.waitFor("*", 0, kLongWait));
  server.send("edits");
  ASSERT_TRUE(heard.waitFor("edits", 0, kLongWait));
  const size_t before = heard.names().size();
  server.drop();
  ASSERT_TRUE(
      server.waitUntil([&] { return server.opened().size() == 2 && server.open().size() == 1; }));
  EXPECT_TRUE(heard.waitFor("*", before, kLongWait));
  EXPECT_EQ(server.opened(), (std::vector<std::string>{"Bearer u1:s1", "Bearer u1:s1"}));
  const size_t after = heard.names().size();
  server.send("config");
  EXPECT_TRUE(heard.waitFor("config", after, kLongWait));
}

// A document listener and the dashboard's realtime observer, on an app of a stand-in service:
// a read answered 503 leaves them listening, and the next notice reads again (no retry comes:
// the clock stands still).
TEST(DocumentServiceClient, ObserversOutliveA503AndReadAgainAtTheNextNotice) {
  struct Case {
    const char* name;
    const char* route;  // what the observer reads
    std::function<std::string(int)> body;
  };
  const Case cases[] = {
      {"a document listener", service::kDocument,
       [](int v) { return "{\"v\":{\"double\":" + std::to_string(v) + ".5}}"; }},
      {"a realtime observer", service::kTree,
       [](int v) {
         return "{\"revenue_by_day\":{\"d\":{\"total\":" + std::to_string(v) + ".5}}}";
       }},
  };
  fnd::ScopedClock still(fnd::ManualClock::make());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ChangeStreamServer server;
    server.answer(service::kSignUp, 200, R"({"uid":"u1","secret":"s1"})");
    // Every document is there, admins/u1 too: the app asks for it before a realtime read.
    server.answer(service::kDocument, 200, "{}");
    server.answer(c.route, 200, c.body(1));
    fnd::TemporaryContainer home;
    auto auth = Auth::make(home.root() / "user.json");
    auto db = DocumentDatabase::open({server.url(), auth, testing::projectRules(), false});
    auto realtime = RealtimeDatabase::make(db);
    bool signedIn = false;
    auth->signInAnonymously([&](const auto& user, const auto&) { signedIn = user.has_value(); });
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return signedIn; }, fnd::test::kWaitBound));

    std::vector<double> seen;
    std::vector<std::string> errors;
    const auto saw = [&](const FieldValue* v) {
      if (const auto* d = v ? v->as<double>() : nullptr) seen.push_back(*d);
    };
    std::shared_ptr<void> observing;
    if (c.route == std::string(service::kDocument))
      observing = db->document("revenue/d").addSnapshotListener(
          [&](const DocumentSnapshot* s, const DocumentDatabaseError* e) {
            if (e) errors.push_back(e->what());
            if (s) saw(s->get("v"));
          });
    else
      observing = realtime->reference().child("revenue_by_day/d/total").observeValue(
          [&](const fnd::Json* v, const DocumentDatabaseError* e) {
            if (e) errors.push_back(e->what());
            if (v && v->is_number()) seen.push_back(v->get<double>());
          });
    const auto until = [&](const std::function<bool()>& done) {
      return fnd::RunLoop::main().runUntil([&] { return done() || !errors.empty(); },
                                           fnd::test::kWaitBound);
    };
    ASSERT_TRUE(until([&] { return !seen.empty(); }));

    server.answer(c.route, 503, R"({"code":"unavailable","message":"the service is busy"})");
    const int before = server.asked(c.route);
    server.send("*");
    ASSERT_TRUE(until([&] { return server.asked(c.route) > before; }));
    fnd::RunLoop::main().runUntilIdle();
    EXPECT_EQ(errors, std::vector<std::string>{});

    server.answer(c.route, 200, c.body(2));
    server.send("*");
    EXPECT_TRUE(until([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(errors, std::vector<std::string>{});
  }
}

TEST(DocumentServiceClient, ANewUserRestartsTheStreamWithItsCredentials) {
  testing::ChangeStreamServer server;
  HeardNotices heard;
  std::mutex mutex;
  std::optional<DocumentBackend::Caller> who = DocumentBackend::Caller{"u1", "s1"};
  auto client = makeServiceDocumentBackend(server.url());
  client->setCaller([&] {
    std::lock_guard lock(mutex);
    return who;
  });
  client->setChangeHandler([&](const std::string& c) { heard.add(c); });
  const auto openAs = [&](std::vector<std::string> expected) {
    return server.waitUntil([&] { return server.open() == expected; });
  };
  ASSERT_TRUE(openAs({"Bearer u1:s1"}));
  ASSERT_TRUE(heard.waitFor("*", 0, kLongWait));
  const size_t before = heard.names().size();
  {
    std::lock_guard lock(mutex);
    who = DocumentBackend::Caller{"u2", "s2"};
  }
  ASSERT_TRUE(openAs({"Bearer u2:s2"}));
  EXPECT_TRUE(heard.waitFor("*", before, kLongWait));
  {
    std::lock_guard lock(mutex);
    who.reset();
  }
  // Signed out, no stream stays open.
  EXPECT_TRUE(openAs({}));
  EXPECT_EQ(server.opened(), (std::vector<std::string>{"Bearer u1:s1", "Bearer u2:s2"}));
}

}  // namespace
}  // namespace svc
