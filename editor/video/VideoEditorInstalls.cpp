/*
 * Plugs the video editor into the opener slot of the home code: once installed, an editor can be
 * built and readied there without naming VideoEditHostVC.
 */
#include "editor/video/VideoEditorInstalls.h"

#include "editor/video/VideoEditHostVC.h"
#include "home/VideoEditorOpening.h"

namespace mirvok {
namespace {

class VideoEditorOpener final : public VideoEditorOpening {
 public:
  std::shared_ptr<ui::ViewController> makeVideoEditor(const std::shared_ptr<MirvokVideo>& video,
                                                      const std::filesystem::path& url,
                                                      const std::optional<ci::Image>& firstFrame) override {
    return VideoEditHostVC::make(video, fnd::URL::fileURL(url), firstFrame);
  }
  // The edits catalog is readied first, so the EDITS tab opens with its rows.
  void prepare(ui::ViewController& editor, std::function<void()> then) override {
    // An editor that is not a VideoEditHostVC has no catalog to ready, so then runs at once; only
    // one of the two paths takes the callback.
    if (auto* host = dynamic_cast<VideoEditHostVC*>(&editor)) return host->prepareEditsCatalog(std::move(then));
    then();
  }
};

}  // namespace

void installVideoEditor() { VideoEditorOpening::install(std::make_shared<VideoEditorOpener>()); }

}  // namespace mirvok
