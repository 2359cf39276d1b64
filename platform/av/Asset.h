#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/AVError.h"
#include "platform/av/MetadataItem.h"
#include "platform/av/Time.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Geometry.h"

namespace av {

enum class MediaType { video, audio };

// Four-character codes as numbers, 'avc1' = 0x61766331.
constexpr uint32_t fourCC(const char (&c)[5]) {
  return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 |
         uint32_t(uint8_t(c[2])) << 8 | uint32_t(uint8_t(c[3]));
}
inline constexpr uint32_t kVideoCodecTypeH264 = fourCC("avc1");
inline constexpr uint32_t kVideoCodecTypeHEVC = fourCC("hvc1");

// Colour tag values (AVVideoColorPrimaries_ITU_R_709_2 and its siblings).
inline constexpr const char* kVideoColorITU_R_709_2 = "ITU_R_709_2";

// The stream parameters a format description stands for (codec, extradata); opaque here.
struct CodecParameters;

// CMFormatDescription: what the samples of a track are.
struct FormatDescription {
  MediaType mediaType = MediaType::video;
  uint32_t mediaSubType = 0;
  cg::Size dimensions;  // video
  // "ITU_R_709_2" and the like; empty when the stream is not tagged.
  std::string colorPrimaries, transferFunction, yCbCrMatrix;
  int sampleRate = 0, channelCount = 0;  // audio
  std::shared_ptr<const CodecParameters> parameters;
};

// Where a stretch of a track's time line comes from: a range of a stream of a file, placed
// (and possibly scaled) at a range of the track. A segment with no source path is empty.
struct TrackSegment {
  std::string sourcePath;
  int sourceTrackID = 0;
  TimeRange source;
  TimeRange target;
  bool isEmpty() const { return sourcePath.empty(); }
};

class Asset;

// AVAssetTrack.
class AssetTrack {
 public:
  virtual ~AssetTrack() = default;

  int trackID() const { return trackID_; }
  MediaType mediaType() const { return mediaType_; }
  cg::Size naturalSize() const { return naturalSize_; }
  const cg::AffineTransform& preferredTransform() const { return preferredTransform_; }
  float nominalFrameRate() const { return nominalFrameRate_; }
  Time minFrameDuration() const { return minFrameDuration_; }
  // Bits per second.
  float estimatedDataRate() const { return estimatedDataRate_; }
  TimeRange timeRange() const;
  const std::vector<FormatDescription>& formatDescriptions() const { return formats_; }
  const std::vector<TrackSegment>& segments() const { return segments_; }

  std::vector<MetadataItem> commonMetadata() const;
  std::vector<std::string> availableMetadataFormats() const;
  std::vector<MetadataItem> metadataForFormat(const std::string& format) const;

  // The absolute width and height of the natural size after the preferred transform.
  cg::Size orientedNaturalSize() const;

  // Whether the file locates the track's samples: false when its sample table claims samples
  // it does not locate (a damaged or forged header), so that no frame of it can be read.
  bool isPlayable() const { return unplayableReason_.empty(); }
  // Why not, naming the fault; empty for a playable track.
  const std::string& unplayableReason() const { return unplayableReason_; }

  struct Properties {
    int trackID = 0;
    MediaType mediaType = MediaType::video;
    cg::Size naturalSize;
    cg::AffineTransform preferredTransform;
    float nominalFrameRate = 0;
    Time minFrameDuration;
    float estimatedDataRate = 0;
    std::vector<FormatDescription> formats;
    std::vector<TrackSegment> segments;
    std::vector<MetadataItem> metadata;
    std::string unplayableReason;
  };
  explicit AssetTrack(Properties p);

 protected:
  int trackID_;
  MediaType mediaType_;
  cg::Size naturalSize_;
  cg::AffineTransform preferredTransform_;
  float nominalFrameRate_;
  Time minFrameDuration_;
  float estimatedDataRate_;
  std::vector<FormatDescription> formats_;
  std::vector<TrackSegment> segments_;
  std::vector<MetadataItem> metadata_;
  std::string unplayableReason_;
};

using AssetTrackRef = std::shared_ptr<const AssetTrack>;

// AVAsset / AVURLAsset. A URL asset reads its file once, on first use; an unreadable file
// gives an invalid duration, no tracks and a load error.
class Asset : public std::enable_shared_from_this<Asset> {
 public:
  static std::shared_ptr<Asset> make(const fnd::URL& url);
  virtual ~Asset() = default;
  Asset(const Asset&) = delete;
  Asset& operator=(const Asset&) = delete;

  // The file of a URL asset; nullopt for a composition.
  const std::optional<fnd::URL>& url() const { return url_; }

  Time duration() const;
  // Reads the duration on a global queue; the completion gets it, or the error instead.
  void loadDuration(std::function<void(Time duration, ErrorRef error)> completion) const;
  // Why the file could not be read; null when it could.
  ErrorRef loadError() const;

  std::vector<AssetTrackRef> tracks() const;
  std::vector<AssetTrackRef> tracksWithMediaType(MediaType type) const;
  AssetTrackRef trackWithTrackID(int trackID) const;

  std::vector<MetadataItem> commonMetadata() const;
  std::vector<std::string> availableMetadataFormats() const;
  std::vector<MetadataItem> metadataForFormat(const std::string& format) const;

 protected:
  Asset() = default;

  struct Contents {
    Time duration = Time::invalid();
    std::vector<AssetTrackRef> tracks;
    std::vector<MetadataItem> metadata;
    ErrorRef error;
  };
  // The contents, read on first call.
  virtual const Contents& contents() const;

  std::optional<fnd::URL> url_;

 private:
  mutable std::once_flag loaded_;
  mutable Contents contents_;
};

using AssetRef = std::shared_ptr<const Asset>;

// The common items of a list (key space "comn", key = the common key).
std::vector<MetadataItem> commonItems(const std::vector<MetadataItem>& items);
// The formats the items come in, in first-seen order.
std::vector<std::string> formatsOf(const std::vector<MetadataItem>& items);
std::vector<MetadataItem> itemsOfFormat(const std::vector<MetadataItem>& items,
                                        const std::string& format);

}  // namespace av
