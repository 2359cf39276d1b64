#include "platform/av/AssetWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "platform/av/internal/Codec.h"
#include "platform/av/internal/FFmpeg.h"
#include "platform/foundation/Thread.h"
#include "platform/graphics/YuvConversion.h"

namespace av {

struct WriterCore {
  mutable std::mutex mutex;
  AssetWriter::Status status = AssetWriter::Status::unknown;
  ErrorRef error;
  ff::Output out;
  std::string path, tempPath;
  Time sessionStart = Time::invalid();

  // Lock held. Ends the write with `e`, removing the partial file.
  void fail(const fnd::Error& e) {
    if (status == AssetWriter::Status::failed || status == AssetWriter::Status::cancelled) return;
    status = AssetWriter::Status::failed;
    error = std::make_shared<fnd::Error>(e);
    discard();
  }
  // Lock held. Closes and removes the temporary file.
  void discard() {
    out.reset();
    if (!tempPath.empty()) std::remove(tempPath.c_str());
  }
  bool writing() const {
    std::lock_guard lock(mutex);
    return status == AssetWriter::Status::writing;
  }
  // Opens the encoder of a video input for stream `st`; throws AVError.
  static void openEncoder(AssetWriterInput& input, AVStream* st, const std::string& path);
  // Muxes one packet, its times in the stream's time base or in `from`.
  bool write(AVPacket* packet, std::optional<AVRational> from = std::nullopt) {
    std::lock_guard lock(mutex);
    if (status != AssetWriter::Status::writing || !out) return false;
    if (from) av_packet_rescale_ts(packet, *from, out->streams[packet->stream_index]->time_base);
    const int r = av_interleaved_write_frame(out.get(), packet);
    if (r < 0) {
      fail(ff::error(r, AVErrorCode::unknown, "write \"" + path + "\""));
      return false;
    }
    return true;
  }
};

namespace {

AVDictionary* dictionaryOf(const std::vector<MetadataItem>& items) {
  AVDictionary* d = nullptr;
  for (const MetadataItem& item : items) {
    const std::string key = item.keySpace == kMetadataKeySpaceCommon
                                ? quickTimeKeyForCommonKey(item.key)
                                : item.key;
    if (!key.empty()) av_dict_set(&d, key.c_str(), item.value.c_str(), 0);
  }
  return d;
}

int colorTag(const std::string& name, int bt709, int unspecified) {
  return name == kVideoColorITU_R_709_2 ? bt709 : unspecified;
}

}  // namespace

// Converted pictures waiting for the encoder.
constexpr size_t kFramesQueued = 1;

// Appended pictures are converted to 4:2:0 as they come, into frames the encoder gives back,
// and go through a short queue to an encoding thread, which writes the packets: appending
// waits only while the queue is full, and no picture is held once it is converted.
struct AssetWriterInput::Encoder {
  ff::Codec codec;
  ff::Packet packet;
  int width = 0, height = 0;
  int streamIndex = -1;
  std::weak_ptr<WriterCore> core;
  std::map<int64_t, int64_t> durations;  // frame pts → its duration, encoder time base

  struct Converted {
    ff::Frame frame;
    int64_t duration = -1;  // none when negative
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Converted> converted;
  std::vector<ff::Frame> spare;  // converted frames back from the encoder
  bool finishing = false, flushes = false;
  std::thread encoding;

  ~Encoder() { finish(false); }

  // Opens the codec on the encoding thread, so the encoder's own threads start from it and
  // share its scheduling; an FFmpeg error code, the thread ended when it failed.
  int open(const AVCodec* codecType) {
    std::promise<int> opened;
    encoding = std::thread([this, codecType, &opened] {
      fnd::Thread::setCurrentScheduling(fnd::Thread::Scheduling::latencySensitive);
      const int r = avcodec_open2(codec.get(), codecType, nullptr);
      opened.set_value(r);
      if (r >= 0) encode();
    });
    const int r = opened.get_future().get();
    if (r < 0) encoding.join();
    return r;
  }

  // Queues a picture of the input's size, waiting while the queue is full; nothing once the
  // writer has stopped. A BGRA picture is converted into a frame the encoder gave back; a 4:2:0
  // one is handed on as it is, held until the encoder has taken it.
  void push(const std::shared_ptr<cg::PixelBuffer>& image, int64_t pts, int64_t duration) {
    if (auto c = core.lock(); !c || !c->writing()) return;
    ff::Frame f = image->isPlanar() ? wrap(image) : convert(*image);
    if (!f) return;
    f->pts = pts;
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return stopsAtOnce() || converted.size() < kFramesQueued; });
    if (stopsAtOnce()) return;
    converted.push_back({std::move(f), duration});
    changed.notify_all();
  }

  // Ends the thread: with `flush` once what is queued and the encoder's last packets are
  // written, without at once.
  void finish(bool flush) {
    {
      std::lock_guard lock(mutex);
      finishing = true;
      flushes = flush;
      changed.notify_all();
    }
    if (encoding.joinable()) encoding.join();
  }

 private:
  bool stopsAtOnce() const { return finishing && !flushes; }

  // A 4:2:0 frame of the input's size and colours, without pixels.
  ff::Frame makeFrame() const {
    ff::Frame f = ff::makeFrame();
    if (!f) return nullptr;
    f->format = AV_PIX_FMT_YUV420P;
    f->width = width;
    f->height = height;
    f->color_primaries = codec->color_primaries;
    f->color_trc = codec->color_trc;
    f->colorspace = codec->colorspace;
    f->color_range = codec->color_range;
    return f;
  }

  // The BGRA picture converted into a spare frame or a new one; null when it failed.
  ff::Frame convert(const cg::PixelBuffer& image) {
    ff::Frame f;
    {
      std::lock_guard lock(mutex);
      if (!spare.empty()) {
        f = std::move(spare.back());
        spare.pop_back();
      }
    }
    if (!f) {
      f = makeFrame();
      if (f && av_frame_get_buffer(f.get(), 0) < 0) f = nullptr;
    }
    if (const int r = f ? av_frame_make_writable(f.get()) : AVERROR(ENOMEM); r < 0) {
      fail(r);
      return nullptr;
    }
    cg::bgraToYuv420(
        image.baseAddress(), std::ptrdiff_t(image.bytesPerRow()), width, height,
        {f->data[0], f->linesize[0], f->data[1], f->linesize[1], f->data[2], f->linesize[2]});
    return f;
  }

  // A frame whose planes are the 4:2:0 picture's own, keeping the picture while it lives; null
  // when it failed.
  ff::Frame wrap(const std::shared_ptr<cg::PixelBuffer>& image) {
    ff::Frame f = makeFrame();
    auto* held = new std::shared_ptr<cg::PixelBuffer>(image);
    AVBufferRef* ref = f ? av_buffer_create(
                               image->baseAddressOfPlane(0), 0,
                               [](void* opaque, uint8_t*) {
                                 delete static_cast<std::shared_ptr<cg::PixelBuffer>*>(opaque);
                               },
                               held, AV_BUFFER_FLAG_READONLY)
                         : nullptr;
    if (!ref) {
      delete held;
      fail(AVERROR(ENOMEM));
      return nullptr;
    }
    f->buf[0] = ref;
    for (int p = 0; p < 3; ++p) {
      f->data[p] = image->baseAddressOfPlane(size_t(p));
      f->linesize[p] = int(image->bytesPerRowOfPlane(size_t(p)));
    }
    return f;
  }

  void fail(int err) {
    if (auto c = core.lock()) {
      std::lock_guard lock(c->mutex);
      c->fail(ff::error(err, AVErrorCode::unknown, "encode \"" + c->path + "\""));
    }
  }

  void encode() {
    for (;;) {
      Converted c;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return finishing || !converted.empty(); });
        if (stopsAtOnce()) return;
        if (converted.empty()) break;
        c = std::move(converted.front());
        converted.pop_front();
        changed.notify_all();
      }
      send(c.frame.get(), c.duration);
      // A frame of its own pixels is kept for the next conversion; a wrapped picture goes back.
      if (av_buffer_is_writable(c.frame->buf[0])) {
        std::lock_guard lock(mutex);
        spare.push_back(std::move(c.frame));
      }
    }
    send(nullptr, -1);
  }

  // Sends a frame (null: the end) and writes the packets that come out; nothing once the
  // writer has stopped.
  void send(AVFrame* f, int64_t duration) {
    auto c = core.lock();
    if (!c || !c->writing()) return;
    if (f && duration >= 0) durations[f->pts] = duration;
    int r = avcodec_send_frame(codec.get(), f);
    while (r >= 0) {
      r = avcodec_receive_packet(codec.get(), packet.get());
      if (r < 0) break;
      if (auto it = durations.find(packet->pts); it != durations.end()) {
        packet->duration = it->second;
        durations.erase(it);
      }
      packet->stream_index = streamIndex;
      if (!c->write(packet.get(), codec->time_base)) return;
    }
    if (r < 0 && r != AVERROR(EAGAIN) && r != AVERROR_EOF) fail(r);
  }
};

X264Threads x264Threads(int64_t pixels, int cores) {
  cores = std::max(cores, 1);
  if (pixels <= kLargeFramePixels) return {};
  // x264 runs 1.5 frame threads a core by default. Past 1080p each frame waits longer on the
  // rows of the one before, and one thread more keeps the cores about as busy as twice the
  // cores did, for a fraction of the memory: each frame thread holds about 75 MB of pictures at
  // 2160p.
  if (pixels < kUltraFramePixels) return {cores * 3 / 2 + 1, 0};
  // From 2160p its lookahead, four threads by default, carries a third of the work and holds
  // the frame threads up: lookahead threads for most of the cores and as many frame threads
  // finish sooner, in less memory (8 cores: 5.3 s and 1.3 GB against 6.3 s and 1.8 GB).
  const int n = std::max(1, cores * 3 / 4);
  return {n, n};
}

void WriterCore::openEncoder(AssetWriterInput& input, AVStream* st, const std::string& path) {
  const VideoSettings& s = *input.settings_;
  const bool hevc = s.codec == kVideoCodecTypeHEVC;
  const char* name = hevc ? "libx265" : "libx264";
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (!codec)
    throw AVError(AVErrorCode::encoderNotFound, "writer \"" + path + "\": no encoder " + name);
  if (s.width % 2 || s.height % 2)
    throw AVError(AVErrorCode::operationNotSupportedForAsset,
                  "writer \"" + path + "\": odd frame size " + std::to_string(s.width) + "x" +
                      std::to_string(s.height));
  auto e = std::make_unique<AssetWriterInput::Encoder>();
  e->codec.reset(avcodec_alloc_context3(codec));
  if (!e->codec) throw AVError(AVErrorCode::unknown, "writer \"" + path + "\": out of memory");
  AVCodecContext* c = e->codec.get();
  c->width = e->width = s.width;
  c->height = e->height = s.height;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->time_base = AVRational{1, kCompositionTimescale};
  c->framerate = AVRational{s.expectedSourceFrameRate.value_or(30), 1};
  if (s.averageBitRate > 0) c->bit_rate = s.averageBitRate;
  if (!s.allowFrameReordering) c->max_b_frames = 0;
  c->color_primaries = AVColorPrimaries(colorTag(s.colorPrimaries, AVCOL_PRI_BT709, AVCOL_PRI_UNSPECIFIED));
  c->color_trc = AVColorTransferCharacteristic(colorTag(s.transferFunction, AVCOL_TRC_BT709, AVCOL_TRC_UNSPECIFIED));
  c->colorspace = AVColorSpace(colorTag(s.yCbCrMatrix, AVCOL_SPC_BT709, AVCOL_SPC_UNSPECIFIED));
  c->color_range = AVCOL_RANGE_MPEG;
  c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // Past 1080p x264's lookahead hands on one decided frame at a time instead of four: the same
  // pictures, 65 MB less there at 2160p (see x264Threads for its threads).
  const bool large = int64_t(s.width) * s.height > kLargeFramePixels;
  const X264Threads threads =
      hevc ? X264Threads{}
           : x264Threads(int64_t(s.width) * s.height, fnd::Thread::activeProcessorCount());
  c->thread_count = threads.frames;
  av_opt_set(c->priv_data, "preset", kEncoderSpeedPreset, 0);
  if (!hevc) av_opt_set(c->priv_data, "profile", "high", 0);
  if (large && !hevc) {
    std::string params = "sync-lookahead=1";
    if (threads.lookahead > 0) params += ":lookahead-threads=" + std::to_string(threads.lookahead);
    av_opt_set(c->priv_data, "x264-params", params.c_str(), 0);
  }
  if (hevc) av_opt_set(c->priv_data, "x265-params", "log-level=error", 0);
  e->packet = ff::makePacket();
  e->streamIndex = st->index;
  e->core = input.core_;
  int r = e->open(codec);
  if (r < 0) throw ff::error(r, AVErrorCode::encoderNotFound, "writer \"" + path + "\": open " + name);
  r = avcodec_parameters_from_context(st->codecpar, c);
  if (r < 0) throw ff::error(r, AVErrorCode::unknown, "writer \"" + path + "\"");
  if (hevc) st->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
  st->time_base = c->time_base;
  if (!input.transform_.isIdentity()) {
    auto* m = reinterpret_cast<int32_t*>(av_malloc(9 * sizeof(int32_t)));
    if (!m) throw AVError(AVErrorCode::unknown, "writer \"" + path + "\": out of memory");
    const cg::AffineTransform& t = input.transform_;
    const auto fixed = [](double v) { return int32_t(std::lround(v * 65536.0)); };
    const int32_t values[9] = {fixed(t.a), fixed(t.b), 0, fixed(t.c), fixed(t.d), 0,
                               fixed(t.tx), fixed(t.ty), 1 << 30};
    std::memcpy(m, values, sizeof values);
    if (av_stream_add_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, reinterpret_cast<uint8_t*>(m),
                                9 * sizeof(int32_t)) < 0) {
      av_free(m);
      throw AVError(AVErrorCode::unknown, "writer \"" + path + "\": out of memory");
    }
  }
  input.encoder_ = std::move(e);
}

std::shared_ptr<AssetWriterInput> AssetWriterInput::make(MediaType type,
                                                         std::optional<VideoSettings> settings,
                                                         std::optional<FormatDescription> hint) {
  return std::shared_ptr<AssetWriterInput>(
      new AssetWriterInput(type, std::move(settings), std::move(hint)));
}

AssetWriterInput::AssetWriterInput(MediaType type, std::optional<VideoSettings> settings,
                                   std::optional<FormatDescription> hint)
    : type_(type), settings_(std::move(settings)), hint_(std::move(hint)) {}

AssetWriterInput::~AssetWriterInput() = default;

bool AssetWriterInput::isReadyForMoreMediaData() const {
  {
    std::lock_guard lock(mutex_);
    if (finished_) return false;
  }
  auto core = core_.lock();
  return core && core->writing();
}

void AssetWriterInput::requestMediaDataWhenReady(std::shared_ptr<fnd::DispatchQueue> queue,
                                                 std::function<void()> block) {
  {
    std::lock_guard lock(mutex_);
    if (finished_) return;
    queue_ = std::move(queue);
    block_ = std::move(block);
  }
  auto core = core_.lock();
  if (core && core->writing()) schedule();
}

void AssetWriterInput::schedule() {
  std::shared_ptr<fnd::DispatchQueue> queue;
  {
    std::lock_guard lock(mutex_);
    if (finished_ || !block_) return;
    queue = queue_;
  }
  queue->async([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    std::function<void()> block;
    {
      std::lock_guard lock(self->mutex_);
      if (self->finished_ || !self->block_) return;
      block = self->block_;
    }
    auto core = self->core_.lock();
    if (!core || !core->writing()) return;
    block();
    self->schedule();
  });
}

bool AssetWriterInput::append(const SampleBufferRef& sample) {
  auto core = core_.lock();
  std::lock_guard lock(mutex_);
  if (!core || !sample || finished_) return false;
  Time start;
  AVRational timeBase{};  // the stream's
  {
    std::lock_guard coreLock(core->mutex);
    if (core->status != AssetWriter::Status::writing || !core->out) return false;
    start = core->sessionStart.isValid() ? core->sessionStart : Time::zero();
    timeBase = core->out->streams[streamIndex_]->time_base;
  }
  const Time pts = sample->presentationTimeStamp() - start;
  if (!pts.isNumeric()) return false;
  if (type_ == MediaType::video) {
    Encoder& e = *encoder_;
    const auto& image = sample->imageBuffer();
    const bool taken =
        image && (image->pixelFormatType() == cg::PixelBuffer::Format::BGRA32 ||
                  image->pixelFormatType() == cg::PixelBuffer::Format::YCbCr420Planar);
    if (!taken || int(image->width()) != e.width || int(image->height()) != e.height) {
      std::lock_guard coreLock(core->mutex);
      core->fail(AVError(AVErrorCode::unknown, "append to \"" + core->path +
                                                   "\": the frame is not " +
                                                   std::to_string(e.width) + "x" +
                                                   std::to_string(e.height) + " BGRA or 4:2:0"));
      return false;
    }
    e.push(
        image, ff::fromTime(pts, e.codec->time_base),
        sample->duration().isNumeric() ? ff::fromTime(sample->duration(), e.codec->time_base) : -1);
    return true;
  }
  const std::vector<uint8_t>& data = sample->data();
  ff::Packet packet = ff::makePacket();
  if (data.empty() || av_new_packet(packet.get(), int(data.size())) < 0) return false;
  std::memcpy(packet->data, data.data(), data.size());
  packet->pts = ff::fromTime(pts, timeBase);
  const Time dts = sample->decodeTimeStamp() - start;
  packet->dts = dts.isNumeric() ? ff::fromTime(dts, timeBase) : packet->pts;
  if (sample->duration().isNumeric()) packet->duration = ff::fromTime(sample->duration(), timeBase);
  if (sample->isKeyframe()) packet->flags |= AV_PKT_FLAG_KEY;
  packet->stream_index = streamIndex_;
  return core->write(packet.get());
}

void AssetWriterInput::markAsFinished() {
  std::lock_guard lock(mutex_);
  if (finished_) return;
  finished_ = true;
  block_ = nullptr;
  queue_ = nullptr;
  if (!encoder_) return;
  // Once its last packets are written, the encoder and its pictures go, not with the input.
  encoder_->finish(true);
  encoder_.reset();
}

std::shared_ptr<AssetWriter> AssetWriter::make(const fnd::URL& url, const std::string& fileType) {
  if (fileType != kFileTypeQuickTimeMovie)
    throw AVError(AVErrorCode::operationNotSupportedForAsset,
                  "writer: file type \"" + fileType + "\" is not supported");
  if (!url.isFileURL())
    throw AVError(AVErrorCode::unknown, "writer: \"" + url.absoluteString() + "\" is not a file URL");
  const std::filesystem::path path = url.path();
  std::error_code ec;
  if (std::filesystem::exists(path, ec))
    throw AVError(AVErrorCode::fileAlreadyExists, "writer: \"" + path.string() + "\" already exists");
  if (!std::filesystem::is_directory(path.parent_path(), ec))
    throw AVError(AVErrorCode::unknown, "writer: no folder \"" + path.parent_path().string() + "\"",
                  std::make_shared<fnd::Error>(fnd::Error::posix(ENOENT, "open " + path.string())));
  return std::shared_ptr<AssetWriter>(new AssetWriter(url, path.string()));
}

AssetWriter::AssetWriter(const fnd::URL& url, std::string path)
    : url_(url), core_(std::make_shared<WriterCore>()) {
  const std::filesystem::path p = path;
  core_->path = path;
  core_->tempPath = (p.parent_path() / ("." + p.filename().string() + ".partial")).string();
}

AssetWriter::~AssetWriter() {
  std::lock_guard lock(core_->mutex);
  if (core_->status == Status::writing) {
    core_->status = Status::cancelled;
    core_->discard();
  }
}

void AssetWriter::setMetadata(std::vector<MetadataItem> items) {
  if (status() == Status::unknown) metadata_ = std::move(items);
}

bool AssetWriter::canAddInput(const std::shared_ptr<AssetWriterInput>& input) const {
  if (!input || !input->core_.expired() || status() != Status::unknown) return false;
  if (input->type_ == MediaType::video) {
    if (!input->settings_) return false;
    const VideoSettings& s = *input->settings_;
    return (s.codec == kVideoCodecTypeH264 || s.codec == kVideoCodecTypeHEVC) && s.width > 0 &&
           s.height > 0;
  }
  return !input->settings_ && input->hint_ && input->hint_->parameters &&
         input->hint_->mediaType == input->type_;
}

void AssetWriter::addInput(std::shared_ptr<AssetWriterInput> input) {
  if (!canAddInput(input)) return;
  input->core_ = core_;
  inputs_.push_back(std::move(input));
}

bool AssetWriter::startWriting() {
  ff::initialize();
  // Inputs lock before the core, as appending does.
  std::vector<std::unique_lock<std::mutex>> inputLocks;
  for (const auto& input : inputs_) inputLocks.emplace_back(input->mutex_);
  std::lock_guard lock(core_->mutex);
  if (core_->status != Status::unknown) return false;
  const std::string& path = core_->path;
  try {
    AVFormatContext* raw = nullptr;
    int r = avformat_alloc_output_context2(&raw, nullptr, "mov", core_->tempPath.c_str());
    if (r < 0) throw ff::error(r, AVErrorCode::unknown, "writer \"" + path + "\"");
    core_->out.reset(raw);
    AVFormatContext* out = core_->out.get();
    for (const auto& input : inputs_) {
      AVStream* st = avformat_new_stream(out, nullptr);
      if (!st) throw AVError(AVErrorCode::unknown, "writer \"" + path + "\": out of memory");
      input->streamIndex_ = st->index;
      av_dict_free(&st->metadata);
      st->metadata = dictionaryOf(input->metadata_);
      if (input->type_ == MediaType::video) {
        WriterCore::openEncoder(*input, st, path);
      } else {
        const CodecParameters& p = *input->hint_->parameters;
        r = avcodec_parameters_copy(st->codecpar, p.parameters.get());
        if (r < 0) throw ff::error(r, AVErrorCode::unknown, "writer \"" + path + "\"");
        st->codecpar->codec_tag = 0;
        st->time_base = p.timeBase;
      }
    }
    av_dict_free(&out->metadata);
    out->metadata = dictionaryOf(metadata_);
    // The movie header's creation date: the one the movie was given, else the time it is
    // written. A given one that is no date leaves the header's unset, as it was given.
    if (!av_dict_get(out->metadata, "creation_time", nullptr, 0)) {
      std::optional<fnd::Date> created = fnd::Date::now();
      for (const MetadataItem& item : metadata_)
        if (item.commonKey == kMetadataCommonKeyCreationDate ||
            (item.keySpace == kMetadataKeySpaceCommon && item.key == kMetadataCommonKeyCreationDate))
          created = item.dateValue();
      if (created) {
        const double since1970 = created->timeIntervalSince1970();
        const auto seconds = std::time_t(std::floor(since1970));
        const int micros = std::min(999999, int(std::lround((since1970 - double(seconds)) * 1e6)));
        std::tm utc{};
        gmtime_r(&seconds, &utc);
        char stamp[48], day[32];
        std::strftime(day, sizeof day, "%Y-%m-%dT%H:%M:%S", &utc);
        std::snprintf(stamp, sizeof stamp, "%s.%06dZ", day, micros);
        av_dict_set(&out->metadata, "creation_time", stamp, 0);
      }
    }
    r = avio_open(&out->pb, core_->tempPath.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) throw ff::error(r, AVErrorCode::unknown, "open \"" + path + "\"");
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "use_metadata_tags+write_colr", 0);
    r = avformat_write_header(out, &options);
    av_dict_free(&options);
    if (r < 0) throw ff::error(r, AVErrorCode::unknown, "write \"" + path + "\"");
  } catch (const fnd::Error& e) {
    core_->fail(e);
    return false;
  }
  core_->status = Status::writing;
  return true;
}

void AssetWriter::startSessionAtSourceTime(const Time& time) {
  {
    std::lock_guard lock(core_->mutex);
    if (core_->status != Status::writing || core_->sessionStart.isValid()) return;
    core_->sessionStart = time;
  }
  for (const auto& input : inputs_) input->schedule();
}

void AssetWriter::finishWriting(std::function<void()> completion) {
  auto core = core_;
  auto inputs = inputs_;
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([core, inputs, completion] {
    for (const auto& input : inputs) input->markAsFinished();
    {
      std::lock_guard lock(core->mutex);
      if (core->status == Status::writing) {
        int r = av_write_trailer(core->out.get());
        if (r >= 0) {
          r = avio_closep(&core->out->pb);
        }
        if (r < 0) {
          core->fail(ff::error(r, AVErrorCode::unknown, "write \"" + core->path + "\""));
        } else {
          core->out.reset();
          const int fd = ::open(core->tempPath.c_str(), O_RDONLY | O_CLOEXEC);
          const bool synced = fd >= 0 && ::fsync(fd) == 0;
          const int err = errno;
          if (fd >= 0) ::close(fd);
          if (!synced) {
            core->fail(AVError(AVErrorCode::unknown, "write \"" + core->path + "\"",
                               std::make_shared<fnd::Error>(fnd::Error::posix(err, "fsync"))));
          } else if (std::rename(core->tempPath.c_str(), core->path.c_str()) != 0) {
            core->fail(AVError(AVErrorCode::unknown, "write \"" + core->path + "\"",
                               std::make_shared<fnd::Error>(fnd::Error::posix(errno, "rename"))));
          } else {
            core->status = Status::completed;
          }
        }
      }
    }
    if (completion) completion();
  });
}

void AssetWriter::cancelWriting() {
  {
    std::lock_guard lock(core_->mutex);
    if (core_->status == Status::completed || core_->status == Status::failed ||
        core_->status == Status::cancelled)
      return;
    core_->status = Status::cancelled;
    core_->discard();
  }
  for (const auto& input : inputs_) input->markAsFinished();
}

AssetWriter::Status AssetWriter::status() const {
  std::lock_guard lock(core_->mutex);
  return core_->status;
}

ErrorRef AssetWriter::error() const {
  std::lock_guard lock(core_->mutex);
  return core_->error;
}

}  // namespace av
