/*
 * Checks the video services against real records in a store fixture, covering pasting an edit
 * between videos, applying a preset and reading the shared parameters. Each record gets its look
 * through VideoEditMapping, the same road the services use, so the stored form is exercised both
 * ways.
 */
#include "video/VideoHomeServices.h"

#include <gtest/gtest.h>

#include "Model/CropperState.h"
#include "Model/LightweightPreset.h"
#include "Model/MirvokVideo.h"
#include "Model/testdata/StoreFixture.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "render/video/VideoEditState.h"
#include "video/VideoEditMapping.h"

namespace mirvok {
namespace {

class VideoHomeServicesTest : public test::StoreFixture {
 protected:
  std::shared_ptr<MirvokVideo> video(double trimStart, double trimEnd, double duration,
                                     const std::string& look, float intensity) {
    auto v = MirvokVideo::make(context());
    v->setTrimStart(trimStart);
    v->setTrimEnd(trimEnd);
    v->setVideoDurationSeconds(duration);
    VideoEditState state;
    // Loading first keeps the trim and duration just set on the record, since the save below
    // writes the state back over it.
    VideoEditMapping::load(state, *v);
    state.selectedFilterId = look;
    state.filterIntensity = intensity;
    VideoEditMapping::save(state, *v);
    context()->save();
    return v;
  }
  std::shared_ptr<HomeVideoServices> services_ = makeVideoHomeServices();
};

TEST_F(VideoHomeServicesTest, APastedVideoEditKeepsTheTargetsTrimDurationAndCrop) {
  auto source = video(1, 4, 10, "KODAK", 0.5f);
  // Only the target has a crop, so finding it after the paste shows that the source's missing crop
  // did not replace it.
  CropperState crop;
  crop.viewFrame = cg::Rect(0, 0, 390, 500);
  crop.cropBoxFrame = cg::Rect(0, 0, 300, 200);
  crop.imageViewBoundsSize = {360, 640};
  auto target = video(2, 7, 30, "NO FILTER", 1);
  target->setCropperState(crop.encoded());
  context()->save();

  const auto params = services_->pasteVideoEdit(target, *source);
  ASSERT_TRUE(params);
  EXPECT_EQ(params->selectedFilter, "KODAK");
  EXPECT_FLOAT_EQ(params->filterIntensity, 0.5f);
  EXPECT_EQ(target->trimStart(), 2);
  EXPECT_EQ(target->trimEnd(), 7);
  EXPECT_EQ(target->videoDurationSeconds(), 30);
  ASSERT_TRUE(target->cropperState());
  const auto kept = CropperState::decode(*target->cropperState());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->cropBoxFrame, crop.cropBoxFrame);
  // Read back from the record, because the returned parameters alone would not prove that the edit
  // was stored.
  VideoEditState stored;
  VideoEditMapping::load(stored, *target);
  EXPECT_EQ(stored.selectedFilterId(), "KODAK");
  EXPECT_FALSE(context()->hasChanges());  // saved

  // A saved edit's values, and the shared form of the stored edit.
  LightweightPreset preset;
  preset.name = "WARM";
  preset.params = *params;
  // Only the look differs from the stored edit, so the change seen below must come from the
  // preset.
  preset.params.selectedFilter = "NO FILTER";
  ASSERT_TRUE(services_->applyPreset(target, preset));
  EXPECT_EQ(services_->sharedEditParams(*target).selectedFilter, "NO FILTER");
  EXPECT_EQ(target->trimStart(), 2);
}

}  // namespace
}  // namespace mirvok
