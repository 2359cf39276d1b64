/*
 * Holds four process-wide slots: the menu actions, the video editor opening, the photo album and
 * the quick edits. One mutex guards them all; install() replaces a slot and installed() returns a
 * shared pointer, so a caller's object lives on even if another is installed meanwhile. Only the
 * menu actions have a default; the other slots can be null, and callers must check.
 */
#include <mutex>

#include "home/HomeBatchServices.h"
#include "home/HomeMenuActions.h"
#include "home/HomeVC.h"
#include "home/VideoEditorOpening.h"

namespace mirvok {
namespace {

// The gallery's own actions on its selection.
class GalleryMenuActions final : public HomeMenuActions {
 public:
  void openQuickEdits(HomeVC& home) override { home.openQuickEditsForSelection(); }
  void copyEdit(HomeVC& home) override { home.copyEditOfSelection(); }
  void pasteEdit(HomeVC& home) override { home.pasteEditOntoSelection(); }
  void exportSelection(HomeVC& home) override { home.exportButtonTap(); }
  void duplicateSelected(HomeVC& home) override { home.duplicateSelection(); }
  void confirmDeleteSelected(HomeVC& home) override { home.confirmDeleteSelection(); }
  void shareEditLink(HomeVC& home) override { home.presentShareLink(); }
};

std::mutex installMutex;
std::shared_ptr<HomeMenuActions> menuActions;
std::shared_ptr<VideoEditorOpening> videoEditor;
std::shared_ptr<HomePhotoAlbum> photoAlbum;
std::shared_ptr<HomeQuickEdits> quickEdits;

}  // namespace

std::shared_ptr<HomeMenuActions> HomeMenuActions::installed() {
  std::lock_guard lock(installMutex);
  // Made on first use, and again after install(nullptr), so callers don't get null here. Check and
  // creation share one lock, so two threads can't each make their own.
  if (!menuActions) menuActions = std::make_shared<GalleryMenuActions>();
  return menuActions;
}

void HomeMenuActions::install(std::shared_ptr<HomeMenuActions> actions) {
  std::lock_guard lock(installMutex);
  // The previous object may be destroyed here with the mutex held, so its destructor must not call
  // back into these functions.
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

std::shared_ptr<HomePhotoAlbum> HomePhotoAlbum::installed() {
  std::lock_guard lock(installMutex);
  return photoAlbum;
}

void HomePhotoAlbum::install(std::shared_ptr<HomePhotoAlbum> album) {
  std::lock_guard lock(installMutex);
  photoAlbum = std::move(album);
}

std::shared_ptr<HomeQuickEdits> HomeQuickEdits::installed() {
  std::lock_guard lock(installMutex);
  return quickEdits;
}

void HomeQuickEdits::install(std::shared_ptr<HomeQuickEdits> edits) {
  std::lock_guard lock(installMutex);
  quickEdits = std::move(edits);
}

}  // namespace mirvok
