#pragma once

#include "platform/av/Asset.h"
#include "platform/av/internal/FFmpeg.h"

namespace av {

// Frames past 1080p (coded 1920 × 1088), which decoders and encoders are given more threads for.
inline constexpr int64_t kLargeFramePixels = 1920 * 1088;

// A stream's codec parameters and time base, shared by every sample and format of it.
struct CodecParameters {
  ff::Parameters parameters;
  AVRational timeBase{1, 1};
};

// A format description of a stream.
FormatDescription formatDescriptionOf(const AVStream* stream);

}  // namespace av
