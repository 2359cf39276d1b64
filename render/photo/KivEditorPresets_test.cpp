/*
 * Checks the path between an open editor, the edit record and the preset store. A heavily edited
 * editor is turned into a record, applied to a second editor, saved, read back after the store is
 * reopened and written over an existing preset. The expected records are built through name tables
 * from the test data, separately from the field tables the code uses, so a wrong pairing there
 * shows up. The last test compares rendered pictures, to show that a preview editor on a small
 * image matches a full editor scaled down.
 */
#include "render/photo/KivEditorPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/KivPreset.h"
#include "Model/KivPresetCore.h"
#include "Model/testdata/EditFieldNames.h"
#include "Model/testdata/StoreFixture.h"
#include "platform/foundation/Clock.h"
#include "render/photo/ImageUtilities.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"
#include "render/photo/testdata/AdjustmentNames.h"

namespace mirvok {
namespace {

// Looks a member up by name. An unknown name records a failure and still returns a valid member
// pointer, because callers use the result at once and a null one would be undefined to apply.
float PresetParams::*paramFloat(const std::string& name) {
  for (const auto& f : test::kFloats)
    if (name == f.name) return f.field;
  ADD_FAILURE() << "no edit value " << name;
  return &PresetParams::brightness;
}
int64_t PresetParams::*paramInt(const std::string& name) {
  for (const auto& f : test::kInts)
    if (name == f.name) return f.field;
  ADD_FAILURE() << "no edit value " << name;
  return &PresetParams::grainSize;
}

// Every field of the two edits equal; layer geometry within `tolerance` (stored as Float).
void expectSameEdit(const PresetParams& a, const PresetParams& b, double tolerance = 0) {
  // Layers are compared by index, so callers sort both sides alike first. With the default
  // tolerance of 0 the geometry must match exactly.
  EXPECT_EQ(a.selectedFilter, b.selectedFilter);
  for (const auto& f : test::kFloats) EXPECT_EQ(a.*f.field, b.*f.field) << f.name;
  for (const auto& f : test::kInts) EXPECT_EQ(a.*f.field, b.*f.field) << f.name;
  // Has to be an ASSERT: it leaves this helper when the counts differ, before the loop could index
  // past the shorter list.
  ASSERT_EQ(a.textLayers.size(), b.textLayers.size());
  for (size_t i = 0; i < a.textLayers.size(); ++i) {
    SCOPED_TRACE(i);
    const TextLayerModel &x = a.textLayers[i], &y = b.textLayers[i];
    EXPECT_EQ(x.id, y.id);
    EXPECT_TRUE(x.isEquivalent(y));
    EXPECT_NEAR(x.rotation, y.rotation, tolerance);
    EXPECT_NEAR(x.scale, y.scale, tolerance);
    EXPECT_NEAR(x.centerX, y.centerX, tolerance);
    EXPECT_NEAR(x.centerY, y.centerY, tolerance);
    EXPECT_EQ(x.zIndex, y.zIndex);
    EXPECT_EQ(x.alignment, y.alignment);
    EXPECT_EQ(x.createdAt, y.createdAt);
  }
}

std::vector<TextLayerModel> threeLayers() {
  std::vector<TextLayerModel> layers(3);
  // Deliberately out of order, so that sorting is visible: by zIndex the layers become 1, 2, 0.
  const int64_t z[] = {2, 0, 1};
  for (size_t i = 0; i < layers.size(); ++i) {
    TextLayerModel& l = layers[i];
    l.text = "layer " + std::to_string(i);
    l.styleId = i == 0 ? "serif" : "minimal";
    l.colorHex = "#00FF0080";
    l.zIndex = z[i];
    // Gives 0.3, 0.6 and 0.9, which a float cannot hold exactly; this is why comparisons after a
    // store round trip need a tolerance.
    l.rotation = 0.3 * double(i + 1);
    l.scale = 1.5;
    l.centerX = 0.2;
    l.centerY = 0.7;
    l.positionPreset = -1;
    l.sizePreset = -1;
    l.colorPreset = int64_t(i);
    l.alignment = int64_t(i);
  }
  return layers;
}

// Runs on a clock that moves when a test advances it, so dates can be compared exactly.
class KivEditorPresets : public test::StoreFixture {
 protected:
  // An editor with a look, every adjustment moved to a value of its own and three layers.
  static std::shared_ptr<KivEditor> editedEditor() {
    auto editor = KivEditor::make(test::picture(24, 16), {12, 12});
    editor->selectedFilter = "KD200";
    editor->filterIntensity = 0.625f;
    editor->textLayers = threeLayers();
    // The counter runs on through both loops, so no two floats and no two integers share a value
    // and swapped fields are noticed. The floats are 0.25, 0.5, 0.75 and so on, exact in binary,
    // which allows comparison without a tolerance.
    int i = 1;
    for (const auto& f : test::kAdjustmentFloats)
      editor->adjustments.get()->*f.member = 0.25f * float(i++);
    for (const auto& f : test::kAdjustmentInts) editor->adjustments.get()->*f.member = 10 + i++;
    return editor;
  }
  // Must stay declared before scopedClock_, which is built from it; members are initialised in the
  // order of their declaration.
  std::shared_ptr<fnd::ManualClock> clock_ = fnd::ManualClock::make();
  fnd::ScopedClock scopedClock_{clock_};
};

TEST_F(KivEditorPresets, AnEditorGivesTheEditBuiltByHand) {
  auto editor = editedEditor();
  PresetParams expected;
  expected.selectedFilter = "KD200";
  expected.filterIntensity = 0.625f;
  expected.textLayers = editor->textLayers;  // as they stand, not sorted
  for (const auto& f : test::kAdjustmentFloats)
    expected.*paramFloat(f.name) = editor->adjustments.get()->*f.member;
  for (const auto& f : test::kAdjustmentInts)
    expected.*paramInt(f.name) = editor->adjustments.get()->*f.member;

  const PresetParams got = presetParams(*editor);
  expectSameEdit(got, expected);
  // The first layer still has the highest zIndex, so the snapshot did not sort.
  EXPECT_EQ(got.textLayers[0].zIndex, 2);
  // The one value checked by hand here has different names on the two sides.
  EXPECT_EQ(got.videoChromaticID, editor->adjustments->chromaticID);
  const PresetParams defaults;
  // A photo editor has no source for these values, so they must equal those of an untouched
  // record. Each name is looked for in both the float and the integer table.
  for (const auto& name : test::kVideoOnly) {
    SCOPED_TRACE(name);
    for (const auto& f : test::kFloats) {
      if (name == f.name) {
        EXPECT_EQ(got.*f.field, defaults.*f.field);
      }
    }
    for (const auto& f : test::kInts) {
      if (name == f.name) {
        EXPECT_EQ(got.*f.field, defaults.*f.field);
      }
    }
  }

  // Applied to another editor, the edit comes back (layers now by zIndex).
  auto other = KivEditor::make(test::picture(8, 8), {8, 8});
  other->apply(got);
  // Applying an edit leaves the layers sorted, so the expectation is a sorted copy of the
  // snapshot.
  PresetParams sorted = got;
  sortTextLayersByZIndex(sorted.textLayers);
  expectSameEdit(presetParams(*other), sorted);
}

// One preset goes through its life in order: saved, reopened from disk, overwritten, then followed
// by a save that fails. Later steps rely on the store holding exactly this preset.
TEST_F(KivEditorPresets, AnOpenEditorSavedAsAPresetReopensEquivalent) {
  auto editor = editedEditor();
  auto id = savePreset(*editor, "Mine", "own");
  ASSERT_TRUE(id);
  auto preset = KivPresetCore::preset(*id);
  ASSERT_TRUE(preset);
  EXPECT_EQ(preset->presetName(), "Mine");
  EXPECT_EQ(preset->source(), "own");
  EXPECT_EQ(preset->textOverlay(), "");

  openStore();  // read back from the file
  auto stored = KivPresetCore::fetchOwnPresets();
  ASSERT_EQ(stored.size(), 1u);
  PresetParams expected = presetParams(*editor);
  // The stored layers come back by zIndex while the open editor keeps its own order.
  sortTextLayersByZIndex(expected.textLayers);
  const PresetParams reopened = PresetParams::fromKivPreset(*stored[0]);
  EXPECT_TRUE(reopened.isEquivalent(expected));
  expectSameEdit(reopened, expected, 1e-6);  // geometry is stored as Float

  // Updated from the editor: the edit changes, the name and date stay.
  const auto created = stored[0]->created_at();
  editor->selectedFilter = "FLM01";
  // Dropping a layer checks that an update also removes what the edit no longer has; layers with
  // zIndex 2 and 0 remain.
  editor->textLayers.pop_back();
  // Moves time on before the update, so a creation date wrongly rewritten would differ from the
  // one kept above.
  clock_->advance(10);
  ASSERT_TRUE(updatePreset(stored[0], *editor));
  EXPECT_EQ(stored[0]->presetName(), "Mine");
  EXPECT_EQ(stored[0]->created_at(), created);
  expected = presetParams(*editor);
  sortTextLayersByZIndex(expected.textLayers);
  expectSameEdit(PresetParams::fromKivPreset(*stored[0]), expected, 1e-6);

  // A failed save hands back no ID and leaves nothing behind.
  poisonNextSave();
  EXPECT_FALSE(savePreset(*editor, "Lost", "own"));
  // The count is still 1: the earlier preset is there and the failed one is not.
  EXPECT_EQ(KivPresetCore::fetchAllPresets().size(), 1u);
}

// Mean absolute difference of two pictures of one size, in 8-bit steps.
double meanDifference(const ui::Image& a, const ui::Image& b) {
  EXPECT_EQ(a.pixelWidth(), b.pixelWidth());
  EXPECT_EQ(a.pixelHeight(), b.pixelHeight());
  const auto &pa = a.pixels(), &pb = b.pixels();
  // Pictures that cannot be compared give 255, the largest possible mean, and the loop never reads
  // past the shorter buffer.
  if (pa.size() != pb.size() || pa.empty()) return 255;
  double sum = 0;
  for (size_t i = 0; i < pa.size(); ++i) sum += std::abs(int(pa[i]) - int(pb[i]));
  return sum / double(pa.size());
}

TEST_F(KivEditorPresets, APreviewEditorRendersWhatTheFullEditorDoesScaledDown) {
  // A stored photo whose own files the preview editor must not load.
  auto files = KivImageCore::makeImageFiles(*test::picture(40, 30));
  ASSERT_TRUE(files);
  ASSERT_TRUE(KivImageCore::saveImportedImage(*files, std::nullopt));
  auto row = KivImageCore::fetchImages(0, 1).at(0);

  // Point operations only, so that scaling and editing commute.
  PresetParams edit;
  edit.selectedFilter = "FLM01";
  edit.filterIntensity = 0.8f;
  edit.brightness = 0.1f;
  edit.contrast = 1.05f;
  edit.saturation = 0.8f;
  edit.hslBlueHue = 20;

  // Two sizes of one picture, the small one exactly half as wide and high, so both editors'
  // results can be compared at 48 by 36.
  const auto big = test::picture(96, 72);
  const auto small = resized(*big, {48, 36});
  ASSERT_TRUE(small);
  auto preview = makePreviewEditor(edit, small, row, {48, 36});
  EXPECT_EQ(preview->originalKivImage, row);
  // These compare pointers: the editor must hold the very image it was given, not an equal one.
  EXPECT_EQ(preview->originalImage, small);
  EXPECT_EQ(preview->previewImage, small);
  EXPECT_EQ(preview->scale, 1.0);
  // Stays empty although the row has stored files, which shows that they were not loaded.
  EXPECT_FALSE(preview->originalSource);
  EXPECT_EQ(preview->adjustments->inputImage, small);
  EXPECT_EQ(preview->adjustments->inputImageSize, (cg::Size{48, 36}));
  expectSameEdit(presetParams(*preview), edit);

  auto full = KivEditor::make(big, {48, 36});
  full->apply(edit);
  auto fullRender = full->renderFullResolutionImage(true);
  ASSERT_TRUE(fullRender);
  auto scaledDown = resized(*fullRender, {48, 36});
  auto previewRender = preview->renderPreviewImage(true);
  ASSERT_TRUE(scaledDown && previewRender);
  // An average of 1.5 steps out of 255 leaves room for resampling and rounding, since one side
  // edits before scaling and the other after.
  EXPECT_LT(meanDifference(*scaledDown, *previewRender), 1.5);
  // The edit shows: the unedited picture is far from it.
  EXPECT_GT(meanDifference(*small, *previewRender), 5);
}

}  // namespace
}  // namespace mirvok
