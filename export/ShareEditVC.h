#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/PresetParams.h"
#include "export/ExportHosts.h"
#include "home/HomeHandoffs.h"
#include "platform/foundation/Error.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/ViewController.h"
#include "render/photo/StackEdits.h"
#include "ui/MirvokButton.h"
#include "ui/ZLLabel.h"

namespace mirvok {

class KivEditor;
class KivImage;
class ShortLinkService;

// The sheet that turns an edit into a link: a card with the edit rendered on the sample picture
// and its name (renamed from the card), and a button that builds the long link, shortens it,
// copies it and opens the share sheet. The "Main" scene "ShareEditVC". Presenters set one
// source before it loads: `videoParams`, `sourceKivImage`, `presetParams`, or `parentVC` with
// `edits`; and `presetName` when they know one.
class ShareEditVC : public ui::ViewController,
                    public ShareLinkHandoff {
 public:
  static std::shared_ptr<ShareEditVC> make();
  static void registerScene();
  static constexpr const char* kIdentifier = "ShareEditVC";

  std::shared_ptr<ui::View> mainView;
  std::weak_ptr<ui::View> cardView;
  std::weak_ptr<ui::ImageView> cardImageView;
  std::weak_ptr<ZLabelHeader5> cardNameLabel;
  std::weak_ptr<ZLabelSubHeader> descLabel;
  std::weak_ptr<ZButtonCTA> createLinkButton;
  std::weak_ptr<PhotoEditorExporting> parentVC;
  // An opener's stand-in for itself, kept while the sheet lives.
  std::shared_ptr<PhotoEditorExporting> retainedParent;
  std::vector<StackEdits> edits;
  std::string presetName = "NO NAME";
  std::shared_ptr<KivEditor> editor;
  std::shared_ptr<KivImage> sourceKivImage;
  std::optional<PresetParams> presetParams;
  std::optional<PresetParams> videoParams;
  // Where short links are made; the shared document database's service unless set.
  std::shared_ptr<ShortLinkService> shortLinks;

  // The gallery's sources.
  void shareStoredPhoto(std::shared_ptr<KivImage> photo) override { sourceKivImage = std::move(photo); }
  void shareVideoEdit(const PresetParams& params, const std::string& name) override;
  // A saved or the open edit handed over by the photo editor; an empty name keeps "NO NAME".
  void configurePresetShare(const std::string& name, const PresetParams& params) override;

  void presentRenameAlert();
  // Applies a name from the rename alert: upper-cased, possibly empty.
  void rename(const std::optional<std::string>& typed);
  void renderCard();
  // The long link of the edit.
  std::string buildShareLink() const;
  void createShortLink(const std::string& longURL);

  void closeTap() { dismiss(true); }
  void createLinkTap() { createShortLink(buildShareLink()); }

 protected:
  ShareEditVC() = default;
  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

 private:
  std::weak_ptr<ui::Button> closeButton_;
  void finishShortLink(const std::optional<std::string>& code,
                       const std::optional<fnd::Error>& error, const std::string& longURL);
};

}  // namespace mirvok
