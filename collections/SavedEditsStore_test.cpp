/*
 * Runs SavedEditsStore against a temporary database and checks its answers about saved photo and
 * video edits, catalog copies and collections. Edits are written partly through the store and
 * partly straight through the model classes, so that the cached answers can be compared with what
 * the database really holds. A cached answer stays in use until the context's change notice is
 * delivered, which takes a turn of the main run loop. Several tests therefore read once before
 * runUntilIdle and once after it. Photo and video queries are checked separately, since an edit of
 * one media must not show up under the other.
 */
#include "collections/SavedEditsStore.h"

#include <gtest/gtest.h>

#include "Model/KivPreset.h"
#include "Model/KivPresetCore.h"
#include "Model/MirvokVideoPreset.h"
#include "Model/MirvokVideoPresetCore.h"
#include "Model/testdata/StoreFixture.h"
#include "collections/testdata/SavedEditsFixture.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace mirvok {
namespace {

using test::names;

class SavedEditsStoreTest : public test::SavedEditsFixture {};

TEST_F(SavedEditsStoreTest, AnEmptyStoreHasNothingAndCachesTheEmptyAnswers) {
  auto store = makeStore();
  EXPECT_EQ(store->allSavedCount(EditMedia::photo), 0);
  EXPECT_TRUE(store->allSavedPresets(EditMedia::video).empty());
  EXPECT_TRUE(store->fetchFolders().empty());
  EXPECT_FALSE(store->isCatalogEditSaved("e1", EditMedia::photo));
  EXPECT_FALSE(store->isAlive(std::nullopt));
  EXPECT_TRUE(store->folderIDs(std::nullopt).empty());
  EXPECT_EQ(store->version(), 0);
}

// Saves run from oldest to newest as own, link, catalog and the unnamed edit, so the expected list
// is that order reversed. The video is saved last, yet it must not lead the photo list.
TEST_F(SavedEditsStoreTest, AllSavedIsNewestFirstWithEverySourceAndUnnamedEditsAsEdit) {
  savePhoto("own", "own");
  savePhoto("link", "link");
  savePhoto("catalog", "catalog");
  // Saved under a name first and cleared afterwards, because the case under test is a stored edit
  // whose name is null; the list shows it as "Edit".
  auto unnamed = savePhoto("x", "own");
  unnamed->setPresetName(std::nullopt);
  context()->save();
  saveVideo("video", "own");
  // Made after the saves, so its first read cannot come from a list cached before them.
  auto store = makeStore();
  EXPECT_EQ(names(store->allSavedPresets(EditMedia::photo)),
            (std::vector<std::string>{"Edit", "catalog", "link", "own"}));
  EXPECT_EQ(names(store->allSavedPresets(EditMedia::video)), (std::vector<std::string>{"video"}));

  struct Case {
    std::optional<int64_t> limit;
    size_t count;
  };
  // A limit of 0 means no edits, while a missing limit means no bound. A limit of 99 exceeds the 4
  // saved edits and returns those 4.
  for (const Case& c : {Case{std::nullopt, 4}, Case{0, 0}, Case{2, 2}, Case{99, 4}}) {
    SCOPED_TRACE(c.limit.value_or(-1));
    EXPECT_EQ(store->allSavedPresets(EditMedia::photo, c.limit).size(), c.count);
  }
  const auto entries = store->allSavedEntries(EditMedia::photo);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[1].source, "catalog");
}

// A and C share index 1, so the creation date decides between them: C is newer and comes first. B
// has index 0 and leads although it is older than C.
TEST_F(SavedEditsStoreTest, CollectionsSortByIndexThenNewerFirst) {
  auto store = makeStore();
  auto a = folderAt("A", 1);
  auto b = folderAt("B", 0);
  // folderAt already moves the clock by 1 after each folder; this widens the gap, leaving C dated
  // 12 after A.
  clock_->advance(10);
  auto c = folderAt("C", 1);
  context()->save();
  std::vector<std::string> order;
  for (const auto& f : store->fetchFolders()) order.push_back(f->name().value_or(""));
  EXPECT_EQ(order, (std::vector<std::string>{"B", "C", "A"}));
}

TEST_F(SavedEditsStoreTest, CachedListsFillAndEmptyOnSavesInvalidationsAndOtherCodesChanges) {
  auto first = savePhoto("first", "own");
  auto store = makeStore();
  auto folder = folderAt("F", 0);
  folder->addObject("photoEdits", first);
  context()->save();
  // Delivers the notices of the setup saves now, so that the lists cached by the next reads are
  // not emptied by a late one.
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(store->allSavedCount(EditMedia::photo), 1);
  EXPECT_EQ(store->presets(*folder, EditMedia::photo).size(), 1u);

  // Changes made elsewhere are seen once the context has announced them.
  clock_->advance(1);
  // Goes past the store to the model, so nothing tells the store directly; the count below stays
  // at 1 until the run loop has run.
  ASSERT_TRUE(KivPresetCore::savePreset(PresetParams(), "second", "own"));
  EXPECT_EQ(store->allSavedCount(EditMedia::photo), 1);  // still the cached list
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(names(store->allSavedPresets(EditMedia::photo)),
            (std::vector<std::string>{"second", "first"}));
  ASSERT_TRUE(KivPresetCore::deletePreset(first));
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(names(store->allSavedPresets(EditMedia::photo)), (std::vector<std::string>{"second"}));
  // The deletion reaches the collection's own cached list too, not just the list of all saved
  // edits.
  EXPECT_TRUE(store->presets(*folder, EditMedia::photo).empty());

  // invalidate() and save() each raise the version by exactly one, at once and without a run loop
  // turn. The save counts even though nothing was edited between the two calls.
  const int64_t before = store->version();
  store->invalidate();
  EXPECT_EQ(store->version(), before + 1);
  EXPECT_TRUE(store->save());
  EXPECT_EQ(store->version(), before + 2);
}

TEST_F(SavedEditsStoreTest, ACatalogCopyIsSeenAsSavedOnceTheCachedSetGoes) {
  auto store = makeStore();
  EXPECT_FALSE(store->isCatalogEditSaved("cat1", EditMedia::photo));  // caches the empty set
  const auto id = store->createCatalogPreset(PresetParams(), "Soft Fade", "cat1", EditMedia::photo);
  ASSERT_TRUE(id);
  // The copy is already in the database, but the set cached by the first question still answers.
  // Creating it does not raise the version either, so code that watches the version learns nothing
  // until the notice arrives.
  EXPECT_FALSE(store->isCatalogEditSaved("cat1", EditMedia::photo));
  EXPECT_EQ(store->version(), 0);
  fnd::RunLoop::main().runUntilIdle();  // the context's change notice empties the set
  EXPECT_TRUE(store->isCatalogEditSaved("cat1", EditMedia::photo));
  EXPECT_FALSE(store->isCatalogEditSaved("cat1", EditMedia::video));
  // Looked up by catalog id and media together: the photo copy's object ID comes back for photo,
  // and the same id under video finds nothing.
  EXPECT_EQ(store->savedObjectID("cat1", EditMedia::photo), id);
  EXPECT_FALSE(store->savedObjectID("cat1", EditMedia::video));
  const auto preset = KivPresetCore::preset(*id);
  ASSERT_TRUE(preset);
  EXPECT_EQ(preset->source(), "catalog");

  const auto video = store->createCatalogPreset(PresetParams(), "Dusk", "cat2", EditMedia::video);
  ASSERT_TRUE(video);
  // Read back through the model class instead of the store, so no run loop turn is needed first.
  const auto saved = MirvokVideoPresetCore::preset(*video);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->catalogID(), "cat2");
  EXPECT_EQ(saved->source(), "catalog");
}

// An edit is found by its URI text only while it exists and when the requested media matches its
// kind. Whatever fails either test yields an empty result.
TEST_F(SavedEditsStoreTest, ObjectURIsResolveOnlyToLivingEditsOfTheirMedia) {
  auto store = makeStore();
  auto photo = savePhoto("photo", "own");
  auto video = saveVideo("video", "own");
  auto gone = savePhoto("gone", "own");
  // Taken before the deletion, so the text is that of an edit which really existed; it must stop
  // resolving afterwards.
  const std::string goneURI = gone->objectID().uriRepresentation().absoluteString();
  ASSERT_TRUE(KivPresetCore::deletePreset(gone));
  const std::string photoURI = photo->objectID().uriRepresentation().absoluteString();
  const std::string videoURI = video->objectID().uriRepresentation().absoluteString();

  struct Case {
    std::string uri;
    EditMedia media;
    std::optional<std::string> name;
  };
  // The video's URI appears twice to show that the media argument matters. The last two are text
  // that is no URI and a well-formed URI naming another store.
  const std::vector<Case> cases = {
      {photoURI, EditMedia::photo, "photo"},
      {videoURI, EditMedia::video, "video"},
      {videoURI, EditMedia::photo, std::nullopt},
      {goneURI, EditMedia::photo, std::nullopt},
      {"not a uri at all", EditMedia::photo, std::nullopt},
      {"x-coredata://other-store/KivPreset/p1", EditMedia::photo, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    const auto found = store->lightweightPreset(c.uri, c.media);
    ASSERT_EQ(found.has_value(), c.name.has_value());
    if (found) {
      EXPECT_EQ(found->name, *c.name);
      // stableKey gives back the very URI that was looked up, so it can be used for the next
      // lookup.
      EXPECT_EQ(found->stableKey(), c.uri);
    }
  }
  EXPECT_TRUE(store->isAlive(photo->objectID()));
  // The test still holds the deleted object and its ID, so isAlive has to judge by the stored edit
  // and not by whether an ID is present.
  EXPECT_FALSE(store->isAlive(gone->objectID()));
}

// The photo is in two collections and the video in one, so a count that mixed the media would give
// 2 for "both" and 1 for "photos".
TEST_F(SavedEditsStoreTest, FolderQueriesCountMembersOfEachMedia) {
  auto store = makeStore();
  auto p = savePhoto("p", "own");
  auto v = saveVideo("v", "own");
  auto both = folderAt("both", 0);
  auto photos = folderAt("photos", 1);
  folderAt("empty", 2);
  both->addObject("photoEdits", p);
  both->addObject("videoEdits", v);
  photos->addObject("photoEdits", p);
  context()->save();
  EXPECT_EQ(store->editCount(*both, EditMedia::video), 1);
  EXPECT_EQ(store->editCount(*photos, EditMedia::video), 0);
  std::vector<std::string> nonEmpty;
  for (const auto& f : store->nonEmptyFolders(EditMedia::photo)) nonEmpty.push_back(*f->name());
  // "empty" has no members and is left out; the other two keep their sort index order.
  EXPECT_EQ(nonEmpty, (std::vector<std::string>{"both", "photos"}));
  EXPECT_EQ(store->folderIDs(p->objectID()), (FolderIDs{both->objectID(), photos->objectID()}));
  EXPECT_TRUE(store->folderIDs(saveVideo("alone", "own")->objectID()).empty());
  EXPECT_EQ(store->folder(both->objectID()), both);
  // The ID of an edit is valid but names no collection, so the lookup must give null rather than
  // an object of the wrong kind.
  EXPECT_FALSE(store->folder(p->objectID()));
}

}  // namespace
}  // namespace mirvok
