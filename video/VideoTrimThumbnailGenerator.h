#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/av/Time.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace mirvok {

// The frames of the trim bar: `count` evenly spaced stills of the unedited source, upright,
// each handed over with its slot as soon as it exists. Only the latest generation delivers.
class VideoTrimThumbnailGenerator {
 public:
  using Callback = std::function<void(int64_t slot, cg::ImageRef image)>;

  ~VideoTrimThumbnailGenerator();

  // Slot i asks for duration × (i + 0.5) / count; the callback runs on the main queue. A slot
  // whose frame fails is asked again with a wider tolerance, and shows the frame delivered
  // before it when that fails too.
  void generate(const fnd::URL& source, int64_t count, cg::Size maximumSize, Callback callback);

  // The slot times of `count` slots over `duration` seconds, at timescale 600.
  static std::vector<av::Time> slotTimes(double duration, int64_t count);
  // The slot of a requested time.
  static int64_t slotIndex(double seconds, double duration, int64_t count);

 private:
  std::shared_ptr<std::atomic<bool>> cancelled_;
};

}  // namespace mirvok
