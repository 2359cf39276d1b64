/*
 * Drives the save-to-collection sheet on a simulated screen, tapping controls by identifier, then
 * checks both what the finish callback reported and what the store holds. Tests put edits and
 * folders into the context, call start(), then open(), which presents the sheet with a callback
 * that writes into finished_. A tap on the button, or finish(), ends the sheet, and the clock must
 * then advance before the report can be read. finished_ is not reset between sheets of one test.
 */
#include "collections/SaveToCollectionSheet.h"

#include <gtest/gtest.h>

#include "collections/testdata/ScreenFixture.h"
#include "platform/swiftui/HostingController.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextField.h"

namespace mirvok {
namespace {

using Kind = SavedEditsStore::Outcome::Kind;

class SaveToCollectionSheetTest : public test::ScreenFixture {
 protected:
  // `kind` starts as unchanged, so `calls` is what tells a finish from no finish at all.
  struct Finished {
    int calls = 0;
    Kind kind = Kind::unchanged;
    std::optional<std::string> message;
  };

  // A null `edit` leaves objectID empty, which makes the request one for a new edit. `create`
  // captures the name by value because it leaves this function inside the request.
  SaveEditRequest requestFor(const std::shared_ptr<KivPreset>& edit, const std::string& name,
                             std::optional<std::string> catalogID = std::nullopt) {
    SaveEditRequest r;
    r.name = name;
    r.catalogID = std::move(catalogID);
    if (edit) r.objectID = edit->objectID();
    r.create = [name] { return KivPresetCore::savePreset(PresetParams(), name, "own"); };
    return r;
  }
  // Returns void because ASSERT_TRUE needs it, and a failure there ends only this helper. The
  // callback captures `this`, so a sheet must not finish after the fixture is gone.
  void open(const SaveEditRequest& request, bool showsToast = false) {
    presentSaveToCollection(request, host(), showsToast,
                            [this](const SavedEditsStore::Outcome& o, const std::optional<std::string>& m) {
                              ++finished_.calls;
                              finished_.kind = o.kind;
                              finished_.message = m;
                            });
    driver_->runUntilIdle();
    ASSERT_TRUE(driver_->find("saveSheet.button"));
  }
  bool shows(const std::string& text) { return driver_->findByLabel(text) != nullptr; }
  // The toast fades on the animation's clock; its model alpha is already 0.
  std::shared_ptr<ui::View> toast() {
    // The toast is looked up among the window's direct subviews because it is not part of the
    // sheet and shows after the sheet is dismissed.
    for (const auto& v : driver_->window().subviews())
      if (v->accessibilityIdentifier() == "toast") return v;
    return nullptr;
  }
  // Gives -1 when the top controller is no hosted sheet. No opacity has that value, so a
  // comparison with an expected one fails.
  double buttonOpacity() {
    auto sheet = std::dynamic_pointer_cast<sui::HostingController>(driver_->topViewController());
    return sheet ? sheet->graph().entry("saveSheet.button")->opacity : -1;
  }
  // The second on the clock lets the dismissal run to its end, after which finished_ holds the
  // result.
  void finish() {
    driver_->tap("saveSheet.button");
    driver_->advance(1);
  }

  Finished finished_;
};

TEST_F(SaveToCollectionSheetTest, ANewEditIsSavedIntoAllSavedAndToasted) {
  auto& d = start();
  open(requestFor(nullptr, "Soft Fade"), true);
  EXPECT_TRUE(shows("SAVE \u201CSOFT FADE\u201D TO:"));
  EXPECT_TRUE(shows("SAVE"));
  EXPECT_TRUE(shows("SAVED EDITS APPEAR UNDER \u201CSAVED\u201D"));
  d.tap("saveSheet.button");
  // Reported once the sheet is down, with the toast then.
  for (int i = 0; i < 100 && finished_.calls == 0; ++i) d.advance(0.01);
  // The loop gives up after 100 steps of 0.01 s, so a sheet that never reports fails here instead
  // of hanging.
  EXPECT_EQ(finished_.calls, 1);
  EXPECT_EQ(finished_.kind, Kind::saved);
  EXPECT_EQ(finished_.message, "Saved");
  EXPECT_EQ(store_->allSavedCount(EditMedia::photo), 1);
  const auto shown = toast();
  ASSERT_TRUE(shown);
  ASSERT_EQ(shown->subviews().size(), 1u);
  EXPECT_EQ(std::static_pointer_cast<ui::Label>(shown->subviews()[0])->text(), "Saved");
  EXPECT_FALSE(shown->isUserInteractionEnabled());
  // The loop above stopped within 0.01 s of the report, so the toast's age is known: about 0.95 s
  // here and about 1.15 s after the next advance.
  d.advance(0.95);
  EXPECT_TRUE(toast());  // the fade starts after 1.0 s
  d.advance(0.2);
  EXPECT_FALSE(toast());
}

TEST_F(SaveToCollectionSheetTest, WithoutAllSavedANewEditCannotBeSaved) {
  auto& d = start();
  open(requestFor(nullptr, "x"));
  // ALL SAVED starts switched on, so this tap turns it off. A new edit then has nowhere to go and
  // nothing to be removed from, so the button dims and its tap has no effect.
  d.tap("saveSheet.allSaved");
  EXPECT_TRUE(shows("SAVE"));
  EXPECT_NEAR(buttonOpacity(), 0.3, 1e-6);  // a float opacity
  d.tap("saveSheet.button");
  d.runUntilIdle();
  EXPECT_EQ(finished_.calls, 0);
}

TEST_F(SaveToCollectionSheetTest, ASavedEditChangesOnlyWhatWasChosen) {
  auto edit = savePhoto("dawn", "own");
  auto a = folderAt("A", 0), b = folderAt("B", 1), c = folderAt("C", 2);
  a->addObject("photoEdits", edit);
  b->addObject("photoEdits", edit);
  context()->save();
  auto& d = start();

  // Finished as opened: nothing is touched.
  open(requestFor(edit, "dawn"));
  EXPECT_TRUE(shows("SAVE TO 2 COLLECTIONS"));
  // The version goes up with a saved change, so an equal number after finishing shows that nothing
  // was written.
  const int64_t version = store_->version();
  finish();
  EXPECT_EQ(finished_.kind, Kind::unchanged);
  EXPECT_FALSE(finished_.message);
  EXPECT_EQ(store_->version(), version);

  open(requestFor(edit, "dawn"));
  d.tap("saveSheet.collection.A");
  // A single remaining collection is named instead of counted: A and B less A leaves B.
  EXPECT_TRUE(shows("SAVE TO \u201CB\u201D"));
  finish();
  EXPECT_EQ(finished_.message, "Saved to B");
  EXPECT_EQ(store_->folderIDs(edit->objectID()), FolderIDs{b->objectID()});

  open(requestFor(edit, "dawn"));
  // The previous finish left the edit in B alone, so these two taps add A and C, giving three.
  d.tap("saveSheet.collection.A");
  d.tap("saveSheet.collection.C");
  EXPECT_TRUE(shows("SAVE TO 3 COLLECTIONS"));
  finish();
  EXPECT_EQ(finished_.message, "Saved to 3 collections");
}

TEST_F(SaveToCollectionSheetTest, AllSavedOffRemovesACatalogCopyAtOnce) {
  auto copy = savePhoto("Soft Fade", "catalog");
  auto a = folderAt("A", 0);
  context()->save();
  auto& d = start();
  open(requestFor(copy, "Soft Fade", "sf"));
  d.tap("saveSheet.allSaved");
  EXPECT_TRUE(shows("REMOVE FROM SAVED"));
  EXPECT_NEAR(buttonOpacity(), 1, 1e-6);
  // A collection turns ALL SAVED back on.
  d.tap("saveSheet.collection.A");
  EXPECT_TRUE(shows("SAVE TO \u201CA\u201D"));
  // ALL SAVED goes off again after A was chosen, and the finish is still a removal, not a save to
  // A.
  d.tap("saveSheet.allSaved");
  finish();
  EXPECT_EQ(finished_.kind, Kind::removed);
  EXPECT_EQ(finished_.message, "Removed from saved");
  EXPECT_FALSE(store_->isAlive(copy->objectID()));
}

TEST_F(SaveToCollectionSheetTest, AnOwnEditIsDeletedOnlyAfterAsking) {
  auto edit = savePhoto("dawn", "own");
  auto& d = start();
  open(requestFor(edit, "dawn"));
  d.tap("saveSheet.allSaved");
  // For an own edit the button only raises the alert; the deletion waits for the answer. A catalog
  // copy, as in the test above, goes without a question.
  d.tap("saveSheet.button");
  auto alert = d.alert();
  ASSERT_TRUE(alert);
  // The title shows the name in capitals: "dawn" becomes "DAWN".
  EXPECT_EQ(alert->alertTitle, "Delete \u201CDAWN\u201D?");
  EXPECT_EQ(alert->message,
            "It will be removed from all your collections. This can't be undone.");
  ASSERT_TRUE(d.chooseAlertAction("Cancel"));
  EXPECT_TRUE(d.find("saveSheet.button"));
  EXPECT_TRUE(store_->isAlive(edit->objectID()));
  d.tap("saveSheet.button");
  ASSERT_TRUE(d.chooseAlertAction("Delete"));
  d.advance(1);
  EXPECT_EQ(finished_.kind, Kind::removed);
  EXPECT_EQ(finished_.message, "Edit deleted");
  EXPECT_FALSE(store_->isAlive(edit->objectID()));
}

TEST_F(SaveToCollectionSheetTest, ANewCollectionIsMadeChosenAndStays) {
  auto& d = start();
  open(requestFor(nullptr, "x"));
  d.tap("saveSheet.allSaved");
  d.tap("saveSheet.new");
  auto alert = d.alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle, "New collection");
  ASSERT_EQ(alert->textFields().size(), 1u);
  EXPECT_EQ(alert->textFields()[0]->placeholder, "Name");
  // The name is trimmed before use, so three spaces leave nothing and Create makes no collection.
  alert->textFields()[0]->setText("   ");
  ASSERT_TRUE(d.chooseAlertAction("Create"));
  EXPECT_TRUE(store_->fetchFolders().empty());

  d.tap("saveSheet.new");
  d.alert()->textFields()[0]->setText("  Trips ");
  ASSERT_TRUE(d.chooseAlertAction("Create"));
  ASSERT_EQ(store_->fetchFolders().size(), 1u);
  EXPECT_TRUE(d.find("saveSheet.collection.Trips"));
  // ALL SAVED was switched off at the start, yet the new collection is chosen at once, so the
  // button offers a save again.
  EXPECT_TRUE(shows("SAVE TO \u201CTrips\u201D"));
  // Closed without finishing: the collection stays, nothing is reported.
  d.topViewController()->dismiss(false);
  d.runUntilIdle();
  EXPECT_EQ(store_->fetchFolders().size(), 1u);
  EXPECT_EQ(finished_.calls, 0);
}

}  // namespace
}  // namespace mirvok
