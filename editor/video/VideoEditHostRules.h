#pragma once

#include <optional>
#include <string>

#include "platform/av/Player.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/graphics/Geometry.h"
#include "render/photo/StackEdits.h"

namespace mirvok {

class VideoEditState;

// The video editor's rules, apart from its screen. Main thread.
namespace VideoEditHostRules {

// The preview's scale under a thermal state: 0.6 critical, 0.75 serious, else 1.
double thermalRenderFactor(fnd::ProcessInfo::ThermalState state);

// The preview render size of a source of `natural` pixels (short side `shortSidePx`) in a
// preview area of `area` points: twice the area's short side, at least 0.4 of the source, never
// above it, times the thermal factor but at least 0.3. None (full size) for a source of 1 pixel
// or less.
std::optional<cg::Size> previewRenderSize(double shortSidePx, cg::Size natural, cg::Size area,
                                          double thermalFactor);

// Whether a render size change rebuilds the composition: forced, one side none, a degenerate
// old size, or the short side moving by more than 25 %.
bool shouldApplyRenderSize(const std::optional<cg::Size>& next,
                           const std::optional<cg::Size>& current, bool force);

// A seek target held to the trim range (its last frame at `frameRate`, at least 1 fps), or to
// 0 … duration without a trim.
double seekTime(double seconds, double trimStart, double trimEnd, double frameRate,
                double duration);

// Where the cropper's still is taken: the playhead `current` (when finite) inside the trim.
double cropStillTime(double trimStart, double trimEnd, double duration,
                     std::optional<double> current);

// What a player status report does to `isPlaying`: the new value, or none to keep it. A pause
// within 0.1 s of the trim end is the trim end's own pause, which the loop resumes.
std::optional<bool> isPlayingAfterStatus(av::Player::TimeControlStatus status, bool isScrubbing,
                                         bool isLoopingFromTrimEnd, double time, double trimEnd);

// The longer side of the first frame over the longer side of the source; 1 when either is 0.
float presetThumbnailRenderScale(cg::Size frame, cg::Size source);

// Resets the settings one applied-edits row stands for, published value and committed copy,
// from a fresh state; false (nothing changed) for a label no row names.
bool removeStackRow(VideoEditState& state, const StackEdits& row);
// Every edit value back to a fresh state's, except the trim, crop and chromatic type; no
// applied preset.
void removeAllEdits(VideoEditState& state);
// The 24 HSL values of `from`, published and committed.
void copyHSL(VideoEditState& to, const VideoEditState& from);

// "MIRVOK#" and the stored "presetCounter" plus 1.
std::string nextPresetName();

}  // namespace VideoEditHostRules
}  // namespace mirvok
