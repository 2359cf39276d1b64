/*
 * Connects the export sheets to the rest of the app. registerExportScreens installs the link
 * service and the album writer and registers the three scenes. Each present function then makes
 * its sheet from the storyboard, fills in its fields and presents it; if no sheet of the expected
 * type comes back, it returns without presenting anything.
 */
#include "export/ExportScreens.h"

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

// The album writer as the gallery's export uses it; the writer finds or makes the album as it
// saves, one save at a time.
class GalleryPhotoAlbum final : public HomePhotoAlbum {
 public:
  void prepareAlbum(std::function<void()> ready) override {
    // There is nothing to prepare, yet ready is queued rather than called, so it doesn't run
    // inside the caller's own call.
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
  // Set before presenting, so the sheet has its editor from the start.
  sheet->parentVC = std::move(editor);
  presenter.present(sheet, true);
}

void presentShareSheet(ui::ViewController& presenter, std::weak_ptr<PhotoEditorExporting> editor,
                       const std::string& presetName) {
  auto sheet = std::dynamic_pointer_cast<ShareEditVC>(
      ui::Storyboard::instantiate("Main", ShareEditVC::kIdentifier));
  if (!sheet) return;
  // The editor must be locked before the move below, which leaves the weak pointer empty; the
  // other way round, the sheet would get no edits.
  if (auto open = editor.lock())
    if (auto kivEditor = open->exportEditor()) sheet->edits = kivEditor->appliedEdits();
  sheet->parentVC = std::move(editor);
  // An empty name means no preset and leaves the sheet's own value alone.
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
  // Both hosts are passed on as weak pointers, so these arguments don't keep a closed screen
  // alive.
  sheet->parentVC = std::move(home);
  sheet->parentEditVC = std::move(editor);
  presenter.present(sheet, true);
}

}  // namespace mirvok
