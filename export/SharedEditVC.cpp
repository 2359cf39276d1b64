/*
 * Shows an edit that came in as link parameters, drawn on a card, and saves it under a name that
 * can be changed there. Loading takes the name from the parameters, draws the card and then looks
 * for a saved edit of that name; the order matters because the photo comparison reads the editor
 * that the drawing step builds. Saving goes through the collection's sheet or straight to the
 * preset store, by a user default, and both ways create the preset in makeLinkPreset(). After a
 * save the screen closes and tells the photo editor, video editor or home it was opened from.
 */
#include "export/SharedEditVC.h"

#include <algorithm>
#include <cctype>

#include "Model/KivPreset.h"
#include "Model/KivPresetCore.h"
#include "Model/MirvokVideoPreset.h"
#include "Model/MirvokVideoPresetCore.h"
#include "Model/UserDefaultsFlags.h"
#include "analytics/LAnalytics.h"
#include "catalog/EditsThumbnailCache.h"
#include "export/GalleryExportHome.h"
#include "export/LinkParameters.h"
#include "export/ShareCard.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "platform/uikit/TextField.h"
#include "render/photo/KivEditor.h"
#include "render/photo/KivEditorPresets.h"
#include "render/photo/LAdjustments.h"
#include "ui/UIKitHelpers.h"

namespace mirvok {
namespace {

// Side of the square the card is rendered for while its image view has no size yet.
constexpr double kFallbackPreview = 320;

// Goes through unsigned char because std::tolower is undefined for negative values, which the
// bytes of UTF-8 text can be. It works byte by byte, so letters of more than one byte are not
// matched across case.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The search from the back stops at `begin`, so text of nothing but spaces gives an empty string
// instead of running past the front. "  My look " becomes "My look".
std::string trimmed(const std::string& text) {
  const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
  auto begin = std::find_if_not(text.begin(), text.end(), isSpace);
  auto end = std::find_if_not(text.rbegin(), std::string::const_reverse_iterator(begin), isSpace);
  return std::string(begin, end.base());
}

// The first saved edit whose name matches, ignoring case, in the store's order.
template <class Record>
std::shared_ptr<Record> sameName(const std::vector<std::shared_ptr<Record>>& saved,
                                 const std::string& name) {
  const std::string wanted = lower(name);
  for (const auto& record : saved) {
    // A record without a name is passed over, so it does not match an empty name either.
    const auto recordName = record->presetName();
    if (recordName && lower(*recordName) == wanted) return record;
  }
  return nullptr;
}

}  // namespace

// Adds the video fields to what isEquivalent() compares, each with plain == and no tolerance. A
// new video field has to be added here as well: edits that differ in that field alone would
// otherwise count as the same, and the save button would be disabled.
bool isSameVideoEdit(const PresetParams& saved, const PresetParams& link) {
  return saved.isEquivalent(link) && saved.frameRateStep == link.frameRateStep &&
         saved.exposurePulseIntensity == link.exposurePulseIntensity &&
         saved.videoArchiveID == link.videoArchiveID &&
         saved.videoArchiveIntensity == link.videoArchiveIntensity &&
         saved.videoDistortionID == link.videoDistortionID &&
         saved.videoDistortionIntensity == link.videoDistortionIntensity &&
         saved.videoDisplayID == link.videoDisplayID &&
         saved.videoDisplayIntensity == link.videoDisplayIntensity &&
         saved.videoFrameID == link.videoFrameID && saved.videoEdgeInset == link.videoEdgeInset &&
         saved.videoChromaticID == link.videoChromaticID;
}

std::shared_ptr<SharedEditVC> SharedEditVC::make() {
  auto vc = std::shared_ptr<SharedEditVC>(new SharedEditVC());
  vc->storyboardIdentifier = kIdentifier;
  // Set before the sheet controller is asked for, since that controller belongs to the sheet
  // style.
  vc->modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
  if (auto* sheet = vc->sheetPresentationController())
    sheet->detents = {ui::Detent::height("sharedEdit", 520)};
  return vc;
}

void SharedEditVC::registerScene() {
  ui::Storyboard::registerScene("Main", kIdentifier, [] { return make(); });
}

// Call this before the view loads, because viewDidLoad() reads the name and the edit from
// `parameters`. When no home can be had from `parent`, `parentVC` keeps its earlier value.
void SharedEditVC::configureSharedEdit(std::weak_ptr<HomeVC> parent,
                                       const SharedEditParameters& linked) {
  parameters = linked;
  if (auto home = galleryExportHome(parent.lock())) parentVC = home;
}

// A link without "mt", or with another value than "v", counts as a photo edit.
bool SharedEditVC::isVideoEdit() const {
  const auto it = parameters.find("mt");
  return it != parameters.end() && it->second == "v";
}

// Photo and video edits have a default of their own, so one can save to the collection while the
// other saves directly.
bool SharedEditVC::savesToCollection() const {
  return userDefaultsBool(isVideoEdit() ? "newEditsTab" : "newPhotoEditsTab", true);
}

// Made at the first call and then kept, with the media type fixed at that moment, so the
// parameters must be in place before it.
const std::shared_ptr<LinkEditsHost>& SharedEditVC::linkHost() {
  if (!linkHost_)
    linkHost_ = LinkEditsHost::make(isVideoEdit() ? EditMedia::video : EditMedia::photo,
                                    shareCardPicture());
  return linkHost_;
}

// The text ends in a zero-width space, which does not show but does count when the string is
// compared.
std::string SharedEditVC::introText() const {
  return upperCased(std::string("An edit made with Mirvok  — yours to use\non your own ") +
                    (isVideoEdit() ? "videos" : "photos") + ".\u200B");
}

void SharedEditVC::loadView() {
  ShareCardScene scene("sharedEdit", "sharedEditStatus", "sharedEditSave");
  // The parts are bound by position, so their order here must follow the order of the fields in
  // ShareCardScene.
  auto& [root, card, image, name, text, button, close] = scene;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The handlers hold the screen weakly: the screen owns its views and the views own the handlers,
  // so a strong pointer would keep all of them alive. The cast is sound because the pointer was
  // taken from this very object.
  const auto self = [weak] { return std::static_pointer_cast<SharedEditVC>(weak.lock()); };
  button->addAction(ui::controlEvent::touchUpInside, [self](ui::Control&) {
    if (auto vc = self()) vc->presetTap();
  });
  close->addAction(ui::controlEvent::touchUpInside, [self](ui::Control&) {
    if (auto vc = self()) vc->closeTap();
  });
  name->addGestureRecognizer(ui::TapGestureRecognizer::make([self](ui::GestureRecognizer&) {
    if (auto vc = self()) vc->renameEditTap();
  }));
  mainView = root;
  cardView = card;
  cardImage = image;
  cardName = name;
  theEditLabel = text;
  presetBtn = button;
  closeButton_ = close;
  setView(root);
}

void SharedEditVC::viewDidLayoutSubviews() {
  // The pointers from lock() last until the end of the call, so the raw pointers stay valid
  // throughout it. A view that is gone is passed as null.
  layoutShareCardScene(*view(), cardView.lock().get(), cardImage.lock().get(),
                       cardName.lock().get(), theEditLabel.lock().get(), 48, presetBtn.lock().get(),
                       closeButton_.lock().get());
}

void SharedEditVC::viewDidLoad() {
  if (auto label = theEditLabel.lock()) {
    if (auto font = ui::Font::named("Geist-Light", 12)) label->setFont(*font);
    label->setText(introText());
  }
  // Stays when the link has no name; "presetname" is preferred over "prn" when both are there.
  presetName = "NO NAME";
  if (!parameters.empty()) {
    auto it = parameters.find("presetname");
    if (it == parameters.end()) it = parameters.find("prn");
    if (it != parameters.end()) {
      presetName = it->second;
      // A plus stands for a space in a form-encoded query, so "MY+LOOK" is shown as "MY LOOK".
      std::replace(presetName.begin(), presetName.end(), '+', ' ');
    }
  }
  if (auto name = cardName.lock()) {
    name->setText(presetName);
    name->setTextColor(ui::Color::black());
    name->setUserInteractionEnabled(true);
  }
  // Must come before checkSavedEdits(), which skips the photo comparison as long as there is no
  // editor.
  renderPreview();
  checkSavedEdits();
  // The thumbnails of the saved edits are queued now, ahead of the tap on the save button, and
  // just when saving leads to the collection's sheet.
  if (savesToCollection()) {
    const auto& host = linkHost();
    host->savedThumbnails().queue(host->savedPresets(), host);
  }
}

// Builds a new editor on the sample picture and leaves it in `editor`, where the photo comparison
// and the photo save pick it up.
void SharedEditVC::renderPreview() {
  auto image = cardImage.lock();
  cg::Size size = image ? image->bounds().size : cg::Size{0, 0};
  if (size.width <= 1 || size.height <= 1) size = cg::Size{kFallbackPreview, kFallbackPreview};
  editor = KivEditor::make(shareCardPicture(), size);
  if (isVideoEdit()) {
    videoParams = PresetParams::fromLinkParameters(parameters);
    // A failure to apply the edit is logged and goes no further, so the card still gets a picture
    // from what the editor holds.
    try {
      editor->apply(*videoParams);
    } catch (const fnd::Error& e) {
      fnd::print("Shared edit preview: " + e.localizedDescription());
    }
    // Done after apply() so that a scale brought in by the edit does not remain on the card.
    if (editor->adjustments) editor->adjustments->scale = 1;
  } else {
    applyLinkParameters(*editor, parameters);
  }
  if (image) image->setImage(editor->renderFullResolutionImage(true));
}

// Uses the values parsed for the preview and parses the link anew when there has been no preview,
// so the comparison and the save work from the same edit.
PresetParams SharedEditVC::linkVideoEdit() const {
  return videoParams ? *videoParams : PresetParams::fromLinkParameters(parameters);
}

// First puts the text, the button and the name back to the unsaved state, since showSavedState()
// does not undo an earlier result. After a rename from a taken name to a free one there is no
// match, and this reset is what clears the warning.
void SharedEditVC::checkSavedEdits() {
  if (auto label = theEditLabel.lock()) label->setText(introText());
  if (auto button = presetBtn.lock()) {
    button->setTitle(upperCased(isVideoEdit() ? "Save Video Edit" : "Save Photo Edit"));
    button->setEnabled(true);
    button->setAlpha(1.0);
  }
  if (auto name = cardName.lock()) name->setUserInteractionEnabled(true);
  if (isVideoEdit()) return checkSavedVideoEdits();
  if (!editor) return;
  const auto match = sameName(KivPresetCore::fetchAllPresets(), presetName);
  if (!match) return;
  // Values are compared with the record of the same name, so an equal edit saved under another
  // name is not reported.
  showSavedState(PresetParams::fromKivPreset(*match).isEquivalent(presetParams(*editor)));
}

void SharedEditVC::checkSavedVideoEdits() {
  const auto match = sameName(MirvokVideoPresetCore::fetchAllPresets(), presetName);
  if (!match) return;
  // Works from the link's parameters and not from the editor, so it needs no preview.
  showSavedState(isSameVideoEdit(PresetParams::fromVideoPreset(*match), linkVideoEdit()));
}

// Expects the reset in checkSavedEdits() to have run: the second case changes texts only and
// relies on the button being enabled. In the first case the name is locked along with the button,
// which leaves closing the screen.
void SharedEditVC::showSavedState(bool alreadySaved) {
  auto label = theEditLabel.lock();
  auto button = presetBtn.lock();
  if (alreadySaved) {
    if (label) label->setText(upperCased("You already have this edit saved."));
    if (button) {
      button->setTitle(upperCased("Already Saved"));
      button->setEnabled(false);
      button->setAlpha(0.5);
    }
    if (auto name = cardName.lock()) name->setUserInteractionEnabled(false);
    return;
  }
  if (label)
    label->setText(upperCased("You have an edit with the same name\nbut the edits are different."));
  if (button) button->setTitle(upperCased("Save anyway"));
}

void SharedEditVC::presentRenameAlert() {
  auto alert =
      ui::AlertController::make("Edit name", std::nullopt, ui::AlertController::Style::alert);
  const std::string current = presetName;
  alert->addTextField([current](ui::TextField& field) { field.setText(current); });
  alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel));
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The alert owns its action and the action owns this handler, so a strong pointer to the alert
  // would keep it alive for good.
  std::weak_ptr<ui::AlertController> weakAlert = alert;
  alert->addAction(ui::AlertAction::make(
      "Save", ui::AlertAction::Style::defaultStyle, [weak, weakAlert](ui::AlertAction&) {
        auto self = std::static_pointer_cast<SharedEditVC>(weak.lock());
        auto shown = weakAlert.lock();
        if (self && shown && !shown->textFields().empty())
          self->rename(shown->textFields().front()->text());
      }));
  alert->tintColor = ui::Color::named("ColorText");
  applyAppTint(*alert, nullptr);
  present(alert, true);
}

// A blank name is ignored and the old one stays; letter case is kept as typed. The new name may
// match another saved edit or none, so the check runs again.
void SharedEditVC::rename(const std::string& typed) {
  const std::string name = trimmed(typed);
  if (name.empty()) return;
  presetName = name;
  if (auto label = cardName.lock()) label->setText(presetName);
  checkSavedEdits();
}

void SharedEditVC::closeTap() { dismiss(true); }

// The collection setting is asked first and applies to both media; the media type decides between
// the two direct saves.
void SharedEditVC::saveEdit() {
  if (savesToCollection())
    saveToCollection();
  else if (isVideoEdit())
    saveVideoPreset();
  else
    savePhotoEdit();
}

// Creates the preset for both the collection's sheet and the direct saves. A video edit is stored
// from the link's values, a photo edit from the editor, so a photo without an editor gives
// nullopt. The event is logged after a successful save, so failures are not counted.
std::optional<cd::ManagedObjectID> SharedEditVC::makeLinkPreset(bool isVideo,
                                                                const std::string& name) {
  if (isVideo) {
    auto saved = MirvokVideoPresetCore::savePreset(linkVideoEdit(), name, "link");
    if (saved) LAnalytics::shared()->logEvent("mirvokLink_saveVideoPreset");
    return saved;
  }
  if (!editor) return std::nullopt;
  auto saved = savePreset(*editor, name, "link");
  if (saved) LAnalytics::shared()->logEvent("mirvokLink_savePreset");
  return saved;
}

void SharedEditVC::saveToCollection() {
  const bool isVideo = isVideoEdit();
  SaveEditRequest request;
  request.name = presetName;
  request.media = isVideo ? EditMedia::video : EditMedia::photo;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  const auto self = [weak] { return std::static_pointer_cast<SharedEditVC>(weak.lock()); };
  // Handed over for the save sheet to call, so no preset exists yet when this method returns. The
  // name and media type are copied at this point, and a screen that is gone by then gives nullopt.
  request.create = [self, isVideo, name = presetName]() -> std::optional<cd::ManagedObjectID> {
    auto vc = self();
    return vc ? vc->makeLinkPreset(isVideo, name) : std::nullopt;
  };
  presentSaveSheetWhenDrawn(linkHost(), SavedEditsStoring::installed(), std::move(request),
                            [self](const SaveSheetResult& result) {
                              if (auto vc = self()) vc->collectionSaveFinished(result);
                            });
}

void SharedEditVC::collectionSaveFinished(const SaveSheetResult& result) {
  // Any other result leaves this screen open, so the edit can still be saved.
  if (result.kind != SaveSheetResult::Kind::saved) return;
  // The editor's stand-in lives as long as this sheet; the completion keeps it.
  if (auto editorScreen = parentEditVC.lock()) {
    dismiss(true, [editorScreen] { editorScreen->showEditsPanel(); });
    return;
  }
  if (auto videoEditor = parentVideoHostVC.lock()) {
    dismiss(true, [videoEditor] { videoEditor->showEditsTab(); });
    return;
  }
  // Reached when neither editor is there to take the result.
  if (auto home = parentVC.lock()) home->updateActionMenu();
  dismiss(true);
}

void SharedEditVC::savePhotoEdit() {
  // On failure the screen stays open under the alert, so the person can try again.
  if (!makeLinkPreset(false, presetName)) return showSaveFailed();
  if (auto editorScreen = parentEditVC.lock()) {
    // The list is told to reload and scroll, and the message is shown, after the dismissal has
    // finished. The handler holds the editor strongly because the member is a weak pointer.
    dismiss(true, [editorScreen] {
      fnd::NotificationCenter::defaultCenter().post(
          fnd::Notification{"loadPresetCV", nullptr, {{"scrollTo", std::string("Link Edits")}}});
      editorScreen->showSavedLinkEdit("Edit saved");
    });
    return;
  }
  if (auto home = parentVC.lock()) {
    home->updateActionMenu();
    home->showPopup("Edit saved", 1.2);
  }
  dismiss(true);
}

void SharedEditVC::saveVideoPreset() {
  // As with photos, nothing is dismissed unless a preset was made.
  if (!makeLinkPreset(true, presetName)) return showSaveFailed();
  if (auto videoEditor = parentVideoHostVC.lock()) {
    dismiss(true, [videoEditor] { videoEditor->didSaveLinkEdit(); });
    return;
  }
  // Posted when there is no video editor to call; with one, didSaveLinkEdit() is called instead.
  fnd::NotificationCenter::defaultCenter().post(fnd::Notification{"loadVideoPresetCV"});
  if (auto home = parentVC.lock()) {
    home->updateActionMenu();
    home->showPopup("Edit saved", 1.2);
  }
  dismiss(true);
}

// Presented over this screen without closing it, which keeps the link's edit and the chosen name.
void SharedEditVC::showSaveFailed() {
  auto alert =
      ui::AlertController::make("Couldn't save", "The edit could not be saved. Please try again.",
                                ui::AlertController::Style::alert);
  alert->addAction(ui::AlertAction::make("OK"));
  alert->tintColor = ui::Color::named("ColorText");
  applyAppTint(*alert, nullptr);
  present(alert, true);
}

}  // namespace mirvok
