#pragma once

#include <memory>
#include <optional>

#include "catalog/EditsHost.h"
#include "editor/video/VideoEditsHosting.h"

namespace mirvok {

// The EDITS tab's host inside the video editor: previews catalog and saved edits on the
// video's first frame, applies an edit to the editor's state, pauses the preview while explore
// covers it.
class VideoEditsHost final : public EditsHost, public VideoEditsHosting {
 public:
  static std::shared_ptr<VideoEditsHost> make(std::shared_ptr<VideoEditState> state,
                                              Stores stores = {});

  EditMedia media() const override { return EditMedia::video; }
  std::optional<PresetParams> currentPreset() override;
  std::optional<cg::Size> sourceSize() override;
  std::shared_ptr<VideoEditState> videoState() override { return state_.lock(); }
  LightweightPreset preset(const CatalogEdit& edit) override;
  ThumbnailRenderer thumbnailRenderer() override;
  void apply(const LightweightPreset& preset) override;
  void apply(const LightweightPreset& preset, std::function<void()> completion) override;
  void resetAppliedEdit() override;
  void showFeedback(const std::string& text) override;
  bool pausePlayback() override;
  void resumePlayback() override;

  // What the video editor asks of it.
  void prewarm(double minWait, double maxWait, std::function<void()> completion) override;
  std::optional<std::string> appliedCatalogEditName() override;
  void setEditsTabVisible(bool visible) override;
  sui::AnyView editsTab() override;
  void sourceFrameChanged(const std::optional<ci::Image>& frame) override;

 protected:
  void releasePreviewWork() override;
  void requestTabThumbnails() override;

 private:
  VideoEditsHost(std::shared_ptr<VideoEditState> state, Stores stores)
      : EditsHost(std::move(stores)), state_(std::move(state)) {}

  std::weak_ptr<VideoEditState> state_;
  std::optional<ci::Image> frame_;
};

}  // namespace mirvok
