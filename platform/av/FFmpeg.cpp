#include "platform/av/internal/FFmpeg.h"

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "platform/foundation/Logger.h"

namespace av::ff {

void OutputDeleter::operator()(AVFormatContext* c) const {
  if (c->pb && !(c->oformat->flags & AVFMT_NOFILE)) avio_closep(&c->pb);
  avformat_free_context(c);
}

namespace {

// FFmpeg's own warnings and errors go to the log; the layer reports failures as errors.
void logMessage(void*, int level, const char* format, va_list args) {
  if (level > AV_LOG_ERROR) return;
  char line[512];
  std::vsnprintf(line, sizeof line, format, args);
  static const fnd::Logger logger("av", "ffmpeg");
  logger.debug(line);
}

// No single buffer of a movie's decoding comes near this (an 8K frame's plane is 33 MB); a
// damaged header that asks for more fails to open instead.
constexpr size_t kMaxAllocation = size_t(256) << 20;

}  // namespace

void initialize() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_callback(logMessage);
    av_max_alloc(kMaxAllocation);
  });
}

Frame makeFrame() {
  Frame f(av_frame_alloc());
  if (!f) throw AVError(AVErrorCode::unknown, "allocate frame: out of memory");
  return f;
}

Packet makePacket() {
  Packet p(av_packet_alloc());
  if (!p) throw AVError(AVErrorCode::unknown, "allocate packet: out of memory");
  return p;
}

std::string errorText(int err) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(err, buf, sizeof buf);
  return buf;
}

AVError error(int err, AVErrorCode code, const std::string& operation) {
  const std::string message = operation + ": " + errorText(err);
  if (err < 0 && AVUNERROR(err) > 0 && AVUNERROR(err) < 4096) {
    const int posix = AVUNERROR(err);
    auto under = std::make_shared<fnd::Error>(fnd::Error::posix(posix, operation));
    if (posix == ENOSPC) {
      auto cocoa = std::make_shared<fnd::Error>(fnd::kCocoaErrorDomain, 640,
                                                operation + ": the disk is full", under);
      return AVError(AVErrorCode::diskFull, message, cocoa);
    }
    return AVError(code, message, under);
  }
  return AVError(code, message);
}

Input openInput(const std::string& path, const char* format) {
  initialize();
  AVFormatContext* raw = nullptr;
  const AVInputFormat* input = format ? av_find_input_format(format) : nullptr;
  if (format && !input)
    throw AVError(AVErrorCode::deviceNotConnected, "open \"" + path + "\": no " + format + " input");
  int r = avformat_open_input(&raw, path.c_str(), input, nullptr);
  if (r < 0) {
    const AVErrorCode code = r == AVERROR_INVALIDDATA ? AVErrorCode::fileFormatNotRecognized
                                                      : AVErrorCode::fileFailedToParse;
    throw error(r, code, "open \"" + path + "\"");
  }
  Input in(raw);
  r = avformat_find_stream_info(in.get(), nullptr);
  if (r < 0) throw error(r, AVErrorCode::fileFailedToParse, "read \"" + path + "\"");
  return in;
}

}  // namespace av::ff
