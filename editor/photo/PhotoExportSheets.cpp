/*
 * Gives the photo editor its export sheets by registering functions that build them and one that
 * tells whether a sheet is busy. Each builder makes a controller from the storyboard, checks its
 * class, and hands it a link through which the sheet reaches the editor. The link holds the editor
 * weakly and looks it up on each call, so a sheet that outlives the editor gets null, false or no
 * action.
 */
#include "editor/photo/PhotoExportSheets.h"

#include <memory>
#include <string>

#include "editor/photo/EditVC.h"
#include "editor/photo/EditorNeighbours.h"
#include "export/ExportHosts.h"
#include "export/SaveVC.h"
#include "export/ShareEditVC.h"
#include "export/SharedEditVC.h"
#include "platform/uikit/ViewController.h"
#include "render/photo/KivEditor.h"

namespace mirvok {
namespace {

// The editor's edits row chosen and shown, with its menu reloaded.
void showEditsMenu(EditVC& editor, bool scrollToStart) {
  editor.setSelectedMenu(EditVC::kivs);
  editor.showKivsPanel();
  // The collection view may be gone; the panel has then still been chosen and shown, and only the
  // reload and scrolling are left out.
  const auto menu = editor.menuCollectionView.lock();
  if (!menu) return;
  menu->reloadData();
  if (scrollToStart)
    menu->scrollToItem({0, 0}, ui::CollectionView::ScrollPosition::centeredHorizontally, true);
}

// The photo editor screen as the export sheet sees it.
class EditorExporting final : public PhotoEditorExporting {
 public:
  explicit EditorExporting(std::weak_ptr<EditVC> editor) : editor_(std::move(editor)) {}
  std::shared_ptr<KivEditor> exportEditor() const override {
    // The locked pointer keeps the editor alive until the call returns.
    const auto e = editor_.lock();
    return e ? e->kivEditor : nullptr;
  }
  std::shared_ptr<KivImage> exportImageItem() const override {
    const auto e = editor_.lock();
    return e ? e->kivImageItem : nullptr;
  }
  void showSavedLinkEdit(const std::string& feedback) override {
    const auto e = editor_.lock();
    if (!e) return;
    // After a saved link the row goes back to its start, whereas showEditsPanel leaves the scroll
    // position alone. The row is shown before the feedback popup.
    showEditsMenu(*e, true);
    e->showFeedbackPopup(feedback);
  }
  void showEditsPanel() override {
    if (const auto e = editor_.lock()) showEditsMenu(*e, false);
  }
  std::shared_ptr<EditsHost> exportEditsHost() const override {
    const auto e = editor_.lock();
    // Null also comes back when the editor is there but has no edits host of its own.
    return e && e->photoEditsHost ? e->photoEditsHost->editsHost() : nullptr;
  }
  bool isExportEditorShown() const override {
    const auto e = editor_.lock();
    // An editor that is on its way out counts as not shown, even while it still has a presenting
    // controller.
    return e && e->presentingViewController() && !e->isBeingDismissed();
  }

 private:
  std::weak_ptr<EditVC> editor_;
};

}  // namespace

void installPhotoExportSheets() {
  // The editor must already be owned by a shared pointer, as shared_from_this requires. The cast
  // is sound because the argument is an EditVC.
  auto linkOf = [](EditVC& editor) {
    return std::make_shared<EditorExporting>(
        std::static_pointer_cast<EditVC>(editor.shared_from_this()));
  };
  PhotoExportPresenting::install({
      .save = [linkOf](EditVC& editor) -> PhotoExportPresenting::Sheet {
        auto sheet = std::dynamic_pointer_cast<SaveVC>(
            ui::Storyboard::instantiate("Main", SaveVC::kIdentifier));
        // A controller of another class fails the cast, and the caller gets a null sheet.
        if (!sheet) return nullptr;
        auto link = linkOf(editor);
        // Both fields receive the same link. Keeping it alive does not keep the editor alive,
        // because the link's own pointer is weak.
        sheet->parentVC = link;
        sheet->retainedParent = link;
        return sheet;
      },
      .share = [linkOf](EditVC& editor,
                        const std::string& presetName) -> PhotoExportPresenting::Sheet {
        auto sheet = std::dynamic_pointer_cast<ShareEditVC>(
            ui::Storyboard::instantiate("Main", ShareEditVC::kIdentifier));
        // Sharing needs more than the other sheets: the applied edits are read from the editor's
        // kivEditor, so without one there is no sheet.
        if (!sheet || !editor.kivEditor) return nullptr;
        auto link = linkOf(editor);
        sheet->parentVC = link;
        sheet->retainedParent = link;
        sheet->edits = editor.kivEditor->appliedEdits();
        // An empty name leaves whatever preset name the sheet started with.
        if (!presetName.empty()) sheet->presetName = presetName;
        return sheet;
      },
      .sharedEdit = [linkOf](EditVC& editor, const SharedEditParameters& parameters)
          -> PhotoExportPresenting::Sheet {
        auto sheet = std::dynamic_pointer_cast<SharedEditVC>(
            ui::Storyboard::instantiate("Main", SharedEditVC::kIdentifier));
        if (!sheet) return nullptr;
        auto link = linkOf(editor);
        sheet->parentEditVC = link;
        sheet->retainedParent = link;
        sheet->parameters = parameters;
        return sheet;
      },
      .busy =
          [](ui::ViewController& shown) {
            // Only a save sheet that is exporting counts as busy; for another controller the cast
            // gives null and the answer is false.
            auto* save = dynamic_cast<SaveVC*>(&shown);
            return save && save->isExporting();
          },
  });
}

}  // namespace mirvok
