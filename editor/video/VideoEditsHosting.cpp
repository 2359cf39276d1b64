#include "editor/video/VideoEditsHosting.h"

namespace mirvok {
namespace {

VideoEditsHosting::Factory& installedFactory() {
  static VideoEditsHosting::Factory factory;
  return factory;
}

}  // namespace

std::shared_ptr<VideoEditsHosting> VideoEditsHosting::make(std::shared_ptr<VideoEditState> state) {
  if (const auto& f = installedFactory()) return f(std::move(state));
  return std::make_shared<VideoEditsHosting>();
}

void VideoEditsHosting::install(Factory factory) { installedFactory() = std::move(factory); }

}  // namespace mirvok
