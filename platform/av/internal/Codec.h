#pragma once

#include "platform/av/Asset.h"
#include "platform/av/internal/FFmpeg.h"

namespace av {

// A stream's codec parameters and time base, shared by every sample and format of it.
struct CodecParameters {
  ff::Parameters parameters;
  AVRational timeBase{1, 1};
};

// A format description of a stream.
FormatDescription formatDescriptionOf(const AVStream* stream);

}  // namespace av
