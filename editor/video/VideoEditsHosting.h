#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/coreimage/Image.h"
#include "platform/swiftui/AnyView.h"

namespace mirvok {

class VideoEditState;
class VideoEditorScreenState;
class VideoPresetThumbnailCache;

// What the video editor asks of its EDITS tab host: the first rows before it opens, the
// preview work it lets go of while a video exports, and the catalog edit on screen. The plain
// host has no tab: it prewarms nothing and names no edit. Main thread.
class VideoEditsHosting {
 public:
  using Factory = std::function<std::shared_ptr<VideoEditsHosting>(std::shared_ptr<VideoEditState>)>;

  virtual ~VideoEditsHosting() = default;

  // The installed factory (the plain host's when none is).
  static std::shared_ptr<VideoEditsHosting> make(std::shared_ptr<VideoEditState> state);
  static void install(Factory factory);

  // The older EDITS page (the video's saved and built-in edits), shown while the catalog tab
  // is off; none until one is installed.
  using PanelFactory = std::function<sui::AnyView(std::shared_ptr<VideoEditState>,
                                                  std::shared_ptr<VideoEditorScreenState>,
                                                  std::shared_ptr<VideoPresetThumbnailCache>)>;
  static std::optional<sui::AnyView> editsPanel(std::shared_ptr<VideoEditState> state,
                                                std::shared_ptr<VideoEditorScreenState> screen,
                                                std::shared_ptr<VideoPresetThumbnailCache> thumbnails);
  static void installEditsPanel(PanelFactory factory);

  // Renders the tab's first thumbnails and completes no earlier than `minWait` and no later
  // than `maxWait` seconds; the plain host completes at once.
  virtual void prewarm(double minWait, double maxWait, std::function<void()> completion) {
    (void)minWait, (void)maxWait;
    completion();
  }
  // Whether the editor shows its EDITS tab; a tab host does its work only while it does.
  virtual void setEditsTabVisible(bool visible) { isEditsTabVisible_ = visible; }
  bool isEditsTabVisible() const { return isEditsTabVisible_; }
  // The name of the catalog edit the editor still shows unchanged.
  virtual std::optional<std::string> appliedCatalogEditName() { return std::nullopt; }
  // The EDITS tab the editor screen shows; nothing for the plain host.
  virtual sui::AnyView editsTab() { return {}; }
  // The video's first frame, which the tab's thumbnails are rendered on.
  virtual void sourceFrameChanged(const std::optional<ci::Image>& frame) { (void)frame; }
  // The editor's screen: the player, the video file, its size and render scale.
  virtual void attachScreen(const std::shared_ptr<VideoEditorScreenState>& screen) { (void)screen; }

  // Once per export period: lets the tab's preview work go.
  void releaseForExport() {
    if (isReleasedForExport_) return;
    isReleasedForExport_ = true;
    releasePreviewWork();
  }
  // After a sheet closed without leaving the editor: the released work comes back.
  void restoreAfterExport() {
    if (!isReleasedForExport_) return;
    isReleasedForExport_ = false;
    requestTabThumbnails();
    ++exportRestoreToken_;
  }
  bool isReleasedForExport() const { return isReleasedForExport_; }
  int64_t exportRestoreToken() const { return exportRestoreToken_; }

 protected:
  virtual void releasePreviewWork() {}
  virtual void requestTabThumbnails() {}

 private:
  bool isEditsTabVisible_ = false;
  bool isReleasedForExport_ = false;
  int64_t exportRestoreToken_ = 0;
};

}  // namespace mirvok
