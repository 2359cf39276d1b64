#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/AVError.h"
#include "platform/av/Asset.h"
#include "platform/av/MetadataItem.h"
#include "platform/av/Time.h"
#include "platform/av/VideoComposition.h"
#include "platform/foundation/URL.h"

namespace av {

inline constexpr const char* kAssetExportPresetHighestQuality = "AVAssetExportPresetHighestQuality";
inline constexpr const char* kAssetExportPresetHEVCHighestQuality =
    "AVAssetExportPresetHEVCHighestQuality";

// AVAssetExportSession: writes an asset (a file or a composition) to a QuickTime movie with
// the preset's codec, its first audio track copied.
class AssetExportSession : public std::enable_shared_from_this<AssetExportSession> {
 public:
  enum class Status { unknown = 0, waiting = 1, exporting = 2, completed = 3, failed = 4, cancelled = 5 };

  // The presets that can export the asset: none without a video track, HEVC only where the
  // encoder is present.
  static std::vector<std::string> exportPresetsCompatibleWithAsset(const AssetRef& asset);
  // nullptr for an unknown or incompatible preset.
  static std::shared_ptr<AssetExportSession> make(AssetRef asset, const std::string& presetName);

  // The asset being exported (AVAssetExportSession.asset).
  const AssetRef& asset() const { return asset_; }
  const std::string& presetName() const { return preset_; }
  std::vector<std::string> supportedFileTypes() const;

  void setOutputURL(const fnd::URL& url) { outputURL_ = url; }
  const std::optional<fnd::URL>& outputURL() const { return outputURL_; }
  void setOutputFileType(const std::string& type) { outputFileType_ = type; }
  const std::string& outputFileType() const { return outputFileType_; }
  // The movie's metadata; without it, the asset's common and per-format items.
  void setMetadata(std::vector<MetadataItem> items) { metadata_ = std::move(items); }
  void setMetadataItemFilter(std::optional<MetadataItemFilter> f) { filter_ = std::move(f); }
  void setVideoComposition(VideoCompositionRef c) { composition_ = std::move(c); }
  void setTimeRange(const TimeRange& r) { timeRange_ = r; }

  // Runs the export on its own queues; `completion` runs once, on one of them, when the status
  // is final. A failed or cancelled export leaves no file.
  void exportAsynchronously(std::function<void()> completion);
  void cancelExport();

  Status status() const;
  ErrorRef error() const;
  // 0 to 1.
  float progress() const { return progress_.load(); }

 private:
  AssetExportSession(AssetRef asset, std::string preset)
      : asset_(std::move(asset)), preset_(std::move(preset)) {}
  void finish(Status status, ErrorRef error);

  struct Run;
  AssetRef asset_;
  std::string preset_;
  std::optional<fnd::URL> outputURL_;
  std::string outputFileType_;
  std::optional<std::vector<MetadataItem>> metadata_;
  std::optional<MetadataItemFilter> filter_;
  VideoCompositionRef composition_;
  TimeRange timeRange_{Time::zero(), Time::positiveInfinity()};

  mutable std::mutex mutex_;
  Status status_ = Status::unknown;
  ErrorRef error_;
  std::atomic<float> progress_{0};
  std::atomic<bool> cancelled_{false};
  std::function<void()> completion_;
  std::shared_ptr<Run> run_;
};

}  // namespace av
