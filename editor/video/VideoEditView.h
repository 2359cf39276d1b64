#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "editor/video/VideoEditScreenRules.h"
#include "editor/video/VideoEditorScreenState.h"
#include "platform/graphics/Geometry.h"
#include "platform/swiftui/AnyView.h"
#include "platform/swiftui/Binding.h"
#include "render/video/VideoEditState.h"

namespace sui {
class Context;
}

namespace mirvok {

class VideoEditsHosting;
class VideoFilterThumbnailCache;
class VideoPresetThumbnailCache;

// The larger of two sizes by area; the current one stays on a tie.
struct PreviewAreaSizeKey {
  using Value = cg::Size;
  static Value defaultValue() { return {}; }
  static void reduce(Value& value, const Value& next) {
    if (next.width * next.height > value.width * value.height) value = next;
  }
};

// Cell key to the cell's horizontal centre in the strip's space; the later value wins.
struct FilterCellMidXKey {
  using Value = std::map<int64_t, double>;
  static Value defaultValue() { return {}; }
  static void reduce(Value& value, const Value& next) {
    for (const auto& [k, v] : next) value[k] = v;
  }
};

// The video editor screen: CLOSE and SAVE over the preview with its controls and the stack
// pill, then the tab bar, the pages and the open panel. It edits the state directly; whatever
// needs the host goes out through the callbacks.
struct VideoEditView {
  std::shared_ptr<VideoEditState> state;
  std::shared_ptr<VideoEditorScreenState> screen;
  std::shared_ptr<VideoFilterThumbnailCache> thumbnails;
  // The stills of the older EDITS page.
  std::shared_ptr<VideoPresetThumbnailCache> presetThumbnails;
  bool useNewEditsTab = true;
  std::shared_ptr<VideoEditsHosting> editsHost;
  std::function<void()> onClose, onSave, onStack, onLongPressBegan, onLongPressEnded;
  std::function<void(double)> onSeek;
  std::function<void()> onPreviewTap, onControlsInteraction;
  std::function<void(const std::string&)> onOpenToolDetails;
  VideoEditScreenRules::Favorites favorites = VideoEditScreenRules::Favorites::shared();
  double bottomSafeAreaInset = 0;

  static constexpr const char* kScrollToSection = "videoEditScrollToSection";
  static constexpr const char* kCenterSelectedFilter = "videoEditCenterSelectedFilter";

  sui::AnyView body(sui::Context& ctx) const;
};

// One look of the strip: its thumbnail over its name strip, framed while applied.
struct FilterCellView {
  MirvokFilterRef filter;
  std::shared_ptr<const ui::Image> thumbnail;
  bool isSelected = false;
  bool isNoFilterSection = false;

  static constexpr double kWidth = 68, kHeight = 84;
  sui::AnyView body(sui::Context& ctx) const;
};

// The look panel: the intensity slider with its percentage, the heart, cross and check.
struct IntensityOverlayView {
  std::shared_ptr<VideoEditState> state;  // its live intensity
  std::string filterLongName;
  sui::Binding<bool> isFavorite;
  std::function<void()> onClose, onDone;

  sui::AnyView body(sui::Context& ctx) const;
};

// The capsule over the preview: play or pause, the scrub bar over the trimmed range, mute.
struct VideoPlayerControlsView {
  std::shared_ptr<VideoEditState> state;
  std::shared_ptr<VideoEditorScreenState> screen;
  std::function<void(double)> onSeek;
  std::function<void()> onInteraction;

  sui::AnyView body(sui::Context& ctx) const;
};

// The count of applied edits in a capsule; a tap opens the edit stack.
struct VideoStackPillView {
  std::shared_ptr<VideoEditState> state;
  std::function<void()> onTap;

  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
