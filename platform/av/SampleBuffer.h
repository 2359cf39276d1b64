#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/av/Asset.h"
#include "platform/av/Time.h"
#include "platform/graphics/PixelBuffer.h"

namespace av {

// CMSampleBuffer: a decoded image, or the stored bytes of one compressed sample, with times.
class SampleBuffer {
 public:
  static std::shared_ptr<SampleBuffer> makeWithImage(std::shared_ptr<cg::PixelBuffer> image,
                                                     Time presentationTime, Time duration);
  static std::shared_ptr<SampleBuffer> makeWithData(std::vector<uint8_t> data,
                                                    Time presentationTime, Time decodeTime,
                                                    Time duration, bool keyframe,
                                                    FormatDescription format);

  Time presentationTimeStamp() const { return pts_; }
  Time decodeTimeStamp() const { return dts_; }
  Time duration() const { return duration_; }
  // Null for a compressed sample.
  const std::shared_ptr<cg::PixelBuffer>& imageBuffer() const { return image_; }
  // The stored bytes of a compressed sample; empty for an image.
  const std::vector<uint8_t>& data() const { return data_; }
  bool isKeyframe() const { return keyframe_; }
  const std::optional<FormatDescription>& formatDescription() const { return format_; }

 private:
  SampleBuffer() = default;
  Time pts_, dts_, duration_;
  std::shared_ptr<cg::PixelBuffer> image_;
  std::vector<uint8_t> data_;
  bool keyframe_ = true;
  std::optional<FormatDescription> format_;
};

using SampleBufferRef = std::shared_ptr<const SampleBuffer>;

}  // namespace av
