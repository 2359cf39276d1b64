#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/ExportHosts.h"
#include "export/SaveEditRowModel.h"
#include "platform/graphics/PropertyValue.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Switch.h"
#include "platform/uikit/ViewController.h"
#include "ui/MirvokButton.h"
#include "ui/ZLLabel.h"

namespace mirvok {

class CustomPhotoAlbum;
class KivEditor;

// The export sheet of the photo editor: export to the photo library, share to Instagram
// Stories, save the edit as a preset, and one call to action that runs the export. The "Main"
// scene "SaveVC"; the editor sets `parentVC` before presenting it, the camera `cameraPhotos`.
class SaveVC : public ui::ViewController {
 public:
  static std::shared_ptr<SaveVC> make();
  static void registerScene();
  static constexpr const char* kIdentifier = "SaveVC";
  static constexpr int64_t kLowStorageBytes = 999'999'999;
  static constexpr const char* kExportDescription = "Edited with Mirvok app";

  std::shared_ptr<ui::View> mainView;
  std::weak_ptr<ZLabelSubHeader> tagLabel;
  std::weak_ptr<ZLabelHeader4> cameraRollLabel;
  std::weak_ptr<ZLabelSubHeader> cameraRollSubLabel;
  std::weak_ptr<ZLabelHeader4> storyLabel;
  std::weak_ptr<ZLabelHeader4> presetLabel;
  std::weak_ptr<ZLabelSubHeader> presetNameLabel;
  std::weak_ptr<ui::Switch> cameraRollSwitch;
  std::weak_ptr<ui::Switch> storySwitch;
  std::weak_ptr<ui::Switch> presetSwitch;
  std::weak_ptr<ZButtonLink> renameBtn;
  bool didApplySwitchStyleOnce = false;
  std::weak_ptr<ZButtonCTA> ctaButton;
  std::weak_ptr<ui::ActivityIndicatorView> exportLoader;
  std::weak_ptr<PhotoEditorExporting> parentVC;
  // An opener's stand-in for itself, kept while the sheet lives.
  std::shared_ptr<PhotoEditorExporting> retainedParent;
  bool storyOn = true;
  // The camera's photos, in order: when set, the sheet exports these (the first to Stories)
  // and offers no preset.
  std::vector<std::shared_ptr<const ui::Image>> cameraPhotos;
  // Each camera photo's metadata (its capture time), by index; a photo past the end has none.
  std::vector<cg::PropertyDictionary> cameraPhotoMetadata;
  std::string presetName;
  // Free bytes on the device; the volume of the app's home unless set.
  std::function<std::optional<int64_t>()> freeSpace;
  // The album writer; the shared one unless set.
  std::shared_ptr<CustomPhotoAlbum> album;
  // The save-edit row's model, when the saved-edits subsystem gives one; the preset switch
  // makes way for it.
  std::shared_ptr<SaveEditRowModel> saveEditModel;
  std::weak_ptr<ui::ImageView> saveEditChevron;
  std::weak_ptr<ui::Button> saveEditRowButton;

  void updateCTATitle();
  void applySwitchStyle();
  void switchChanged(ui::Switch& which);
  void renamePresetTap();
  void setupSaveEditRow();
  void refreshSaveEditRow();
  void saveEditRowTap();
  void ctaButtonTap();
  // From the call to action until the export has finished.
  bool isExporting() const { return exporting_; }
  // While the picture to export renders on a worker.
  bool isRenderingPicture() const { return renderingPicture_; }
  // Waits for the export renders still running on workers (their results are dropped when
  // no sheet is left to take them).
  static void waitForRendersInFlight();
  // "Out of storage" or "Couldn't save", whose OK runs `then`.
  void showSaveError(const fnd::Error* error, std::function<void()> then);

 protected:
  SaveVC() = default;
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void viewDidDisappear(bool animated) override;

 private:
  void releaseEditsHostForExport(const std::shared_ptr<PhotoEditorExporting>& screen);
  void recordAppliedEdit(const std::shared_ptr<PhotoEditorExporting>& screen, const KivEditor& editor);
  // `picture` is the full-resolution render the edit's save made, when it made one.
  void runExport(const std::shared_ptr<PhotoEditorExporting>& screen,
                 std::shared_ptr<const ui::Image> picture);
  void renderPictureForExport(const std::shared_ptr<PhotoEditorExporting>& screen,
                              const KivEditor& editor);
  void exportPicture(const std::shared_ptr<PhotoEditorExporting>& screen,
                     std::shared_ptr<const ui::Image> picture);
  // The edit was not saved: the run ends here with the editor's alert, the sheet ready again.
  void editSaveFailed();
  void runCameraExport();
  void saveCameraPhoto(size_t index);
  void exportToPhotos(bool granted, const std::shared_ptr<PhotoEditorExporting>& screen,
                      std::shared_ptr<const ui::Image> image);
  void photoSaveFinished(bool success, std::shared_ptr<const fnd::Error> error,
                         const std::shared_ptr<PhotoEditorExporting>& screen);
  // Shares to Stories when asked, then ends the export.
  void finishExport(bool success, const std::shared_ptr<PhotoEditorExporting>& screen);
  // The sheet ready again, then dismissed; `toStories` when Stories was asked for.
  void endExport(bool success, bool toStories);
  void openAppSettings(const std::shared_ptr<PhotoEditorExporting>& screen);

  bool exporting_ = false;
  bool renderingPicture_ = false;
  // The picture being exported, also what Stories gets.
  std::shared_ptr<const ui::Image> exportedPicture_;
};

}  // namespace mirvok
