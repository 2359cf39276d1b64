/*
 * Calls the store's write operations directly, without the sheet: applying a request, making,
 * renaming and reordering collections, and adding or moving edits. Tests save edits and folders
 * into the shared context, note version(), run an operation and compare the result. The version
 * rises by one for a saved change and stays put for a no-op or a failure. Since no-ops also return
 * true, the version is what tells them from real writes.
 */
#include <gtest/gtest.h>

#include "collections/SavedEditsStore.h"
#include "collections/testdata/SavedEditsFixture.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"

namespace mirvok {
namespace {

using Kind = SavedEditsStore::Outcome::Kind;

class SavedEditsOperationsTest : public test::SavedEditsFixture {
 protected:
  void SetUp() override {
    SavedEditsFixture::SetUp();
    // Catalog copies record their use; nobody is signed in here, so nothing is written.
    store_ = makeStore({nullptr, nullptr, [] { return std::shared_ptr<svc::Auth>(); }, {}});
  }

  // `create` is only stored here; apply() runs it when it has to make an edit, and creates_ counts
  // those runs. It captures `this`, so the request must not outlive the fixture.
  SaveEditRequest requestFor(const std::optional<cd::ManagedObjectID>& id,
                             std::optional<std::string> catalogID = std::nullopt) {
    SaveEditRequest r;
    r.name = "new";
    r.media = EditMedia::photo;
    r.catalogID = std::move(catalogID);
    r.objectID = id;
    r.create = [this]() -> std::optional<cd::ManagedObjectID> {
      ++creates_;
      return KivPresetCore::savePreset(PresetParams(), "new", "own");
    };
    return r;
  }

  std::shared_ptr<SavedEditsStore> store_;
  int creates_ = 0;
};

TEST_F(SavedEditsOperationsTest, ApplyingARequestSavesRemovesOrLeavesTheEdit) {
  auto existing = savePhoto("existing", "own");
  auto stale = savePhoto("stale", "own");
  // The id is taken before the deletion, so the request can point at an edit that no longer
  // exists.
  const auto staleID = stale->objectID();
  ASSERT_TRUE(KivPresetCore::deletePreset(stale));
  auto a = folderAt("A", 0);
  context()->save();

  struct Case {
    const char* name;
    std::optional<cd::ManagedObjectID> objectID;
    bool save;
    Kind kind;
    int creates;
    int64_t photosAfter;
  };
  // The cases share one store and run in order, so photosAfter is a running total: 1 to begin
  // with, 2 after the new edit, 3 once the stale one is made anew, still 3 when the existing one
  // is kept, and 2 after its deletion.
  const std::vector<Case> cases = {
      {"no edit, not kept", std::nullopt, false, Kind::unchanged, 0, 1},
      {"stale edit, not kept", staleID, false, Kind::unchanged, 0, 1},
      {"new edit, kept", std::nullopt, true, Kind::saved, 1, 2},
      {"stale edit, kept: made anew", staleID, true, Kind::saved, 1, 3},
      {"existing, kept", existing->objectID(), true, Kind::saved, 0, 3},
      {"existing, not kept: deleted", existing->objectID(), false, Kind::removed, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    creates_ = 0;
    const int64_t before = store_->version();
    const auto outcome = store_->apply(requestFor(c.objectID), c.save, {a->objectID()});
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(creates_, c.creates);
    EXPECT_EQ(store_->allSavedCount(EditMedia::photo), c.photosAfter);
    if (c.kind == Kind::saved) {
      EXPECT_EQ(outcome.folderIDs, FolderIDs{a->objectID()});
    }
    EXPECT_EQ(store_->version(), before + (c.kind == Kind::unchanged ? 0 : 1));
  }
  // The new edit and the remade one are left. `existing` joined A in the fifth case and went with
  // its deletion in the sixth.
  EXPECT_TRUE(a->photoEdits().size() == 2u);
}

TEST_F(SavedEditsOperationsTest, ApplyMovesAnEditToExactlyTheChosenCollections) {
  auto edit = savePhoto("edit", "own");
  auto other = savePhoto("other", "own");
  auto a = folderAt("A", 0);
  auto b = folderAt("B", 1);
  auto c = folderAt("C", 2);
  a->addObject("photoEdits", edit);
  b->addObject("photoEdits", other);
  b->addObject("photoEdits", edit);
  c->addObject("photoEdits", other);
  context()->save();
  const auto stamp = [](const std::shared_ptr<EditFolder>& f) { return *f->updatedAt(); };
  const auto aAt = stamp(a), bAt = stamp(b), cAt = stamp(c);
  // Without this step, a date written by apply() could equal the earlier one, and the greater-than
  // checks below would prove nothing.
  clock_->advance(100);

  const auto outcome = store_->apply(requestFor(edit->objectID()), true, {b->objectID(), c->objectID()});
  EXPECT_EQ(outcome.kind, Kind::saved);
  EXPECT_TRUE(a->photoEdits().empty());
  EXPECT_EQ(photoNames(*b), (std::vector<std::string>{"other", "edit"}));  // kept its place
  EXPECT_EQ(photoNames(*c), (std::vector<std::string>{"edit", "other"}));  // first in C
  EXPECT_GT(stamp(a), aAt);
  // B held the edit before and after, so its date stays. Only A, which lost the edit, and C, which
  // gained it, get a new one.
  EXPECT_EQ(stamp(b), bAt);
  EXPECT_GT(stamp(c), cAt);

  // Saved in ALL SAVED only.
  EXPECT_EQ(store_->apply(requestFor(edit->objectID()), true, {}).kind, Kind::saved);
  EXPECT_TRUE(store_->folderIDs(edit->objectID()).empty());
  // An empty set of collections does not delete: the edit left B and C but still counts beside
  // `other`. Deleting takes a `save` of false.
  EXPECT_EQ(store_->allSavedCount(EditMedia::photo), 2);
}

TEST_F(SavedEditsOperationsTest, ACreateThatFailsLeavesEverythingAsItWasAndIsReported) {
  auto request = requestFor(std::nullopt);
  // An empty optional is how `create` reports failure. apply() passes it on as failed and leaves
  // the version at 0.
  request.create = [] { return std::optional<cd::ManagedObjectID>(); };
  EXPECT_EQ(store_->apply(request, true, {}).kind, Kind::failed);
  EXPECT_EQ(store_->version(), 0);
}

TEST_F(SavedEditsOperationsTest, AFailedSaveIsRolledBackAndReported) {
  auto edit = savePhoto("edit", "own");
  auto a = folderAt("A", 0);
  context()->save();
  poisonNextSave();
  fnd::LogCapture log;
  const int64_t before = store_->version();
  const auto outcome = store_->apply(requestFor(edit->objectID()), true, {a->objectID()});
  EXPECT_EQ(outcome.kind, Kind::failed);
  EXPECT_EQ(store_->version(), before);
  // The context is shared, so a change left in it after the failed save would go out with the next
  // successful one. The rollback takes the edit out of A again and leaves nothing pending.
  EXPECT_TRUE(a->photoEdits().empty());
  EXPECT_FALSE(context()->hasChanges());
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  // rfind from position 0 is a prefix test; the error text that follows is left open.
  EXPECT_EQ(lines[0].rfind("SavedEditsStore: could not save. ", 0), 0u);
  // The next save goes through.
  EXPECT_EQ(store_->apply(requestFor(edit->objectID()), true, {a->objectID()}).kind, Kind::saved);

  poisonNextSave();
  // On a failed save the result is null and no half-made folder stays behind: A is still the only
  // one.
  EXPECT_FALSE(store_->createFolder("NEVER"));
  EXPECT_EQ(store_->fetchFolders().size(), 1u);
}

TEST_F(SavedEditsOperationsTest, NewCollectionsSortBeforeAllOthers) {
  struct Case {
    std::vector<int64_t> existing;
    int64_t expected;
  };
  // The new index is one below the lowest existing one, or -1 when there are none: {3, -4} gives
  // -5. The other folders need no renumbering, so negative indexes are normal.
  for (const Case& c : {Case{{}, -1}, Case{{0, 1}, -1}, Case{{-1}, -2}, Case{{3, -4}, -5}}) {
    SCOPED_TRACE(c.expected);
    // This also removes the folder made by the previous case, whose low index would otherwise
    // shift the next result.
    for (const auto& f : store_->fetchFolders()) context()->deleteObject(f);
    for (int64_t i : c.existing) folderAt("old", i);
    context()->save();
    const int64_t before = store_->version();
    auto folder = store_->createFolder("TRIPS");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->sortIndex(), c.expected);
    EXPECT_EQ(folder->name(), "TRIPS");
    EXPECT_EQ(store_->version(), before + 1);
    EXPECT_EQ(store_->fetchFolders().front(), folder);
  }
}

TEST_F(SavedEditsOperationsTest, RenamingAndReorderingSaveOnlyRealChanges) {
  auto a = folderAt("A", 0);
  auto b = folderAt("B", 1);
  context()->save();
  struct Case {
    const char* name;
    bool saves;
    std::string after;
  };
  // The name is trimmed before it is compared: blanks leave the old name in place, an equal name
  // saves nothing, and " Trips\n" is stored as "Trips". All three return true.
  for (const Case& c : {Case{"  ", false, "A"}, Case{"A", false, "A"}, Case{" Trips\n", true, "Trips"}}) {
    SCOPED_TRACE(c.name);
    const int64_t before = store_->version();
    EXPECT_TRUE(store_->renameFolder(*a, c.name));
    EXPECT_EQ(store_->version(), before + (c.saves ? 1 : 0));
    EXPECT_EQ(a->name(), c.after);
  }
  int64_t before = store_->version();
  // The ids are already in index order, so no index changes and nothing is saved.
  EXPECT_TRUE(store_->reorderFolders({a->objectID(), b->objectID()}));
  EXPECT_EQ(store_->version(), before);
  EXPECT_TRUE(store_->reorderFolders({b->objectID(), savePhoto("not a folder", "own")->objectID(),
                                      a->objectID()}));
  // Both folders get a new index, yet the version rises by one because the reorder is a single
  // save.
  EXPECT_EQ(store_->version(), before + 1);
  EXPECT_EQ(b->sortIndex(), 0);
  EXPECT_EQ(a->sortIndex(), 2);  // the skipped id still counted
}

TEST_F(SavedEditsOperationsTest, AddingAnEditClampsItsPlace) {
  auto x = savePhoto("x", "own");
  auto y = savePhoto("y", "own");
  auto folder = folderAt("F", 0);
  folder->addObject("photoEdits", x);
  folder->addObject("photoEdits", y);
  context()->save();
  struct Case {
    int64_t index;
    std::vector<std::string> expected;
  };
  // With two edits in the folder, -5 is clamped to 0 and 99 to 2, the end, while 1 is used as it
  // is.
  for (const Case& c : {Case{-5, {"new", "x", "y"}}, Case{99, {"x", "y", "new"}},
                        Case{1, {"x", "new", "y"}}}) {
    SCOPED_TRACE(c.index);
    auto edit = savePhoto("new", "own");
    EXPECT_TRUE(store_->addEdit(edit->objectID(), EditMedia::photo, folder->objectID(), c.index));
    EXPECT_EQ(photoNames(*folder), c.expected);
    const int64_t before = store_->version();
    // Adding never moves an edit that is already in the folder, so the 0 is ignored here.
    EXPECT_TRUE(store_->addEdit(edit->objectID(), EditMedia::photo, folder->objectID(), 0));
    EXPECT_EQ(store_->version(), before);  // already there: nothing
    // Takes the edit out of the folder so that the next case starts from x and y again; the edit
    // itself stays saved.
    folder->removeObject("photoEdits", edit);
    context()->save();
  }
}

TEST_F(SavedEditsOperationsTest, MovingAnEditWithinOrBetweenCollections) {
  auto x = savePhoto("x", "own");
  auto y = savePhoto("y", "own");
  auto z = savePhoto("z", "own");
  auto one = folderAt("one", 0);
  auto two = folderAt("two", 1);
  for (const auto& e : {x, y, z}) one->addObject("photoEdits", e);
  two->addObject("photoEdits", z);
  context()->save();

  int64_t before = store_->version();
  EXPECT_TRUE(store_->moveEdit(y->objectID(), EditMedia::photo, one->objectID(), one->objectID(), 1));
  EXPECT_EQ(store_->version(), before);  // onto its own place
  // The target is clamped among the edits that remain once x is taken out: y and z, then x at the
  // end.
  EXPECT_TRUE(store_->moveEdit(x->objectID(), EditMedia::photo, one->objectID(), one->objectID(), 99));
  EXPECT_EQ(photoNames(*one), (std::vector<std::string>{"y", "z", "x"}));
  EXPECT_TRUE(store_->moveEdit(y->objectID(), EditMedia::photo, one->objectID(), two->objectID(), 0));
  EXPECT_EQ(photoNames(*one), (std::vector<std::string>{"z", "x"}));
  EXPECT_EQ(photoNames(*two), (std::vector<std::string>{"y", "z"}));
  // Into a collection that already holds it: it keeps its place there.
  EXPECT_TRUE(store_->moveEdit(z->objectID(), EditMedia::photo, one->objectID(), two->objectID(), 0));
  // The edit still leaves the source, even though the target already held it and stays as it was.
  EXPECT_EQ(photoNames(*one), (std::vector<std::string>{"x"}));
  EXPECT_EQ(photoNames(*two), (std::vector<std::string>{"y", "z"}));
  before = store_->version();
  // z left `one` in the step before, so there is nothing to move; that counts as success, without
  // a save.
  EXPECT_TRUE(store_->moveEdit(z->objectID(), EditMedia::photo, one->objectID(), one->objectID(), 0));
  EXPECT_EQ(store_->version(), before);  // not in the source
}

}  // namespace
}  // namespace mirvok
