/*
 * Exports an asset to a QuickTime movie by re-encoding its first video track and carrying along
 * its first audio track. A session runs once: exportAsynchronously builds a reader and a writer,
 * then one pump per medium moves samples between them on its own queue. A dispatch group waits for
 * the pumps, after which the outcome is decided and finish records it and calls the completion.
 * The mutex guards status, error, completion and the current run, while the cancel flag and the
 * progress are read and written outside it.
 */
#include "platform/av/AssetExportSession.h"

#include <algorithm>
#include <cmath>

#include "platform/av/AssetReader.h"
#include "platform/av/AssetWriter.h"
#include "platform/av/internal/FFmpeg.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/DispatchQueue.h"

namespace av {
namespace {

// Bits per pixel per frame the highest-quality presets spend at least; about 8 Mbit/s at
// 1080p30.
constexpr double kMinBitsPerPixel = 0.13;

// Rounds to the nearest integer, then up to an even one, with a minimum of 2: 1079 gives 1080 and
// 0.4 gives 2. The encoders' 4:2:0 video stores colour at half the width and height, so odd sizes
// do not fit.
int even(double v) {
  const int n = std::max(2, int(std::lround(v)));
  return n % 2 ? n + 1 : n;
}

}  // namespace

// What one running export needs. The pumps and the group's block hold it by shared pointer, so it
// outlives exportAsynchronously. Times in it are in the asset's time line.
struct AssetExportSession::Run {
  std::shared_ptr<AssetReader> reader;
  std::shared_ptr<AssetWriter> writer;
  std::shared_ptr<AssetReaderOutput> videoOut, audioOut;
  std::shared_ptr<AssetWriterInput> videoIn, audioIn;
  std::shared_ptr<fnd::DispatchQueue> videoQueue, audioQueue;
  std::shared_ptr<fnd::DispatchGroup> group;
  Time start;
  double duration = 0;
};

std::vector<std::string> AssetExportSession::exportPresetsCompatibleWithAsset(const AssetRef& asset) {
  if (!asset || asset->tracksWithMediaType(MediaType::video).empty()) return {};
  std::vector<std::string> presets = {kAssetExportPresetHighestQuality};
  // The HEVC preset depends on whether the FFmpeg in use was built with libx265, so callers should
  // query the presets rather than assume it.
  if (avcodec_find_encoder_by_name("libx265")) presets.push_back(kAssetExportPresetHEVCHighestQuality);
  return presets;
}

std::shared_ptr<AssetExportSession> AssetExportSession::make(AssetRef asset,
                                                             const std::string& presetName) {
  const auto presets = exportPresetsCompatibleWithAsset(asset);
  // This one check refuses an unknown preset, a null asset and an asset without video, since the
  // list is empty for the last two.
  if (std::find(presets.begin(), presets.end(), presetName) == presets.end()) return nullptr;
  return std::shared_ptr<AssetExportSession>(new AssetExportSession(std::move(asset), presetName));
}

std::vector<std::string> AssetExportSession::supportedFileTypes() const {
  return {kFileTypeQuickTimeMovie};
}

AssetExportSession::Status AssetExportSession::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

ErrorRef AssetExportSession::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void AssetExportSession::cancelExport() {
  // For an export under way, this flag is the whole request: the pumps see it before their next
  // sample, and the status changes once they have stopped. Only a session that has not started
  // becomes cancelled at once.
  cancelled_ = true;
  std::lock_guard lock(mutex_);
  if (status_ == Status::unknown) status_ = Status::cancelled;
}

void AssetExportSession::finish(Status status, ErrorRef error) {
  std::function<void()> completion;
  {
    std::lock_guard lock(mutex_);
    // A final status is kept, so a second call neither changes the result nor runs the completion
    // again.
    if (status_ == Status::completed || status_ == Status::failed ||
        (status_ == Status::cancelled && !run_))
      return;
    status_ = status;
    error_ = std::move(error);
    completion = std::move(completion_);
    run_.reset();
  }
  if (status == Status::completed) progress_ = 1.0f;
  // Called after the lock is released, because a completion that asks for status() or error()
  // would otherwise block on the mutex its own thread holds. The progress is set first, so a
  // completion sees 1.0 on success.
  if (completion) completion();
}

void AssetExportSession::exportAsynchronously(std::function<void()> completion) {
  auto self = shared_from_this();
  {
    std::lock_guard lock(mutex_);
    // An export cancelled before it started still gets its completion, on a global queue.
    if (status_ == Status::cancelled) {
      fnd::DispatchQueue::global()->async(std::move(completion));
      return;
    }
    // A second call is ignored and its completion is not kept.
    if (status_ != Status::unknown) return;
    status_ = Status::waiting;
    completion_ = std::move(completion);
  }
  // Failures during setup go through here on the calling thread, so the completion can run before
  // exportAsynchronously returns. The lock must not be held at that point, as finish takes it.
  auto fail = [self](const std::string& message, ErrorRef under = nullptr) {
    self->finish(Status::failed, std::make_shared<AVError>(AVErrorCode::exportFailed,
                                                           "export: " + message, under));
  };
  if (!outputURL_) return fail("no output URL");
  if (outputFileType_ != kFileTypeQuickTimeMovie)
    return fail("file type \"" + outputFileType_ + "\" is not supported");

  const auto video = asset_->tracksWithMediaType(MediaType::video);
  const auto audio = asset_->tracksWithMediaType(MediaType::audio);
  if (video.empty()) return fail("the asset has no video track");
  const AssetTrackRef& videoTrack = video.front();
  auto run = std::make_shared<Run>();
  try {
    run->reader = AssetReader::make(asset_);
    TimeRange range = timeRange_;
    // An unset or empty range means the whole asset. The intersection then trims what runs past
    // the end: 8 s to 15 s of a 10 s asset becomes 8 s to 10 s.
    if (!range.isValid() || range.isEmpty()) range = {Time::zero(), Time::positiveInfinity()};
    range = range.intersection({Time::zero(), asset_->duration()});
    run->reader->setTimeRange(range);
    run->start = range.start;
    // The floor of a millisecond keeps the progress calculation from dividing by zero.
    run->duration = std::max(range.duration.seconds(), 0.001);

    VideoCompositionRef composition =
        composition_ ? composition_ : VideoComposition::makeWithPropertiesOfAsset(asset_);
    auto videoOut = AssetReaderVideoCompositionOutput::make({videoTrack}, cg::PixelBuffer::Format::BGRA32);
    videoOut->setVideoComposition(composition);
    run->videoOut = videoOut;
    run->reader->addOutput(videoOut);
    if (!audio.empty()) {
      run->audioOut = AssetReaderTrackOutput::make(audio.front());
      run->reader->addOutput(run->audioOut);
    }

    run->writer = AssetWriter::make(*outputURL_, outputFileType_);
    const cg::Size size = composition->renderSize().width > 0 ? composition->renderSize()
                                                              : videoTrack->orientedNaturalSize();
    VideoSettings settings;
    const bool hevc = preset_ == kAssetExportPresetHEVCHighestQuality;
    settings.codec = hevc ? kVideoCodecTypeHEVC : kVideoCodecTypeH264;
    settings.profileLevel = hevc ? kVideoProfileLevelHEVCMainAutoLevel : kVideoProfileLevelH264HighAutoLevel;
    settings.width = even(size.width);
    settings.height = even(size.height);
    const double fps = 1.0 / composition->frameDuration().seconds();
    settings.expectedSourceFrameRate = int(std::lround(fps));
    // Takes the source's data rate or the floor, whichever is higher. At 1920 × 1080 and 30 fps
    // the floor is 0.13 × 2,073,600 × 30, about 8.09 Mbit/s, so a 20 Mbit/s source keeps its 20
    // and a 3 Mbit/s one is raised.
    settings.averageBitRate = int64_t(std::max<double>(
        videoTrack->estimatedDataRate(), kMinBitsPerPixel * settings.width * settings.height * fps));
    // Each colour tag falls back to BT.709 separately when the composition leaves it empty.
    settings.colorPrimaries = composition->colorPrimaries().empty() ? kVideoColorITU_R_709_2
                                                                    : composition->colorPrimaries();
    settings.transferFunction = composition->colorTransferFunction().empty()
                                    ? kVideoColorITU_R_709_2
                                    : composition->colorTransferFunction();
    settings.yCbCrMatrix = composition->colorYCbCrMatrix().empty() ? kVideoColorITU_R_709_2
                                                                   : composition->colorYCbCrMatrix();
    run->videoIn = AssetWriterInput::make(MediaType::video, settings);
    run->writer->addInput(run->videoIn);
    if (run->audioOut && !audio.front()->formatDescriptions().empty()) {
      // Audio gets no encoding settings, just the track's format description. If the writer will
      // not accept that input, it is dropped and the movie is exported without sound instead of
      // failing.
      run->audioIn = AssetWriterInput::make(MediaType::audio, std::nullopt,
                                            audio.front()->formatDescriptions().front());
      if (run->writer->canAddInput(run->audioIn))
        run->writer->addInput(run->audioIn);
      else
        run->audioIn.reset();
    }
    std::vector<MetadataItem> items;
    // Metadata set on the session replaces the asset's, even if the list is empty. Otherwise the
    // common items come first, followed by those of each format, so an item with a common key
    // appears under both keys. The filter applies in either case.
    if (metadata_) {
      items = *metadata_;
    } else {
      items = asset_->commonMetadata();
      for (const std::string& f : asset_->availableMetadataFormats()) {
        const auto more = asset_->metadataForFormat(f);
        items.insert(items.end(), more.begin(), more.end());
      }
    }
    if (filter_) items = filter_->apply(items);
    run->writer->setMetadata(std::move(items));
  } catch (const fnd::Error& e) {
    return fail(e.localizedDescription(), std::make_shared<fnd::Error>(e));
  }

  if (!run->reader->startReading()) {
    ErrorRef e = run->reader->error();
    return fail(e ? e->localizedDescription() : "reader did not start", e);
  }
  if (!run->writer->startWriting()) {
    // The reader is already running by now, so it has to be stopped before the failure is
    // reported.
    run->reader->cancelReading();
    ErrorRef e = run->writer->error();
    return fail(e ? e->localizedDescription() : "writer did not start", e);
  }
  // Samples keep their times in the asset, so the session starts at the range's start, not at
  // zero.
  run->writer->startSessionAtSourceTime(run->start);
  {
    std::lock_guard lock(mutex_);
    if (status_ == Status::waiting) status_ = Status::exporting;
    run_ = run;
  }
  run->group = fnd::DispatchGroup::make();
  run->videoQueue = fnd::DispatchQueue::make("av.export.video");
  run->audioQueue = fnd::DispatchQueue::make("av.export.audio");

  const auto pump = [self, run](std::shared_ptr<AssetWriterInput> in,
                                std::shared_ptr<AssetReaderOutput> out, bool reports) {
    // The block may be called again after it has finished, and leaving the group twice would
    // unbalance it. The flag is shared by pointer so that copies of the block see the same value,
    // and exchange lets just the first one leave.
    auto done = std::make_shared<std::atomic<bool>>(false);
    run->group->enter();
    in->requestMediaDataWhenReady(in == run->videoIn ? run->videoQueue : run->audioQueue,
                                  [self, run, in, out, reports, done] {
      while (in->isReadyForMoreMediaData()) {
        // A null sample ends the pump whether the cause is the end of the track, a read error or a
        // cancel; the block run after both pumps tells these apart.
        SampleBufferRef s = self->cancelled_ ? nullptr : out->copyNextSampleBuffer();
        if (!s || !in->append(s)) {
          in->markAsFinished();
          if (!done->exchange(true)) run->group->leave();
          return;
        }
        if (reports) {
          const double p = (s->presentationTimeStamp() - run->start).seconds() / run->duration;
          // With a start of 8 s and a duration of 2 s, a sample at 9 s reports 0.5. NaN has to be
          // caught first, as clamp would let it through.
          self->progress_ = float(std::isnan(p) ? 1.0 : std::clamp(p, 0.0, 1.0));
        }
      }
      // The writer stopped wanting data (failed or cancelled).
      in->markAsFinished();
      if (!done->exchange(true)) run->group->leave();
    });
  };
  // Video alone drives the progress, so the two pumps do not overwrite each other's values.
  pump(run->videoIn, run->videoOut, true);
  if (run->audioIn) pump(run->audioIn, run->audioOut, false);

  // Registered after the pumps have entered the group; on an empty group the block would be run
  // straight away.
  run->group->notify(fnd::DispatchQueue::global(), [self, run] {
    // The order of these checks matters. A cancel or a read error also ends the pumps early, and
    // going on to finishWriting would complete a truncated movie and report success. A cancel
    // arriving after this check no longer changes the outcome.
    if (self->cancelled_) {
      run->reader->cancelReading();
      run->writer->cancelWriting();
      return self->finish(Status::cancelled, nullptr);
    }
    if (run->reader->status() == AssetReader::Status::failed) {
      run->writer->cancelWriting();
      ErrorRef e = run->reader->error();
      return self->finish(Status::failed, std::make_shared<AVError>(
          AVErrorCode::exportFailed, "export: " + (e ? e->localizedDescription() : "read failed"), e));
    }
    // A failed append is not reported by the pump; it shows up here as a writer status other than
    // completed.
    run->writer->finishWriting([self, run] {
      if (run->writer->status() == AssetWriter::Status::completed) return self->finish(Status::completed, nullptr);
      ErrorRef e = run->writer->error();
      // A full disk keeps its own code wherever it sits in the error chain, so that callers can
      // tell it from other failures. The writer's error is attached as the underlying one in both
      // cases.
      const AVErrorCode code = e && e->chainContains(kAVFoundationErrorDomain, int64_t(AVErrorCode::diskFull))
                                   ? AVErrorCode::diskFull
                                   : AVErrorCode::exportFailed;
      self->finish(Status::failed, std::make_shared<AVError>(
          code, "export: " + (e ? e->localizedDescription() : "write failed"), e));
    });
  });
}

}  // namespace av
