#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Model/PresetParams.h"
#include "catalog/PhotoEditsHost.h"
#include "catalog/SavedEditsStoring.h"
#include "export/ExportHosts.h"
#include "home/HomeHandoffs.h"
#include "home/SharedEditPresenting.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/ViewController.h"
#include "ui/MirvokButton.h"
#include "ui/ZLLabel.h"

namespace mirvok {

class KivEditor;

// The sheet a shared link opens: the linked edit previewed on the sample picture, its name (a
// tap renames it), whether the user already has it, and a button that saves it as the user's
// own photo or video edit with the source "link". The "Main" scene "SharedEditVC"; presenters
// set `parameters` and their own reference before it loads.
class SharedEditVC : public ui::ViewController, public SharedEditHandoff {
 public:
  static std::shared_ptr<SharedEditVC> make();
  static void registerScene();
  static constexpr const char* kIdentifier = "SharedEditVC";

  std::shared_ptr<ui::View> mainView;
  std::weak_ptr<ZButtonCTA> presetBtn;
  std::weak_ptr<ui::View> cardView;
  std::weak_ptr<ui::ImageView> cardImage;
  std::weak_ptr<ZLabelHeader5> cardName;
  std::weak_ptr<ZLabelSubHeader> theEditLabel;
  std::weak_ptr<ExportHomeScreen> parentVC;
  std::weak_ptr<PhotoEditorExporting> parentEditVC;
  std::weak_ptr<SharedEditVideoEditor> parentVideoHostVC;
  // An opener's stand-in for itself, kept while the sheet lives.
  std::shared_ptr<PhotoEditorExporting> retainedParent;
  SharedEditParameters parameters;
  // From the gallery: the linked edit only, as the gallery holds no editor.
  void configureSharedEdit(std::weak_ptr<HomeVC> parent,
                           const SharedEditParameters& linked) override;
  std::string presetName = "NO NAME";
  std::shared_ptr<KivEditor> editor;
  std::optional<PresetParams> videoParams;

  // "mt" is exactly "v".
  bool isVideoEdit() const;
  // Whether saving goes through the save-to-collection sheet: the new edits tab of the link's
  // media is on ("newEditsTab" for video, "newPhotoEditsTab" for photo; on when unset).
  bool savesToCollection() const;
  // The host the save-to-collection sheet previews saved edits with; made on first use.
  const std::shared_ptr<LinkEditsHost>& linkHost();
  std::string introText() const;
  void presentRenameAlert();
  // Applies a name typed in the rename alert: trimmed; nothing for an empty one.
  void rename(const std::string& typed);
  void checkSavedEdits();
  void renderPreview();
  void saveEdit();
  // The save-to-collection sheet for the link edit, once the saved edits' thumbnails are drawn
  // (or a short wait passed); only a save there ends this sheet.
  void saveToCollection();
  // Stores the link edit under `name` with the source "link"; none when the store refused it.
  std::optional<cd::ManagedObjectID> makeLinkPreset(bool isVideo, const std::string& name);

  void closeTap();
  void presetTap() { saveEdit(); }
  void renameEditTap() { presentRenameAlert(); }

 protected:
  SharedEditVC() = default;
  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

 private:
  std::weak_ptr<ui::Button> closeButton_;
  std::shared_ptr<LinkEditsHost> linkHost_;
  void checkSavedVideoEdits();
  void showSavedState(bool alreadySaved);
  void savePhotoEdit();
  void saveVideoPreset();
  void showSaveFailed();
  void collectionSaveFinished(const SaveSheetResult& result);
  PresetParams linkVideoEdit() const;
};

// A video edit the user has is the link's when the edit model calls them equivalent and their
// video-only values match too.
bool isSameVideoEdit(const PresetParams& saved, const PresetParams& link);

}  // namespace mirvok
