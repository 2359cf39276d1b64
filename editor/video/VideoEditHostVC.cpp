/*
 * Opens a video source into a live preview and keeps the player, composition, trim and thumbnails
 * in step with it. A URL given at construction goes straight to openSource; otherwise the core
 * resolves one asynchronously, and handleResolvedSourceURL either continues or raises an alert.
 * openSource resets everything in loadAsset, which also builds the player, then loads the
 * document's edit over those defaults and pushes crop and trim into the player. Later preview
 * changes go through filterHolder_, the settings holder the composition is built with. Stored
 * callbacks hold the controller weakly and do no work on it once it is gone.
 */
#include "editor/video/VideoEditHostVC.h"

#include <algorithm>
#include <cmath>

#include "Model/MirvokVideo.h"
#include "Model/UserDefaultsFlags.h"
#include "catalog/EditorActivity.h"
#include "editor/video/VideoCatalogPreparation.h"
#include "editor/video/VideoEditHostRules.h"
#include "editor/video/VideoEditsHosting.h"
#include "platform/av/Asset.h"
#include "platform/av/PlayerItem.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Screen.h"
#include "render/video/FilterHolder.h"
#include "render/video/VideoEditState.h"
#include "render/video/VideoEffectChain.h"
#include "render/video/VideoFramePipeline.h"
#include "ui/UIKitHelpers.h"
#include "video/MirvokVideoCore.h"
#include "video/VideoEditMapping.h"
#include "video/VideoFilterThumbnailCache.h"
#include "video/VideoPresetThumbnailCache.h"
#include "video/VideoTrimThumbnailGenerator.h"

namespace mirvok {
namespace {

constexpr cg::Size kTrimThumbnailSize{120, 80};

}  // namespace

// The protected constructor is out of reach for std::make_shared, hence the plain new. Shared
// ownership from the start is required, because self() relies on shared_from_this().
std::shared_ptr<VideoEditHostVC> VideoEditHostVC::make(
    std::shared_ptr<MirvokVideo> video, std::optional<fnd::URL> prewarmedURL,
    std::optional<ci::Image> prewarmedFirstFrame, std::optional<ThumbnailMap> filterThumbnails,
    std::optional<ThumbnailMap> presetThumbnails) {
  return std::shared_ptr<VideoEditHostVC>(
      new VideoEditHostVC(std::move(video), std::move(prewarmedURL), std::move(prewarmedFirstFrame),
                          std::move(filterThumbnails), std::move(presetThumbnails)));
}

VideoEditHostVC::VideoEditHostVC(std::shared_ptr<MirvokVideo> video,
                                 std::optional<fnd::URL> prewarmedURL,
                                 std::optional<ci::Image> prewarmedFirstFrame,
                                 std::optional<ThumbnailMap> filterThumbnails,
                                 std::optional<ThumbnailMap> presetThumbnails)
    : video_(std::move(video)),
      prewarmedURL_(std::move(prewarmedURL)),
      prewarmedFirstFrame_(std::move(prewarmedFirstFrame)),
      prewarmedFilterThumbnails_(std::move(filterThumbnails)),
      prewarmedPresetThumbnails_(std::move(presetThumbnails)),
      thumbnailCache_(VideoFilterThumbnailCache::make()),
      presetThumbnailCache_(VideoPresetThumbnailCache::make()),
      state_(std::make_shared<VideoEditState>(thumbnailCache_)),
      screen_(std::make_shared<VideoEditorScreenState>()),
      trimThumbnailGenerator_(std::make_unique<VideoTrimThumbnailGenerator>()) {
  // An empty map is turned into no map, so a later has-value check means there is at least one
  // prepared tile.
  if (prewarmedFilterThumbnails_ && prewarmedFilterThumbnails_->empty())
    prewarmedFilterThumbnails_.reset();
  if (prewarmedPresetThumbnails_ && prewarmedPresetThumbnails_->empty())
    prewarmedPresetThumbnails_.reset();
  prefersStatusBarHidden = true;
}

// The caches are shared objects that can outlive the controller, so the flags tell remaining
// holders to stop. The player is shared too: its time observer is removed and it is paused, or it
// could go on playing without an editor. No shared owner is left at this point, so self() and
// weakSelf() can't be used here.
VideoEditHostVC::~VideoEditHostVC() {
  thumbnailCache_->cancelled = true;
  presetThumbnailCache_->cancelled = true;
  thermalStateObserver_.remove();
  if (auto player = screen_->player()) {
    player->removeTimeObserver(playbackTimeObserverToken_);
    player->pause();
  }
}

// Works only once a shared_ptr owns the object, so it can't be called from the constructor. That
// is why callbacks are set up in viewDidLoad and later.
std::shared_ptr<VideoEditHostVC> VideoEditHostVC::self() {
  return std::static_pointer_cast<VideoEditHostVC>(shared_from_this());
}

std::weak_ptr<VideoEditHostVC> VideoEditHostVC::weakSelf() { return self(); }

// Both state objects exist from construction on, so this may run before the view loads, as it does
// when prepareEditsCatalog comes first. Later calls return the same host, so the catalog and the
// screen work with one instance.
const std::shared_ptr<VideoEditsHosting>& VideoEditHostVC::editsHost() {
  if (!editsHost_) {
    editsHost_ = VideoEditsHosting::make(state_);
    editsHost_->attachScreen(screen_);
  }
  return editsHost_;
}

void VideoEditHostVC::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::black());
  view()->addGestureRecognizer(EditorActivityRecognizer::make());
  // Called for its side effect: it creates the host and attaches the screen state if that hasn't
  // happened yet.
  editsHost();

  installEditorScreen();
  bindEditStateToEffects();
  // Has to come before openSource: it reads the current thermal factor, which goes into the first
  // preview render size. Opened earlier, the first composition would be sized with the default
  // factor of 1.0.
  startThermalMonitoring();
  if (prewarmedURL_) {
    openSource(*prewarmedURL_, prewarmedFirstFrame_);
  } else {
    auto weak = weakSelf();
    MirvokVideoCore::shared()->resolvePlayableURL(video_, [weak](std::optional<fnd::URL> url) {
      if (auto s = weak.lock()) s->handleResolvedSourceURL(url);
    });
  }
}

void VideoEditHostVC::prepareEditsCatalog(std::function<void()> then) {
  VideoCatalogPreparation::prepare(VideoCatalogPreparation::sharedCatalog(), editsHost(),
                                   std::move(then));
}

// This path has no first frame to hand over, so loadAsset extracts one itself.
void VideoEditHostVC::handleResolvedSourceURL(const std::optional<fnd::URL>& url) {
  if (url) return openSource(*url, std::nullopt);
  // The store may answer before the editor is on screen; the alert waits for it.
  sourceUnavailable_ = true;
  // If the editor hasn't appeared yet, the flag stays set and viewDidAppear shows the alert.
  if (appearance() == Appearance::appeared) showSourceUnavailableAlert();
}

void VideoEditHostVC::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  // While something else is presented the alert is skipped, but the flag stays set, so a later
  // appearance tries again.
  if (sourceUnavailable_ && !presentedViewController()) showSourceUnavailableAlert();
}

// The order matters. loadAsset puts trim, crop and look back to defaults, so the document's edit
// must be loaded after it or it would be wiped. Crop and trim come last because they need both the
// loaded values and the holder and player that loadAsset created.
void VideoEditHostVC::openSource(const fnd::URL& url, const std::optional<ci::Image>& firstFrame) {
  loadAsset(url, firstFrame);
  VideoEditMapping::load(*state_, *video_);
  applyCropToHolder();
  applyStoredTrim();
}

void VideoEditHostVC::showSourceUnavailableAlert() {
  // Cleared first, so coming back on screen doesn't raise the same alert twice.
  sourceUnavailable_ = false;
  const auto status = ph::PhotoLibrary::authorizationStatus(ph::AccessLevel::readWrite);
  auto weak = weakSelf();
  auto close = [weak](auto&) {
    if (auto s = weak.lock()) s->dismiss(true);
  };
  std::shared_ptr<ui::AlertController> alert;
  // Limited access counts as access. Source type 0 with denied access gets the Settings prompt;
  // the same type with limited access, or any other type, gets the missing source message.
  if (video_->sourceType() == 0 && status != ph::AuthorizationStatus::authorized &&
      status != ph::AuthorizationStatus::limited) {
    alert = ui::AlertController::make(
        std::string("Photos access needed"),
        std::string("Mirvok needs access to your Photos library to open this video. You can "
                    "enable this in Settings."),
        ui::AlertController::Style::alert);
    alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel, close));
    alert->addAction(ui::AlertAction::make(
        "Open Settings", ui::AlertAction::Style::defaultStyle, [weak](auto&) {
          ui::Application::shared().open("app-settings:");
          if (auto s = weak.lock()) s->dismiss(true);
        }));
  } else {
    alert = ui::AlertController::make(
        std::string("Video source missing"),
        std::string("The original video for this project couldn't be found. It may have been "
                    "deleted from Photos or removed from the device."),
        ui::AlertController::Style::alert);
    alert->addAction(ui::AlertAction::make("OK", ui::AlertAction::Style::defaultStyle, close));
  }
  applyAppTint(*alert);
  present(alert, true);
}

// Puts the state back to an unedited source and builds the player for it. Sizes and frame rate are
// set before configurePlayer, which derives the render size from them.
void VideoEditHostVC::loadAsset(const fnd::URL& url, const std::optional<ci::Image>& firstFrame) {
  auto& s = *state_;
  auto& screen = *screen_;
  // Tiles of an earlier source are dropped here. Both caches leave this block empty and with the
  // flag down.
  thumbnailCache_->cancelled = true;
  thumbnailCache_->thumbnails = {};
  thumbnailCache_->cancelled = false;
  presetThumbnailCache_->cancelled = true;
  presetThumbnailCache_->thumbnails = {};
  presetThumbnailCache_->cancelled = false;

  screen.videoURL = url;
  s.selectedFilterId = std::string("NO FILTER");
  s.activeSectionIndex = 0;
  const auto asset = av::Asset::make(url);
  const double seconds = asset->duration().seconds();
  // A NaN, infinite or negative duration becomes 0, which gives an empty trim range of 0 to 0
  // instead of letting NaN spread into the trim values. A 12.4 second video gets trimStart 0 and
  // trimEnd 12.4.
  const double d = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
  s.videoDurationSeconds = d;
  s.trimStart = 0.0;
  s.trimEnd = d;
  s.currentTrimStart = 0;
  s.currentTrimEnd = d;
  s.trimStartStartValue = 0;
  s.trimEndStartValue = d;
  s.isTrimOverlayVisible = false;
  // The strip starts at full length with empty slots, so each image can be placed by index
  // whenever it arrives.
  screen.trimThumbnails = std::vector<cg::ImageRef>(VideoEditorScreenState::kTrimThumbnailCount);
  s.cropperState = std::nullopt;
  // Reopening the same URL keeps the existing holder, see the early return in configurePlayer, so
  // the previous crop has to be cleared by hand. On the first load there is no holder yet.
  if (filterHolder_)
    filterHolder_->update([](FrameSettings& f) {
      f.crop.reset();
      f.cropSourcePixelSize.reset();
    });

  const auto tracks = asset->tracksWithMediaType(av::MediaType::video);
  if (!tracks.empty()) {
    const cg::Size oriented = tracks.front()->orientedNaturalSize();
    // A rotation can make an oriented side negative: -1080 by 1920 becomes 1080 by 1920, with a
    // short side of 1080.
    const cg::Size size{std::abs(oriented.width), std::abs(oriented.height)};
    currentSourceShortSidePx_ = std::min(size.width, size.height);
    currentSourceNaturalSize_ = size;
    screen.sourceDisplaySize = size;
    const float fps = tracks.front()->nominalFrameRate();
    // A rate of zero, or one that isn't finite, falls back to 30.
    s.videoFrameRate = std::isfinite(fps) && fps > 0 ? double(fps) : 30.0;
  } else {
    // Without a video track the sizes are zeroed, so nothing from the previous source is carried
    // on.
    currentSourceShortSidePx_ = 0;
    currentSourceNaturalSize_ = {};
    screen.sourceDisplaySize = cg::Size{};
    s.videoFrameRate = 30.0;
  }

  configurePlayer("NO FILTER");
  // Must follow configurePlayer, which hides the controls and cancels their timer when it builds a
  // new player.
  showControlsTemporarily();
  auto weak = weakSelf();
  trimThumbnailGenerator_->generate(
      url, VideoEditorScreenState::kTrimThumbnailCount, kTrimThumbnailSize,
      [weak](int64_t slot, cg::ImageRef image) {
        auto s = weak.lock();
        if (!s) return;
        // Works on a copy and assigns the whole list back, so the screen state sees one complete
        // change. A slot outside the list is ignored.
        auto slots = s->screen().trimThumbnails();
        if (slot < 0 || slot >= int64_t(slots.size())) return;
        slots[size_t(slot)] = std::move(image);
        s->screen().trimThumbnails = std::move(slots);
      });
  // Without a given frame the rest is left to extractFirstFrame, and the prepared thumbnails below
  // are not used.
  if (!firstFrame) return extractFirstFrame(url);
  screen.firstFrame = firstFrame;
  screen.presetThumbnailRenderScale = VideoEditHostRules::presetThumbnailRenderScale(
      firstFrame->extent().size, currentSourceNaturalSize_);
  // The look strip is rendered by the editor screen that shows it; prepared tiles are kept.
  if (prewarmedFilterThumbnails_) {
    // Both caches were emptied at the top of this method, so prepared tiles can only go in now.
    // They are copied, which leaves the prewarmed maps intact for another load.
    thumbnailCache_->cancelled = false;
    thumbnailCache_->thumbnails = *prewarmedFilterThumbnails_;
  }
  if (prewarmedPresetThumbnails_) {
    presetThumbnailCache_->cancelled = false;
    presetThumbnailCache_->thumbnails = *prewarmedPresetThumbnails_;
  }
}

// Handles three cases: no URL tears the player down, an unchanged URL with a live holder only
// swaps the look, and anything else builds a new holder, composition and player.
void VideoEditHostVC::configurePlayer(const std::string& filterId) {
  auto& s = *state_;
  auto& screen = *screen_;
  if (!screen.videoURL()) {
    removePlaybackTimeObserver();
    if (auto p = screen.player()) p->pause();
    screen.player = nullptr;
    s.playbackTime = 0.0;
    s.videoDuration = 0.0;
    s.isPlaying = false;
    currentPlayerURL_.reset();
    filterHolder_.reset();
    return;
  }
  // Keeps the running player, its position and its observers.
  if (filterHolder_ && currentPlayerURL_ == screen.videoURL()) return applyLook(filterId);

  // Has to happen while the screen still holds the old player, which the observer belongs to.
  removePlaybackTimeObserver();
  if (auto p = screen.player()) p->pause();
  FrameSettings settings;
  settings.current = videoFilter(filterId);
  settings.intensity = s.filterIntensity();
  settings.previewRenderSize = computePreviewRenderSize();
  auto holder = FilterHolder::make(std::move(settings));
  // The effect values go in before the composition is made, so the first rendered frame already
  // has them.
  VideoEffectChain::configure(*holder, s.effectValues(), s.frameRateStep(),
                              VideoEffectChain::makeEffects());
  filterHolder_ = holder;

  const fnd::URL url = *screen.videoURL();
  const auto asset = av::Asset::make(url);
  auto item = av::PlayerItem::make(asset);
  item->setVideoComposition(makeVideoComposition(asset, holder, nullptr));
  auto player = av::Player::make(item);
  player->setMuted(screen.isPreviewMuted);
  screen.player = player;
  currentPlayerURL_ = url;

  auto weak = weakSelf();
  // Weak, so that the player's own observer doesn't keep the player alive.
  std::weak_ptr<av::Player> weakPlayer = player;
  playbackStatusObservation_ =
      player->observeTimeControlStatus([weak, weakPlayer](av::Player::TimeControlStatus status) {
        auto s = weak.lock();
        auto p = weakPlayer.lock();
        if (!s || !p) return;
        // Done right in the callback, ahead of the hop to the main queue, so frames drawn as
        // playback starts don't wait for that hop to lose the pinned seed.
        if (status == av::Player::TimeControlStatus::playing && s->filterHolder_)
          s->filterHolder_->update([](FrameSettings& f) { f.pinnedFrameSeed.reset(); });
        // Read now and passed along, since the position may have moved on by the time the main
        // queue runs the handler.
        const double t = p->currentTime().seconds();
        fnd::DispatchQueue::main()->async([weak, status, t] {
          if (auto s = weak.lock()) s->handleTimeControlStatus(status, t);
        });
      });
  installPlaybackTimeObserver(player);
  s.playbackTime = 0.0;
  if (hideControlsWorkItem_) hideControlsWorkItem_->cancel();
  hideControlsWorkItem_.reset();
  screen.areControlsVisible = false;
  if (const auto& current = player->currentItem()) {
    applyTrimEnd();
    installTrimEndObserver(current);
    const av::Time duration = current->asset()->duration();
    // An invalid or indefinite duration leaves videoDuration at its earlier value.
    if (duration.isValid() && !duration.isIndefinite()) s.videoDuration = duration.seconds();
  }
}

// Crop and source size are set together or cleared together. With no cropper state both become
// empty and the preview shows the full frame.
void VideoEditHostVC::applyCropToHolder() {
  if (filterHolder_) {
    const auto crop = state_->cropperState();
    const cg::Size source = screen_->sourceDisplaySize();
    filterHolder_->update([&](FrameSettings& f) {
      f.crop = crop ? std::optional(VideoCrop::from(*crop)) : std::nullopt;
      f.cropSourcePixelSize = crop ? std::optional(source) : std::nullopt;
    });
  }
  rebuildPreviewComposition();
}

void VideoEditHostVC::applyStoredTrim() {
  const auto player = screen_->player();
  if (!player) return;
  applyTrimEnd();
  // A start of 0 needs no seek. With a stored start of 2.5 the preview opens on the frame at 2.5
  // seconds.
  if (state_->trimStart() > 0) seekExactly(player, state_->trimStart());
}

void VideoEditHostVC::startThermalMonitoring() {
  auto& info = fnd::ProcessInfo::processInfo();
  // Notifications come only on changes, so the state at launch has to be read once here.
  thermalRenderFactor_ = VideoEditHostRules::thermalRenderFactor(info.thermalState());
  auto weak = weakSelf();
  thermalStateObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
      fnd::ProcessInfo::kThermalStateDidChangeNotification, nullptr, fnd::OperationQueue::main(),
      [weak](const fnd::Notification&) {
        auto s = weak.lock();
        if (!s) return;
        const double factor = VideoEditHostRules::thermalRenderFactor(
            fnd::ProcessInfo::processInfo().thermalState());
        // Different thermal states can give the same factor; then the composition is left alone.
        if (factor == s->thermalRenderFactor_) return;
        s->thermalRenderFactor_ = factor;
        s->applyPreviewRenderSize(true);
      });
}

cg::Size VideoEditHostVC::previewAreaSize() const {
  const cg::Size area = screen_->previewAreaSize();
  // Before layout the area can be 0 by 0, and the screen bounds stand in for it. Both sides must
  // exceed 1: 390 by 500 is used as it is, 390 by 1 is not.
  if (area.width > 1 && area.height > 1) return area;
  return ui::Screen::main().bounds.size;
}

std::optional<cg::Size> VideoEditHostVC::computePreviewRenderSize() const {
  return VideoEditHostRules::previewRenderSize(currentSourceShortSidePx_, currentSourceNaturalSize_,
                                               previewAreaSize(), thermalRenderFactor_);
}

void VideoEditHostVC::applyPreviewRenderSize(bool force) {
  const auto player = screen_->player();
  if (!filterHolder_ || !player || !player->currentItem()) return;
  const auto next = computePreviewRenderSize();
  // Compares with the size in the holder's current snapshot, so an unchanged size needn't rebuild
  // the composition.
  if (!VideoEditHostRules::shouldApplyRenderSize(next, filterHolder_->snapshot()->previewRenderSize,
                                                 force))
    return;
  filterHolder_->update([&](FrameSettings& f) { f.previewRenderSize = next; });
  const auto& item = player->currentItem();
  item->setVideoComposition(makeVideoComposition(item->asset(), filterHolder_, nullptr));
  refreshPausedFrame();
}

// Unlike applyPreviewRenderSize, this always makes a new composition, even when the size stays the
// same.
void VideoEditHostVC::rebuildPreviewComposition() {
  const auto player = screen_->player();
  if (!filterHolder_ || !player || !player->currentItem()) return;
  const auto size = computePreviewRenderSize();
  filterHolder_->update([&](FrameSettings& f) { f.previewRenderSize = size; });
  const auto& item = player->currentItem();
  item->setVideoComposition(makeVideoComposition(item->asset(), filterHolder_, nullptr));
  // Raised before the refresh, so the refreshed frame is drawn under the new generation.
  filterHolder_->update([](FrameSettings& f) { ++f.cacheGeneration; });
  refreshPausedFrame();
}

void VideoEditHostVC::seek(double seconds) {
  const auto player = screen_->player();
  if (!player) return;
  const auto& s = *state_;
  const double c = VideoEditHostRules::seekTime(seconds, s.trimStart(), s.trimEnd(),
                                                s.videoFrameRate(), s.videoDuration());
  seekExactly(player, c);
  // Stores the adjusted time, not the requested one, and does so at once, so the state doesn't
  // wait for the seek to finish.
  state_->playbackTime = c;
}

void VideoEditHostVC::seekExactly(const std::shared_ptr<av::Player>& player, double seconds,
                                  std::function<void(bool)> completion) {
  // Zero tolerance on both sides makes the player land on the exact time instead of a nearby frame
  // that is cheaper to reach. 2.5 seconds becomes 1500 units.
  player->seek(av::Time::withSeconds(seconds, kTimescale), av::Time::zero(), av::Time::zero(),
               std::move(completion));
}

void VideoEditHostVC::setShowOriginal(bool flag) {
  if (filterHolder_) filterHolder_->update([flag](FrameSettings& f) { f.showOriginal = flag; });
  // A paused player doesn't draw by itself, so the change would stay invisible until playback
  // without this.
  refreshPausedFrame();
}

void VideoEditHostVC::showControlsTemporarily() {
  screen_->areControlsVisible = true;
  // Restarts the countdown. Called at 0 and again at 2 seconds, the controls hide at 5; without
  // the cancel the first item would hide them at 3.
  if (hideControlsWorkItem_) hideControlsWorkItem_->cancel();
  auto weak = weakSelf();
  hideControlsWorkItem_ = fnd::DispatchWorkItem::make([weak] {
    if (auto s = weak.lock()) s->screen().areControlsVisible = false;
  });
  fnd::DispatchQueue::main()->asyncAfter(kControlsTimeout, hideControlsWorkItem_);
}

void VideoEditHostVC::handlePreviewTap() {
  if (screen_->areControlsVisible()) {
    // The pending item is dropped, or it could hide controls that a later tap has brought back.
    if (hideControlsWorkItem_) hideControlsWorkItem_->cancel();
    hideControlsWorkItem_.reset();
    screen_->areControlsVisible = false;
  } else {
    showControlsTemporarily();
  }
}

void VideoEditHostVC::showEditsTab() { state_->selectTab(VideoEditTab::edits); }

void VideoEditHostVC::didSaveLinkEdit() {
  showEditsTab();
  screen_->editsScrollSection = std::string("Link Edits");
  // The section name is the same on every save, so the growing token is what marks a new scroll
  // request.
  screen_->editsScrollToken = screen_->editsScrollToken() + 1;
  state_->showFeedback("Edit saved");
}

}  // namespace mirvok
