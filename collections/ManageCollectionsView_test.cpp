/*
 * Tests the manage-collections screen on two levels: manageRows and applyManageMove are called
 * directly on a store, while taps, drags, long presses and alerts go through a UI driver. Tests
 * that need data create edits and folders through the fixture and save the context before they
 * open the screen or build rows. Row ids join the two levels, because a drag handle is found on
 * screen by the id that manageRows gives its row.
 */
#include "collections/ManageCollectionsView.h"

#include <gtest/gtest.h>

#include "collections/SaveToCollectionSheet.h"
#include "collections/testdata/ScreenFixture.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Haptics.h"
#include "platform/uikit/TextField.h"
#include "ui/testdata/AppearanceWalk.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

using Kind = ManageRow::Kind;

// Row ids embed this text form of an object id, so expected ids can be put together from it.
std::string uri(const cd::ManagedObjectID& id) { return id.uriRepresentation().absoluteString(); }

class ManageCollectionsTest : public test::ScreenFixture {
 protected:
  // Clears the haptics log last, so that a test finds only what its own gestures caused. The check
  // on the close button is an EXPECT because a fatal ASSERT can't be used in a function that
  // returns a value.
  ui::Driver& openScreen(EditMedia media = EditMedia::photo) {
    auto& d = start();
    presentManageCollections(host(media));
    d.runUntilIdle();
    EXPECT_TRUE(d.find("manage.close"));
    ui::haptics::log().clear();
    return d;
  }
  bool shows(const std::string& text) { return driver_->findByLabel(text) != nullptr; }
  // The first character of a row id tells its sort: "a" for the ALL SAVED header, "f" for a
  // collection header, "e" for an edit and "x" for the placeholder in an open section with nothing
  // to list.
  std::vector<std::string> kinds(const std::vector<ManageRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.id.substr(0, 1));
    return out;
  }
};

TEST_F(ManageCollectionsTest, RowIdsCarryTheGenerationAndTheSection) {
  auto edit = savePhoto("dawn", "own");
  auto folder = folderAt("A", 0);
  folderAt("EMPTY", 1);
  folder->addObject("photoEdits", edit);
  context()->save();
  ExpandedSections open;
  open.insert(SavedCollection::all());
  open.insert(SavedCollection::of(folder->objectID()));
  const auto rows = manageRows(*store_, EditMedia::photo, open, 7);
  const std::string f = uri(folder->objectID()), e = uri(edit->objectID());
  std::vector<std::string> ids;
  for (const auto& r : rows) ids.push_back(r.id);
  // The edit is listed twice, under ALL SAVED and under A, so its id also carries the section
  // ("all" or the folder's URI) to keep the two rows apart. The folder that isn't open gives just
  // its header.
  EXPECT_EQ(ids, (std::vector<std::string>{"a|7", "e|7|all|" + e, "f|7|" + f, "e|7|" + f + "|" + e,
                                           "f|7|" + uri(store_->fetchFolders()[1]->objectID())}));
  EXPECT_EQ(rows[1].source, "own");
  // ALL SAVED is the one open section here. The store holds a photo edit alone, so the video list
  // gets an "x" row under ALL SAVED.
  ExpandedSections none;
  none.insert(SavedCollection::all());
  EXPECT_EQ(kinds(manageRows(*store_, EditMedia::video, none, 0)),
            (std::vector<std::string>{"a", "x", "f", "f"}));
}

TEST_F(ManageCollectionsTest, MovesPlaceEditsUnderTheCollectionAbove) {
  auto x = savePhoto("x", "own");
  auto y = savePhoto("y", "own");
  // Saved last, z heads ALL SAVED, which makes it row 1 in the moves below.
  auto z = savePhoto("z", "own");
  auto one = folderAt("ONE", 0);
  auto two = folderAt("TWO", 1);
  one->addObject("photoEdits", x);
  one->addObject("photoEdits", y);
  context()->save();
  ExpandedSections open;
  open.insert(SavedCollection::all());
  open.insert(SavedCollection::of(one->objectID()));
  // a | z y x (all) | ONE x y | TWO
  auto rows = manageRows(*store_, EditMedia::photo, open, 0);
  // The moves address rows by index, so a different layout has to stop the test here.
  ASSERT_EQ(kinds(rows), (std::vector<std::string>{"a", "e", "e", "e", "f", "e", "e", "f"}));

  // z from ALL SAVED below the second edit of ONE: third there.
  applyManageMove(*store_, EditMedia::photo, rows, 1, 7, open);
  EXPECT_EQ(photoNames(*one), (std::vector<std::string>{"x", "y", "z"}));
  // Just below TWO's header: first there, and TWO opens.
  rows = manageRows(*store_, EditMedia::photo, open, 0);
  // The destination is a gap counted before the moved row is taken out. In the move above, gap 7
  // lay between y and TWO's header; now the list has 9 rows, and gap 9 is its end, right under the
  // closed TWO.
  applyManageMove(*store_, EditMedia::photo, rows, 1, rows.size(), open);
  EXPECT_EQ(photoNames(*two), (std::vector<std::string>{"z"}));
  EXPECT_TRUE(open.contains(SavedCollection::of(two->objectID())));

  // Under the ALL SAVED header, or an empty row: nothing.
  const int64_t before = store_->version();
  rows = manageRows(*store_, EditMedia::photo, open, 0);
  // TWO is open now, but row 5 is still x under ONE, and gap 1 is just below the ALL SAVED header.
  // The unchanged store version shows that nothing was written.
  applyManageMove(*store_, EditMedia::photo, rows, 5, 1, open);
  EXPECT_EQ(store_->version(), before);

  // A collection header dragged to the top renumbers them all.
  rows = manageRows(*store_, EditMedia::photo, ExpandedSections(), 0);
  // With every section closed the rows are ALL SAVED, ONE, TWO, so moving row 2 to gap 1 puts TWO
  // ahead of ONE.
  applyManageMove(*store_, EditMedia::photo, rows, 2, 1, open);
  EXPECT_EQ(two->sortIndex(), 0);
  EXPECT_EQ(one->sortIndex(), 1);
}

// The screen opens for photo while the one saved edit is a video, so ALL SAVED explains that the
// edits are of the other medium. An empty collection has two texts, one outside edit mode and one
// inside it.
TEST_F(ManageCollectionsTest, EmptySectionsSayWhy) {
  saveVideo("clip look", "own");
  folderAt("TRIPS", 0);
  context()->save();
  auto& d = openScreen();
  EXPECT_TRUE(shows("VIDEO"));
  d.tap("manage.header.all");
  EXPECT_TRUE(shows("Only video edits here. Open a video to see them."));
  d.tap("manage.header.TRIPS");
  EXPECT_TRUE(shows("NO SAVED EDITS"));
  EXPECT_TRUE(shows("Nothing saved here yet."));
  d.tap("manage.edit");
  EXPECT_TRUE(shows("DONE"));
  EXPECT_TRUE(shows("Drag an edit here to add it."));
  // Handles: collections only; not ALL SAVED, nor an empty row.
  const auto rows = manageRows(*store_, EditMedia::photo, ExpandedSections(), 0);
  // The screen is still at generation 0, so ids built with 0 match its handles. A header's id
  // doesn't depend on which sections are open, so building the rows with all closed is enough.
  EXPECT_FALSE(d.find("dragHandle-a|0"));
  EXPECT_TRUE(d.find("dragHandle-" + rows[1].id));
}

TEST_F(ManageCollectionsTest, EmptyStoreShowsAllSavedAndTheCreateRow) {
  auto& d = openScreen(EditMedia::video);
  EXPECT_TRUE(shows("ALL SAVED"));
  EXPECT_TRUE(shows("NO SAVED EDITS"));
  d.tap("manage.header.all");
  // With no edits of either medium the text differs from the one that points to the other medium.
  EXPECT_TRUE(shows("Nothing saved here yet."));
  d.tap("manage.create");
  auto alert = d.alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle, "New collection");
  alert->textFields()[0]->setText("Trips");
  ASSERT_TRUE(d.chooseAlertAction("Create"));
  EXPECT_TRUE(d.find("manage.header.Trips"));
  // Escape closes the page as CLOSE does.
  EXPECT_TRUE(d.escape());
  EXPECT_FALSE(d.find("manage.close"));
}

// Manage Collections with a collection open, in edit mode and its delete alert with its
// destructive "Delete", then the sheet that saves an edit into a collection.
TEST_F(ManageCollectionsTest, TheScreensReadInLightAndDark) {
  test::loadBundleOnce();  // the app's colours and fonts
  auto p = savePhoto("p", "own");
  auto trips = folderAt("TRIPS", 0);
  trips->addObject("photoEdits", p);
  context()->save();
  auto& d = openScreen();
  d.tap("manage.header.TRIPS");
  test::expectReadableInBoth(d, "manage-collections");
  d.tap("manage.edit");
  test::expectReadableInBoth(d, "manage-collections-editing");
  d.tap("manage.delete.TRIPS");
  ASSERT_TRUE(d.alert());
  // The lambda looks the alert up anew whenever it is called instead of holding on to one view.
  test::expectReadableInBoth(d, "manage-collections-delete", [&] { return d.alert()->view(); });
  // The sheet below is presented from the top-most controller, so the alert and then the screen
  // have to be closed first.
  ASSERT_TRUE(d.chooseAlertAction("Cancel"));
  ASSERT_TRUE(d.escape());
  ASSERT_FALSE(d.find("manage.close"));

  SaveEditRequest request;
  request.name = "dusk";
  request.create = [] { return KivPresetCore::savePreset(PresetParams(), "dusk", "own"); };
  presentSaveToCollection(request, host(), false, {});
  d.runUntilIdle();
  ASSERT_TRUE(d.find("saveSheet.button"));
  test::expectReadableInBoth(d, "save-to-collection");
}

TEST_F(ManageCollectionsTest, RenameAndDeleteACollection) {
  auto p = savePhoto("p", "own");
  auto v = saveVideo("v", "own");
  auto trips = folderAt("TRIPS", 0);
  trips->addObject("photoEdits", p);
  trips->addObject("videoEdits", v);
  context()->save();
  auto& d = openScreen();
  d.tap("manage.edit");
  d.tap("manage.rename.TRIPS");
  auto alert = d.alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle, "Rename collection");
  EXPECT_EQ(alert->textFields()[0]->text(), "TRIPS");
  // Spaces around the name are trimmed before it is stored, and the row identifiers follow the new
  // name.
  alert->textFields()[0]->setText(" Holidays ");
  ASSERT_TRUE(d.chooseAlertAction("Save"));
  EXPECT_EQ(trips->name(), "Holidays");
  EXPECT_TRUE(d.find("manage.header.Holidays"));

  d.tap("manage.delete.Holidays");
  alert = d.alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle, "Delete \u201CHolidays\u201D?");
  EXPECT_EQ(alert->message,
            "This removes the collection for both photo and video, not your edits. They're "
            "still saved in ALL SAVED.");
  ASSERT_TRUE(d.chooseAlertAction("Delete"));
  EXPECT_TRUE(store_->fetchFolders().empty());
  // Deleting the collection leaves its edits alone: the photo still counts in ALL SAVED.
  EXPECT_EQ(store_->allSavedCount(EditMedia::photo), 1);
  EXPECT_FALSE(d.find("manage.header.Holidays"));
}

TEST_F(ManageCollectionsTest, RemovingAnEditFromACollectionIsImmediateFromAllSavedAsked) {
  auto edit = savePhoto("dawn", "own");
  auto trips = folderAt("TRIPS", 0);
  trips->addObject("photoEdits", edit);
  context()->save();
  auto& d = openScreen();
  d.tap("manage.header.all");
  d.tap("manage.header.TRIPS");
  d.tap("manage.edit");
  // The identifier names the section and then the edit. Under TRIPS the button only ends the
  // membership, so no alert appears; under "all" it deletes the edit and asks first.
  d.tap("manage.item.TRIPS.dawn.remove");
  EXPECT_FALSE(d.alert());
  EXPECT_TRUE(store_->folderIDs(edit->objectID()).empty());
  EXPECT_TRUE(shows("Drag an edit here to add it."));

  d.tap("manage.item.all.dawn.remove");
  auto alert = d.alert();
  ASSERT_TRUE(alert);
  // The title shows the edit's name in capitals, while the identifiers keep it as saved.
  EXPECT_EQ(alert->alertTitle, "Delete \u201CDAWN\u201D?");
  EXPECT_EQ(alert->message, "It will be removed from ALL SAVED. This can't be undone.");
  ASSERT_TRUE(d.chooseAlertAction("Delete"));
  EXPECT_EQ(store_->allSavedCount(EditMedia::photo), 0);
}

TEST_F(ManageCollectionsTest, DraggingInEditModeMovesAndALongPressStartsIt) {
  auto edit = savePhoto("dawn", "own");
  folderAt("ONE", 0);
  folderAt("TWO", 1);
  context()->save();
  auto& d = openScreen();
  d.longPress("manage.header.all");
  // Entering edit mode by long press gives one light impact; a second press while editing adds
  // none.
  EXPECT_EQ(ui::haptics::log(), (std::vector<std::string>{"impact light 1"}));
  EXPECT_TRUE(shows("DONE"));
  d.longPress("manage.header.all");
  EXPECT_EQ(ui::haptics::log().size(), 1u);  // already editing

  // TWO's header dragged above ONE's.
  const auto two = store_->fetchFolders()[1];
  const auto rows = manageRows(*store_, EditMedia::photo, ExpandedSections(), 0);
  // Rows are ALL SAVED, ONE, TWO, so rows[2] is TWO's header, and a negative y drags it upwards
  // past ONE.
  d.drag("dragHandle-" + rows[2].id, {0, -70}, 10);
  EXPECT_EQ(store_->fetchFolders().front(), two);
  EXPECT_EQ(ui::haptics::log().back(), "impact medium 1");

  // The ALL SAVED edit dropped above its header: nothing changes, every row gets a new id.
  d.tap("manage.header.all");
  const std::string key = uri(edit->objectID());
  const size_t logged = ui::haptics::log().size();
  // The accepted move above left the generation at 0, as this id shows. The refused drop raises it
  // to 1, so the next drag has to use the new id.
  d.drag("dragHandle-e|0|all|" + key, {0, -70}, 10);
  EXPECT_EQ(ui::haptics::log().size(), logged);
  EXPECT_TRUE(d.find("dragHandle-e|1|all|" + key));
  EXPECT_TRUE(store_->folderIDs(edit->objectID()).empty());

  // Dropped under TWO's header (now the first collection): TWO's first edit, and TWO opens.
  d.drag("dragHandle-e|1|all|" + key, {0, 70}, 10);
  EXPECT_EQ(store_->folderIDs(edit->objectID()), FolderIDs{two->objectID()});
  EXPECT_TRUE(d.find("manage.item.TWO.dawn"));
}

}  // namespace
}  // namespace mirvok
