/*
 * Makes stills for evenly spaced slots on a background queue and delivers them on the main queue.
 * Each generate call sets the previous run's shared flag and creates its own, which that run
 * checks before starting, at each frame and just before the callback. slotTimes turns slots into
 * times and slotIndex turns a requested time back into its slot.
 */
#include "video/VideoTrimThumbnailGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/av/AssetImageGenerator.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"

namespace mirvok {
namespace {

const fnd::Logger& logger() {
  static const auto* l = new fnd::Logger("mirvok.video", "TrimThumbnails");
  return *l;
}

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%f", s);
  return text;
}

// A blocking second try with its own generator, accepting a frame within 1200/600 = 2 s either
// side, against 0.5 s in the first pass. A thrown error is logged and becomes null.
cg::ImageRef fallbackImage(const av::AssetRef& asset, av::Time time, cg::Size maximumSize) {
  auto generator = av::AssetImageGenerator::make(asset);
  generator->setAppliesPreferredTrackTransform(true);
  generator->setMaximumSize(maximumSize);
  generator->setRequestedTimeToleranceBefore(av::Time(1200, 600));
  generator->setRequestedTimeToleranceAfter(av::Time(1200, 600));
  try {
    return generator->copyCGImage(time);
  } catch (const fnd::Error& e) {
    logger().error("Fallback för frame på " + seconds(time.seconds()) + "s failade: " +
                   e.localizedDescription());
    return nullptr;
  }
}

}  // namespace

VideoTrimThumbnailGenerator::~VideoTrimThumbnailGenerator() = default;

// The half puts each time in the middle of its slot: 10 s in 8 slots gives 0.625, 1.875 and so on
// to 9.375. A count of 0 gives an empty list without dividing.
std::vector<av::Time> VideoTrimThumbnailGenerator::slotTimes(double duration, int64_t count) {
  std::vector<av::Time> times;
  for (int64_t i = 0; i < count; ++i)
    times.push_back(av::Time::withSeconds(duration * (double(i) + 0.5) / double(count), 600));
  return times;
}

// Undoes slotTimes: 1.875 of 10 s in 8 slots is 1.5 - 0.5 = 1. Rounding absorbs the shift from
// timescale 600. Needs a positive duration and a count of at least 1, since clamp requires its
// upper bound not to be below 0.
int64_t VideoTrimThumbnailGenerator::slotIndex(double s, double duration, int64_t count) {
  const double raw = std::round(s / duration * double(count) - 0.5);
  return std::clamp<int64_t>(int64_t(raw), 0, count - 1);
}

void VideoTrimThumbnailGenerator::generate(const fnd::URL& source, int64_t count,
                                           cg::Size maximumSize, Callback callback) {
  if (cancelled_) cancelled_->store(true);
  // A new flag, not a reset of the old one: earlier closures still hold theirs, and clearing it
  // would let them deliver again.
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  cancelled_ = cancelled;
  fnd::DispatchQueue::global()->async([source, count, maximumSize, callback, cancelled] {
    const auto asset = av::Asset::make(source);
    const double duration = asset->duration().seconds();
    if (auto error = asset->loadError()) {
      logger().error("Kunde inte ladda duration: " + error->localizedDescription());
      return;
    }
    // Keeps slotIndex within its preconditions; an indefinite duration is not finite and stops
    // here.
    if (!std::isfinite(duration) || duration <= 0 || count < 1 || cancelled->load()) return;

    auto generator = av::AssetImageGenerator::make(asset);
    generator->setAppliesPreferredTrackTransform(true);
    generator->setMaximumSize(maximumSize);
    generator->setRequestedTimeToleranceBefore(av::Time(300, 600));
    generator->setRequestedTimeToleranceAfter(av::Time(300, 600));
    // Shared so that the handler can carry the latest frame from one call to the next.
    auto last = std::make_shared<cg::ImageRef>();
    std::weak_ptr<av::AssetImageGenerator> weak = generator;
    generator->generateCGImagesAsynchronously(
        slotTimes(duration, count),
        [asset, duration, count, maximumSize, callback, cancelled, last, weak](
            av::Time requested, cg::ImageRef image, av::Time, av::AssetImageGenerator::Result result,
            av::ErrorRef error) {
          if (cancelled->load()) {
            // A newer generation took over: the frames not yet begun are not made.
            if (auto g = weak.lock()) g->cancelAllCGImageGeneration();
            return;
          }
          if (result == av::AssetImageGenerator::Result::cancelled) return;
          // Uses the requested time because the actual one may be 0.5 s away, which in a short
          // clip is several slots.
          const int64_t slot = slotIndex(requested.seconds(), duration, count);
          if (result != av::AssetImageGenerator::Result::succeeded || !image) {
            logger().error("Frame " + std::to_string(slot) + " failade på " +
                           seconds(requested.seconds()) + "s: " +
                           (error ? error->localizedDescription() : std::string()) + " — kör fallback");
            image = fallbackImage(asset, requested, maximumSize);
            if (!image) image = *last;
            // With no earlier frame to repeat, this slot gets no callback.
            if (!image) return;
          }
          *last = image;
          fnd::DispatchQueue::main()->async([callback, cancelled, slot, image] {
            // Checked again because a newer generate call may have come while this block was
            // queued.
            if (!cancelled->load()) callback(slot, image);
          });
        });
  });
}

}  // namespace mirvok
