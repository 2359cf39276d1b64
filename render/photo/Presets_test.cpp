/*
 * Builds both preset groups from a stored photo and compares each editor with the recipe at the
 * same place in its group. It then checks that pictures and legacy text are gone, and gives each
 * editor a small picture to prove that it can still render. A second test makes sure that repeated
 * calls share no editors.
 */
#include "render/photo/Presets.h"

#include <gtest/gtest.h>

#include <set>

#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/LegacyPresetRecipe.h"
#include "Model/PictureBitmaps.h"
#include "Model/testdata/EditFieldNames.h"
#include "Model/testdata/StoreFixture.h"
#include "render/photo/KivEditor.h"
#include "render/photo/KivEditorPresets.h"
#include "render/photo/LAdjustments.h"
#include "render/photo/RenderContext.h"

namespace mirvok {
namespace {

class PresetsTest : public test::StoreFixture {
 protected:
  // A stored photo with a legacy text, which the prepared editors must not keep.
  std::shared_ptr<KivImage> storedPhoto() {
    // Goes through the real import path, so the editors are built on a stored row and not on a
    // loose object.
    auto files = KivImageCore::makeImageFiles(*test::picture(40, 30));
    EXPECT_TRUE(files);
    EXPECT_TRUE(KivImageCore::saveImportedImage(*files, std::nullopt));
    auto row = KivImageCore::fetchImages(0, 1).at(0);
    // All three values differ from the reset ones checked below (empty, "none" and 1), so a text
    // carried over from the photo would show.
    row->setTextOverlay(" Hello ");
    row->setTextStyle("serif");
    row->setTextSize(2);
    return row;
  }
};

TEST_F(PresetsTest, BothGroupsHoldTheRecipesEditorsWithoutPictures) {
  auto presets = Presets::make(storedPhoto(), {20, 20});
  const struct {
    const char* name;
    std::vector<Preset> presets;
    std::vector<LegacyPresetRecipe> recipes;
    std::vector<std::string> names;
  } groups[] = {
      {"first",
       presets->presetsFirstGroup(),
       LegacyPresetRecipe::firstGroup(),
       {"Original", "Mono", "Fuji", "Kodak", "Kodak Muted", "TMAX"}},
      {"second",
       presets->presetsSecondGroup(),
       LegacyPresetRecipe::secondGroup(),
       {"Glowen", "Faden", "Analog", "Push"}},
  };
  // Gathers the rendered pixels of both groups, so looks are compared across groups as well as
  // within one.
  std::set<std::vector<uint8_t>> renders;
  size_t count = 0;
  for (const auto& group : groups) {
    SCOPED_TRACE(group.name);
    // Stops here if a preset was left out for want of a thumbnail; otherwise the indexes below
    // would pair presets with the wrong recipes.
    ASSERT_EQ(group.presets.size(), group.names.size());
    for (size_t i = 0; i < group.presets.size(); ++i) {
      const Preset& preset = group.presets[i];
      const LegacyPresetRecipe& recipe = group.recipes[i];
      SCOPED_TRACE(recipe.name);
      EXPECT_EQ(preset.name, group.names[i]);
      EXPECT_EQ(preset.name, recipe.name);
      ASSERT_TRUE(preset.editor);
      const KivEditor& editor = *preset.editor;
      EXPECT_EQ(editor.selectedFilter, recipe.params.selectedFilter);
      EXPECT_EQ(editor.filterIntensity, recipe.params.filterIntensity);
      const PresetParams edit = presetParams(editor);
      // The tables hold member pointers with names, so each listed field is compared in turn and a
      // failure names the field.
      for (const auto& f : test::kFloats)
        EXPECT_EQ(edit.*f.field, recipe.params.*f.field) << f.name;
      for (const auto& f : test::kInts) EXPECT_EQ(edit.*f.field, recipe.params.*f.field) << f.name;

      // The thumbnail the recipe names.
      ASSERT_TRUE(preset.image);
      const auto thumbnail = bundlePicture(recipe.thumbnailName);
      ASSERT_TRUE(thumbnail);
      EXPECT_EQ(preset.image->pixels(), makePicture(*thumbnail)->pixels());
      EXPECT_FALSE(preset.previewImg);

      // Released: no picture, crop, mask or layer is kept; the legacy text is reset.
      EXPECT_FALSE(editor.originalImage);
      EXPECT_FALSE(editor.previewImage);
      EXPECT_FALSE(editor.croppedImage);
      // The adjustments object itself stays after the release; only its input picture is dropped.
      EXPECT_FALSE(editor.adjustments->inputImage);
      EXPECT_FALSE(editor.tempMaskImage);
      EXPECT_TRUE(editor.textLayers.empty());
      EXPECT_EQ(editor.textOverlay, "");
      EXPECT_EQ(editor.textStyle, "none");
      EXPECT_EQ(editor.textPosition, 0);
      EXPECT_EQ(editor.textSize, 1);
      EXPECT_EQ(editor.textColorPreset, 0);

      // Given a picture again, each renders a picture of its own.
      preset.editor->previewImage = test::picture(32, 24);
      auto rendered = preset.editor->renderPreviewImage(true);
      ASSERT_TRUE(rendered);
      renders.insert(rendered->pixels());
      ++count;
    }
  }
  // A set keeps equal pixel buffers once, so the sizes agree only if all ten renders differ.
  EXPECT_EQ(renders.size(), count);
}

TEST_F(PresetsTest, EveryCallBuildsNewEditors) {
  auto presets = Presets::make(storedPhoto(), {20, 20});
  auto a = presets->presetsSecondGroup(), b = presets->presetsSecondGroup();
  ASSERT_EQ(a.size(), b.size());
  // Compares the pointers. Both lists are still alive, so an address cannot have been reused.
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NE(a[i].editor, b[i].editor);
}

}  // namespace
}  // namespace mirvok
