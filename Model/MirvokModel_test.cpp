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
#include "platform/coredata/PersistentContainer.h"
#include "platform/foundation/Container.h"

namespace mirvok {
namespace {

class MirvokModelTest : public ::testing::Test {
 protected:
  void SetUp() override { load(); }
  void load() {
    container_ = cd::PersistentContainer::make("mirvok", MirvokModel::shared());
    container_->loadPersistentStores([](const fnd::Error* e) { ASSERT_EQ(e, nullptr); });
    context_ = container_->viewContext();
  }
  fnd::TemporaryContainer home_;
  std::shared_ptr<cd::PersistentContainer> container_;
  std::shared_ptr<cd::ManagedObjectContext> context_;
};

TEST_F(MirvokModelTest, EveryEntityIsMadeAsItsClass) {
  KivImage::make(context_);
  KivPreset::make(context_);
  KivFavorite::make(context_);
  HSL::make(context_);
  TextLayer::make(context_);
  EditFolder::make(context_);
  MirvokVideo::make(context_);
  MirvokVideoPreset::make(context_);
  context_->save();
  load();
  struct Case {
    cd::FetchRequest request;
    const char* name;
    bool (*isClass)(const cd::ManagedObject&);
  };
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
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.request.entityName, c.name);
    auto rows = context_->fetch(c.request);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(c.isClass(*rows[0]));
  }
  EXPECT_EQ(MirvokModel::shared()->entities().size(), 8u);
  EXPECT_EQ(MirvokModel::shared()->entityNamed("KivPreset").attributes().size(), 51u + 5u);
  EXPECT_EQ(MirvokModel::shared()->entityNamed("MirvokVideo").attributes().size(), 62u + 21u);
}

TEST_F(MirvokModelTest, NewRowsHoldTheNeutralEdit) {
  auto video = MirvokVideo::make(context_);
  auto loose = KivImage::make(nullptr);  // made from the entity alone, in no context
  EXPECT_EQ(loose->managedObjectContext(), nullptr);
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
  EXPECT_THROW(loose->setHsl(HSL::make(nullptr)), cd::CoreDataError);
}

TEST_F(MirvokModelTest, InversesAreKeptByEitherSide) {
  auto preset = KivPreset::make(context_);
  auto layer = TextLayer::make(context_);
  layer->setPreset(preset);
  ASSERT_EQ(preset->textLayers().size(), 1u);
  EXPECT_EQ(preset->textLayers()[0], layer);
  auto folder = EditFolder::make(context_);
  folder->addToPhotoEdits(preset);
  ASSERT_EQ(preset->folders().size(), 1u);
  EXPECT_EQ(preset->folders()[0], folder);
  auto hsl = HSL::make(context_);
  preset->setHsl(hsl);
  EXPECT_EQ(hsl->preset(), preset);
  EXPECT_EQ(hsl->kivImage(), nullptr);
  auto image = KivImage::make(context_);
  auto imageLayer = TextLayer::make(context_);
  image->addToTextLayers(imageLayer);
  EXPECT_EQ(imageLayer->image(), image);
  auto video = MirvokVideoPreset::make(context_);
  folder->addToVideoEdits(video);
  EXPECT_EQ(video->folders()[0], folder);
  // A preset without an HSL row is valid.
  KivPreset::make(context_)->setPresetName("bare");
  context_->save();
}

TEST_F(MirvokModelTest, CollectionsKeepTheirOrderAcrossRestart) {
  auto folder = EditFolder::make(context_);
  folder->setName("TRIPS");
  for (const char* name : {"a", "b", "c"}) {
    auto p = KivPreset::make(context_);
    p->setPresetName(name);
    folder->insertIntoPhotoEdits(p, 0);  // newest first: c, b, a
  }
  auto v = MirvokVideoPreset::make(context_);
  folder->addToVideoEdits(v);
  context_->save();
  load();
  auto folders = context_->fetch<EditFolder>(EditFolder::fetchRequest());
  ASSERT_EQ(folders.size(), 1u);
  std::vector<std::string> names;
  for (auto& p : folders[0]->photoEdits()) names.push_back(*p->presetName());
  EXPECT_EQ(names, (std::vector<std::string>{"c", "b", "a"}));
  folders[0]->insertIntoPhotoEdits(folders[0]->photoEdits()[2], 0);  // move a to the front
  folders[0]->removeFromVideoEdits(folders[0]->videoEdits()[0]);
  context_->save();
  load();
  folders = context_->fetch<EditFolder>(EditFolder::fetchRequest());
  names.clear();
  for (auto& p : folders[0]->photoEdits()) names.push_back(*p->presetName());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_TRUE(folders[0]->videoEdits().empty());
  EXPECT_EQ(context_->count(MirvokVideoPreset::fetchRequest()), 1u);
}

TEST_F(MirvokModelTest, OwnedRowsGoWithTheirOwner) {
  auto image = KivImage::make(context_);
  image->setHsl(HSL::make(context_));
  image->addToTextLayers(TextLayer::make(context_));
  auto preset = KivPreset::make(context_);
  preset->setHsl(HSL::make(context_));
  preset->addToTextLayers(TextLayer::make(context_));
  auto folder = EditFolder::make(context_);
  folder->addToPhotoEdits(preset);
  context_->save();
  load();
  context_->deleteObject(context_->fetch(KivImage::fetchRequest())[0]);
  context_->save();
  EXPECT_EQ(context_->count(HSL::fetchRequest()), 1u);
  EXPECT_EQ(context_->count(TextLayer::fetchRequest()), 1u);
  context_->deleteObject(context_->fetch(KivPreset::fetchRequest())[0]);
  context_->save();
  load();
  EXPECT_EQ(context_->count(HSL::fetchRequest()), 0u);
  EXPECT_EQ(context_->count(TextLayer::fetchRequest()), 0u);
  auto folders = context_->fetch<EditFolder>(EditFolder::fetchRequest());
  ASSERT_EQ(folders.size(), 1u);  // the collection stays, empty
  EXPECT_TRUE(folders[0]->photoEdits().empty());
}

TEST_F(MirvokModelTest, IntegerOutOfRangeFailsTheSave) {
  auto favorite = KivFavorite::make(context_);
  favorite->setFilterId("KD200");
  context_->save();
  auto layer = TextLayer::make(context_);
  layer->setZIndex(40000);
  EXPECT_THROW(context_->save(), cd::ValidationError);
  context_->rollback();
  EXPECT_EQ(context_->count(TextLayer::fetchRequest()), 0u);
  auto found = context_->fetch<KivFavorite>([] {
    auto r = KivFavorite::fetchRequest();
    r.predicate = cd::Predicate::format("filterId = %@", "KD200");
    return r;
  }());
  ASSERT_EQ(found.size(), 1u);
}

}  // namespace
}  // namespace mirvok
