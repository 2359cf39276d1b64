/*
 * Keeps two process-wide factories and builds the EDITS tab host or the older panel through them.
 * Installing replaces the previous factory; make falls back to the plain host when none is set,
 * while editsPanel yields nothing.
 */
#include "editor/video/VideoEditsHosting.h"

namespace mirvok {
namespace {

VideoEditsHosting::Factory& installedFactory() {
  // A function-local static exists from the first call on, so an install made during static
  // initialisation is kept.
  static VideoEditsHosting::Factory factory;
  return factory;
}

VideoEditsHosting::PanelFactory& installedPanel() {
  static VideoEditsHosting::PanelFactory factory;
  return factory;
}

}  // namespace

std::shared_ptr<VideoEditsHosting> VideoEditsHosting::make(std::shared_ptr<VideoEditState> state) {
  if (const auto& f = installedFactory()) return f(std::move(state));
  return std::make_shared<VideoEditsHosting>();
}

void VideoEditsHosting::install(Factory factory) { installedFactory() = std::move(factory); }

std::optional<sui::AnyView> VideoEditsHosting::editsPanel(
    std::shared_ptr<VideoEditState> state, std::shared_ptr<VideoEditorScreenState> screen,
    std::shared_ptr<VideoPresetThumbnailCache> thumbnails) {
  const auto& f = installedPanel();
  if (!f || !state || !screen || !thumbnails) return std::nullopt;
  return f(std::move(state), std::move(screen), std::move(thumbnails));
}

void VideoEditsHosting::installEditsPanel(PanelFactory factory) {
  installedPanel() = std::move(factory);
}

}  // namespace mirvok
