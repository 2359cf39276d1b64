#pragma once

#include "platform/av/Asset.h"
#include "platform/av/internal/FFmpeg.h"

namespace av {

// Frames past 1080p (coded 1920 × 1088), which decoders and encoders are given more threads for.
inline constexpr int64_t kLargeFramePixels = 1920 * 1088;
// Frames of 2160p and more, where x264's lookahead rather than its frame threads bounds it.
inline constexpr int64_t kUltraFramePixels = 3840 * 2160;

// x264's threads for frames of `pixels` pixels with `cores` cores to run on: frame threads and
// lookahead threads, 0 where x264 chooses.
struct X264Threads {
  int frames = 0, lookahead = 0;
  friend bool operator==(const X264Threads&, const X264Threads&) = default;
};
X264Threads x264Threads(int64_t pixels, int cores);

// A stream's codec parameters and time base, shared by every sample and format of it.
struct CodecParameters {
  ff::Parameters parameters;
  AVRational timeBase{1, 1};
};

// A format description of a stream.
FormatDescription formatDescriptionOf(const AVStream* stream);

}  // namespace av
