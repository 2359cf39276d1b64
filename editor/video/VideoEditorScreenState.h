#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/Player.h"
#include "platform/combine/ObservableObject.h"
#include "platform/combine/Published.h"
#include "platform/coreimage/Image.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace mirvok {

// What the video editor screen shows besides the edit: the player and its source, the first
// frame, the trim-bar frames, the controls and the requests the screen raises. Main thread.
class VideoEditorScreenState final : public sui::ObservableObject {
 public:
  static constexpr int64_t kTrimThumbnailCount = 8;

  sui::Published<std::shared_ptr<av::Player>> player{this, nullptr};
  sui::Published<std::optional<fnd::URL>> videoURL{this, std::nullopt};
  sui::Published<std::optional<ci::Image>> firstFrame{this, std::nullopt};
  sui::Published<std::vector<cg::ImageRef>> trimThumbnails{this, {}};
  sui::Published<cg::Size> sourceDisplaySize{this, {}};
  sui::Published<cg::Size> previewAreaSize{this, {}};
  sui::Published<bool> areControlsVisible{this, false};
  sui::Published<bool> isTrimHandleDragging{this, false};
  // Raised by the crop tool and by the EDITS tab's reset.
  sui::Published<int64_t> presentCropperToken{this, 0};
  sui::Published<int64_t> removeAllEditsToken{this, 0};
  // A second tap on the shown tab; a request to bring a tool or category into view; a redraw
  // after a tool badge was marked seen.
  sui::Published<int64_t> tabReselectToken{this, 0};
  sui::Published<std::optional<std::string>> focusToolId{this, std::nullopt};
  sui::Published<int64_t> focusToolToken{this, 0};
  sui::Published<int64_t> newToolBadgeToken{this, 0};
  sui::Published<std::optional<std::string>> editsScrollSection{this, std::nullopt};
  sui::Published<int64_t> editsScrollToken{this, 0};
  bool isScrubbing = false;
  bool isPreviewMuted = false;
  float presetThumbnailRenderScale = 1;
};

}  // namespace mirvok
