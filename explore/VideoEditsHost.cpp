#include "explore/VideoEditsHost.h"

#include "catalog/CatalogEditParams.h"
#include "catalog/EditsThumbnailCache.h"
#include "editor/video/VideoEditHostRules.h"
#include "explore/EditsTabView.h"
#include "render/video/VideoEditState.h"
#include "video/VideoEditMapping.h"
#include "video/VideoPresetThumbnailCache.h"

namespace mirvok {

std::shared_ptr<VideoEditsHost> VideoEditsHost::make(std::shared_ptr<VideoEditState> state,
                                                     Stores stores) {
  auto host = std::shared_ptr<VideoEditsHost>(new VideoEditsHost(std::move(state), std::move(stores)));
  host->start();
  return host;
}

std::optional<PresetParams> VideoEditsHost::currentPreset() {
  const auto state = state_.lock();
  if (!state) return std::nullopt;
  return VideoEditMapping::makePresetParams(*state);
}

std::optional<cg::Size> VideoEditsHost::sourceSize() {
  if (!frame_) return std::nullopt;
  return frame_->extent().size;
}

LightweightPreset VideoEditsHost::preset(const CatalogEdit& edit) {
  return cachedCatalogPreset(edit, [&] {
    return PresetParams::fromLinkParameters(editParamsDictionary(edit.editParams));
  });
}

EditsHost::ThumbnailRenderer VideoEditsHost::thumbnailRenderer() {
  if (!frame_) return nullptr;
  return [frame = *frame_](const LightweightPreset& preset, cg::Size size) {
    return VideoPresetThumbnailCache::renderThumbnail(preset, frame, size);
  };
}

void VideoEditsHost::apply(const LightweightPreset& preset) {
  const auto state = state_.lock();
  if (!state) return;
  state->apply(preset);
  lastAppliedPresetKey = preset.stableKey();
}

void VideoEditsHost::apply(const LightweightPreset& preset, std::function<void()> completion) {
  apply(preset);
  if (completion) completion();
}

void VideoEditsHost::resetAppliedEdit() {
  lastAppliedPresetKey = std::nullopt;
  if (const auto state = state_.lock()) VideoEditHostRules::removeAllEdits(*state);
}

void VideoEditsHost::showFeedback(const std::string& text) {
  if (const auto state = state_.lock()) state->showFeedback(text);
}

bool VideoEditsHost::pausePlayback() {
  const auto state = state_.lock();
  if (!state || !state->isPlaying()) return false;
  state->isPlaying = false;
  return true;
}

void VideoEditsHost::resumePlayback() {
  if (const auto state = state_.lock()) state->isPlaying = true;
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
  return VideoEditsTabView{std::static_pointer_cast<EditsHost>(shared_from_this())};
}

void VideoEditsHost::sourceFrameChanged(const std::optional<ci::Image>& frame) {
  frame_ = frame;
  invalidateSource();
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

}  // namespace mirvok
