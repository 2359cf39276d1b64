#pragma once

// FFmpeg handles and helpers shared by the layer's sources; never included by a public header.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

#include "platform/av/AVError.h"
#include "platform/av/Time.h"

namespace av::ff {

struct InputDeleter {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct OutputDeleter {
  void operator()(AVFormatContext* c) const;  // closes the file, frees the context
};
struct CodecDeleter {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ParametersDeleter {
  void operator()(AVCodecParameters* p) const { avcodec_parameters_free(&p); }
};
struct SwsDeleter {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};

using Input = std::unique_ptr<AVFormatContext, InputDeleter>;
using Output = std::unique_ptr<AVFormatContext, OutputDeleter>;
using Codec = std::unique_ptr<AVCodecContext, CodecDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
using Parameters = std::unique_ptr<AVCodecParameters, ParametersDeleter>;
using Sws = std::unique_ptr<SwsContext, SwsDeleter>;

// Routes FFmpeg's messages to the log; every entry point calls it.
void initialize();

Frame makeFrame();
Packet makePacket();

// FFmpeg's message for an error code.
std::string errorText(int err);
// An AVError for FFmpeg's `err` during `operation`, with the POSIX error under it when `err`
// is one; a full disk becomes AVErrorDiskFull over Cocoa 640 over POSIX 28.
AVError error(int err, AVErrorCode code, const std::string& operation);

// Opens a media file (or a device, given its input format) and reads its stream
// information, or takes what reading it found the last time while the file is unchanged;
// throws AVError.
Input openInput(const std::string& path, const char* format = nullptr);

inline Time toTime(int64_t ts, AVRational tb) {
  if (ts == AV_NOPTS_VALUE || tb.num <= 0 || tb.den <= 0) return Time::invalid();
  if (tb.num == 1 && tb.den <= INT32_MAX) return Time(ts, int32_t(tb.den));
  return Time(av_rescale_q(ts, tb, AVRational{1, 90000}), 90000);
}
inline int64_t fromTime(const Time& t, AVRational tb) {
  return av_rescale_q_rnd(t.value(), AVRational{1, t.timescale()}, tb,
                          AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

}  // namespace av::ff
