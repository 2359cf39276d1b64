/*
 * Opens a media file through FFmpeg and turns its audio and video streams into track descriptions,
 * a duration and metadata lists. An asset does no I/O when made: the first accessor that needs the
 * contents opens the file, builds a track per accepted stream and caches the result or the error,
 * and later accessors read that cache. The free functions at the end sort metadata by key space,
 * and assets and tracks share them. Callers see a bad file as an invalid duration with a load
 * error, not as an exception.
 */
#include "platform/av/Asset.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/av/internal/Codec.h"
#include "platform/av/internal/FFmpeg.h"
#include "platform/foundation/DispatchQueue.h"

namespace av {
namespace {

// Container bookkeeping that is not user metadata.
bool isHousekeepingKey(const std::string& key) {
  static const char* const kSkipped[] = {"major_brand", "minor_version", "compatible_brands",
                                         "handler_name", "vendor_id", "language", "rotate"};
  for (const char* s : kSkipped) {
    if (key == s) return true;
  }
  return false;
}

// Converts a dictionary entry by entry; the empty key with AV_DICT_IGNORE_SUFFIX matches every
// entry, and passing the previous one back moves the walk on. A null dictionary gives an empty
// list.
std::vector<MetadataItem> itemsOf(const AVDictionary* dict) {
  std::vector<MetadataItem> items;
  const AVDictionaryEntry* e = nullptr;
  while ((e = av_dict_get(dict, "", e, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
    const std::string key = e->key;
    if (isHousekeepingKey(key)) continue;
    MetadataItem item;
    item.key = key;
    item.value = e->value;
    item.commonKey = commonKeyForKey(key);
    // The creation time is filed directly under the common key space, which has no format of its
    // own, so formatsOf does not count it and itemsOfFormat does not return it for a named format.
    if (key == "creation_time") {
      item.keySpace = kMetadataKeySpaceCommon;
      item.key = kMetadataCommonKeyCreationDate;
    } else {
      // A dotted, reverse-domain key counts as QuickTime metadata and a plain one such as "title"
      // as user data.
      item.keySpace = key.find('.') != std::string::npos ? kMetadataKeySpaceQuickTimeMetadata
                                                        : kMetadataKeySpaceQuickTimeUserData;
    }
    items.push_back(std::move(item));
  }
  return items;
}

// Returns the name paired with the value, or an empty string for a value not listed, so that an
// unknown tag reads the same as an untagged stream.
std::string colorName(int value, const std::initializer_list<std::pair<int, const char*>>& names) {
  for (const auto& [v, n] : names) {
    if (v == value) return n;
  }
  return {};
}

// Reads the stream's 3 × 3 display matrix, stored row by row. The six values used are 16.16 fixed
// point, so 65536 becomes 1.0; the third column (m[2], m[5], m[8]) is left out because an affine
// transform has no place for it. Missing or short side data gives a default transform.
cg::AffineTransform transformOf(const AVStream* st) {
  size_t size = 0;
  const uint8_t* side = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &size);
  if (side == nullptr || size < 9 * sizeof(int32_t)) return {};
  int32_t m[9];
  std::memcpy(m, side, sizeof m);
  const double k = 65536.0;
  return {m[0] / k, m[1] / k, m[3] / k, m[4] / k, m[6] / k, m[7] / k};
}

// A QuickTime or MP4 header lists every sample of a track in its sample table, from which the
// reader builds the track's index at opening. A table whose sample counts disagree past what
// can be indexed (a size table claiming 2^31 samples) leaves the index empty, though the time
// table claims samples: no frame of such a track can be read. (A fragmented file's header
// claims none; its samples come with the fragments.)
std::string sampleTableFault(const AVFormatContext* fc, const AVStream* st) {
  // The demuxer's name is a comma-separated list of formats, hence the substring search. Other
  // containers, and tracks that claim no samples, are not judged here.
  if (std::strstr(fc->iformat->name, "mov") == nullptr || st->nb_frames <= 0) return {};
  if (avformat_index_get_entries_count(st) > 0) return {};
  return "its sample table locates none of the " + std::to_string(st->nb_frames) +
         " samples it claims";
}

// Builds the immutable track for one stream. The caller passes only video and audio streams, so
// whatever is not video is taken as audio.
AssetTrackRef trackOf(const std::string& path, const AVFormatContext* fc, const AVStream* st) {
  const AVCodecParameters* cp = st->codecpar;
  AssetTrack::Properties p;
  // Stream indexes start at 0 and track IDs at 1, so trackID - 1 is the FFmpeg stream index.
  p.trackID = st->index + 1;
  p.mediaType = cp->codec_type == AVMEDIA_TYPE_VIDEO ? MediaType::video : MediaType::audio;
  p.formats.push_back(formatDescriptionOf(st));
  p.metadata = itemsOf(st->metadata);
  p.unplayableReason = sampleTableFault(fc, st);

  // A stream without a start time starts at zero in its own time scale. A missing duration falls
  // back to the container's, and if that is missing too, to indefinite.
  Time start = ff::toTime(st->start_time, st->time_base);
  if (!start.isValid()) start = Time(0, st->time_base.den);
  Time duration = ff::toTime(st->duration, st->time_base);
  if (!duration.isValid() && fc->duration > 0)
    duration = ff::toTime(fc->duration, AVRational{1, AV_TIME_BASE});
  if (!duration.isValid()) duration = Time::indefinite();

  if (p.mediaType == MediaType::video) {
    // Non-square pixels are folded into the width: 1440 × 1080 with a 4:3 sample aspect ratio
    // gives a natural size of 1920 × 1080. The format description keeps the coded 1440. An unset
    // ratio counts as square.
    double sar = cp->sample_aspect_ratio.num > 0 && cp->sample_aspect_ratio.den > 0
                     ? av_q2d(cp->sample_aspect_ratio)
                     : 1.0;
    p.naturalSize = {double(cp->width) * sar, double(cp->height)};
    p.preferredTransform = transformOf(st);
    if (st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0)
      p.nominalFrameRate = float(av_q2d(st->avg_frame_rate));
    // The shortest frame duration is the inverse of the frame rate, kept as an exact fraction:
    // 30000/1001 frames per second gives 1001/30000 s. Without a usable rate it keeps its default.
    AVRational r = st->r_frame_rate.num > 0 ? st->r_frame_rate : st->avg_frame_rate;
    if (r.num > 0 && r.den > 0 && r.num <= INT32_MAX) p.minFrameDuration = Time(r.den, r.num);
  }
  double rate = double(cp->bit_rate);
  if (rate <= 0) {
    // Estimate from the stream's bytes over its duration when the container gives no rate.
    const double secs = duration.seconds();
    // The file's size stands in for the stream's only when there is a single stream; with more,
    // the others' bytes would be counted too. For example, 10,000,000 bytes over 8 s give 10
    // Mbit/s. An indefinite or zero duration leaves the rate at 0.
    if (fc->pb && secs > 0 && std::isfinite(secs) && fc->nb_streams == 1)
      rate = double(avio_size(fc->pb)) * 8 / secs;
  }
  p.estimatedDataRate = float(std::max(0.0, rate));
  // A file's track is one segment whose source and target ranges are equal, so its media is
  // neither moved nor scaled.
  p.segments.push_back({path, p.trackID, {start, duration}, {start, duration}});
  return std::make_shared<AssetTrack>(std::move(p));
}

// Gives make() a public constructor to call, since Asset's own is protected; all the reading stays
// in the base class.
class URLAsset final : public Asset {
 public:
  explicit URLAsset(const fnd::URL& url) { url_ = url; }
};

}  // namespace

// Describes the stream's samples, and carries a copy of its codec parameters for code that needs
// more than the public fields.
FormatDescription formatDescriptionOf(const AVStream* st) {
  const AVCodecParameters* cp = st->codecpar;
  FormatDescription f;
  f.mediaType = cp->codec_type == AVMEDIA_TYPE_VIDEO ? MediaType::video : MediaType::audio;
  const uint32_t tag = cp->codec_tag;
  if (tag != 0) {
    // FFmpeg packs the first character of a tag into the lowest byte, while fourCC puts it in the
    // highest, so the bytes are reversed: "avc1" arrives as 0x31637661 and becomes 0x61766331.
    // Streams without a tag get a code from their codec, or 0 if it is none of the three below.
    f.mediaSubType = (tag & 0xff) << 24 | ((tag >> 8) & 0xff) << 16 | ((tag >> 16) & 0xff) << 8 |
                     (tag >> 24);
  } else if (cp->codec_id == AV_CODEC_ID_H264) {
    f.mediaSubType = kVideoCodecTypeH264;
  } else if (cp->codec_id == AV_CODEC_ID_HEVC) {
    f.mediaSubType = kVideoCodecTypeHEVC;
  } else if (cp->codec_id == AV_CODEC_ID_AAC) {
    f.mediaSubType = fourCC("aac ");
  }
  if (f.mediaType == MediaType::video) {
    f.dimensions = {double(cp->width), double(cp->height)};
    f.colorPrimaries = colorName(cp->color_primaries, {{AVCOL_PRI_BT709, kVideoColorITU_R_709_2},
                                                       {AVCOL_PRI_SMPTE170M, "SMPTE_C"},
                                                       {AVCOL_PRI_BT2020, "ITU_R_2020"}});
    f.transferFunction = colorName(cp->color_trc, {{AVCOL_TRC_BT709, kVideoColorITU_R_709_2},
                                                   {AVCOL_TRC_SMPTE2084, "SMPTE_ST_2084_PQ"},
                                                   {AVCOL_TRC_ARIB_STD_B67, "ITU_R_2100_HLG"}});
    f.yCbCrMatrix = colorName(cp->color_space, {{AVCOL_SPC_BT709, kVideoColorITU_R_709_2},
                                                {AVCOL_SPC_SMPTE170M, "ITU_R_601_4"},
                                                {AVCOL_SPC_BT470BG, "ITU_R_601_4"},
                                                {AVCOL_SPC_BT2020_NCL, "ITU_R_2020"}});
  } else {
    f.sampleRate = cp->sample_rate;
    f.channelCount = cp->ch_layout.nb_channels;
  }
  // The parameters are deep-copied so that the description can outlive the demuxer context that
  // owns the originals. If the allocation or the copy fails, f.parameters stays null and the other
  // fields remain usable.
  auto params = std::make_shared<CodecParameters>();
  params->parameters.reset(avcodec_parameters_alloc());
  if (params->parameters && avcodec_parameters_copy(params->parameters.get(), cp) >= 0) {
    params->timeBase = st->time_base;
    f.parameters = std::move(params);
  }
  return f;
}

AssetTrack::AssetTrack(Properties p)
    : trackID_(p.trackID),
      mediaType_(p.mediaType),
      naturalSize_(p.naturalSize),
      preferredTransform_(p.preferredTransform),
      nominalFrameRate_(p.nominalFrameRate),
      minFrameDuration_(p.minFrameDuration),
      estimatedDataRate_(p.estimatedDataRate),
      formats_(std::move(p.formats)),
      segments_(std::move(p.segments)),
      metadata_(std::move(p.metadata)),
      unplayableReason_(std::move(p.unplayableReason)) {}

// Spans from the first segment's start to the last one's end, which relies on the segments being
// in time order; gaps between them are included. A track without segments has an empty range at
// zero.
TimeRange AssetTrack::timeRange() const {
  if (segments_.empty()) return {Time::zero(), Time::zero()};
  return TimeRange::fromStartToEnd(segments_.front().target.start, segments_.back().target.end());
}

cg::Size AssetTrack::orientedNaturalSize() const {
  // A quarter turn can make a side negative, 1920 × 1080 becoming -1080 × 1920, so the signs are
  // dropped to leave 1080 × 1920.
  const cg::Size s = preferredTransform_.apply(naturalSize_);
  return {std::abs(s.width), std::abs(s.height)};
}

std::vector<MetadataItem> AssetTrack::commonMetadata() const { return commonItems(metadata_); }
std::vector<std::string> AssetTrack::availableMetadataFormats() const {
  return formatsOf(metadata_);
}
std::vector<MetadataItem> AssetTrack::metadataForFormat(const std::string& format) const {
  return itemsOfFormat(metadata_, format);
}

std::shared_ptr<Asset> Asset::make(const fnd::URL& url) {
  return std::make_shared<URLAsset>(url);
}

const Asset::Contents& Asset::contents() const {
  // Concurrent first callers wait here until one of them has read the file. Because an fnd::Error
  // is caught inside the call, a failed open also counts as done and is not retried: the asset
  // keeps its error for life.
  std::call_once(loaded_, [this] {
    const std::string path = url_ ? url_->path() : std::string();
    try {
      if (!url_ || !url_->isFileURL())
        throw AVError(AVErrorCode::fileFormatNotRecognized,
                      "open \"" + (url_ ? url_->absoluteString() : std::string()) +
                          "\": not a file URL");
      ff::Input in = ff::openInput(path);
      Time duration = Time::zero();
      for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream* st = in->streams[i];
        const int type = st->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) continue;
        // Cover art appears as a video stream with this disposition; taken as a track, it would
        // make an audio file look like a video.
        if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
        AssetTrackRef track = trackOf(path, in.get(), st);
        // The asset lasts until its latest track end: tracks ending at 9.9 s and 10 s give 10 s.
        // The container's own duration is used only when no track was accepted.
        duration = maxTime(duration, track->timeRange().end());
        contents_.tracks.push_back(std::move(track));
      }
      if (contents_.tracks.empty() && in->duration > 0)
        duration = ff::toTime(in->duration, AVRational{1, AV_TIME_BASE});
      contents_.duration = duration;
      contents_.metadata = itemsOf(in->metadata);
    } catch (const fnd::Error& e) {
      contents_.error = std::make_shared<fnd::Error>(e);
      contents_.duration = Time::invalid();
    }
  });
  return contents_;
}

Time Asset::duration() const { return contents().duration; }

void Asset::loadDuration(std::function<void(Time, ErrorRef)> completion) const {
  // Holding a shared reference keeps the asset alive until the queue has run the block. It
  // requires that the asset is already owned by a shared_ptr, as make() ensures. The completion
  // runs on that global queue, not on the caller's thread.
  auto self = shared_from_this();
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([self, completion] {
    const Contents& c = self->contents();
    completion(c.duration, c.error);
  });
}

ErrorRef Asset::loadError() const { return contents().error; }

std::vector<AssetTrackRef> Asset::tracks() const { return contents().tracks; }

std::vector<AssetTrackRef> Asset::tracksWithMediaType(MediaType type) const {
  std::vector<AssetTrackRef> out;
  for (const AssetTrackRef& t : contents().tracks) {
    if (t->mediaType() == type) out.push_back(t);
  }
  return out;
}

// Returns null if no track has the ID, which is also the result for an unreadable file.
AssetTrackRef Asset::trackWithTrackID(int trackID) const {
  for (const AssetTrackRef& t : contents().tracks) {
    if (t->trackID() == trackID) return t;
  }
  return nullptr;
}

std::vector<MetadataItem> Asset::commonMetadata() const {
  return commonItems(contents().metadata);
}
std::vector<std::string> Asset::availableMetadataFormats() const {
  return formatsOf(contents().metadata);
}
std::vector<MetadataItem> Asset::metadataForFormat(const std::string& format) const {
  return itemsOfFormat(contents().metadata, format);
}

namespace {
// Maps a key space to the format it belongs to, or to an empty string for the common key space and
// any other.
std::string formatOfKeySpace(const std::string& keySpace) {
  if (keySpace == kMetadataKeySpaceQuickTimeMetadata) return kMetadataFormatQuickTimeMetadata;
  if (keySpace == kMetadataKeySpaceQuickTimeUserData) return kMetadataFormatQuickTimeUserData;
  return {};
}
}  // namespace

// Returns rewritten copies, so an item that has a common key can be found both here and, under its
// original key, through itemsOfFormat.
std::vector<MetadataItem> commonItems(const std::vector<MetadataItem>& items) {
  std::vector<MetadataItem> out;
  for (const MetadataItem& item : items) {
    if (item.commonKey.empty()) continue;
    MetadataItem c = item;
    c.keySpace = kMetadataKeySpaceCommon;
    c.key = item.commonKey;
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<std::string> formatsOf(const std::vector<MetadataItem>& items) {
  std::vector<std::string> out;
  for (const MetadataItem& item : items) {
    const std::string f = formatOfKeySpace(item.keySpace);
    // The linear search removes duplicates while keeping first-seen order; there are at most two
    // formats to look through.
    if (!f.empty() && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  }
  return out;
}

std::vector<MetadataItem> itemsOfFormat(const std::vector<MetadataItem>& items,
                                        const std::string& format) {
  std::vector<MetadataItem> out;
  for (const MetadataItem& item : items) {
    if (formatOfKeySpace(item.keySpace) == format) out.push_back(item);
  }
  return out;
}

}  // namespace av
