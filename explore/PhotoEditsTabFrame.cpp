/*
 * Joins the photo editor to the EDITS tab in both directions. The editor's events, such as a menu
 * change or its first appearance, become state on the shared host, which the embedded tab view
 * reads. Requests from the host come back through this object and go on to the editor, which is
 * held weakly, so they need an answer for when it is gone.
 */
#include "explore/PhotoEditsTabFrame.h"

#include "editor/photo/EditVC.h"
#include "explore/EditsTabView.h"
#include "platform/swiftui/SwiftUI.h"
#include "render/photo/KivEditor.h"

namespace mirvok {

// Built in two steps because the host needs a weak pointer to a frame that a shared_ptr already
// owns. The host must exist before embed, which hands it to the tab's view.
std::shared_ptr<PhotoEditsTabFrame> PhotoEditsTabFrame::make(EditVC& editor) {
  auto frame = std::shared_ptr<PhotoEditsTabFrame>(new PhotoEditsTabFrame(editor));
  frame->host_ = PhotoEditsHost::make(std::weak_ptr<PhotoEditing>(frame));
  frame->embed(editor);
  return frame;
}

PhotoEditsTabFrame::PhotoEditsTabFrame(EditVC& editor)
    : editor_(std::static_pointer_cast<EditVC>(editor.shared_from_this())) {}

void PhotoEditsTabFrame::embed(EditVC& editor) {
  auto panel = editor.editsTabView.lock();
  // Without a panel no tab is built and tab_ stays null, while the host remains usable.
  if (!panel) return;
  tab_ = sui::HostingController::make(EditsTabView{host_, false});
  tab_->setSafeAreaRegions(0);
  // UIKit's containment order: add the child, add its view, then tell it that the move is done.
  editor.addChild(tab_);
  tab_->view()->setBackgroundColor(ui::Color::named("ColorBackground"));
  tab_->view()->setFrame(panel->bounds());
  tab_->view()->setAutoresizingMask(ui::autoresizing::flexibleWidth |
                                    ui::autoresizing::flexibleHeight);
  panel->addSubview(tab_->view());
  tab_->didMoveToParent(&editor);
}

void PhotoEditsTabFrame::selectedMenuDidChange(int64_t menu) {
  // Menu changes before the editor has appeared are dropped; editorDidAppear sets the first
  // visibility. Later ones write only when the value differs.
  if (host_->editorHasAppeared && host_->isEditsTabVisible() != (menu == EditVC::kivs))
    host_->isEditsTabVisible = menu == EditVC::kivs;
}

void PhotoEditsTabFrame::editorDidAppear(bool editsTabVisible) {
  host_->editorHasAppeared = true;
  host_->isEditsTabVisible = editsTabVisible;
  // Captured before the thumbnails are requested, since they start from this preview.
  host_->captureBasePreview();
  host_->requestTabThumbnails(std::nullopt, true, false);
}

// A counter rather than a flag, so that each repeated tap is a new value.
void PhotoEditsTabFrame::reselectTab() { host_->tabReselectToken = host_->tabReselectToken() + 1; }

std::optional<std::string> PhotoEditsTabFrame::appliedCatalogEditName() const {
  const auto edit = host_->appliedCatalogEdit();
  if (!edit) return std::nullopt;
  return edit->name;
}

void PhotoEditsTabFrame::captureBasePreview() { host_->captureBasePreview(); }

std::shared_ptr<KivEditor> PhotoEditsTabFrame::kivEditor() const {
  auto e = editor_.lock();
  return e ? e->kivEditor : nullptr;
}

std::shared_ptr<KivImage> PhotoEditsTabFrame::kivImage() const {
  auto e = editor_.lock();
  return e ? e->kivImageItem : nullptr;
}

void PhotoEditsTabFrame::applyLightweightPreset(const LightweightPreset& preset,
                                                std::function<void(bool)> completion) {
  // With the editor gone the completion still runs, with false, so the caller isn't left waiting.
  if (auto e = editor_.lock())
    e->applyLightweightPreset(preset, std::move(completion));
  else
    completion(false);
}

void PhotoEditsTabFrame::showEditsPanel() {
  if (auto e = editor_.lock()) e->showKivsPanel();
}

void PhotoEditsTabFrame::removeAllEdits() {
  if (auto e = editor_.lock()) e->removeAllEdits();
}

void installExplore() {
  PhotoEditsHosting::installFactory(
      [](EditVC& editor) -> std::shared_ptr<PhotoEditsHosting> {
        return PhotoEditsTabFrame::make(editor);
      });
}

}  // namespace mirvok
