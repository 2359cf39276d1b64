/*
 * Checks that using a catalog edit writes one document per user, edit and UTC day, and that the
 * user defaults remember what was written today. Two handles share one database file: client_
 * writes as the signed-in user under the access rules, and owner_ reads back what arrived. Results
 * come through the main run loop, so it has to be drained after a sign-in, a write or a read.
 * openClient() has to run again whenever auth_ is replaced.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "collections/SavedEditsStore.h"
#include "collections/testdata/SavedEditsFixture.h"
#include "platform/docdb/AccessRules.h"
#include "platform/docdb/Auth.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace mirvok {
namespace {

// 2026-01-01 00:00 UTC.
constexpr int64_t kNewYear = 20454;

class SavedEditsRecordingTest : public test::SavedEditsFixture {
 protected:
  void SetUp() override {
    SavedEditsFixture::SetUp();
    file_ = (home_.root() / "docs.sqlite").string();
    auth_ = svc::Auth::make(home_.root() / "user.json");
    // The sign-in completes on the run loop, so the drain on the next line has to come before
    // anything that needs a current user, such as uid().
    auth_->signInAnonymously([](const auto&, const auto&) {});
    fnd::RunLoop::main().runUntilIdle();
    openClient();
    // No sign-in and no rules are passed here, so the reads do not depend on who the client is.
    owner_ = svc::DocumentDatabase::open({file_, nullptr, nullptr, true});
  }

  // The database is handed auth_ when it opens, so a replaced auth_ needs a new client. The
  // store's callbacks read auth_ and client_ at each call and capture `this`.
  void openClient() {
    client_ = svc::DocumentDatabase::open(
        {file_, auth_,
         std::make_shared<const svc::AccessRules>(svc::AccessRules::load(
             std::string(MIRVOK_SOURCE_DIR) + "/resources/services/access-rules.json")),
         false});
    store_ = makeStore({nullptr, nullptr, [this] { return auth_; }, [this] { return client_; }});
  }

  void record(const std::string& id) {
    store_->recordCatalogEditSave(id);
    fnd::RunLoop::main().runUntilIdle();
  }

  // Document id → its fields, as the owner reads them.
  std::map<std::string, svc::DocumentData> documents() {
    // The callback fills this local by reference, so the run loop must be drained before the
    // function returns.
    std::map<std::string, svc::DocumentData> out;
    owner_->collection("editSaves").getDocuments([&](const auto& snapshot, const auto&) {
      if (snapshot)
        for (const auto& d : snapshot->documents) out[d.documentID()] = *d.data();
    });
    fnd::RunLoop::main().runUntilIdle();
    return out;
  }

  // Needs a signed-in user; currentUser() is dereferenced without a check.
  std::string uid() const { return auth_->currentUser()->uid; }

  std::string file_;
  std::shared_ptr<svc::Auth> auth_;
  std::shared_ptr<svc::DocumentDatabase> client_, owner_;
  std::shared_ptr<SavedEditsStore> store_;
};

TEST_F(SavedEditsRecordingTest, OneDocumentPerUserEditAndDay) {
  fnd::UserDefaults::standard()->set("savedEditsRecordedCatalogSaves", true);
  record("e9");
  // The second e9 on the same day adds nothing, so three calls leave two documents. The id is made
  // of user, edit and day, joined by underscores.
  record("e9");
  record("e10");
  const auto docs = documents();
  ASSERT_EQ(docs.size(), 2u);
  const std::string id = uid() + "_e9_" + std::to_string(kNewYear);
  ASSERT_TRUE(docs.count(id));
  const auto& fields = docs.at(id);
  EXPECT_EQ(fields.at("uid"), svc::FieldValue(uid()));
  EXPECT_EQ(fields.at("editId"), svc::FieldValue("e9"));
  EXPECT_EQ(fields.at("day"), svc::FieldValue(kNewYear));
  EXPECT_TRUE(fields.at("createdAt").as<svc::Timestamp>());
  EXPECT_EQ(store_->editIDsRecordedToday(kNewYear), (std::set<std::string>{"e10", "e9"}));
  // The key set at the start is gone after a recording. The signed-out test below shows that it
  // stays when nothing is recorded.
  EXPECT_FALSE(fnd::UserDefaults::standard()->object("savedEditsRecordedCatalogSaves"));
}

TEST_F(SavedEditsRecordingTest, ANewUTCDayWritesAgainAndForgetsTheOldDay) {
  clock_->advance(86400 - 1);  // 23:59:59 UTC
  record("e1");
  record("e2");
  // Two seconds on from 23:59:59 is 00:00:01 of the next UTC day, so e1 is due again. That makes
  // three documents: e1 and e2 for the old day and e1 for the new one.
  clock_->advance(2);
  record("e1");
  const auto docs = documents();
  EXPECT_TRUE(docs.count(uid() + "_e1_" + std::to_string(kNewYear)));
  EXPECT_TRUE(docs.count(uid() + "_e1_" + std::to_string(kNewYear + 1)));
  EXPECT_EQ(docs.size(), 3u);
  EXPECT_EQ(store_->editIDsRecordedToday(kNewYear + 1), (std::set<std::string>{"e1"}));
  // The memory holds a single day, and the first recording of a new day replaces it.
  EXPECT_TRUE(store_->editIDsRecordedToday(kNewYear).empty());
}

TEST_F(SavedEditsRecordingTest, SignedOutNothingIsWrittenOrRemembered) {
  fnd::UserDefaults::standard()->set("savedEditsRecordedCatalogSaves", true);
  auth_->signOut();
  record("e1");
  EXPECT_TRUE(documents().empty());
  // An id remembered here would be skipped after a sign-in on the same day, though it was never
  // written.
  EXPECT_FALSE(fnd::UserDefaults::standard()->object("editUsesRecordedToday"));
  EXPECT_TRUE(fnd::UserDefaults::standard()->object("savedEditsRecordedCatalogSaves"));
}

TEST_F(SavedEditsRecordingTest, AFailedWriteIsRetriedButARefusalCountsAsWritten) {
  struct Case {
    svc::DocumentErrorCode code;
    bool remembered;
  };
  // An unavailable database may answer later, so the id is not remembered and the second record()
  // writes it. A refusal would only be repeated, so the id counts as done and the second call adds
  // nothing.
  for (const Case& c : {Case{svc::DocumentErrorCode::unavailable, false},
                        Case{svc::DocumentErrorCode::permissionDenied, true}}) {
    SCOPED_TRACE(int(c.code));
    fnd::UserDefaults::standard()->removeObject("editUsesRecordedToday");
    // The document written in the first case stays, so each case compares with its own starting
    // count.
    const size_t before = documents().size();
    client_->injectFailure("editSaves", c.code);
    fnd::LogCapture log;
    record("e1");
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("SavedEditsStore: editSaves write failed: ", 0), 0u);
    EXPECT_EQ(store_->editIDsRecordedToday(kNewYear).count("e1") > 0, c.remembered);
    client_->clearInjectedFailures();
    record("e1");
    EXPECT_EQ(documents().size(), before + (c.remembered ? 0 : 1));
  }
}

TEST_F(SavedEditsRecordingTest, IdsThatAreNotPlainAreRefused) {
  // The id becomes part of a document path, in which a slash separates segments. Each of these is
  // turned down with one log line, before anything is written or remembered.
  for (const std::string id : {"", "a/b", "x y", "e1_..", "é"}) {
    SCOPED_TRACE(id);
    fnd::LogCapture log;
    record(id);
    EXPECT_EQ(log.lines().size(), 1u);
  }
  EXPECT_TRUE(documents().empty());
  EXPECT_FALSE(fnd::UserDefaults::standard()->object("editUsesRecordedToday"));

  // A user id from a tampered sign-in file.
  {
    std::ofstream(home_.root() / "odd.json") << R"({"uid": "../admins/x"})";
  }
  // The user id is part of the document id as well, so it has to pass too; here a plain edit id
  // does not help.
  auth_ = svc::Auth::make(home_.root() / "odd.json");
  openClient();
  record("e1");
  EXPECT_TRUE(documents().empty());
  for (const std::string id : {"e1", "A-b_9"}) EXPECT_TRUE(SavedEditsStore::isValidRecordID(id));
}

TEST_F(SavedEditsRecordingTest, StoredMemoryOfAnotherShapeCountsAsNothing) {
  using Dict = fnd::PropertyListValue::Dictionary;
  // Each dictionary has one field of the wrong type: the day as text, the ids as a single string,
  // the ids as numbers. The last value is no dictionary at all.
  const std::vector<fnd::PropertyListValue> stored = {
      Dict{{"day", fnd::PropertyListValue("20454")},
           {"editIds", fnd::PropertyListValue(std::vector<std::string>{"e1"})}},
      Dict{{"day", fnd::PropertyListValue(kNewYear)}, {"editIds", fnd::PropertyListValue("e1")}},
      Dict{{"day", fnd::PropertyListValue(kNewYear)},
           {"editIds", fnd::PropertyListValue(fnd::PropertyListValue::Array{1, 2})}},
      fnd::PropertyListValue("junk"),
  };
  for (const auto& value : stored) {
    fnd::UserDefaults::standard()->set("editUsesRecordedToday", value);
    EXPECT_TRUE(store_->editIDsRecordedToday(kNewYear).empty());
  }
  // A day stored as a floating-point number is still accepted when its value matches.
  fnd::UserDefaults::standard()->set(
      "editUsesRecordedToday",
      Dict{{"day", fnd::PropertyListValue(double(kNewYear))},
           {"editIds", fnd::PropertyListValue(std::vector<std::string>{"e1"})}});
  EXPECT_EQ(store_->editIDsRecordedToday(kNewYear), (std::set<std::string>{"e1"}));
}

TEST_F(SavedEditsRecordingTest, ApplyRecordsOnlyANewCatalogCopy) {
  SaveEditRequest request;
  request.name = "Soft Fade";
  request.catalogID = "cat7";
  request.create = [this] {
    return store_->createCatalogPreset(PresetParams(), "Soft Fade", "cat7", EditMedia::photo);
  };
  EXPECT_EQ(store_->apply(request, true, {}).kind, SavedEditsStore::Outcome::Kind::saved);
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(documents().size(), 1u);
  // The same catalog edit again, now saved: not recorded by apply.
  fnd::UserDefaults::standard()->removeObject("editUsesRecordedToday");
  // Both the memory and the document are cleared, so only apply() itself can account for the empty
  // result: a remembered id would hide a second recording, and the old document would still be
  // listed.
  owner_->document("editSaves/" + uid() + "_cat7_" + std::to_string(kNewYear)).deleteDocument();
  fnd::RunLoop::main().runUntilIdle();
  // With the id of a live edit in the request, apply() keeps that edit instead of creating one,
  // and only a newly created catalog copy is recorded.
  request.objectID = store_->savedObjectID("cat7", EditMedia::photo);
  ASSERT_TRUE(request.objectID);
  EXPECT_EQ(store_->apply(request, true, {}).kind, SavedEditsStore::Outcome::Kind::saved);
  EXPECT_TRUE(documents().empty());
}

}  // namespace
}  // namespace mirvok
