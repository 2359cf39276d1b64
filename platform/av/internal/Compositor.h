#pragma once

#include <memory>

#include "platform/av/Asset.h"
#include "platform/av/VideoComposition.h"
#include "platform/graphics/PixelBuffer.h"

namespace av {

// Turns source frames of a video track into composed frames: through the composition's
// handler, or its layer transform, or (without a composition) unchanged.
class FrameCompositor {
 public:
  // `orient` applies the track's preferred transform when there is no composition.
  FrameCompositor(VideoCompositionRef composition, AssetTrackRef track, bool orient);

  struct Composed {
    ci::Image image;  // extent (0, 0, size)
    std::shared_ptr<ci::Context> context;
  };
  // Throws the handler's error. The source's pixels are read without a copy: it must not be
  // written while the composed image lives.
  Composed compose(const cg::PixelBuffer& source, const Time& compositionTime) const;
  // The composed frame in a buffer of this compositor's pool. A 32-bit BGRA frame larger than
  // `fit` (when not zero) is scaled down to fit within it, its aspect kept.
  std::shared_ptr<cg::PixelBuffer> render(const cg::PixelBuffer& source,
                                          const Time& compositionTime,
                                          cg::PixelBuffer::Format format, cg::Size fit = {});
  cg::Size size() const { return size_; }

 private:
  VideoCompositionRef composition_;
  AssetTrackRef track_;
  bool orient_;
  cg::Size size_;
  std::shared_ptr<cg::PixelBufferPool> pool_, fittedPool_;
};

}  // namespace av
