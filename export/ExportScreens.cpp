#include "export/ExportScreens.h"

#include "editor/photo/EditVC.h"
#include "export/CustomPhotoAlbum.h"
#include "export/SaveVC.h"
#include "export/ShareEditVC.h"
#include "export/SharedEditVC.h"
#include "export/ShortLinkService.h"
#include "home/HomeBatchServices.h"
#include "platform/foundation/DispatchQueue.h"
#include "render/photo/KivEditor.h"

namespace mirvok {
namespace {

// The editor's edits row chosen and shown, with its menu reloaded.
void showEditsMenu(EditVC& editor, bool scrollToStart) {
  editor.setSelectedMenu(EditVC::kivs);
  editor.showKivsPanel();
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
    showEditsMenu(*e, true);
    e->showFeedbackPopup(feedback);
  }
  void showEditsPanel() override {
    if (const auto e = editor_.lock()) showEditsMenu(*e, false);
  }
  std::shared_ptr<EditsHost> exportEditsHost() const override {
    const auto e = editor_.lock();
    return e && e->photoEditsHost ? e->photoEditsHost->editsHost() : nullptr;
  }
  bool isExportEditorShown() const override {
    const auto e = editor_.lock();
    return e && e->presentingViewController() && !e->isBeingDismissed();
  }

 private:
  std::weak_ptr<EditVC> editor_;
};

// The album writer as the gallery's export uses it; the writer finds or makes the album as it
// saves, one save at a time.
class GalleryPhotoAlbum final : public HomePhotoAlbum {
 public:
  void prepareAlbum(std::function<void()> ready) override {
    fnd::DispatchQueue::main()->async(std::move(ready));
  }
  void save(std::shared_ptr<const ui::Image> image, std::optional<cg::PropertyDictionary> metadata,
            const std::string& description,
            std::function<void(bool, ErrorRef)> completion) override {
    CustomPhotoAlbum::shared()->save(std::move(image), std::move(metadata), description,
                                     std::move(completion));
  }
};

}  // namespace

void registerExportScreens() {
  auto linkOf = [](EditVC& editor) {
    return std::make_shared<EditorExporting>(
        std::static_pointer_cast<EditVC>(editor.shared_from_this()));
  };
  PhotoExportPresenting::install({
      .save = [linkOf](EditVC& editor) -> PhotoExportPresenting::Sheet {
        auto sheet = std::dynamic_pointer_cast<SaveVC>(
            ui::Storyboard::instantiate("Main", SaveVC::kIdentifier));
        if (!sheet) return nullptr;
        auto link = linkOf(editor);
        sheet->parentVC = link;
        sheet->retainedParent = link;
        return sheet;
      },
      .share = [linkOf](EditVC& editor,
                        const std::string& presetName) -> PhotoExportPresenting::Sheet {
        auto sheet = std::dynamic_pointer_cast<ShareEditVC>(
            ui::Storyboard::instantiate("Main", ShareEditVC::kIdentifier));
        if (!sheet || !editor.kivEditor) return nullptr;
        auto link = linkOf(editor);
        sheet->parentVC = link;
        sheet->retainedParent = link;
        sheet->edits = editor.kivEditor->appliedEdits();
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
            auto* save = dynamic_cast<SaveVC*>(&shown);
            return save && save->isExporting();
          },
  });
  ShortLinkResolving::install(ShortLinkService::make());
  ShareEditVC::registerScene();
  SharedEditVC::registerScene();
  SaveVC::registerScene();
  HomePhotoAlbum::install(std::make_shared<GalleryPhotoAlbum>());
}

void presentExportSheet(ui::ViewController& presenter, std::weak_ptr<PhotoEditorExporting> editor) {
  auto sheet =
      std::dynamic_pointer_cast<SaveVC>(ui::Storyboard::instantiate("Main", SaveVC::kIdentifier));
  if (!sheet) return;
  sheet->parentVC = std::move(editor);
  presenter.present(sheet, true);
}

void presentShareSheet(ui::ViewController& presenter, std::weak_ptr<PhotoEditorExporting> editor,
                       const std::string& presetName) {
  auto sheet = std::dynamic_pointer_cast<ShareEditVC>(
      ui::Storyboard::instantiate("Main", ShareEditVC::kIdentifier));
  if (!sheet) return;
  if (auto open = editor.lock())
    if (auto kivEditor = open->exportEditor()) sheet->edits = kivEditor->appliedEdits();
  sheet->parentVC = std::move(editor);
  if (!presetName.empty()) sheet->presetName = presetName;
  presenter.present(sheet, true);
}

void presentSharedEditSheet(ui::ViewController& presenter, const SharedEditParameters& parameters,
                            std::weak_ptr<ExportHomeScreen> home,
                            std::weak_ptr<PhotoEditorExporting> editor) {
  auto sheet = std::dynamic_pointer_cast<SharedEditVC>(
      ui::Storyboard::instantiate("Main", SharedEditVC::kIdentifier));
  if (!sheet) return;
  sheet->parameters = parameters;
  sheet->parentVC = std::move(home);
  sheet->parentEditVC = std::move(editor);
  presenter.present(sheet, true);
}

}  // namespace mirvok
