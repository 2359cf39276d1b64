/*
 * Plays the sound of an asset's first audio track through SDL's audio queue. make opens the file,
 * decoder, converter and device, and returns null if one of them cannot be had, so an existing
 * object is ready to play. start seeks and queues the first quarter second; after that the owner
 * has to keep calling fill, which runs decodeSome until enough bytes are queued. Decoded frames
 * are converted to 48 kHz stereo 16-bit before they are queued. Once ended_ is set, fill does
 * nothing until the next start.
 */
#include "platform/av/internal/AudioOutput.h"

#include <SDL.h>

#include <mutex>
#include <vector>

#include "platform/foundation/Logger.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace av {
namespace {

constexpr int kRate = 48000, kChannels = 2;

const fnd::Logger& logger() {
  static const fnd::Logger l("av", "audio");
  return l;
}

// Opens SDL's audio once per process; false when there is no audio system.
bool audioSystem() {
  static std::once_flag once;
  static bool ok = false;
  // Runs once even if it fails, so a process that finds no audio system does not try again and
  // logs the notice a single time.
  std::call_once(once, [] {
    ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!ok) logger().notice(std::string("no audio output: ") + SDL_GetError());
  });
  return ok;
}

}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::make(const AssetRef& asset) {
  const auto audio = asset->tracksWithMediaType(MediaType::audio);
  if (audio.empty()) return nullptr;
  // Stored sound plays only where the track runs at its own speed.
  const TrackSegment* segment = nullptr;
  // Takes the first segment that is not empty and keeps its length. One that maps 2 s of source
  // onto 1 s of the track is passed over.
  for (const TrackSegment& s : audio.front()->segments()) {
    if (!s.isEmpty() && s.source.duration == s.target.duration) {
      segment = &s;
      break;
    }
  }
  if (!segment || !audioSystem()) return nullptr;
  auto out = std::unique_ptr<AudioOutput>(new AudioOutput());
  try {
    out->path_ = segment->sourcePath;
    out->segment_ = segment->target;
    out->input_ = ff::openInput(segment->sourcePath);
    // Track IDs count from 1, FFmpeg's stream indexes from 0.
    out->streamIndex_ = segment->sourceTrackID - 1;
    // The file may have changed since the asset read it.
    if (out->streamIndex_ < 0 || unsigned(out->streamIndex_) >= out->input_->nb_streams ||
        out->input_->streams[out->streamIndex_]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
      return nullptr;
    AVStream* st = out->input_->streams[out->streamIndex_];
    // Lets the demuxer drop the other streams' packets, so that reading for sound does not hand
    // over the video as well.
    for (unsigned i = 0; i < out->input_->nb_streams; ++i)
      if (int(i) != out->streamIndex_) out->input_->streams[i]->discard = AVDISCARD_ALL;
    const AVCodec* decoder = avcodec_find_decoder(st->codecpar->codec_id);
    if (!decoder) return nullptr;
    out->codec_.reset(avcodec_alloc_context3(decoder));
    if (!out->codec_ || avcodec_parameters_to_context(out->codec_.get(), st->codecpar) < 0 ||
        avcodec_open2(out->codec_.get(), decoder, nullptr) < 0)
      return nullptr;
    out->codec_->pkt_timebase = st->time_base;
    // Building the converter now makes an unsupported format fail here, where the caller gets
    // null, rather than during playback.
    if (!out->resampleFrom(out->codec_->ch_layout, out->codec_->sample_fmt,
                           out->codec_->sample_rate))
      return nullptr;
    out->packet_ = ff::makePacket();
    out->frame_ = ff::makeFrame();
  } catch (const fnd::Error& e) {
    logger().error(e.localizedDescription());
    return nullptr;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = kChannels;
  want.samples = 1024;
  // Opened last, so the earlier returns leave no device behind. Without a callback SDL takes sound
  // from its queue, and with no changes allowed it converts to the device's format itself. The
  // device starts paused.
  out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (out->device_ == 0) {
    logger().notice(std::string("no audio device: ") + SDL_GetError());
    return nullptr;
  }
  return out;
}

AudioOutput::~AudioOutput() {
  if (device_) SDL_CloseAudioDevice(device_);
  av_channel_layout_uninit(&swrLayout_);
}

// Restarts at item time t, also while playing. The device is paused and its queue emptied first,
// so that sound from the old position is not heard.
void AudioOutput::start(const Time& t) {
  SDL_PauseAudioDevice(device_, 1);
  SDL_ClearQueuedAudio(device_);
  const AVStream* st = input_->streams[streamIndex_];
  // Item time to the file's own time.
  const Time source = t - segment_.start;
  av_seek_frame(input_.get(), streamIndex_, ff::fromTime(maxTime(source, Time::zero()), st->time_base),
                AVSEEK_FLAG_BACKWARD);
  // Drops frames the decoder still holds from before the seek and lets it take packets again after
  // an end of stream.
  avcodec_flush_buffers(codec_.get());
  // The backward seek may land before the wanted point; decodeSome drops the frames up to it.
  skipUntil_ = source;
  ended_ = false;
  playing_ = true;
  fill(0.25);
  SDL_PauseAudioDevice(device_, 0);
}

void AudioOutput::stop() {
  playing_ = false;
  SDL_PauseAudioDevice(device_, 1);
  SDL_ClearQueuedAudio(device_);
}

uint32_t AudioOutput::queuedBytes() const { return SDL_GetQueuedAudioSize(device_); }

void AudioOutput::fill(double ahead) {
  // Two bytes a sample: 0.25 s is 0.25 * 48000 * 2 * 2 = 48000 bytes. The last frame decoded may
  // take the queue past this.
  const uint32_t target = uint32_t(ahead * kRate * kChannels * 2);
  while (playing_ && !ended_ && queuedBytes() < target) {
    if (!decodeSome()) break;
  }
}

// Takes one step: feeds a packet, drops a frame or queues one. True means call again, not that
// sound was queued; false means that nothing more will come.
bool AudioOutput::decodeSome() {
  int r = avcodec_receive_frame(codec_.get(), frame_.get());
  if (r == AVERROR(EAGAIN)) {
    r = av_read_frame(input_.get(), packet_.get());
    if (r < 0) {
      ended_ = true;
      return false;
    }
    if (packet_->stream_index == streamIndex_) avcodec_send_packet(codec_.get(), packet_.get());
    av_packet_unref(packet_.get());
    return true;
  }
  if (r < 0) {
    ended_ = true;
    return false;
  }
  const AVStream* st = input_->streams[streamIndex_];
  const Time at = ff::toTime(frame_->best_effort_timestamp, st->time_base);
  // A frame that begins before the start point is dropped whole. One without a valid timestamp is
  // played.
  if (at.isValid() && at < skipUntil_) {  // before the start point
    av_frame_unref(frame_.get());
    return true;
  }
  // A stream may change its channels, sample format or rate between frames.
  const int samples = resampleFrom(frame_->ch_layout, frame_->format, frame_->sample_rate)
                          ? swr_get_out_samples(swr_.get(), frame_->nb_samples)
                          : -1;
  if (samples < 0) {
    av_frame_unref(frame_.get());
    ended_ = true;
    return false;
  }
  std::vector<uint8_t> pcm(size_t(samples) * kChannels * 2);
  uint8_t* outData[1] = {pcm.data()};
  const int n = swr_convert(swr_.get(), outData, int(pcm.size() / (kChannels * 2)),
                            const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
  av_frame_unref(frame_.get());
  // Queues only the n samples written, which may be fewer than the buffer has room for.
  if (n > 0) SDL_QueueAudio(device_, pcm.data(), uint32_t(n * kChannels * 2));
  return true;
}

// Keeps the converter while the input format stays the same, as rebuilding it would lose the
// samples it holds. The old one is released before the new one is set up, so after a failure swr_
// is null and the next call tries afresh.
bool AudioOutput::resampleFrom(const AVChannelLayout& layout, int format, int rate) {
  if (swr_ && format == swrFormat_ && rate == swrRate_ &&
      av_channel_layout_compare(&layout, &swrLayout_) == 0)
    return true;
  swr_.reset();
  av_channel_layout_uninit(&swrLayout_);
  SwrContext* swr = nullptr;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  // FFmpeg 5 takes the layouts without const; it only reads them.
  if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, kRate,
                          const_cast<AVChannelLayout*>(&layout), AVSampleFormat(format), rate, 0,
                          nullptr) < 0 ||
      swr_init(swr) < 0 || av_channel_layout_copy(&swrLayout_, &layout) < 0) {
    swr_free(&swr);
    return false;
  }
  swr_.reset(swr);
  swrFormat_ = format, swrRate_ = rate;
  return true;
}

}  // namespace av
