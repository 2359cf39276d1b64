/*
 * Drives movies through a reader, a video composition and a writer, then opens the written files
 * again to check times, colours, data rate and audio bytes. Most end-to-end tests go through
 * transcode(), which pumps video and audio on separate queues and reports the frame times, the
 * final status and the first error found. The remaining tests use the reader or the writer by
 * itself, for composed pixel formats, refused targets, a full disk, bad frames and thread counts.
 * The order is the same wherever a movie is written: add inputs, start writing, start the session,
 * append, mark finished, then finish or cancel. Tests of failed writes list the whole folder or
 * look for the target, since such a write must leave nothing behind.
 */
#include "platform/av/AssetWriter.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>

#include <gtest/gtest.h>

#include "platform/av/AssetReader.h"
#include "platform/av/TestClips.h"
#include "platform/av/internal/Codec.h"
#include "platform/av/internal/FFmpeg.h"
#include "platform/av/internal/VideoDecoder.h"
#include "platform/graphics/YuvConversion.h"
#include "platform/foundation/testdata/Waiting.h"

namespace av {
namespace {

// A writer of `path` with one video input of w × h, not started.
struct VideoWriter {
  std::shared_ptr<AssetWriter> writer;
  std::shared_ptr<AssetWriterInput> input;
};
// The input is added here because inputs must be in place before startWriting(). No bit rate is
// set, so the encoder chooses it. Pictures appended later must be exactly w × h, or the write
// fails.
VideoWriter videoWriter(const std::string& path, int w, int h) {
  VideoWriter v{AssetWriter::make(fnd::URL::fileURL(path), kFileTypeQuickTimeMovie), nullptr};
  VideoSettings s;
  s.width = w, s.height = h;
  v.input = AssetWriterInput::make(MediaType::video, s);
  v.writer->addInput(v.input);
  return v;
}

// Returns the packets one by one rather than joined, so a comparison also catches packets split or
// merged differently. An asset without an audio track makes at(0) throw.
std::vector<std::vector<uint8_t>> audioPackets(const AssetRef& asset, const TimeRange& range) {
  auto reader = AssetReader::make(asset);
  reader->setTimeRange(range);
  auto out = AssetReaderTrackOutput::make(asset->tracksWithMediaType(MediaType::audio).at(0));
  reader->addOutput(out);
  EXPECT_TRUE(reader->startReading());
  std::vector<std::vector<uint8_t>> packets;
  while (SampleBufferRef s = out->copyNextSampleBuffer()) packets.push_back(s->data());
  EXPECT_EQ(reader->status(), AssetReader::Status::completed);
  return packets;
}

// What one run leaves behind. videoTimes holds the source times of the frames that append()
// accepted, in order, so its size is the number of frames written.
struct Transcode {
  std::vector<Time> videoTimes;
  AssetWriter::Status status = AssetWriter::Status::unknown;
  ErrorRef error;
};

// Reads a range through a composition and writes it with its audio, pumped as the writer asks.
Transcode transcode(const AssetRef& asset, const std::string& outPath, const TimeRange& range,
                    int64_t bitRate, VideoComposition::FilteringHandler handler,
                    int cancelAfter = -1,
                    cg::PixelBuffer::Format format = cg::PixelBuffer::Format::BGRA32) {
  Transcode result;
  auto reader = AssetReader::make(asset);
  reader->setTimeRange(range);
  auto videoTrack = asset->tracksWithMediaType(MediaType::video).at(0);
  auto audioTrack = asset->tracksWithMediaType(MediaType::audio).at(0);
  auto videoOut = AssetReaderVideoCompositionOutput::make({videoTrack}, format);
  // The handler is moved from here and must not be used further down.
  videoOut->setVideoComposition(VideoComposition::makeWithAsset(asset, std::move(handler)));
  reader->addOutput(videoOut);
  auto audioOut = AssetReaderTrackOutput::make(audioTrack);
  reader->addOutput(audioOut);

  auto writer = AssetWriter::make(fnd::URL::fileURL(outPath), kFileTypeQuickTimeMovie);
  VideoSettings settings;
  settings.width = int(videoTrack->naturalSize().width);
  settings.height = int(videoTrack->naturalSize().height);
  settings.averageBitRate = bitRate;
  settings.expectedSourceFrameRate = 30;
  // One BT.709 constant serves all three colour tags; the range test reads them back from the
  // written track.
  settings.colorPrimaries = settings.transferFunction = settings.yCbCrMatrix = kVideoColorITU_R_709_2;
  auto videoIn = AssetWriterInput::make(MediaType::video, settings);
  // No settings means the audio is copied as stored, so the writer needs the source track's format
  // description to describe the samples.
  auto audioIn = AssetWriterInput::make(MediaType::audio, std::nullopt,
                                        audioTrack->formatDescriptions().at(0));
  EXPECT_TRUE(writer->canAddInput(videoIn));
  EXPECT_TRUE(writer->canAddInput(audioIn));
  writer->addInput(videoIn);
  writer->addInput(audioIn);
  // Reader and writer must both be running before the pumps are installed, as a block may be
  // called as soon as it is requested.
  EXPECT_TRUE(reader->startReading());
  EXPECT_TRUE(writer->startWriting());
  // Makes the start of the range time zero in the movie: with a range from 300/600, the frame at
  // 320/600 is written at 20/600.
  writer->startSessionAtSourceTime(range.start);

  std::promise<void> videoDone, audioDone;
  // With a queue for each track, a video append() that waits for the encoder does not hold back
  // the audio.
  auto videoQueue = fnd::DispatchQueue::make("test.video");
  auto audioQueue = fnd::DispatchQueue::make("test.audio");
  int appended = 0;
  videoIn->requestMediaDataWhenReady(videoQueue, [&] {
    while (videoIn->isReadyForMoreMediaData()) {
      // The count starts at 0 and only grows, so the default of -1 never matches. With 5, five
      // frames go in and the next pass cancels both ends; the reader is then no longer reading,
      // the sample is null and the pump ends below with five times recorded.
      if (appended == cancelAfter) {
        reader->cancelReading();
        writer->cancelWriting();
      }
      // Asks for a sample only while the reader is reading. After a cancel or a failure the result
      // is null, which ends the pump just as the end of the track does.
      SampleBufferRef s = reader->status() == AssetReader::Status::reading
                              ? videoOut->copyNextSampleBuffer()
                              : nullptr;
      // Null is tested first, so append() is never given an empty sample. Marking the input
      // finished stops further calls of the block; that matters because setting the promise a
      // second time would throw.
      if (!s || !videoIn->append(s)) {
        videoIn->markAsFinished();
        videoDone.set_value();
        return;
      }
      // Recorded after append() has succeeded, so a refused frame leaves no time here.
      result.videoTimes.push_back(s->presentationTimeStamp());
      ++appended;
    }
  });
  // The same pump for audio, without the cancel step. It ends at the end of the track, when the
  // reader stops or when an append is refused.
  audioIn->requestMediaDataWhenReady(audioQueue, [&] {
    while (audioIn->isReadyForMoreMediaData()) {
      SampleBufferRef s = reader->status() == AssetReader::Status::reading
                              ? audioOut->copyNextSampleBuffer()
                              : nullptr;
      if (!s || !audioIn->append(s)) {
        audioIn->markAsFinished();
        audioDone.set_value();
        return;
      }
    }
  });
  const bool cancelled = cancelAfter >= 0;
  fnd::test::readyOrThrow(videoDone.get_future(), "the video track copied");
  // Once the writer is cancelled it stops calling the blocks, so audioDone might never be set and
  // is not waited for.
  if (!cancelled) fnd::test::readyOrThrow(audioDone.get_future(), "the audio track copied");
  // Both pumps also end when the reader fails, and the writer knows nothing of that. The reader's
  // status therefore decides between finishing the movie and throwing it away.
  if (!cancelled && reader->status() != AssetReader::Status::failed) {
    std::promise<void> finished;
    // finishWriting() returns before the file is complete and calls back on another queue, so the
    // status is read only after this wait.
    writer->finishWriting([&] { finished.set_value(); });
    fnd::test::readyOrThrow(finished.get_future(), "the writing finished");
  } else if (!cancelled) {
    // Cancelling is what removes the partial file here. The status then reads cancelled, not
    // failed, and the cause is in result.error.
    result.error = reader->error();
    writer->cancelWriting();
  }
  result.status = writer->status();
  // The reader's error comes first, because it is the cause when the writer was merely cancelled
  // in response.
  if (!result.error) result.error = writer->error();
  return result;
}

// Gives each test its own folder with one source clip in it, so a test can list the folder and
// know that whatever else is there came from its own write.
class ReaderWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = dir_.file("source.mov");
    // A fatal failure in SetUp() keeps the test body from running without a clip.
    ASSERT_TRUE(test::lavfiClip(source_));
    asset_ = Asset::make(fnd::URL::fileURL(source_));
  }
  // Declared before asset_, so on destruction the asset is released before the folder object.
  test::TempDir dir_;
  std::string source_;
  std::shared_ptr<Asset> asset_;
};

// Finishes a request with its source image unchanged, so the picture goes through composition
// without any filter of the test's own.
void passThrough(const std::shared_ptr<AsynchronousCIImageFilteringRequest>& r) {
  r->finishWithImage(r->sourceImage(), nullptr);
}

TEST_F(ReaderWriterTest, RangeThroughACompositionIntoAMovie) {
  const std::string out = dir_.file("out.mov");
  // Starts at 300/600 = 0.5 s and lasts 1800/600 = 3 s; at 30 frames a second that is 90 frames.
  const TimeRange range{Time(300, 600), Time(1800, 600)};
  // Atomic, so the count holds whichever thread the handler is called on.
  std::atomic<int> handled{0};
  const Transcode t = transcode(asset_, out, range, 400000,
                                [&](const std::shared_ptr<AsynchronousCIImageFilteringRequest>& r) {
                                  ++handled;
                                  passThrough(r);
                                });
  ASSERT_EQ(t.status, AssetWriter::Status::completed) << (t.error ? t.error->what() : "");
  ASSERT_EQ(t.videoTimes.size(), 90u);
  EXPECT_EQ(handled.load(), 90);
  for (size_t i = 0; i < t.videoTimes.size(); ++i) {
    EXPECT_EQ(t.videoTimes[i].timescale(), 600);
    // One frame is 600/30 = 20 units. The first is at 300 and the last, i = 89, at 300 + 1780 =
    // 2080, one step before the end of the range at 2100. The times are still those of the source;
    // the shift to zero happens in the writer.
    EXPECT_EQ(t.videoTimes[i].value(), 300 + 20 * int64_t(i));
  }

  auto written = Asset::make(fnd::URL::fileURL(out));
  ASSERT_EQ(written->loadError(), nullptr);
  // The tolerance is just under one frame, 1/30 s or about 0.033 s.
  EXPECT_NEAR(written->duration().seconds(), 3.0, 0.03);
  auto video = written->tracksWithMediaType(MediaType::video).at(0);
  const FormatDescription& f = video->formatDescriptions().at(0);
  EXPECT_EQ(f.mediaSubType, kVideoCodecTypeH264);
  EXPECT_EQ(f.colorPrimaries, kVideoColorITU_R_709_2);
  EXPECT_EQ(f.transferFunction, kVideoColorITU_R_709_2);
  EXPECT_EQ(f.yCbCrMatrix, kVideoColorITU_R_709_2);
  // x264's average bit rate settles within a few per cent over three seconds.
  EXPECT_NEAR(video->estimatedDataRate(), 400000, 400000 * 0.15);
  // The movie says when it was made (its header's creation date is not left at zero).
  std::optional<fnd::Date> created;
  for (const auto& item : written->commonMetadata())
    if (item.commonKey == kMetadataCommonKeyCreationDate) created = item.dateValue();
  ASSERT_TRUE(created);
  // The difference may have either sign; within an hour of now is enough to tell a real date from
  // a zero one.
  EXPECT_LT(std::abs(created->timeIntervalSince(fnd::Date::now())), 3600);

  // The audio of the range, copied byte for byte.
  const auto expected = audioPackets(asset_, range);
  // The written movie is read from zero to its end, as it holds nothing but the range. The check
  // for an empty list below keeps two empty results from passing as equal.
  const auto actual = audioPackets(written, {Time::zero(), Time::positiveInfinity()});
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(actual, expected);
}

// The decoded video frames of a movie, as BGRA bytes.
std::vector<std::vector<uint8_t>> decodedFrames(const std::string& path) {
  auto asset = Asset::make(fnd::URL::fileURL(path));
  auto reader = AssetReader::make(asset);
  auto out = AssetReaderTrackOutput::make(asset->tracksWithMediaType(MediaType::video).at(0),
                                          cg::PixelBuffer::Format::BGRA32);
  reader->addOutput(out);
  EXPECT_TRUE(reader->startReading());
  std::vector<std::vector<uint8_t>> frames;
  while (SampleBufferRef s = out->copyNextSampleBuffer()) {
    const cg::PixelBuffer& b = *s->imageBuffer();
    // Copies bytesPerRow × height bytes, so any padding at the end of a row is part of the
    // comparison. The copy is needed because the sample is released on the next pass.
    frames.emplace_back(b.baseAddress(), b.baseAddress() + b.bytesPerRow() * b.height());
  }
  return frames;
}

// The same second of video is composed once to BGRA and once to planar 4:2:0, then encoded with
// the same settings. The decoded movies must agree in every byte, so it must not matter on which
// side of the writer the conversion to 4:2:0 takes place.
TEST_F(ReaderWriterTest, FramesComposedIntoFourTwoZeroWriteTheMovieTheirBgraFramesWrite) {
  const TimeRange range{Time::zero(), Time(600, 600)};
  const std::string bgra = dir_.file("bgra.mov"), planar = dir_.file("planar.mov");
  const Transcode a = transcode(asset_, bgra, range, 400000, passThrough);
  const Transcode b = transcode(asset_, planar, range, 400000, passThrough, -1,
                                cg::PixelBuffer::Format::YCbCr420Planar);
  ASSERT_EQ(a.status, AssetWriter::Status::completed) << (a.error ? a.error->what() : "");
  ASSERT_EQ(b.status, AssetWriter::Status::completed) << (b.error ? b.error->what() : "");
  const auto expected = decodedFrames(bgra);
  // 600/600 is one second, so 30 frames. A fixed count also stops two empty movies from comparing
  // equal.
  ASSERT_EQ(expected.size(), 30u);
  // Compared inside EXPECT_TRUE so that a failure does not print the frames' bytes.
  EXPECT_TRUE(decodedFrames(planar) == expected);
}

TEST_F(ReaderWriterTest, CancelledWriteLeavesNoFile) {
  const std::string out = dir_.file("cancelled.mov");
  // The bit rate of 0 leaves the rate to the encoder, and 5 is the number of frames appended
  // before the cancel.
  const Transcode t = transcode(asset_, out, {Time::zero(), Time::positiveInfinity()}, 0,
                                passThrough, 5);
  EXPECT_EQ(t.status, AssetWriter::Status::cancelled);
  EXPECT_EQ(t.videoTimes.size(), 5u);
  // Lists the folder instead of looking for out, because a partial file would be under its
  // temporary name.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    EXPECT_EQ(entry.path().filename(), "source.mov");
}

TEST_F(ReaderWriterTest, HandlerErrorFailsTheReadAndLeavesNoFile) {
  const std::string out = dir_.file("failed.mov");
  std::atomic<int> calls{0};
  const Transcode t = transcode(asset_, out, {Time::zero(), Time::positiveInfinity()}, 0,
                                [&](const std::shared_ptr<AsynchronousCIImageFilteringRequest>& r) {
                                  // The first three requests pass and the fourth fails. The reader
                                  // then fails, its outputs give null, both pumps end and
                                  // transcode() cancels the writer. That is why the test expects
                                  // the handler's error together with the status cancelled.
                                  if (++calls == 4)
                                    r->finishWithError(std::make_shared<fnd::Error>("look failed"));
                                  else
                                    passThrough(r);
                                });
  ASSERT_NE(t.error, nullptr);
  EXPECT_STREQ(t.error->what(), "look failed");
  EXPECT_EQ(t.status, AssetWriter::Status::cancelled);
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(ReaderWriterTest, CompositionOutputInHalfFloat) {
  auto reader = AssetReader::make(asset_);
  // 3/30 s at 30 frames a second gives the three frames counted below.
  reader->setTimeRange({Time::zero(), Time(3, 30)});
  auto out = AssetReaderVideoCompositionOutput::make(asset_->tracksWithMediaType(MediaType::video),
                                                     cg::PixelBuffer::Format::RGBAHalf64);
  out->setVideoComposition(VideoComposition::makeWithPropertiesOfAsset(asset_));
  reader->addOutput(out);
  ASSERT_TRUE(reader->startReading());
  int n = 0;
  while (SampleBufferRef s = out->copyNextSampleBuffer()) {
    ASSERT_NE(s->imageBuffer(), nullptr);
    EXPECT_EQ(s->imageBuffer()->pixelFormatType(), cg::PixelBuffer::Format::RGBAHalf64);
    EXPECT_EQ(s->imageBuffer()->width(), 320u);
    ++n;
  }
  EXPECT_EQ(n, 3);
  EXPECT_EQ(reader->status(), AssetReader::Status::completed);
}

TEST_F(ReaderWriterTest, CancelStopsTheOutputs) {
  auto reader = AssetReader::make(asset_);
  auto out = AssetReaderVideoCompositionOutput::make(asset_->tracksWithMediaType(MediaType::video),
                                                     cg::PixelBuffer::Format::BGRA32);
  out->setVideoComposition(VideoComposition::makeWithPropertiesOfAsset(asset_));
  reader->addOutput(out);
  ASSERT_TRUE(reader->startReading());
  // One frame is taken before the cancel, so the null that follows comes from the cancel and not
  // from an output that never gave anything.
  ASSERT_NE(out->copyNextSampleBuffer(), nullptr);
  reader->cancelReading();
  EXPECT_EQ(out->copyNextSampleBuffer(), nullptr);
  EXPECT_EQ(reader->status(), AssetReader::Status::cancelled);
}

// Every frame of a composition output of `asset` in `format`.
std::vector<std::shared_ptr<cg::PixelBuffer>> composedFrames(const AssetRef& asset,
                                                             cg::PixelBuffer::Format format) {
  auto reader = AssetReader::make(asset);
  auto out =
      AssetReaderVideoCompositionOutput::make(asset->tracksWithMediaType(MediaType::video), format);
  out->setVideoComposition(VideoComposition::makeWithPropertiesOfAsset(asset));
  reader->addOutput(out);
  EXPECT_TRUE(reader->startReading());
  std::vector<std::shared_ptr<cg::PixelBuffer>> frames;
  while (SampleBufferRef s = out->copyNextSampleBuffer()) frames.push_back(s->imageBuffer());
  EXPECT_EQ(reader->status(), AssetReader::Status::completed);
  return frames;
}

TEST(CompositionOutput, FourTwoZeroFramesOfFourTwoZeroPicturesAreTheirBgraFramesConverted) {
  // BT.709 pictures are composed from their own planes, others through BGRA; either way each
  // frame is of the oriented, square-pixel size and within rounding of its BGRA frame converted
  // to 4:2:0 (the decoder's fast BGRA conversion of widths of whole vectors rounds to a few
  // levels).
  test::TempDir dir;
  // setparams tags the frames as BT.709 without changing their pixels.
  const std::string bt709 = "setparams=colorspace=bt709:color_primaries=bt709:color_trc=bt709";
  // planar says whether the decoder is expected to hand over planes rather than BGRA. width and
  // height are those of the composed frame, after pixel shape and rotation are applied.
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> make;
    bool planar;
    size_t width, height;
  } cases[] = {
      {"BT.709", [&](const std::string& p) { return test::lavfiClip(p, 0.5, "96x64", bt709); },
       true, 96, 64},
      {"BT.601", [](const std::string& p) { return test::lavfiClip(p, 0.5, "96x64"); }, false, 96,
       64},
      {"BT.709 wide pixels",
       [&](const std::string& p) {
         // Pixels 4/3 as wide as they are high turn 96 coded columns into 96 × 4/3 = 128 square
         // ones; the height stays 64.
         return test::lavfiClip(p, 0.5, "96x64", bt709 + ",setsar=4/3");
       },
       true, 128, 64},
      {"BT.709 turned",
       [](const std::string& p) {
         test::ClipOptions clip;
         // As many frames as the other clips have: 0.5 s at 30 a second is 15.
         clip.frames = 15;
         // Maps (x, y) to (48 - y, x), a quarter turn. The shift of 48 brings the turned picture
         // back to non-negative x, giving a frame 48 wide and 64 high.
         clip.transform = {0, 1, -1, 0, 48, 0};
         return test::writeClip(p, clip) == AssetWriter::Status::completed;
       },
       true, 48, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(std::string(c.name) + ".mov");
    ASSERT_TRUE(c.make(path));
    const AssetRef asset = Asset::make(fnd::URL::fileURL(path));
    const auto track = asset->tracksWithMediaType(MediaType::video).at(0);
    // Decodes one frame directly to confirm that the clip takes the intended route; otherwise a
    // case could pass without testing the route it is named for.
    TrackFrameSource source(track, true);
    source.seek(Time::zero());
    const auto first = source.next();
    ASSERT_TRUE(first && first->image);
    EXPECT_EQ(first->image->isPlanar(), c.planar);

    const auto bgra = composedFrames(asset, cg::PixelBuffer::Format::BGRA32);
    const auto planar = composedFrames(asset, cg::PixelBuffer::Format::YCbCr420Planar);
    ASSERT_EQ(planar.size(), bgra.size());
    ASSERT_EQ(planar.size(), 15u);
    int worst = 0;
    for (size_t i = 0; i < planar.size(); ++i) {
      const cg::PixelBuffer& b = *bgra[i];
      ASSERT_EQ(b.width(), c.width);
      ASSERT_EQ(b.height(), c.height);
      ASSERT_EQ(planar[i]->width(), c.width);
      ASSERT_EQ(planar[i]->height(), c.height);
      // The reference: the BGRA frame of the same index, converted outside the composition.
      auto converted =
          cg::PixelBuffer::make(b.width(), b.height(), cg::PixelBuffer::Format::YCbCr420Planar);
      cg::bgraToYuv420(
          b.baseAddress(), std::ptrdiff_t(b.bytesPerRow()), int(b.width()), int(b.height()),
          {converted->baseAddressOfPlane(0), std::ptrdiff_t(converted->bytesPerRowOfPlane(0)),
           converted->baseAddressOfPlane(1), std::ptrdiff_t(converted->bytesPerRowOfPlane(1)),
           converted->baseAddressOfPlane(2), std::ptrdiff_t(converted->bytesPerRowOfPlane(2))});
      // Each plane is walked by its own size, since the two chroma planes of 4:2:0 have half the
      // width and height. Rows are found by bytesPerRowOfPlane, so padding is left out.
      for (size_t p = 0; p < 3; ++p)
        for (size_t y = 0; y < planar[i]->heightOfPlane(p); ++y)
          for (size_t x = 0; x < planar[i]->widthOfPlane(p); ++x) {
            const auto at = [&](const cg::PixelBuffer& f) {
              return int(f.baseAddressOfPlane(p)[y * f.bytesPerRowOfPlane(p) + x]);
            };
            worst = std::max(worst, std::abs(at(*planar[i]) - at(*converted)));
          }
    }
    // worst is the largest difference over all frames, planes and pixels. Composing from planes
    // may differ by up to 3 levels; going through BGRA must match exactly.
    EXPECT_LE(worst, c.planar ? 3 : 0);
  }
}

TEST(AssetWriter, RefusesAnExistingFileAndAMissingFolder) {
  test::TempDir dir;
  const std::string path = dir.file("x.mov");
  // The temporary stream is closed at the end of this statement, so the file exists on disk before
  // the writer is made.
  std::ofstream(path) << "keep";
  try {
    AssetWriter::make(fnd::URL::fileURL(path), kFileTypeQuickTimeMovie);
    // Reached only when make() does not throw.
    ADD_FAILURE();
  } catch (const AVError& e) {
    EXPECT_EQ(e.code(), int64_t(AVErrorCode::fileAlreadyExists));
  }
  EXPECT_THROW(AssetWriter::make(fnd::URL::fileURL(dir.file("no/x.mov")), kFileTypeQuickTimeMovie),
               AVError);
  // The folder exists and y.mov does not, so the file type is the one reason left to refuse.
  EXPECT_THROW(AssetWriter::make(fnd::URL::fileURL(dir.file("y.mov")), "public.jpeg"), AVError);
}

TEST(AssetWriter, FullDiskIsFoundInTheErrorChain) {
  // The caller passes the code unknown, yet a full disk must come back as diskFull, with the
  // system's own error kept further down the chain. 28 is ENOSPC on Linux.
  const AVError e = ff::error(AVERROR(ENOSPC), AVErrorCode::unknown, "write \"a.mov\"");
  EXPECT_EQ(e.code(), int64_t(AVErrorCode::diskFull));
  EXPECT_TRUE(e.chainContains(fnd::kCocoaErrorDomain, 640));
  EXPECT_TRUE(e.chainContains(fnd::kPOSIXErrorDomain, 28));
  // The counterpart: another system error keeps its own number and must not look like a full disk.
  const AVError other = ff::error(AVERROR(EACCES), AVErrorCode::unknown, "open \"a.mov\"");
  EXPECT_TRUE(other.chainContains(fnd::kPOSIXErrorDomain, EACCES));
  EXPECT_FALSE(other.chainContains(fnd::kPOSIXErrorDomain, 28));
}

TEST(AssetWriter, AFullDiskFailsTheWriteAndLeavesNoFile) {
  test::TempDir dir;
  const std::string path = dir.file("full.mov");
  // The partial file the writer opens leads to a device that is always full.
  std::filesystem::create_symlink("/dev/full", dir.file(".full.mov.partial"));
  auto [writer, input] = videoWriter(path, 64, 48);
  // Output may be buffered, so the full disk can show up on starting, on an append or on
  // finishing. The test accepts each of these and checks only the final state.
  if (writer->startWriting()) {
    writer->startSessionAtSourceTime(Time::zero());
    // The append is part of the loop condition, so the loop ends at the first refused frame or
    // after 30.
    for (int i = 0; i < 30 && input->append(SampleBuffer::makeWithImage(
                                  test::flatFrame(64, 48, i), Time(i, 30), Time(1, 30)));
         ++i) {
    }
    input->markAsFinished();
    std::promise<void> done;
    writer->finishWriting([&] { done.set_value(); });
    ASSERT_TRUE(fnd::test::ready(done.get_future(), "the writing finished"));
  }
  EXPECT_EQ(writer->status(), AssetWriter::Status::failed);
  ASSERT_NE(writer->error(), nullptr);
  EXPECT_EQ(writer->error()->code(), int64_t(AVErrorCode::diskFull));
  EXPECT_TRUE(writer->error()->chainContains(fnd::kPOSIXErrorDomain, 28));
  // Cleaning up must remove the link and not the device it leads to.
  EXPECT_TRUE(std::filesystem::exists("/dev/full"));
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) ADD_FAILURE() << entry.path();
}

// Up to 1080p x264 picks its threads; past it a frame thread more than 1.5 a core; from 2160p
// its lookahead gets threads for most of the cores, and as many frame threads run.
TEST(AssetWriter, X264ThreadsFollowTheFrameSizeAndTheCores) {
  // The expected values follow from pixels and cores. 1440p on 8 cores gives 8 × 1.5 + 1 = 13
  // frame threads and no lookahead threads. The 2160p and larger rows fit three quarters of the
  // cores, rounded down but at least 1: 8 gives 6, 16 gives 12, 2 gives 1, and 1 or 0 still give
  // 1. 1920 × 1088, which is 1080 lines padded to whole blocks, still counts as 1080p, and 2160 ×
  // 3840 shows that orientation does not matter.
  const struct {
    int64_t pixels;
    int cores;
    X264Threads want;
  } cases[] = {
      {1280 * 720, 8, {}},        {1920 * 1080, 8, {}},       {1920 * 1088, 16, {}},
      {2560 * 1440, 8, {13, 0}},  {3840 * 2160, 8, {6, 6}},   {2160 * 3840, 16, {12, 12}},
      {7680 * 4320, 2, {1, 1}},   {3840 * 2160, 1, {1, 1}},   {3840 * 2160, 0, {1, 1}},
  };
  for (const auto& c : cases) {
    const X264Threads got = x264Threads(c.pixels, c.cores);
    EXPECT_EQ(got, c.want) << c.pixels << " pixels, " << c.cores << " cores: " << got.frames
                           << " frame, " << got.lookahead << " lookahead threads";
  }
}

TEST(AssetWriter, AFrameOfTheWrongSizeFailsTheWrite) {
  test::TempDir dir;
  const std::string path = dir.file("bad.mov");
  auto [writer, input] = videoWriter(path, 64, 48);
  ASSERT_TRUE(writer->startWriting());
  writer->startSessionAtSourceTime(Time::zero());
  // A frame of the right size goes first, so the refusal that follows is due to the size and not
  // to a writer that was not writing.
  EXPECT_TRUE(input->append(SampleBuffer::makeWithImage(test::flatFrame(64, 48, 0), Time(0, 30), Time(1, 30))));
  EXPECT_FALSE(input->append(SampleBuffer::makeWithImage(test::flatFrame(32, 48, 1), Time(1, 30), Time(1, 30))));
  EXPECT_EQ(writer->status(), AssetWriter::Status::failed);
  ASSERT_NE(writer->error(), nullptr);
  // The message must name the size the input was set up for.
  EXPECT_NE(std::string(writer->error()->what()).find("64x48"), std::string::npos);
  // Neither finishWriting() nor cancelWriting() has been called and the writer still exists, so
  // the failure itself must have removed the partial file.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) ADD_FAILURE() << entry.path();
}

TEST(AssetWriter, AWriterLetGoWithFramesQueuedStopsAndLeavesNoFile) {
  test::TempDir dir;
  {
    // The writer and its input live only in this inner block. They are destroyed at its end
    // without being marked finished, finished or cancelled, and the destructors must stop the
    // encoding and remove the file.
    auto [writer, input] = videoWriter(dir.file("dropped.mov"), 640, 480);
    ASSERT_TRUE(writer->startWriting());
    writer->startSessionAtSourceTime(Time::zero());
    for (int i = 0; i < 12; ++i)
      ASSERT_TRUE(input->append(
          SampleBuffer::makeWithImage(test::flatFrame(640, 480, i), Time(i, 30), Time(1, 30))));
  }
  // Runs after the writer is gone, so a file still here under either name was left by its
  // destruction.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) ADD_FAILURE() << entry.path();
}

}  // namespace
}  // namespace av
