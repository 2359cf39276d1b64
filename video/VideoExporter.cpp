/*
 * Exports one edited video: it reads the source through a composition that renders the edit,
 * writes the frames to a QuickTime movie and hands that to the photo library. exportVideo builds
 * and starts the reader and the writer, then videoPump and audioPump move the samples, each on its
 * own queue. Once the pumps have left the dispatch group, finish and then finishWriting settle the
 * outcome on the main queue. All of these share one Export, and a cancel is only a flag in its
 * Task that they check. Set-up failures skip the pumps and complete before exportVideo returns.
 */
#include "video/VideoExporter.h"

#include <algorithm>
#include <cmath>

#include "platform/av/AssetImageGenerator.h"
#include "platform/av/AssetReader.h"
#include "platform/av/AssetWriter.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UUID.h"
#include "platform/photos/PhotosError.h"
#include "render/photo/RenderContext.h"
#include "render/video/FilterHolder.h"
#include "render/video/VideoEffectChain.h"
#include "render/video/VideoFramePipeline.h"

namespace mirvok::VideoExporter {
namespace fs = std::filesystem;
namespace {

constexpr int64_t kMinimumBitRate = 8'000'000;
// Counts the levels below the outer error, so isDiskFull looks at nine errors at most and also
// ends on a chain that loops.
constexpr int kUnderlyingErrorDepth = 8;
constexpr const char* kDescriptionText = "Edited with Mirvok app";

// The edit as the export renders it: a copy of the holder's settings at full resolution with
// per-frame seeds, a new cache generation and effect objects of its own.
std::shared_ptr<FilterHolder> exportHolder(const FilterHolder& holder) {
  FrameSettings settings = *holder.snapshot();
  settings.pinnedFrameSeed.reset();
  settings.previewRenderSize.reset();
  ++settings.cacheGeneration;
  // An edit without effects keeps its empty list; otherwise the whole list is replaced, so that
  // preview and export hold different effect objects.
  if (!settings.effects.empty()) settings.effects = VideoEffectChain::makeEffects();
  return FilterHolder::make(std::move(settings));
}

// Only the first format description counts. A null track or one without descriptions gives false,
// which exportVideo turns into HEVC.
bool isH264(const av::AssetTrackRef& track) {
  return track && !track->formatDescriptions().empty() &&
         track->formatDescriptions().front().mediaSubType == av::kVideoCodecTypeH264;
}

// Rounds the composed size, 47.6 to 48; a composed size of zero or less falls back to the track's
// own, with its fraction cut off.
int roundedDimension(double composed, double natural) {
  return composed > 0 ? int(std::round(composed)) : int(natural);
}

// The error_code overload does not throw, so the end paths can call this whether or not the writer
// has left a file.
void removeQuietly(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
}

std::string errorText(const av::ErrorRef& error) {
  return error ? error->localizedDescription() : std::string();
}

// What a failed read or write ends as.
ExportError failure(const av::ErrorRef& error, std::string text) {
  // A full disk is recognised anywhere down the error's chain. A null error goes straight to
  // ExportFailed with the caller's text.
  if (error && isDiskFull(*error)) return DiskFull{std::move(text)};
  return ExportError(ExportFailed{std::move(text)});
}

// The state of one export, kept alive by the blocks that capture it. exportVideo fills it before
// the pumps start; after that only framesWritten changes.
struct Export {
  std::shared_ptr<Task> task;
  // The audio pair may stay null, one or both; the audio pump runs only when both are set.
  std::shared_ptr<av::AssetReaderOutput> videoOutput, audioOutput;
  std::shared_ptr<av::AssetWriterInput> videoInput, audioInput;
  fs::path file;
  av::Time start = av::Time::zero();
  int64_t framesWritten = 0;  // on the video queue until the pumps end
  double divisor = 0.001;
  Progress progress;
  Completion completion;
};

void end(const Export& e, const Result& result) { e.completion(result); }

// Runs each time the input can take more and returns when it is full, to be called again later.
// The shared `done` outlives the single call, so the group is left only once.
void videoPump(const std::shared_ptr<Export>& e, const std::shared_ptr<fnd::DispatchGroup>& group,
               const std::shared_ptr<bool>& done) {
  while (!*done && e->videoInput->isReadyForMoreMediaData()) {
    av::SampleBufferRef sample;
    // Checked before each sample: a cancel, a failed reader and the plain end of the video all
    // leave `sample` null and end the pump alike. Which one it was is sorted out in finish.
    if (!e->task->isCancelled() && e->task->reader()->status() == av::AssetReader::Status::reading)
      sample = e->videoOutput->copyNextSampleBuffer();
    if (!sample) {
      e->videoInput->markAsFinished();
      *done = true;
      group->leave();
      return;
    }
    // A sample without a picture is neither written nor counted, so it cannot make an empty movie
    // look like a good one.
    if (!sample->imageBuffer()) continue;
    if (e->task->writer()->status() != av::AssetWriter::Status::writing ||
        !e->videoInput->append(sample)) {
      e->videoInput->markAsFinished();
      *done = true;
      group->leave();
      return;
    }
    ++e->framesWritten;
    // For a trim from 0.5 to 1.0 the divisor is 0.5, so the frame at 0.75 reports (0.75 - 0.5) /
    // 0.5 = 0.5.
    double fraction = (sample->presentationTimeStamp().seconds() - e->start.seconds()) / e->divisor;
    // std::clamp would let a NaN through, so that is dealt with first.
    fraction = std::isnan(fraction) ? 1.0 : std::clamp(fraction, 0.0, 1.0);
    // Queued before the pump leaves the group, so each frame's fraction is delivered before finish
    // runs on the same main queue.
    fnd::DispatchQueue::main()->async([progress = e->progress, f = float(fraction)] { progress(f); });
  }
}

void audioPump(const std::shared_ptr<Export>& e, const std::shared_ptr<fnd::DispatchGroup>& group,
               const std::shared_ptr<bool>& done) {
  while (!*done && e->audioInput->isReadyForMoreMediaData()) {
    av::SampleBufferRef sample;
    if (!e->task->isCancelled() && e->task->reader()->status() == av::AssetReader::Status::reading)
      sample = e->audioOutput->copyNextSampleBuffer();
    // A refused append ends only the sound here; the video pump carries on, and the writer's
    // status is judged in finishWriting.
    if (!sample || !e->audioInput->append(sample)) {
      e->audioInput->markAsFinished();
      *done = true;
      group->leave();
      return;
    }
  }
}

// Runs on the main queue once the writer is done. Each branch either ends the export or passes the
// completion on to the library save, so it is called once.
void finishWriting(const std::shared_ptr<Export>& e) {
  const auto& writer = e->task->writer();
  const auto& reader = e->task->reader();
  std::string text = "unknown";
  if (writer->error()) text = "writer: " + errorText(writer->error());
  else if (reader->error()) text = "reader: " + errorText(reader->error());
  switch (writer->status()) {
    case av::AssetWriter::Status::cancelled:
      removeQuietly(e->file);
      return end(*e, Cancelled{});
    case av::AssetWriter::Status::failed:
      removeQuietly(e->file);
      return end(*e, failure(writer->error() ? writer->error() : reader->error(), text));
    case av::AssetWriter::Status::completed:
      // Must come before the cancel check below, since the progress callback may itself cancel.
      e->progress(1.0f);
      // A cancel that came while the writer finished still wins: nothing goes to the library.
      if (e->task->isCancelled()) {
        removeQuietly(e->file);
        return end(*e, Cancelled{});
      }
      // A movie the library does not take is of no use: it goes, and a retry exports anew.
      return saveToPhotoLibrary(fnd::URL::fileURL(e->file),
                                [file = e->file, completion = e->completion](const Result& r) {
                                  if (!std::holds_alternative<fnd::URL>(r)) removeQuietly(file);
                                  completion(r);
                                });
    default:
      removeQuietly(e->file);
      return end(*e, ExportFailed{"status " + std::to_string(int(writer->status())) + ": " + text});
  }
}

// Runs once, after the last pump has ended. The cancel is tested first because a cancelled export
// may also have no frames, which would otherwise be reported as a failure.
void finish(const std::shared_ptr<Export>& e) {
  const auto& reader = e->task->reader();
  const auto& writer = e->task->writer();
  if (e->task->isCancelled()) {
    reader->cancelReading();
    writer->cancelWriting();
    removeQuietly(e->file);
    return end(*e, Cancelled{});
  }
  if (reader->status() == av::AssetReader::Status::failed) {
    const auto error = reader->error();
    writer->cancelWriting();
    removeQuietly(e->file);
    return end(*e, failure(error, "reader: " + (error ? errorText(error) : std::string("failed"))));
  }
  // A movie without frames is none: a reader that read none failed, whatever it says.
  if (e->framesWritten == 0) {
    writer->cancelWriting();
    removeQuietly(e->file);
    return end(*e, ExportFailed{"reader: no frame of the video could be read"});
  }
  writer->finishWriting([e] { fnd::DispatchQueue::main()->async([e] { finishWriting(e); }); });
}

}  // namespace

Task::Task(std::shared_ptr<av::AssetReader> reader, std::shared_ptr<av::AssetWriter> writer)
    : reader_(std::move(reader)), writer_(std::move(writer)) {}

// Only sets the flag. The pumps see it before their next sample, and finish then stops the reader
// and the writer. Once the library save has begun nothing looks at it any more.
void Task::cancel() {
  std::lock_guard lock(lock_);
  cancelled_ = true;
}

bool Task::isCancelled() const {
  std::lock_guard lock(lock_);
  return cancelled_;
}

std::shared_ptr<Task> exportVideo(const fnd::URL& source, const FilterHolder& holder,
                                  double trimStart, double trimEnd, Progress progress,
                                  Completion completion) {
  return exportVideo(source, holder, trimStart, trimEnd,
                     fnd::Container::tmp() / ("mirvok-app-" + fnd::UUID().uuidString() + ".mov"),
                     std::move(progress), std::move(completion));
}

std::shared_ptr<Task> exportVideo(const fnd::URL& source, const FilterHolder& holder,
                                  double trimStart, double trimEnd, const fs::path& movie,
                                  Progress progress, Completion completion) {
  const auto asset = av::Asset::make(source);
  const auto own = exportHolder(holder);
  // A failed start waits for the filters' preparation it began, so none outlives the export
  // (or, in a tool that then exits, the process's statics).
  const auto preparing = fnd::DispatchGroup::make();
  // Captures by reference, so `completion` must not be moved away before the last call of this. On
  // the earliest failures the group is still empty and the wait ends at once.
  const auto fail = [&](ExportError error) -> std::shared_ptr<Task> {
    preparing->wait();
    completion(error);
    return nullptr;
  };

  const auto videoTracks = asset->tracksWithMediaType(av::MediaType::video);
  if (videoTracks.empty()) return fail(SessionInitFailed{});
  const auto& videoTrack = videoTracks.front();
  // Such a movie would export to one without frames.
  if (!videoTrack->isPlayable())
    return fail(ExportFailed{"the video track is unplayable: " + videoTrack->unplayableReason()});
  const auto audioTracks = asset->tracksWithMediaType(av::MediaType::audio);
  const av::AssetTrackRef audioTrack = audioTracks.empty() ? nullptr : audioTracks.front();
  // An H.264 source stays H.264; any other codec is exported as HEVC.
  const bool hevc = !isH264(videoTrack);
  const auto composition = makeVideoComposition(asset, own, RenderContext::videoContext());
  // While the reader and the writer open and the first frames decode.
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)
      ->async(preparing, [own, size = composition->renderSize()] { prepareFrames(*own, size); });

  auto e = std::make_shared<Export>();
  e->file = movie;

  std::shared_ptr<av::AssetReader> reader;
  try {
    reader = av::AssetReader::make(asset);
  } catch (const fnd::Error& error) {
    return fail(ExportFailed{"reader init: " + error.localizedDescription()});
  }
  // Equal or reversed bounds, such as the 0 and 0 of an untrimmed edit, export the whole video.
  const bool trimmed = trimStart < trimEnd;
  if (trimmed) {
    e->start = av::Time::withSeconds(trimStart, 600);
    reader->setTimeRange(av::TimeRange::fromStartToEnd(e->start, av::Time::withSeconds(trimEnd, 600)));
  }
  // Frames are composed straight into the 4:2:0 pictures the encoder takes.
  auto videoOutput = av::AssetReaderVideoCompositionOutput::make(
      {videoTrack}, cg::PixelBuffer::Format::YCbCr420Planar);
  videoOutput->setVideoComposition(composition);
  if (!reader->canAddOutput(videoOutput)) return fail(ExportFailed{"reader cannot add compositionOutput"});
  reader->addOutput(videoOutput);
  e->videoOutput = videoOutput;
  if (audioTrack) {
    auto audioOutput = av::AssetReaderTrackOutput::make(audioTrack);
    // Sound that the reader cannot deliver is dropped, and the export goes on without it.
    if (reader->canAddOutput(audioOutput)) {
      reader->addOutput(audioOutput);
      e->audioOutput = audioOutput;
    }
  }

  std::shared_ptr<av::AssetWriter> writer;
  try {
    writer = av::AssetWriter::make(fnd::URL::fileURL(e->file), av::kFileTypeQuickTimeMovie);
  } catch (const fnd::Error& error) {
    return fail(ExportFailed{"writer init: " + error.localizedDescription()});
  }

  av::VideoSettings settings;
  settings.codec = hevc ? av::kVideoCodecTypeHEVC : av::kVideoCodecTypeH264;
  settings.width = roundedDimension(composition->renderSize().width, videoTrack->naturalSize().width);
  settings.height = roundedDimension(composition->renderSize().height, videoTrack->naturalSize().height);
  // A fifth above the source's rate, but not under the floor: 5,000,000 gives 6,000,000 and is
  // raised to 8,000,000, while 10,000,000 gives 12,000,000.
  settings.averageBitRate =
      std::max<int64_t>(kMinimumBitRate, int64_t(double(videoTrack->estimatedDataRate()) * 1.2));
  settings.profileLevel = hevc ? av::kVideoProfileLevelHEVCMainAutoLevel
                               : av::kVideoProfileLevelH264HighAutoLevel;
  settings.allowFrameReordering = true;
  if (videoTrack->nominalFrameRate() > 0)
    settings.expectedSourceFrameRate = int(std::round(videoTrack->nominalFrameRate()));
  settings.colorPrimaries = settings.transferFunction = settings.yCbCrMatrix =
      av::kVideoColorITU_R_709_2;
  auto videoInput = av::AssetWriterInput::make(av::MediaType::video, settings);
  videoInput->setExpectsMediaDataInRealTime(false);
  // The composition has already turned the frames upright; copying the source's transform would
  // rotate them a second time.
  videoInput->setTransform(cg::AffineTransform::identity());
  std::vector<av::MetadataItem> trackItems;
  for (const auto& format : videoTrack->availableMetadataFormats())
    for (auto& item : videoTrack->metadataForFormat(format)) trackItems.push_back(std::move(item));
  if (!trackItems.empty()) videoInput->setMetadata(std::move(trackItems));
  if (!writer->canAddInput(videoInput)) return fail(ExportFailed{"writer cannot add videoInput"});
  writer->addInput(videoInput);
  e->videoInput = videoInput;
  if (audioTrack && !audioTrack->formatDescriptions().empty()) {
    // No output settings means the samples are passed through without encoding them again; the
    // source's format description tells the writer what they hold.
    auto audioInput = av::AssetWriterInput::make(av::MediaType::audio, std::nullopt,
                                                 audioTrack->formatDescriptions().front());
    audioInput->setExpectsMediaDataInRealTime(false);
    if (writer->canAddInput(audioInput)) {
      writer->addInput(audioInput);
      e->audioInput = audioInput;
    }
  }

  std::vector<av::MetadataItem> items = asset->commonMetadata();
  for (const auto& format : asset->availableMetadataFormats())
    for (auto& item : asset->metadataForFormat(format)) items.push_back(std::move(item));
  av::MetadataItem description;
  description.setIdentifier(av::kMetadataIdentifierQuickTimeMetadataDescription);
  description.value = kDescriptionText;
  description.dataType = av::kMetadataBaseDataTypeUTF8;
  items.push_back(description);
  // AVFoundation takes a writer's metadata only before startWriting.
  writer->setMetadata(std::move(items));

  // The writer is not started when the reader fails, so the reader's error is looked at first.
  if (!reader->startReading() || !writer->startWriting()) {
    const av::ErrorRef error = reader->error() ? reader->error() : writer->error();
    writer->cancelWriting();
    removeQuietly(e->file);
    return fail(failure(error, error ? errorText(error) : std::string("start failed")));
  }
  // Samples keep their source times, so a trim that starts at 0.5 needs the session to start there
  // for the movie to begin at zero.
  writer->startSessionAtSourceTime(e->start);
  progress(0.0f);

  e->task = std::make_shared<Task>(reader, writer);
  const double duration = trimmed ? trimEnd - trimStart : asset->duration().seconds();
  // An indefinite duration is not finite and a very short one could be zero; the lower limit keeps
  // the division in videoPump defined.
  e->divisor = std::isfinite(duration) ? std::max(duration, 0.001) : 0.001;
  e->progress = std::move(progress);
  e->completion = std::move(completion);

  const auto videoQueue = fnd::DispatchQueue::make("mirvok.export.video");
  const auto audioQueue = fnd::DispatchQueue::make("mirvok.export.audio");
  const auto group = fnd::DispatchGroup::make();
  // Entered before the request, because the block may run, and leave the group, at once on its own
  // queue.
  group->enter();
  auto videoDone = std::make_shared<bool>(false);
  videoInput->requestMediaDataWhenReady(videoQueue, [e, group, videoDone] { videoPump(e, group, videoDone); });
  if (e->audioInput && e->audioOutput) {
    group->enter();
    auto audioDone = std::make_shared<bool>(false);
    e->audioInput->requestMediaDataWhenReady(audioQueue,
                                             [e, group, audioDone] { audioPump(e, group, audioDone); });
  }
  group->notify(fnd::DispatchQueue::main(), [e] { finish(e); });
  // The caller may drop the task: the pumps hold the Export, which holds the Task.
  return e->task;
}

void renderFirstFrame(const fnd::URL& source, const FilterHolder& holder,
                      std::function<void(cg::ImageRef)> completion) {
  const auto asset = av::Asset::make(source);
  const auto own = exportHolder(holder);
  auto generator = av::AssetImageGenerator::make(asset);
  generator->setAppliesPreferredTrackTransform(true);
  generator->setVideoComposition(makeVideoComposition(asset, own, RenderContext::videoContext()));
  generator->setRequestedTimeToleranceBefore(av::Time::zero());
  // Up to one second later (600/600) is accepted, for a video whose first frame does not start at
  // time zero.
  generator->setRequestedTimeToleranceAfter(av::Time(600, 600));
  // Rendering blocks, so it runs off the main queue. After an error `image` is still null, and the
  // completion gets that.
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([generator, completion] {
    cg::ImageRef image;
    try {
      image = generator->copyCGImage(av::Time::zero());
    } catch (const fnd::Error& e) {
      fnd::print("renderFirstFrame failed: " + e.localizedDescription());
    }
    fnd::DispatchQueue::main()->async([completion, image] { completion(image); });
  });
}

bool isDiskFull(const fnd::Error& error) {
  const fnd::Error* e = &error;
  for (int depth = 0; e && depth <= kUnderlyingErrorDepth; ++depth, e = e->underlyingError()) {
    if ((e->domain() == av::kAVFoundationErrorDomain && e->code() == int64_t(av::AVErrorCode::diskFull)) ||
        (e->domain() == "NSCocoaErrorDomain" && e->code() == 640) ||
        (e->domain() == "NSPOSIXErrorDomain" && e->code() == 28))
      return true;
  }
  // Last resort when no code matched: the text of the outer error alone, in lower case so that the
  // spelling of the message does not matter.
  std::string text = error.localizedDescription();
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text.find("disk full") != std::string::npos || text.find("out of space") != std::string::npos;
}

std::string describe(const ExportError& error) {
  // The last branch stands for Cancelled, so a new case added to ExportError needs a branch of its
  // own or it is described as cancelled.
  return std::visit(
      [](const auto& e) -> std::string {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, ExportFailed>) return "exportFailed: " + e.text;
        else if constexpr (std::is_same_v<T, DiskFull>) return "diskFull: " + e.text;
        else if constexpr (std::is_same_v<T, PhotosSaveFailed>)
          return "photosSaveFailed: " + (e.error ? e.error->localizedDescription() : std::string());
        else if constexpr (std::is_same_v<T, SessionInitFailed>) return "sessionInitFailed";
        else if constexpr (std::is_same_v<T, PhotosAuthDenied>) return "photosAuthDenied";
        else return "cancelled";
      },
      error);
}

// The base is initialised first and reads the index and the text from `error`; only then is it
// moved into the member.
CasedError::CasedError(ExportError error)
    : fnd::Error("VideoExporter.ExportError", int64_t(error.index()), describe(error)),
      error_(std::move(error)) {}

std::string CasedError::exportErrorCase() const {
  // Indexed by the variant's index, so the order must follow ExportError. The assertion below
  // checks the number of names, not their order.
  constexpr const char* kCases[] = {"exportFailed",      "diskFull",         "photosSaveFailed",
                                    "sessionInitFailed", "photosAuthDenied", "cancelled"};
  static_assert(std::size(kCases) == std::variant_size_v<ExportError>);
  return kCases[error_.index()];
}

std::optional<std::string> CasedError::exportErrorMessage() const {
  if (const auto* e = std::get_if<ExportFailed>(&error_)) return e->text;
  if (const auto* e = std::get_if<DiskFull>(&error_)) return e->text;
  return std::nullopt;
}

// The pointer is borrowed from error_ and is valid only while this object lives.
const fnd::Error* CasedError::exportWrappedError() const {
  const auto* e = std::get_if<PhotosSaveFailed>(&error_);
  return e ? e->error.get() : nullptr;
}

}  // namespace mirvok::VideoExporter
