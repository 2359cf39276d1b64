// Media attributes of a video document, read from the video itself.

#include <cmath>

#include "Model/MirvokVideo.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UUID.h"
#include "video/MirvokVideoCore.h"

namespace mirvok {
namespace {

// The duration in seconds, or nothing when it is NaN, infinite, zero or negative, which is what a
// file without a readable duration can report. applyMediaInfo turns nothing into 0, while
// refreshMediaInfo stops there.
std::optional<double> validDuration(const av::Asset& asset) {
  const double seconds = asset.duration().seconds();
  if (!std::isfinite(seconds) || seconds <= 0) return std::nullopt;
  return seconds;
}

// Size, frame rate and rotation of the first video track, and whether there is sound.
void applyTrackInfo(const av::Asset& asset, MirvokVideo& video) {
  const auto tracks = asset.tracksWithMediaType(av::MediaType::video);
  // Without a video track the setters are skipped, so the record keeps the size, rate and angle it
  // had.
  if (!tracks.empty()) {
    const auto& track = *tracks.front();
    // The size is that of the stored frame, before rotation: a 64 by 32 clip turned by 90 degrees
    // is still recorded as 64 by 32. The cast drops fractions.
    video.setNaturalWidthPx(int64_t(std::fabs(track.naturalSize().width)));
    video.setNaturalHeightPx(int64_t(std::fabs(track.naturalSize().height)));
    video.setFrameRate(track.nominalFrameRate());
    const auto& t = track.preferredTransform();
    video.setPreferredTransformAngleDeg(MirvokVideoCore::rotationDegrees(t.a, t.b, t.c, t.d));
  }
  video.setHasAudio(!asset.tracksWithMediaType(av::MediaType::audio).empty());
}

}  // namespace

// Matches the linear part of a track's transform against the three exact quarter turns. Anything
// else counts as 0, including mirrored matrices such as (0, 1, 1, 0) and near misses such as b =
// 0.9999.
int MirvokVideoCore::rotationDegrees(double a, double b, double c, double d) {
  if (a == 0 && b == 1 && c == -1 && d == 0) return 90;
  if (a == 0 && b == -1 && c == 1 && d == 0) return 270;
  if (a == -1 && b == 0 && c == 0 && d == -1) return 180;
  return 0;
}

// Flattens the asset's items into one map. A later write to the same key replaces an earlier one,
// so per-format items win over common ones and the entries of `extra` win over both.
VideoMetadata MirvokVideoCore::metadataDictionary(const av::Asset& asset,
                                                  const std::optional<VideoMetadata>& extra) {
  std::vector<av::MetadataItem> items = asset.commonMetadata();
  for (const auto& format : asset.availableMetadataFormats())
    for (auto& item : asset.metadataForFormat(format)) items.push_back(std::move(item));

  VideoMetadata out;
  for (const auto& item : items) {
    // The key is the full identifier, such as "mdta/com.apple.quicktime.description", when key
    // space and key are both known, then the common key, then the bare key. A nameless item gets a
    // fresh UUID, so that two of them do not overwrite each other.
    std::string key;
    if (!item.keySpace.empty() && !item.key.empty()) key = item.identifier();
    else if (!item.commonKey.empty()) key = item.commonKey;
    else if (!item.key.empty()) key = item.key;
    else key = fnd::UUID().uuidString();
    // Movie files hold every value as text.
    out[key] = item.stringValue();
  }
  if (extra)
    for (const auto& [key, value] : *extra) out[key] = value;
  return out;
}

// Tries the sources in order of precedence: a date value the caller supplied under "creationDate",
// the file's common creation date item, then text under the bare QuickTime key. An entry of
// another type is passed over, not converted.
std::optional<fnd::Date> MirvokVideoCore::captureDate(const av::Asset& asset,
                                                      const VideoMetadata& metadata) {
  if (auto it = metadata.find("creationDate"); it != metadata.end())
    if (const auto* date = std::get_if<fnd::Date>(&it->second)) return *date;
  for (const auto& item : asset.commonMetadata())
    if (item.commonKey == av::kMetadataCommonKeyCreationDate)
      if (auto date = item.dateValue()) return date;
  if (auto it = metadata.find("com.apple.quicktime.creationdate"); it != metadata.end())
    if (const auto* text = std::get_if<std::string>(&it->second)) {
      // The parser with fractional seconds goes first: "10:20:30.123" is read by it, while
      // "10:20:30" fails there and is read by the second.
      if (auto date = fnd::ISO8601DateFormatter(true).date(*text)) return date;
      if (auto date = fnd::ISO8601DateFormatter(false).date(*text)) return date;
    }
  return std::nullopt;
}

// Fills a record from its asset and resets the trim to the full length. It does not save; the
// creating methods do that afterwards.
void MirvokVideoCore::applyMediaInfo(const av::Asset& asset, MirvokVideo& video,
                                     const std::optional<VideoMetadata>& metadata) {
  video.setVideoDurationSeconds(validDuration(asset).value_or(0));
  applyTrackInfo(asset, video);
  video.setTrimStart(0);
  // Reads back the duration set above, so an unreadable file ends with a trim from 0 to 0.
  video.setTrimEnd(video.videoDurationSeconds());
  const VideoMetadata merged = metadataDictionary(asset, metadata);
  try {
    video.setMetadata(storedMetadata(merged));
  } catch (const fnd::Error& e) {
    // Text that is not UTF-8 cannot be stored; the document keeps no metadata then.
    fnd::print("MirvokVideo metadata not stored: " + e.localizedDescription());
    video.setMetadata(std::nullopt);
  }
  // Uses the merged map, not the stored one, so a capture date is still found when the metadata
  // could not be stored.
  video.setCaptureDate(captureDate(asset, merged));
}

// Re-reads duration and track values from the file at `url` and saves, carrying the trim along.
// The render path calls it after an asynchronous export, by which time the record may have been
// deleted or detached from its context; then nothing is touched.
void MirvokVideoCore::refreshMediaInfo(const std::shared_ptr<MirvokVideo>& video,
                                       const fnd::URL& url) {
  if (video->isDeleted() || !video->managedObjectContext()) return;
  const auto asset = av::Asset::make(url);
  const auto duration = validDuration(*asset);
  if (!duration) return;
  // Must be worked out before the duration is overwritten, since it compares the trim end with the
  // old one. With an old duration of 1 s, a trim end of 0.995 counts as "at the end" and moves to
  // the new duration; 0.8 is a user's trim and is merely lowered if the video became shorter.
  const bool trimFollowsEnd =
      video->trimEnd() <= 0 || std::fabs(video->trimEnd() - video->videoDurationSeconds()) < 0.01;
  video->setVideoDurationSeconds(*duration);
  applyTrackInfo(*asset, *video);
  if (trimFollowsEnd) video->setTrimEnd(*duration);
  else if (*duration < video->trimEnd()) video->setTrimEnd(*duration);
  // Comes last because it needs the new trim end: a trim of 0.6 to 0.8 on a video now 0.5 s long
  // first becomes 0.6 to 0.5, then 0 to 0.5.
  if (video->trimStart() >= video->trimEnd()) video->setTrimStart(0);
  try {
    video->managedObjectContext()->save();
  } catch (const fnd::Error& e) {
    fnd::print("MirvokVideo refreshMediaInfo save failed: " + e.localizedDescription());
  }
}

}  // namespace mirvok
