#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/coreimage/Image.h"
#include "platform/uikit/ViewController.h"

namespace mirvok {

class MirvokVideo;

// Makes the video editor for one gallery video, its playable source and first frame. The video
// editor installs it; until then opening a video logs that the editor is not available.
class VideoEditorOpening {
 public:
  virtual ~VideoEditorOpening() = default;
  virtual std::shared_ptr<ui::ViewController> makeVideoEditor(
      const std::shared_ptr<MirvokVideo>& video, const std::filesystem::path& url,
      const std::optional<ci::Image>& firstFrame) = 0;
  // Readies the editor made above before the gallery presents it; `then` presents it.
  virtual void prepare(ui::ViewController& editor, std::function<void()> then) {
    (void)editor;
    then();
  }

  // The installed opener, or null.
  static std::shared_ptr<VideoEditorOpening> installed();
  static void install(std::shared_ptr<VideoEditorOpening> opening);
};

}  // namespace mirvok
