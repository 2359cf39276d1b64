/*
 * Runs real exports of a small clip and inspects the movies they leave on disk. The fixture writes
 * a fresh source movie into a temporary directory for each test, and runExport turns the
 * asynchronous export into a blocking call that returns the final status. The tests cover preset
 * choice, metadata filtering, a retimed composition, and what remains after a failure or a
 * cancellation. An output URL and file type are set on each session before it is started.
 */
#include "platform/av/AssetExportSession.h"

#include <filesystem>
#include <future>

#include <gtest/gtest.h>

#include "platform/av/AssetWriter.h"
#include "platform/av/MutableComposition.h"
#include "platform/av/TestClips.h"
#include "platform/foundation/testdata/Waiting.h"

namespace av {
namespace {

// The callback holds `done` by reference, so it has to run before this function returns; the wait
// ensures that on the normal path. The status is read only afterwards, when it is final.
AssetExportSession::Status runExport(const std::shared_ptr<AssetExportSession>& session) {
  std::promise<void> done;
  session->exportAsynchronously([&] { done.set_value(); });
  fnd::test::readyOrThrow(done.get_future(), "the export's completion");
  return session->status();
}

class AssetExportSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = dir_.file("source.mov");
    // One item that sharing should keep and one, the location, that it should drop, so the filter
    // test can see both outcomes.
    test::ClipOptions clip;
    MetadataItem description;
    description.setIdentifier(kMetadataIdentifierQuickTimeMetadataDescription);
    description.value = "a walk";
    MetadataItem where;
    where.setIdentifier("mdta/com.apple.quicktime.location.ISO6709");
    where.value = "+59.3293+018.0686/";
    clip.metadata = {description, where};
    // A fatal failure in SetUp keeps the test body from running, so no test works on a
    // half-written clip.
    ASSERT_EQ(test::writeClip(source_, clip), AssetWriter::Status::completed);
    asset_ = Asset::make(fnd::URL::fileURL(source_));
  }
  test::TempDir dir_;
  std::string source_;
  std::shared_ptr<Asset> asset_;
};

TEST_F(AssetExportSessionTest, PresetsFollowTheAsset) {
  const auto presets = AssetExportSession::exportPresetsCompatibleWithAsset(asset_);
  ASSERT_FALSE(presets.empty());
  EXPECT_EQ(presets[0], kAssetExportPresetHighestQuality);
  EXPECT_NE(AssetExportSession::make(asset_, kAssetExportPresetHighestQuality), nullptr);
  EXPECT_EQ(AssetExportSession::make(asset_, "AVAssetExportPresetNoSuchThing"), nullptr);
  auto missing = Asset::make(fnd::URL::fileURL(dir_.file("missing.mov")));
  // A file that does not exist yields an asset without a video track, hence an empty list rather
  // than an exception.
  EXPECT_TRUE(AssetExportSession::exportPresetsCompatibleWithAsset(missing).empty());
}

TEST_F(AssetExportSessionTest, ExportFiltersTheMetadata) {
  auto session = AssetExportSession::make(asset_, kAssetExportPresetHighestQuality);
  const std::string out = dir_.file("shared.mov");
  session->setOutputURL(fnd::URL::fileURL(out));
  session->setOutputFileType(kFileTypeQuickTimeMovie);
  session->setMetadataItemFilter(MetadataItemFilter::forSharing());
  ASSERT_EQ(runExport(session), AssetExportSession::Status::completed)
      << (session->error() ? session->error()->what() : "");
  EXPECT_FLOAT_EQ(session->progress(), 1.0f);
  auto written = Asset::make(fnd::URL::fileURL(out));
  EXPECT_EQ(written->duration(), Time(1, 1));
  std::vector<std::string> ids;
  for (const auto& item : written->metadataForFormat(kMetadataFormatQuickTimeMetadata))
    ids.push_back(item.identifier());
  EXPECT_NE(std::find(ids.begin(), ids.end(), kMetadataIdentifierQuickTimeMetadataDescription), ids.end());
  // Matching on a substring catches a location item under any key that contains the word, not just
  // the one written in SetUp.
  for (const std::string& id : ids) EXPECT_EQ(id.find("location"), std::string::npos) << id;
}

TEST_F(AssetExportSessionTest, SlowMotionCompositionExportsAtItsLength) {
  auto composition = MutableComposition::make();
  composition->insertTimeRange({Time::zero(), asset_->duration()}, *asset_, Time::zero());
  // The half second from 0.5 s to 1 s is stretched to 2 s, so the movie should last 0.5 + 2 = 2.5
  // s. The check below allows one frame at 30 per second either way.
  composition->scaleTimeRange({Time(1, 2), Time(1, 2)}, Time(2, 1));
  auto session = AssetExportSession::make(composition, kAssetExportPresetHighestQuality);
  ASSERT_NE(session, nullptr);
  const std::string out = dir_.file("slow.mov");
  session->setOutputURL(fnd::URL::fileURL(out));
  session->setOutputFileType(kFileTypeQuickTimeMovie);
  ASSERT_EQ(runExport(session), AssetExportSession::Status::completed)
      << (session->error() ? session->error()->what() : "");
  EXPECT_NEAR(Asset::make(fnd::URL::fileURL(out))->duration().seconds(), 2.5, 1.0 / 30);
}

TEST_F(AssetExportSessionTest, FailuresAndCancellationLeaveNoFile) {
  auto existing = AssetExportSession::make(asset_, kAssetExportPresetHighestQuality);
  // The output is the source file itself, which already exists. The directory listing at the end
  // also shows that the refused export did not delete it.
  existing->setOutputURL(fnd::URL::fileURL(source_));
  existing->setOutputFileType(kFileTypeQuickTimeMovie);
  EXPECT_EQ(runExport(existing), AssetExportSession::Status::failed);
  ASSERT_NE(existing->error(), nullptr);
  EXPECT_TRUE(existing->error()->chainContains(kAVFoundationErrorDomain,
                                               int64_t(AVErrorCode::fileAlreadyExists)));

  auto cancelled = AssetExportSession::make(asset_, kAssetExportPresetHighestQuality);
  const std::string out = dir_.file("cancelled.mov");
  cancelled->setOutputURL(fnd::URL::fileURL(out));
  cancelled->setOutputFileType(kFileTypeQuickTimeMovie);
  std::promise<void> done;
  cancelled->exportAsynchronously([&] { done.set_value(); });
  cancelled->cancelExport();
  ASSERT_TRUE(fnd::test::ready(done.get_future(), "the cancelled export's completion"));
  EXPECT_EQ(cancelled->status(), AssetExportSession::Status::cancelled);
  // Listing the whole directory, rather than looking for cancelled.mov, also catches a partial
  // file left under another name.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    EXPECT_EQ(entry.path().filename(), "source.mov");
}

}  // namespace
}  // namespace av
