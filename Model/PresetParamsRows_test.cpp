#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Model/HSL.h"
#include "Model/KivPreset.h"
#include "Model/MirvokModel.h"
#include "Model/MirvokVideoPreset.h"
#include "Model/PresetParams.h"
#include "Model/PresetsLight.h"
#include "Model/TextLayer.h"
#include "Model/VideoPresetsLight.h"
#include "platform/coredata/PersistentContainer.h"
#include "platform/foundation/Container.h"

namespace mirvok {
namespace {

struct FloatField {
  const char* name;
  float PresetParams::*field;
};
struct IntField {
  const char* name;
  int64_t PresetParams::*field;
};
const FloatField kFloats[] = {
    {"filterIntensity", &PresetParams::filterIntensity},
    {"brightness", &PresetParams::brightness},
    {"contrast", &PresetParams::contrast},
    {"cromatic", &PresetParams::cromatic},
    {"filmBlur", &PresetParams::filmBlur},
    {"focus", &PresetParams::focus},
    {"grainAmount", &PresetParams::grainAmount},
    {"highlight", &PresetParams::highlight},
    {"loRes", &PresetParams::loRes},
    {"motionAngle", &PresetParams::motionAngle},
    {"motionRadius", &PresetParams::motionRadius},
    {"saturation", &PresetParams::saturation},
    {"shadow", &PresetParams::shadow},
    {"sharpen", &PresetParams::sharpen},
    {"skinTone", &PresetParams::skinTone},
    {"smearIntensity", &PresetParams::smearIntensity},
    {"smearRadius", &PresetParams::smearRadius},
    {"halationSpread", &PresetParams::halationSpread},
    {"halationAmount", &PresetParams::halationAmount},
    {"shoulder", &PresetParams::shoulder},
    {"straighten", &PresetParams::straighten},
    {"tint", &PresetParams::tint},
    {"vibrance", &PresetParams::vibrance},
    {"vignette", &PresetParams::vignette},
    {"whiteBalance", &PresetParams::whiteBalance},
    {"exposurePulseIntensity", &PresetParams::exposurePulseIntensity},
    {"frameRateStep", &PresetParams::frameRateStep},
    {"videoArchiveIntensity", &PresetParams::videoArchiveIntensity},
    {"videoDistortionIntensity", &PresetParams::videoDistortionIntensity},
    {"videoDisplayIntensity", &PresetParams::videoDisplayIntensity},
    {"videoEdgeInset", &PresetParams::videoEdgeInset},
    {"textureDigitalIntensity", &PresetParams::textureDigitalIntensity},
    {"textureDustIntensity", &PresetParams::textureDustIntensity},
    {"textureEdgeInset", &PresetParams::textureEdgeInset},
    {"textureLightIntensity", &PresetParams::textureLightIntensity},
    {"texturePaperIntensity", &PresetParams::texturePaperIntensity},
    {"colorToneIntensity", &PresetParams::colorToneIntensity},
    {"hslRedHue", &PresetParams::hslRedHue},
    {"hslOrangeHue", &PresetParams::hslOrangeHue},
    {"hslYellowHue", &PresetParams::hslYellowHue},
    {"hslGreenHue", &PresetParams::hslGreenHue},
    {"hslAquaHue", &PresetParams::hslAquaHue},
    {"hslBlueHue", &PresetParams::hslBlueHue},
    {"hslPurpleHue", &PresetParams::hslPurpleHue},
    {"hslMagentaHue", &PresetParams::hslMagentaHue},
    {"hslRedLightness", &PresetParams::hslRedLightness},
    {"hslOrangeLightness", &PresetParams::hslOrangeLightness},
    {"hslYellowLightness", &PresetParams::hslYellowLightness},
    {"hslGreenLightness", &PresetParams::hslGreenLightness},
    {"hslAquaLightness", &PresetParams::hslAquaLightness},
    {"hslBlueLightness", &PresetParams::hslBlueLightness},
    {"hslPurpleLightness", &PresetParams::hslPurpleLightness},
    {"hslMagentaLightness", &PresetParams::hslMagentaLightness},
    {"hslRedSaturation", &PresetParams::hslRedSaturation},
    {"hslOrangeSaturation", &PresetParams::hslOrangeSaturation},
    {"hslYellowSaturation", &PresetParams::hslYellowSaturation},
    {"hslGreenSaturation", &PresetParams::hslGreenSaturation},
    {"hslAquaSaturation", &PresetParams::hslAquaSaturation},
    {"hslBlueSaturation", &PresetParams::hslBlueSaturation},
    {"hslPurpleSaturation", &PresetParams::hslPurpleSaturation},
    {"hslMagentaSaturation", &PresetParams::hslMagentaSaturation},
};
const IntField kInts[] = {
    {"grainColor", &PresetParams::grainColor},
    {"grainSize", &PresetParams::grainSize},
    {"videoChromaticID", &PresetParams::videoChromaticID},
    {"videoArchiveID", &PresetParams::videoArchiveID},
    {"videoDistortionID", &PresetParams::videoDistortionID},
    {"videoDisplayID", &PresetParams::videoDisplayID},
    {"videoFrameID", &PresetParams::videoFrameID},
    {"textureDigitalID", &PresetParams::textureDigitalID},
    {"textureDustID", &PresetParams::textureDustID},
    {"textureEdgeID", &PresetParams::textureEdgeID},
    {"textureLightID", &PresetParams::textureLightID},
    {"texturePaperID", &PresetParams::texturePaperID},
    {"textureEdgeRotation", &PresetParams::textureEdgeRotation},
    {"textureDustRotation", &PresetParams::textureDustRotation},
    {"textureDigitalRotation", &PresetParams::textureDigitalRotation},
    {"textureLightRotation", &PresetParams::textureLightRotation},
    {"texturePaperRotation", &PresetParams::texturePaperRotation},
    {"colorToneID", &PresetParams::colorToneID},
};
const std::set<std::string> kVideoOnly = {"exposurePulseIntensity", "frameRateStep",
                                          "videoArchiveID",         "videoArchiveIntensity",
                                          "videoDistortionID",      "videoDistortionIntensity",
                                          "videoDisplayID",         "videoDisplayIntensity",
                                          "videoFrameID",           "videoEdgeInset"};
bool photoOnly(const std::string& n) {
  return n == "motionAngle" || n == "motionRadius" || n == "straighten" ||
         n.rfind("texture", 0) == 0;
}

// Every number distinct from its default and from the others.
PresetParams fullEdit() {
  PresetParams p;
  p.selectedFilter = "KD200";
  int i = 1;
  for (const auto& f : kFloats) p.*f.field = 0.5f + 0.25f * float(i++);
  for (const auto& f : kInts) p.*f.field = 10 + i++;
  p.filterIntensity = 0.625f;
  return p;
}

// Compares the fields a kind of edit carries; the others must hold their defaults.
void expectFields(const PresetParams& actual, const PresetParams& carried,
                  bool (*carries)(const std::string&)) {
  const PresetParams defaults;
  for (const auto& f : kFloats) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(actual.*f.field, carries(f.name) ? carried.*f.field : defaults.*f.field);
  }
  for (const auto& f : kInts) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(actual.*f.field, carries(f.name) ? carried.*f.field : defaults.*f.field);
  }
}
bool photoCarries(const std::string& n) { return !kVideoOnly.count(n); }
bool videoCarries(const std::string& n) { return !photoOnly(n); }
bool carriesNothing(const std::string&) { return false; }

class ConversionTest : public ::testing::Test {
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

TEST_F(ConversionTest, DefaultRowsConvertToTheDefaultEdit) {
  auto photo = KivPreset::make(context_);
  auto video = MirvokVideoPreset::make(context_);
  context_->save();
  PresetParams p = PresetParams::fromKivPreset(*photo);
  EXPECT_EQ(p.selectedFilter, "NO FILTER");
  EXPECT_EQ(p.filterIntensity, 1.0f);
  EXPECT_TRUE(p.textLayers.empty());
  expectFields(p, p, carriesNothing);
  // The editor starts paper texture and colour tone at 1.0; a stored default edit holds 0.
  EXPECT_EQ(p.texturePaperIntensity, 0.0f);
  EXPECT_EQ(p.colorToneIntensity, 0.0f);
  EXPECT_EQ(p.hslBlueLightness, 100.0f);  // no HSL row: lightness and saturation 100
  EXPECT_EQ(p.hslBlueSaturation, 100.0f);
  PresetParams v = PresetParams::fromVideoPreset(*video);
  EXPECT_EQ(v.selectedFilter, "NO FILTER");
  expectFields(v, v, carriesNothing);
  EXPECT_EQ(v.textureDigitalIntensity, 1.0f);
  EXPECT_EQ(v.textureDustIntensity, 1.0f);
  EXPECT_EQ(v.textureLightIntensity, 1.0f);
  EXPECT_EQ(v.texturePaperIntensity, 0.0f);
  EXPECT_EQ(v.videoArchiveIntensity, 0.5f);
  EXPECT_EQ(v.videoEdgeInset, 1.0f);
  EXPECT_EQ(v.videoChromaticID, 1);
}

TEST_F(ConversionTest, FullPhotoEditSurvivesRowParamsRow) {
  PresetParams edit = fullEdit();
  TextLayerModel a, b;
  a.text = "top";
  a.zIndex = 2;
  a.rotation = 0.75;
  a.scale = 1.5;
  a.centerX = 0.25;
  a.alignment = 2;
  a.positionPreset = 7;
  a.sizePreset = -1;
  a.colorPreset = 3;
  a.colorHex = "#FF0000FF";
  a.styleId = "serif";
  a.createdAt = fnd::Date(1000);
  b.text = "bottom";
  b.zIndex = 1;
  b.createdAt = fnd::Date(2000);
  edit.textLayers = {a, b};
  auto row = KivPreset::make(context_);
  row->applyEdit(edit);
  context_->save();
  auto uri = row->objectID().uriRepresentation();
  load();
  auto again = std::dynamic_pointer_cast<KivPreset>(
      context_->existingObject(*container_->persistentStoreCoordinator()->managedObjectID(uri)));
  ASSERT_TRUE(again);
  PresetParams p = PresetParams::fromKivPreset(*again);
  EXPECT_EQ(p.selectedFilter, "KD200");
  EXPECT_EQ(p.filterIntensity, 0.625f);
  expectFields(p, edit, photoCarries);
  ASSERT_EQ(p.textLayers.size(), 2u);
  EXPECT_EQ(p.textLayers[0].text, "bottom");  // sorted by zIndex
  const TextLayerModel& top = p.textLayers[1];
  EXPECT_EQ(top.id, a.id);
  EXPECT_EQ(top.styleId, "serif");
  EXPECT_EQ(top.colorHex, "#FF0000FF");
  EXPECT_EQ(top.rotation, 0.75);
  EXPECT_EQ(top.scale, 1.5);
  EXPECT_EQ(top.centerX, 0.25);
  EXPECT_EQ(top.alignment, 2);
  EXPECT_EQ(top.positionPreset, 7);
  EXPECT_EQ(top.sizePreset, -1);
  EXPECT_EQ(top.colorPreset, 3);
  EXPECT_EQ(top.createdAt, fnd::Date(1000));
  PresetParams sorted = edit;
  sortTextLayersByZIndex(sorted.textLayers);
  EXPECT_TRUE(p.isEquivalent(sorted));
  // Writing the read edit back changes nothing.
  again->applyEdit(p);
  EXPECT_TRUE(PresetParams::fromKivPreset(*again).isEquivalent(sorted));
  context_->save();
  EXPECT_EQ(context_->count(TextLayer::fetchRequest()), 2u);  // old layers replaced
  EXPECT_EQ(context_->count(HSL::fetchRequest()), 1u);
}

TEST_F(ConversionTest, FullVideoEditSurvivesRowParamsRow) {
  PresetParams edit = fullEdit();
  auto row = MirvokVideoPreset::make(context_);
  row->applyEdit(edit);
  context_->save();
  load();
  auto rows = context_->fetch<MirvokVideoPreset>(MirvokVideoPreset::fetchRequest());
  ASSERT_EQ(rows.size(), 1u);
  PresetParams p = PresetParams::fromVideoPreset(*rows[0]);
  EXPECT_EQ(p.selectedFilter, "KD200");
  expectFields(p, edit, videoCarries);
  EXPECT_TRUE(p.textLayers.empty());
}

TEST_F(ConversionTest, IntegersOutsideTheStoredRangeAreClamped) {
  PresetParams edit;
  edit.grainSize = 1 << 20;
  edit.colorToneID = -(int64_t(1) << 40);
  auto row = KivPreset::make(context_);
  row->applyEdit(edit);
  context_->save();
  PresetParams p = PresetParams::fromKivPreset(*row);
  EXPECT_EQ(p.grainSize, 32767);
  EXPECT_EQ(p.colorToneID, -32768);
}

TEST_F(ConversionTest, TextLayerRowFallbacks) {
  auto row = TextLayer::make(context_);
  row->setId(std::nullopt);
  row->setRotation(0.5f);
  row->setZIndex(-3);
  auto before = fnd::Date::now();
  TextLayerModel layer = TextLayerModel::fromEntity(*row);
  EXPECT_EQ(layer.text, "");
  EXPECT_EQ(layer.styleId, "none");
  EXPECT_EQ(layer.colorHex, "#FFFFFFFF");
  EXPECT_GE(layer.createdAt, before);
  EXPECT_EQ(layer.rotation, 0.5);
  EXPECT_EQ(layer.zIndex, -3);
  EXPECT_NE(TextLayerModel::fromEntity(*row).id, layer.id);  // a fresh UUID each time
}

TEST_F(ConversionTest, PresetLayersComeInZIndexOrder) {
  auto preset = KivPreset::make(context_);
  for (int z : {2, 0, 1}) {
    auto layer = TextLayer::make(context_);
    layer->setText("z" + std::to_string(z));
    layer->setZIndex(z);
    layer->setPreset(preset);  // set from the layer's side
  }
  EXPECT_EQ(preset->textLayers().size(), 3u);
  auto p = PresetParams::fromKivPreset(*preset);
  ASSERT_EQ(p.textLayers.size(), 3u);
  EXPECT_EQ(p.textLayers[0].text, "z0");
  EXPECT_EQ(p.textLayers[1].text, "z1");
  EXPECT_EQ(p.textLayers[2].text, "z2");
}

TEST_F(ConversionTest, LegacyTextStandsForOneLayer) {
  struct Case {
    const char* label;
    std::optional<std::string> text;
    size_t layers;
  };
  for (const Case& c : {Case{"absent", std::nullopt, 0}, Case{"blank", " \n\t \r\n", 0},
                        Case{"padded", "  Hello \n", 1}}) {
    SCOPED_TRACE(c.label);
    auto preset = KivPreset::make(context_);
    preset->setTextOverlay(c.text);
    preset->setTextStyle("mono");
    preset->setTextPosition(3);
    preset->setTextSize(2);
    preset->setTextColor(1);
    auto p = PresetParams::fromKivPreset(*preset);
    ASSERT_EQ(p.textLayers.size(), c.layers);
    if (!c.layers) continue;
    const auto& l = p.textLayers[0];
    EXPECT_EQ(l.text, "Hello");
    EXPECT_EQ(l.styleId, "mono");
    EXPECT_EQ(l.centerX, 0.5);
    EXPECT_EQ(l.centerY, 0.5);
    EXPECT_EQ(l.zIndex, 0);
    EXPECT_EQ(l.alignment, 1);
    EXPECT_EQ(l.positionPreset, 3);
    EXPECT_EQ(l.sizePreset, 2);
    EXPECT_EQ(l.colorPreset, 1);
  }
}

TEST_F(ConversionTest, SavedRowsBecomeLightPresets) {
  auto named = KivPreset::make(context_);
  named->setPresetName("Mood");
  named->setCatalogID("abc");
  named->setFilter("FUJI");
  auto unnamed = KivPreset::make(context_);
  auto video = MirvokVideoPreset::make(context_);
  context_->save();
  auto presets = PresetsLight::savedPresets([&] {
    return std::vector<std::shared_ptr<KivPreset>>{named, unnamed};
  });
  ASSERT_EQ(presets.size(), 2u);
  EXPECT_EQ(presets[0].name, "Mood");
  EXPECT_EQ(presets[0].params.selectedFilter, "FUJI");
  EXPECT_EQ(presets[0].objectID, named->objectID());
  EXPECT_FALSE(presets[0].catalogID);
  EXPECT_FALSE(presets[0].thumbnail);
  EXPECT_EQ(presets[0].stableKey(), named->objectID().uriRepresentation().absoluteString());
  EXPECT_EQ(presets[1].name, "Edit");
  auto videos = VideoPresetsLight::savedPresets(
      [&] { return std::vector<std::shared_ptr<MirvokVideoPreset>>{video}; });
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].name, "Edit");
  EXPECT_EQ(videos[0].objectID, video->objectID());
}

}  // namespace
}  // namespace mirvok
