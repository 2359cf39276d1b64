#pragma once

#include <memory>
#include <vector>

#include "platform/av/Asset.h"

namespace av {

// AVMutableCompositionTrack: a track whose time line is pieced together from ranges of other
// tracks, each possibly stretched.
class MutableComposition;

class MutableCompositionTrack final : public AssetTrack {
 public:
  explicit MutableCompositionTrack(Properties p) : AssetTrack(std::move(p)) {}

  // Inserts `range` (the source track's time) of `track` at `at`; what was at or after `at`
  // moves later. Throws AVError for an empty range, one outside the track, or a track of
  // another media type.
  void insertTimeRange(const TimeRange& range, const AssetTrack& track, const Time& at);
  // Stretches or squeezes `range` of this track to `duration`; later segments move with it.
  void scaleTimeRange(const TimeRange& range, const Time& duration);
  void setPreferredTransform(const cg::AffineTransform& t) { preferredTransform_ = t; }

 private:
  friend class MutableComposition;
  void splitAt(const Time& t);
  void changed() const;
  // The composition whose duration follows this track's edits.
  std::weak_ptr<Asset> owner_;
};

// AVMutableComposition: an asset built from ranges of other assets. Built on one thread, then
// handed to readers, generators and players, which only read it.
class MutableComposition final : public Asset {
 public:
  static std::shared_ptr<MutableComposition> make();

  std::shared_ptr<MutableCompositionTrack> addMutableTrack(MediaType type);
  // Inserts `range` of every video and audio track of `asset` at `at`, each into a track of
  // its kind (made when missing). Throws AVError when the asset cannot be read.
  void insertTimeRange(const TimeRange& range, const Asset& asset, const Time& at);
  // Scales `range` on every track.
  void scaleTimeRange(const TimeRange& range, const Time& duration);

 protected:
  const Contents& contents() const override;

 private:
  friend class MutableCompositionTrack;
  MutableComposition() = default;
  void update();

  std::vector<std::shared_ptr<MutableCompositionTrack>> tracks_;
  Contents contents_;
};

}  // namespace av
