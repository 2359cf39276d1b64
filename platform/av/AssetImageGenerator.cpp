/*
 * Makes still pictures from the first video track of an asset. copyCGImage does the work: it
 * clamps the time, finds the frame with a decoder, runs it through the compositor, scales it to
 * the maximum size and renders it. The asynchronous methods call it on a global queue and turn its
 * exceptions into callback arguments. The decoder is kept between calls under sourceLock_, and
 * batches are cancelled through a generation counter.
 */
#include "platform/av/AssetImageGenerator.h"

#include <atomic>
#include <cmath>

#include "platform/av/internal/Compositor.h"
#include "platform/av/internal/VideoDecoder.h"
#include "platform/foundation/DispatchQueue.h"

namespace av {

std::shared_ptr<AssetImageGenerator> AssetImageGenerator::make(AssetRef asset) {
  return std::shared_ptr<AssetImageGenerator>(new AssetImageGenerator(std::move(asset)));
}

AssetImageGenerator::AssetImageGenerator(AssetRef asset) : asset_(std::move(asset)) {}

AssetImageGenerator::~AssetImageGenerator() = default;

cg::ImageRef AssetImageGenerator::copyCGImage(const Time& requested, Time* actualTime) const {
  if (ErrorRef e = asset_->loadError())
    throw AVError(AVErrorCode::fileFailedToParse, "image generator: " + e->localizedDescription(), e);
  const auto video = asset_->tracksWithMediaType(MediaType::video);
  if (video.empty())
    throw AVError(AVErrorCode::operationNotSupportedForAsset, "image generator: no video track");
  const AssetTrackRef& track = video.front();
  const TimeRange range = track->timeRange();
  // An invalid or infinite time counts as zero. The clamp then turns 5 s in a one-second clip into
  // 1 s, which ends on the last frame.
  Time t = requested.isNumeric() ? requested : Time::zero();
  t = clampTime(t, range.start, maxTime(range.start, range.end()));
  // Zero tolerance makes this t itself; an infinite one accepts the first frame that has a
  // picture.
  const Time earliest = toleranceBefore_.isNumeric() ? t - toleranceBefore_ : Time::negativeInfinity();

  // The frame on screen at t: the last one not after it (the first when t precedes them all).
  // A frame inside the tolerance ends the search early.
  std::optional<TrackFrameSource::Frame> shown;
  {
    // A busy decoder is not waited for, since another call may be far from done. The lock ends
    // with this block, so composing and rendering run outside it.
    std::unique_lock<std::mutex> lock(sourceLock_, std::try_to_lock);
    std::unique_ptr<TrackFrameSource> own;
    TrackFrameSource* source = nullptr;
    if (lock.owns_lock()) {
      if (!source_ || sourceTrack_ != track) {
        source_ = std::make_unique<TrackFrameSource>(track);
        sourceTrack_ = track;
      }
      source = source_.get();
    } else {
      own = std::make_unique<TrackFrameSource>(track);
      source = own.get();
    }
    try {
      source->seek(t, true);
      // A frame without a picture, which damaged times can bring, is never the one shown.
      while (std::optional<TrackFrameSource::Frame> f = source->next()) {
        if (t < f->time) {
          if (!shown && f->image) shown = std::move(f);
          break;
        }
        if (f->image) shown = std::move(f);
        // At 30 frames per second with zero tolerance and t = 21/60, frame 10 at 20/60 is too
        // early to stop on; frame 11 at 22/60 lies past t and ends the loop, leaving frame 10.
        if (shown && !(shown->time < earliest)) break;
      }
    } catch (...) {
      // After an error the decoder's position is unknown, so the next call opens a new one.
      if (lock.owns_lock()) source_.reset();
      throw;
    }
  }
  if (!shown)
    throw AVError(AVErrorCode::noImageAtTime,
                  "image generator: no frame at " + std::to_string(t.seconds()) + " s");
  if (actualTime) *actualTime = shown->time;

  const FrameCompositor compositor(composition_, track, appliesPreferredTrackTransform_);
  FrameCompositor::Composed c = compositor.compose(*shown->image, shown->time);
  cg::Size size = compositor.size();
  ci::Image image = c.image;
  if (maximumSize_.width > 0 || maximumSize_.height > 0) {
    const double mw = maximumSize_.width > 0 ? maximumSize_.width : size.width;
    const double mh = maximumSize_.height > 0 ? maximumSize_.height : size.height;
    // A 64x48 picture in 32x32 gives min(1, 0.5, 0.67) = 0.5, so 32x24. The 1.0 prevents
    // enlarging, and an unset side contributes a ratio of 1.
    const double k = std::min({1.0, mw / size.width, mh / size.height});
    if (k < 1.0) {
      size = {std::max(1.0, std::round(size.width * k)), std::max(1.0, std::round(size.height * k))};
      // The factors come from the rounded size, so the picture fills the output rectangle to its
      // edges.
      image = image.samplingLinear().transformed(cg::AffineTransform::scale(
          size.width / compositor.size().width, size.height / compositor.size().height));
    }
  }
  cg::ImageRef out = c.context->createCGImage(image, cg::Rect(0, 0, size.width, size.height));
  if (!out) throw AVError(AVErrorCode::noImageAtTime, "image generator: cannot render the frame");
  return out;
}

void AssetImageGenerator::generateCGImageAsynchronously(
    const Time& time, std::function<void(cg::ImageRef, Time, ErrorRef)> completion) {
  auto self = shared_from_this();
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([self, time, completion] {
    Time actual;
    try {
      cg::ImageRef image = self->copyCGImage(time, &actual);
      completion(image, actual, nullptr);
    } catch (const fnd::Error& e) {
      completion(nullptr, Time::invalid(), std::make_shared<fnd::Error>(e));
    }
  });
}

void AssetImageGenerator::generateCGImagesAsynchronously(std::vector<Time> times, Handler handler) {
  auto self = shared_from_this();
  // Taken at the time of the call, so a later cancel affects this batch even if it has not
  // started. Its remaining times are still answered, as cancelled.
  const uint64_t generation = generation_->load();
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([self, times, handler, generation] {
    for (const Time& t : times) {
      if (self->generation_->load() != generation) {
        handler(t, nullptr, Time::invalid(), Result::cancelled, nullptr);
        continue;
      }
      Time actual;
      try {
        cg::ImageRef image = self->copyCGImage(t, &actual);
        handler(t, image, actual, Result::succeeded, nullptr);
      } catch (const fnd::Error& e) {
        handler(t, nullptr, Time::invalid(), Result::failed, std::make_shared<fnd::Error>(e));
      }
    }
  });
}

void AssetImageGenerator::cancelAllCGImageGeneration() { ++*generation_; }

}  // namespace av
