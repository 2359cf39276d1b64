/*
 * Shows an edit on a sample picture with a name that can be changed, and turns the two into a link
 * to share. renderCard() takes the edit from the first source that is set and leaves `editor` and
 * `edits` behind; buildShareLink() encodes these with the current name, so a rename needs no new
 * render. The source has to be in place before the view loads, because that is when the card is
 * rendered. createShortLink() asks the service for a code, and finishShortLink() shares the short
 * link or, without a code, the long one.
 */
#include "export/ShareEditVC.h"

#include <algorithm>
#include <cctype>

#include "Model/ShareLinkCodec.h"
#include "analytics/LAnalytics.h"
#include "export/PhotoLinkQuery.h"
#include "export/ShareCard.h"
#include "export/ShortLinkService.h"
#include "platform/foundation/Logger.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/DesktopDialogs.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "platform/uikit/TextField.h"
#include "render/photo/KivEditor.h"
#include "render/photo/KivEditorPresets.h"
#include "render/photo/LAdjustments.h"
#include "ui/UIKitHelpers.h"
#include "video/VideoLitePresetRenderer.h"

namespace mirvok {
namespace {

constexpr double kFallbackCard = 320;
constexpr const char* kCreateTitle = "CREATE MIRVOK LINK";

}  // namespace

void ShareEditVC::configurePresetShare(const std::string& name, const PresetParams& params) {
  // An empty name keeps the one already set. The name is taken as given here, while
  // shareVideoEdit() and rename() put theirs in upper case.
  if (!name.empty()) presetName = name;
  presetParams = params;
}

std::shared_ptr<ShareEditVC> ShareEditVC::make() {
  auto vc = std::shared_ptr<ShareEditVC>(new ShareEditVC());
  vc->storyboardIdentifier = kIdentifier;
  vc->modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
  if (auto* sheet = vc->sheetPresentationController())
    sheet->detents = {ui::Detent::height("shareEdit", 520)};
  return vc;
}

void ShareEditVC::registerScene() {
  ui::Storyboard::registerScene("Main", kIdentifier, [] { return make(); });
}

void ShareEditVC::loadView() {
  ShareCardScene scene("shareEdit", "shareEditDescription", "shareEditCreateLink");
  scene.button->setTitle(std::string(kCreateTitle));
  // Binds by position, so the names must follow the order of the fields in ShareCardScene.
  // Swapping two fields of the same type, such as root and card, would still compile.
  auto& [root, card, image, name, text, button, close] = scene;
  // The controller holds the views and the views hold these handlers, so a strong pointer here
  // would keep the controller alive for good.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  const auto self = [weak] { return std::static_pointer_cast<ShareEditVC>(weak.lock()); };
  button->addAction(ui::controlEvent::touchUpInside, [self](ui::Control&) {
    if (auto vc = self()) vc->createLinkTap();
  });
  close->addAction(ui::controlEvent::touchUpInside, [self](ui::Control&) {
    if (auto vc = self()) vc->closeTap();
  });
  name->addGestureRecognizer(ui::TapGestureRecognizer::make([self](ui::GestureRecognizer&) {
    if (auto vc = self()) vc->presentRenameAlert();
  }));
  mainView = root;
  // These members are weak and are locked at each use. The views live on through the root, which
  // setView() hands to the controller before the scene goes out of scope.
  cardView = card;
  cardImageView = image;
  cardNameLabel = name;
  descLabel = text;
  createLinkButton = button;
  closeButton_ = close;
  setView(root);
}

void ShareEditVC::viewDidLayoutSubviews() {
  // The temporary pointers from lock() live until the whole call ends, so the raw pointers stay
  // valid during the layout. A view that is gone arrives as null and is skipped.
  layoutShareCardScene(*view(), cardView.lock().get(), cardImageView.lock().get(),
                       cardNameLabel.lock().get(), descLabel.lock().get(), 32,
                       createLinkButton.lock().get(), closeButton_.lock().get());
}

void ShareEditVC::viewDidLoad() {
  if (auto desc = descLabel.lock()) {
    if (auto font = ui::Font::named("Geist-Light", 12)) desc->setFont(*font);
    desc->setText(upperCased("Create a link to share your edit"));
    if (auto muted = ui::Color::named("ColorMuted")) desc->setTextColor(*muted);
  }
  if (auto name = cardNameLabel.lock()) {
    name->setText(presetName);
    name->setTextColor(ui::Color::black());
  }
  // Comes last, once the labels are set, and also prepares the state the link is built from.
  renderCard();
}

void ShareEditVC::renderCard() {
  auto image = cardImageView.lock();
  cg::Size size = image ? image->bounds().size : cg::Size{0, 0};
  // Before the first layout the image view has no size yet: 0 by 0 becomes 320 by 320.
  if (size.width <= 1 || size.height <= 1) size = cg::Size{kFallbackCard, kFallbackCard};
  editor = KivEditor::make(shareCardPicture(), size);
  const auto applyEdit = [&](const PresetParams& params) {
    // An edit that can't be applied is logged and the card still appears, with whatever the editor
    // holds at that point.
    try {
      editor->apply(params);
    } catch (const fnd::Error& e) {
      fnd::print("Share card: " + e.localizedDescription());
    }
    editor->adjustments->scale = 1;
    edits = editor->appliedEdits();
  };
  // The order decides when several sources are set: video parameters, then a stored picture, then
  // given parameters, then the parent's open editor.
  if (videoParams) {
    applyEdit(*videoParams);
  } else if (sourceKivImage) {
    // Opened only to read the edit out of the stored picture; the card applies that edit to the
    // sample picture instead.
    const auto stored = KivEditor::make(sourceKivImage, true, true, size);
    applyEdit(mirvok::presetParams(*stored));
    editor->textLayers = stored->textLayers;
    // The older single text is taken over only when there are no layers. Its fields must all be
    // copied before the migration call, which works from them.
    if (editor->textLayers.empty()) {
      editor->textOverlay = stored->textOverlay;
      editor->textSize = stored->textSize;
      editor->textColorPreset = stored->textColorPreset;
      editor->textStyle = stored->textStyle;
      editor->textPosition = stored->textPosition;
      editor->migrateLegacyTextOverlay();
    }
  } else if (presetParams) {
    applyEdit(*presetParams);
  } else if (auto parent = parentVC.lock()) {
    if (const auto open = parent->exportEditor()) {
      // A copy: the open editor's own values, preview scale included, stay as they are.
      if (open->adjustments) editor->adjustments = std::make_shared<LAdjustments>(*open->adjustments);
      // The copied adjustments still refer to the open editor's picture, which is not the one on
      // the card.
      editor->adjustments->inputImage = nullptr;
      editor->adjustments->scale = 1;
      editor->selectedFilter = open->selectedFilter;
      editor->filterIntensity = open->filterIntensity;
      editor->textLayers = open->textLayers;
    }
  }
  // The branch that copies from the parent does not go through applyEdit(), nor does the case
  // without a source, so the list is filled here.
  if (edits.empty()) edits = editor->appliedEdits();
  // Placed after `editor` and `edits` are set, so a link can be built even without an image view.
  if (!image) return;
  // A video edit shows what the video chain draws, effects the photo render lacks included.
  auto picture = videoParams ? renderPresetImage(*videoParams, *shareCardPicture()) : nullptr;
  image->setImage(picture ? picture : editor->renderFullResolutionImage(true));
}

std::string ShareEditVC::buildShareLink() const {
  if (videoParams) return longShareLink(videoParams->linkQuery(presetName));
  // Without an editor the link is made from an empty query.
  return longShareLink(editor ? photoLinkQuery(edits, *editor, presetName) : std::string());
}

void ShareEditVC::presentRenameAlert() {
  auto alert = ui::AlertController::make("Edit name", std::nullopt, ui::AlertController::Style::alert);
  const std::string current = presetName;
  alert->addTextField([current](ui::TextField& field) {
    field.setText(current);
    field.autocapitalizationType = ui::TextAutocapitalizationType::allCharacters;
    field.setClearButtonMode(ui::TextFieldViewMode::whileEditing);
  });
  alert->addAction(ui::AlertAction::make("Cancel"));
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The alert owns the action and the action owns this handler, so a strong pointer to the alert
  // would form a cycle.
  std::weak_ptr<ui::AlertController> weakAlert = alert;
  alert->addAction(ui::AlertAction::make("Save", ui::AlertAction::Style::defaultStyle,
                                         [weak, weakAlert](ui::AlertAction&) {
    auto self = std::static_pointer_cast<ShareEditVC>(weak.lock());
    auto shown = weakAlert.lock();
    if (!self || !shown) return;
    std::optional<std::string> typed;
    // Without a text field `typed` stays unset, which rename() turns into "NO NAME". A field left
    // empty is a set value and gives an empty name.
    if (!shown->textFields().empty()) typed = shown->textFields().front()->text();
    self->rename(typed);
  }));
  alert->tintColor = ui::Color::named("ColorText");
  applyAppTint(*alert, nullptr);
  present(alert, true);
}

void ShareEditVC::shareVideoEdit(const PresetParams& params, const std::string& name) {
  // Only stores the values; the label and the card pick them up when the view loads.
  videoParams = params;
  presetName = upperCased(name);
}

void ShareEditVC::rename(const std::optional<std::string>& typed) {
  presetName = upperCased(typed.value_or("NO NAME"));
  if (auto label = cardNameLabel.lock()) label->setText(presetName);
}

void ShareEditVC::createShortLink(const std::string& longURL) {
  const std::string query = linkQueryOf(longURL);
  if (auto button = createLinkButton.lock()) {
    // Keeps a second tap from starting another request while this one runs; finishShortLink()
    // enables the button again.
    button->setEnabled(false);
    button->setTitle(std::string("CREATING LINK..."));
  }
  // A service set beforehand is kept; otherwise one is made at the first use and reused.
  if (!shortLinks) shortLinks = ShortLinkService::make();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The long URL travels with the callback, so the fallback shares the same edit that was sent
  // even if the name has changed since.
  shortLinks->create(query, presetName, [weak, longURL](auto code, auto error) {
    if (auto self = std::static_pointer_cast<ShareEditVC>(weak.lock()))
      self->finishShortLink(code, error, longURL);
  });
}

void ShareEditVC::finishShortLink(const std::optional<std::string>& code,
                                  const std::optional<fnd::Error>& error,
                                  const std::string& longURL) {
  // Done first and for both outcomes, so a failed request can be tried again.
  if (auto button = createLinkButton.lock()) {
    button->setEnabled(true);
    button->setTitle(std::string(kCreateTitle));
  }
  std::string shared = longURL;
  if (code) {
    shared = shortShareLink(*code);
  } else {
    fnd::print("Short link error, falling back to long URL: " +
               (error ? error->localizedDescription() : std::string("unknown error")));
  }
  // Copied before the share sheet opens, so the link is on the pasteboard even if that sheet is
  // cancelled.
  ui::Pasteboard::general().setString(shared);
  auto sheet = ui::ActivityViewController::make({shared});
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  sheet->completionWithItemsHandler = [weak](std::optional<std::string>, bool completed) {
    // Cancelling leaves this sheet open. Only a completed share is logged and closes it.
    if (!completed) return;
    LAnalytics::shared()->logEvent("mirvokLinkShared");
    if (auto self = weak.lock()) self->dismiss(true);
  };
  present(sheet, true);
}

}  // namespace mirvok
