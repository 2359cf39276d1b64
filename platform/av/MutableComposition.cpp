/*
 * Keeps each track as a list of segments that pair a stretch of source media with the stretch of
 * the track's own time line where it plays. Inserting and scaling both cut segments at the edges
 * of the edit first, so the loops that follow can move or resize whole segments. After an edit a
 * track calls back into its composition, which copies its track list and longest end time into the
 * contents that readers see. Tracks refer to the composition weakly, so it has to be owned by a
 * shared pointer before any track is added.
 */
#include "platform/av/MutableComposition.h"

#include <algorithm>

namespace av {
namespace {

// Where `t` (target time of `s`) falls in the source.
Time sourceTimeOf(const TrackSegment& s, const Time& t) {
  // Unstretched segments, gaps included, are mapped by plain Time arithmetic, with no trip through
  // floating point.
  if (s.source.duration == s.target.duration) return s.source.start + (t - s.target.start);
  // Source seconds per target second: a third of a second stretched to 4/3 s gives 0.25, so 0.4 s
  // into the target lies 0.1 s into the source.
  const double k = s.source.duration.seconds() / s.target.duration.seconds();
  return s.source.start + Time::withSeconds((t - s.target.start).seconds() * k,
                                            std::max(s.source.start.timescale(), kCompositionTimescale));
}

// The timescale is never coarser than the composition's, which limits the rounding when a short
// duration is scaled.
Time scaled(const Time& d, double k) {
  return Time::withSeconds(d.seconds() * k, std::max(d.timescale(), kCompositionTimescale));
}

}  // namespace

// Cuts the segment that has `t` strictly inside it. A `t` on a boundary, in no segment or past the
// end changes nothing, so callers may split without checking first.
void MutableCompositionTrack::splitAt(const Time& t) {
  for (size_t i = 0; i < segments_.size(); ++i) {
    TrackSegment& s = segments_[i];
    if (!(s.target.start < t) || !(t < s.target.end())) continue;
    TrackSegment tail = s;
    // Worked out before `s` is shortened, because the mapping needs the full source and target
    // ranges.
    const Time cut = sourceTimeOf(s, t);
    tail.target = TimeRange::fromStartToEnd(t, s.target.end());
    tail.source = TimeRange::fromStartToEnd(cut, s.source.end());
    s.target = TimeRange::fromStartToEnd(s.target.start, t);
    s.source = TimeRange::fromStartToEnd(s.source.start, cut);
    // The insertion may reallocate the vector and leave `s` dangling, so the method returns
    // straight after it. At most one segment can contain `t`.
    segments_.insert(segments_.begin() + std::ptrdiff_t(i) + 1, tail);
    return;
  }
}

void MutableCompositionTrack::insertTimeRange(const TimeRange& range, const AssetTrack& track,
                                              const Time& at) {
  // The checks that throw come before any change to the segments, so a refused insertion leaves
  // the track as it was.
  if (track.mediaType() != mediaType_)
    throw AVError(AVErrorCode::operationNotSupportedForAsset,
                  "composition: cannot insert a track of another media type");
  // A range that only partly overlaps the source track is trimmed, not refused. Asking for 0.5 s
  // to 1.5 s of a 1 s track inserts the half second that exists.
  const TimeRange within = range.intersection(track.timeRange());
  if (range.isEmpty() || within.isEmpty() || !at.isNumeric())
    throw AVError(AVErrorCode::operationNotSupportedForAsset,
                  "composition: range " + std::to_string(range.start.seconds()) + "+" +
                      std::to_string(range.duration.seconds()) + " s is not in the track");
  // The pieces of the source track's segments that the range covers, placed from `at`.
  std::vector<TrackSegment> pieces;
  for (const TrackSegment& s : track.segments()) {
    const TimeRange part = s.target.intersection(within);
    if (part.isEmpty()) continue;
    TrackSegment piece = s;
    // The source track may itself be a stretched composition track, so both ends are mapped
    // through its segment and the piece keeps that segment's speed.
    piece.source = TimeRange::fromStartToEnd(sourceTimeOf(s, part.start), sourceTimeOf(s, part.end()));
    piece.target = {at + (part.start - within.start), part.duration};
    pieces.push_back(piece);
  }
  // Only the first insertion into an untouched track sets its size, transform, rates and formats;
  // later ones leave them alone.
  if (segments_.empty() && formats_.empty()) {
    naturalSize_ = track.naturalSize();
    preferredTransform_ = track.preferredTransform();
    nominalFrameRate_ = track.nominalFrameRate();
    minFrameDuration_ = track.minFrameDuration();
    estimatedDataRate_ = track.estimatedDataRate();
    formats_ = track.formatDescriptions();
  }
  // An insertion past the end leaves a gap: an empty segment fills it.
  const Time end = segments_.empty() ? Time::zero() : segments_.back().target.end();
  if (end < at) segments_.push_back({{}, 0, {end, at - end}, {end, at - end}});
  // After this no segment straddles `at`, so each one either stays put or moves as a whole.
  splitAt(at);
  const Time shift = within.duration;
  for (TrackSegment& s : segments_) {
    if (!(s.target.start < at)) s.target.start = s.target.start + shift;
  }
  // The segments have already been shifted, so this finds the first one that moved, and the pieces
  // go in front of it. That keeps the list in time order.
  auto pos = std::find_if(segments_.begin(), segments_.end(),
                          [&](const TrackSegment& s) { return !(s.target.start < at); });
  segments_.insert(pos, pieces.begin(), pieces.end());
  changed();
}

// Does nothing once the composition is gone; a track can outlive it.
void MutableCompositionTrack::changed() const {
  if (auto owner = std::static_pointer_cast<MutableComposition>(std::const_pointer_cast<Asset>(owner_.lock())))
    owner->update();
}

void MutableCompositionTrack::scaleTimeRange(const TimeRange& range, const Time& duration) {
  if (range.isEmpty() || !duration.isNumeric() || !(Time::zero() < duration)) return;
  splitAt(range.start);
  splitAt(range.end());
  // Only target times are scaled. The source ranges stay, and the new ratio between the two is
  // what changes the speed.
  const double k = duration.seconds() / range.duration.seconds();
  const Time shift = duration - range.duration;
  for (TrackSegment& s : segments_) {
    if (!(s.target.start < range.start) && !(range.end() < s.target.end())) {
      s.target.start = range.start + scaled(s.target.start - range.start, k);
      s.target.duration = scaled(s.target.duration, k);
    } else if (!(s.target.start < range.end())) {
      // Segments after the range move by the change in length: stretching 1/3 s to 4/3 s moves a
      // segment that starts at 2/3 s to 5/3 s.
      s.target.start = s.target.start + shift;
    }
  }
  changed();
}

std::shared_ptr<MutableComposition> MutableComposition::make() {
  return std::shared_ptr<MutableComposition>(new MutableComposition());
}

std::shared_ptr<MutableCompositionTrack> MutableComposition::addMutableTrack(MediaType type) {
  AssetTrack::Properties p;
  p.trackID = int(tracks_.size()) + 1;
  p.mediaType = type;
  auto track = std::make_shared<MutableCompositionTrack>(std::move(p));
  // Needed before the track's first edit, since changed() reaches the composition through it.
  track->owner_ = shared_from_this();
  tracks_.push_back(track);
  update();
  return track;
}

void MutableComposition::insertTimeRange(const TimeRange& range, const Asset& asset, const Time& at) {
  if (ErrorRef e = asset.loadError())
    throw AVError(AVErrorCode::fileFailedToParse, "composition: " + e->localizedDescription(), e);
  // Targets already filled by this call. Without it, two audio tracks of one asset would both go
  // into the same composition track, one after the other, instead of side by side.
  std::vector<std::shared_ptr<MutableCompositionTrack>> used;
  for (const AssetTrackRef& source : asset.tracks()) {
    std::shared_ptr<MutableCompositionTrack> target;
    for (const auto& t : tracks_) {
      if (t->mediaType() == source->mediaType() &&
          std::find(used.begin(), used.end(), t) == used.end()) {
        target = t;
        break;
      }
    }
    if (!target) target = addMutableTrack(source->mediaType());
    used.push_back(target);
    target->insertTimeRange(range, *source, at);
  }
  update();
}

void MutableComposition::scaleTimeRange(const TimeRange& range, const Time& duration) {
  for (const auto& t : tracks_) t->scaleTimeRange(range, duration);
  update();
}

// Rebuilds the published track list and sets the duration to the latest track end, or zero when
// there are no tracks.
void MutableComposition::update() {
  contents_.tracks.assign(tracks_.begin(), tracks_.end());
  Time d = Time::zero();
  for (const auto& t : tracks_) d = maxTime(d, t->timeRange().end());
  contents_.duration = d;
}

const Asset::Contents& MutableComposition::contents() const { return contents_; }

}  // namespace av
