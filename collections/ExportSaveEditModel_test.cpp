/*
 * Plays the save sheet's part against a real store: save() applies the model's request and then
 * refreshes it. The host's last applied key and current values steer which kind of request the
 * model builds. The made_ count tells a newly made edit from a change to an existing one. Further
 * models over the same host and store stand for sheets opened later.
 */
#include "collections/ExportSaveEditModel.h"

#include <gtest/gtest.h>

#include "catalog/SavedEditsStoring.h"
#include "collections/CollectionsInstalls.h"
#include "collections/testdata/ScreenFixture.h"
#include "platform/foundation/UserDefaults.h"

namespace mirvok {
namespace {

using Kind = SavedEditsStore::Outcome::Kind;

class ExportSaveEditModelTest : public test::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    host_ = test::TestEditsHost::make(EditMedia::photo, home_.root(),
                                      {test::catalogEditNamed("sf", "Soft Fade")});
  }

  // Edits made here hold default parameters, whatever the host shows; the tests using it look at
  // names, counts and links.
  std::shared_ptr<ExportSaveEditModel> makeModel() {
    return ExportSaveEditModel::make(host_, [this](const std::string& name) {
      ++made_;
      return KivPresetCore::savePreset(PresetParams(), name, "own");
    });
  }
  SavedEditsStore::Outcome save(ExportSaveEditModel& model, const FolderIDs& folders = {}) {
    const auto outcome = store_->apply(model.request(), true, folders);
    // Without this the request would still be the fresh one, and a second save would call the edit
    // maker again.
    model.refreshRequest();
    return outcome;
  }
  // Sets key and values together, so the host shows the catalog edit unchanged.
  void applyCatalogEdit() {
    host_->lastAppliedPresetKey = std::string("catalog:sf");
    host_->current = test::TestEditsHost::paramsOf(test::catalogEditNamed("sf", "Soft Fade"));
  }
  int64_t counter() { return fnd::UserDefaults::standard()->integer("presetCounter"); }

  int made_ = 0;
};

TEST_F(ExportSaveEditModelTest, TheDefaultNameIsUsedUpOnlyWhenSavedUnderIt) {
  fnd::UserDefaults::standard()->set("presetCounter", 11);
  auto model = makeModel();
  EXPECT_EQ(model->proposedName(), "MIRVOK#12");
  EXPECT_FALSE(model->isSaved());
  EXPECT_EQ(model->savedSummary(), "MIRVOK#12");
  auto a = store_->createFolder("TRIPS");
  EXPECT_EQ(save(*model).kind, Kind::saved);
  EXPECT_EQ(counter(), 12);
  EXPECT_TRUE(model->isSaved());
  // Saving again changes the collections of the same edit.
  EXPECT_EQ(save(*model, {a->objectID()}).kind, Kind::saved);
  // Two saves but one edit made: the second request already carried the object's ID.
  EXPECT_EQ(made_, 1);
  EXPECT_EQ(store_->allSavedCount(EditMedia::photo), 1);
  EXPECT_EQ(model->savedSummary(), "MIRVOK#12 \u00B7 TRIPS");

  auto renamed = makeModel();
  EXPECT_EQ(renamed->proposedName(), "MIRVOK#13");
  renamed->setProposedName("  morning light ");
  // Gives the next edit a later time than the first, as it is expected at the front of the list
  // below.
  clock_->advance(1);
  EXPECT_EQ(renamed->proposedName(), "MORNING LIGHT");
  EXPECT_EQ(save(*renamed).kind, Kind::saved);
  // The default was "MIRVOK#13" but the edit was saved under another name, so 13 stays free.
  EXPECT_EQ(counter(), 12);
  EXPECT_EQ(store_->allSavedPresets(EditMedia::photo).front().name, "MORNING LIGHT");
  renamed->setProposedName("   ");
  EXPECT_EQ(renamed->proposedName(), "MIRVOK#13");
  // The name of an edit already made here stays.
  EXPECT_EQ(renamed->request().name, "MORNING LIGHT");
}

TEST_F(ExportSaveEditModelTest, DeletingTheCreatedEditBringsBackAFreshRequest) {
  auto model = makeModel();
  ASSERT_EQ(save(*model).kind, Kind::saved);
  // The refreshed request names the stored edit, which is what lets this call remove it.
  ASSERT_EQ(store_->apply(model->request(), false, {}).kind, Kind::removed);
  model->refreshRequest();
  EXPECT_FALSE(model->isSaved());
  EXPECT_FALSE(model->request().objectID);
  EXPECT_EQ(save(*model).kind, Kind::saved);
  EXPECT_EQ(made_, 2);
}

TEST_F(ExportSaveEditModelTest, AnAppliedCatalogEditIsSavedAsItsCatalogCopy) {
  applyCatalogEdit();
  auto model = makeModel();
  EXPECT_EQ(model->proposedName(), "SOFT FADE");
  EXPECT_EQ(model->request().catalogID, "sf");
  EXPECT_EQ(save(*model).kind, Kind::saved);
  // The catalog copy comes from the host's own request, not from the model's edit maker.
  EXPECT_EQ(made_, 0);
  const auto copy = store_->savedObjectID("sf", EditMedia::photo);
  ASSERT_TRUE(copy);
  EXPECT_EQ(KivPresetCore::preset(*copy)->source(), "catalog");

  // A later sheet finds the copy instead of making another.
  auto again = makeModel();
  EXPECT_EQ(again->request().objectID, copy);
  EXPECT_TRUE(again->isSaved());

  // Another name makes the user's own edit.
  auto own = makeModel();
  own->setProposedName("warm");
  EXPECT_FALSE(own->request().catalogID);
  EXPECT_EQ(save(*own).kind, Kind::saved);
  EXPECT_EQ(made_, 1);
}

TEST_F(ExportSaveEditModelTest, TheUnchangedSavedEditTheHostShowsIsSaved) {
  PresetParams look;
  look.grainAmount = 0.7f;
  const auto id = KivPresetCore::savePreset(look, "Dawn", "own");
  ASSERT_TRUE(id);
  // A saved edit's key is its object URI, without the "catalog:" or "builtin:" prefix that would
  // make the model skip it.
  host_->lastAppliedPresetKey = id->uriRepresentation().absoluteString();
  host_->current = look;
  auto model = makeModel();
  EXPECT_TRUE(model->isSaved());
  EXPECT_EQ(model->request().objectID, id);

  struct Case {
    std::vector<std::string> collections;
    std::string summary;
  };
  // The cases run in turn on one edit, and each save replaces its collections: the last shows 4,
  // not 6, though the case before had put it in two others.
  const std::vector<Case> cases = {
      {{}, "DAWN \u00B7 All saved"},
      {{"b&w", "trips"}, "DAWN \u00B7 TRIPS, B&W"},  // the newer collection shows first
      {{"a", "b", "c", "d"}, "DAWN \u00B7 4 COLLECTIONS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.summary);
    FolderIDs ids;
    for (const auto& name : c.collections) ids.insert(store_->createFolder(name)->objectID());
    ASSERT_EQ(store_->apply(model->request(), true, ids).kind, Kind::saved);
    EXPECT_EQ(model->savedSummary(), c.summary);
  }

  // The key still names "Dawn", but 0.1 no longer matches the stored 0.7.
  host_->current->grainAmount = 0.1f;  // changed since: a fresh edit
  model->refreshRequest();
  EXPECT_FALSE(model->isSaved());
}

}  // namespace
}  // namespace mirvok
