/*
 * Runs the real tab view and model under a ui::Driver, with fakes for the photo host and the saved
 * edits that record what they are asked to do. SetUp loads a small catalog; a test then adjusts
 * the fakes and calls open, which builds host, model and view in that order. Tests tap by
 * accessibility identifier and check the fakes' records, the model's state and what is on screen.
 * Animations and delays pass only when the driver's clock is advanced, while thumbnails render on
 * queues of their own and have to be polled for.
 */
#include "explore/EditsTabView.h"

#include <gtest/gtest.h>

#include <map>

#include "catalog/CatalogImageStore.h"
#include "catalog/EditsCatalogStore.h"
#include "catalog/EditsHost.h"
#include "catalog/EditsThumbnailCache.h"
#include "catalog/testdata/CatalogFixture.h"
#include "explore/CatalogEditSave.h"
#include "explore/testdata/StockEditsHost.h"
#include "platform/coredata/EntityDescription.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/Driver.h"
#include "ui/testdata/AppearanceWalk.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

using Image = std::shared_ptr<const ui::Image>;
using Category = EditsTabCategory;

// A photo host whose thumbnails render at once (unless held) and whose applies complete when
// the test says so.
class TabHost final : public testing::StockEditsHost {
 public:
  using StockEditsHost::StockEditsHost;
  static std::shared_ptr<TabHost> make(Stores stores) {
    return StockEditsHost::make<TabHost>(std::move(stores));
  }
  // Records the key but leaves lastAppliedPresetKey alone, so a test decides when, or whether, the
  // host reports the edit as applied.
  void apply(const LightweightPreset& preset) override { applied.push_back(preset.stableKey()); }
  // Unlike apply, this takes effect at once: the reported key is cleared in the same call.
  void resetAppliedEdit() override {
    ++resets;
    lastAppliedPresetKey = std::nullopt;
  }
  // The result says whether anything was playing, and so whether closing Explore should resume it.
  bool pausePlayback() override {
    paused = true;
    return playing;
  }
  void resumePlayback() override { ++resumed; }
  std::optional<PresetParams> currentPreset() override { return current; }
  void showFeedback(const std::string& text) override { feedback.push_back(text); }

  bool playing = false;
  bool paused = false;
  int resumed = 0;
  int resets = 0;
  std::vector<std::string> applied;
  std::vector<std::string> feedback;
  std::optional<PresetParams> current;
};

// Saved edits in memory: ALL SAVED and named collections, with the alerts recorded.
class FakeSaved final : public SavedEditsStoring {
 public:
  // Exposes the change signal so that the fake can fire it. Editing the lists below does not
  // notify anyone until send is called.
  struct Changes final : sui::ObservableObject {
    void send() { objectWillChange().send(sui::Void{}); }
  };
  // Independent of the folders: an edit that is in a collection must be put in both lists by the
  // test.
  std::vector<LightweightPreset> all;
  std::vector<std::pair<Folder, std::vector<LightweightPreset>>> folders;
  std::shared_ptr<Changes> changed = std::make_shared<Changes>();
  // One entry per request in order of arrival, written as the kind and the edit's name, such as
  // "removeSaved:One".
  std::vector<std::string> calls;
  // The handler of the latest alert, kept so that a test can play the alert's answer. Calling it
  // passes on a message and removes nothing.
  MessageHandler lastHandler;

  int64_t allSavedCount(EditMedia) override { return int64_t(all.size()); }
  std::vector<LightweightPreset> allSavedPresets(EditMedia) override { return all; }
  // Empty folders are left out, so a collection drops off the strip as soon as its last edit is
  // gone.
  std::vector<Folder> nonEmptyFolders(EditMedia) override {
    std::vector<Folder> out;
    for (const auto& [f, edits] : folders)
      if (!edits.empty()) out.push_back(f);
    return out;
  }
  std::optional<Folder> folder(const cd::ManagedObjectID& id) override {
    for (const auto& [f, edits] : folders)
      if (f.id == id) return f;
    return std::nullopt;
  }
  int64_t editCount(const cd::ManagedObjectID& id, EditMedia m) override {
    return int64_t(presets(id, m).size());
  }
  // An unknown folder gives an empty list, just like a folder without edits.
  std::vector<LightweightPreset> presets(const cd::ManagedObjectID& id, EditMedia) override {
    for (const auto& [f, edits] : folders)
      if (f.id == id) return edits;
    return {};
  }
  std::shared_ptr<sui::ObservableObject> changes() override { return changed; }
  void presentManageCollections(std::shared_ptr<EditsHost>) override { calls.push_back("manage"); }
  // The result callback is dropped, so a sheet requested here never reports back.
  void presentSaveToCollection(const SaveEditRequest& request, std::shared_ptr<EditsHost>, bool,
                               std::function<void(const SaveSheetResult&)>) override {
    calls.push_back("sheet:" + request.name);
  }
  void presentRemoveFromCollectionAlert(const LightweightPreset& p, EditMedia,
                                        const cd::ManagedObjectID&, MessageHandler h) override {
    calls.push_back("removeFromCollection:" + p.name);
    lastHandler = h;
  }
  void presentRemoveSavedEditAlert(const LightweightPreset& p, MessageHandler h) override {
    calls.push_back("removeSaved:" + p.name);
    lastHandler = h;
  }
  // Draws the cell as its name and its number of images, which lets tests find it by a label such
  // as "Warm 1".
  sui::AnyView collectionCell(const std::string& name, const std::vector<CellImage>& images,
                              bool) override {
    return sui::Text(name + " " + std::to_string(images.size())).frame(86, 110);
  }
  sui::AnyView dashedCollectionCell(const std::string& title) override {
    return sui::Text(title).frame(86, 110);
  }
  sui::AnyView backCell() override { return sui::Text("BACK").frame(28, 110); }
  sui::AnyView collectionsSectionLabel() override { return sui::Text("COLLECTIONS"); }
  sui::AnyView menuDots() override { return sui::Text("DOTS"); }
  // Removes an edit everywhere and announces it, as the store does.
  void remove(const std::string& name) {
    // Matches by name, so two saved edits with the same name would both go.
    const auto drop = [&](std::vector<LightweightPreset>& list) {
      std::erase_if(list, [&](const LightweightPreset& p) { return p.name == name; });
    };
    drop(all);
    for (auto& [f, edits] : folders) drop(edits);
    // Sent once, after both kinds of list are updated, so that observers don't find an edit in a
    // collection that is already missing from ALL SAVED.
    changed->send();
  }
};

// Derives the name from the id: "a" becomes "Edit a", the name the save sheet test expects.
CatalogEdit edit(const std::string& id) {
  auto e = testing::catalogEdit(id);
  e.name = "Edit " + id;
  return e;
}

// The type decides where a curation shows up: "tab" gives it a chip in the tab, while "row" feeds
// Explore's preview and leaves the tab without a category.
CatalogCuration curation(const std::string& id, const std::string& type,
                         std::vector<std::string> editIds, int64_t order) {
  auto c = testing::tabCuration(id, std::move(editIds), EditMedia::photo, order, type);
  c.title = "Tab " + id;
  return c;
}

// The key becomes part of the permanent object ID, so edits within one test need different keys. A
// catalogID marks the saved edit as coming from that catalog edit.
LightweightPreset savedPreset(const cd::EntityDescription& entity, int64_t key,
                              const std::string& name, std::optional<std::string> catalogID = {}) {
  LightweightPreset p;
  p.name = name;
  p.objectID = cd::ManagedObjectID::makePermanent(entity, "S", key);
  p.catalogID = std::move(catalogID);
  return p;
}

class EditsTabTest : public ::testing::Test {
 protected:
  // Two tab curations, with t1 first by order, and one row curation holding all five edits. The
  // expected Explore total of 5 and the four preview presets rest on these lists.
  void SetUp() override {
    load({edit("a"), edit("b"), edit("c"), edit("d"), edit("e")},
         {curation("t1", "tab", {"a", "b", "c"}, 0), curation("t2", "tab", {"d"}, 1),
          curation("r1", "row", {"a", "b", "c", "d", "e"}, 2)});
  }
  // Undoes open in reverse: the view goes before the model and the model before the host. The
  // installed saved store is cleared so that one test's fake doesn't reach the next. Calling it
  // twice is harmless, which a test that reopens the tab midway relies on.
  void TearDown() override {
    driver.reset();
    model.reset();
    host.reset();
    SavedEditsStoring::install(nullptr);
  }
  void load(std::vector<CatalogEdit> edits, std::vector<CatalogCuration> curations) {
    fixture.load(std::move(edits), std::move(curations));
  }
  // The catalog, saved edits and rendersThumbnails have to be set up before this call, because the
  // tab starts reading them as soon as it appears.
  ui::Driver& open(bool applyOnly = false) {
    host = TabHost::make({fixture.catalog, &fixture.recents});
    host->renders = rendersThumbnails;
    // Made here rather than by the view, so that the test and the view share one model and the
    // fakes can be passed in.
    model = EditsTabModel::make(host, applyOnly, {saved, covers});
    auto root = sui::HostingController::make(EditsTabView{host, applyOnly, model});
    driver = std::make_unique<ui::Driver>(root);
    driver->runUntilIdle();
    return *driver;
  }
  // Half a second covers the quarter-second chip scroll.
  void settle() { driver->advance(0.5); }
  // Lets the thumbnail renders (on their queues) finish and get published, however long that
  // takes.
  bool waitForThumbnails(const std::vector<std::string>& keys, bool saved = false) {
    // The parameter hides the fixture's store of the same name; here it only picks the cache.
    auto& cache = saved ? host->savedThumbnails() : host->tabThumbnails();
    // Each unsuccessful round lets the main run loop receive finished renders, then moves the
    // driver's clock by 0.2 seconds so that the tab can react. An unknown amount of driver time
    // may therefore pass, and exact timings should be measured only after this returns.
    const bool shown = fnd::test::pollUntil(
        [&] {
          const auto images = cache.thumbnails();
          if (std::all_of(keys.begin(), keys.end(), [&](const auto& k) { return images.count(k); }))
            return true;
          fnd::RunLoop::main().runUntil([&] { return cache.renderingCount() == 0; }, 0.05);
          driver->advance(0.2);
          return false;
        },
        "the thumbnails");
    // The images are in the cache by now; this pass gets them drawn before the test looks for
    // cards.
    if (shown) driver->runUntilIdle();
    return shown;
  }
  bool shows(const std::string& id) { return driver->find(id) != nullptr; }

  testing::CatalogFixture fixture;
  // Read only by open, so changing it later has no effect on a host that already exists.
  bool rendersThumbnails = true;
  std::shared_ptr<FakeSaved> saved = std::make_shared<FakeSaved>();
  // Uses the fixture's container, so it must be declared after the fixture.
  std::shared_ptr<CatalogImageStore> covers =
      CatalogImageStore::make(fixture.container.root() / "covers", 400);
  std::shared_ptr<TabHost> host;
  std::shared_ptr<EditsTabModel> model;
  std::unique_ptr<ui::Driver> driver;
  cd::EntityDescription entity{"KivPreset"};
};

TEST_F(EditsTabTest, AFreshTabShowsTheFirstTabCurationAndItsCards) {
  auto& d = open();
  ASSERT_TRUE(waitForThumbnails({"catalog:a", "catalog:b", "catalog:c"}));
  EXPECT_EQ(model->effectiveCategory(), Category::tab("t1"));
  EXPECT_TRUE(shows("editsTab.chip.tab|t1"));
  EXPECT_TRUE(shows("editsTab.chip.saved"));
  EXPECT_TRUE(shows("editsTab.chip.recentlyUsed"));
  EXPECT_TRUE(shows("t1-0|catalog:a"));
  EXPECT_TRUE(shows("explore.entry"));
  // The selected chip again: same category, one more reselect.
  d.tap("editsTab.chip.tab|t1");
  // t1 was shown by default and never chosen, so tapping its chip leaves the choice empty and only
  // raises the reselect token.
  EXPECT_EQ(model->category(), std::nullopt);
  EXPECT_EQ(model->categoryReselectToken(), 1);
  d.tap("editsTab.chip.tab|t2");
  ASSERT_TRUE(waitForThumbnails({"catalog:d"}));
  EXPECT_EQ(model->category(), Category::tab("t2"));
  EXPECT_TRUE(shows("t2-0|catalog:d"));
  // Cards carry their curation's id, so a missing t1 card shows that the content was replaced, not
  // just the highlighted chip.
  EXPECT_FALSE(shows("t1-0|catalog:a"));
}

// The tab of a curation with its cards, the recently used edits and the saved edits' strip.
TEST_F(EditsTabTest, TheTabsReadInLightAndDark) {
  test::loadBundleOnce();
  // The saved and recent lists are filled before opening; otherwise those two tabs would show only
  // their captions.
  saved->all = {savedPreset(entity, 1, "One")};
  fixture.recents.record("a", EditMedia::photo);
  auto& d = open();
  ASSERT_TRUE(waitForThumbnails({"catalog:a", "catalog:b", "catalog:c"}));
  test::expectReadableInBoth(d, "edits-tab");
  d.tap("editsTab.chip.recentlyUsed");
  settle();
  ASSERT_TRUE(shows("recent|a"));
  test::expectReadableInBoth(d, "edits-tab-recent");
  d.tap("editsTab.chip.saved");
  settle();
  test::expectReadableInBoth(d, "edits-tab-saved");
}

TEST_F(EditsTabTest, TappingACardAppliesFlashesAndResets) {
  auto& d = open();
  ASSERT_TRUE(waitForThumbnails({"catalog:a"}));
  d.tap("t1-0|catalog:a");
  EXPECT_EQ(host->applied, (std::vector<std::string>{"catalog:a"}));
  // The flash is looked up by the preset the host makes from the catalog edit, the same one the
  // card applied.
  EXPECT_TRUE(model->isFlashing(host->preset(edit("a"))));
  EXPECT_TRUE(d.findByLabel("ADDED!"));
  // The flash is over after 1.05 seconds while the key is still pending. Two seconds later, at
  // 3.05, the pending key has lapsed as well, since this host never reported the edit as applied.
  d.advance(1.05);
  EXPECT_FALSE(model->applied().flashedKey);
  EXPECT_EQ(model->applied().pendingKey, "catalog:a");
  d.advance(2.0);
  EXPECT_FALSE(model->applied().pendingKey);
  // The host reports it; a tap now resets.
  host->lastAppliedPresetKey = "catalog:a";
  // The new key reaches the model through an onChange handler, which needs a pass of the view to
  // run.
  d.runUntilIdle();
  d.tap("t1-0|catalog:a");
  EXPECT_EQ(host->resets, 1);
  // Still one apply: the second tap on the card was a reset and not a repeat.
  EXPECT_EQ(host->applied.size(), 1u);
}

TEST_F(EditsTabTest, TheCatalogStatusCaptions) {
  // Replaces the catalog from SetUp with an empty one before the tab opens.
  load({}, {});
  auto& d = open();
  // A failed sync with nothing cached.
  EXPECT_TRUE(fixture.catalog->lastSyncFailed());
  EXPECT_TRUE(d.findByLabel("COULDN'T LOAD EDITS. CHECK YOUR CONNECTION."));
  EXPECT_EQ(model->effectiveCategory(), std::nullopt);
  // Edits but no tab curation.
  TearDown();
  // The fixture outlives TearDown and can be loaded again. A row curation alone gives a catalog
  // with edits but no tab to show them in.
  load({edit("a")}, {curation("r1", "row", {"a"}, 0)});
  // A new reference, because d refers to the driver that TearDown destroyed.
  auto& e = open();
  EXPECT_TRUE(e.findByLabel("NO EDITS YET"));
  e.tap("editsTab.chip.recentlyUsed");
  EXPECT_TRUE(e.findByLabel("YOUR LAST USED EDITS SHOW UP HERE"));
  e.tap("editsTab.chip.saved");
  EXPECT_TRUE(e.findByLabel("EDITS YOU SAVE SHOW UP HERE"));
}

TEST_F(EditsTabTest, RecentlyUsedEditsApplyAndRevealAfterExplore) {
  const auto own = savedPreset(entity, 4, "Mine");
  // Recorded before opening, so the row has both edits the first time it is shown.
  fixture.recents.record("b", EditMedia::photo);
  fixture.recents.record("a", EditMedia::photo);
  auto& d = open();
  d.tap("editsTab.chip.recentlyUsed");
  ASSERT_TRUE(waitForThumbnails({"catalog:a", "catalog:b"}));
  EXPECT_TRUE(shows("recent|a"));
  EXPECT_TRUE(shows("recent|b"));
  EXPECT_TRUE(shows("recent|a.menu"));
  d.tap("recent|b");
  EXPECT_EQ(host->applied, (std::vector<std::string>{"catalog:b"}));

  // Explore applied an edit: on dismissal the row switches to it without chip animation.
  d.tap("editsTab.chip.tab|t1");
  // Sets the flag directly, without a tap on the entry, so that the reveal below arrives while
  // Explore counts as presented.
  model->isExplorePresented = true;
  host->revealedRecentEdit = std::string("b");
  d.runUntilIdle();
  // The request is cleared once handled, so a later pass doesn't reveal the same edit again.
  EXPECT_FALSE(host->revealedRecentEdit());
  EXPECT_EQ(model->category(), Category::recentlyUsed());
  d.runUntilIdle();
  EXPECT_FALSE(model->recentRevealId());
  // Must be off again by now, or later category changes would keep jumping instead of scrolling.
  EXPECT_FALSE(model->isRevealingBehindExplore);
}

TEST_F(EditsTabTest, SaveThisEditWaitsAtMostSixTenthsForTheSavedThumbnails) {
  const auto mine = savedPreset(entity, 1, "Mine");
  saved->all = {mine};
  SavedEditsStoring::install(saved);  // the saved edits the sheet shows
  // With renders held the saved thumbnails can't arrive, so only the time limit can open the
  // sheet.
  rendersThumbnails = false;
  auto& d = open();
  model->saveCatalogEdit(edit("a"));
  // Brackets the limit from both sides: nothing has happened 0.1 seconds before it, and the sheet
  // has been requested by 0.05 seconds after it.
  d.advance(EditsHost::kSaveSheetPrewarm - 0.1);
  EXPECT_TRUE(saved->calls.empty());
  d.advance(0.15);
  EXPECT_EQ(saved->calls, std::vector<std::string>{"sheet:Edit a"});

  // A saved edit's sheet waits the same way.
  model->saveToCollection(mine);
  d.advance(EditsHost::kSaveSheetPrewarm - 0.1);
  // The one entry is the first sheet; the second is still waiting.
  EXPECT_EQ(saved->calls.size(), 1u);
  d.advance(0.15);
  EXPECT_EQ(saved->calls.back(), "sheet:Mine");
}

TEST_F(EditsTabTest, ApplyOnlyTabsHaveNoMenusAndNoExploreEntry) {
  auto& d = open(true);
  ASSERT_TRUE(waitForThumbnails({"catalog:a"}));
  EXPECT_TRUE(shows("t1-0|catalog:a"));
  // A card's menu has the card's identifier with ".menu" added, so the card can be present while
  // its menu is not.
  EXPECT_FALSE(shows("t1-0|catalog:a.menu"));
  EXPECT_FALSE(shows("explore.entry"));
  d.tap("t1-0|catalog:a");
  // Leaving out menus and Explore must not stop a tap on a card from applying its edit.
  EXPECT_EQ(host->applied.size(), 1u);
}

TEST_F(EditsTabTest, ACardWithoutItsThumbnailOffersNoMenu) {
  rendersThumbnails = false;
  auto& d = open();
  // Drops what the cache holds; with renders held nothing refills it, so the card stays without an
  // image.
  host->tabThumbnails().reset(false);
  d.runUntilIdle();
  EXPECT_FALSE(shows("t1-0|catalog:a.menu"));
}

TEST_F(EditsTabTest, TheHostsReselectGoesBackToTheFirstTab) {
  const auto mine = savedPreset(entity, 1, "Mine");
  saved->all = {mine};
  auto& d = open();
  d.tap("editsTab.chip.saved");
  EXPECT_FALSE(d.findByLabel("COLLECTIONS"));  // no collections, no caption
  d.tap("saved.collection.all");
  EXPECT_EQ(model->openCollection(), EditsTabCollection::all());
  // Only the change of the token matters, not its value.
  host->tabReselectToken = 1;
  d.runUntilIdle();
  EXPECT_FALSE(model->openCollectionID());
  // Closing the collection alone would land on the saved strip, so this also checks that the
  // chosen category was given up.
  EXPECT_EQ(model->effectiveCategory(), Category::tab("t1"));
}

TEST_F(EditsTabTest, TheSavedStripOpensCollectionsAndTheLastEditGoneClosesOne) {
  // Folders get an entity of their own, so their IDs can't be mistaken for those of saved edits.
  const cd::EntityDescription folders("EditFolder");
  const auto warm = cd::ManagedObjectID::makePermanent(folders, "S", 7);
  const auto one = savedPreset(entity, 1, "One");
  const auto two = savedPreset(entity, 2, "Two", std::string("a"));
  saved->all = {one, two};
  // "Two" is in ALL SAVED and in Warm, which gives the counts 2 and 1 expected below.
  saved->folders = {{{warm, "Warm"}, {two}}};
  auto& d = open();
  d.tap("editsTab.chip.saved");
  EXPECT_TRUE(d.findByLabel("ALL SAVED 2"));
  EXPECT_TRUE(d.findByLabel("Warm 1"));
  EXPECT_TRUE(d.findByLabel("COLLECTIONS"));
  d.tap("saved.manage");
  EXPECT_EQ(saved->calls, (std::vector<std::string>{"manage"}));

  d.tap("saved.collection." + EditsTabCollection::of(warm).identity());
  EXPECT_EQ(model->openCollection(), EditsTabCollection::of(warm));
  EXPECT_EQ(model->lastOpenedCollection(), EditsTabCollection::of(warm));
  // Passing true waits on the saved thumbnails, a separate cache from the one used for catalog
  // cards.
  ASSERT_TRUE(waitForThumbnails({two.stableKey()}, true));
  EXPECT_TRUE(shows("saved|" + two.stableKey()));
  EXPECT_TRUE(d.findByLabel("DOTS"));
  EXPECT_TRUE(d.findByLabel("BACK"));
  EXPECT_FALSE(shows("saved|" + one.stableKey()));
  EXPECT_TRUE(shows("editsTab.breadcrumb"));
  // While a collection is open the breadcrumb stands in for the chips, so none of them can be
  // found.
  EXPECT_FALSE(shows("editsTab.chip.saved"));

  // The back cell closes it; the strip remembers the collection just left.
  d.tap("saved.back");
  EXPECT_FALSE(model->openCollectionID());
  EXPECT_EQ(model->lastOpenedCollection(), EditsTabCollection::of(warm));
  // Opened again because the removal below has to start from inside the collection.
  d.tap("saved.collection." + EditsTabCollection::of(warm).identity());

  // The remove item of a collection asks the collection's alert; once its last edit is gone
  // the collection closes by itself.
  d.tap("saved|" + two.stableKey() + ".menu");
  ASSERT_TRUE(d.chooseAlertAction("Remove this edit"));
  d.runUntilIdle();
  EXPECT_EQ(saved->calls.back(), "removeFromCollection:Two");
  // Answers the alert by hand. The message goes to the host's feedback, while the edit stays in
  // the fake until remove is called.
  saved->lastHandler("TWO removed from Warm");
  EXPECT_EQ(host->feedback, (std::vector<std::string>{"TWO removed from Warm"}));
  saved->remove("Two");
  d.runUntilIdle();
  // Warm became empty, so the model closed it. The chips are back and ALL SAVED is down from 2 to
  // 1.
  EXPECT_FALSE(model->openCollectionID());
  EXPECT_TRUE(shows("editsTab.chip.saved"));
  EXPECT_TRUE(d.findByLabel("ALL SAVED 1"));
}

TEST_F(EditsTabTest, ARevealedCollectionOpensTheSavedCategory) {
  const auto one = savedPreset(entity, 1, "One");
  saved->all = {one};
  auto& d = open();
  // A request that names no collection opens ALL SAVED.
  host->revealSaved({});
  d.runUntilIdle();
  EXPECT_EQ(model->effectiveCategory(), Category::saved());
  EXPECT_EQ(model->openCollection(), EditsTabCollection::all());
  // Cleared after use, so the same reveal doesn't run again on the next pass.
  EXPECT_FALSE(host->revealedSaved());
}

TEST_F(EditsTabTest, TheExploreEntryWaitsAtMostForTheFirstRowsThumbnails) {
  // Holding the renders makes the entry wait for its full time instead of opening once the images
  // are there.
  rendersThumbnails = false;
  auto& d = open();
  d.tap("explore.entry");
  EXPECT_TRUE(model->isOpeningExplore());
  // A second tap during the wait is ignored.
  d.tap("explore.entry");
  // Explore is still closed after 0.5 seconds and open by 0.85, so the limit lies between the two.
  d.advance(0.5);
  EXPECT_FALSE(model->isExplorePresented());
  d.advance(0.35);
  EXPECT_FALSE(model->isOpeningExplore());
  EXPECT_TRUE(model->isExplorePresented());
  // Opening also marks the host and pauses playback. Closing clears the mark, and resumes only if
  // pausePlayback had returned true.
  EXPECT_TRUE(host->isExploreOpen);
  EXPECT_TRUE(host->paused);
  settle();
  EXPECT_TRUE(shows("explore"));
  d.tap("explore.close");
  settle();
  EXPECT_FALSE(shows("explore"));
  EXPECT_FALSE(model->isExplorePresented());
  EXPECT_FALSE(host->isExploreOpen);
  EXPECT_EQ(host->resumed, 0);  // it was not playing
}

TEST_F(EditsTabTest, WithTheThumbnailsReadyExploreOpensAtOnceAndPlaybackResumes) {
  auto& d = open();
  host->playing = true;
  std::vector<std::string> keys;
  for (const auto& p : model->explorePreviewPresets()) keys.push_back(p.stableKey());
  EXPECT_EQ(keys.size(), 4u);  // one row curation: 4 of its 5 edits
  // The tab requests thumbnails for its own cards, and t1 has three. The preview needs four, so
  // the test asks for the whole batch itself.
  host->tabThumbnails().requestUrgentBatch(model->explorePreviewPresets(), host);
  ASSERT_TRUE(waitForThumbnails(keys));
  d.tap("explore.entry");
  // With every preview image in the cache there is no waiting state; Explore is presented within
  // the tap.
  EXPECT_FALSE(model->isOpeningExplore());
  EXPECT_TRUE(model->isExplorePresented());
  settle();
  // Escape closes Explore as its CLOSE does.
  EXPECT_TRUE(d.escape());
  settle();
  EXPECT_FALSE(shows("explore"));
  EXPECT_FALSE(model->isExplorePresented());
  // The host was playing when Explore paused it, so closing resumes it exactly once.
  EXPECT_EQ(host->resumed, 1);
}

TEST_F(EditsTabTest, TheExploreWaitEndsWithTheTab) {
  rendersThumbnails = false;
  auto& d = open();
  d.tap("explore.entry");
  EXPECT_TRUE(model->isExploreWaiting());
  // Called on the model directly, as the view's onDisappear handler does.
  model->disappear();
  // Longer than the wait can last, so a timer left running would have opened Explore by now.
  d.advance(1.0);
  EXPECT_FALSE(model->isExplorePresented());
  EXPECT_FALSE(host->isExploreOpen);
}

TEST_F(EditsTabTest, TheExploreNumberCountsUpOnceWhenTheTabIsVisible) {
  auto& d = open();
  // The total is known from the start, while the number shown begins at 0.
  EXPECT_EQ(model->exploreTotal(), 5);
  EXPECT_EQ(model->exploreShownCount(), 0);
  d.advance(2);
  EXPECT_FALSE(model->exploreDidCountUp);  // the tab is not on screen yet
  host->isEditsTabVisible = true;
  // Lets the view notice the new visibility and pass it to the model, which starts the count.
  d.runUntilIdle();
  EXPECT_TRUE(model->exploreDidCountUp);
  d.advance(0.1);  // the entry appeared long ago: no delay left
  // Strictly between 0 and 5 after a tenth of a second, which shows that the number climbs instead
  // of jumping to the end.
  EXPECT_GT(model->exploreShownCount(), 0);
  EXPECT_LT(model->exploreShownCount(), 5);
  d.advance(1.2);
  EXPECT_EQ(model->exploreShownCount(), 5);
  // The title's three parts are read as one label, with the singly drawn number joined in.
  EXPECT_TRUE(d.findByLabel("EXPLORE ALL 5 PHOTO EDITS"));
  // Once only.
  host->isEditsTabVisible = false;
  host->isEditsTabVisible = true;
  d.advance(2);
  EXPECT_EQ(model->exploreShownCount(), 5);
}

}  // namespace
}  // namespace mirvok
