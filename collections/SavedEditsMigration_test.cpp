/*
 * Checks the one-time migration that runs when a store is made, which sorts edits already saved
 * into at most two collections by their source. Each test fills the context first, then calls
 * makeStore() and reads the collections back through summary(). A flag in the standard user
 * defaults marks the migration as done, so it has to be cleared wherever a fresh run is wanted.
 */
#include <gtest/gtest.h>

#include "collections/SavedEditsStore.h"
#include "collections/testdata/SavedEditsFixture.h"
#include "platform/foundation/UserDefaults.h"

namespace mirvok {
namespace {

class SavedEditsMigrationTest : public test::SavedEditsFixture {
 protected:
  void SetUp() override {
    SavedEditsFixture::SetUp();
    // With the flag still set, makeStore() would skip the migration.
    fnd::UserDefaults::standard()->removeObject("savedEditsFoldersMigrated");
  }
  bool migrated() { return fnd::UserDefaults::standard()->boolean("savedEditsFoldersMigrated"); }

  // "NAME[photo names|video names]" per collection, in display order.
  std::vector<std::string> summary(SavedEditsStore& store) {
    // Names keep the order of the relation, so the text also checks the order within a collection.
    // Photos a then b, newest first, at index 0 give "MY EDITS@0[b a |]".
    std::vector<std::string> out;
    for (const auto& f : store.fetchFolders()) {
      std::string s = f->name().value_or("?") + "@" + std::to_string(f->sortIndex()) + "[";
      for (const auto& p : f->photoEdits()) s += p->presetName().value_or("?") + " ";
      s += "|";
      for (const auto& v : f->videoEdits()) s += v->presetName().value_or("?") + " ";
      out.push_back(s + "]");
    }
    return out;
  }
};

TEST_F(SavedEditsMigrationTest, OwnAndLinkEditsBecomeTwoCollectionsNewestFirst) {
  savePhoto("p-own-1", "own");
  savePhoto("p-link", "link");
  savePhoto("p-catalog", "catalog");
  auto none = savePhoto("p-none", "own");
  // An edit without a source counts as an own one, so p-none lands in MY EDITS, ahead of p-own-1
  // because it was saved later. The catalog copy joins neither collection but is still one of the
  // four photos.
  none->setSource(std::nullopt);
  context()->save();
  saveVideo("v-own", "own");
  saveVideo("v-link", "link");
  auto store = makeStore();
  EXPECT_EQ(summary(*store), (std::vector<std::string>{"MY EDITS@0[p-none p-own-1 |v-own ]",
                                                       "LINK EDITS@1[p-link |v-link ]"}));
  EXPECT_TRUE(migrated());
  EXPECT_EQ(store->version(), 0);
  EXPECT_EQ(store->allSavedCount(EditMedia::photo), 4);
  // What the migration saved is what the view context sees.
  EXPECT_FALSE(context()->hasChanges());
}

TEST_F(SavedEditsMigrationTest, OnlyTheCollectionsThatHaveEditsAreMade) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> photos;  // name, source
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"nothing saved", {}, {}},
      {"own photos only", {{"a", "own"}, {"b", "own"}}, {"MY EDITS@0[b a |]"}},
      {"catalog copies only", {{"c", "catalog"}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openStore();
    fnd::UserDefaults::standard()->removeObject("savedEditsFoldersMigrated");
    for (const auto& [name, source] : c.photos) savePhoto(name, source);
    auto store = makeStore();
    EXPECT_EQ(summary(*store), c.expected);
    // The flag is set even when there was nothing to collect.
    EXPECT_TRUE(migrated());
    for (const auto& f : store->fetchFolders()) context()->deleteObject(f);
    for (const auto& p : KivPresetCore::fetchAllPresets()) context()->deleteObject(p);
    context()->save();
  }
}

TEST_F(SavedEditsMigrationTest, RunsOnceAndLeavesOtherPendingChangesAlone) {
  savePhoto("a", "own");
  auto pending = folderAt("PENDING", 5);  // someone else's unsaved work
  auto store = makeStore();
  // Still inserted means still unsaved: the migration saved its own collections without carrying
  // this folder along.
  EXPECT_TRUE(pending->isInserted());
  EXPECT_TRUE(context()->hasChanges());
  context()->save();
  EXPECT_EQ(summary(*store), (std::vector<std::string>{"MY EDITS@0[a |]", "PENDING@5[|]"}));

  // This edit arrives after the flag was set, so the second store leaves it out and MY EDITS keeps
  // its one photo.
  savePhoto("b", "own");
  auto again = makeStore();
  EXPECT_EQ(again->fetchFolders().size(), 2u);
  EXPECT_EQ(again->editCount(*again->fetchFolders().front(), EditMedia::photo), 1);
}

}  // namespace
}  // namespace mirvok
