#pragma once

#include <cstdint>
#include <memory>
#include <string>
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

  // A frame that was not delivered: its time and why (a capture output's dropped frames).
  static std::shared_ptr<SampleBuffer> makeDropped(Time presentationTime, std::string reason);

  Time presentationTimeStamp() const { return pts_; }
  Time decodeTimeStamp() const { return dts_; }
  Time duration() const { return duration_; }
  // Null for a compressed sample.
  const std::shared_ptr<cg::PixelBuffer>& imageBuffer() const { return image_; }
  // The stored bytes of a compressed sample; empty for an image.
  const std::vector<uint8_t>& data() const { return data_; }
  bool isKeyframe() const { return keyframe_; }
  const std::optional<FormatDescription>& formatDescription() const { return format_; }
  // The dropped-frame reason attachment, empty when the frame was not dropped.
  const std::string& droppedFrameReason() const { return droppedReason_; }

 private:
  SampleBuffer() = default;
  Time pts_, dts_, duration_;
  std::shared_ptr<cg::PixelBuffer> image_;
  std::vector<uint8_t> data_;
  bool keyframe_ = true;
  std::optional<FormatDescription> format_;
  std::string droppedReason_;
};

using SampleBufferRef = std::shared_ptr<const SampleBuffer>;

}  // namespace av
