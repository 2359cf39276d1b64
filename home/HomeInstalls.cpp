#include <mutex>

#include "home/HomeMenuActions.h"
#include "home/VideoEditorOpening.h"
#include "platform/foundation/Logger.h"

namespace mirvok {
namespace {

// Logs each tap until the batch actions are installed.
class UnavailableMenuActions final : public HomeMenuActions {
 public:
  void openQuickEdits(HomeVC&) override { unavailable("Quick edits"); }
  void copyEdit(HomeVC&) override { unavailable("Copy edit"); }
  void pasteEdit(HomeVC&) override { unavailable("Paste edit"); }
  void exportSelection(HomeVC&) override { unavailable("Export"); }
  void duplicateSelected(HomeVC&) override { unavailable("Duplicate"); }
  void confirmDeleteSelected(HomeVC&) override { unavailable("Delete"); }
  void shareEditLink(HomeVC&) override { unavailable("Share Edit"); }

 private:
  static void unavailable(const char* action) {
    fnd::print(std::string(action) + " is not available yet.");
  }
};

std::mutex installMutex;
std::shared_ptr<HomeMenuActions> menuActions;
std::shared_ptr<VideoEditorOpening> videoEditor;

}  // namespace

std::shared_ptr<HomeMenuActions> HomeMenuActions::installed() {
  std::lock_guard lock(installMutex);
  if (!menuActions) menuActions = std::make_shared<UnavailableMenuActions>();
  return menuActions;
}

void HomeMenuActions::install(std::shared_ptr<HomeMenuActions> actions) {
  std::lock_guard lock(installMutex);
  menuActions = std::move(actions);
}

std::shared_ptr<VideoEditorOpening> VideoEditorOpening::installed() {
  std::lock_guard lock(installMutex);
  return videoEditor;
}

void VideoEditorOpening::install(std::shared_ptr<VideoEditorOpening> opening) {
  std::lock_guard lock(installMutex);
  videoEditor = std::move(opening);
}

}  // namespace mirvok
