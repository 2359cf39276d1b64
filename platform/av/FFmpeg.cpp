#include "platform/av/internal/FFmpeg.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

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

// What reading a file's stream information found, kept for the next opening of the same
// unchanged file: an asset, its decoders and its sample readers each open the file, and the
// reading decodes frames. Only the newest few files are kept.
struct ProbedStream {
  Parameters parameters;
  AVRational rFrameRate{0, 1}, avgFrameRate{0, 1};
  int64_t startTime = AV_NOPTS_VALUE, duration = AV_NOPTS_VALUE;
};
// A plain file's size and modification time.
struct FileState {
  int64_t size = 0, modifiedNs = 0;
  friend bool operator==(const FileState&, const FileState&) = default;
};
struct Probed {
  FileState file;
  int64_t startTime = AV_NOPTS_VALUE, duration = AV_NOPTS_VALUE, bitRate = 0;
  std::vector<ProbedStream> streams;
};
constexpr size_t kProbedFiles = 8;

struct ProbedFiles {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::shared_ptr<const Probed>>> files;  // oldest first
};
ProbedFiles& probedFiles() {
  static auto* files = new ProbedFiles;  // never destroyed: readers may open files at exit
  return *files;
}

// Nothing for what is no plain file.
std::optional<FileState> stateOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileState{int64_t(st.st_size),
                   int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

std::shared_ptr<const Probed> probed(const std::string& path, const FileState& state) {
  ProbedFiles& p = probedFiles();
  std::lock_guard lock(p.mutex);
  for (const auto& [file, kept] : p.files)
    if (file == path) return kept->file == state ? kept : nullptr;
  return nullptr;
}

void keepProbed(const std::string& path, const AVFormatContext* in, const FileState& state) {
  auto kept = std::make_shared<Probed>();
  kept->file = state;
  kept->startTime = in->start_time;
  kept->duration = in->duration;
  kept->bitRate = in->bit_rate;
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    const AVStream* st = in->streams[i];
    ProbedStream s;
    s.parameters.reset(avcodec_parameters_alloc());
    if (!s.parameters || avcodec_parameters_copy(s.parameters.get(), st->codecpar) < 0) return;
    s.rFrameRate = st->r_frame_rate;
    s.avgFrameRate = st->avg_frame_rate;
    s.startTime = st->start_time;
    s.duration = st->duration;
    kept->streams.push_back(std::move(s));
  }
  ProbedFiles& p = probedFiles();
  std::lock_guard lock(p.mutex);
  std::erase_if(p.files, [&](const auto& f) { return f.first == path; });
  if (p.files.size() == kProbedFiles) p.files.erase(p.files.begin());
  p.files.emplace_back(path, std::move(kept));
}

// Gives a freshly opened file what an earlier reading of its stream information found; false,
// before changing anything, when its header does not describe the same streams.
bool restoreProbed(AVFormatContext* in, const Probed& kept) {
  if (kept.streams.size() != in->nb_streams) return false;
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    const AVCodecParameters* found = kept.streams[i].parameters.get();
    const AVCodecParameters* header = in->streams[i]->codecpar;
    if (found->codec_type != header->codec_type || found->codec_id != header->codec_id ||
        (header->width && header->width != found->width) ||
        (header->height && header->height != found->height) ||
        header->extradata_size != found->extradata_size)
      return false;
  }
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    AVStream* st = in->streams[i];
    const ProbedStream& s = kept.streams[i];
    if (avcodec_parameters_copy(st->codecpar, s.parameters.get()) < 0) return false;
    st->r_frame_rate = s.rFrameRate;
    st->avg_frame_rate = s.avgFrameRate;
    st->start_time = s.startTime;
    st->duration = s.duration;
  }
  in->start_time = kept.startTime;
  in->duration = kept.duration;
  in->bit_rate = kept.bitRate;
  return true;
}

// A QuickTime header whose media timescale is 0 leaves its stream in whole seconds (the reader
// falls back to 1). Its edit list then cuts the samples at a nonsense length, so such a file is
// read without it.
bool hasLostTimescale(const AVFormatContext* in) {
  if (std::strstr(in->iformat->name, "mov") == nullptr) return false;
  for (unsigned i = 0; i < in->nb_streams; ++i)
    if (in->streams[i]->time_base.num == 1 && in->streams[i]->time_base.den == 1) return true;
  return false;
}

// The frame rates a movie may have; a stated rate outside them is not one of frames.
constexpr double kLeastFrameRate = 1, kMostFrameRate = 240;

// The frame rate a video stream's own bitstream states (H.264's and HEVC's timing information,
// MPEG-4's time increments), read by the codec's parser from the first sample; none when the
// codec has no parser or the bitstream states none.
std::optional<AVRational> statedFrameRate(AVFormatContext* in, AVStream* st) {
  if (avformat_index_get_entries_count(st) < 1) return std::nullopt;
  const AVIndexEntry* first = avformat_index_get_entry(st, 0);
  constexpr int kMaxSampleBytes = 8 << 20;
  if (!in->pb || first->size <= 0 || first->size > kMaxSampleBytes) return std::nullopt;
  std::unique_ptr<AVCodecParserContext, decltype(&av_parser_close)> parser(
      av_parser_init(st->codecpar->codec_id), &av_parser_close);
  // An opened decoder's context: the parser reckons the rate in its ticks per frame.
  const AVCodec* decoder = avcodec_find_decoder(st->codecpar->codec_id);
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> codec(
      avcodec_alloc_context3(decoder), [](AVCodecContext* c) { avcodec_free_context(&c); });
  if (!parser || !decoder || !codec ||
      avcodec_parameters_to_context(codec.get(), st->codecpar) < 0 ||
      avcodec_open2(codec.get(), decoder, nullptr) < 0)
    return std::nullopt;
  parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
  std::vector<uint8_t> sample(size_t(first->size) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  // The demuxer seeks to each sample it reads, but the reading position is put back anyway.
  const int64_t was = avio_tell(in->pb);
  const bool read = avio_seek(in->pb, first->pos, SEEK_SET) >= 0 &&
                    avio_read(in->pb, sample.data(), first->size) == first->size;
  avio_seek(in->pb, was, SEEK_SET);
  if (!read) return std::nullopt;
  const uint8_t* data = sample.data();
  int left = first->size;
  while (left > 0) {
    uint8_t* out = nullptr;
    int outSize = 0;
    const int used = av_parser_parse2(parser.get(), codec.get(), &out, &outSize, data, left,
                                      AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (used <= 0) break;
    data += used, left -= used;
  }
  const AVRational rate = codec->framerate;
  if (rate.num <= 0 || rate.den <= 0) return std::nullopt;
  return rate;
}

// The streams of such a file still know their time: audio counts its samples at its sample
// rate, so it is given that time base, and video the one that makes it last as long as the
// audio beside it. Video with no sound beside it takes its time from the rate its bitstream
// states; a silent movie whose bitstream states none that fits is refused, as nothing bears out
// how long its frames last. The movie lasts as its streams.
void repairLostTimescales(AVFormatContext* in, const std::string& path) {
  // The first sample's ticks and the ticks the samples span, the last one's included; none
  // for fewer than two samples or timestamps out of order or range.
  const auto span = [](AVStream* st) -> std::optional<std::pair<int64_t, int64_t>> {
    const int n = avformat_index_get_entries_count(st);
    if (n < 2) return std::nullopt;
    const int64_t first = avformat_index_get_entry(st, 0)->timestamp;
    int64_t ticks = 0;
    if (__builtin_sub_overflow(avformat_index_get_entry(st, n - 1)->timestamp, first, &ticks) ||
        ticks <= 0 || __builtin_add_overflow(ticks, ticks / (n - 1), &ticks))
      return std::nullopt;
    return std::pair{first, ticks};
  };
  const auto lost = [&](AVStream* st) {
    return st->time_base.num == 1 && st->time_base.den == 1 && span(st);
  };
  const auto retime = [&](AVStream* st, int64_t timescale) {
    const auto [first, ticks] = *span(st);
    st->time_base = {1, int(timescale)};
    // The first picture's ticks, which reordered frames put after the first sample's.
    if (st->start_time == AV_NOPTS_VALUE) st->start_time = first;
    st->duration = ticks;
  };
  double audioSeconds = 0;
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    AVStream* st = in->streams[i];
    const int rate = st->codecpar->sample_rate;
    if (st->codecpar->codec_type != AVMEDIA_TYPE_AUDIO || !lost(st) || rate <= 1) continue;
    retime(st, rate);
    audioSeconds = std::max(audioSeconds, double(st->duration) / rate);
  }
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    AVStream* st = in->streams[i];
    if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || !lost(st)) continue;
    const double frames = avformat_index_get_entries_count(st);
    const double ticks = double(span(st)->second);
    if (audioSeconds > 0) {
      const double timescale = std::round(ticks / audioSeconds);
      if (!(timescale > 1 && timescale <= INT32_MAX)) continue;
      retime(st, int64_t(timescale));
      st->avg_frame_rate = st->r_frame_rate = av_d2q(frames / audioSeconds, 1 << 16);
      continue;
    }
    // Encoders state either the frames a second or, given no frame rate, the ticks a second
    // of their time base: the first when it is a frame rate at all, else the second when that
    // makes one.
    const auto stated = statedFrameRate(in, st);
    const double rate = stated ? av_q2d(*stated) : 0, frameTicks = ticks / frames;
    const auto plausible = [](double fps) { return fps >= kLeastFrameRate && fps <= kMostFrameRate; };
    const double timescale = plausible(rate)              ? std::round(frameTicks * rate)
                             : plausible(rate / frameTicks) ? std::round(rate)
                                                            : 0;
    if (!(timescale > 1 && timescale <= INT32_MAX))
      throw AVError(AVErrorCode::fileFailedToParse,
                    "read \"" + path +
                        "\": the movie's timescales are lost and it has neither sound nor a "
                        "stated frame rate to tell how long its frames last");
    retime(st, int64_t(timescale));
    st->avg_frame_rate = st->r_frame_rate = av_d2q(frames * timescale / ticks, 1 << 16);
  }
  int64_t longest = 0;
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    const AVStream* st = in->streams[i];
    if (st->duration > 0)
      longest = std::max(longest, av_rescale_q(st->duration, st->time_base, AV_TIME_BASE_Q));
  }
  if (longest > 0) in->duration = longest;
}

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
  const AVInputFormat* input = format ? av_find_input_format(format) : nullptr;
  if (format && !input)
    throw AVError(AVErrorCode::deviceNotConnected, "open \"" + path + "\": no " + format + " input");
  // Devices are read afresh each time; files while unchanged reuse what was found. The file
  // is looked at before it opens, so one changed meanwhile is not kept under its new state.
  const std::optional<FileState> file = format ? std::nullopt : stateOf(path);
  const auto open = [&](bool ignoreEditList) {
    AVDictionary* options = nullptr;
    // A file is read as a file: a playlist inside it opens no network address or other
    // protocol.
    if (!format) av_dict_set(&options, "protocol_whitelist", "file", 0);
    if (ignoreEditList) av_dict_set(&options, "ignore_editlist", "1", 0);
    AVFormatContext* raw = nullptr;
    const int r = avformat_open_input(&raw, path.c_str(), input, &options);
    av_dict_free(&options);
    if (r < 0) {
      const AVErrorCode code = r == AVERROR_INVALIDDATA ? AVErrorCode::fileFormatNotRecognized
                                                        : AVErrorCode::fileFailedToParse;
      throw error(r, code, "open \"" + path + "\"");
    }
    return Input(raw);
  };
  Input in = open(false);
  const bool lostTimescale = hasLostTimescale(in.get());
  if (lostTimescale) {
    in.reset();
    in = open(true);
  }
  if (file)
    if (const auto kept = probed(path, *file); kept && restoreProbed(in.get(), *kept)) {
      if (lostTimescale) repairLostTimescales(in.get(), path);
      return in;
    }
  const int r = avformat_find_stream_info(in.get(), nullptr);
  if (r < 0) throw error(r, AVErrorCode::fileFailedToParse, "read \"" + path + "\"");
  if (lostTimescale) repairLostTimescales(in.get(), path);
  if (file) keepProbed(path, in.get(), *file);
  return in;
}

}  // namespace av::ff
