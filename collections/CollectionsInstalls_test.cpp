/*
 * Drives the installed gate from end to end: it saves a catalog edit through the sheet, compares
 * the gate's answers with the fixture's store, then opens the manage screen.
 */
#include "collections/CollectionsInstalls.h"

#include <gtest/gtest.h>

#include "catalog/SavedEditsStoring.h"
#include "collections/testdata/ScreenFixture.h"

namespace mirvok {
namespace {

class CollectionsInstallsTest : public test::ScreenFixture {};

// What the catalog, explore and the edits tabs reach through the installed gate.
TEST_F(CollectionsInstallsTest, TheGateOpensTheSheetsAndAnswersFromTheStore) {
  auto& d = start();
  const auto gate = SavedEditsStoring::installed();
  const auto folder = store_->createFolder("TRIPS");
  SaveEditRequest request;
  request.name = "Soft Fade";
  request.catalogID = "sf";
  // The sheet gets the creation as a callback. This one goes back through the gate, so the edit
  // lands in the same store that is queried below.
  request.create = [&] {
    return gate->createCatalogPreset(PresetParams(), "Soft Fade", "sf", EditMedia::photo);
  };
  std::vector<SaveSheetResult> results;
  gate->presentSaveToCollection(request, host(), true,
                                [&](const SaveSheetResult& r) { results.push_back(r); });
  // Lets the sheet appear before it is tapped.
  d.runUntilIdle();
  d.tap("saveSheet.collection.TRIPS");
  d.tap("saveSheet.button");
  // Gives the sheet time to finish and report; the result is asserted to arrive exactly once
  // before results[0] is read.
  d.advance(1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].kind, SaveSheetResult::Kind::saved);
  EXPECT_EQ(results[0].folderIDs, std::vector<cd::ManagedObjectID>{folder->objectID()});
  EXPECT_EQ(results[0].message, "Saved to TRIPS");
  EXPECT_TRUE(gate->isCatalogEditSaved("sf", EditMedia::photo));
  // Compared with the store's own record, to show that both see one and the same saved object.
  EXPECT_EQ(gate->savedObjectID("sf", EditMedia::photo),
            store_->allSavedPresets(EditMedia::photo).front().objectID);
  EXPECT_EQ(gate->fetchFolders(), std::vector<cd::ManagedObjectID>{folder->objectID()});
  EXPECT_EQ(gate->presets(folder->objectID(), EditMedia::photo).size(), 1u);

  gate->presentManageCollections(host());
  d.advance(1);
  EXPECT_TRUE(d.find("manage.header.TRIPS"));
}

}  // namespace
}  // namespace mirvok
