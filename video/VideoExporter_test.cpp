/*
 * Runs real exports of small generated clips and opens the resulting movies again to check codec,
 * size, frame count, colours, metadata and progress. The fixture's start launches an export and
 * collects its callbacks in a shared Outcome; run also turns the main loop until the completion
 * has arrived. Cancels, set-up failures, a refusing library and a full disk are checked for the
 * error case and for leaving no movie behind. A second fixture calls the library save alone, with
 * a manual clock for its retries. The library and the temporary folder are shared state, so the
 * tests compare counts taken before and after.
 */
#include "video/VideoExporter.h"

#include <gtest/gtest.h>

#include "platform/av/AssetImageGenerator.h"
#include "platform/av/AssetReader.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/TestImages.h"
#include "platform/photos/LibraryState.h"
#include "render/photo/RenderContext.h"
#include "render/video/FilterHolder.h"
#include "render/video/VideoEffectChain.h"
#include "render/video/VideoFramePipeline.h"
#include "video/testdata/VideoTestSupport.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;
using VideoExporter::Result;

// What the callbacks of one export or save have reported. It is held by shared pointer, so a
// callback that comes after a failed wait still has somewhere to write.
struct Outcome {
  bool done = false;
  std::optional<Result> result;
  std::vector<float> progress;
  // Counted rather than flagged, so that a second completion shows up.
  int completions = 0;
};

// Looks through two variants: the result must be an error, and that error the case T. No result
// yet, or a movie URL, gives false.
template <class T>
bool holds(const Outcome& o) {
  return o.result && std::holds_alternative<VideoExporter::ExportError>(*o.result) &&
         std::holds_alternative<T>(std::get<VideoExporter::ExportError>(*o.result));
}
std::optional<fs::path> movieOf(const Outcome& o) {
  if (!o.result || !std::holds_alternative<fnd::URL>(*o.result)) return std::nullopt;
  return fs::path(std::get<fnd::URL>(*o.result).path());
}

// Counts the samples as stored, without asking for a pixel format. The asset must have a video
// track, as the first is indexed directly.
int64_t frameCount(const av::AssetRef& asset) {
  auto reader = av::AssetReader::make(asset);
  auto output = av::AssetReaderTrackOutput::make(asset->tracksWithMediaType(av::MediaType::video)[0]);
  reader->addOutput(output);
  EXPECT_TRUE(reader->startReading());
  int64_t n = 0;
  while (output->copyNextSampleBuffer()) ++n;
  return n;
}

// Movies under the exporter's default name that are still in the temporary folder. Movies that a
// test names differently are not found here.
std::vector<fs::path> exportFiles() {
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(fnd::Container::tmp()))
    if (entry.path().filename().string().starts_with("mirvok-app-")) out.push_back(entry.path());
  return out;
}

class VideoExporterTest : public test::VideoStoreTest {
 protected:
  void SetUp() override {
    VideoStoreTest::SetUp();
    // With access already granted, an export reaches the library without having to ask. Tests
    // about refusal set another status themselves.
    ph::PhotoLibrary::setAuthorizationStatusForTesting(ph::AccessLevel::addOnly,
                                                       ph::AuthorizationStatus::authorized);
  }

  std::shared_ptr<Outcome> start(const fs::path& source, const FilterHolder& holder,
                                 double trimStart = 0, double trimEnd = 0,
                                 std::function<void(VideoExporter::Task&, float)> onProgress = nullptr) {
    auto outcome = std::make_shared<Outcome>();
    // The progress callback is built before exportVideo returns the task, so it captures a slot
    // that is filled afterwards.
    auto task = std::make_shared<std::shared_ptr<VideoExporter::Task>>();
    *task = VideoExporter::exportVideo(
        fnd::URL::fileURL(source), holder, trimStart, trimEnd,
        [outcome, task, onProgress](float f) {
          outcome->progress.push_back(f);
          // The first progress, 0, comes from inside exportVideo while the slot is still empty, so
          // onProgress is not called for it.
          if (onProgress && *task) onProgress(**task, f);
        },
        [outcome](const Result& r) {
          ++outcome->completions;
          outcome->done = true;
          outcome->result = r;
        });
    // Null when the set-up failed.
    tasks_.push_back(*task);
    return outcome;
  }
  std::shared_ptr<Outcome> run(const fs::path& source, const FilterHolder& holder,
                               double trimStart = 0, double trimEnd = 0,
                               std::function<void(VideoExporter::Task&, float)> onProgress = nullptr) {
    auto outcome = start(source, holder, trimStart, trimEnd, std::move(onProgress));
    // An export that failed in its set-up is done already, so the wait ends at once for it.
    EXPECT_TRUE(waitOnMain([&] { return outcome->done; }));
    // Lets blocks still queued on the main loop run, so that a late progress or a second
    // completion is in the Outcome before the test looks at it.
    fnd::RunLoop::main().runUntilIdle();
    return outcome;
  }
  size_t libraryCount() { return ph::PhotoLibrary::shared()->state().allAssets().size(); }

  std::shared_ptr<FilterHolder> plain_ = FilterHolder::make();
  std::vector<std::shared_ptr<VideoExporter::Task>> tasks_;
};

TEST_F(VideoExporterTest, EachFixtureBecomesAMovieInTheLibrary) {
  av::test::ClipOptions hevc;
  hevc.codec = av::kVideoCodecTypeHEVC;
  av::test::ClipOptions portrait;
  portrait.width = 64;
  portrait.height = 32;
  // Maps (x, y) to (32 - y, x), so the 64 × 32 picture is shown as 32 × 64. The export is expected
  // to store it that way round.
  portrait.transform = {0, 1, -1, 0, 32, 0};
  // The sources cover both sides of the codec choice, a rotated track and a track with sound; each
  // has 30 frames.
  const struct {
    const char* name;
    fs::path source;
    uint32_t codec;
    cg::Size size;
    int64_t frames;
    bool audio;
  } cases[] = {{"h264", clip("h264.mov"), av::kVideoCodecTypeH264, {64, 48}, 30, false},
               {"hevc", clip("hevc.mov", hevc), av::kVideoCodecTypeHEVC, {64, 48}, 30, false},
               {"rotated", clip("portrait.mov", portrait), av::kVideoCodecTypeH264, {32, 64}, 30, false},
               {"sound", clipWithSound("sound.mov", 1), av::kVideoCodecTypeH264, {160, 120}, 30, true}};
  // Each case must add exactly one asset; the check at the end of the loop counts this up.
  size_t added = libraryCount();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto outcome = run(c.source, *plain_);
    const auto movie = movieOf(*outcome);
    // Without a movie the result is either missing or an error, so the message can take the error
    // out of the variant.
    ASSERT_TRUE(movie) << (outcome->result ? VideoExporter::describe(
                                                 std::get<VideoExporter::ExportError>(*outcome->result))
                                           : "none");
    EXPECT_EQ(outcome->completions, 1);
    EXPECT_EQ(movie->extension(), ".mov");
    EXPECT_TRUE(movie->filename().string().starts_with("mirvok-app-"));
    // The save leaves the movie where it is, so it can still be opened after the library has taken
    // it.
    const auto asset = av::Asset::make(fnd::URL::fileURL(*movie));
    const auto video = asset->tracksWithMediaType(av::MediaType::video);
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0]->formatDescriptions().front().mediaSubType, c.codec);
    EXPECT_EQ(video[0]->naturalSize(), c.size);
    EXPECT_EQ(frameCount(asset), c.frames);
    EXPECT_EQ(asset->tracksWithMediaType(av::MediaType::audio).size(), c.audio ? 1u : 0u);
    // The exporter adds its description after the source's own items, so the search goes through
    // every format and item.
    bool described = false;
    for (const auto& format : asset->availableMetadataFormats())
      for (const auto& item : asset->metadataForFormat(format))
        described |= item.identifier() == av::kMetadataIdentifierQuickTimeMetadataDescription &&
                     item.value == "Edited with Mirvok app";
    EXPECT_TRUE(described);
    // Must hold before front() and back() are used on the list.
    ASSERT_FALSE(outcome->progress.empty());
    EXPECT_EQ(outcome->progress.front(), 0.0f);
    EXPECT_EQ(outcome->progress.back(), 1.0f);
    // Fractions from the pump and the final 1 arrive on one queue, so they may repeat but not go
    // back.
    EXPECT_TRUE(std::is_sorted(outcome->progress.begin(), outcome->progress.end()));
    EXPECT_EQ(libraryCount(), ++added);
  }
}

TEST_F(VideoExporterTest, MoviesComeOutAtTheSizeTheirPicturesShow) {
  // Non-square pixels: 64 × 48 coded, each pixel half as wide again.
  const fs::path wide = root_ / "sar.mov";
  // ffmpeg writes straight into this folder, so it has to exist first.
  fs::create_directories(root_);
  ASSERT_TRUE(
      av::test::ffmpeg("-f lavfi -i color=c=0x60a040:size=64x48:rate=30:duration=0.5 "
                       "-vf setsar=3/2 -c:v libx264 -pix_fmt yuv420p \"" +
                       wide.string() + "\""));
  // 4:3 pixels whose display width, 426.67, is no whole even number.
  const fs::path odd = root_ / "sar-odd.mov";
  ASSERT_TRUE(
      av::test::ffmpeg("-f lavfi -i color=c=0x60a040:size=320x240:rate=30:duration=0.5 "
                       "-vf setsar=4/3 -c:v libx264 -pix_fmt yuv420p \"" +
                       odd.string() + "\""));
  // Turned once in the cropper, the whole picture kept.
  auto turned = FilterHolder::make();
  turned->update([](FrameSettings& f) {
    VideoCrop crop;
    // The box fills the whole view, so nothing is cut away. Its ratio, 219.375 / 292.5 = 0.75, is
    // that of the turned picture, 48 / 64.
    crop.cropBoxSize = crop.imageViewBoundsSize = {219.375, 292.5};
    crop.imageOrientationRawValue = 2;
    f.crop = crop;
    f.cropSourcePixelSize = cg::Size{64, 48};
  });
  // The pixel shape is resolved into the size: 64 × 3/2 = 96. For the odd one 320 × 4/3 = 426.67,
  // which roundedDimension would make 427, so the composition itself must already ask for the even
  // 426.
  const struct {
    const char* name;
    fs::path source;
    std::shared_ptr<FilterHolder> holder;
    cg::Size size;
  } cases[] = {
      {"non-square pixels", wide, plain_, {96, 48}},
      {"non-square pixels, an odd display width", odd, plain_, {426, 240}},
      {"a width that is no multiple of 8",
       clip("w180.mov", {.width = 180, .height = 320}),
       plain_,
       {180, 320}},
      {"turned by the crop", clip("landscape.mov"), turned, {48, 64}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto movie = movieOf(*run(c.source, *c.holder));
    ASSERT_TRUE(movie);
    const auto asset = av::Asset::make(fnd::URL::fileURL(*movie));
    const auto video = asset->tracksWithMediaType(av::MediaType::video);
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0]->naturalSize(), c.size);
    // Stored and shown size must agree, so the movie has square pixels and needs no scaling by a
    // player.
    EXPECT_EQ(video[0]->formatDescriptions().front().dimensions, c.size);
    // Every column of a frame holds the picture: none is left black.
    EXPECT_EQ(av::test::blackColumns(asset, av::Time(1, 10)), 0);
  }
}

TEST_F(VideoExporterTest, TheTrimIsRespectedAndAnEmptyRangeExportsTheWhole) {
  // At 30 frames a second this lasts two seconds.
  const fs::path source = clip("long.mov", {.frames = 60});
  const auto trimmed = run(source, *plain_, 0.5, 1.0);
  ASSERT_TRUE(movieOf(*trimmed));
  const auto asset = av::Asset::make(fnd::URL::fileURL(*movieOf(*trimmed)));
  // Half a second holds 15 frames, numbers 15 to 29 of the source; the one at 1.0 lies outside, as
  // the end of the range is exclusive.
  EXPECT_EQ(frameCount(asset), 15);
  // Also shows that the movie starts at zero and not at 0.5. The tolerance is one and a half
  // frames.
  EXPECT_NEAR(asset->duration().seconds(), 0.5, 0.05);

  // Start equals end, so the range is ignored, its start included, and all 60 frames come out.
  const auto whole = run(source, *plain_, 1.0, 1.0);
  ASSERT_TRUE(movieOf(*whole));
  EXPECT_EQ(frameCount(av::Asset::make(fnd::URL::fileURL(*movieOf(*whole)))), 60);
}

// The mean colour of a picture, and how far apart two pictures are on average per channel.
std::array<double, 3> meanColour(const cg::Image& image) {
  // Averages the first three channels of pixelAt; a fourth would not be counted. The picture must
  // not be empty, as the sum is divided by its pixel count.
  std::array<double, 3> sum{};
  for (size_t y = 0; y < image.height(); ++y)
    for (size_t x = 0; x < image.width(); ++x) {
      const auto p = cg::test::pixelAt(image, x, y);
      for (int c = 0; c < 3; ++c) sum[c] += p[c];
    }
  for (double& v : sum) v /= double(image.width() * image.height());
  return sum;
}
// Reads `b` at the coordinates of `a`, so both pictures need the same size.
double meanDifference(const cg::Image& a, const cg::Image& b) {
  double sum = 0;
  for (size_t y = 0; y < a.height(); ++y)
    for (size_t x = 0; x < a.width(); ++x) {
      const auto p = cg::test::pixelAt(a, x, y), q = cg::test::pixelAt(b, x, y);
      for (int c = 0; c < 3; ++c) sum += std::abs(p[c] - q[c]);
    }
  // Divided by pixels times three channels, which puts the result on the same scale as a single
  // channel.
  return sum / double(a.width() * a.height() * 3);
}

TEST_F(VideoExporterTest, EachFrameOfTheMovieIsItsEditedFrameInOrder) {
  // Each frame of the numbered clip is a colour of its own; the look and the moving grain over it.
  const fs::path source = clip("numbered.mov");
  // The reference pictures are rendered from this holder, the movie from the exporter's copy of
  // it. They can only agree if the copy keeps the look and the effect values.
  auto holder = FilterHolder::make();
  holder->update([](FrameSettings& s) { s.current = videoFilter("FLM05"); });
  VideoEffectValues values;
  values.grainAmount = 0.5f;
  VideoEffectChain::configure(*holder, values, 0, VideoEffectChain::makeEffects());
  const auto outcome = run(source, *holder);
  ASSERT_TRUE(movieOf(*outcome));

  const auto sourceAsset = av::Asset::make(fnd::URL::fileURL(source));
  auto generator = av::AssetImageGenerator::make(sourceAsset);
  // No tolerance on either side: a neighbouring frame must not stand in for the one asked for.
  generator->setRequestedTimeToleranceBefore(av::Time::zero());
  generator->setRequestedTimeToleranceAfter(av::Time::zero());
  generator->setVideoComposition(
      makeVideoComposition(sourceAsset, holder, RenderContext::videoContext()));
  const auto movie = av::Asset::make(fnd::URL::fileURL(*movieOf(*outcome)));
  auto reader = av::AssetReader::make(movie);
  // A pixel format makes the output decode, so that each sample carries a picture to compare.
  auto output = av::AssetReaderTrackOutput::make(
      movie->tracksWithMediaType(av::MediaType::video)[0], cg::PixelBuffer::Format::BGRA32);
  reader->addOutput(output);
  ASSERT_TRUE(reader->startReading());
  int frame = 0;
  // The counter is also the frame's place in time: frame 15 is compared with the edit at 15/30 =
  // 0.5 s. A dropped or doubled frame therefore shifts all that follow.
  for (av::SampleBufferRef sample; (sample = output->copyNextSampleBuffer()); ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_TRUE(sample->imageBuffer());
    const cg::ImageRef exported = sample->imageBuffer()->shareImage();
    const cg::ImageRef edited = generator->copyCGImage(av::Time(frame, 30));
    ASSERT_TRUE(edited);
    ASSERT_EQ(exported->width(), edited->width());
    // Within what the encoder loses; the neighbouring frames are a colour step or more away.
    const auto a = meanColour(*exported), b = meanColour(*edited);
    // The mean finds a wrong frame or colour shift; the difference per pixel below finds a wrong
    // pattern whose mean happens to fit.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[c], b[c], 0.01) << "channel " << c;
    EXPECT_LT(meanDifference(*exported, *edited), 0.03);
  }
  // Without this a movie with too few frames, or none, would pass the loop.
  EXPECT_EQ(frame, 30);
}

TEST_F(VideoExporterTest, TheHolderOfThePreviewIsNeverChanged) {
  // Both fields set here are ones that the export resets in its own copy, so a change made to the
  // original would show.
  FrameSettings settings;
  settings.previewRenderSize = cg::Size{32, 24};
  settings.pinnedFrameSeed = 7;
  auto holder = FilterHolder::make(settings);
  VideoEffectChain::configure(*holder, {}, 0, VideoEffectChain::makeEffects());
  const auto before = holder->snapshot();
  const auto outcome = run(clip("h264.mov"), *holder);
  ASSERT_TRUE(movieOf(*outcome));
  EXPECT_EQ(holder->snapshot(), before);
  // Full resolution, whatever the preview's size.
  const auto asset = av::Asset::make(fnd::URL::fileURL(*movieOf(*outcome)));
  // The source's size, not the 32 × 24 set for the preview.
  EXPECT_EQ(asset->tracksWithMediaType(av::MediaType::video)[0]->naturalSize(), (cg::Size{64, 48}));
}

TEST_F(VideoExporterTest, ACancelMidWayLeavesNoFileAndNothingInTheLibrary) {
  const size_t before = libraryCount();
  const auto outcome = run(clip("long.mov", {.frames = 60}), *plain_, 0, 0,
                           [](VideoExporter::Task& task, float f) {
                             // The first frame lies at time zero and reports 0, so the cancel
                             // comes with a later one. It does not matter how far the pump has got
                             // by then, since the flag is read again at each later step up to the
                             // library save.
                             if (f > 0) task.cancel();
                           });
  EXPECT_TRUE(holds<VideoExporter::Cancelled>(*outcome));
  EXPECT_EQ(outcome->completions, 1);
  EXPECT_TRUE(exportFiles().empty());
  EXPECT_EQ(libraryCount(), before);
}

TEST_F(VideoExporterTest, ACancelAfterTheWriterFinishedStillCancels) {
  const size_t before = libraryCount();
  // The last of the 30 frames reports 29/30, about 0.97, so 1 can only come from finishWriting.
  const auto outcome = run(clip("h264.mov"), *plain_, 0, 0, [](VideoExporter::Task& task, float f) {
    // Progress 1 comes once the writer has finished, before the library save.
    if (f >= 1.0f) task.cancel();
  });
  EXPECT_TRUE(holds<VideoExporter::Cancelled>(*outcome));
  EXPECT_EQ(outcome->completions, 1);
  EXPECT_TRUE(exportFiles().empty());
  EXPECT_EQ(libraryCount(), before);
}

TEST_F(VideoExporterTest, SetUpFailuresAnswerAtOnce) {
  fs::create_directories(root_);
  fnd::writeAtomically(root_ / "corrupt.mov", std::string("not a movie"));
  const fs::path audioOnly = root_ / "tone.m4a";
  ASSERT_TRUE(av::test::ffmpeg("-f lavfi -i sine=frequency=440:duration=0.5 -c:a aac \"" +
                               audioOnly.string() + "\""));

  // All three end in the same place: an unreadable, a soundtrack-only and a missing source each
  // give no video track.
  for (const fs::path& source : {root_ / "corrupt.mov", audioOnly, root_ / "missing.mov"}) {
    SCOPED_TRACE(source.filename());
    std::optional<Result> got;
    // The completion may capture a local by reference here, because it runs before exportVideo
    // returns. No turn of the main loop is needed before `got` is read.
    const auto task = VideoExporter::exportVideo(fnd::URL::fileURL(source), *plain_, 0, 0,
                                                 [](float) {}, [&](const Result& r) { got = r; });
    EXPECT_EQ(task, nullptr);
    ASSERT_TRUE(got);
    EXPECT_TRUE(std::holds_alternative<VideoExporter::SessionInitFailed>(
        std::get<VideoExporter::ExportError>(*got)));
  }

  // A movie that cannot be created names the writer.
  std::optional<Result> got;
  // The folder does not exist, so making the writer throws. The filters' preparation has already
  // been started by then, and the failure waits for it.
  EXPECT_EQ(VideoExporter::exportVideo(fnd::URL::fileURL(clip("h264.mov")), *plain_, 0, 0,
                                       root_ / "no-such-folder" / "out.mov", [](float) {},
                                       [&](const Result& r) { got = r; }),
            nullptr);
  ASSERT_TRUE(got);
  const auto& error = std::get<VideoExporter::ExportError>(*got);
  ASSERT_TRUE(std::holds_alternative<VideoExporter::ExportFailed>(error));
  EXPECT_TRUE(std::get<VideoExporter::ExportFailed>(error).text.starts_with("writer init: "));
}

// A movie none of whose frames can be read exports to none, with the cause, instead of a movie
// without frames that the library refuses.
TEST_F(VideoExporterTest, AMovieWithoutReadableFramesIsRefusedNamingTheCause) {
  const fs::path lying = clip("lying.mov");
  // Its sample table claims 2^31 samples of 100 bytes.
  ASSERT_TRUE(av::test::patchHeader(lying.string(), "stsz", 8, 100));
  ASSERT_TRUE(av::test::patchHeader(lying.string(), "stsz", 12, 0x80000000u));
  // The two cases fail at different points. The unplayable track is refused during the set-up,
  // before any reader is made. The trim from 5 to 6 on a one-second clip starts normally, but the
  // pump gets no sample and finish finds framesWritten at 0.
  const struct {
    const char* name;
    fs::path source;
    double trimStart, trimEnd;
    const char* cause;
  } cases[] = {
      {"a lying sample table", lying, 0, 0,
       "the video track is unplayable: its sample table locates none of the 30 samples it claims"},
      {"a trim past the end", clip("h264.mov"), 5, 6, "reader: no frame of the video could be read"},
  };
  const size_t before = libraryCount();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto outcome = run(c.source, *plain_, c.trimStart, c.trimEnd);
    ASSERT_TRUE(holds<VideoExporter::ExportFailed>(*outcome));
    EXPECT_EQ(VideoExporter::describe(std::get<VideoExporter::ExportError>(*outcome->result)),
              std::string("exportFailed: ") + c.cause);
    EXPECT_EQ(outcome->completions, 1);
    EXPECT_EQ(libraryCount(), before);
    // Comparing with an empty list rather than testing empty() prints the names of any files left
    // over.
    EXPECT_EQ(exportFiles(), std::vector<fs::path>{});
  }
}

TEST_F(VideoExporterTest, AMovieTheLibraryRefusesOrFailsToTakeLeavesNoFile) {
  const fs::path source = clip("h264.mov");
  const struct {
    const char* name;
    ph::AuthorizationStatus status;
    std::optional<ph::PhotoLibrary::Failure> failure;
  } cases[] = {{"access refused", ph::AuthorizationStatus::denied, std::nullopt},
               {"the save fails", ph::AuthorizationStatus::authorized,
                ph::PhotoLibrary::Failure::notEnoughSpace}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both levels get the same status, so the outcome does not depend on which of them is asked.
    for (auto level : {ph::AccessLevel::addOnly, ph::AccessLevel::readWrite})
      ph::PhotoLibrary::setAuthorizationStatusForTesting(level, c.status);
    if (c.failure) ph::PhotoLibrary::shared()->injectFailureForTesting(*c.failure);
    const size_t before = libraryCount();
    const auto outcome = run(source, *plain_);
    EXPECT_FALSE(movieOf(*outcome));
    // Either library error is accepted for both cases, as this test is about the movie being
    // removed. VideoLibrarySaveTest checks which error belongs to which cause.
    EXPECT_TRUE(holds<VideoExporter::PhotosAuthDenied>(*outcome) ||
                holds<VideoExporter::PhotosSaveFailed>(*outcome));
    // The removal is the exporter's own doing, in the completion it hands to the save; the save
    // itself leaves the movie alone.
    EXPECT_TRUE(exportFiles().empty());
    EXPECT_EQ(libraryCount(), before);
  }
}

TEST_F(VideoExporterTest, AFullDiskGivesDiskFullAndNoFile) {
  // The overload with a path is used because the link below can only be laid if the movie's name
  // is known beforehand.
  const fs::path movie = root_ / "full.mov";
  fs::create_directories(root_);
  // The writer's partial file leads to a device that is always full.
  fs::create_symlink("/dev/full", root_ / ".full.mov.partial");
  auto outcome = std::make_shared<Outcome>();
  const auto task = VideoExporter::exportVideo(
      fnd::URL::fileURL(clip("h264.mov")), *plain_, 0, 0, movie, [](float) {},
      [outcome](const Result& r) {
        outcome->done = true;
        outcome->result = r;
      });
  ASSERT_TRUE(waitOnMain([&] { return outcome->done; }));
  // The failed write has to be recognised as a full disk on its way through the writer's error,
  // and not end as a general ExportFailed.
  ASSERT_TRUE(holds<VideoExporter::DiskFull>(*outcome))
      << VideoExporter::describe(std::get<VideoExporter::ExportError>(*outcome->result));
  EXPECT_FALSE(std::get<VideoExporter::DiskFull>(std::get<VideoExporter::ExportError>(*outcome->result))
                   .text.empty());
  EXPECT_FALSE(fs::exists(movie));
}

// Covers the whole way from an ExportError through CasedError to the event's fields.
TEST(VideoExportErrorsTest, EachErrorNamesItsCaseToTheExportErrorEvent) {
  using namespace VideoExporter;
  const auto library = std::make_shared<fnd::Error>("PHPhotosErrorDomain", 3305, "Not saved.");
  // Cases with a text of their own report it. PhotosSaveFailed reports the message, code and
  // domain of the wrapped error, and the cases with neither repeat their name as the message.
  const struct {
    const char* name;
    ExportError error;
    AnalyticsFields expected;
  } cases[] = {
      {"exportFailed",
       ExportFailed{"writer: stopped"},
       {{"error_case", "exportFailed"}, {"error_message", "writer: stopped"}}},
      {"diskFull",
       DiskFull{"no space left"},
       {{"error_case", "diskFull"}, {"error_message", "no space left"}}},
      {"photosSaveFailed",
       PhotosSaveFailed{library},
       {{"error_case", "photosSaveFailed"},
        {"error_message", "Not saved."},
        {"error_code", 3305},
        {"error_domain", "PHPhotosErrorDomain"}}},
      {"sessionInitFailed",
       SessionInitFailed{},
       {{"error_case", "sessionInitFailed"}, {"error_message", "sessionInitFailed"}}},
      {"photosAuthDenied",
       PhotosAuthDenied{},
       {{"error_case", "photosAuthDenied"}, {"error_message", "photosAuthDenied"}}},
      {"cancelled", Cancelled{}, {{"error_case", "cancelled"}, {"error_message", "cancelled"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(videoExportErrorParameters(CasedError(c.error)), c.expected);
  }
}

TEST(VideoExportErrorsTest, OutOfSpaceIsFoundDownTheChainOrInTheText) {
  // The match lies two levels down: neither the outer error nor `middle` has a matching code, and
  // the texts say nothing of space.
  auto posix = std::make_shared<fnd::Error>(fnd::kPOSIXErrorDomain, 28, "No space left on device");
  auto middle = std::make_shared<fnd::Error>("Other", 1, "wrapped", posix);
  const fnd::Error twoDown("AVFoundationErrorDomain", -11800, "failed", middle);
  EXPECT_TRUE(VideoExporter::isDiskFull(twoDown));

  // The rows with a matching code carry the text \"x\" and the text rows an unknown domain, so
  // each row can pass for one reason only.
  const struct {
    const char* name;
    fnd::Error error;
    bool full;
  } cases[] = {
      {"AV disk full", fnd::Error(av::kAVFoundationErrorDomain, -11807, "x"), true},
      {"Cocoa 640", fnd::Error(fnd::kCocoaErrorDomain, 640, "x"), true},
      {"POSIX 28", fnd::Error(fnd::kPOSIXErrorDomain, 28, "x"), true},
      {"other code", fnd::Error(fnd::kPOSIXErrorDomain, 13, "Permission denied"), false},
      {"text", fnd::Error("X", 1, "The volume is Out Of Space now"), true},
      {"text disk full", fnd::Error("X", 1, "DISK FULL"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VideoExporter::isDiskFull(c.error), c.full);
  }
  // The text test looks at the outer error only.
  auto inner = std::make_shared<fnd::Error>("X", 1, "out of space");
  // The walk down the chain compares domains and codes, so the text of `inner` is not read and
  // \"failed\" decides.
  EXPECT_FALSE(VideoExporter::isDiskFull(fnd::Error("Y", 2, "failed", inner)));
}

// The library save.

class VideoLibrarySaveTest : public VideoExporterTest {
 protected:
  // Copies the clip on the first call and returns the same file as long as it exists.
  fs::path movie() {
    const fs::path file = fnd::Container::tmp() / "mirvok-app-test.mov";
    if (!fs::exists(file)) fs::copy_file(clip("h264.mov"), file);
    return file;
  }
  // Only starts the save; the caller has to turn the main loop until `done` is set.
  std::shared_ptr<Outcome> save(const fs::path& file) {
    auto outcome = std::make_shared<Outcome>();
    VideoExporter::saveToPhotoLibrary(fnd::URL::fileURL(file), [outcome](const Result& r) {
      ++outcome->completions;
      outcome->done = true;
      outcome->result = r;
    });
    return outcome;
  }
};

TEST_F(VideoLibrarySaveTest, AccessStates) {
  using S = ph::AuthorizationStatus;
  // Where the status is already decided, `answer` is the opposite of it. A save that asked again
  // without need would therefore end the wrong way and be noticed.
  const struct {
    const char* name;
    S status;
    S answer;
    bool saved;
  } cases[] = {{"authorized", S::authorized, S::denied, true},
               {"limited", S::limited, S::denied, true},
               {"denied", S::denied, S::authorized, false},
               {"restricted", S::restricted, S::authorized, false},
               {"first answer allows", S::notDetermined, S::authorized, true},
               {"first answer refuses", S::notDetermined, S::denied, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto level : {ph::AccessLevel::addOnly, ph::AccessLevel::readWrite})
      ph::PhotoLibrary::setAuthorizationStatusForTesting(level, c.status);
    ph::PhotoLibrary::setAuthorizationAnswerForTesting(c.answer);
    const auto outcome = save(movie());
    ASSERT_TRUE(waitOnMain([&] { return outcome->done; }));
    EXPECT_EQ(movieOf(*outcome).has_value(), c.saved);
    if (!c.saved) {
      EXPECT_TRUE(holds<VideoExporter::PhotosAuthDenied>(*outcome));
    }
    EXPECT_TRUE(fs::exists(movie()));  // the save never deletes the movie
  }
}

// The two cases are told apart by their text, since both end as ExportFailed.
TEST_F(VideoLibrarySaveTest, MissingAndEmptyMoviesAreReportedBeforeTheLibrary) {
  const auto missing = save(fnd::Container::tmp() / "gone.mov");
  ASSERT_TRUE(waitOnMain([&] { return missing->done; }));
  ASSERT_TRUE(holds<VideoExporter::ExportFailed>(*missing));
  EXPECT_EQ(std::get<VideoExporter::ExportFailed>(std::get<VideoExporter::ExportError>(*missing->result)).text,
            "export file missing before Photos save");

  const fs::path empty = fnd::Container::tmp() / "empty.mov";
  fnd::writeAtomically(empty, std::string());
  const auto outcome = save(empty);
  ASSERT_TRUE(waitOnMain([&] { return outcome->done; }));
  EXPECT_EQ(std::get<VideoExporter::ExportFailed>(std::get<VideoExporter::ExportError>(*outcome->result)).text,
            "export file is empty");
}

TEST_F(VideoLibrarySaveTest, FailuresThatAreNotPassingEndAtOnce) {
  // A failure for lack of space is not one that passes, so no retry is expected, and no manual
  // clock is needed here.
  ph::PhotoLibrary::shared()->injectFailureForTesting(ph::PhotoLibrary::Failure::notEnoughSpace);
  const auto outcome = save(movie());
  ASSERT_TRUE(waitOnMain([&] { return outcome->done; }));
  // An error from the library stays wrapped as PhotosSaveFailed even when it is about space;
  // DiskFull is for the reading and writing of the movie.
  ASSERT_TRUE(holds<VideoExporter::PhotosSaveFailed>(*outcome));
  const auto& error =
      std::get<VideoExporter::PhotosSaveFailed>(std::get<VideoExporter::ExportError>(*outcome->result)).error;
  EXPECT_EQ(error->code(), int64_t(ph::PhotosErrorCode::notEnoughSpace));
}

// The library's failed changes so far, from its log.
size_t failedChanges(const fnd::LogCapture& log) {
  // The retry test uses this count to know that an attempt has ended. The capture must therefore
  // be in place before the save starts.
  size_t n = 0;
  for (const auto& r : log.records()) n += r.message.starts_with("change failed") ? 1 : 0;
  return n;
}

TEST_F(VideoLibrarySaveTest, PassingFailuresAreRetriedOnTheClock) {
  using F = ph::PhotoLibrary::Failure;
  const struct {
    const char* name;
    F failure;
    int failures;  // 3: every attempt fails
  } cases[] = {{"interrupted once", F::operationInterrupted, 1},
               {"invalid twice", F::invalid, 2},
               {"interrupted three times", F::operationInterrupted, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Retries come due only when the test moves this clock, so the delays can be checked without
    // waiting for them.
    auto clock = fnd::ManualClock::make();
    fnd::ScopedClock scoped(clock);
    fnd::LogCapture log;
    const size_t before = libraryCount();
    // Prepares the failure of the first attempt; later ones are injected in the loop, one for each
    // attempt that is to fail.
    ph::PhotoLibrary::shared()->injectFailureForTesting(c.failure);
    const auto outcome = save(movie());
    const double delays[] = {0.5, 1.0};
    // At most two rounds, one for each delay. With two failures, round 1 injects the second one
    // and advances 0.5 s, and round 2 injects nothing and advances 1 s, so the third attempt
    // succeeds. A third failure ends the save, with no delay after it.
    for (int n = 1; n <= c.failures && n < 3; ++n) {
      // Attempt n − 1 has failed and its retry is scheduled once the library is done with it.
      ASSERT_TRUE(waitOnMain([&] { return failedChanges(log) == size_t(n); }));
      ph::PhotoLibrary::shared()->rescan();
      // Has to be set before the clock moves, as the next attempt may start as soon as its time
      // has come.
      if (n < c.failures) ph::PhotoLibrary::shared()->injectFailureForTesting(c.failure);
      // Stops just short of the delay, at 0.49 s in the first round, where the save must not be
      // done yet; the last 0.01 s sets off the retry.
      clock->advance(delays[n - 1] - 0.01);
      if (n == 1) {
        EXPECT_FALSE(outcome->done);
      }
      clock->advance(0.01);
    }
    ASSERT_TRUE(waitOnMain([&] { return outcome->done; }));
    EXPECT_EQ(outcome->completions, 1);
    if (c.failures < 3) {
      EXPECT_TRUE(movieOf(*outcome));
      EXPECT_EQ(libraryCount(), before + 1);
    } else {
      ASSERT_TRUE(holds<VideoExporter::PhotosSaveFailed>(*outcome));
      EXPECT_EQ(std::get<VideoExporter::PhotosSaveFailed>(std::get<VideoExporter::ExportError>(*outcome->result))
                    .error->code(),
                int64_t(ph::PhotosErrorCode::operationInterrupted));
      // The first attempt and its two retries, and no more.
      EXPECT_EQ(failedChanges(log), 3u);
      EXPECT_EQ(libraryCount(), before);
    }
  }
}

TEST_F(VideoLibrarySaveTest, TheCreationDateFollowsTheSetting) {
  av::test::ClipOptions dated;
  av::MetadataItem item;
  item.setIdentifier("mdta/com.apple.quicktime.creationdate");
  item.value = "2023-05-01T10:20:30+02:00";
  item.commonKey = av::kMetadataCommonKeyCreationDate;
  dated.metadata = {item};
  const fs::path source = clip("dated.mov", dated);
  // The same dated movie is saved with the setting off and then on, so only the setting can make
  // the difference.
  for (bool preserve : {false, true}) {
    SCOPED_TRACE(preserve);
    fnd::UserDefaults::standard()->set("preserveDateCaptured", preserve);
    // Each round needs a name of its own, because copy_file fails when the target exists.
    const fs::path file = fnd::Container::tmp() / (preserve ? "kept.mov" : "now.mov");
    fs::copy_file(source, file);
    const double start = fnd::Date::now().timeIntervalSinceReferenceDate();
    // The new asset is found as the one whose identifier is not in this list.
    const auto before = ph::PhotoLibrary::shared()->state().allAssets();
    const auto outcome = save(file);
    ASSERT_TRUE(waitOnMain([&] { return outcome->done; }));
    ASSERT_TRUE(movieOf(*outcome));
    std::optional<fnd::Date> date;
    for (const auto& r : ph::PhotoLibrary::shared()->state().allAssets())
      if (std::none_of(before.begin(), before.end(),
                       [&](const auto& b) { return b.localIdentifier == r.localIdentifier; }))
        date = r.creationDate;
    ASSERT_TRUE(date);
    // With the setting on, the date must be more than a day (86400 s) before the save, as the one
    // from 2023 is. With it off, it must be the time of the save, with one second allowed for
    // rounding.
    if (preserve) EXPECT_LT(date->timeIntervalSinceReferenceDate(), start - 86400);
    else EXPECT_GE(date->timeIntervalSinceReferenceDate(), start - 1);
  }
}

}  // namespace
}  // namespace mirvok
