/*
 * Runs the catalog store against a SQLite document database, and checks what a sync fetches,
 * keeps, writes and logs. Tests seed documents through the owner's connection, while the store
 * reads through its own, so data reaches it only by a sync. A sync finishes on the main run loop
 * and its snapshot is written on the disk queue, so both have to be drained before anything is
 * asserted. A second store on the same file stands for a restarted app.
 */
#include "catalog/EditsCatalogStore.h"

#include <gtest/gtest.h>

#include "platform/docdb/testdata/DatabaseFixture.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"

namespace mirvok {
namespace {

using svc::DocumentData;
using svc::FieldValue;
using svc::Timestamp;

class EditsCatalogStoreTest : public svc::testing::DatabaseFixture<svc::testing::SQLiteEngine> {
 protected:
  void SetUp() override {
    DatabaseFixture::SetUp();
    file_ = container_.root() / "catalog-v5.json";
  }

  // The provider returns null when `online` is false, which is how a test gets a device without a
  // database. The file is the same for both, so an offline store still sees what an online one
  // wrote.
  std::shared_ptr<EditsCatalogStore> makeStore(bool online = true) {
    auto db = db_;
    return EditsCatalogStore::make(file_, [db, online]() { return online ? db : nullptr; });
  }

  void put(const std::string& path, DocumentData data) {
    EXPECT_FALSE(set(owner_->document(path), std::move(data)));
  }

  // Dates are whole seconds since 1970; a fraction is cut off by the cast. Without `created` the
  // field is left out of the document instead of being set to zero.
  static DocumentData edit(const std::string& name, const std::string& media, double updated,
                           FieldValue::Array style = {}, std::optional<double> created = {}) {
    DocumentData d{{"name", name},
                   {"media", media},
                   {"editParams", "gra=0.2"},
                   {"tags", FieldValue::Map{{"style", std::move(style)}}},
                   {"updatedAt", Timestamp{static_cast<int64_t>(updated), 0}}};
    if (created) d["createdAt"] = Timestamp{static_cast<int64_t>(*created), 0};
    return d;
  }

  void seedCatalog() {
    // Each stamp has its own nanoseconds, so a mixed-up field shows: the seconds and nanoseconds
    // 10 and 1 are kept as "10.1", and the others as "10.2" and "10.3".
    put("config/catalogMeta", {{"editsUpdatedAt", Timestamp{10, 1}},
                               {"curationsUpdatedAt", Timestamp{10, 2}},
                               {"tagsUpdatedAt", Timestamp{10, 3}},
                               {"saveCounts", FieldValue::Map{{"b", 40}}}});
    put("edits/a", edit("alpha", "photo", 100, {"warm"}, 5));
    put("edits/b", edit("Beta", "photo", 200, {"warm"}, 9));
    put("edits/v", edit("Vid", "video", 150));
    // Has the newest date of all edits, 300, but no media. Since it is dropped, the edits sync
    // date must end at 200, the date of `b`.
    put("edits/broken", {{"name", "no media"}, {"updatedAt", Timestamp{300, 0}}});
    // The second section names a video edit and an unknown id, so nothing in it is usable for
    // photo. The third has a blank title but usable edits.
    put("curations/tab",
        {{"title", "Tab"},
         {"media", "photo"},
         {"type", "tab"},
         {"sections",
          FieldValue::Array{
              FieldValue::Map{{"title", " First\t"}, {"editIds", FieldValue::Array{"a"}}},
              FieldValue::Map{{"title", "gone"}, {"editIds", FieldValue::Array{"v", "zz"}}},
              FieldValue::Map{{"title", "   "}, {"editIds", FieldValue::Array{"b", "a"}}}}},
         {"updatedAt", Timestamp{100, 0}}});
    // Holds no edit ids: its edits are found through the tag, which both `a` and `b` carry.
    put("curations/warm", {{"title", "Warm"},
                           {"media", "photo"},
                           {"type", "row"},
                           {"sourceTag", "style:warm"},
                           {"sortOrder", 1},
                           {"updatedAt", Timestamp{100, 0}}});
    put("config/editTags-photo",
        {{"facets", FieldValue::Array{
                        FieldValue::Map{{"key", "style"},
                                        {"options", FieldValue::Array{FieldValue::Map{
                                                        {"key", "warm"}, {"label", "Warm"}}}}}}}});
  }

  // The order matters: the run loop first delivers the results that lead to a snapshot write, then
  // the empty block waits behind that write on the serial disk queue. Without it a test could look
  // for the file too early.
  void sync(EditsCatalogStore& store) {
    store.sync();
    fnd::RunLoop::main().runUntilIdle();
    EditsCatalogStore::diskQueue()->sync([] {});
  }

  static std::vector<std::string> idsOf(const std::vector<CatalogEdit>& edits) {
    std::vector<std::string> out;
    for (const auto& e : edits) out.push_back(e.id);
    return out;
  }

  std::filesystem::path file_;
};

TEST_F(EditsCatalogStoreTest, SyncFetchesEverythingWritesTheSnapshotAndARestartLoadsIt) {
  seedCatalog();
  auto store = makeStore();
  sync(*store);
  EXPECT_FALSE(store->isSyncing());
  EXPECT_FALSE(store->lastSyncFailed());
  EXPECT_EQ(store->edits().size(), 3u);  // the broken document is dropped
  EXPECT_EQ(store->edits().at("b").saveCount, 40);
  EXPECT_EQ(store->lastEditsSync(), (Timestamp{200, 0}.dateValue()));
  EXPECT_EQ(store->metaStamps(), (MetaStamps{"10.1", "10.2", "10.3"}));
  ASSERT_TRUE(fnd::FileManager::fileExists(file_));
  const std::string text = fnd::readString(file_);
  // The keys are compared by position in the text, so the order in which they are written is part
  // of what is checked.
  EXPECT_LT(text.find("\"lastSync\""), text.find("\"lastCurationsSync\""));
  EXPECT_LT(text.find("\"tagFacets\""), text.find("\"metaStamps\""));

  // A restarted process sees the catalog before any network.
  auto restarted = makeStore(false);
  EXPECT_EQ(restarted->edits(), store->edits());
  EXPECT_EQ(restarted->curations(), store->curations());
  EXPECT_EQ(restarted->tagFacetsByMedia(), store->tagFacetsByMedia());
  EXPECT_EQ(restarted->metaStamps(), store->metaStamps());
  EXPECT_EQ(restarted->lastCurationsSync(), store->lastCurationsSync());
  EXPECT_EQ(idsOf(restarted->activeEdits(EditMedia::photo)), (std::vector<std::string>{"a", "b"}));
}

TEST_F(EditsCatalogStoreTest, EqualStampsQueryAndWriteNothing) {
  seedCatalog();
  auto store = makeStore();
  sync(*store);
  // With the file gone, its absence after the next sync proves that nothing was written.
  fnd::FileManager::removeItem(file_);
  // Changed without a new stamp: not fetched.
  put("edits/a", edit("Renamed", "photo", 500));
  sync(*store);
  EXPECT_FALSE(store->lastSyncFailed());
  EXPECT_EQ(store->edits().at("a").name, "alpha");
  EXPECT_FALSE(fnd::FileManager::fileExists(file_));
  ASSERT_TRUE(store->lastSyncAttempt());
}

TEST_F(EditsCatalogStoreTest, AFailingReadMergesNothingAndTheSyncDateNeverGoesBack) {
  seedCatalog();
  auto store = makeStore();
  owner_->injectFailure("config/editTags-video", svc::DocumentErrorCode::unavailable);
  db_->injectFailure("config/editTags-video", svc::DocumentErrorCode::unavailable);
  {
    fnd::LogCapture log;
    sync(*store);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("EditsCatalog: editTags-video sync failed: ", 0), 0u);
  }
  EXPECT_TRUE(store->lastSyncFailed());
  EXPECT_TRUE(store->edits().empty());
  // The stamps must stay empty after a failure. Had they been stored, the next sync would find
  // them equal and skip the data it never merged.
  EXPECT_EQ(store->metaStamps(), MetaStamps{});
  // Save counts applied before the fetch stay.
  EXPECT_EQ(store->saveCounts().at("b"), 40);

  db_->clearInjectedFailures();
  sync(*store);
  EXPECT_FALSE(store->lastSyncFailed());
  EXPECT_EQ(store->edits().size(), 3u);

  // Older records (clock skew of the data) do not move the sync date back.
  put("config/catalogMeta", {{"editsUpdatedAt", Timestamp{11, 0}}});
  put("edits/old", edit("Old", "photo", 50));
  sync(*store);
  EXPECT_EQ(store->lastEditsSync(), (Timestamp{200, 0}.dateValue()));
}

TEST_F(EditsCatalogStoreTest, OfflineFirstLaunchGivesEmptyQueries) {
  auto store = makeStore(false);
  fnd::LogCapture log;
  // A missing database counts as a failed sync, not as an empty catalog: one line is logged, the
  // failure flag is set, the syncing flag is cleared again and no snapshot is written.
  sync(*store);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].rfind("EditsCatalog: catalogMeta sync failed: ", 0), 0u);
  EXPECT_TRUE(store->lastSyncFailed());
  EXPECT_FALSE(store->isSyncing());
  EXPECT_TRUE(store->activeEdits(EditMedia::photo).empty());
  EXPECT_TRUE(store->exploreCurations(EditMedia::photo).empty());
  EXPECT_TRUE(store->tabCurations(EditMedia::video).empty());
  EXPECT_FALSE(fnd::FileManager::fileExists(file_));
}

TEST_F(EditsCatalogStoreTest, NoMetaDocumentFetchesAllAndKeepsStamps) {
  seedCatalog();
  EXPECT_FALSE(remove(owner_->document("config/catalogMeta")));
  auto store = makeStore();
  sync(*store);
  EXPECT_FALSE(store->lastSyncFailed());
  EXPECT_EQ(store->edits().size(), 3u);
  // With no stamps to compare, everything is fetched, and there is nothing to remember for the
  // next comparison.
  EXPECT_EQ(store->metaStamps(), MetaStamps{});
  EXPECT_TRUE(store->saveCounts().empty());
  // The missing video tags document gives an empty list.
  EXPECT_TRUE(store->tagFacetsByMedia().at(EditMedia::video).empty());
}

TEST_F(EditsCatalogStoreTest, QueriesSectionsSortsAndTags) {
  seedCatalog();
  // Only the first key resolves. The second names a facet that does not exist, the third an option
  // that its facet lacks, so one tag is left.
  put("curations/tags", {{"title", "Tags"},
                         {"media", "photo"},
                         {"type", "tags"},
                         {"tagKeys", FieldValue::Array{"style:warm", "nofacet:x", "style:none"}},
                         {"updatedAt", Timestamp{100, 0}}});
  // None of its keys resolves, so it has nothing to show and must be missing from the explore list
  // below.
  put("curations/ghosts", {{"title", "Ghosts"},
                           {"media", "photo"},
                           {"type", "tags"},
                           {"tagKeys", FieldValue::Array{"mood:x"}},
                           {"updatedAt", Timestamp{100, 0}}});
  // Lists `a` twice to show that sorting keeps repeats. By saves `b` comes first with 40, and `a`
  // has no count, which gives b, a, a.
  put("curations/saved", {{"title", "Saved"},
                          {"media", "photo"},
                          {"type", "row"},
                          {"editSort", "mostSaved"},
                          {"sortOrder", 2},
                          {"editIds", FieldValue::Array{"a", "b", "a"}},
                          {"updatedAt", Timestamp{100, 0}}});
  put("curations/photo-home-feature", {{"title", "Hidden"},
                                       {"media", "photo"},
                                       {"editIds", FieldValue::Array{"a"}},
                                       {"updatedAt", Timestamp{100, 0}}});
  auto store = makeStore();
  sync(*store);

  const auto sections = store->tabSections("tab", EditMedia::photo);
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].id, "tab-0");
  EXPECT_EQ(sections[0].title, "First");
  // The id keeps the section's position in the document. The dropped section at index 1 leaves a
  // gap, so the third is still "tab-2".
  EXPECT_EQ(sections[1].id, "tab-2");
  EXPECT_EQ(sections[1].title, std::nullopt);
  EXPECT_EQ(idsOf(sections[1].edits), (std::vector<std::string>{"b", "a"}));
  EXPECT_TRUE(store->tabSections("tab", EditMedia::video).empty());

  // A source tag without an edit sort: newest first.
  EXPECT_EQ(idsOf(store->editsForCuration("warm", EditMedia::photo)),
            (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(idsOf(store->editsForCuration("saved", EditMedia::photo)),
            (std::vector<std::string>{"b", "a", "a"}));

  std::vector<std::string> explore;
  for (const auto& c : store->exploreCurations(EditMedia::photo)) explore.push_back(c.id);
  // The curation without a sort order comes before those with 1 and 2. The tab curation is not
  // listed here.
  EXPECT_EQ(explore, (std::vector<std::string>{"tags", "warm", "saved"}));
  const auto tags = store->cachedEditsForCuration("tags", EditMedia::photo);
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0].label, "Warm");
  EXPECT_EQ(store->rowCurations(EditMedia::photo).size(), 2u);
  EXPECT_EQ(store->tabCurations(EditMedia::photo).size(), 1u);
  for (const auto& c : store->activeCurations(EditMedia::photo))
    EXPECT_NE(c.id, "photo-home-feature");

  // A sync that switches an edit off empties every cache; the next call recomputes.
  EXPECT_FALSE(store->lookups().curationEdits.empty());
  put("config/catalogMeta", {{"editsUpdatedAt", Timestamp{12, 0}}});
  // Dated 300, past the sync date of 200, so an incremental query for newer records finds it.
  auto off = edit("Beta", "photo", 300, {"warm"}, 9);
  off["isActive"] = false;
  put("edits/b", off);
  sync(*store);
  EXPECT_TRUE(store->lookups().curationEdits.empty());
  EXPECT_EQ(idsOf(store->editsForCuration("warm", EditMedia::photo)),
            (std::vector<std::string>{"a"}));
  // An edit that is switched off stays in the map; the queries are what leave it out.
  EXPECT_EQ(store->edits().count("b"), 1u);
}

TEST_F(EditsCatalogStoreTest, AnUnreadableSnapshotLeavesTheStoreEmpty) {
  // Valid JSON with a date but without the other keys. The date must not be taken over either: a
  // sync date without its edits would make later syncs skip older records.
  fnd::writeAtomically(file_, std::string("{\"lastSync\": 1}"));
  auto store = makeStore(false);
  EXPECT_TRUE(store->edits().empty());
  EXPECT_EQ(store->lastEditsSync(), fnd::Date::fromTimeIntervalSince1970(0));
}

}  // namespace
}  // namespace mirvok
