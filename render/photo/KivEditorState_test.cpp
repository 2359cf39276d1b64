/*
 * Tests the editor's state against stored rows, in-memory pictures and presets, then the
 * texture-limit downscaling and look handling of its renders. The KivEditorState cases use the
 * store fixture, where storedPhoto saves a picture and returns its row; the KivEditorRender cases
 * need no store. Name lists from testdata drive the field checks, so that a value can be followed
 * by name from preset or row to the adjustment set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Model/HSL.h"
#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/PresetParams.h"
#include "Model/TextLayer.h"
#include "Model/testdata/EditFieldNames.h"
#include "Model/testdata/StoreFixture.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/Logger.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"
#include "render/photo/testdata/AdjustmentNames.h"

namespace mirvok {
namespace {

class KivEditorState : public test::StoreFixture {
 protected:
  // A stored photo whose original is a w × h picture.
  std::shared_ptr<KivImage> storedPhoto(int64_t w, int64_t h) {
    // Goes through the import calls, so make() has stored files to read. at(0) has to be the photo
    // just saved even when the test stored one before; the second stored case of the preview test
    // relies on this.
    auto files = KivImageCore::makeImageFiles(*test::picture(w, h));
    EXPECT_TRUE(files);
    EXPECT_TRUE(KivImageCore::saveImportedImage(*files, std::nullopt));
    return KivImageCore::fetchImages(0, 1).at(0);
  }
};

TEST_F(KivEditorState, PreviewRuleForStoredAndInMemoryPictures) {
  // The fill factor for 4000 x 3000 is max(660 / 4000, 660 / 3000) = 0.22. For 300 x 200 it is
  // max(2.2, 3.3) = 3.3, which decoding caps at 1 but redrawing uses in full, hence 990 x 660.
  const struct {
    const char* name;
    int64_t w, h;
    bool stored;
    double previewW, previewH, scale;
  } cases[] = {
      // Stored: only a preview covering 660 × 660 is decoded, never larger than the file.
      {"stored 4000x3000", 4000, 3000, true, 880, 660, 0.22},
      {"stored 300x200", 300, 200, true, 300, 200, 1.0},
      // In memory: the preview is the picture redrawn by the fill factor, even upwards.
      {"in-memory 300x200", 300, 200, false, 990, 660, 3.3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<KivEditor> editor;
    if (c.stored) {
      editor = KivEditor::make(storedPhoto(c.w, c.h), false, false, {660, 660});
      EXPECT_EQ(editor->originalImage, nullptr);  // the full picture is not kept
      ASSERT_TRUE(editor->originalSource);
      // The adjustment set has its own reference, which alone would keep the full picture in
      // memory.
      EXPECT_EQ(editor->adjustments->inputImage, nullptr);
    } else {
      editor = KivEditor::make(test::picture(c.w, c.h), {660, 660});
      ASSERT_TRUE(editor->originalImage);
    }
    ASSERT_TRUE(editor->previewImage);
    EXPECT_EQ(editor->previewImage->size(), (cg::Size{c.previewW, c.previewH}));
    EXPECT_NEAR(editor->scale, c.scale, 1e-9);
    EXPECT_EQ(editor->originalImageSize, (cg::Size{double(c.w), double(c.h)}));
    EXPECT_EQ(editor->adjustments->inputImageSize, (cg::Size{double(c.w), double(c.h)}));
  }
}

// The fill factor for 20 x 20 is 2/3, so a render made from the preview would be about 27 x 20; a
// result of 40 x 30 shows that the full picture was used.
TEST_F(KivEditorState, FullResolutionRenderLoadsAndDropsTheStoredPicture) {
  auto editor = KivEditor::make(storedPhoto(40, 30), false, false, {20, 20});
  ASSERT_EQ(editor->originalImage, nullptr);
  auto result = editor->renderFullResolutionImage(true);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->pixelWidth(), 40);
  EXPECT_EQ(result->pixelHeight(), 30);
  EXPECT_EQ(editor->originalImage, nullptr);
  EXPECT_EQ(editor->adjustments->inputImage, nullptr);

  // An in-memory picture stays in place.
  auto memory = KivEditor::make(test::picture(40, 30), {20, 20});
  const auto picture = memory->originalImage;
  memory->renderFullResolutionImage(true);
  // With no originalSource this must do nothing, as the picture can't be read back.
  memory->releaseOriginal();
  EXPECT_EQ(memory->originalImage, picture);
}

// Covers the default for an absent look and both sides of the legacy text rule: the overlay
// becomes a layer when the row has none, and is passed over when it has its own.
TEST_F(KivEditorState, RowWithoutLookOrHSLAndWithLegacyText) {
  auto row = storedPhoto(8, 6);
  row->setFilter(std::nullopt);
  row->setFilterIntensity(0.4f);
  row->setTextOverlay("  hello \n");
  row->setTextStyle("stamp");
  row->setTextPosition(3);
  row->setStraighten(2.5f);
  auto editor = KivEditor::make(row, false, true, {4, 4});
  EXPECT_EQ(editor->selectedFilter, "NO FILTER");
  EXPECT_FLOAT_EQ(editor->filterIntensity, 0.4f);
  EXPECT_FLOAT_EQ(editor->currentFilterIntensity, 0.4f);
  EXPECT_FLOAT_EQ(editor->adjustments->straighten, 2.5f);
  EXPECT_FLOAT_EQ(editor->adjustments->hslBlueHue, 0);
  // Hue rests at 0 but lightness and saturation at 100, so an HSL set filled with zeros would fail
  // here.
  EXPECT_FLOAT_EQ(editor->adjustments->hslBlueLightness, 100);
  EXPECT_FLOAT_EQ(editor->adjustments->hslMagentaSaturation, 100);
  EXPECT_FALSE(editor->originalSource);  // values only
  ASSERT_EQ(editor->textLayers.size(), 1u);
  EXPECT_EQ(editor->textLayers[0].text, "hello");
  EXPECT_EQ(editor->textLayers[0].styleId, "stamp");
  EXPECT_EQ(editor->textLayers[0].colorHex, "#FFFFFFFF");
  EXPECT_EQ(editor->textLayers[0].alignment, 1);
  EXPECT_EQ(editor->textLayers[0].positionPreset, 3);

  // A row with text layers ignores its legacy overlay, and reads them by zIndex.
  for (int64_t z : {2, 0, 1}) {
    auto layer = TextLayer::make(context());
    layer->setText("z" + std::to_string(z));
    layer->setZIndex(z);
    row->addToTextLayers(layer);
  }
  editor = KivEditor::make(row, true, false, {4, 4});
  ASSERT_EQ(editor->textLayers.size(), 3u);
  EXPECT_EQ(editor->textLayers[0].text, "z0");
  EXPECT_EQ(editor->textLayers[2].text, "z2");
}

TEST_F(KivEditorState, ApplyingAPreset) {
  auto editor = KivEditor::make(test::picture(8, 6), {4, 4});
  // apply sets filterIntensity but not currentFilterIntensity, so 0.7 has to survive beside the
  // preset's 0.5.
  editor->currentFilterIntensity = 0.7f;
  editor->textOverlay = "old";
  PresetParams p;
  p.selectedFilter = "FLM02";
  p.filterIntensity = 0.5f;
  p.videoChromaticID = 3;
  p.videoArchiveID = 9;
  p.brightness = 0.25f;
  p.hslAquaLightness = 80;
  p.textureDustID = 4;
  TextLayerModel a, b;
  // Given in reverse zIndex order, so apply has to sort to put "a" first.
  a.text = "b", a.zIndex = 1;
  b.text = "a", b.zIndex = 0;
  p.textLayers = {a, b};
  editor->apply(p);
  EXPECT_EQ(editor->selectedFilter, "FLM02");
  EXPECT_FLOAT_EQ(editor->filterIntensity, 0.5f);
  EXPECT_FLOAT_EQ(editor->currentFilterIntensity, 0.7f);
  EXPECT_EQ(editor->adjustments->chromaticID, 3);
  EXPECT_FLOAT_EQ(editor->adjustments->brightness, 0.25f);
  EXPECT_FLOAT_EQ(editor->adjustments->hslAquaLightness, 80);
  EXPECT_EQ(editor->adjustments->textureDustID, 4);
  EXPECT_EQ(editor->textOverlay, "");
  ASSERT_EQ(editor->textLayers.size(), 2u);
  EXPECT_EQ(editor->textLayers[0].text, "a");
  EXPECT_TRUE(editor->originalImage);
}

// An unknown name fails the test without ending it, so a valid member is still returned for the
// caller to dereference.
float PresetParams::*paramFloat(const std::string& name) {
  for (const auto& f : test::kFloats)
    if (name == f.name) return f.field;
  ADD_FAILURE() << name;
  return &PresetParams::brightness;
}
int64_t PresetParams::*paramInt(const std::string& name) {
  for (const auto& f : test::kInts)
    if (name == f.name) return f.field;
  ADD_FAILURE() << name;
  return &PresetParams::grainSize;
}

// Checks each listed adjustment twice, through apply and through a stored row, so a field left out
// of the editor's tables or crossed with another shows up under its name.
TEST_F(KivEditorState, EveryAdjustmentComesFromThePresetOrTheRow) {
  const PresetParams edit = test::fullEdit();
  auto editor = KivEditor::make(test::picture(8, 6), {4, 4});
  editor->apply(edit);
  for (const auto& f : test::kAdjustmentFloats) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(editor->adjustments.get()->*f.member, edit.*paramFloat(f.name));
  }
  for (const auto& f : test::kAdjustmentInts) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(editor->adjustments.get()->*f.member, edit.*paramInt(f.name));
  }

  auto row = storedPhoto(8, 6);
  const auto hsl = row->hsl();
  ASSERT_TRUE(hsl);
  auto holder = [&](const char* n) -> cd::ManagedObject& {
    if (test::inHSLRow(n)) return *hsl;
    return *row;
  };
  // Counting up gives each field a value that no other field of its kind gets, so two swapped
  // fields can't match by chance.
  float v = 2;
  int64_t n = 100;
  for (const auto& f : test::kAdjustmentFloats)
    holder(f.name).setFloat(test::photoKey(f.name), v++);
  for (const auto& f : test::kAdjustmentInts) row->setInteger(test::photoKey(f.name), n++);
  auto read = KivEditor::make(row, true, true, {4, 4});
  for (const auto& f : test::kAdjustmentFloats) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(read->adjustments.get()->*f.member,
              holder(f.name).floatValue(test::photoKey(f.name)));
  }
  for (const auto& f : test::kAdjustmentInts) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(read->adjustments.get()->*f.member, row->integerValue(test::photoKey(f.name)));
  }

  // Without an HSL row the HSL values are neutral.
  row->setHsl(nullptr);
  read = KivEditor::make(row, true, true, {4, 4});
  // The editor fills these from the defaults of PresetParams, so this comparison also holds the
  // HSL defaults of both types together.
  const LAdjustments neutral;
  for (const auto& f : test::kAdjustmentFloats) {
    SCOPED_TRACE(f.name);
    if (test::inHSLRow(f.name)) {
      EXPECT_EQ(read->adjustments.get()->*f.member, neutral.*f.member);
    }
  }
}

TEST_F(KivEditorState, NonFiniteValuesAreRefusedAndChangeNothing) {
  auto editor = KivEditor::make(test::picture(8, 6), {4, 4});
  const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  for (float v : values) {
    PresetParams p;
    // Set so that a write ahead of the checks would show: the look must still be "NO FILTER" after
    // both throws.
    p.selectedFilter = "FLM02";
    p.contrast = v;
    EXPECT_THROW(editor->apply(p), KivEditorError);
    // contrast is made finite again so that the HSL check is the one that throws. Expecting
    // fnd::Error here also shows that KivEditorError can be caught as that type.
    p.contrast = 1;
    p.hslRedHue = v;
    EXPECT_THROW(editor->apply(p), fnd::Error);
    EXPECT_EQ(editor->selectedFilter, "NO FILTER");
  }
  auto row = storedPhoto(8, 6);
  row->setVignette(std::numeric_limits<float>::quiet_NaN());
  EXPECT_THROW(editor->copyEdit(*row, nullptr), KivEditorError);
  EXPECT_FLOAT_EQ(editor->adjustments->vignette, 0);
}

TEST_F(KivEditorState, ResetAndReleaseKeepWhatTheyShould) {
  auto editor = KivEditor::make(test::picture(8, 6), {4, 4});
  editor->selectedFilter = "FLM01";
  editor->adjustments->grainAmount = 0.5f;
  editor->textLayers.push_back(TextLayerModel{});
  // releaseImages frees pictures and layers but keeps grainAmount; resetAll then brings in a new
  // adjustment set, so grainAmount falls to 0 while selectedFilter stays.
  editor->releaseImages();
  EXPECT_EQ(editor->originalImage, nullptr);
  EXPECT_EQ(editor->previewImage, nullptr);
  EXPECT_TRUE(editor->textLayers.empty());
  EXPECT_FLOAT_EQ(editor->adjustments->grainAmount, 0.5f);
  editor->resetAll();
  EXPECT_EQ(editor->selectedFilter, "FLM01");
  EXPECT_FLOAT_EQ(editor->adjustments->grainAmount, 0);
}

// The longer side comes down to the limit and the other follows: 15000 * 16384 / 20000 = 12288. A
// side equal to the limit needs no change and gives nullopt. For 30000 x 1 the height works out at
// about 0.55 and must come out as 1, not 0.
TEST(KivEditorRender, TextureLimitSizes) {
  const struct {
    int64_t w, h, limit;
    std::optional<std::pair<int64_t, int64_t>> expected;
  } cases[] = {
      {20000, 15000, 16384, std::pair<int64_t, int64_t>{16384, 12288}},
      {20000, 15000, 8192, std::pair<int64_t, int64_t>{8192, 6144}},
      {16384, 10000, 16384, std::nullopt},
      {30000, 1, 16384, std::pair<int64_t, int64_t>{16384, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(KivEditor::textureLimitedSize(c.w, c.h, c.limit), c.expected);
  }
  EXPECT_EQ(KivEditor::textureLimitLogLine(20000, 15000, 16384, 12288),
            "applyEdit: downscaling 20000x15000 -> 16384x12288 for Metal texture limit");
  // The stand-in device supports every family.
  EXPECT_EQ(KivEditor::maxTextureSize(), 16384);
}

// The crash reporter's breadcrumbs so far, one line each.
std::vector<std::string> breadcrumbs() {
  std::vector<std::string> out;
  const auto path = fnd::Container::logs() / "crash-breadcrumbs.jsonl";
  if (!fnd::FileManager::fileExists(path)) return out;
  const std::string text = fnd::readString(path);
  // Works with or without a newline at the end: a final one puts start at text.size(), which ends
  // the loop. A blank line in between would go to the JSON parser, so each line has to hold an
  // object with a breadcrumb string.
  for (size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(fnd::parseJSON(text.substr(start, end - start))["breadcrumb"].get<std::string>());
  }
  return out;
}

TEST(KivEditorRender, DownscaleLogsItsLineAndKeepsHeightOne) {
  // Set up first so that breadcrumbs() reads a log of this test's own; the exact contents and
  // counts below depend on that.
  fnd::TemporaryContainer home;
  fnd::LogCapture log;
  auto wide = test::picture(30000, 1);
  auto scaled = KivEditor::downscaleForMetalTextureLimit(wide);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->pixelWidth(), 16384);
  EXPECT_EQ(scaled->pixelHeight(), 1);
  EXPECT_TRUE(log.contains("applyEdit: downscaling 30000x1 -> 16384x1 for Metal texture limit"));
  EXPECT_EQ(breadcrumbs(),
            std::vector<std::string>{
                "applyEdit: downscaling 30000x1 -> 16384x1 for Metal texture limit"});

  // A smaller limit shows the same path on a small picture: aspect kept, pixels resampled.
  log.clear();
  auto picture = test::picture(200, 150);
  auto small = KivEditor::downscaleForMetalTextureLimit(picture, 160);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->pixelWidth(), 160);
  EXPECT_EQ(small->pixelHeight(), 120);
  EXPECT_EQ(log.lines(), std::vector<std::string>{
                             "applyEdit: downscaling 200x150 -> 160x120 for Metal texture limit"});
  // A side of 200 is not over a limit of 200, so the same picture object comes back, not a copy.
  EXPECT_EQ(KivEditor::downscaleForMetalTextureLimit(picture, 200), picture);
  EXPECT_EQ(breadcrumbs().size(), 2u);  // a picture within the limit adds none
  EXPECT_EQ(breadcrumbs().back(),
            "applyEdit: downscaling 200x150 -> 160x120 for Metal texture limit");
}

// An unknown code still marks the black-and-white look as active but must not alter the picture:
// the pixels have to match those rendered before the code was set.
TEST(KivEditorRender, UnknownBlackAndWhiteCodeRendersAsNoLook) {
  auto editor = KivEditor::make(test::picture(16, 12), {16, 12});
  auto plain = editor->renderPreviewImage(true);
  editor->selectedFilter = "BWNOPE";
  fnd::LogCapture log;
  auto unknown = editor->renderPreviewImage(true);
  EXPECT_TRUE(log.contains("Nothing to render"));
  EXPECT_TRUE(log.contains("renderPreviewImage Rendering textLayers: 0"));
  EXPECT_TRUE(editor->adjustments->isBlackAndWhiteFilterActive);
  EXPECT_FALSE(editor->isPreviewRendering);
  ASSERT_TRUE(plain && unknown);
  EXPECT_EQ(plain->pixels(), unknown->pixels());
}

}  // namespace
}  // namespace mirvok
