#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/photo/LTool.h"
#include "render/video/VideoEditState.h"

namespace mirvok {

class VideoEditorScreenState;

using VideoToolList = std::vector<std::shared_ptr<LTool>>;

// The EFFECTS list's resolution entry: one descriptor for the life of the process.
const std::shared_ptr<LTool>& resolutionTool();

// The rows of the video editor's TOOLS, EFFECTS and TEXTURES tabs, built anew on every call.
VideoToolList videoBasicTools();
VideoToolList videoEffectTools();
// The TOOLS list on the tools tab, the EFFECTS list on the effects tab, nothing elsewhere.
VideoToolList currentToolList(VideoEditTab tab);
VideoToolList textureCategoryList();

// Whether a tool or texture category changes the video; unknown ids never do.
bool isVideoToolActive(const VideoEditState& state, const LTool& tool);
bool isTextureCategoryActive(const VideoEditState& state, const LTool& category);

// The badge picture a video tool cell shows, if any.
std::optional<std::string> videoToolBadgeImageName(const std::optional<std::string>& toolId);

// A tap on a tool cell: selects it, marks its badge seen, stores its start values and opens its
// panel. Trim and Crop wait for a positive duration; Crop also for a known display size.
void selectVideoTool(VideoEditState& state, VideoEditorScreenState& screen, const LTool& tool);
// A tap on a texture category: selects it, marks its badge seen, stores its start values and
// opens its picker.
void selectTextureCategory(VideoEditState& state, VideoEditorScreenState& screen,
                           const LTool& category);

// What moves a strip: a new tab (any), a second tap on the shown tab, a new selection, a focus
// request.
enum class StripEvent { tabChanged, tabReselected, selectionChanged, focusRequested };
// Where the strip scrolls: the entry, to the leading edge or the centre, animated for so long.
struct StripScroll {
  std::string id;
  bool toLeadingEdge = false;
  std::optional<double> animation;
  friend bool operator==(const StripScroll&, const StripScroll&) = default;
};
// A tab change returns the strip to its first entry; the other events act only while the
// strip's tab is active, and only for an id in its list.
std::optional<StripScroll> stripScroll(StripEvent event, bool stripTabActive,
                                       const VideoToolList& list,
                                       const std::optional<std::string>& id);

}  // namespace mirvok
