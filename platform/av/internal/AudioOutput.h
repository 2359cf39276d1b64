#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/av/Asset.h"
#include "platform/av/internal/FFmpeg.h"

extern "C" {
#include <libswresample/swresample.h>
}

namespace av {

struct SwrDeleter {
  void operator()(SwrContext* s) const { swr_free(&s); }
};

// Plays an asset's first audio track on an SDL2 audio device, 16-bit stereo at 48 kHz, fed a
// little ahead of the device. Used on one thread (a player's decode queue). Without an audio
// device it stays silent and says so once in the log.
class AudioOutput {
 public:
  // Null when the asset has no audio track that can be played as stored.
  static std::unique_ptr<AudioOutput> make(const AssetRef& asset);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Starts sound at item time `t`, dropping what was queued.
  void start(const Time& t);
  void stop();
  // Decodes until about `ahead` seconds are queued on the device.
  void fill(double ahead);
  // Bytes waiting on the device.
  uint32_t queuedBytes() const;
  bool isOpen() const { return device_ != 0; }

 private:
  AudioOutput() = default;
  bool decodeSome();
  // Sets the resampler up for frames of this layout, format and rate, unless it already is;
  // false when it cannot be.
  bool resampleFrom(const AVChannelLayout& layout, int format, int rate);

  std::string path_;
  int streamIndex_ = -1;
  TimeRange segment_;
  ff::Input input_;
  ff::Codec codec_;
  ff::Packet packet_;
  ff::Frame frame_;
  std::unique_ptr<SwrContext, SwrDeleter> swr_;
  AVChannelLayout swrLayout_{};
  int swrFormat_ = -1, swrRate_ = 0;
  uint32_t device_ = 0;
  Time skipUntil_;
  bool ended_ = false, playing_ = false;
};

}  // namespace av
