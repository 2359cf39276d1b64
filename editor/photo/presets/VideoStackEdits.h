#pragma once

#include <memory>
#include <vector>

#include "render/photo/AllMirvokFilters.h"
#include "render/photo/StackEdits.h"

namespace mirvok {

class VideoEditState;

// The applied-edit rows of a video: one row for every setting of `state` that differs from a
// fresh edit state, in the sheet's fixed order. The look row names the look by its short name
// in `collections` (the last match wins; the look code when none matches). The labels are what
// the video editor's open-tool step matches.
std::vector<StackEdits> makeVideoStackEdits(const VideoEditState& state,
                                            const std::vector<LFilterCollection>& collections);

}  // namespace mirvok
