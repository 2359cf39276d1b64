#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/AVError.h"
#include "platform/av/Asset.h"
#include "platform/av/MetadataItem.h"
#include "platform/av/SampleBuffer.h"
#include "platform/av/Time.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Geometry.h"

namespace av {

inline constexpr const char* kFileTypeQuickTimeMovie = "com.apple.quicktime-movie";

inline constexpr const char* kVideoProfileLevelH264HighAutoLevel = "H264_High_AutoLevel";
inline constexpr const char* kVideoProfileLevelHEVCMainAutoLevel = "HEVC_Main_AutoLevel";

// The encoders' speed preset (x264 and x265 names).
inline constexpr const char* kEncoderSpeedPreset = "veryfast";

// The video output settings of a writer input (AVVideoCodecKey and its siblings).
struct VideoSettings {
  uint32_t codec = kVideoCodecTypeH264;
  int width = 0, height = 0;
  int64_t averageBitRate = 0;  // bits per second; 0 leaves it to the encoder
  std::string profileLevel = kVideoProfileLevelH264HighAutoLevel;
  bool allowFrameReordering = true;
  std::optional<int> expectedSourceFrameRate;
  std::string colorPrimaries, transferFunction, yCbCrMatrix;
};

struct WriterCore;

// AVAssetWriterInput: video frames to encode, or stored samples (audio) to copy.
class AssetWriterInput : public std::enable_shared_from_this<AssetWriterInput> {
 public:
  // Video needs settings; samples copied as stored need no settings and a format hint.
  static std::shared_ptr<AssetWriterInput> make(
      MediaType type, std::optional<VideoSettings> settings,
      std::optional<FormatDescription> sourceFormatHint = std::nullopt);
  ~AssetWriterInput();
  AssetWriterInput(const AssetWriterInput&) = delete;
  AssetWriterInput& operator=(const AssetWriterInput&) = delete;

  MediaType mediaType() const { return type_; }
  const std::optional<VideoSettings>& outputSettings() const { return settings_; }
  const std::optional<FormatDescription>& sourceFormatHint() const { return hint_; }
  void setExpectsMediaDataInRealTime(bool v) { realTime_ = v; }
  bool expectsMediaDataInRealTime() const { return realTime_; }
  void setTransform(const cg::AffineTransform& t) { transform_ = t; }
  const cg::AffineTransform& transform() const { return transform_; }
  void setMetadata(std::vector<MetadataItem> items) { metadata_ = std::move(items); }
  const std::vector<MetadataItem>& metadata() const { return metadata_; }

  bool isReadyForMoreMediaData() const;
  // Runs `block` on `queue` while the input wants data, until it is marked finished or the
  // writer stops. The block appends while isReadyForMoreMediaData().
  void requestMediaDataWhenReady(std::shared_ptr<fnd::DispatchQueue> queue,
                                 std::function<void()> block);
  // False when the writer is not writing or the sample cannot be written (the writer then
  // fails with the error). A picture is read (converted for the encoder) before append returns,
  // so its buffer may be written again after. Waits while a converted picture is already
  // waiting for the encoder.
  bool append(const SampleBufferRef& sample);
  void markAsFinished();

 private:
  friend class AssetWriter;
  friend struct WriterCore;
  AssetWriterInput(MediaType type, std::optional<VideoSettings> settings,
                   std::optional<FormatDescription> hint);
  void schedule();

  struct Encoder;
  MediaType type_;
  std::optional<VideoSettings> settings_;
  std::optional<FormatDescription> hint_;
  bool realTime_ = false;
  cg::AffineTransform transform_;
  std::vector<MetadataItem> metadata_;

  std::weak_ptr<WriterCore> core_;
  int streamIndex_ = -1;
  mutable std::mutex mutex_;  // the encoder, the pull block and finished_
  std::unique_ptr<Encoder> encoder_;
  bool finished_ = false;
  std::shared_ptr<fnd::DispatchQueue> queue_;
  std::function<void()> block_;
};

// AVAssetWriter: writes a QuickTime movie. The file is written under a temporary name beside
// the target and renamed when finished; a failed or cancelled write leaves no file.
class AssetWriter {
 public:
  enum class Status { unknown = 0, writing = 1, completed = 2, failed = 3, cancelled = 4 };

  // Throws AVError for an unknown file type, a folder that does not exist or a file that
  // already exists at the URL.
  static std::shared_ptr<AssetWriter> make(const fnd::URL& url, const std::string& fileType);
  ~AssetWriter();
  AssetWriter(const AssetWriter&) = delete;
  AssetWriter& operator=(const AssetWriter&) = delete;

  const fnd::URL& outputURL() const { return url_; }
  // Movie metadata, before writing starts; common items go under their QuickTime keys.
  void setMetadata(std::vector<MetadataItem> items);
  const std::vector<MetadataItem>& metadata() const { return metadata_; }

  bool canAddInput(const std::shared_ptr<AssetWriterInput>& input) const;
  void addInput(std::shared_ptr<AssetWriterInput> input);

  // Opens the file and the encoders; false (status failed, with an error) when that fails.
  bool startWriting();
  // Sample times are written relative to `time`.
  void startSessionAtSourceTime(const Time& time);
  // Finishes every input, closes the file; `completion` runs on a global queue.
  void finishWriting(std::function<void()> completion);
  void cancelWriting();

  Status status() const;
  ErrorRef error() const;

 private:
  AssetWriter(const fnd::URL& url, std::string path);

  fnd::URL url_;
  std::vector<MetadataItem> metadata_;
  std::vector<std::shared_ptr<AssetWriterInput>> inputs_;
  std::shared_ptr<WriterCore> core_;
};

}  // namespace av
