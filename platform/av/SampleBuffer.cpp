/*
 * Builds the three kinds of sample, each filling just its own fields of a default object. Callers
 * get shared ownership, as the constructor is private.
 */
#include "platform/av/SampleBuffer.h"

namespace av {

std::shared_ptr<SampleBuffer> SampleBuffer::makeWithImage(std::shared_ptr<cg::PixelBuffer> image,
                                                          Time pts, Time duration) {
  auto s = std::shared_ptr<SampleBuffer>(new SampleBuffer());
  s->image_ = std::move(image);
  // A decoded image has no separate decode order, so both times are equal.
  s->pts_ = s->dts_ = pts;
  s->duration_ = duration;
  return s;
}

std::shared_ptr<SampleBuffer> SampleBuffer::makeWithData(std::vector<uint8_t> data, Time pts,
                                                         Time dts, Time duration, bool keyframe,
                                                         FormatDescription format) {
  auto s = std::shared_ptr<SampleBuffer>(new SampleBuffer());
  s->data_ = std::move(data);
  s->pts_ = pts;
  s->dts_ = dts;
  s->duration_ = duration;
  s->keyframe_ = keyframe;
  s->format_ = std::move(format);
  return s;
}

std::shared_ptr<SampleBuffer> SampleBuffer::makeDropped(Time pts, std::string reason) {
  // Image, data and format stay empty, while keyframe_ keeps its default of true, so the reason is
  // what marks a drop.
  auto s = std::shared_ptr<SampleBuffer>(new SampleBuffer());
  s->pts_ = s->dts_ = pts;
  s->droppedReason_ = std::move(reason);
  return s;
}

}  // namespace av
