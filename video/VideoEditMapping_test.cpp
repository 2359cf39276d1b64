/*
 * Checks the mapping between live state, record and PresetParams against real records in a test
 * store. Helpers build a full edit and a valid crop text that can be spoiled one key at a time.
 * The tests then cover the round trip, the fallbacks of load, a crop that cannot be encoded,
 * clamping of integers and what PresetParams leaves out. Edits are mostly compared through their
 * link query, which puts many values into one string.
 */
#include "video/VideoEditMapping.h"

#include <gtest/gtest.h>

#include "Model/MirvokVideo.h"
#include "Model/testdata/StoreFixture.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/Logger.h"
#include "render/video/VideoEditState.h"

namespace mirvok {
namespace {

using test::StoreFixture;

// Every keyed value of an edit that differs from its default.
std::string query(const PresetParams& p) { return p.linkQuery("edit"); }

// The 17 keys of the stored crop; `override` replaces or removes one.
std::string cropJSON(const std::string& key = "", const std::string& value = "") {
  // The values form a crop that decodes. A std::map keeps the keys sorted, so the same call gives
  // the same text each time.
  std::map<std::string, std::string> fields{
      {"viewFrame", "[[0,0],[390,500]]"},
      {"angle", "0.25"},
      {"rotationAngle", "0"},
      {"straightenAngle", "0.25"},
      {"flipAngle", "0"},
      {"imageOrientationRawValue", "0"},
      {"scrollViewTransform", "[1,0,0,1,0,0]"},
      {"scrollViewCenter", "[195,250]"},
      {"scrollViewBounds", "[[0,0],[390,500]]"},
      {"scrollViewContentOffset", "[10,20]"},
      {"scrollViewMinimumZoomScale", "1"},
      {"scrollViewMaximumZoomScale", "10"},
      {"scrollViewZoomScale", "1.5"},
      {"cropBoxFrame", "[[20,40],[300,200]]"},
      {"photoTranslation", "[3,-4]"},
      {"imageViewTransform", "[1.5,0,0,1.5,0,0]"},
      {"imageViewBoundsSize", "[360,640]"},
  };
  // An empty key gives the full crop. A key with an empty value drops that field, and with a value
  // it replaces the field or adds a new one.
  if (!key.empty()) {
    if (value.empty()) fields.erase(key);
    else fields[key] = value;
  }
  std::string out = "{";
  // The text starts as a lone brace of size 1, so the comma is left out before the first field
  // only.
  for (const auto& [k, v] : fields) out += (out.size() > 1 ? "," : "") + ("\"" + k + "\":" + v);
  return out + "}";
}

// Keeps a list of the records a test makes, so that they can be deleted from the shared context
// afterwards.
class VideoEditMappingTest : public StoreFixture {
 protected:
  std::shared_ptr<MirvokVideo> record() {
    auto video = MirvokVideo::make(context());
    records_.push_back(video);
    return video;
  }
  void TearDown() override {
    // Has to come before the base TearDown, while the fixture's context is still there to delete
    // from.
    for (auto& r : records_) context()->deleteObject(r);
    StoreFixture::TearDown();
  }
  std::vector<std::shared_ptr<MirvokVideo>> records_;
};

// Every edit value set away from its default, each to a value of its own.
void editEverything(VideoEditState& s) {
  // The lambda adds before it returns, so brightness gets 0.75, contrast 1.0 and so on in list
  // order. Steps of a quarter are exact in binary, which lets the tests compare floats with
  // EXPECT_EQ.
  float f = 0.5f;
  auto next = [&] { return f += 0.25f; };
  s.selectedFilterId = std::string("BW05");
  s.filterIntensity = 0.7f;
  s.videoDuration = 12.5;
  s.trimStart = 1.25;
  s.trimEnd = 9.5;
  for (auto* p : {&s.brightness, &s.contrast, &s.whiteBalance, &s.tint, &s.highlight, &s.shadow,
                  &s.saturation, &s.vibrance, &s.sharpen, &s.skinTone, &s.filmBlur, &s.focus,
                  &s.smearRadius, &s.smearIntensity, &s.hslRedHue, &s.hslRedSaturation,
                  &s.hslRedLightness, &s.hslOrangeHue, &s.hslMagentaLightness, &s.grainAmount,
                  &s.colorToneIntensity, &s.vignette, &s.loRes, &s.chromatic, &s.halationSpread,
                  &s.halationAmount, &s.exposurePulseIntensity, &s.shoulder, &s.frameRateStep,
                  &s.edgeInset, &s.archiveIntensity, &s.distortionIntensity, &s.displayIntensity})
    *p = next();
  // Counts up from 2 for grainSize to 9 for displayID. With no two alike, a value that lands in
  // another one's field shows up.
  int64_t i = 1;
  for (auto* p : {&s.grainSize, &s.grainColor, &s.colorToneID, &s.chromaticID, &s.frameID,
                  &s.archiveID, &s.distortionID, &s.displayID})
    *p = ++i;
}

// Saves a full edit to a record and loads it into a fresh state, then compares the two states.
TEST_F(VideoEditMappingTest, StateToRecordToStateRestoresEveryValueAndTheCrop) {
  VideoEditState edited;
  editEverything(edited);
  const auto crop = CropperState::decode(fnd::dataFromString(cropJSON()));
  edited.cropperState = crop;
  auto video = record();
  VideoEditMapping::save(edited, *video);
  context()->save();

  VideoEditState loaded;
  VideoEditMapping::load(loaded, *video);
  const auto& loadedCrop = loaded.cropperState();
  // Both states go through makePresetParams, so this one comparison spans the look, its intensity
  // and the table values that differ from their defaults.
  EXPECT_EQ(query(VideoEditMapping::makePresetParams(loaded)),
            query(VideoEditMapping::makePresetParams(edited)));
  // Trim and duration are not in PresetParams, so the query above cannot cover them and they are
  // compared one by one.
  EXPECT_EQ(loaded.videoDuration(), 12.5);
  EXPECT_EQ(loaded.trimStart(), 1.25);
  EXPECT_EQ(loaded.trimEnd(), 9.5);
  EXPECT_EQ(loaded.activeSectionIndex(), 3);  // "Black & white"
  ASSERT_TRUE(loadedCrop);
  // Comparing the encoded bytes covers the whole crop without naming its fields.
  EXPECT_EQ(loadedCrop->encoded(), crop->encoded());

  // Saving without a crop removes the stored one.
  loaded.cropperState = std::nullopt;
  VideoEditMapping::save(loaded, *video);
  EXPECT_FALSE(video->cropperState());
}

// Each row gives a look, trim end and crop to a record with a duration of 12.5 and states what
// load should make of them. The crops are absent, valid, not JSON, and JSON without its angle key.
TEST_F(VideoEditMappingTest, LoadRulesForLookTrimAndCrop) {
  const struct {
    const char* name;
    std::optional<std::string> look;
    double trimEnd;
    std::optional<std::string> crop;
    std::string expectedLook;
    int64_t expectedSection;
    double expectedTrimEnd;
    bool expectCrop;
  } cases[] = {
      {"missing look kept", std::nullopt, 0, std::nullopt, "NO FILTER", 0, 12.5, false},
      {"empty look kept", std::string(), -1, cropJSON(), "NO FILTER", 0, 12.5, true},
      {"look in two sections", std::string("BW03"), 20, std::string("{bad"), "BW03", 1, 20, false},
      {"look in no section", std::string("ZZ99"), 3, cropJSON("angle"), "ZZ99", 5, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto video = record();
    video->setSelectedFilterId(c.look);
    video->setVideoDurationSeconds(12.5);
    video->setTrimEnd(c.trimEnd);
    if (c.crop) video->setCropperState(fnd::dataFromString(*c.crop));
    VideoEditState state;
    // Starts at a section that the other rows do not expect, so the last row proves that an
    // unknown look leaves the index alone. The first two rows still move to 0, because load looks
    // up the state's own "NO FILTER" when the record has no look.
    state.activeSectionIndex = 5;
    VideoEditMapping::load(state, *video);
    const auto& crop = state.cropperState();
    EXPECT_EQ(state.selectedFilterId(), c.expectedLook);
    EXPECT_EQ(state.activeSectionIndex(), c.expectedSection);
    EXPECT_EQ(state.trimEnd(), c.expectedTrimEnd);
    EXPECT_EQ(crop.has_value(), c.expectCrop);
  }
}

TEST_F(VideoEditMappingTest, ACropThatCannotBeEncodedKeepsTheStoredOne) {
  auto video = record();
  const fnd::Data stored = fnd::dataFromString(cropJSON());
  video->setCropperState(stored);
  CropperState broken = *CropperState::decode(stored);
  // JSON has no way to write infinity, so this one field is enough to make encoding fail.
  broken.angle = std::numeric_limits<double>::infinity();
  VideoEditState state;
  state.cropperState = broken;
  // Must exist before save is called, or the line that save logs would not be captured.
  fnd::LogCapture log;
  VideoEditMapping::save(state, *video);
  EXPECT_EQ(video->cropperState(), stored);
  EXPECT_FALSE(log.lines().empty());
}

// Goes past the 16-bit range on both sides; displayID sits exactly on the upper limit and must
// come through unchanged.
TEST_F(VideoEditMappingTest, OutOfRangeKindsClampInsteadOfWrapping) {
  VideoEditState state;
  state.frameID = 70000;
  state.grainSize = -40000;
  state.displayID = 32767;
  auto video = record();
  VideoEditMapping::save(state, *video);
  EXPECT_EQ(video->frameID(), 32767);
  EXPECT_EQ(video->grainSize(), -32768);
  EXPECT_EQ(video->displayID(), 32767);
  // The record has to hold values that the store accepts, not just ones that the setters took.
  EXPECT_NO_THROW(context()->save());
}

TEST_F(VideoEditMappingTest, PresetValuesCarryTheVideoFieldsOnly) {
  VideoEditState state;
  editEverything(state);
  const PresetParams p = VideoEditMapping::makePresetParams(state);
  EXPECT_EQ(p.selectedFilter, "BW05");
  EXPECT_EQ(p.filterIntensity, 0.7f);
  // This field and the next few have other names in PresetParams than in the state, so their table
  // rows are written by hand and are checked one by one.
  EXPECT_EQ(p.cromatic, state.chromatic());
  EXPECT_EQ(p.videoChromaticID, state.chromaticID());
  EXPECT_EQ(p.videoFrameID, state.frameID());
  EXPECT_EQ(p.videoEdgeInset, state.edgeInset());
  EXPECT_EQ(p.videoArchiveIntensity, state.archiveIntensity());
  EXPECT_EQ(p.hslMagentaLightness, state.hslMagentaLightness());
  // Photo-only fields stay at their defaults, the paper texture at 0.
  const PresetParams defaults;
  EXPECT_TRUE(p.textLayers.empty());
  EXPECT_EQ(p.motionRadius, defaults.motionRadius);
  EXPECT_EQ(p.straighten, defaults.straighten);
  EXPECT_EQ(p.texturePaperIntensity, 0);
  EXPECT_EQ(p.textureLightIntensity, defaults.textureLightIntensity);

  // Trim and duration are not part of the value.
  VideoEditState trimmed;
  // Repeats the same edit and then changes only trim and duration, so equal queries show that
  // neither one leaks into PresetParams.
  editEverything(trimmed);
  trimmed.trimStart = 0;
  trimmed.trimEnd = 2;
  trimmed.videoDuration = 3;
  EXPECT_EQ(query(VideoEditMapping::makePresetParams(trimmed)), query(p));
}

}  // namespace
}  // namespace mirvok
