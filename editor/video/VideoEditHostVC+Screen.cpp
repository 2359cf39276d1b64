/*
 * Builds the editor's SwiftUI screen, wires its callbacks to the host and embeds it as a child
 * controller filling the host's view. The screen shares the state, screen model and thumbnail
 * caches with the host, so both see the same changes without copying. The look strip's tiles
 * follow once the first video frame arrives.
 */
#include "editor/video/VideoEditHostVC.h"

#include "editor/video/VideoEditView.h"
#include "editor/video/VideoEditsHosting.h"
#include "Model/UserDefaultsFlags.h"
#include "platform/swiftui/HostingController.h"
#include "render/video/FilterHolder.h"
#include "render/video/VideoEditState.h"
#include "settings/ToolDetailsVC.h"
#include "video/VideoFilterThumbnailCache.h"

namespace mirvok {

void VideoEditHostVC::installEditorScreen() {
  // Filled before the view is built, and read again below when the tiles are generated.
  state_->collections = VideoEditScreenRules::Favorites::shared().sections();
  auto weak = weakSelf();
  // Turns a member function without arguments into a callback that does nothing once the host is
  // gone. Actions with arguments need their own lambda.
  auto call = [weak](void (VideoEditHostVC::*action)()) {
    return [weak, action] {
      if (auto s = weak.lock()) ((*s).*action)();
    };
  };
  VideoEditView screen;
  screen.state = state_;
  screen.screen = screen_;
  screen.thumbnails = thumbnailCache_;
  screen.presetThumbnails = presetThumbnailCache_;
  screen.useNewEditsTab = userDefaultsBool("newEditsTab", true);
  screen.editsHost = editsHost();
  screen.onClose = call(&VideoEditHostVC::presentCloseConfirmation);
  screen.onSave = call(&VideoEditHostVC::presentSaveSheet);
  screen.onStack = call(&VideoEditHostVC::presentStackSheet);
  screen.onLongPressBegan = [weak] {
    if (auto s = weak.lock()) s->setShowOriginal(true);
  };
  screen.onLongPressEnded = [weak] {
    if (auto s = weak.lock()) s->setShowOriginal(false);
  };
  screen.onSeek = [weak](double t) {
    if (auto s = weak.lock()) s->seek(t);
  };
  screen.onPreviewTap = call(&VideoEditHostVC::handlePreviewTap);
  screen.onControlsInteraction = call(&VideoEditHostVC::showControlsTemporarily);
  screen.onOpenToolDetails = [weak](const std::string& slug) {
    if (auto s = weak.lock()) s->openToolDetails(slug);
  };
  screen.bottomSafeAreaInset = view()->safeAreaInsets().bottom;

  screenHost_ = sui::HostingController::make(screen);
  screenHost_->setSafeAreaRegions(0);
  // UIKit expects this order: add the child, add its view, then tell it that it has moved to its
  // parent.
  addChild(screenHost_);
  screenHost_->view()->setFrame(view()->bounds());
  screenHost_->view()->setAutoresizingMask(ui::autoresizing::flexibleWidth |
                                           ui::autoresizing::flexibleHeight);
  view()->addSubview(screenHost_->view());
  screenHost_->didMoveToParent(this);

  // The look strip's tiles are rendered from the first frame unless the gallery brought them.
  observers_.push_back(screen_->firstFrame.publisher().sink([weak](const std::optional<ci::Image>& frame) {
    auto s = weak.lock();
    // Only the first usable frame fills an empty strip; later frames leave the tiles alone.
    if (!s || !frame || !s->thumbnailCache_->thumbnails().empty()) return;
    // Ready-made tiles are taken over as they are, which saves rendering each look again.
    if (s->prewarmedFilterThumbnails_) {
      s->thumbnailCache_->thumbnails = *s->prewarmedFilterThumbnails_;
      return;
    }
    // The selection is asked for when the generator wants it, so a look picked in the meantime is
    // respected. "NO FILTER" stands in once the host has gone.
    s->thumbnailCache_->generate(s->state_->collections(), *frame, [weak] {
      auto host = weak.lock();
      return host ? host->state_->selectedFilterId() : std::string("NO FILTER");
    });
  }));
}

void VideoEditHostVC::openToolDetails(const std::string& slug) {
  auto page = ToolDetailsVC::make();
  page->tool = slug;
  present(page, true);
}

}  // namespace mirvok
