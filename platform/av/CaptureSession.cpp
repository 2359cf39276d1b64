/*
 * Drives a camera as a chain of ticks on the engine's own queue: a tick takes one frame, wraps it
 * in a sample stamped with host time, posts it to the video outputs' queues, encodes waiting photo
 * requests as JPEG and then queues the next tick. CaptureSession is the caller's side and
 * SessionEngine holds the state the two share behind a mutex. A start and a stop both change the
 * generation number, so ticks and deliveries queued under an older number do nothing when they
 * run. An input has to be added before the start.
 */
#include "platform/av/CaptureSession.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/av/internal/VideoDecoder.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/graphics/ImageProperties.h"

extern "C" {
#include <libavdevice/avdevice.h>
}

namespace av {

namespace {

// When a photo was taken, in local time as EXIF writes it, with the zone's offset.
cg::PropertyDictionary captureTimeProperties(fnd::Date date) {
  // Floor, not a plain cast, so a time before 1970 lands in the second that holds it: -0.5 becomes
  // -1, where the cast would give 0.
  const auto t = std::time_t(std::floor(date.timeIntervalSince1970()));
  std::tm local{};
  localtime_r(&t, &local);
  char when[32], offset[24];
  std::strftime(when, sizeof when, "%Y:%m:%d %H:%M:%S", &local);
  // tm_gmtoff is in seconds east of UTC: -12600 gives -210 minutes and prints "-03:30". The sign
  // is printed on its own because an offset of -30 minutes has zero hours, which would lose it.
  const long minutes = local.tm_gmtoff / 60;
  std::snprintf(offset, sizeof offset, "%c%02ld:%02ld", minutes < 0 ? '-' : '+',
                std::labs(minutes) / 60, std::labs(minutes) % 60);
  return {{cg::kImagePropertyTIFFDictionary,
           cg::PropertyDictionary{{cg::kImagePropertyTIFFDateTime, when}}},
          {cg::kImagePropertyExifDictionary,
           cg::PropertyDictionary{{cg::kImagePropertyExifDateTimeOriginal, when},
                                  {cg::kImagePropertyExifDateTimeDigitized, when},
                                  {cg::kImagePropertyExifOffsetTime, offset},
                                  {cg::kImagePropertyExifOffsetTimeOriginal, offset},
                                  {cg::kImagePropertyExifOffsetTimeDigitized, offset}}}};
}

// The sensor's landscape frame held upright: EXIF orientation 6 (rotate 90° clockwise).
constexpr int kSensorOrientation = 6;

// Colour ramps with a lighter bar sweeping across them, so the picture is seen to move. The bar
// only lightens the ramps: a solid one read as a blank band over the picture.
std::shared_ptr<cg::PixelBuffer> patternFrame(int w, int h, int64_t index) {
  auto b = cg::PixelBuffer::make(size_t(w), size_t(h), cg::PixelBuffer::Format::BGRA32);
  // The bar's left edge moves one pixel a frame and starts over after w frames: at width 640,
  // index 641 puts it at column 1.
  const int bar = int(index % std::max(1, w));
  // Goes halfway to 255: 0 becomes 127, 128 becomes 191. Green is 128 everywhere, so no pixel gets
  // above 191 there and none turns white.
  auto lit = [](int v, bool onBar) { return uint8_t(onBar ? (v + 255) / 2 : v); };
  for (int y = 0; y < h; ++y) {
    // Rows are found by the buffer's stride, which need not be 4 * w.
    uint8_t* row = b->baseAddress() + size_t(y) * b->bytesPerRow();
    for (int x = 0; x < w; ++x) {
      // A sixteenth of the width, 40 columns of 640. At the right edge the bar is cut off, not
      // wrapped.
      const bool onBar = x >= bar && x < bar + std::max(1, w / 16);
      row[4 * x] = lit(255 * y / std::max(1, h - 1), onBar);
      row[4 * x + 1] = lit(128, onBar);
      row[4 * x + 2] = lit(255 * x / std::max(1, w - 1), onBar);
      row[4 * x + 3] = 255;
    }
  }
  return b;
}

}  // namespace

// The session owns the engine. Queued blocks and photo outputs hold it weakly, so a pending tick
// cannot keep a discarded session's camera going.
struct SessionEngine : std::enable_shared_from_this<SessionEngine> {
  std::shared_ptr<fnd::DispatchQueue> queue = fnd::DispatchQueue::make("av.capture.session");
  mutable std::mutex mutex;
  bool running = false;
  // Start, stop, start gives 1, 2, 3, so a block left from the first run stays dead in the second.
  // A run never has number 0, which startRunning uses for "did not start".
  uint64_t generation = 0;
  ErrorRef error;
  // Read on the queue without the lock. That holds because addInput sets it once, before a start
  // is possible, and nothing replaces it.
  CaptureDeviceRef device;
  std::vector<std::shared_ptr<CaptureVideoDataOutput>> videoOutputs;
  struct PhotoRequest {
    CapturePhotoSettings settings;
    std::weak_ptr<CapturePhotoCaptureDelegate> delegate;
  };
  std::vector<PhotoRequest> photos;

  // Queue state.
  std::unique_ptr<VideoDecoder> decoder;
  // Raised before use, so the first drawn frame has index 1.
  int64_t frameIndex = 0;

  // The flag alone is not enough: after a quick stop and start it is true again for blocks of the
  // old run. Takes the mutex, so it must not be called with it held.
  bool live(uint64_t gen) const {
    std::lock_guard lock(mutex);
    return running && generation == gen;
  }

  // Runs on the queue, and a throw leaves the session stopped. With neither a device path nor a
  // clip the decoder stays null, which makes nextFrame draw the pattern.
  void open() {
    const CaptureDevice::Source& s = device->source();
    // Released first, because assigning over it would build the new decoder while the old one
    // still holds its source.
    decoder.reset();
    frameIndex = 0;
    if (!s.v4l2Path.empty()) {
      // Makes libavdevice's inputs known to FFmpeg, so "video4linux2" can be found by name.
      avdevice_register_all();
      decoder = std::make_unique<VideoDecoder>(s.v4l2Path, 1, "video4linux2");
    } else if (!s.synthetic.clipPath.empty()) {
      auto asset = Asset::make(fnd::URL::fileURL(s.synthetic.clipPath));
      const auto video = asset->tracksWithMediaType(MediaType::video);
      if (video.empty())
        throw AVError(AVErrorCode::deviceNotConnected,
                      "camera clip \"" + s.synthetic.clipPath + "\" has no video");
      decoder = std::make_unique<VideoDecoder>(s.synthetic.clipPath, video.front()->trackID());
    }
  }

  // Returns a frame or throws. A clip that gives nothing even after the rewind ends in the error
  // instead of looping for ever.
  std::shared_ptr<cg::PixelBuffer> nextFrame() {
    const SyntheticCamera& s = device->source().synthetic;
    ++frameIndex;
    if (!decoder) return patternFrame(s.width, s.height, frameIndex);
    std::optional<VideoDecoder::Frame> f = decoder->next();
    if (!f && device->source().v4l2Path.empty()) {  // a clip plays again from its start
      decoder->seek(Time::zero());
      f = decoder->next();
    }
    if (!f) throw AVError(AVErrorCode::deviceNotConnected, "camera \"" + device->uniqueID() + "\" stopped");
    return f->image;
  }

  // One frame; `due` is the time it was due at, which paces the next.
  void tick(uint64_t gen, double due) {
    // Returning without queuing another tick is what ends the chain.
    if (!live(gen)) return;
    std::shared_ptr<cg::PixelBuffer> frame;
    try {
      frame = nextFrame();
    } catch (const fnd::Error& e) {
      // No tick follows a failure. Clearing the flag is enough to silence queued deliveries, and
      // startRunning can then open the source again.
      std::lock_guard lock(mutex);
      error = std::make_shared<fnd::Error>(e);
      running = false;
      return;
    }
    const Time pts = hostTimeNow();
    const SyntheticCamera& s = device->source().synthetic;
    // One frame's length, 1/30 s at 30 frames a second. The lower bound keeps the timescale from
    // being zero.
    const Time duration(1, std::max(1, s.framesPerSecond));
    auto sample = SampleBuffer::makeWithImage(frame, pts, duration);
    std::vector<std::shared_ptr<CaptureVideoDataOutput>> outputs;
    std::vector<PhotoRequest> requests;
    {
      // Only the copying is done under the lock, so encoding a JPEG does not hold up callers of
      // isRunning or capturePhoto. The swap empties the list, so a request is served by one frame
      // only.
      std::lock_guard lock(mutex);
      outputs = videoOutputs;
      requests.swap(photos);
    }
    for (const auto& out : outputs) deliver(*out, sample, gen);
    for (const PhotoRequest& r : requests) servePhoto(r, *frame);
    std::weak_ptr<SessionEngine> weak = weak_from_this();
    // The synthetic camera runs on the clock: its next frame is due a frame after this one was
    // due (at once when the clock is past that), however long this frame took.
    const bool paced = device->source().v4l2Path.empty();
    // At 30 frames a second a frame due at 1.000 puts the next at 1.033. If the clock already
    // shows 1.200, it is due at 1.200, so missed frames are skipped and not caught up in a burst.
    const double nextDue =
        paced ? std::max(due + duration.seconds(), fnd::Clock::now()) : fnd::Clock::now();
    const auto next = [weak, gen, nextDue] {
      if (auto self = weak.lock()) self->tick(gen, nextDue);
    };
    if (paced)
      queue->asyncAfter(fnd::DispatchTime{nextDue}, next);
    else
      queue->async(next);  // a real camera paces itself
  }

  void deliver(CaptureVideoDataOutput& out, const SampleBufferRef& sample, uint64_t gen) {
    std::weak_ptr<CaptureVideoDataOutputSampleBufferDelegate> delegate;
    std::shared_ptr<fnd::DispatchQueue> q;
    {
      std::lock_guard lock(out.mutex_);
      delegate = out.delegate_;
      q = out.queue_;
    }
    // An output without a queue gets neither frames nor drops.
    if (!q) return;
    std::weak_ptr<SessionEngine> weak = weak_from_this();
    // The block shares the counter itself, so it can count down even after the output is gone.
    auto inFlight = out.inFlight_;
    // The count covers samples waiting on the queue as well as the one being handled. Drop notices
    // are not counted, so they never make a later frame late.
    if (out.discardsLate_ && inFlight->load() > 0) {
      auto dropped = SampleBuffer::makeDropped(sample->presentationTimeStamp(),
                                               kDroppedFrameReasonFrameWasLate);
      q->async([weak, gen, delegate, dropped] {
        auto self = weak.lock();
        auto d = delegate.lock();
        if (self && d && self->live(gen)) d->captureOutputDidDrop(dropped);
      });
      return;
    }
    ++*inFlight;
    q->async([weak, gen, delegate, sample, inFlight] {
      auto self = weak.lock();
      auto d = delegate.lock();
      if (self && d && self->live(gen)) d->captureOutputDidOutput(sample);
      // Counted down even when nothing was called. Otherwise the count would stay above zero and
      // later frames would be dropped as late.
      --*inFlight;
    });
  }

  // Encodes on the engine's queue, so the next tick waits for it. The pixels stay in landscape and
  // only the tag tells a viewer to turn them.
  void servePhoto(const PhotoRequest& r, const cg::PixelBuffer& frame) {
    ErrorRef error;
    std::shared_ptr<CapturePhoto> photo;
    auto destination = cg::ImageDestination::createWithData("public.jpeg", 1);
    auto properties = captureTimeProperties(fnd::Date(fnd::Clock::wallSeconds()));
    properties[cg::kImagePropertyOrientation] = cg::PropertyValue(kSensorOrientation);
    destination->addImage(frame.makeImage(), properties);
    if (destination->finalize()) {
      // A camera without a flash reports off, whatever the settings asked for.
      const CaptureFlashMode flash = device->hasFlash() ? r.settings.flashMode : CaptureFlashMode::off;
      photo = std::make_shared<CapturePhoto>(destination->data(), kSensorOrientation, flash);
    } else {
      error = std::make_shared<AVError>(AVErrorCode::unknown,
                                        "photo: " + destination->errorMessage());
    }
    fnd::DispatchQueue::main()->async([delegate = r.delegate, photo, error] {
      if (auto d = delegate.lock()) d->didFinishProcessingPhoto(photo, error);
    });
  }
};

// The device is not opened here. One that fails to open shows up later, in runtimeError after
// startRunning.
std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::make(CaptureDeviceRef device) {
  if (!device) throw AVError(AVErrorCode::deviceNotConnected, "capture input: no device");
  // Access not yet asked for is refused like a denial, so requestAccess has to be answered first.
  if (CaptureDevice::authorizationStatus(MediaType::video) != AuthorizationStatus::authorized)
    throw AVError(AVErrorCode::applicationIsNotAuthorizedToUseDevice,
                  "capture input \"" + device->uniqueID() + "\": camera access is not granted");
  // The constructor is private, out of make_shared's reach.
  return std::shared_ptr<CaptureDeviceInput>(new CaptureDeviceInput(std::move(device)));
}

std::shared_ptr<CaptureVideoDataOutput> CaptureVideoDataOutput::make() {
  return std::shared_ptr<CaptureVideoDataOutput>(new CaptureVideoDataOutput());
}

void CaptureVideoDataOutput::setSampleBufferDelegate(
    std::weak_ptr<CaptureVideoDataOutputSampleBufferDelegate> delegate,
    std::shared_ptr<fnd::DispatchQueue> queue) {
  // Delegate and queue change together under the lock deliver reads them with. A frame already
  // queued still goes to the old delegate.
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
  queue_ = std::move(queue);
}

std::shared_ptr<fnd::DispatchQueue> CaptureVideoDataOutput::sampleBufferCallbackQueue() {
  std::lock_guard lock(mutex_);
  return queue_;
}

std::shared_ptr<CapturePhotoOutput> CapturePhotoOutput::make() {
  return std::shared_ptr<CapturePhotoOutput>(new CapturePhotoOutput());
}

void CapturePhotoOutput::capturePhoto(const CapturePhotoSettings& settings,
                                      std::weak_ptr<CapturePhotoCaptureDelegate> delegate) {
  auto engine = engine_.lock();
  bool running = false;
  if (engine) {
    // The check and the push share one lock, so a stop either finds the request in its list or has
    // already made this see a stopped session. No request falls between the two.
    std::lock_guard lock(engine->mutex);
    running = engine->running;
    if (running) engine->photos.push_back({settings, delegate});
  }
  fnd::DispatchQueue::main()->async([delegate, running] {
    auto d = delegate.lock();
    if (!d) return;
    if (running) return d->willCapturePhoto();
    d->didFinishProcessingPhoto(nullptr, std::make_shared<AVError>(
        AVErrorCode::unknown, "photo: the capture session is not running"));
  });
}

std::shared_ptr<CaptureSession> CaptureSession::make() {
  return std::shared_ptr<CaptureSession>(new CaptureSession());
}

CaptureSession::CaptureSession() : engine_(std::make_shared<SessionEngine>()) {}

CaptureSession::~CaptureSession() { stopRunning(); }

// One input at most, and only while stopped.
bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const {
  return input && inputs_.empty() && !isRunning();
}

void CaptureSession::addInput(std::shared_ptr<CaptureDeviceInput> input) {
  // Has to come before the lock: canAddInput goes through isRunning, which takes the same
  // non-recursive mutex.
  if (!canAddInput(input)) return;
  std::lock_guard lock(engine_->mutex);
  engine_->device = input->device();
  inputs_.push_back(std::move(input));
}

void CaptureSession::addOutput(std::shared_ptr<CaptureVideoDataOutput> output) {
  // Allowed while running: the next tick copies the longer list.
  std::lock_guard lock(engine_->mutex);
  engine_->videoOutputs.push_back(std::move(output));
}

void CaptureSession::addOutput(std::shared_ptr<CapturePhotoOutput> output) {
  output->engine_ = engine_;
}

void CaptureSession::startRunning() {
  if (isRunning() || inputs_.empty()) return;
  auto engine = engine_;
  uint64_t gen = 0;
  // The decoder belongs to the queue, so it is opened there. Waiting for it means isRunning and
  // runtimeError already tell the outcome when this returns.
  engine->queue->sync([&] {
    try {
      engine->open();
    } catch (const fnd::Error& e) {
      std::lock_guard lock(engine->mutex);
      engine->error = std::make_shared<fnd::Error>(e);
      return;
    }
    std::lock_guard lock(engine->mutex);
    engine->error = nullptr;
    engine->running = true;
    gen = ++engine->generation;
  });
  if (gen == 0) return;
  std::weak_ptr<SessionEngine> weak = engine;
  engine->queue->async([weak, gen] {
    if (auto self = weak.lock()) self->tick(gen, fnd::Clock::now());
  });
}

void CaptureSession::stopRunning() {
  std::vector<std::shared_ptr<CaptureVideoDataOutput>> outputs;
  std::vector<SessionEngine::PhotoRequest> unserved;
  {
    std::lock_guard lock(engine_->mutex);
    if (!engine_->running) return;
    // Done before the waits below, so blocks still queued find themselves dead when they run.
    engine_->running = false;
    ++engine_->generation;
    outputs = engine_->videoOutputs;
    unserved.swap(engine_->photos);
  }
  // A photo asked for and not taken before the stop fails rather than never coming.
  for (auto& request : unserved)
    fnd::DispatchQueue::main()->async([delegate = std::move(request.delegate)] {
      if (auto d = delegate.lock())
        d->didFinishProcessingPhoto(nullptr, std::make_shared<AVError>(
            AVErrorCode::unknown, "photo: the capture session stopped before the photo was taken"));
    });
  // Wait for a frame in flight; queued deliveries see the stop and call nothing.
  if (!engine_->queue->isCurrent()) engine_->queue->sync([] {});
  // Comes after the engine's queue is drained, since a tick in flight may still post to these. A
  // stop called from a delegate's own queue skips that queue, because waiting there would never
  // end.
  for (const auto& out : outputs) {
    std::shared_ptr<fnd::DispatchQueue> q;
    {
      // Held only for the copy: a callback being waited for may itself call
      // setSampleBufferDelegate, which needs this mutex.
      std::lock_guard lock(out->mutex_);
      q = out->queue_;
    }
    if (q && !q->isCurrent()) q->sync([] {});
  }
}

bool CaptureSession::isRunning() const {
  std::lock_guard lock(engine_->mutex);
  return engine_->running;
}

// Also set when a running camera fails. A stop leaves it in place and only a successful start
// clears it.
ErrorRef CaptureSession::runtimeError() const {
  std::lock_guard lock(engine_->mutex);
  return engine_->error;
}

}  // namespace av
