/*
 * Pulls samples out of an asset's tracks: packets as stored, decoded frames, or frames run through
 * a video composition. startReading starts the outputs and moves the shared state to reading; each
 * copyNextSampleBuffer call then checks that state, asks produce for one sample and records an end
 * or an error. The reader is completed once all its outputs have run dry. The composition output
 * works ahead on two threads, one decoding and one composing, which stop() ends. Outputs have to
 * be added before reading starts.
 */
#include "platform/av/AssetReader.h"

#include <condition_variable>
#include <deque>
#include <thread>

#include "platform/av/internal/Codec.h"
#include "platform/av/internal/Compositor.h"
#include "platform/av/internal/FFmpeg.h"
#include "platform/av/internal/VideoDecoder.h"
#include "platform/foundation/Thread.h"

namespace av {

// Shared between a reader and its outputs, so that each output can see a cancellation and report
// its own end or failure. The mutex guards all the fields.
struct ReaderState {
  std::mutex mutex;
  AssetReader::Status status = AssetReader::Status::unknown;
  ErrorRef error;
  size_t outputs = 0, doneOutputs = 0;
};

namespace {

// Frames composed ahead of the consumer.
constexpr size_t kFramesAhead = 1;

TimeRange wholeAsset() { return {Time::zero(), Time::positiveInfinity()}; }

ErrorRef toRef(const fnd::Error& e) { return std::make_shared<fnd::Error>(e); }

}  // namespace

AssetReaderOutput::~AssetReaderOutput() = default;

SampleBufferRef AssetReaderOutput::copyNextSampleBuffer() {
  if (!state_) return nullptr;
  {
    std::lock_guard lock(state_->mutex);
    // The lock is dropped before produce(), which may decode or wait for a long time;
    // cancelReading and status() need the mutex meanwhile.
    if (state_->status != AssetReader::Status::reading || done_) return nullptr;
  }
  SampleBufferRef sample;
  try {
    sample = produce();
  } catch (const fnd::Error& e) {
    std::lock_guard lock(state_->mutex);
    // Only the first failure is kept, and an error that arrives after a cancel does not replace
    // the cancelled status.
    if (state_->status == AssetReader::Status::reading) {
      state_->status = AssetReader::Status::failed;
      state_->error = toRef(e);
    }
    return nullptr;
  }
  std::lock_guard lock(state_->mutex);
  // The status may have changed during produce(); a sample finished after a cancel is dropped.
  if (state_->status != AssetReader::Status::reading) return nullptr;
  if (!sample) {
    // done_ makes an output count once. With two outputs, the first to end leaves the reader
    // reading and the second completes it.
    done_ = true;
    if (++state_->doneOutputs == state_->outputs) state_->status = AssetReader::Status::completed;
  }
  return sample;
}

// Samples as stored, or decoded frames, of one track.
struct AssetReaderTrackOutput::Impl {
  AssetTrackRef track;
  TimeRange range;
  // Empty for samples as stored; a value selects decoding to that format.
  std::optional<cg::PixelBuffer::Format> format;
  // Stored samples.
  std::vector<TrackSegment> segments;
  size_t segment = 0;
  ff::Input input;
  std::string inputPath;
  int streamIndex = -1;
  ff::Packet packet;
  // Decoded frames, and what turns them into another format.
  std::unique_ptr<TrackFrameSource> frames;
  std::unique_ptr<FrameCompositor> converter;

  // Sets `segment` even when i is past the end, which is what stops the loop in nextStored.
  bool openSegment(size_t i) {
    segment = i;
    if (i >= segments.size()) return false;
    const TrackSegment& s = segments[i];
    // Neighbouring segments cut from one file share the open input.
    if (!input || inputPath != s.sourcePath) {
      input = ff::openInput(s.sourcePath);
      inputPath = s.sourcePath;
    }
    // Track IDs count from one and stream indices from zero, so track 1 is stream 0.
    streamIndex = s.sourceTrackID - 1;
    if (streamIndex < 0 || unsigned(streamIndex) >= input->nb_streams)
      throw AVError(AVErrorCode::operationNotSupportedForAsset,
                    "read \"" + s.sourcePath + "\": no track " + std::to_string(s.sourceTrackID));
    // Set again for each segment, because a reused input may still be discarding the stream this
    // one needs.
    for (unsigned k = 0; k < input->nb_streams; ++k)
      input->streams[k]->discard = int(k) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVStream* st = input->streams[streamIndex];
    // For source 10 to 14 s placed at 2 to 6 s and a range starting at 3 s, this is 10 + (3 - 2) =
    // 11 s. A range starting before the segment adds nothing.
    const Time from = s.source.start + maxTime(Time::zero(), range.start - s.target.start);
    // The backward flag aims for a keyframe at or before the time; nextStored skips what comes too
    // early.
    av_seek_frame(input.get(), streamIndex, ff::fromTime(from, st->time_base), AVSEEK_FLAG_BACKWARD);
    return true;
  }

  SampleBufferRef nextStored() {
    while (segment < segments.size()) {
      const TrackSegment& s = segments[segment];
      const int r = av_read_frame(input.get(), packet.get());
      // The end of the file ends this segment only; reading goes on with the next one.
      if (r == AVERROR_EOF || (r < 0 && avio_feof(input->pb))) {
        openSegment(segment + 1);
        continue;
      }
      if (r < 0) throw ff::error(r, AVErrorCode::fileFailedToParse, "read \"" + inputPath + "\"");
      // Releases the packet on every way out of this pass, `continue` included. The returned
      // sample has its own copy of the bytes.
      struct Unref {
        AVPacket* p;
        ~Unref() { av_packet_unref(p); }
      } unref{packet.get()};
      if (packet->stream_index != streamIndex) continue;
      const AVStream* st = input->streams[streamIndex];
      const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
      const Time pts = ff::toTime(ts, st->time_base);
      if (!pts.isValid() || pts < s.source.start) continue;
      if (!(pts < s.source.end())) {
        openSegment(segment + 1);
        continue;
      }
      // Moves source times onto the track's timeline: with the segment above, 2 - 10 = -8, so a
      // packet at 11 s comes out at 3 s.
      const Time offset = s.target.start - s.source.start;
      const Time at = pts + offset;
      if (at < range.start) continue;
      // The range excludes its end, so a sample exactly there finishes the output.
      if (!(at < range.end())) return nullptr;
      // Shifted by the same offset, which keeps the distance between decoding and presentation
      // times.
      const Time dts = packet->dts != AV_NOPTS_VALUE ? ff::toTime(packet->dts, st->time_base) + offset
                                                     : at;
      return SampleBuffer::makeWithData(
          std::vector<uint8_t>(packet->data, packet->data + packet->size), at, dts,
          ff::toTime(packet->duration, st->time_base), (packet->flags & AV_PKT_FLAG_KEY) != 0,
          track->formatDescriptions().empty() ? FormatDescription{}
                                              : track->formatDescriptions().front());
    }
    return nullptr;
  }

  SampleBufferRef nextDecoded() {
    for (;;) {
      std::optional<TrackFrameSource::Frame> f = frames->next();
      if (!f) return nullptr;
      // Seeking can land before the range, so earlier frames are decoded and passed over.
      if (f->time < range.start) continue;
      if (!(f->time < range.end())) return nullptr;
      if (!f->image) continue;  // a damaged frame that gave no picture
      std::shared_ptr<cg::PixelBuffer> image = f->image;
      if (*format != cg::PixelBuffer::Format::BGRA32) {
        // Built on the first frame that needs it. It has no composition and does not apply the
        // track's transform, so only the pixel format changes.
        if (!converter) converter = std::make_unique<FrameCompositor>(nullptr, track, false);
        image = converter->render(*f->image, f->time, *format);
      }
      return SampleBuffer::makeWithImage(std::move(image), f->time, f->duration);
    }
  }
};

std::shared_ptr<AssetReaderTrackOutput> AssetReaderTrackOutput::make(
    AssetTrackRef track, std::optional<cg::PixelBuffer::Format> pixelFormat) {
  return std::shared_ptr<AssetReaderTrackOutput>(
      new AssetReaderTrackOutput(std::move(track), pixelFormat));
}

AssetReaderTrackOutput::AssetReaderTrackOutput(AssetTrackRef track,
                                               std::optional<cg::PixelBuffer::Format> format)
    : AssetReaderOutput(track->mediaType()), track_(std::move(track)), format_(format) {}

AssetReaderTrackOutput::~AssetReaderTrackOutput() = default;

// A pixel format selects the decoding path, which works for video only; without one, the track's
// segments are read as stored packets.
void AssetReaderTrackOutput::start(const AssetRef&, const TimeRange& range) {
  impl_ = std::make_unique<Impl>();
  impl_->track = track_;
  impl_->range = range;
  impl_->format = format_;
  if (format_) {
    if (track_->mediaType() != MediaType::video)
      throw AVError(AVErrorCode::operationNotSupportedForAsset,
                    "reader: decoded output of an audio track is not supported");
    impl_->frames = std::make_unique<TrackFrameSource>(track_);
    impl_->frames->seek(range.start);
    return;
  }
  // Stored samples cannot be stretched: scaled segments are left out.
  for (const TrackSegment& s : track_->segments()) {
    // A segment that ends exactly at the range's start is kept too; nextStored passes over all its
    // packets.
    if (!s.isEmpty() && s.source.duration == s.target.duration &&
        !(s.target.end() < range.start) && s.target.start < range.end())
      impl_->segments.push_back(s);
  }
  impl_->packet = ff::makePacket();
  // With no segments left this does nothing, and the first produce() reports the end.
  impl_->openSegment(0);
}

SampleBufferRef AssetReaderTrackOutput::produce() {
  return impl_->format ? impl_->nextDecoded() : impl_->nextStored();
}

// Decodes frames on one thread and composes them on another, each into a short queue. Both
// are bulk work: what takes the frames, such as a writer's encoder, runs first. Each starts a
// frame only once its queue has room, so no finished frame waits outside a queue.
struct AssetReaderVideoCompositionOutput::Impl {
  // The resampler is used by the decoding thread alone and the compositor by the composing thread
  // alone, so neither needs the mutex.
  std::unique_ptr<FrameResampler> resampler;
  std::unique_ptr<FrameCompositor> compositor;
  cg::PixelBuffer::Format format = cg::PixelBuffer::Format::BGRA32;
  Time frameDuration;

  // A decoded frame, the end (neither), or the error decoding ended with.
  struct Decoded {
    std::optional<TrackFrameSource::Frame> frame;
    std::optional<fnd::Error> error;
  };

  std::mutex mutex;
  // One condition serves the decoder, the composer and the consumer, which wait for different
  // things; hence notify_all throughout.
  std::condition_variable changed;
  std::deque<Decoded> decoded;
  std::deque<SampleBufferRef> queue;
  // `ended` means the last frame was composed; `stopped` asks both threads to quit.
  bool ended = false, stopped = false;
  std::optional<fnd::Error> error;
  std::thread decoder, thread;

  void decode() {
    fnd::Thread::setCurrentScheduling(fnd::Thread::Scheduling::throughput);
    for (;;) {
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stopped || decoded.size() < kFramesAhead; });
        if (stopped) return;
      }
      Decoded d;
      try {
        d.frame = resampler->next();
      } catch (const fnd::Error& e) {
        d.error = e;
      }
      // Both the end and an error come without a frame, and either is the last thing this thread
      // queues.
      const bool last = !d.frame;
      std::lock_guard lock(mutex);
      if (stopped) return;
      decoded.push_back(std::move(d));
      changed.notify_all();
      if (last) return;
    }
  }

  void run() {
    fnd::Thread::setCurrentScheduling(fnd::Thread::Scheduling::throughput);
    for (;;) {
      Decoded d;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock,
                     [&] { return stopped || (!decoded.empty() && queue.size() < kFramesAhead); });
        if (stopped) return;
        d = std::move(decoded.front());
        decoded.pop_front();
        // Wakes the decoder now, so that it prepares the next frame while this one is composed.
        changed.notify_all();
      }
      SampleBufferRef sample;
      try {
        // Thrown again here so that decoding and composing errors end the thread by the same path.
        if (d.error) throw *d.error;
        if (d.frame) {
          const Time at = d.frame->time.convertScale(kCompositionTimescale);
          sample = SampleBuffer::makeWithImage(compositor->render(*d.frame->image, at, format),
                                               at, frameDuration.convertScale(kCompositionTimescale));
        }
      } catch (const fnd::Error& e) {
        std::lock_guard lock(mutex);
        error = e;
        changed.notify_all();
        return;
      }
      std::unique_lock lock(mutex);
      // Neither a frame nor an error arrived, so the track has run out.
      if (!sample) {
        ended = true;
        changed.notify_all();
        return;
      }
      if (stopped) return;
      queue.push_back(std::move(sample));
      changed.notify_all();
    }
  }
};

std::shared_ptr<AssetReaderVideoCompositionOutput> AssetReaderVideoCompositionOutput::make(
    std::vector<AssetTrackRef> tracks, cg::PixelBuffer::Format pixelFormat) {
  return std::shared_ptr<AssetReaderVideoCompositionOutput>(
      new AssetReaderVideoCompositionOutput(std::move(tracks), pixelFormat));
}

AssetReaderVideoCompositionOutput::AssetReaderVideoCompositionOutput(
    std::vector<AssetTrackRef> tracks, cg::PixelBuffer::Format format)
    : AssetReaderOutput(MediaType::video), tracks_(std::move(tracks)), format_(format) {}

// The threads hold a bare pointer to impl_, so they have to be joined before it is destroyed.
AssetReaderVideoCompositionOutput::~AssetReaderVideoCompositionOutput() { stop(); }

void AssetReaderVideoCompositionOutput::start(const AssetRef&, const TimeRange& range) {
  if (!composition_)
    throw AVError(AVErrorCode::operationNotSupportedForAsset,
                  "reader: the composition output has no video composition");
  if (tracks_.empty() || tracks_.front()->mediaType() != MediaType::video)
    throw AVError(AVErrorCode::operationNotSupportedForAsset,
                  "reader: the composition output has no video track");
  const AssetTrackRef& track = tracks_.front();
  Time step = composition_->frameDuration();
  // A composition without a usable frame duration runs at 30 frames per second.
  if (!step.isNumeric() || step.value() <= 0) step = Time(1, 30);
  const TimeRange clipped = range.intersection(track->timeRange());
  impl_ = std::make_unique<Impl>();
  impl_->format = format_;
  impl_->frameDuration = step;
  // Frames wanted in 4:2:0 are composed from 4:2:0 sources where the pictures are stored so.
  impl_->resampler = std::make_unique<FrameResampler>(
      track, clipped, step, format_ == cg::PixelBuffer::Format::YCbCr420Planar);
  impl_->compositor = std::make_unique<FrameCompositor>(composition_, track, true);
  // The threads start last, once everything they read is in place.
  impl_->decoder = std::thread([impl = impl_.get()] { impl->decode(); });
  impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
}

SampleBufferRef AssetReaderVideoCompositionOutput::produce() {
  std::unique_lock lock(impl_->mutex);
  impl_->changed.wait(lock, [&] {
    return !impl_->queue.empty() || impl_->ended || impl_->error || impl_->stopped;
  });
  // Queued frames go out before an error is raised: if frame 6 fails while frame 5 is queued, the
  // consumer gets frame 5 and the next call throws.
  if (!impl_->queue.empty()) {
    SampleBufferRef s = std::move(impl_->queue.front());
    impl_->queue.pop_front();
    impl_->changed.notify_all();
    return s;
  }
  if (impl_->error) throw *impl_->error;
  return nullptr;
}

// May be called before start and more than once: there is then nothing to join. It waits for each
// thread to finish the frame it is working on.
void AssetReaderVideoCompositionOutput::stop() {
  if (!impl_) return;
  {
    std::lock_guard lock(impl_->mutex);
    // Set under the mutex, so a thread cannot check the flag, miss the notification and then sleep
    // for good.
    impl_->stopped = true;
    impl_->changed.notify_all();
  }
  if (impl_->thread.joinable()) impl_->thread.join();
  if (impl_->decoder.joinable()) impl_->decoder.join();
}

std::shared_ptr<AssetReader> AssetReader::make(AssetRef asset) {
  if (ErrorRef e = asset->loadError())
    throw AVError(AVErrorCode::fileFailedToParse, "reader: " + e->localizedDescription(), e);
  return std::shared_ptr<AssetReader>(new AssetReader(std::move(asset)));
}

AssetReader::AssetReader(AssetRef asset)
    : asset_(std::move(asset)), timeRange_(wholeAsset()), state_(std::make_shared<ReaderState>()) {}

AssetReader::~AssetReader() {
  for (const auto& o : outputs_) o->stop();
}

void AssetReader::setTimeRange(const TimeRange& range) {
  // The range is fixed once reading has begun; later calls are ignored.
  if (status() == Status::unknown) timeRange_ = range;
}

bool AssetReader::canAddOutput(const std::shared_ptr<AssetReaderOutput>& output) const {
  // An output that already has a state belongs to a reader and cannot be added again.
  if (!output || output->state_ || status() != Status::unknown) return false;
  if (auto t = std::dynamic_pointer_cast<AssetReaderTrackOutput>(output)) {
    const auto tracks = asset_->tracks();
    return std::find(tracks.begin(), tracks.end(), t->track()) != tracks.end();
  }
  return true;
}

void AssetReader::addOutput(std::shared_ptr<AssetReaderOutput> output) {
  if (!canAddOutput(output)) return;
  // Joins the output to this reader; until then copyNextSampleBuffer returns nullptr.
  output->state_ = state_;
  outputs_.push_back(std::move(output));
}

bool AssetReader::startReading() {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->status != Status::unknown) return false;
    state_->outputs = outputs_.size();
  }
  TimeRange range = timeRange_;
  if (!range.isValid()) range = wholeAsset();
  try {
    for (const auto& o : outputs_) o->start(asset_, range);
  } catch (const fnd::Error& e) {
    // Stops every output, since those before the failing one may already have threads running.
    for (const auto& o : outputs_) o->stop();
    std::lock_guard lock(state_->mutex);
    state_->status = Status::failed;
    state_->error = toRef(e);
    return false;
  }
  std::lock_guard lock(state_->mutex);
  // With no outputs nothing would ever report an end, so the reader completes at once.
  state_->status = outputs_.empty() ? Status::completed : Status::reading;
  return true;
}

void AssetReader::cancelReading() {
  {
    std::lock_guard lock(state_->mutex);
    // The status changes before the outputs stop, so a consumer woken by stop() finds the reader
    // cancelled and does not count its empty result as a normal end. A completed or failed reader
    // keeps its status.
    if (state_->status == Status::reading || state_->status == Status::unknown)
      state_->status = Status::cancelled;
  }
  for (const auto& o : outputs_) o->stop();
}

AssetReader::Status AssetReader::status() const {
  std::lock_guard lock(state_->mutex);
  return state_->status;
}

ErrorRef AssetReader::error() const {
  std::lock_guard lock(state_->mutex);
  return state_->error;
}

}  // namespace av
