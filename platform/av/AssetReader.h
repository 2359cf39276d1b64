#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/av/AVError.h"
#include "platform/av/Asset.h"
#include "platform/av/SampleBuffer.h"
#include "platform/av/Time.h"
#include "platform/av/VideoComposition.h"
#include "platform/graphics/PixelBuffer.h"

namespace av {

class AssetReader;
struct ReaderState;

// AVAssetReaderOutput: samples of one or more tracks, pulled one at a time.
class AssetReaderOutput {
 public:
  virtual ~AssetReaderOutput();
  AssetReaderOutput(const AssetReaderOutput&) = delete;
  AssetReaderOutput& operator=(const AssetReaderOutput&) = delete;

  MediaType mediaType() const { return mediaType_; }
  // The next sample in presentation order; null once the output is done, when reading
  // failed or was cancelled (the reader's status says which), or before reading started.
  SampleBufferRef copyNextSampleBuffer();

 protected:
  explicit AssetReaderOutput(MediaType type) : mediaType_(type) {}
  friend class AssetReader;

  // Prepares reading `range` of `asset`; throws AVError.
  virtual void start(const AssetRef& asset, const TimeRange& range) = 0;
  // The next sample, null at the end; throws AVError. Called under no lock.
  virtual SampleBufferRef produce() = 0;
  // Stops any work; called once, before the output goes.
  virtual void stop() {}

  MediaType mediaType_;
  std::shared_ptr<ReaderState> state_;
  bool done_ = false;
};

// AVAssetReaderTrackOutput. Without a pixel format the samples come as stored (compressed
// bytes, the writer can copy them); with one, a video track's frames come decoded.
class AssetReaderTrackOutput final : public AssetReaderOutput {
 public:
  static std::shared_ptr<AssetReaderTrackOutput> make(
      AssetTrackRef track, std::optional<cg::PixelBuffer::Format> pixelFormat = std::nullopt);
  ~AssetReaderTrackOutput() override;

  const AssetTrackRef& track() const { return track_; }

 private:
  AssetReaderTrackOutput(AssetTrackRef track, std::optional<cg::PixelBuffer::Format> format);
  void start(const AssetRef& asset, const TimeRange& range) override;
  SampleBufferRef produce() override;

  struct Impl;
  AssetTrackRef track_;
  std::optional<cg::PixelBuffer::Format> format_;
  std::unique_ptr<Impl> impl_;
};

// AVAssetReaderVideoCompositionOutput: the composed frames of a video composition, one per
// frame duration, at timescale 600, as BGRA or RGhA pixel buffers. Frames are composed ahead
// on a compositor thread while the caller works on earlier ones.
class AssetReaderVideoCompositionOutput final : public AssetReaderOutput {
 public:
  static std::shared_ptr<AssetReaderVideoCompositionOutput> make(
      std::vector<AssetTrackRef> tracks, cg::PixelBuffer::Format pixelFormat);
  ~AssetReaderVideoCompositionOutput() override;

  void setVideoComposition(VideoCompositionRef composition) { composition_ = std::move(composition); }
  const VideoCompositionRef& videoComposition() const { return composition_; }

 private:
  AssetReaderVideoCompositionOutput(std::vector<AssetTrackRef> tracks,
                                    cg::PixelBuffer::Format format);
  void start(const AssetRef& asset, const TimeRange& range) override;
  SampleBufferRef produce() override;
  void stop() override;

  struct Impl;
  std::vector<AssetTrackRef> tracks_;
  cg::PixelBuffer::Format format_;
  VideoCompositionRef composition_;
  std::unique_ptr<Impl> impl_;
};

// AVAssetReader.
class AssetReader {
 public:
  enum class Status { unknown = 0, reading = 1, completed = 2, failed = 3, cancelled = 4 };

  // Throws AVError when the asset cannot be read.
  static std::shared_ptr<AssetReader> make(AssetRef asset);
  ~AssetReader();
  AssetReader(const AssetReader&) = delete;
  AssetReader& operator=(const AssetReader&) = delete;

  const AssetRef& asset() const { return asset_; }
  // The whole asset unless set, before reading starts.
  TimeRange timeRange() const { return timeRange_; }
  void setTimeRange(const TimeRange& range);

  bool canAddOutput(const std::shared_ptr<AssetReaderOutput>& output) const;
  void addOutput(std::shared_ptr<AssetReaderOutput> output);
  const std::vector<std::shared_ptr<AssetReaderOutput>>& outputs() const { return outputs_; }

  // False, with the status failed and an error, when an output cannot be prepared.
  bool startReading();
  // Stops reading; outputs give no more samples.
  void cancelReading();
  Status status() const;
  ErrorRef error() const;

 private:
  explicit AssetReader(AssetRef asset);

  AssetRef asset_;
  TimeRange timeRange_;
  std::vector<std::shared_ptr<AssetReaderOutput>> outputs_;
  std::shared_ptr<ReaderState> state_;
};

}  // namespace av
