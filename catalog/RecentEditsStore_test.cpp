/*
 * Checks the recents lists against a real store, user defaults in a temporary container and a
 * catalog loaded from a snapshot file. putEdit rewrites that file and replaces catalog_, so a test
 * can change an edit while store_ keeps its ids. The saved-edits double installed in SetUp
 * resolves a single URI and logs reported uses; the tests read the store's lists, the resolved
 * items and that log.
 */
#include "catalog/RecentEditsStore.h"

#include <gtest/gtest.h>

#include "catalog/EditsCatalogStore.h"
#include "catalog/SavedEditsStoring.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"

namespace mirvok {
namespace {

// Saved edits as a test sees them: one known URI, and the uses it was told of.
class RecordingSavedEdits : public SavedEditsStoring {
 public:
  std::optional<LightweightPreset> lightweightPreset(const std::string& uri, EditMedia) override {
    if (uri != known) return std::nullopt;
    return LightweightPreset{"Mine", nullptr, {}, std::nullopt, std::nullopt};
  }
  void recordCatalogEditSave(const std::string& id) override { uses.push_back(id); }
  std::string known = "x-coredata://s/KivPreset/p1";
  std::vector<std::string> uses;
};

class RecentEditsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { SavedEditsStoring::install(saved_); }
  // Null puts the do-nothing default back, so the double is not left installed for later tests.
  void TearDown() override { SavedEditsStoring::install(nullptr); }

  // Adds or overwrites one edit and keeps the others: the current edits are copied, written out
  // together as a snapshot and loaded into a new store. References into the old catalog_ must not
  // be held across a call.
  void putEdit(const std::string& id, EditMedia media, bool active = true) {
    auto edits = catalog_->edits();
    CatalogEdit e;
    e.id = id;
    e.name = id;
    e.media = media;
    e.isActive = active;
    e.editParams = "gra=0.5";
    edits[id] = e;
    // The store is filled the way a snapshot load fills it.
    CatalogSnapshot s;
    for (auto& [k, v] : edits) s.edits.push_back(v);
    fnd::writeAtomically(container_.root() / "c.json", s.encode());
    catalog_ = EditsCatalogStore::make(container_.root() / "c.json", nullptr);
  }

  // Passes catalog_ as it is at the call, so the result follows the latest putEdit.
  std::vector<std::string> itemIDs(EditMedia media) {
    std::vector<std::string> out;
    for (const auto& i : store_.items(media, *catalog_)) out.push_back(RecentEditsStore::itemID(i));
    return out;
  }

  // Members are initialised in this order: the container comes first because the paths below use
  // its root, and defaults_ comes before store_, which reads it when built.
  fnd::TemporaryContainer container_;
  std::shared_ptr<fnd::UserDefaults> defaults_ =
      std::make_shared<fnd::UserDefaults>(container_.root() / "defaults.json");
  RecentEditsStore store_{defaults_};
  std::shared_ptr<EditsCatalogStore> catalog_ =
      EditsCatalogStore::make(container_.root() / "c.json", nullptr);
  std::shared_ptr<RecordingSavedEdits> saved_ = std::make_shared<RecordingSavedEdits>();
};

TEST_F(RecentEditsStoreTest, ListsKeepTenMostRecentFirstPerMedia) {
  store_.record("a", EditMedia::photo);
  store_.record("b", EditMedia::photo);
  store_.record("a", EditMedia::photo);
  EXPECT_EQ(store_.ids(EditMedia::photo), (std::vector<std::string>{"a", "b"}));
  // Ten new ids push out both a and b: n9 ends up first and n0 last.
  for (int i = 0; i < 10; ++i) store_.record("n" + std::to_string(i), EditMedia::photo);
  const auto ids = store_.ids(EditMedia::photo);
  ASSERT_EQ(ids.size(), 10u);
  EXPECT_EQ(ids.front(), "n9");
  EXPECT_EQ(ids.back(), "n0");
  store_.record("v", EditMedia::video);
  EXPECT_EQ(store_.ids(EditMedia::photo), ids);
  EXPECT_EQ(defaults_->stringArray("recentlyUsedEdits.video"), (std::vector<std::string>{"v"}));
  // A new process reads them back.
  RecentEditsStore again(defaults_);
  EXPECT_EQ(again.ids(EditMedia::photo), ids);
  store_.remove("n9", EditMedia::photo);
  // An unknown id changes nothing, so only n9 goes and 10 ids become 9.
  store_.remove("missing", EditMedia::photo);
  EXPECT_EQ(store_.ids(EditMedia::photo).size(), 9u);
}

TEST_F(RecentEditsStoreTest, ItemsResolveWhatExistsAndKeepTheRestStored) {
  putEdit("a", EditMedia::photo);
  putEdit("v", EditMedia::video);
  store_.record("a", EditMedia::photo);
  store_.record("v", EditMedia::photo);  // another media: not shown
  store_.record("saved:x-coredata://s/KivPreset/p1", EditMedia::photo);
  store_.record("saved:x-coredata://s/KivPreset/p9", EditMedia::photo);  // deleted
  // Four ids are stored but two resolve: p9 is unknown to the double and v is a video edit.
  EXPECT_EQ(itemIDs(EditMedia::photo),
            (std::vector<std::string>{"saved:x-coredata://s/KivPreset/p1", "a"}));
  putEdit("a", EditMedia::photo, false);
  EXPECT_EQ(itemIDs(EditMedia::photo),
            (std::vector<std::string>{"saved:x-coredata://s/KivPreset/p1"}));
  // Nothing is recorded again; the id kept in the list resolves once the edit is active.
  putEdit("a", EditMedia::photo, true);
  EXPECT_EQ(itemIDs(EditMedia::photo).back(), "a");
  EXPECT_EQ(store_.ids(EditMedia::photo).size(), 4u);
}

TEST_F(RecentEditsStoreTest, RecordAppliedOnlyForAnUnchangedCatalogEdit) {
  putEdit("a", EditMedia::photo);
  auto presetFor = [](const CatalogEdit& e) {
    LightweightPreset p{e.name, nullptr, {}, std::nullopt, e.id};
    p.params.grainAmount = 0.5f;
    return p;
  };
  PresetParams changed;
  changed.grainAmount = 0.6f;
  store_.recordApplied(std::string("catalog:a"), changed, EditMedia::photo, *catalog_, presetFor);
  EXPECT_TRUE(store_.ids(EditMedia::photo).empty());
  EXPECT_TRUE(saved_->uses.empty());

  PresetParams same;
  // Off by 0.0004 from the preset's 0.5, which still counts as a match, unlike the 0.6 above.
  same.grainAmount = 0.5004f;
  // These three calls fail one check each: the key's prefix, the edit's media, then the missing
  // key.
  store_.recordApplied(std::string("builtin:Kodak"), same, EditMedia::photo, *catalog_, presetFor);
  store_.recordApplied(std::string("catalog:a"), same, EditMedia::video, *catalog_, presetFor);
  store_.recordApplied(std::nullopt, same, EditMedia::photo, *catalog_, presetFor);
  EXPECT_TRUE(saved_->uses.empty());
  store_.recordApplied(std::string("catalog:a"), same, EditMedia::photo, *catalog_, presetFor);
  EXPECT_EQ(store_.ids(EditMedia::photo), std::vector<std::string>{"a"});
  EXPECT_EQ(saved_->uses, std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace mirvok
