/*
 * Checks the thumbnail code from plain size arithmetic up to files written from generated clips,
 * along with the preset renderer it relies on for edits. The drawing and preset tests work on
 * gradient bitmaps in memory. The file tests share a fixture that makes a generator for a clip,
 * starts a render and waits on the main queue until the completion has run. Written files are
 * decoded again, so the sizes compared are those of the real JPEG.
 */
#include "video/MirvokVideoThumbnailRenderer.h"

#include <gtest/gtest.h>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageSource.h"
#include "platform/graphics/TestImages.h"
#include "render/photo/RenderContext.h"
#include "render/video/FilterHolder.h"
#include "render/video/VideoEffectChain.h"
#include "render/video/VideoFramePipeline.h"
#include "video/VideoLitePresetRenderer.h"
#include "video/testdata/VideoTestSupport.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;
namespace thumbs = MirvokVideoThumbnailRenderer;

// The pixels are a gradient; the one test that calls this looks only at the size.
cg::ImageRef solid(size_t w, size_t h) { return cg::test::gradient(w, h); }

// The pixel size of a JPEG file.
cg::Size fileSize(const fs::path& file) {
  auto source = cg::ImageSource::createWithURL(file.string());
  auto image = source ? source->createImage(0) : nullptr;
  // A file that cannot be decoded gives a default size, so the comparison in the test fails
  // instead of a null image being read.
  return image ? cg::Size{double(image->width()), double(image->height())} : cg::Size{};
}

// The cases sit around the limit. 600 × 900 is exactly at it and stays unchanged, while 601 × 3000
// shrinks by 600 / 601, so its long side becomes 2995.008 and rounds to 2995. The small ones, down
// to 1 × 1, show that nothing is scaled up.
TEST(ThumbnailDrawingTest, TheShorterSideIsAtMost600AndNeverEnlarged) {
  const struct {
    size_t w, h, outW, outH;
  } cases[] = {{1920, 1080, 1067, 600}, {1080, 1920, 600, 1067}, {600, 900, 600, 900},
               {500, 300, 500, 300},    {1, 1, 1, 1},            {601, 3000, 600, 2995}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const auto out = thumbs::drawOnBlack(solid(c.w, c.h), 600);
    EXPECT_EQ(out->width(), c.outW);
    EXPECT_EQ(out->height(), c.outH);
  }
}

TEST(ThumbnailDrawingTest, ADegenerateCropCutsTheWholeFrame) {
  VideoCrop crop;
  crop.cropBoxSize = {300, 200};
  crop.imageViewBoundsSize = {600, 400};
  // With b and c left alone the scale is 1.5, so the sound crop comes out 400 wide and 266.67
  // high. This proves that the formula is in use before the fallback is tested.
  crop.a = crop.d = 1.5;
  const cg::Size frame{1200, 800};
  const cg::Size cut = thumbs::editedCropSize(crop, frame);
  EXPECT_DOUBLE_EQ(cut.width, 300 * 1200 / (600 * 1.5));
  EXPECT_DOUBLE_EQ(cut.height, cut.width * 200 / 300);

  // Each row spoils one value and keeps the others usable, so each guard is tested alone. The
  // values lie on the limits themselves, which the strict comparisons reject.
  const struct {
    const char* name;
    VideoCrop crop;
  } degenerate[] = {{"box width 1", {{1, 200}, {600, 400}, 1, 0, 0, 1}},
                    {"box height 1", {{300, 1}, {600, 400}, 1, 0, 0, 1}},
                    {"bounds width 1", {{300, 200}, {1, 400}, 1, 0, 0, 1}},
                    {"scale 0.0001", {{300, 200}, {600, 400}, 0.0001, 0, 0, 1}}};
  for (const auto& c : degenerate) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(thumbs::editedCropSize(c.crop, frame), frame);
  }
}

// The largest centred rectangle with the target's proportions: 1080 * 86 / 110 = 844.36 wide, with
// (1920 - 844.36) / 2 = 537.82 left over on each side. A 2:1 target in a square cuts top and
// bottom instead, and equal proportions cut nothing.
TEST(LitePresetTest, AspectFillCutsTheCentre) {
  const cg::Rect r = aspectFillRect({0, 0, 1920, 1080}, {86, 110});
  EXPECT_NEAR(r.size.width, 844.3636, 1e-3);
  EXPECT_NEAR(r.origin.x, 537.818, 1e-3);
  EXPECT_EQ(r.size.height, 1080);
  const cg::Rect tall = aspectFillRect({0, 0, 100, 100}, {200, 100});
  EXPECT_EQ(tall.size.height, 50);
  EXPECT_EQ(tall.origin.y, 25);
  EXPECT_EQ(aspectFillRect({0, 0, 86, 110}, {86, 110}), (cg::Rect{0, 0, 86, 110}));
}

// The largest difference of two bitmaps of one size, in 8-bit steps.
int maxDifference(const cg::ImageRef& a, const cg::ImageRef& b) {
  EXPECT_EQ(a->width(), b->width());
  EXPECT_EQ(a->height(), b->height());
  int worst = 0;
  // Compares four bytes for each pixel, so the fourth channel counts as well, and stops at the
  // pixel width, so any padding at the end of a row is not compared.
  for (size_t y = 0; y < a->height(); ++y)
    for (size_t x = 0; x < a->width() * 4; ++x)
      worst = std::max(worst, std::abs(int(a->row(y)[x]) - int(b->row(y)[x])));
  return worst;
}

// Renders one edit by two routes, the still renderer and the video frame pipeline, and compares
// the bitmaps. Filter, basic adjustments, vignette and grain are all set, so a difference in any
// of them can show up.
TEST(LitePresetTest, AStillMatchesThePipelinesFrameOfTheSameEdit) {
  PresetParams params;
  params.selectedFilter = "FLM02";
  params.filterIntensity = 0.6f;
  params.brightness = 0.2f;
  params.contrast = 1.2f;
  params.vignette = 0.5f;
  params.grainAmount = 0.3f;
  const ci::Image source = ci::Image::fromCGImage(cg::test::gradient(48, 32));

  FrameSettings settings;
  settings.current = videoFilter(params.selectedFilter);
  settings.intensity = params.filterIntensity;
  auto holder = FilterHolder::make(settings);
  // The effects have to be configured on the holder before renderFrame, which reaches them through
  // the frame context. Both routes take their values from the same params.
  VideoEffectChain::configure(*holder, videoEffectValues(params), 0, VideoEffectChain::makeEffects());
  const FrameContext frame{holder, RenderContext::sharedContext(), std::nullopt,
                           std::make_shared<FrameRateState>(), std::nullopt};
  const ci::Image pipeline = renderFrame(source, av::Time(0, 600), frame);

  const LitePresetResult lite = applyLitePreset(params, source);
  EXPECT_FALSE(lite.lookFailed);
  const auto& context = RenderContext::sharedContext();
  // The lite look passes through an 8-bit bitmap: one step of rounding, two after the blend.
  EXPECT_LE(maxDifference(context->createCGImage(lite.image, source.extent()),
                          context->createCGImage(pipeline, source.extent())),
            2);
}

TEST(LitePresetTest, EffectsOfMovingFootageLeaveAStillAsItIs) {
  const ci::Image source = ci::Image::fromCGImage(cg::test::gradient(48, 32));
  PresetParams plain;
  // The baseline carries a contrast change, so the edit itself still runs and only the moving
  // effects are expected to add nothing.
  plain.contrast = 1.2f;
  const auto& context = RenderContext::sharedContext();
  const auto without =
      context->createCGImage(applyLitePreset(plain, source).image, source.extent());
  const struct {
    const char* name;
    int64_t display, archive;
  } cases[] = {{"VHS signal", 2, 0}, {"rainbow", 8, 0}, {"dust", 0, 1}, {"DV dropout", 0, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PresetParams params = plain;
    params.videoDisplayID = c.display;
    // Only the effect under test gets full intensity; the other kind stays at zero, so each case
    // switches on exactly one.
    params.videoDisplayIntensity = c.display ? 1.0f : 0.0f;
    params.videoArchiveID = c.archive;
    params.videoArchiveIntensity = c.archive ? 1.0f : 0.0f;
    const auto with =
        context->createCGImage(applyLitePreset(params, source).image, source.extent());
    // No tolerance here: both bitmaps come from the same route, so they must match byte for byte.
    EXPECT_EQ(maxDifference(with, without), 0);
  }
}

TEST(LitePresetTest, NoFilterSkipsTheLookAndACropMovesToTheOrigin) {
  PresetParams params;
  const ci::Image source = ci::Image::fromCGImage(cg::test::gradient(40, 20));
  // The cut starts at (10, 5) in the source, but the result's extent starts at (0, 0) with the
  // cut's size.
  const LitePresetResult out = applyLitePreset(params, source, cg::Rect(10, 5, 20, 10));
  EXPECT_FALSE(out.lookFailed);
  EXPECT_EQ(out.image.extent(), (cg::Rect{0, 0, 20, 10}));
}

class ThumbnailFileTest : public test::VideoStoreTest {
 protected:
  // No maximum size is set, so frames arrive at the clip's full size and the expected file sizes
  // follow from the clip and the crop alone.
  std::shared_ptr<av::AssetImageGenerator> generator(const fs::path& file) {
    auto g = av::AssetImageGenerator::make(av::Asset::make(fnd::URL::fileURL(file)));
    g->setAppliesPreferredTrackTransform(true);
    g->setRequestedTimeToleranceBefore(av::Time::zero());
    g->setRequestedTimeToleranceAfter(av::Time(600, 600));
    return g;
  }
  // The render runs on the calling thread and only posts its completion, so the main queue has to
  // be served afterwards for done to become true. An empty result means that the render reported
  // failure.
  std::optional<fs::path> await(const std::function<void(thumbs::FileCompletion)>& start) {
    bool done = false;
    std::optional<fs::path> out;
    start([&](std::optional<fs::path> file) { done = true, out = file; });
    EXPECT_TRUE(waitOnMain([&] { return done; }));
    return out;
  }
  // Repeated calls return the same folder, since creating a directory that exists is not an error.
  // Later thumbnails in one test therefore overwrite earlier ones.
  fs::path folder() {
    const fs::path f = root_ / "doc";
    fs::create_directories(f);
    return f;
  }
};

TEST_F(ThumbnailFileTest, PlainThumbnailsAreWrittenAtTheirOwnSizeOrNotAtAll) {
  av::test::ClipOptions portrait;
  portrait.width = 64;
  portrait.height = 32;
  // A quarter turn: (x, y) goes to (32 - y, x), so the stored 64 × 32 picture shows as 32 × 64.
  portrait.transform = {0, 1, -1, 0, 32, 0};
  const auto g = generator(clip("portrait.mov", portrait));
  // The negative time also covers the fallback to time zero.
  const auto file = await([&](auto done) { thumbs::render(*g, av::Time(-1, 1), folder(), done); });
  ASSERT_TRUE(file);
  EXPECT_EQ(file->filename(), "thumb.jpg");
  EXPECT_EQ(fileSize(*file), (cg::Size{32, 64}));  // upright

  // A folder that does not exist: the write fails, the line is logged, nothing is returned.
  fnd::LogCapture log;
  EXPECT_FALSE(await([&](auto done) { thumbs::render(*g, av::Time::zero(), root_ / "gone", done); }));
  bool logged = false;
  for (const auto& line : log.lines())
    logged |= line.starts_with("MirvokVideoThumbnailRenderer write failed: ");
  EXPECT_TRUE(logged);
}

TEST_F(ThumbnailFileTest, EditedThumbnailsApplyTheCropAndEdit) {
  const auto g = generator(clip("wide.mov", {.width = 96, .height = 64}));
  VideoCrop crop;
  // Half of the 200 wide view on a 96 wide frame is 48 pixels, and the box's 2:1 shape makes the
  // height 24.
  crop.cropBoxSize = {100, 50};
  crop.imageViewBoundsSize = {200, 133};
  PresetParams params;
  params.selectedFilter = "BW02";
  const auto file = await([&](auto done) {
    thumbs::renderEdited(*g, av::Time::zero(), crop, params, 96, folder(), done);
  });
  ASSERT_TRUE(file);
  // Read before the next render, which writes to the same path.
  EXPECT_EQ(fileSize(*file), (cg::Size{48, 24}));

  // Without a crop the whole frame is written.
  const auto whole = await([&](auto done) {
    thumbs::renderEdited(*g, av::Time::zero(), std::nullopt, PresetParams{}, 96, folder(), done);
  });
  ASSERT_TRUE(whole);
  EXPECT_EQ(fileSize(*whole), (cg::Size{96, 64}));
}

TEST_F(ThumbnailFileTest, AnUnreadableFileGivesNoFrame) {
  fs::create_directories(root_);
  fnd::writeAtomically(root_ / "corrupt.mov", std::string("no movie here"));
  bool done = false;
  // Starts with a value, so the check for no frame passes only if the completion has really
  // cleared it.
  std::optional<ci::Image> frame = ci::Image::empty();
  thumbs::extractFirstFrame(fnd::URL::fileURL(root_ / "corrupt.mov"), [&](auto f) {
    done = true, frame = f;
  });
  ASSERT_TRUE(waitOnMain([&] { return done; }));
  EXPECT_FALSE(frame);

  // Without this reset the next wait would end at once, on the flag of the first call.
  done = false;
  thumbs::extractFirstFrame(fnd::URL::fileURL(clip("big.mov", {.width = 640, .height = 320})),
                            [&](auto f) { done = true, frame = f; });
  ASSERT_TRUE(waitOnMain([&] { return done; }));
  ASSERT_TRUE(frame);
  // The 480 × 480 limit keeps the proportions: 640 × 320 is scaled by 0.75.
  EXPECT_EQ(frame->extent(), (cg::Rect{0, 0, 480, 240}));
}

}  // namespace
}  // namespace mirvok
