/*
 * Turns the editor's state and open video into one still and hands that still to the code drawing
 * previews, thumbnails and before/after comparisons. Stills arrive through sourceFrameChanged or
 * from a background grab at the trim start; baseFrame picks between them and applies the crop, and
 * invalidateSource announces a new frame, trim frame or crop. Renderers capture copies of the
 * frame and settings instead of the host. Factories call start, then observe, once a shared_ptr
 * holds the host. The quick host reuses all this over a private state and passes applied edits to
 * a callback.
 */
#include "explore/VideoEditsHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include "Model/MirvokVideoPresetCore.h"
#include "catalog/CatalogEditParams.h"
#include "catalog/EditsThumbnailCache.h"
#include "catalog/QuickEdits.h"
#include "editor/video/VideoEditHostRules.h"
#include "editor/video/VideoEditorScreenState.h"
#include "explore/EditsTabView.h"
#include "explore/SimilarEdits.h"
#include "platform/av/Asset.h"
#include "platform/av/AssetImageGenerator.h"
#include "platform/av/Player.h"
#include "platform/coreimage/Context.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/uikit/Screen.h"
#include "render/video/VideoCrop.h"
#include "render/video/VideoEditState.h"
#include "video/VideoEditMapping.h"
#include "video/VideoLitePresetRenderer.h"
#include "video/VideoPresetThumbnailCache.h"

namespace mirvok {
namespace {

// Ticks per second for frame times. 600 divides evenly by 24, 25, 30 and 60, so frames at those
// rates fall on whole ticks; 0.5 s is tick 300.
constexpr int32_t kTimescale = 600;

bool hasArea(const cg::Rect& e) {
  return !e.isNull() && !e.isInfinite() && e.size.width > 0 && e.size.height > 0;
}

double longerSide(const cg::Rect& e) { return std::max(e.size.width, e.size.height); }

// One context serves every preview, since building a Core Image context is costly. The local
// static is initialised once even if basePreview and the background half of loadBasePreview get
// here together.
const std::shared_ptr<ci::Context>& previewContext() {
  static const auto context = ci::Context::make();
  return context;
}

EditsHost::ImageRef renderPreview(const ci::Image& frame) {
  const cg::Rect e = frame.extent();
  if (!hasArea(e)) return nullptr;
  const auto bitmap = previewContext()->createCGImage(frame, e);
  return bitmap ? ui::Image::make(*bitmap, 1) : nullptr;
}

// A still of the video at `seconds`, upright; `maximumSize` zero keeps the natural size.
std::optional<ci::Image> grabFrame(const fnd::URL& url, double seconds, cg::Size maximumSize) {
  try {
    auto generator = av::AssetImageGenerator::make(av::Asset::make(url));
    generator->setAppliesPreferredTrackTransform(true);
    generator->setRequestedTimeToleranceBefore(av::Time::zero());
    // The frame may come from up to 0.1 s after the requested time (60 of 600 ticks) but not from
    // before it, so a still doesn't show a moment the trim has cut away.
    generator->setRequestedTimeToleranceAfter(av::Time(kTimescale / 10, kTimescale));
    generator->setMaximumSize(maximumSize);
    const auto image =
        generator->copyCGImage(av::Time::withSeconds(std::max(seconds, 0.0), kTimescale));
    if (image) return ci::Image::fromCGImage(image);
  } catch (const std::exception& e) {
    fnd::print("VideoEditsHost: no frame at " + std::to_string(seconds) + " s: " + e.what());
  }
  return std::nullopt;
}

// The largest size the comparison's original is grabbed at: the upright video with its
// shorter side held to `limit`; zero (the natural size) when it is not larger.
cg::Size comparisonGrabSize(const fnd::URL& url, double limit) {
  try {
    const auto asset = av::Asset::make(url);
    const auto tracks = asset->tracksWithMediaType(av::MediaType::video);
    if (tracks.empty()) return {};
    const cg::Size upright = tracks.front()->orientedNaturalSize();
    const double w = std::abs(upright.width), h = std::abs(upright.height);
    const double shorter = std::min(w, h);
    // Written as a negation so that a NaN size also falls back to the natural size. With a limit
    // of 1200, a 2160 × 3840 video is grabbed at 1200 × 2133, while a 1080 × 1920 one is left
    // alone.
    if (!(shorter > limit)) return {};
    const double f = limit / shorter;
    return {std::round(w * f), std::round(h * f)};
  } catch (const std::exception&) {
    return {};  // the grab reports the failure
  }
}

// What the two comparison closures share: the original, prepared once by whichever runs first.
struct ComparisonContext {
  // If the two closures run at the same time, the flag makes the second wait until the fields
  // below are filled in; after that both only read them.
  std::once_flag prepared;
  std::optional<ci::Image> original;
  float renderScale = 1;
};

}  // namespace

ci::Image cropFrameForEdits(const ci::Image& frame, const std::optional<CropperState>& crop,
                            cg::Size displaySize) {
  const cg::Rect e = frame.extent();
  // Each size has to prove itself larger than 1, which turns away NaN too. A host without a screen
  // passes a zero display size and so gets its frame back uncut.
  if (!crop || !(displaySize.width > 1) || !(displaySize.height >= 1) ||
      displaySize.height == 1 || e.isNull() || e.isInfinite() || !(e.size.width > 1) ||
      !(e.size.height > 1))
    return frame;
  double w = displaySize.width, h = displaySize.height;
  const cg::Size box = crop->cropBoxFrame.size;
  const auto& t = crop->imageViewTransform;
  // The zoom of the image view. Taking the length of a and c keeps a pure rotation at 1.
  const double xScale = std::sqrt(t.a * t.a + t.c * t.c);
  if (box.width > 1 && box.height > 1 && crop->imageViewBoundsSize.width > 1 && xScale > 0.0001) {
    // The crop box is in view points, so its share of the zoomed view gives the width in video
    // pixels: a 200 × 100 box over a view 400 wide at zoom 2, on a 1920-pixel video, gives 1920 ×
    // 200 / (2 × 400) = 480. The height follows from the box's shape, here 240.
    w = displaySize.width * box.width / (xScale * crop->imageViewBoundsSize.width);
    h = box.height / box.width * w;
  }
  // Goes from video pixels to this frame's pixels. A 480-wide frame of that 1920-wide video has f
  // = 0.25, so 480 × 240 becomes 120 × 60. The floor of 2 keeps a very thin crop from rounding to
  // nothing.
  const double f = e.size.width / displaySize.width;
  const double outW = std::max(2.0, std::round(w * f)), outH = std::max(2.0, std::round(h * f));
  const ci::Image atOrigin =
      frame.transformed(cg::AffineTransform::translation(-e.origin.x, -e.origin.y));
  return cropVideoFrame(atOrigin, *crop, outW, outH);
}

std::shared_ptr<VideoEditsHost> VideoEditsHost::make(std::shared_ptr<VideoEditState> state,
                                                     Stores stores) {
  // Plain new, because make_shared cannot reach the protected constructor. observe has to wait for
  // the shared_ptr: it calls shared_from_this, which throws when no shared_ptr owns the object.
  auto host =
      std::shared_ptr<VideoEditsHost>(new VideoEditsHost(std::move(state), std::move(stores)));
  host->start();
  host->observe();
  return host;
}

VideoEditsHost::VideoEditsHost(std::shared_ptr<VideoEditState> state, Stores stores)
    : EditsHost(std::move(stores)), state_(std::move(state)) {
  // Taken over here so that start already runs with the editor's key.
  lastAppliedPresetKey = state_->lastAppliedPresetKey();
}

void VideoEditsHost::observe() {
  // The host owns the cancellables of these sinks, so a strong pointer inside them would form a
  // cycle and keep it alive.
  std::weak_ptr<VideoEditsHost> weak =
      std::static_pointer_cast<VideoEditsHost>(EditsHost::shared_from_this());
  const auto main = fnd::DispatchQueue::main();
  cancellables_.push_back(state_->lastAppliedPresetKey.publisher().removeDuplicates().sink(
      [weak](const std::optional<std::string>& key) {
        auto self = weak.lock();
        if (self && self->lastAppliedPresetKey() != key) self->lastAppliedPresetKey = key;
      }));
  // dropFirst skips the value sent at subscription, which is no change. Going through the main
  // queue puts the invalidation after the assignment, so baseFrame reads the new crop from the
  // state.
  cancellables_.push_back(state_->cropperState.publisher().dropFirst().receive(main).sink(
      [weak](const std::optional<CropperState>&) {
        if (auto self = weak.lock()) self->invalidateSource();
      }));
  // Each move restarts the 0.3 s wait, so a drag costs one frame grab where the handle comes to
  // rest instead of one per step.
  cancellables_.push_back(state_->trimStart.publisher()
                              .dropFirst()
                              .removeDuplicates()
                              .debounce(kTrimDebounce, main)
                              .sink([weak](double) {
                                if (auto self = weak.lock()) self->renderTrimFrame();
                              }));
  renderTrimFrame();
}

void VideoEditsHost::setStill(const ci::Image& frame, float renderScale) {
  stillRenderScale_ = renderScale;
  sourceFrameChanged(frame);
}

void VideoEditsHost::attachScreen(const std::shared_ptr<VideoEditorScreenState>& screen) {
  // Set before the frame is taken over below, because renderTrimFrame asks the screen for the
  // video's URL.
  screen_ = screen;
  if (!screen) return;
  std::weak_ptr<VideoEditsHost> weak =
      std::static_pointer_cast<VideoEditsHost>(EditsHost::shared_from_this());
  // A second tap on the EDITS tab resets the tab.
  cancellables_.push_back(screen->tabReselectToken.publisher().dropFirst().sink([weak](int64_t) {
    auto self = weak.lock();
    if (self && self->state_->activeTab() == VideoEditTab::edits)
      self->tabReselectToken = self->tabReselectToken() + 1;
  }));
  if (screen->firstFrame()) sourceFrameChanged(screen->firstFrame());
}

std::optional<fnd::URL> VideoEditsHost::videoURL() const {
  const auto screen = screen_.lock();
  return screen ? screen->videoURL() : std::nullopt;
}

cg::Size VideoEditsHost::sourceDisplaySize() const {
  const auto screen = screen_.lock();
  return screen ? screen->sourceDisplaySize() : cg::Size{};
}

float VideoEditsHost::presetThumbnailRenderScale() const {
  const auto screen = screen_.lock();
  return screen ? screen->presetThumbnailRenderScale : stillRenderScale_;
}

std::optional<ci::Image> VideoEditsHost::baseFrame() const {
  if (!firstFrame_) return std::nullopt;
  // A trim frame counts only while its start is within 0.001 s of the state's. During a drag, or
  // after a failed grab, the first frame stands in.
  const ci::Image& frame =
      trimFrame_ && std::abs(trimFrame_->start - state_->trimStart()) <= kSameStart
          ? trimFrame_->frame
          : *firstFrame_;
  return cropFrameForEdits(frame, state_->cropperState(), sourceDisplaySize());
}

void VideoEditsHost::renderTrimFrame() {
  const double start = state_->trimStart();
  if (trimFrame_ && std::abs(trimFrame_->start - start) <= kSameStart) return;
  // Raised even when nothing will be grabbed, so a grab still running for an older start finds a
  // different number when it ends and is dropped.
  const int64_t token = ++trimFrameToken_;
  const auto url = videoURL();
  if (start > kTrimFrameFrom && url && firstFrame_) {
    const double firstWidth = firstFrame_->extent().size.width;
    std::weak_ptr<VideoEditsHost> weak =
        std::static_pointer_cast<VideoEditsHost>(EditsHost::shared_from_this());
    fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([weak, url, start, token, firstWidth] {
      auto frame = grabFrame(*url, start, {});
      if (!frame) return;  // the previous frame stays
      const double width = frame->extent().size.width;
      // Brings a full-size grab down to the first frame's width, so switching stills doesn't
      // change the preview resolution: a 1920-wide grab beside a 480-wide first frame gets f =
      // 0.25. One pixel of rounding is let through.
      if (firstWidth > 1 && width > firstWidth + 1) {
        const double f = firstWidth / width;
        *frame = frame->transformed(cg::AffineTransform::scale(f, f));
      }
      fnd::DispatchQueue::main()->async([weak, start, token, frame = *frame] {
        auto self = weak.lock();
        if (!self || self->trimFrameToken_ != token) return;
        self->trimFrame_ = TrimFrame{start, frame};
        self->invalidateSource();
      });
    });
    return;
  }
  // Near zero, or with nothing to grab from, the first frame takes over at once. The source counts
  // as changed only if a trim frame was held.
  if (trimFrame_) {
    trimFrame_.reset();
    invalidateSource();
  }
}

void VideoEditsHost::showEditsTab() { state_->selectTab(VideoEditTab::edits); }

std::optional<PresetParams> VideoEditsHost::currentPreset() {
  return VideoEditMapping::makePresetParams(*state_);
}

std::optional<cg::Size> VideoEditsHost::sourceSize() {
  const auto frame = baseFrame();
  if (!frame) return std::nullopt;
  const cg::Size size = frame->extent().size;
  if (!(size.width > 0) || !(size.height > 0)) return std::nullopt;
  return size;
}

LightweightPreset VideoEditsHost::preset(const CatalogEdit& edit) {
  return cachedCatalogPreset(edit, [&] {
    return PresetParams::fromLinkParameters(editParamsDictionary(edit.editParams));
  });
}

EditsHost::ImageRef VideoEditsHost::basePreview() {
  const auto frame = baseFrame();
  return frame ? renderPreview(*frame) : nullptr;
}

void VideoEditsHost::loadBasePreview(std::function<void(ImageRef)> completion) {
  // Read on the calling thread, because it looks at the live state; only the bitmap is made in the
  // background. Without a frame the completion runs before this returns, otherwise later on the
  // main queue.
  const auto frame = baseFrame();
  if (!frame) return completion(nullptr);
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([frame = *frame, completion] {
    auto image = renderPreview(frame);
    fnd::DispatchQueue::main()->async([image, completion] { completion(image); });
  });
}

EditsHost::ThumbnailRenderer VideoEditsHost::thumbnailRenderer() {
  const auto frame = baseFrame();
  if (!frame || !hasArea(frame->extent())) return nullptr;
  const float scale = presetThumbnailRenderScale();
  // Frame and scale are fixed here. After a new trim frame or crop a fresh renderer has to be
  // asked for, since this one goes on drawing the old still.
  return [frame = *frame, scale](const LightweightPreset& preset, cg::Size size) -> ImageRef {
    RenderScaleScope scope(scale);
    return VideoPresetThumbnailCache::renderThumbnail(preset, frame, size);
  };
}

std::optional<EditComparisonRendering> VideoEditsHost::comparisonRenderer() {
  const auto base = baseFrame();
  if (!base) return std::nullopt;
  const auto url = videoURL();
  const double trimStart = std::max(0.0, state_->trimStart());
  const auto crop = state_->cropperState();
  const cg::Size display = sourceDisplaySize();
  const double maxSide = longerSide(base->extent());
  const float thumbnailScale = presetThumbnailRenderScale();
  const cg::Rect screen = ui::Screen::main().bounds;
  const double limit = 3 * std::min(screen.size.width, screen.size.height);
  auto context = std::make_shared<ComparisonContext>();
  // Grabbing waits until one of the closures runs, so asking for a renderer decodes no video. The
  // settings it needs were read above and are captured by value.
  auto prepare = [context, base = *base, url, trimStart, crop, display, maxSide, thumbnailScale,
                  limit] {
    std::call_once(context->prepared, [&] {
      std::optional<ci::Image> sharper;
      if (url) {
        if (auto grabbed = grabFrame(*url, trimStart, comparisonGrabSize(*url, limit)))
          sharper = cropFrameForEdits(*grabbed, crop, display);
      }
      // The grab wins only if its longer side beats the still's by more than a pixel. A failed
      // grab, or one no larger, leaves the base still.
      const ci::Image chosen =
          sharper && longerSide(sharper->extent()) > maxSide + 1 ? *sharper : base;
      const cg::Rect r = portraitComparisonRect(chosen.extent());
      context->original =
          chosen.cropped(r).transformed(cg::AffineTransform::translation(-r.origin.x, -r.origin.y));
      // The thumbnail scale belongs to the small still, so it grows with the frame: a side of 112
      // against 56 doubles it. The sides are measured before the portrait cut, which shortens the
      // frame without changing its resolution.
      context->renderScale =
          thumbnailScale * float(longerSide(chosen.extent()) / std::max(maxSide, 1.0));
    });
  };
  EditComparisonRendering rendering;
  rendering.original = [context, prepare]() -> ImageRef {
    prepare();
    return context->original ? renderOpaqueImage(*context->original, std::nullopt) : nullptr;
  };
  rendering.edited = [context, prepare](const LightweightPreset& preset) -> ImageRef {
    prepare();
    if (!context->original) return nullptr;
    const ci::Image& frame = *context->original;
    RenderScaleScope scope(context->renderScale);
    // A failed look gets up to 4 tries with 20 ms between them, so at most 60 ms of pauses, which
    // block the calling thread. Giving up returns null, not a picture that lacks the look.
    for (int attempt = 1; attempt <= kComparisonAttempts; ++attempt) {
      const LitePresetResult result = applyLitePreset(preset.params, frame);
      if (!result.lookFailed) return renderOpaqueImage(result.image, frame.extent());
      if (attempt < kComparisonAttempts)
        std::this_thread::sleep_for(std::chrono::duration<double>(kComparisonRetryPause));
    }
    return nullptr;  // the look stayed busy
  };
  return rendering;
}

void VideoEditsHost::apply(const LightweightPreset& preset) { state_->apply(preset); }

void VideoEditsHost::resetAppliedEdit() {
  // With a screen attached the request goes out as a raised token and the state is left alone
  // here; only without one are the edits removed directly.
  if (const auto screen = screen_.lock())
    screen->removeAllEditsToken = screen->removeAllEditsToken() + 1;
  else
    VideoEditHostRules::removeAllEdits(*state_);
}

void VideoEditsHost::showFeedback(const std::string& text) { state_->showFeedback(text); }

bool VideoEditsHost::updateSavedEdit(const cd::ManagedObjectID& savedEdit) {
  const auto saved = MirvokVideoPresetCore::preset(savedEdit);
  if (!saved) return false;
  // A save that fails is no update.
  return MirvokVideoPresetCore::updatePreset(saved, VideoEditMapping::makePresetParams(*state_));
}

void VideoEditsHost::appliedEditRenamed(const std::string& key, const std::string& name) {
  if (state_->lastAppliedPresetKey() == key) state_->lastAppliedPresetName = name;
}

bool VideoEditsHost::pausePlayback() {
  // The state decides, not the player's rate. True tells the caller that playback was on and can
  // be resumed; resumePlayback itself checks nothing.
  if (!state_->isPlaying()) return false;
  if (const auto screen = screen_.lock())
    if (const auto player = screen->player()) player->pause();
  state_->isPlaying = false;
  return true;
}

void VideoEditsHost::resumePlayback() {
  if (const auto screen = screen_.lock())
    if (const auto player = screen->player()) player->play();
  state_->isPlaying = true;
}

std::optional<EditClipSource> VideoEditsHost::clipSource() {
  const auto url = videoURL();
  if (!url || !firstFrame_) return std::nullopt;
  EditClipSource source{*url};
  source.trimStart = state_->trimStart();
  source.trimEnd = state_->trimEnd();
  if (const auto crop = state_->cropperState())
    source.crop = EditClipCrop{*crop, sourceDisplaySize()};
  return source;
}

void VideoEditsHost::prewarm(double minWait, double maxWait, std::function<void()> completion) {
  EditsHost::prewarm(true, minWait, maxWait, std::move(completion));
}

void VideoEditsHost::setEditsTabVisible(bool visible) {
  VideoEditsHosting::setEditsTabVisible(visible);
  if (EditsHost::isEditsTabVisible() != visible) EditsHost::isEditsTabVisible = visible;
}

std::optional<std::string> VideoEditsHost::appliedCatalogEditName() {
  const auto edit = appliedCatalogEdit();
  if (!edit) return std::nullopt;
  return edit->name;
}

sui::AnyView VideoEditsHost::editsTab() {
  return VideoEditsTabView{std::static_pointer_cast<EditsHost>(EditsHost::shared_from_this())};
}

void VideoEditsHost::sourceFrameChanged(const std::optional<ci::Image>& frame) {
  firstFrame_ = frame;
  // The old trim frame has to go before the new grab: it was scaled to the previous frame and may
  // show another video, and renderTrimFrame returns early while its start still matches.
  trimFrame_.reset();
  invalidateSource();
  renderTrimFrame();
}

void VideoEditsHost::releasePreviewWork() {
  EditsHost::isReleasedForExport = true;
  tabThumbnails().reset(true);
  savedThumbnails().reset(true);
}

void VideoEditsHost::requestTabThumbnails() {
  EditsHost::isReleasedForExport = false;
  EditsHost::requestTabThumbnails(std::nullopt, false, true);
  EditsHost::exportRestoreToken = EditsHost::exportRestoreToken() + 1;
}

// --- The gallery's quick host ---

std::shared_ptr<QuickVideoEditsHost> QuickVideoEditsHost::make(const ci::Image& firstFrame,
                                                               float renderScale,
                                                               std::weak_ptr<QuickEditsHome> home,
                                                               OnApply onApply, Stores stores) {
  auto host = std::shared_ptr<QuickVideoEditsHost>(
      new QuickVideoEditsHost(std::move(home), std::move(onApply), std::move(stores)));
  host->start();
  host->observe();
  // No screen is attached, so there is no URL, nothing is grabbed for the trim, and this still
  // remains the source.
  host->setStill(firstFrame, renderScale);
  return host;
}

QuickVideoEditsHost::QuickVideoEditsHost(std::weak_ptr<QuickEditsHome> home, OnApply onApply,
                                         Stores stores)
    : VideoEditsHost(std::make_shared<VideoEditState>(), std::move(stores)),
      onApply_(std::move(onApply)),
      home_(std::move(home)) {}

void QuickVideoEditsHost::apply(const LightweightPreset& preset) {
  // Recorded before the callback runs, because the callback may close the sheet this host serves.
  recordQuickEditUse(preset, EditMedia::video, recents());
  if (onApply_) onApply_(preset);
}

void QuickVideoEditsHost::showFeedback(const std::string& text) {
  if (auto home = home_.lock()) home->showPopup(text, 1.0);
}

void installQuickVideoEdits() {
  installQuickVideoHostMaker([](const ci::Image& frame, float renderScale,
                                std::weak_ptr<QuickEditsHome> home,
                                QuickVideoEditsHost::OnApply onApply) -> std::shared_ptr<EditsHost> {
    return QuickVideoEditsHost::make(frame, renderScale, std::move(home), std::move(onApply));
  });
}

}  // namespace mirvok
