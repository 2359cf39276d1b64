/*
 * Exercises the model through its row classes: rows are made and linked in the fixture's context,
 * saved, and read back with fetch requests. Several tests call openStore() between the save and
 * the reads, after which they fetch the rows again instead of using the earlier pointers. The
 * tests cover class mapping, default values, inverse links, collection order, deletion rules,
 * integer validation, and the predicates and sort orders used for fetching. Expected lists depend
 * on the creation dates and insertion positions chosen in each test.
 */
#include "Model/MirvokModel.h"

#include <gtest/gtest.h>

#include "Model/EditFolder.h"
#include "Model/HSL.h"
#include "Model/KivFavorite.h"
#include "Model/KivImage.h"
#include "Model/KivPreset.h"
#include "Model/MirvokVideo.h"
#include "Model/MirvokVideoPreset.h"
#include "Model/TextLayer.h"
#include "platform/coredata/CoreDataError.h"
#include "Model/testdata/StoreFixture.h"
#include "platform/coredata/PersistentContainer.h"
#include "platform/foundation/Container.h"

namespace mirvok {
namespace {

// GoogleTest constructs a new fixture object for each TEST_F, so members set up by one test are
// not carried into the next.
class MirvokModelTest : public test::StoreFixture {};

TEST_F(MirvokModelTest, EveryEntityIsMadeAsItsClass) {
  // The returned pointers are dropped at once; the rows still reach the save because each was
  // inserted into the context.
  KivImage::make(context());
  KivPreset::make(context());
  KivFavorite::make(context());
  HSL::make(context());
  TextLayer::make(context());
  EditFolder::make(context());
  MirvokVideo::make(context());
  MirvokVideoPreset::make(context());
  context()->save();
  openStore();
  struct Case {
    cd::FetchRequest request;
    const char* name;
    bool (*isClass)(const cd::ManagedObject&);
  };
  // The argument is a null pointer used only for its type. The unary plus turns the captureless
  // lambda into a plain function pointer, which is what lets checks for eight different classes
  // share the isClass field.
  auto is = [](auto* tag) {
    using T = std::remove_pointer_t<decltype(tag)>;
    return +[](const cd::ManagedObject& o) { return dynamic_cast<const T*>(&o) != nullptr; };
  };
  const Case cases[] = {
      {KivImage::fetchRequest(), "KivImage", is((KivImage*)nullptr)},
      {KivPreset::fetchRequest(), "KivPreset", is((KivPreset*)nullptr)},
      {KivFavorite::fetchRequest(), "KivFavorite", is((KivFavorite*)nullptr)},
      {HSL::fetchRequest(), "HSL", is((HSL*)nullptr)},
      {TextLayer::fetchRequest(), "TextLayer", is((TextLayer*)nullptr)},
      {EditFolder::fetchRequest(), "EditFolder", is((EditFolder*)nullptr)},
      {MirvokVideo::fetchRequest(), "MirvokVideo", is((MirvokVideo*)nullptr)},
      {MirvokVideoPreset::fetchRequest(), "MirvokVideoPreset", is((MirvokVideoPreset*)nullptr)},
  };
  for (const auto& c : cases) {
    // The same assertions run for eight entities, so the trace adds the entity name to a failure
    // message.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.request.entityName, c.name);
    auto rows = context()->fetch(c.request);
    // This has to be an ASSERT because rows[0] is read next; on failure it leaves the whole test,
    // not just this pass of the loop.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(c.isClass(*rows[0]));
  }
  EXPECT_EQ(MirvokModel::shared()->entities().size(), 8u);
  // Attribute counts are pinned at 56 here and 83 below, so adding or removing an attribute of
  // either entity means changing these sums too.
  EXPECT_EQ(MirvokModel::shared()->entityNamed("KivPreset").attributes().size(), 51u + 5u);
  EXPECT_EQ(MirvokModel::shared()->entityNamed("MirvokVideo").attributes().size(), 62u + 21u);
}

TEST_F(MirvokModelTest, NewRowsHoldTheNeutralEdit) {
  auto video = MirvokVideo::make(context());
  auto loose = KivImage::make(nullptr);  // made from the entity alone, in no context
  EXPECT_EQ(loose->managedObjectContext(), nullptr);
  // The getters are called through the VideoEditRow base, so the checks concern the shared edit
  // attributes and not those that MirvokVideo adds itself.
  for (const VideoEditRow* row : {static_cast<VideoEditRow*>(video.get())}) {
    EXPECT_FALSE(row->selectedFilterId());
    EXPECT_EQ(row->filterIntensity(), 1.0f);
    EXPECT_EQ(row->contrast(), 1.0f);
    EXPECT_EQ(row->whiteBalance(), 6500.0f);
    EXPECT_EQ(row->smearRadius(), 10.0f);
    EXPECT_EQ(row->halationSpread(), 25.0f);
    EXPECT_EQ(row->grainSize(), 1);
    EXPECT_EQ(row->chromaticID(), 1);
    EXPECT_EQ(row->archiveIntensity(), 0.5f);
    EXPECT_EQ(row->edgeInset(), 1.0f);
    EXPECT_EQ(row->hslAquaLightness(), 100.0f);
    EXPECT_EQ(row->hslAquaSaturation(), 100.0f);
    EXPECT_EQ(row->hslAquaHue(), 0.0f);
  }
  EXPECT_EQ(loose->saturation(), 1.0f);
  EXPECT_EQ(loose->texturePaperIntensity(), 0.0f);
  EXPECT_EQ(loose->textureDustIntensity(), 1.0f);
  EXPECT_FALSE(loose->maskInvert());
  EXPECT_FALSE(loose->created_at());
  // Neither row belongs to a context, and linking two such rows throws. Attribute getters on the
  // same loose row work, as the lines above show.
  EXPECT_THROW(loose->setHsl(HSL::make(nullptr)), cd::CoreDataError);
}

TEST_F(MirvokModelTest, InversesAreKeptByEitherSide) {
  auto preset = KivPreset::make(context());
  auto layer = TextLayer::make(context());
  // Only one side of each relationship is set in this test and the other side is read straight
  // away, before any save. The to-one link fills the preset's list here; further down, adding to a
  // list fills the to-one link.
  layer->setPreset(preset);
  ASSERT_EQ(preset->textLayers().size(), 1u);
  EXPECT_EQ(preset->textLayers()[0], layer);
  auto folder = EditFolder::make(context());
  folder->addToPhotoEdits(preset);
  ASSERT_EQ(preset->folders().size(), 1u);
  EXPECT_EQ(preset->folders()[0], folder);
  auto hsl = HSL::make(context());
  preset->setHsl(hsl);
  EXPECT_EQ(hsl->preset(), preset);
  // An HSL row has a separate link for each kind of owner, and setting the preset leaves the image
  // link empty.
  EXPECT_EQ(hsl->kivImage(), nullptr);
  auto image = KivImage::make(context());
  auto imageLayer = TextLayer::make(context());
  image->addToTextLayers(imageLayer);
  EXPECT_EQ(imageLayer->image(), image);
  auto video = MirvokVideoPreset::make(context());
  folder->addToVideoEdits(video);
  EXPECT_EQ(video->folders()[0], folder);
  // A preset without an HSL row is valid.
  KivPreset::make(context())->setPresetName("bare");
  context()->save();
}

TEST_F(MirvokModelTest, CollectionsKeepTheirOrderAcrossRestart) {
  auto folder = EditFolder::make(context());
  folder->setName("TRIPS");
  for (const char* name : {"a", "b", "c"}) {
    auto p = KivPreset::make(context());
    p->setPresetName(name);
    // Inserting at 0 pushes earlier entries back: a gives [a], b gives [b, a], c gives [c, b, a].
    folder->insertIntoPhotoEdits(p, 0);  // newest first: c, b, a
  }
  auto v = MirvokVideoPreset::make(context());
  folder->addToVideoEdits(v);
  context()->save();
  openStore();
  auto folders = context()->fetch<EditFolder>(EditFolder::fetchRequest());
  ASSERT_EQ(folders.size(), 1u);
  std::vector<std::string> names;
  for (auto& p : folders[0]->photoEdits()) names.push_back(*p->presetName());
  EXPECT_EQ(names, (std::vector<std::string>{"c", "b", "a"}));
  // Index 2 of [c, b, a] is a, which is already a member. Inserting it again moves it instead of
  // adding a second entry, giving [a, c, b].
  folders[0]->insertIntoPhotoEdits(folders[0]->photoEdits()[2], 0);  // move a to the front
  folders[0]->removeFromVideoEdits(folders[0]->videoEdits()[0]);
  context()->save();
  openStore();
  folders = context()->fetch<EditFolder>(EditFolder::fetchRequest());
  names.clear();
  for (auto& p : folders[0]->photoEdits()) names.push_back(*p->presetName());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_TRUE(folders[0]->videoEdits().empty());
  // Removing the video edit from the folder cut the link only, so its row is still counted.
  EXPECT_EQ(context()->count(MirvokVideoPreset::fetchRequest()), 1u);
}

// The image and the preset each own one HSL and one TextLayer, so both counts start at 2, fall to
// 1 when the image goes and reach 0 when the preset goes.
TEST_F(MirvokModelTest, OwnedRowsGoWithTheirOwner) {
  auto image = KivImage::make(context());
  image->setHsl(HSL::make(context()));
  image->addToTextLayers(TextLayer::make(context()));
  auto preset = KivPreset::make(context());
  preset->setHsl(HSL::make(context()));
  preset->addToTextLayers(TextLayer::make(context()));
  auto folder = EditFolder::make(context());
  folder->addToPhotoEdits(preset);
  context()->save();
  openStore();
  context()->deleteObject(context()->fetch(KivImage::fetchRequest())[0]);
  context()->save();
  EXPECT_EQ(context()->count(HSL::fetchRequest()), 1u);
  EXPECT_EQ(context()->count(TextLayer::fetchRequest()), 1u);
  context()->deleteObject(context()->fetch(KivPreset::fetchRequest())[0]);
  context()->save();
  // Reopening before the last counts makes them describe what was saved, not just what the context
  // held in memory.
  openStore();
  EXPECT_EQ(context()->count(HSL::fetchRequest()), 0u);
  EXPECT_EQ(context()->count(TextLayer::fetchRequest()), 0u);
  auto folders = context()->fetch<EditFolder>(EditFolder::fetchRequest());
  ASSERT_EQ(folders.size(), 1u);  // the collection stays, empty
  EXPECT_TRUE(folders[0]->photoEdits().empty());
}

TEST_F(MirvokModelTest, IntegerOutOfRangeFailsTheSave) {
  auto favorite = KivFavorite::make(context());
  favorite->setFilterId("KD200");
  // The favorite is saved first, so the failing save below has only the layer pending and the
  // rollback does not undo the favorite.
  context()->save();
  auto layer = TextLayer::make(context());
  // The setter accepts 40000 without complaint; the range is checked when the context is saved.
  layer->setZIndex(40000);
  EXPECT_THROW(context()->save(), cd::ValidationError);
  // The rejected layer is still pending after the throw. Rolling back discards it, which is why
  // the count below is 0.
  context()->rollback();
  EXPECT_EQ(context()->count(TextLayer::fetchRequest()), 0u);
  // The lambda is called on the spot, so the request can be built and given its predicate inside
  // the argument.
  auto found = context()->fetch<KivFavorite>([] {
    auto r = KivFavorite::fetchRequest();
    r.predicate = cd::Predicate::format("filterId = %@", "KD200");
    return r;
  }());
  ASSERT_EQ(found.size(), 1u);
}

// The fetches the stores make, with their predicates as they are written there.
TEST_F(MirvokModelTest, StoreFetchesSelectTheRightRows) {
  struct Preset {
    const char* name;
    std::optional<std::string> source;
    std::optional<std::string> catalogID;
    bool thumbnail;
  };
  // One clock runs through both loops in steps of 10: the presets get 10 to 40 and the images 50
  // to 90, so no two rows tie when sorted by date.
  double t = 0;
  for (const Preset& p :
       {Preset{"own", "own", std::nullopt, false},
        Preset{"legacy", std::nullopt, std::nullopt, true},
        Preset{"link", "link", std::nullopt, false}, Preset{"catalog", "catalog", "cat-1", true}}) {
    auto row = KivPreset::make(context());
    row->setPresetName(p.name);
    row->setSource(p.source);
    row->setCatalogID(p.catalogID);
    if (p.thumbnail) row->setThumbnailImage(fnd::Data{1, 2, 3});
    row->setCreated_at(fnd::Date(t += 10));
  }
  struct Image {
    std::optional<std::string> folder, thumbnail, processed, original;
  };
  // Missing names appear both as nil and as an empty string, since the predicates below have to
  // treat the two alike.
  for (const Image& i : {Image{"f1", std::nullopt, "p.jpg", "o.jpg"},  // needs a thumbnail
                         Image{"f2", "t.jpg", "p.jpg", "o.jpg"},       // processed to delete
                         Image{"f3", "t.jpg", "", "o.jpg"},            // done
                         Image{"", "", std::nullopt, std::nullopt},    // no folder
                         Image{"f5", "", "", ""}}) {                   // needs a thumbnail
    auto row = KivImage::make(context());
    row->setFolderName(i.folder);
    row->setThumbnailFileName(i.thumbnail);
    row->setProcessedImageURL(i.processed);
    row->setOriginalImageURL(i.original);
    row->setCreated_at(fnd::Date(t += 10));
  }
  context()->save();
  // The request is taken by value, so adding the sort order here leaves the caller's request
  // unchanged.
  auto presetNames = [&](cd::FetchRequest r) {
    r.sortDescriptors = {{"created_at", false}};
    std::vector<std::string> names;
    for (auto& p : context()->fetch<KivPreset>(r)) names.push_back(*p->presetName());
    return names;
  };
  // A nil source counts as own. Legacy (20) is newer than own (10), so it comes first.
  auto own = KivPreset::fetchRequest();
  own.predicate = cd::Predicate::orPredicate(
      {cd::Predicate::format("source == %@", "own"), cd::Predicate::format("source == nil")});
  EXPECT_EQ(presetNames(own), (std::vector<std::string>{"legacy", "own"}));
  auto link = KivPreset::fetchRequest();
  link.predicate = cd::Predicate::format("source == %@", "link");
  EXPECT_EQ(presetNames(link), std::vector<std::string>{"link"});
  auto thumbnails = KivPreset::fetchRequest();
  thumbnails.predicate = cd::Predicate::format("thumbnailImage != nil");
  EXPECT_EQ(presetNames(thumbnails), (std::vector<std::string>{"catalog", "legacy"}));
  auto catalogIDs = KivPreset::fetchRequest();
  catalogIDs.predicate = cd::Predicate::format("catalogID != nil");
  // The result is one dictionary per row keyed by property name, not KivPreset objects, hence the
  // lookup with at("catalogID").
  catalogIDs.propertiesToFetch = {"catalogID"};
  auto rows = context()->fetchDictionaries(catalogIDs);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(cd::valuesEqual(rows[0].at("catalogID"), cd::Value("cat-1")));
  auto byCatalog = KivPreset::fetchRequest();
  byCatalog.predicate = cd::Predicate::format("catalogID == %@", "cat-1");
  byCatalog.fetchLimit = 1;
  EXPECT_EQ(presetNames(byCatalog), std::vector<std::string>{"catalog"});

  auto count = [&](const std::string& format) {
    auto r = KivImage::fetchRequest();
    r.predicate = cd::Predicate::format(format);
    return context()->count(r);
  };
  const std::string hasFolder = "folderName != nil AND folderName != ''";
  EXPECT_EQ(count("TRUEPREDICATE"), 5u);
  // f1 matches through nil and f5 through the empty string; the fourth image also lacks a
  // thumbnail but is left out for its empty folder name.
  EXPECT_EQ(count(hasFolder + " AND (thumbnailFileName == nil OR thumbnailFileName == '')"), 2u);
  // Only f2 has all three names filled. f3 fails on its empty processedImageURL, while f1 and f5
  // have no thumbnail.
  EXPECT_EQ(count(hasFolder +
                  " AND thumbnailFileName != nil AND thumbnailFileName != '' AND processedImageURL "
                  "!= nil AND processedImageURL != '' AND originalImageURL != nil AND "
                  "originalImageURL != ''"),
            1u);
  auto batch = KivImage::fetchRequest();
  // f5 has the latest date, 90, so the limit of 1 picks it as the row to exclude from the batch.
  auto newest = context()->fetch<KivImage>([] {
    auto r = KivImage::fetchRequest();
    r.sortDescriptors = {{"created_at", false}};
    r.fetchLimit = 1;
    return r;
  }());
  ASSERT_EQ(newest.size(), 1u);
  // Of the rows left, f1 (50) passes for its missing thumbnail and f2 (60) for having both image
  // URLs. f3 has a thumbnail but no processed URL, so it fails both branches. Newest first gives
  // f2, f1.
  batch.predicate = cd::Predicate::format(
      "folderName != nil AND folderName != '' AND NOT (SELF IN %@) AND ((thumbnailFileName == nil "
      "OR thumbnailFileName == '') OR (processedImageURL != nil AND processedImageURL != '' AND "
      "originalImageURL != nil AND originalImageURL != ''))",
      std::vector<cd::ManagedObjectID>{newest[0]->objectID()});  // skips f5
  batch.sortDescriptors = {{"created_at", false}};
  batch.fetchLimit = 20;
  std::vector<std::string> folders;
  // Dereferencing the folder name is sound because the predicate has already ruled out nil.
  for (auto& i : context()->fetch<KivImage>(batch)) folders.push_back(*i->folderName());
  EXPECT_EQ(folders, (std::vector<std::string>{"f2", "f1"}));

  for (auto [index, created] : {std::pair{1, 5.0}, std::pair{0, 1.0}, std::pair{1, 9.0}}) {
    auto f = EditFolder::make(context());
    f->setSortIndex(index);
    f->setCreatedAt(fnd::Date(created));
  }
  auto ordered = EditFolder::fetchRequest();
  // The second key decides only between equal indexes: index 0 gives 1, then the two rows with
  // index 1 come newest first, 9 before 5.
  ordered.sortDescriptors = {{"sortIndex", true}, {"createdAt", false}};
  std::vector<double> created;
  for (auto& f : context()->fetch<EditFolder>(ordered))
    created.push_back(f->createdAt()->timeIntervalSinceReferenceDate());
  EXPECT_EQ(created, (std::vector<double>{1, 9, 5}));
}

}  // namespace
}  // namespace mirvok
