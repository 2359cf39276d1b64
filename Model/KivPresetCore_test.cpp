#include "Model/KivPresetCore.h"

#include <gtest/gtest.h>

#include "Model/HSL.h"
#include "Model/KivFavorite.h"
#include "Model/KivPreset.h"
#include "Model/MirvokVideoPreset.h"
#include "Model/MirvokVideoPresetCore.h"
#include "Model/PresetParams.h"
#include "Model/TextLayer.h"
#include "Model/testdata/PresetStoreFixture.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"

namespace mirvok {
namespace {

template <class T>
std::vector<std::string> names(const std::vector<std::shared_ptr<T>>& presets) {
  std::vector<std::string> out;
  for (const auto& p : presets) out.push_back(p->presetName().value_or("?"));
  return out;
}

PresetParams editWithLayers(int layers) {
  PresetParams p;
  p.selectedFilter = "CFLM03";
  p.filterIntensity = 0.75f;
  p.grainAmount = 0.5f;
  p.texturePaperID = 4;
  p.hslBlueHue = -3;
  for (int i = 0; i < layers; ++i) {
    TextLayerModel layer;
    layer.text = "layer " + std::to_string(i);
    layer.zIndex = i;
    p.textLayers.push_back(layer);
  }
  return p;
}

using PresetStoresTest = test::PresetStoreFixture;

TEST_F(PresetStoresTest, PhotoPresetsAreListedByOriginNewestFirst) {
  savePhoto("own 1", "own");
  savePhoto("link 1", "link");
  savePhoto("catalog 1", "catalog");
  auto noOrigin = savePhoto("none", "own");
  noOrigin->setSource(std::nullopt);
  context()->save();
  savePhoto("own 2", "own");
  openStore();
  EXPECT_EQ(names(KivPresetCore::fetchOwnPresets()),
            (std::vector<std::string>{"own 2", "none", "own 1"}));
  EXPECT_EQ(names(KivPresetCore::fetchLinkPresets()), (std::vector<std::string>{"link 1"}));
  EXPECT_EQ(names(KivPresetCore::fetchAllPresets()),
            (std::vector<std::string>{"own 2", "none", "catalog 1", "link 1", "own 1"}));
}

TEST_F(PresetStoresTest, SavingWritesTheEditAndTheLegacyTextConstants) {
  auto preset = savePhoto("Mine", "own", editWithLayers(0));
  ASSERT_TRUE(preset);
  openStore();
  preset = KivPresetCore::fetchAllPresets().at(0);
  EXPECT_EQ(preset->filter(), "CFLM03");
  EXPECT_EQ(preset->filterIntensity(), 0.75f);
  EXPECT_EQ(preset->texturePaperID(), 4);
  EXPECT_TRUE(preset->textLayers().empty());
  EXPECT_EQ(preset->textOverlay(), "");
  EXPECT_EQ(preset->textPosition(), 0);
  EXPECT_EQ(preset->textStyle(), "none");
  EXPECT_EQ(preset->textColor(), 0);
  EXPECT_EQ(preset->textSize(), 1);
  ASSERT_TRUE(preset->hsl());
  EXPECT_EQ(preset->hsl()->hslBlueHue(), -3);
  EXPECT_EQ(preset->hsl()->hslRedLightness(), 100);
  EXPECT_EQ(PresetParams::fromKivPreset(*preset).grainAmount, 0.5f);
}

TEST_F(PresetStoresTest, UpdatingKeepsIdentityAndReplacesTheLayers) {
  auto preset = savePhoto("Keep", "link", editWithLayers(2));
  preset->setCatalogID("cat-1");
  preset->setTextOverlay("legacy");
  context()->save();
  const auto created = preset->created_at();
  const auto hsl = preset->hsl();
  ASSERT_EQ(preset->textLayers().size(), 2u);

  auto edit = editWithLayers(1);
  edit.brightness = 0.3f;
  fnd::LogCapture log;
  ASSERT_TRUE(KivPresetCore::updatePreset(preset, edit));
  EXPECT_TRUE(log.contains("KivPreset updated successfully!"));
  openStore();
  preset = KivPresetCore::fetchAllPresets().at(0);
  EXPECT_EQ(preset->presetName(), "Keep");
  EXPECT_EQ(preset->source(), "link");
  EXPECT_EQ(preset->catalogID(), "cat-1");
  EXPECT_EQ(preset->created_at(), created);
  EXPECT_EQ(preset->textOverlay(), "legacy");
  EXPECT_EQ(preset->brightness(), 0.3f);
  ASSERT_EQ(preset->textLayers().size(), 1u);
  EXPECT_EQ(preset->textLayers()[0]->text(), "layer 0");
  EXPECT_EQ(preset->hsl()->objectID(), hsl->objectID());
  cd::FetchRequest layers = TextLayer::fetchRequest();
  EXPECT_EQ(context()->count(layers), 1u);
}

TEST_F(PresetStoresTest, RenameRelabelDeleteAndLookUp) {
  auto link = savePhoto("A", "link");
  auto own = savePhoto("B", "own");
  fnd::LogCapture log;
  EXPECT_TRUE(KivPresetCore::renamePreset(own, "B2"));
  EXPECT_TRUE(KivPresetCore::setSource(link, "own"));
  EXPECT_TRUE(log.contains("KivPreset renamed successfully!"));
  EXPECT_TRUE(log.contains("KivPreset source changed to own!"));
  EXPECT_EQ(names(KivPresetCore::fetchOwnPresets()), (std::vector<std::string>{"B2", "A"}));
  EXPECT_TRUE(KivPresetCore::fetchLinkPresets().empty());

  const auto id = own->objectID();
  EXPECT_TRUE(KivPresetCore::deletePreset(own));
  EXPECT_TRUE(log.contains("KivPreset deleted successfully!"));
  EXPECT_EQ(KivPresetCore::preset(id), nullptr);
  auto favorite = KivFavorite::make(context());
  context()->save();
  EXPECT_EQ(KivPresetCore::preset(favorite->objectID()), nullptr);
  EXPECT_EQ(KivPresetCore::preset(link->objectID()), link);
}

TEST_F(PresetStoresTest, FailedSavesRollBackAndReportFailure) {
  poisonNextSave();
  fnd::LogCapture log;
  EXPECT_FALSE(KivPresetCore::savePreset(PresetParams(), "lost", "own"));
  EXPECT_FALSE(context()->hasChanges());
  EXPECT_TRUE(KivPresetCore::fetchAllPresets().empty());
  EXPECT_EQ(log.lines().back().rfind("Could not save. ", 0), 0u);

  auto preset = savePhoto("kept", "own");
  poisonNextSave();
  EXPECT_FALSE(KivPresetCore::renamePreset(preset, "other"));
  EXPECT_EQ(log.lines().back().rfind("Error : ", 0), 0u);
  EXPECT_EQ(preset->presetName(), "kept");
  poisonNextSave();
  EXPECT_FALSE(KivPresetCore::deletePreset(preset));
  EXPECT_EQ(names(KivPresetCore::fetchAllPresets()), (std::vector<std::string>{"kept"}));

  poisonNextSave();
  EXPECT_FALSE(MirvokVideoPresetCore::savePreset(PresetParams(), "lost", "own"));
  EXPECT_EQ(log.lines().back().rfind("Could not save MirvokVideoPreset. ", 0), 0u);
  EXPECT_TRUE(MirvokVideoPresetCore::fetchAllPresets().empty());
}

TEST_F(PresetStoresTest, LegacyThumbnailsAreClearedOnce) {
  auto a = savePhoto("a", "own");
  savePhoto("b", "own");
  a->setThumbnailImage(fnd::dataFromString("old picture"));
  context()->save();
  fnd::LogCapture log;
  KivPresetCore::clearLegacyThumbnailsOnce();
  EXPECT_TRUE(log.contains("KivPresetCore: cleared 1 legacy thumbnails"));
  EXPECT_TRUE(fnd::UserDefaults::standard()->boolean("clearedLegacyPresetThumbnails"));
  openStore();
  EXPECT_FALSE(KivPresetCore::fetchAllPresets().back()->thumbnailImage());
  // Once the flag is set nothing is touched, not even a new thumbnail.
  auto again = KivPresetCore::fetchAllPresets().back();
  again->setThumbnailImage(fnd::dataFromString("new"));
  context()->save();
  log.clear();
  KivPresetCore::clearLegacyThumbnailsOnce();
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(again->thumbnailImage());
}

TEST_F(PresetStoresTest, VideoPresetsKeepOnlyVideoFieldsAndListByOrigin) {
  PresetParams edit;
  edit.selectedFilter = "BR04";
  edit.cromatic = 10;
  edit.videoArchiveID = 4;
  edit.texturePaperID = 7;
  edit.motionRadius = 5;
  edit.straighten = 2;
  edit.textLayers.push_back(TextLayerModel());
  edit.hslGreenSaturation = 150;
  auto own = saveVideo("own", "own", edit);
  saveVideo("link", "link");
  saveVideo("catalog", "catalog");
  openStore();
  EXPECT_EQ(names(MirvokVideoPresetCore::fetchOwnPresets()), (std::vector<std::string>{"own"}));
  EXPECT_EQ(names(MirvokVideoPresetCore::fetchLinkPresets()), (std::vector<std::string>{"link"}));
  EXPECT_EQ(names(MirvokVideoPresetCore::fetchAllPresets()),
            (std::vector<std::string>{"catalog", "link", "own"}));
  own = MirvokVideoPresetCore::fetchOwnPresets().at(0);
  EXPECT_EQ(own->selectedFilterId(), "BR04");
  EXPECT_EQ(own->chromatic(), 10);
  EXPECT_EQ(own->archiveID(), 4);
  EXPECT_EQ(own->hslGreenSaturation(), 150);
  const PresetParams back = PresetParams::fromVideoPreset(*own);
  EXPECT_EQ(back.texturePaperID, 0);
  EXPECT_EQ(back.motionRadius, 0);
  EXPECT_EQ(back.straighten, 0);
  EXPECT_TRUE(back.textLayers.empty());

  const auto created = own->created_at();
  own->setCatalogID("c");
  context()->save();
  PresetParams changed;
  changed.brightness = -0.5f;
  fnd::LogCapture log;
  EXPECT_TRUE(MirvokVideoPresetCore::updatePreset(own, changed));
  EXPECT_TRUE(MirvokVideoPresetCore::renamePreset(own, "renamed"));
  EXPECT_TRUE(MirvokVideoPresetCore::setSource(own, "link"));
  EXPECT_TRUE(log.contains("MirvokVideoPreset updated successfully!"));
  EXPECT_TRUE(log.contains("MirvokVideoPreset renamed successfully!"));
  EXPECT_TRUE(log.contains("MirvokVideoPreset source changed to link!"));
  EXPECT_EQ(own->created_at(), created);
  EXPECT_EQ(own->catalogID(), "c");
  EXPECT_EQ(own->brightness(), -0.5f);
  EXPECT_EQ(names(MirvokVideoPresetCore::fetchLinkPresets()),
            (std::vector<std::string>{"link", "renamed"}));
  const auto id = own->objectID();
  EXPECT_TRUE(MirvokVideoPresetCore::deletePreset(own));
  EXPECT_EQ(MirvokVideoPresetCore::preset(id), nullptr);
  auto photo = savePhoto("photo", "own");
  EXPECT_EQ(MirvokVideoPresetCore::preset(photo->objectID()), nullptr);
}

}  // namespace
}  // namespace mirvok
