/*
 * Writes small movies into a temporary directory, opens them through Asset and compares what comes
 * back with what went in. Clips come from test::writeClip, which gives 30 frames of 64x48 H.264 at
 * 30 fps unless ClipOptions says otherwise, or from ffmpeg when a test needs sound or another
 * codec. Some files are then cut short or have header fields overwritten, and this must happen
 * before open, because the asset's load result is checked straight after. Failures to load are
 * reported by loadError rather than by Asset::make, while readers and the image generator throw
 * AVError.
 */
#include "platform/av/Asset.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>

#include <gtest/gtest.h>

#include "platform/av/AssetImageGenerator.h"
#include "platform/av/AssetReader.h"
#include "platform/av/TestClips.h"
#include "platform/foundation/testdata/Waiting.h"

namespace av {
namespace {

std::shared_ptr<Asset> open(const std::string& path) { return Asset::make(fnd::URL::fileURL(path)); }

TEST(Asset, RotatedClipsGiveSizeAndTransform) {
  test::TempDir dir;
  const int w = 64, h = 48;
  struct Case {
    int degrees;
    // The translation brings the turned frame back to the origin. At 90 degrees x' = 48 - y and y'
    // = x, so corner (0, 0) goes to (48, 0) and (64, 48) to (0, 64): the picture covers 48x64 from
    // (0, 0).
    cg::AffineTransform transform;
    cg::Size oriented;
  } cases[] = {
      {0, {1, 0, 0, 1, 0, 0}, {64, 48}},
      {90, {0, 1, -1, 0, double(h), 0}, {48, 64}},
      {180, {-1, 0, 0, -1, double(w), double(h)}, {64, 48}},
      {270, {0, -1, 1, 0, 0, double(w)}, {48, 64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    const std::string path = dir.file("rot" + std::to_string(c.degrees) + ".mov");
    test::ClipOptions clip;
    clip.transform = c.transform;
    ASSERT_EQ(test::writeClip(path, clip), AssetWriter::Status::completed);
    auto asset = open(path);
    ASSERT_EQ(asset->loadError(), nullptr);
    auto video = asset->tracksWithMediaType(MediaType::video);
    // An ASSERT, not an EXPECT, because the lines below index the first track and must not run on
    // an empty vector.
    ASSERT_EQ(video.size(), 1u);
    // The natural size is that of the stored picture, so it stays 64x48 at every angle; only the
    // oriented size swaps its sides, at 90 and 270 degrees.
    EXPECT_EQ(video[0]->naturalSize(), (cg::Size{64, 48}));
    EXPECT_EQ(video[0]->preferredTransform(), c.transform);
    EXPECT_EQ(video[0]->orientedNaturalSize(), c.oriented);
    EXPECT_FLOAT_EQ(video[0]->nominalFrameRate(), 30.0f);
    EXPECT_EQ(video[0]->minFrameDuration(), Time(1, 30));
    ASSERT_EQ(video[0]->formatDescriptions().size(), 1u);
    EXPECT_EQ(video[0]->formatDescriptions()[0].mediaSubType, kVideoCodecTypeH264);
    // 30 frames of 1/30 s each make exactly one second, whatever the rotation.
    EXPECT_EQ(asset->duration(), Time(1, 1));
  }
}

TEST(Asset, HEVCClipReadsBackAsHvc1) {
  test::TempDir dir;
  const std::string path = dir.file("hevc.mov");
  test::ClipOptions clip;
  clip.codec = kVideoCodecTypeHEVC;
  clip.frames = 10;
  ASSERT_EQ(test::writeClip(path, clip), AssetWriter::Status::completed);
  auto asset = open(path);
  auto video = asset->tracksWithMediaType(MediaType::video);
  ASSERT_EQ(video.size(), 1u);
  EXPECT_EQ(video[0]->formatDescriptions()[0].mediaSubType, kVideoCodecTypeHEVC);
  EXPECT_EQ(video[0]->formatDescriptions()[0].colorPrimaries, kVideoColorITU_R_709_2);
  // The 10 frames span 10/30 s, so 5/30 s falls inside the clip and past its first frame: the
  // generator has to decode HEVC up to there, not just open the file.
  EXPECT_NE(AssetImageGenerator::make(asset)->copyCGImage(Time(5, 30)), nullptr);
}

TEST(Asset, WrittenMetadataReadsBack) {
  test::TempDir dir;
  const std::string path = dir.file("meta.mov");
  test::ClipOptions clip;
  // This item is named by its full identifier, the others by key space and key; both ways must
  // reach the file. The value holds characters outside ASCII to show that UTF-8 survives the round
  // trip.
  MetadataItem description;
  description.setIdentifier(kMetadataIdentifierQuickTimeMetadataDescription);
  description.value = "Edited with Mirvok app — ünïcode";
  MetadataItem title{kMetadataKeySpaceCommon, kMetadataCommonKeyTitle, "Beach"};
  MetadataItem date{kMetadataKeySpaceCommon, kMetadataCommonKeyCreationDate,
                    "2026-03-04T05:06:07+0100"};
  MetadataItem rating{kMetadataKeySpaceQuickTimeMetadata, "com.example.rating", "4.5"};
  clip.metadata = {description, title, date, rating};
  ASSERT_EQ(test::writeClip(path, clip), AssetWriter::Status::completed);

  auto asset = open(path);
  const auto formats = asset->availableMetadataFormats();
  ASSERT_NE(std::find(formats.begin(), formats.end(), kMetadataFormatQuickTimeMetadata),
            formats.end());
  const auto mdta = asset->metadataForFormat(kMetadataFormatQuickTimeMetadata);
  // Returns a copy of the first item with that identifier, or an empty optional, which the
  // ASSERT_TRUE calls below test before the item is used.
  auto find = [&](const std::vector<MetadataItem>& items, const std::string& id) {
    for (const MetadataItem& i : items)
      if (i.identifier() == id) return std::optional<MetadataItem>(i);
    return std::optional<MetadataItem>();
  };
  auto d = find(mdta, kMetadataIdentifierQuickTimeMetadataDescription);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->stringValue(), description.value);
  // An identifier is the key space, a slash and the key, so a custom key written under the
  // QuickTime metadata key space comes back with the prefix "mdta/".
  auto r = find(mdta, "mdta/com.example.rating");
  ASSERT_TRUE(r);
  // The value was written as the text "4.5"; numberValue has to parse it again after reading.
  EXPECT_EQ(r->numberValue(), 4.5);

  const auto common = asset->commonMetadata();
  auto t = find(common, "comn/title");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->stringValue(), "Beach");
  auto c = find(common, "comn/creationDate");
  ASSERT_TRUE(c && c->dateValue());
  // The offset must be applied: 05:06:07 at +0100 is 04:06:07 UTC. Ignoring it would give a result
  // 3600 s too large.
  EXPECT_DOUBLE_EQ(c->dateValue()->timeIntervalSince1970(), 1772597167.0);
  // The description was written under its QuickTime identifier only, so finding it here shows that
  // format-specific items are also mapped to their common names.
  EXPECT_TRUE(find(common, "comn/description"));
}

TEST(Asset, DurationLoadsAsynchronously) {
  test::TempDir dir;
  const std::string path = dir.file("d.mov");
  test::ClipOptions clip;
  clip.frames = 45;
  ASSERT_EQ(test::writeClip(path, clip), AssetWriter::Status::completed);
  std::promise<std::pair<Time, ErrorRef>> result;
  // The asset is a temporary that this test lets go at the end of the statement, so the answer
  // must arrive without the caller keeping the asset alive.
  open(path)->loadDuration([&](Time d, ErrorRef e) { result.set_value({d, e}); });
  auto loaded = result.get_future();
  // The bounded check comes first because get() blocks until a value is set, and would hang the
  // test if the callback never ran.
  ASSERT_TRUE(fnd::test::ready(loaded, "the duration loaded"));
  auto [duration, error] = loaded.get();
  EXPECT_EQ(error, nullptr);
  // 45 frames at 30 fps last 45/30 = 3/2 s, a duration that is not a whole number of seconds.
  EXPECT_EQ(duration, Time(3, 2));
}

TEST(Asset, UnreadableFilesGiveClearErrors) {
  test::TempDir dir;
  const std::string good = dir.file("good.mov");
  ASSERT_EQ(test::writeClip(good), AssetWriter::Status::completed);
  const auto size = std::filesystem::file_size(good);
  {
    std::ifstream in(good, std::ios::binary);
    // Keeps the first half of a good file, so the start is genuine movie data and only the rest is
    // lost.
    std::vector<char> bytes(size / 2);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    std::ofstream(dir.file("truncated.mov"), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }
  std::ofstream(dir.file("garbage.mov"), std::ios::binary) << std::string(4096, 'x');
  // Constructing the stream creates the file, and the temporary closes it at once with nothing
  // written.
  std::ofstream(dir.file("empty.mov"), std::ios::binary);

  // The first name is never created, so it covers a path with no file behind it.
  for (const char* name : {"missing.mov", "truncated.mov", "garbage.mov", "empty.mov"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.file(name);
    auto asset = open(path);
    ErrorRef e = asset->loadError();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->domain(), kAVFoundationErrorDomain);
    // The message must name the full path, so that a user or a log can tell which file failed.
    EXPECT_NE(e->localizedDescription().find(path), std::string::npos) << e->localizedDescription();
    // Plain queries on a failed asset do not throw: they give an invalid duration and no tracks.
    // Only the calls that need media, below, throw.
    EXPECT_FALSE(asset->duration().isValid());
    EXPECT_TRUE(asset->tracks().empty());
    EXPECT_THROW(AssetReader::make(asset), AVError);
    EXPECT_THROW(AssetImageGenerator::make(asset)->copyCGImage(Time::zero()), AVError);
  }
}

TEST(Asset, AudioOnlyFileHasNoVideoTrack) {
  test::TempDir dir;
  const std::string path = dir.file("tone.mov");
  ASSERT_TRUE(test::ffmpeg("-f lavfi -i sine=duration=1 -c:a aac \"" + path + "\""));
  auto asset = open(path);
  EXPECT_EQ(asset->loadError(), nullptr);
  EXPECT_TRUE(asset->tracksWithMediaType(MediaType::video).empty());
  ASSERT_EQ(asset->tracksWithMediaType(MediaType::audio).size(), 1u);
  // The sine source is given no rate, and its default in FFmpeg is 44100 Hz.
  EXPECT_EQ(asset->tracksWithMediaType(MediaType::audio)[0]->formatDescriptions()[0].sampleRate,
            44100);
  // Caught by hand rather than with EXPECT_THROW, because the error's code and text are checked
  // too. The file itself loads well, so the error has to say that this asset has no picture, not
  // that it is unreadable.
  try {
    AssetImageGenerator::make(asset)->copyCGImage(Time::zero());
    ADD_FAILURE() << "no error";
  } catch (const AVError& e) {
    EXPECT_EQ(e.code(), int64_t(AVErrorCode::operationNotSupportedForAsset));
    EXPECT_NE(std::string(e.what()).find("no video track"), std::string::npos);
  }
}

// Movies whose header lies: the duration comes from the streams, not the movie's header, and
// a sample table that locates none of its samples makes the track unplayable, with the cause.
TEST(Asset, AMovieWhoseHeaderLiesKeepsItsStreamsDuration) {
  test::TempDir dir;
  // One 32-bit header field to overwrite. In a version 0 mvhd or mdhd, offset 16 steps over the
  // type, the version and flags, and two times, 4 bytes each, and lands on the timescale.
  struct Field {
    const char* box;
    size_t offset;  // from the box's type
    uint32_t value;
  };
  const struct {
    const char* name;
    std::vector<Field> fields;
    bool playable;
    bool withSound = false;  // a second of H.264 and AAC; else of H.264 from our writer
  } cases[] = {
      {"movie timescale 0", {{"mvhd", 16, 0}}, true},
      {"every timescale 0", {{"mvhd", 16, 0}, {"mdhd", 16, 0}}, true, true},
      {"media timescales 0", {{"mdhd", 16, 0}}, true, true},
      {"2^31 sample durations", {{"stts", 12, 0x80000000u}}, true},
      {"2^31 samples of one size", {{"stsz", 8, 100}, {"stsz", 12, 0x80000000u}}, false},
  };
  constexpr double kFrame = 1.0 / 30;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("lying" + std::to_string(n++) + ".mov");
    if (c.withSound)
      ASSERT_TRUE(test::lavfiClip(path, 1, "64x48"));
    else
      ASSERT_EQ(test::writeClip(path), AssetWriter::Status::completed);
    // Patched after the file is finished and before it is opened, so the asset first sees the
    // movie with its false header.
    for (const auto& f : c.fields) ASSERT_TRUE(test::patchHeader(path, f.box, f.offset, f.value));
    auto asset = open(path);
    ASSERT_EQ(asset->loadError(), nullptr);
    // A file whose media timescales are lost is read without its edit lists, so the encoders'
    // lead-ins show: AAC's priming samples and the two frames that reordering delays.
    const double within = c.withSound ? 0.1 : 1e-6;
    EXPECT_NEAR(asset->duration().seconds(), 1.0, within);
    const auto video = asset->tracksWithMediaType(MediaType::video);
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0]->isPlayable(), c.playable);
    // The track stays listed, and the asset still loads and reports its duration; only playing is
    // ruled out. Reading samples is therefore skipped for this case.
    if (!c.playable) {
      EXPECT_EQ(video[0]->unplayableReason(),
                "its sample table locates none of the 30 samples it claims");
      continue;
    }
    EXPECT_EQ(video[0]->unplayableReason(), "");
    // The frames keep their times: the last of 30 at 29/30 s.
    auto reader = AssetReader::make(asset);
    auto output = AssetReaderTrackOutput::make(video[0]);
    // The output must be attached before startReading, after which samples are pulled until a null
    // one marks the end.
    reader->addOutput(output);
    ASSERT_TRUE(reader->startReading());
    int frames = 0;
    Time last = Time::invalid();
    while (const auto sample = output->copyNextSampleBuffer()) {
      ++frames;
      last = sample->presentationTimeStamp();
    }
    EXPECT_EQ(frames, 30);
    EXPECT_NEAR(last.seconds(), 29 * kFrame, within);
  }
}

// A silent movie whose timescales are lost has no sound to take its time from: it lasts as
// many frames as it holds at the rate its bitstream states, or, stating none, is refused.
// testdata/silent-lost-timescales.mp4 is 2 s of 25 fps H.264 with no sound, made by
//   ffmpeg -f lavfi -i testsrc2=size=64x48:rate=25:duration=2 -c:v libx264 -preset veryfast \
//     -crf 40 -pix_fmt yuv420p -an -movflags +faststart silent.mp4
// with the timescale of its mvhd and of its mdhd then overwritten with 0.
TEST(Asset, ASilentMovieWhoseTimescalesAreLostLastsAsItsFrames) {
  test::TempDir dir;
  const std::string mjpeg = dir.file("mjpeg.mov");
  ASSERT_TRUE(test::ffmpeg("-f lavfi -i testsrc2=size=32x24:rate=10:duration=1 -c:v mjpeg \"" +
                           mjpeg + "\""));
  // Our writer's H.264 states the ticks a second of its time base, not of the movie's.
  const std::string written = dir.file("written.mov");
  ASSERT_EQ(test::writeClip(written), AssetWriter::Status::completed);
  // Both boxes are cleared, since with only one of them lost the other could still give the time.
  for (const auto& path : {mjpeg, written})
    for (const char* box : {"mvhd", "mdhd"}) ASSERT_TRUE(test::patchHeader(path, box, 16, 0));
  const struct {
    const char* name;
    std::string path;
    int frames;  // 0: refused
    double seconds;
  } cases[] = {
      {"H.264 stating 25 fps", std::string(MIRVOK_TESTDATA) + "/silent-lost-timescales.mp4", 50, 2},
      {"Motion JPEG, no rate stated", mjpeg, 0, 0},
      {"H.264 stating another time base", written, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto asset = open(c.path);
    // The refusal shows as a load error, not as a track marked unplayable, so there is nothing
    // further to read.
    if (c.frames == 0) {
      ASSERT_NE(asset->loadError(), nullptr);
      EXPECT_NE(asset->loadError()->localizedDescription().find("timescales are lost"),
                std::string::npos)
          << asset->loadError()->localizedDescription();
      EXPECT_FALSE(asset->duration().isValid());
      continue;
    }
    ASSERT_EQ(asset->loadError(), nullptr);
    // Read without its edit list, the movie shows the two frames that reordering delays.
    const double within = 2 / 25.0 + 1e-6;
    EXPECT_NEAR(asset->duration().seconds(), c.seconds, within);
    const auto video = asset->tracksWithMediaType(MediaType::video);
    ASSERT_EQ(video.size(), 1u);
    // The rate follows from the bitstream: 50 frames over 2 s is 25 fps.
    EXPECT_NEAR(video[0]->nominalFrameRate(), c.frames / c.seconds, 1e-3);
    auto reader = AssetReader::make(asset);
    auto output = AssetReaderTrackOutput::make(video[0]);
    reader->addOutput(output);
    ASSERT_TRUE(reader->startReading());
    int frames = 0;
    Time last = Time::invalid();
    while (const auto sample = output->copyNextSampleBuffer()) {
      ++frames;
      last = sample->presentationTimeStamp();
    }
    EXPECT_EQ(frames, c.frames);
    // The last frame starts one frame before the end: 2 * 49 / 50 = 1.96 s, give or take the two
    // delayed frames of 0.04 s each.
    EXPECT_NEAR(last.seconds(), c.seconds * (c.frames - 1) / c.frames, within);
  }
}

TEST(MetadataItem, TypedValuesAndTheSharingFilter) {
  MetadataItem n{kMetadataKeySpaceQuickTimeMetadata, "k", "12"};
  EXPECT_EQ(n.numberValue(), 12.0);
  // A number followed by other text is no number: the whole value has to parse, so the 12 is not
  // taken from it.
  n.value = "12 apples";
  EXPECT_FALSE(n.numberValue());
  MetadataItem d{kMetadataKeySpaceQuickTimeMetadata, "k", "2001-01-01T00:00:00Z"};
  ASSERT_TRUE(d.dateValue());
  // This value is the reference date itself, hence zero seconds.
  EXPECT_EQ(d.dateValue()->timeIntervalSinceReferenceDate(), 0.0);
  // The text is 20 ASCII characters, so 20 bytes with no terminator counted.
  EXPECT_EQ(d.dataValue().size(), 20u);

  MetadataItem where;
  where.setIdentifier("mdta/com.apple.quicktime.location.ISO6709");
  where.value = "+59.3293+018.0686/";
  MetadataItem title{kMetadataKeySpaceCommon, kMetadataCommonKeyTitle, "x", kMetadataBaseDataTypeUTF8,
                     kMetadataCommonKeyTitle};
  // The filter for sharing drops the item that tells where the movie was shot and keeps the title.
  const auto kept = MetadataItemFilter::forSharing().apply({where, title});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].key, "title");
}

}  // namespace
}  // namespace av
