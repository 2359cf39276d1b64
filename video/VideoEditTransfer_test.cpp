/*
 * Checks pasting in both directions with a real imported photo and real records. The tests toward
 * video start from a state whose video-only values were changed, paste a stored photo or an open
 * editor, and expect those values neutral again while trim survives. The test toward photo fills
 * an editor with values only photos have, pastes a video and waits for the save before reading the
 * photo back.
 */
#include "video/VideoEditTransfer.h"
#include "platform/foundation/testdata/Waiting.h"

#include <gtest/gtest.h>

#include "Model/HSL.h"
#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/MirvokVideo.h"
#include "Model/testdata/StoreFixture.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/RunLoop.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"
#include "render/video/VideoEditState.h"

namespace mirvok {
namespace {

// decorate and expectNeutralVideoValues belong together: the second expects the trim values that
// the first one sets.
class VideoEditTransferTest : public test::StoreFixture {
 protected:
  std::shared_ptr<KivImage> importPhoto() {
    // Goes through the real import steps with a small generated picture, then fetches one image
    // back from the library.
    auto files = KivImageCore::makeImageFiles(*test::picture(12, 8));
    // EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    EXPECT_TRUE(files);
    EXPECT_TRUE(KivImageCore::saveImportedImage(*files, std::nullopt));
    return KivImageCore::fetchImages(0, 1).at(0);
  }
  // A video state with every video-only value away from neutral.
  static void decorate(VideoEditState& s) {
    s.loRes = 3;
    s.exposurePulseIntensity = 0.4f;
    s.frameRateStep = 2;
    s.archiveID = 4;
    s.archiveIntensity = 0.9f;
    s.distortionID = 2;
    s.displayID = 7;
    s.displayIntensity = 0.1f;
    s.frameID = 5;
    s.edgeInset = 0.3f;
    // Trim is set as well, so that a reset reaching too far would be noticed.
    s.trimStart = 1;
    s.trimEnd = 2;
  }
  static void expectNeutralVideoValues(const VideoEditState& s) {
    EXPECT_EQ(s.loRes(), 0);
    EXPECT_EQ(s.exposurePulseIntensity(), 0);
    EXPECT_EQ(s.frameRateStep(), 0);
    EXPECT_EQ(s.archiveID(), 0);
    EXPECT_EQ(s.archiveIntensity(), 0.5f);
    EXPECT_EQ(s.distortionID(), 0);
    EXPECT_EQ(s.distortionIntensity(), 0.5f);
    EXPECT_EQ(s.displayID(), 0);
    EXPECT_EQ(s.displayIntensity(), 0.5f);
    EXPECT_EQ(s.frameID(), 0);
    EXPECT_EQ(s.edgeInset(), 1.0f);
    // Trim is not part of an edit.
    EXPECT_EQ(s.trimStart(), 1);
    EXPECT_EQ(s.trimEnd(), 2);
  }
};

// Pastes the same photo three times into one state: with a look and HSL row, with neither, and
// with an empty look code.
TEST_F(VideoEditTransferTest, AStoredPhotoOntoAVideo) {
  auto photo = importPhoto();
  photo->setFilter(std::string("BW03"));
  photo->setFilterIntensity(0.4f);
  photo->setBrightness(0.2f);
  photo->setCromatic(0.7f);
  photo->setGrainSize(2);
  photo->setLoRes(4);  // photos' lo-res never reaches a video
  auto hsl = photo->hsl();
  ASSERT_TRUE(hsl);
  // Differs from the neutral 100, so the check below shows that the row was really read.
  hsl->setFloat("hslBlueSaturation", 40);

  VideoEditState state;
  decorate(state);
  VideoEditTransfer::apply(state, *photo);
  EXPECT_EQ(state.selectedFilterId(), "BW03");
  EXPECT_EQ(state.filterIntensity(), 0.4f);
  EXPECT_EQ(state.brightness(), 0.2f);
  EXPECT_EQ(state.chromatic(), 0.7f);
  EXPECT_EQ(state.grainSize(), 2);
  EXPECT_EQ(state.hslBlueSaturation(), 40);
  expectNeutralVideoValues(state);

  // Without an HSL row or a look code: neutral HSL and "NO FILTER"; an empty code stays empty.
  photo->setHsl(nullptr);
  photo->setFilter(std::nullopt);
  // The state still holds a blue saturation of 40 from the first paste, so 100 below proves that
  // the missing row overwrites it.
  VideoEditTransfer::apply(state, *photo);
  EXPECT_EQ(state.selectedFilterId(), "NO FILTER");
  EXPECT_EQ(state.hslBlueSaturation(), 100);
  EXPECT_EQ(state.hslBlueHue(), 0);
  photo->setFilter(std::string());
  VideoEditTransfer::apply(state, *photo);
  EXPECT_EQ(state.selectedFilterId(), "");
}

// Takes the values from the editor's live members instead of the stored photo, with one sample
// each for the plain floats, the HSL bands and the integers.
TEST_F(VideoEditTransferTest, AnOpenPhotoEditorOntoAVideo) {
  auto editor = KivEditor::make(importPhoto(), false, false, {6, 6});
  editor->selectedFilter = "FLM02";
  editor->adjustments->vignette = 0.6f;
  editor->adjustments->hslRedHue = 12;
  editor->adjustments->chromaticID = 3;
  VideoEditState state;
  decorate(state);
  VideoEditTransfer::apply(state, *editor);
  EXPECT_EQ(state.selectedFilterId(), "FLM02");
  EXPECT_EQ(state.vignette(), 0.6f);
  EXPECT_EQ(state.hslRedHue(), 12);
  EXPECT_EQ(state.chromaticID(), 3);
  expectNeutralVideoValues(state);
}

TEST_F(VideoEditTransferTest, AVideoOntoAPhotoClearsThePhotosOwnValuesAndSaves) {
  auto photo = importPhoto();
  auto editor = KivEditor::make(photo, false, false, {6, 6});
  LAdjustments& a = *editor->adjustments;
  // Each of these is a value that a video cannot supply, moved away from neutral so that the
  // clearing can be seen.
  a.texturePaperID = 3;
  a.texturePaperIntensity = 0.2f;
  a.textureEdgeInset = 0.4f;
  a.motionRadius = 5;
  a.straighten = 2;
  a.hazy = 0.5f;
  editor->textOverlay = "hello";
  editor->textLayers.push_back({});

  auto video = MirvokVideo::make(context());
  // The first three values should reach the photo, while the lo-res of 5 should not. No look is
  // set, so the fallback code is covered too.
  video->setContrast(1.3f);
  video->setChromatic(0.25f);
  video->setHslGreenLightness(80);
  video->setLoRes(5);
  bool done = false;
  VideoEditTransfer::applyVideoEdit(editor, *video, [&] { done = true; });
  // The save finishes later, so the main run loop has to be turned until the completion fires.
  // kWaitBound limits the wait, and ASSERT stops the test there if it runs out.
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return done; }, fnd::test::kWaitBound));

  EXPECT_EQ(photo->filter(), "NO FILTER");  // the video has no look code
  // Reads the photo record, not the editor, which shows that the values were saved and not just
  // set.
  EXPECT_EQ(photo->contrast(), 1.3f);
  EXPECT_EQ(photo->cromatic(), 0.25f);
  EXPECT_EQ(photo->hsl()->floatValue("hslGreenLightness"), 80);
  EXPECT_EQ(photo->loRes(), 0);
  EXPECT_EQ(photo->texturePaperID(), 0);
  EXPECT_EQ(photo->texturePaperIntensity(), 1.0f);
  EXPECT_EQ(photo->textureEdgeInset(), 0);
  EXPECT_EQ(photo->motionRadius(), 0);
  // Read from the editor, which resetAll has emptied by now.
  EXPECT_EQ(editor->adjustments->hazy, 0);
  // This record was made directly in the fixture's context, so the test removes it itself.
  context()->deleteObject(video);
}

}  // namespace
}  // namespace mirvok
