#pragma once

#include <functional>
#include <memory>

namespace mirvok {

class KivEditor;
class KivImage;
class MirvokVideo;
class VideoEditState;

// Pasting an edit between photos and videos: the values both kinds share move across, and
// each side's own values are set to neutral. Main thread.
namespace VideoEditTransfer {

// A stored photo's edit into a video state; a photo without an HSL row gives neutral HSL and
// one without a look code "NO FILTER".
void apply(VideoEditState& state, const KivImage& photo);
// An open photo editor's look and adjustments into a video state.
void apply(VideoEditState& state, const KivEditor& editor);
// Lo-res, pulse, frame rate, overlays and frame back to neutral; both applies end with it.
void resetVideoOnlyValues(VideoEditState& state);

// A stored video's edit into a photo editor, which then saves the photo; the photo's textures,
// motion blur, straighten, haze and text are cleared. The editor is emptied once the save is
// done, then `completion` runs.
void applyVideoEdit(const std::shared_ptr<KivEditor>& editor, const MirvokVideo& video,
                    std::function<void()> completion);

}  // namespace VideoEditTransfer
}  // namespace mirvok
