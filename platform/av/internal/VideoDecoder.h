#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/Asset.h"
#include "platform/av/internal/FFmpeg.h"
#include "platform/graphics/PixelBuffer.h"

namespace av {

// Decodes one video stream of a file into BGRA pixel buffers (or, when asked, 4:2:0 ones for
// pictures stored as such), in presentation order.
class VideoDecoder {
 public:
  // Throws AVError when the file, the stream or its decoder cannot be opened. A device is
  // opened through its input format ("video4linux2").
  VideoDecoder(const std::string& path, int trackID, const char* inputFormat = nullptr);

  struct Frame {
    Time time;  // at the stream's time base
    Time duration;
    std::shared_ptr<cg::PixelBuffer> image;
  };

  // The next frames start at the keyframe at or before `t`. Frames followed by another that
  // starts at or before `shownFrom` are never shown: they come without a picture, and those
  // no other frame refers to may not come at all. Frames starting after `until` are not
  // wanted: the frames end soon after the last one that starts before it.
  void seek(const Time& t, const Time& shownFrom = Time::negativeInfinity(),
            const Time& until = Time::positiveInfinity());
  // The next frame, nullopt at the end; throws AVError when decoding fails for good.
  std::optional<Frame> next();

  const std::string& path() const { return path_; }
  int trackID() const { return trackID_; }
  // Pictures stored as BT.709 limited-range 4:2:0 come in 4:2:0 buffers, not converted.
  void setKeepsYCbCr420(bool keeps) { keepsYCbCr420_ = keeps; }

 private:
  std::shared_ptr<cg::PixelBuffer> convert(const AVFrame* frame);
  // A buffer of the frame's size in `format` from the pool; throws past the size limits.
  std::shared_ptr<cg::PixelBuffer> bufferFor(const AVFrame* frame, cg::PixelBuffer::Format format);
  bool receive(std::optional<Frame>& out);
  std::optional<Frame> decode();
  void keepPicture();
  void send();
  // Seeks again to the last seek's time: `drops` lets unshown frames be dropped, `limited`
  // stops at its `until`.
  void restart(bool drops, bool limited);

  std::string path_;
  int trackID_;
  ff::Input input_;
  AVStream* stream_ = nullptr;
  ff::Codec codec_;
  ff::Packet packet_;
  ff::Frame frame_;
  ff::Sws sws_;
  std::shared_ptr<cg::PixelBufferPool> pool_;  // the pictures given out
  bool keepsYCbCr420_ = false;
  int swsWidth_ = 0, swsHeight_ = 0, swsFormat_ = -1;
  Time frameDuration_;
  std::optional<Frame> held_;  // decoded, waiting for the next frame's time
  ff::Frame heldPicture_;      // its decoded picture, until it is converted or skipped
  int64_t frameDurationTicks_ = 0;
  bool dropsUnreferenced_ = false;
  Time seekTime_, shownFrom_ = Time::negativeInfinity(), until_ = Time::positiveInfinity();
  bool limited_ = false;
  int64_t dropBelow_ = INT64_MIN;  // packets starting below this may drop unreferenced frames
  Time lastDroppable_ = Time::negativeInfinity();  // the latest start of those
  int64_t stopAbove_ = INT64_MAX;  // packets decoding after this are not sent
  bool sent_ = false;   // a packet went to the decoder since the seek
  bool given_ = false;  // a frame was given out since the seek
  bool cut_ = false;    // decoding stopped at `until`
  bool draining_ = false, ended_ = false;
  int failures_ = 0;
};

// Frames of a track on its own time line (composition time for a composition), across its
// segments. A frame decoded from before a segment's source start keeps its mapped time (before
// the segment's target start), so a caller can show the frame that is on screen there.
class TrackFrameSource {
 public:
  // `keepsYCbCr420`: as VideoDecoder's.
  explicit TrackFrameSource(AssetTrackRef track, bool keepsYCbCr420 = false);

  struct Frame {
    Time time;
    Time duration;
    std::shared_ptr<cg::PixelBuffer> image;
  };

  // With `onlyAt`, the frames end soon after the one on screen at `t`.
  void seek(const Time& t, bool onlyAt = false);
  std::optional<Frame> next();

 private:
  bool openSegment(size_t index, const Time& targetTime, bool afterSeek, bool onlyAt = false);
  std::optional<Frame> takeLead(const TrackSegment& s);
  static Time toSource(const TrackSegment& s, const Time& t);
  static Time toTarget(const TrackSegment& s, const Time& t);
  static Time scaledDuration(const TrackSegment& s, const Time& d);

  AssetTrackRef track_;
  bool keepsYCbCr420_;
  std::vector<TrackSegment> segments_;
  size_t segment_ = 0;
  std::unique_ptr<VideoDecoder> decoder_;
  Time threshold_;  // source time the segment was opened at
  Time floor_;      // earliest time a held frame may be given
  bool onlyAt_ = false;
  bool given_ = false;  // a frame of this segment was given out
  std::optional<Frame> lead_, pendingOut_;
};

// Frames on a regular grid of times: for each tick start + k × step below `end`, the last
// source frame whose time is not after the tick (the first frame for ticks before it).
class FrameResampler {
 public:
  FrameResampler(AssetTrackRef track, TimeRange range, Time step, bool keepsYCbCr420 = false);
  // The next (tick, frame) pair; nullopt past the range or the last frame.
  std::optional<TrackFrameSource::Frame> next();

 private:
  TrackFrameSource source_;
  TimeRange range_;
  Time step_;
  int64_t tick_ = 0;
  std::optional<TrackFrameSource::Frame> current_, pending_;
  bool started_ = false;
};

}  // namespace av
