#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/CropperState.h"
#include "catalog/EditsHost.h"
#include "editor/video/VideoEditsHosting.h"
#include "explore/EditClipPlayer.h"
#include "platform/combine/AnyCancellable.h"
#include "platform/coreimage/Image.h"

namespace mirvok {

class QuickEditsHome;
class VideoEditorScreenState;

// The EDITS tab's host inside the video editor, over the editor's live edit state: previews
// catalog and saved edits on a still of the open video (the trim start's frame once the handle
// settles, cut by the crop), compares before and after on a sharper grab, applies an edit to the
// state, follows the state's applied-edit key, and offers the edit pages the video as a clip.
class VideoEditsHost : public EditsHost, public VideoEditsHosting, public EditClipSourcing {
 public:
  static constexpr double kTrimDebounce = 0.3;
  static constexpr double kSameStart = 0.001;     // seconds
  static constexpr double kTrimFrameFrom = 0.01;  // a trim start below it uses the first frame
  static constexpr int kComparisonAttempts = 4;
  static constexpr double kComparisonRetryPause = 0.02;

  static std::shared_ptr<VideoEditsHost> make(std::shared_ptr<VideoEditState> state,
                                              Stores stores = {});

  EditMedia media() const override { return EditMedia::video; }
  void showEditsTab() override;
  std::optional<PresetParams> currentPreset() override;
  std::optional<cg::Size> sourceSize() override;
  std::shared_ptr<VideoEditState> videoState() override { return state_; }
  LightweightPreset preset(const CatalogEdit& edit) override;
  ImageRef basePreview() override;
  void loadBasePreview(std::function<void(ImageRef)> completion) override;
  ThumbnailRenderer thumbnailRenderer() override;
  std::optional<EditComparisonRendering> comparisonRenderer() override;
  using EditsHost::apply;
  void apply(const LightweightPreset& preset) override;
  void resetAppliedEdit() override;
  void showFeedback(const std::string& text) override;
  bool updateSavedEdit(const cd::ManagedObjectID& savedEdit) override;
  void appliedEditRenamed(const std::string& key, const std::string& name) override;
  bool pausePlayback() override;
  void resumePlayback() override;

  // What the video editor asks of it.
  void prewarm(double minWait, double maxWait, std::function<void()> completion) override;
  std::optional<std::string> appliedCatalogEditName() override;
  void setEditsTabVisible(bool visible) override;
  sui::AnyView editsTab() override;
  void sourceFrameChanged(const std::optional<ci::Image>& frame) override;
  void attachScreen(const std::shared_ptr<VideoEditorScreenState>& screen) override;

  // The open video with its trim and crop; none before the video and its first frame are there.
  std::optional<EditClipSource> clipSource() override;

  // The still previews are made on: the frame grabbed at the trim start while it matches the
  // state's, else the first frame; cut by the state's crop. None without a first frame.
  std::optional<ci::Image> baseFrame() const;
  // Brings the trim frame in line with the state's trim start; a grab that a newer one
  // overtook is dropped, a failed one leaves the previous frame.
  void renderTrimFrame();

 protected:
  VideoEditsHost(std::shared_ptr<VideoEditState> state, Stores stores);
  // Follows the state; every factory calls it once the host is shared.
  void observe();
  // A still with no editor behind it (the gallery's quick host): its frame and render scale.
  void setStill(const ci::Image& frame, float renderScale);

  void releasePreviewWork() override;
  void requestTabThumbnails() override;

 private:
  struct TrimFrame {
    double start = 0;
    ci::Image frame;
  };

  std::optional<fnd::URL> videoURL() const;
  cg::Size sourceDisplaySize() const;
  float presetThumbnailRenderScale() const;

  std::shared_ptr<VideoEditState> state_;
  std::weak_ptr<VideoEditorScreenState> screen_;
  std::optional<ci::Image> firstFrame_;
  float stillRenderScale_ = 1;
  std::vector<sui::AnyCancellable> cancellables_;
  std::optional<TrimFrame> trimFrame_;
  int64_t trimFrameToken_ = 0;
};

// The gallery's video host: previews edits on the first selected video's frame; applying hands
// the edit back to the gallery and records its use, never touching an editor.
class QuickVideoEditsHost final : public VideoEditsHost {
 public:
  using OnApply = std::function<void(const LightweightPreset&)>;
  static std::shared_ptr<QuickVideoEditsHost> make(const ci::Image& firstFrame, float renderScale,
                                                   std::weak_ptr<QuickEditsHome> home,
                                                   OnApply onApply, Stores stores = {});

  using VideoEditsHost::apply;
  void apply(const LightweightPreset& preset) override;
  std::optional<PresetParams> currentPreset() override { return PresetParams{}; }
  void showFeedback(const std::string& text) override;
  bool updateSavedEdit(const cd::ManagedObjectID&) override { return false; }
  void resetAppliedEdit() override {}
  void showEditsTab() override {}
  bool pausePlayback() override { return false; }
  void resumePlayback() override {}

  // A kept host applies to the selection it is opened for.
  void setOnApply(OnApply onApply) { onApply_ = std::move(onApply); }

 private:
  QuickVideoEditsHost(std::weak_ptr<QuickEditsHome> home, OnApply onApply, Stores stores);

  OnApply onApply_;
  std::weak_ptr<QuickEditsHome> home_;
};

// `frame` cut by the cropper's state for a video of `displaySize` pixels, at the frame's own
// resolution, with its origin at zero; the frame itself without a usable crop or size.
ci::Image cropFrameForEdits(const ci::Image& frame, const std::optional<CropperState>& crop,
                            cg::Size displaySize);

// Makes the gallery's quick edits open over a video with a QuickVideoEditsHost. Once, at launch.
void installQuickVideoEdits();

}  // namespace mirvok
