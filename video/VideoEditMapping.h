#pragma once

#include <optional>

#include "Model/PresetParams.h"
#include "Model/CropperState.h"

namespace mirvok {

class MirvokVideo;
class VideoEditState;

// The three forms of a video edit: the live state, the record's edit attributes and the
// portable PresetParams. Main thread only.
namespace VideoEditMapping {

// Record → state; crop data that does not decode loads as no crop.
void load(VideoEditState& state, const MirvokVideo& video);
// State → record, without saving; no crop removes stored crop data, and a crop that cannot be
// encoded (a number that is not finite) keeps the stored one. Integer kinds are clamped to the
// record's 16-bit range.
void save(const VideoEditState& state, MirvokVideo& video);
// The video form of PresetParams: trim, duration and crop are not part of it.
PresetParams makePresetParams(const VideoEditState& state);
// The other way: the look and every video value of `params` into the state's published values.
void applyPresetParams(VideoEditState& state, const PresetParams& params);

}  // namespace VideoEditMapping
}  // namespace mirvok
