/*
 * Ties the player, the render settings, the edit state and the screen state into one controller,
 * and gives other screens the methods to drive it. Callers create it through make(), can ready the
 * edits catalog, and then present it; loading the view starts opening the source. The edit and
 * screen states exist from construction, while the filter holder and player URL appear only once a
 * source is open. The stack sheet, the cropper and the incoming-edit sheet call back through the
 * overridden methods.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/CropperState.h"
#include "editor/cropper/CropperViewController.h"
#include "editor/photo/StackVC.h"
#include "editor/video/VideoEditorScreenState.h"
#include "export/ExportHosts.h"
#include "home/SharedEditPresenting.h"
#include "platform/av/Player.h"
#include "platform/combine/AnyCancellable.h"
#include "platform/coreimage/Image.h"
#include "platform/foundation/DispatchWorkItem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/ViewController.h"
#include "render/video/VideoEffect.h"

namespace sui {
class HostingController;
}

namespace mirvok {

class FilterHolder;
class MirvokVideo;
class VideoEditState;
class VideoEditsHosting;
class VideoFilterThumbnailCache;
class VideoPresetThumbnailCache;
class VideoSaveCoordinator;
// Held by unique_ptr, which needs the complete type to delete it. The destructor is therefore
// defined in the .cpp file, where the generator's header is included.
class VideoTrimThumbnailGenerator;

// The video editor: one video document played with its edit through a live composition, the
// edit's values carried into that composition as they change, and the close, save, stack,
// crop and export actions. Presented full screen by the gallery. Main thread.
class VideoEditHostVC : public ui::ViewController,
                        public StackVCHost,
                        public CropperViewControllerDelegate,
                        public SharedEditPresenting,
                        public SharedEditVideoEditor {
 public:
  using ThumbnailMap = std::map<std::string, std::shared_ptr<const ui::Image>>;

  // Each prewarmed value is optional, but they build on one another: viewDidLoad passes the first
  // frame on only when a URL came with it, and loadAsset uses the thumbnail maps only when it was
  // given a first frame.
  static std::shared_ptr<VideoEditHostVC> make(
      std::shared_ptr<MirvokVideo> video, std::optional<fnd::URL> prewarmedURL = std::nullopt,
      std::optional<ci::Image> prewarmedFirstFrame = std::nullopt,
      std::optional<ThumbnailMap> prewarmedFilterThumbnails = std::nullopt,
      std::optional<ThumbnailMap> prewarmedPresetThumbnails = std::nullopt);
  ~VideoEditHostVC() override;

  // In seconds, counted from the latest call to showControlsTemporarily.
  static constexpr double kControlsTimeout = 3.0;
  // Units per second for seek times. 600 divides evenly by 24, 25, 30 and 60, so one frame at
  // those rates is a whole 25, 24, 20 or 10 units.
  static constexpr int32_t kTimescale = 600;
  static constexpr double kTrimRestartDelay = 0.05;

  const std::shared_ptr<MirvokVideo>& mirvokVideo() const { return video_; }
  // The reference is good for as long as the controller lives. Code that may outlast it should
  // take stateRef() and share ownership.
  VideoEditState& state() const { return *state_; }
  const std::shared_ptr<VideoEditState>& stateRef() const { return state_; }
  VideoEditorScreenState& screen() const { return *screen_; }
  // Null until a source has been configured, and null again after the player is torn down, so
  // callers have to check it.
  const std::shared_ptr<FilterHolder>& filterHolder() const { return filterHolder_; }
  // Set when a player is built, not when the screen's URL changes. Comparing the two tells whether
  // the current player can be reused.
  const std::optional<fnd::URL>& currentPlayerURL() const { return currentPlayerURL_; }
  double thermalRenderFactor() const { return thermalRenderFactor_; }
  VideoFilterThumbnailCache& thumbnailCache() const { return *thumbnailCache_; }
  VideoPresetThumbnailCache& presetThumbnailCache() const { return *presetThumbnailCache_; }
  // Creates the host on first use, so it never returns null.
  const std::shared_ptr<VideoEditsHosting>& editsHost();
  // Whether a paused-frame refresh is seeking (and one more is asked for).
  bool isPausedFrameSeekInFlight() const { return pausedFrameSeekInFlight_; }
  bool isPausedFrameRefreshPending() const { return pausedFrameRefreshPending_; }

  // Readies the edits catalog; the gallery presents the editor from `then`.
  void prepareEditsCatalog(std::function<void()> then);

  // The editor screen's callbacks.
  void presentCloseConfirmation();
  // Close's question: Save saves and closes, Don't save closes, Cancel stays. `answered` gets
  // whether the editor closed.
  std::shared_ptr<ui::AlertController> makeCloseAlert(
      std::function<void(bool closed)> answered = {});
  // The session ends: the edit is saved into the video's document, without asking.
  void saveWithoutAsking() { saveDocument(); }
  void presentSaveSheet();
  void presentStackSheet();
  // Does nothing without a player. The requested time is first adjusted to the trim range, frame
  // rate and duration.
  void seek(double seconds);
  void setShowOriginal(bool flag);
  void handlePreviewTap();
  void showControlsTemporarily();
  // From the incoming-edit sheet.
  void showEditsTab() override;
  void didSaveLinkEdit() override;
  Role sharedEditRole() const override { return Role::videoEditor; }
  void presentSharedEdit(const SharedEditParameters& parameters) override;

  // Playback.
  void refreshPausedFrame();
  void applyTrimEnd();
  void restartFromTrimStart(const std::shared_ptr<av::Player>& player);
  // `seconds` is the player's position when the status changed, taken before the hop to the main
  // queue.
  void handleTimeControlStatus(av::Player::TimeControlStatus status, double seconds);

  // The render size of the preview for the current source and thermal state.
  std::optional<cg::Size> computePreviewRenderSize() const;
  cg::Size previewAreaSize() const;
  // A thermal change passes true for `force`. It has no effect until there is a holder and a
  // player with a current item.
  void applyPreviewRenderSize(bool force);
  // Reads the crop from the edit state, so the state must be updated first. It also rebuilds the
  // composition and refreshes a paused frame.
  void applyCropToHolder();
  void applyCropperState(const std::optional<CropperState>& state);

  // Closing.
  void saveAndClose(std::function<void(bool closed)> answered);
  void closeWithoutSaving();
  void removeStackEdit(const StackEdits& edit);
  void shareCurrentEdit();
  void presentSaveEditNameAlert(ui::ViewController& sheet);

  // The edit stack sheet.
  std::vector<StackEdits> stackEdits() override;
  void removeAllEdits() override;
  void removeEdit(int64_t index, const StackEdits& edit) override;
  bool openTool(int64_t index, const StackEdits& edit) override;
  // This answer and the next are constant, so they don't depend on what the edit contains.
  bool canSaveAsPreset() const override { return true; }
  bool canShareEdit() const override { return true; }
  void saveEditAsPreset(ui::ViewController& from) override;
  void shareEdit(ui::ViewController& from) override;

  // The cropper.
  void cropperViewControllerDidConfirm(CropperViewController& cropper,
                                       const std::optional<CropperState>& state) override;
  void cropperViewControllerDidCancel(CropperViewController& cropper) override;

 protected:
  // Only stores values and creates the caches and states. Work that needs weakSelf() starts in
  // viewDidLoad, because no shared_ptr owns the object yet.
  VideoEditHostVC(std::shared_ptr<MirvokVideo> video, std::optional<fnd::URL> prewarmedURL,
                  std::optional<ci::Image> prewarmedFirstFrame,
                  std::optional<ThumbnailMap> prewarmedFilterThumbnails,
                  std::optional<ThumbnailMap> prewarmedPresetThumbnails);
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

 private:
  std::shared_ptr<VideoEditHostVC> self();
  std::weak_ptr<VideoEditHostVC> weakSelf();

  // The editor screen over the whole view, and the help page its panels open.
  void installEditorScreen();
  void openToolDetails(const std::string& slug);

  // Opening.
  void handleResolvedSourceURL(const std::optional<fnd::URL>& url);
  void openSource(const fnd::URL& url, const std::optional<ci::Image>& firstFrame);
  void showSourceUnavailableAlert();
  void loadAsset(const fnd::URL& url, const std::optional<ci::Image>& firstFrame);
  // Expects screen_->videoURL to be set already; an empty one tears the player down.
  void configurePlayer(const std::string& filterId);
  void applyLook(const std::string& filterId);
  void applyStoredTrim();
  void startThermalMonitoring();
  void rebuildPreviewComposition();
  void installPlaybackTimeObserver(const std::shared_ptr<av::Player>& player);
  void removePlaybackTimeObserver();
  void installTrimEndObserver(const std::shared_ptr<av::PlayerItem>& item);
  // `completion` may be left out; it goes to the player unchanged.
  void seekExactly(const std::shared_ptr<av::Player>& player, double seconds,
                   std::function<void(bool)> completion = nullptr);

  // Effects: the state's values into the holder's snapshot.
  void bindEditStateToEffects();
  void updateEffectValues(const std::function<void(VideoEffectValues&)>& change);
  void trimEdgeChanged(double seconds, bool isEnd);
  void trimOverlayVisibilityChanged(bool visible);
  void trimHandleDraggingChanged(bool dragging);
  void isPlayingChanged(bool playing);

  // Frames.
  void extractFirstFrame(const fnd::URL& url);
  void firstFrameArrived(const std::optional<ci::Image>& image);
  void presentCropperTokenChanged();
  void presentCropper(std::shared_ptr<const ui::Image> still);
  void refreshDocumentThumbnail(const fnd::URL& source, std::function<void()> completion);
  void recordDocumentThumbnail(const std::optional<std::filesystem::path>& thumbnail,
                               std::function<void()> completion);

  // Save sheet and after.
  void saveDocument();
  void saveSheetDidClose(bool exported, bool savedWithoutExport);
  void finishAfterExport();
  void finishAfterSave();
  void cancelThumbnailCaches();
  void dismissSheet(ui::ViewController& sheet, std::function<void(VideoEditHostVC&)> then);
  void saveEditToEditsTab(const std::string& name, bool usedDefaultName, int64_t counter);
  void presentShareEdit(const std::string& name);
  void presentFailureAlert(const std::string& title, const std::string& message);

  std::shared_ptr<MirvokVideo> video_;
  // These four are kept after use, so loading again finds the same tiles.
  std::optional<fnd::URL> prewarmedURL_;
  std::optional<ci::Image> prewarmedFirstFrame_;
  std::optional<ThumbnailMap> prewarmedFilterThumbnails_;
  std::optional<ThumbnailMap> prewarmedPresetThumbnails_;
  // Must stay declared above state_. Members are initialised in declaration order, and state_ is
  // given this cache in the constructor; placed lower, it would be handed an empty pointer.
  std::shared_ptr<VideoFilterThumbnailCache> thumbnailCache_;
  std::shared_ptr<VideoPresetThumbnailCache> presetThumbnailCache_;
  std::shared_ptr<VideoEditState> state_;
  std::shared_ptr<VideoEditorScreenState> screen_;
  // Empty until editsHost() is first called, so go through that method instead of reading this
  // directly.
  std::shared_ptr<VideoEditsHosting> editsHost_;
  std::shared_ptr<sui::HostingController> screenHost_;
  std::vector<sui::AnyCancellable> observers_;
  std::optional<fnd::URL> currentPlayerURL_;
  // Shared with the composition of the current player item. Change settings through update();
  // replacing the holder also takes a new composition, or the preview would go on reading the old
  // one.
  std::shared_ptr<FilterHolder> filterHolder_;
  std::unique_ptr<VideoTrimThumbnailGenerator> trimThumbnailGenerator_;
  fnd::ObserverToken trimEndObserver_;
  av::PlayerObserver playbackStatusObservation_;
  // The default is replaced in viewDidLoad before a source is opened.
  double thermalRenderFactor_ = 1.0;
  fnd::ObserverToken thermalStateObserver_;
  // Belongs to one particular player and has to be removed from that player before another takes
  // its place.
  av::PlayerObserver playbackTimeObserverToken_;
  // Can still point to an item that has already run. Whether the controls show is told by
  // areControlsVisible, not by this pointer.
  std::shared_ptr<fnd::DispatchWorkItem> hideControlsWorkItem_;
  bool sourceUnavailable_ = false;  // the alert waits until the editor shows
  bool isLoopingFromTrimEnd_ = false;
  bool trimDragWasPlaying_ = false;
  bool pausedFrameSeekInFlight_ = false;
  bool pausedFrameRefreshPending_ = false;
  // Smaller side of currentSourceNaturalSize_, kept separately for the render size rule. loadAsset
  // writes the two together, and both are zero when the source has no video track.
  double currentSourceShortSidePx_ = 0;
  // Measured after orientation and never negative, so a portrait recording has its height as the
  // longer side.
  cg::Size currentSourceNaturalSize_;
};

}  // namespace mirvok
