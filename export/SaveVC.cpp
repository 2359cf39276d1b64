/*
 * Builds the export sheet in code and runs its export as a chain of main-queue steps, with
 * full-resolution rendering on a worker. From the editor, ctaButtonTap saves the edit first when
 * the picture has a gallery record, then runExport stores the optional preset, gets a picture and
 * passes it through the photo permission check to the album writer. Camera photos skip the edit
 * and preset steps and are written one by one. Once an export is under way, its outcomes go
 * through finishExport, which handles Stories, and endExport, which dismisses the sheet; a failed
 * edit save instead returns the sheet to its idle state. The running export shares exporting_,
 * isModalInPresentation and exportedPicture_, and the numbering of presets and exports is kept in
 * the user defaults.
 */
#include "export/SaveVC.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "Model/KivImage.h"
#include "analytics/LAnalytics.h"
#include "catalog/EditsHost.h"
#include "catalog/EditsThumbnailCache.h"
#include "catalog/RecentEditsStore.h"
#include "export/CustomPhotoAlbum.h"
#include "export/EditSaveAlert.h"
#include "export/LExportMetadataDiag.h"
#include "export/ShareCard.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/services/AppEvents.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/TextField.h"
#include "render/photo/KivEditor.h"
#include "render/photo/KivEditorPresets.h"
#include "ui/UIKitHelpers.h"

namespace mirvok {
namespace {

// Layout measures in points. The compact values replace the normal ones only when the sheet is too
// short, and compact layout also drops kTagGap altogether.
constexpr double kMargin = 30;
constexpr double kTop = 24, kCompactTop = 12;
constexpr double kTagHeight = 44, kTagGap = 16;
constexpr double kRowHeight = 64, kCompactRowHeight = 52;
constexpr double kButtonHeight = 52, kButtonGap = 8;
constexpr double kSwitchWidth = 51;
constexpr double kChevronSize = 17;
constexpr const char* kTagLine = "Show your work to inspire others\ntag @mirvok.app or #mirvokapp";
// The system settings page of the app.
constexpr const char* kOpenSettingsURL = "app-settings:";
constexpr const char* kStorageWarning =
    "LESS THAN 1 GB OF STORAGE LEFT\nEXPORT MAY FAIL OR CRASH. FREE UP SPACE FIRST";

std::shared_ptr<fnd::UserDefaults> defaults() { return fnd::UserDefaults::standard(); }

// The export renders running on workers.
const std::shared_ptr<fnd::DispatchGroup>& exportRenders() {
  // One group shared by all sheets, created on first use and kept for the life of the process, so
  // a render can still be waited for after its sheet has gone.
  static const auto group = fnd::DispatchGroup::make();
  return group;
}

// Callers pass the stored counter plus one: with 4 stored, the name offered is "MIRVOK#5".
// runExport compares against this same function's result to tell a default name from a chosen one,
// so the format must stay in one place.
std::string defaultPresetName(int64_t counter) { return "MIRVOK#" + std::to_string(counter); }

// Accepts null so callers can pass an expired weak label directly. A colour name that doesn't
// resolve leaves the label's colour as it was.
void setColour(ui::Label* label, const char* name) {
  if (!label) return;
  if (auto colour = ui::Color::named(name)) label->setTextColor(*colour);
}

}  // namespace

std::shared_ptr<SaveVC> SaveVC::make() {
  // The constructor is protected, so std::make_shared can't reach it and the object is created
  // with new inside this member.
  auto vc = std::shared_ptr<SaveVC>(new SaveVC());
  vc->storyboardIdentifier = kIdentifier;
  vc->modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
  // Asked for after the page sheet style is set, since UIKit offers a sheet controller only for
  // sheet styles. Without one the detent is skipped.
  if (auto* sheet = vc->sheetPresentationController())
    sheet->detents = {ui::Detent::height("save", 440)};
  return vc;
}

void SaveVC::registerScene() {
  ui::Storyboard::registerScene("Main", kIdentifier, [] { return make(); });
}

// Creates the views without frames or most texts: viewDidLoad fills in the content and
// viewDidLayoutSubviews places everything. The root view owns the subviews, while the label and
// control fields are weak, so a view that isn't added to the root would vanish when this method
// returns.
void SaveVC::loadView() {
  auto root = ui::View::make();
  root->setBackgroundColor(ui::Color::named("ColorBackground"));
  auto tag = ZLLabel::make<ZLabelSubHeader>();
  tag->setNumberOfLines(0);
  tag->setTextAlignment(ui::TextAlignment::center);
  tag->setAccessibilityIdentifier("saveTag");
  auto rollTitle = ZLLabel::make<ZLabelHeader4>();
  rollTitle->setAccessibilityIdentifier("saveCameraRollTitle");
  auto rollSub = ZLLabel::make<ZLabelSubHeader>();
  rollSub->setAccessibilityIdentifier("saveCameraRollSubtitle");
  auto storyTitle = ZLLabel::make<ZLabelHeader4>();
  storyTitle->setAccessibilityIdentifier("saveStoryTitle");
  auto presetTitle = ZLLabel::make<ZLabelHeader4>();
  presetTitle->setAccessibilityIdentifier("savePresetTitle");
  auto presetNameText = ZLLabel::make<ZLabelSubHeader>();
  presetNameText->setAccessibilityIdentifier("savePresetName");
  // Only this switch starts on, so an untouched sheet exports to the photo library, shares nothing
  // to Stories and stores no preset.
  auto roll = ui::Switch::make();
  roll->setOn(true);
  roll->setAccessibilityIdentifier("saveCameraRollSwitch");
  auto story = ui::Switch::make();
  story->setAccessibilityIdentifier("saveStorySwitch");
  auto preset = ui::Switch::make();
  preset->setAccessibilityIdentifier("savePresetSwitch");
  auto rename = MirvokButton::make<ZButtonLink>();
  rename->setTitle(std::string("Rename"));
  rename->setAccessibilityIdentifier("saveRename");
  auto cta = MirvokButton::make<ZButtonCTA>();
  cta->setAccessibilityIdentifier("saveCTA");
  auto loader = ui::ActivityIndicatorView::make();
  loader->setHidden(true);
  loader->setAccessibilityIdentifier("saveLoader");
  // awakeFromNib is called by hand because these views are built in code, and UIKit calls it only
  // for objects loaded from a nib. The order here is also the stacking order: Rename comes after
  // the preset subtitle, whose frame it overlaps, and the loader comes after the button it spins
  // over.
  for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
           tag, rollTitle, rollSub, storyTitle, presetTitle, presetNameText, roll, story, preset,
           rename, cta, loader}) {
    root->addSubview(v);
    v->awakeFromNib();
  }

  // Control actions hold the sheet weakly. The sheet owns its view, the view owns the controls and
  // the controls own these closures, so a strong capture would keep the whole chain alive.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  const auto self = [weak] { return std::static_pointer_cast<SaveVC>(weak.lock()); };
  for (const auto& s : {roll, story, preset})
    s->addAction(ui::controlEvent::valueChanged, [self](ui::Control& c) {
      if (auto vc = self()) vc->switchChanged(static_cast<ui::Switch&>(c));
    });
  rename->addAction(ui::controlEvent::touchUpInside, [self](ui::Control&) {
    if (auto vc = self()) vc->renamePresetTap();
  });
  cta->addAction(ui::controlEvent::touchUpInside, [self](ui::Control&) {
    if (auto vc = self()) vc->ctaButtonTap();
  });
  // The fields are filled before setView, so viewDidLoad and layout, which reach the controls only
  // through them, find them in place.
  mainView = root;
  tagLabel = tag;
  cameraRollLabel = rollTitle;
  cameraRollSubLabel = rollSub;
  storyLabel = storyTitle;
  presetLabel = presetTitle;
  presetNameLabel = presetNameText;
  cameraRollSwitch = roll;
  storySwitch = story;
  presetSwitch = preset;
  renameBtn = rename;
  ctaButton = cta;
  exportLoader = loader;
  setView(root);
}

// Places the rows from top to bottom with a running y, so hiding a title moves everything below it
// up. It works from the current bounds and hidden flags alone and can run any number of times.
void SaveVC::viewDidLayoutSubviews() {
  const cg::Rect b = view()->bounds();
  const double width = b.width() - 2 * kMargin;
  const double switchX = b.width() - kMargin - kSwitchWidth;
  const auto shown = [](const auto& title) {
    const auto label = title.lock();
    return label && !label->isHidden();
  };
  // A hidden row takes no room. A sheet too short for the rows at their full spacing (the
  // camera's) packs them tighter, so its call to action stays above the sheet's bottom edge.
  const int rows = 1 + shown(storyLabel) + shown(presetLabel);
  // With three rows the full height is 24 + 44 + 16 + 3 * 64 + 8 + 52 = 336. If the safe area is
  // 300 high the compact layout is used, which needs 12 + 44 + 3 * 52 + 8 + 52 = 272. A single row
  // needs 208 at full spacing.
  const double fullHeight =
      kTop + kTagHeight + kTagGap + rows * kRowHeight + kButtonGap + kButtonHeight;
  const bool compact = fullHeight > view()->safeAreaFrame().height();
  const double rowHeight = compact ? kCompactRowHeight : kRowHeight;
  double y = compact ? kCompactTop : kTop;
  if (auto tag = tagLabel.lock()) tag->setFrame(cg::Rect(kMargin, y, width, kTagHeight));
  y += kTagHeight + (compact ? 0 : kTagGap);
  // The title decides for the whole row: when it is missing or hidden, neither the subtitle nor
  // the switch is placed and y stays put. Hiding only the switch, as the save-edit row does, keeps
  // the row's space.
  const auto row = [&](ui::Label* title, ui::Label* subtitle, ui::Switch* toggle) {
    if (!title || title->isHidden()) return;
    title->setFrame(cg::Rect(kMargin, y, switchX - kMargin - 8, 28));
    if (subtitle) subtitle->setFrame(cg::Rect(kMargin, y + 28, switchX - kMargin - 8, 22));
    if (toggle) toggle->setFrame(cg::Rect(switchX, y + 10, kSwitchWidth, 31));
    y += rowHeight;
  };
  row(cameraRollLabel.lock().get(), cameraRollSubLabel.lock().get(), cameraRollSwitch.lock().get());
  row(storyLabel.lock().get(), nullptr, storySwitch.lock().get());
  // Kept before the row call moves y on, because Rename, the chevron and the row button are all
  // placed relative to the top of the preset row, while the call to action uses the y after it.
  const double presetY = y;
  row(presetLabel.lock().get(), presetNameLabel.lock().get(), presetSwitch.lock().get());
  if (auto rename = renameBtn.lock())
    rename->setFrame(cg::Rect(switchX - 90, presetY + 28, 80, 22));
  if (auto chevron = saveEditChevron.lock())
    chevron->setFrame(cg::Rect(b.width() - kMargin - kChevronSize,
                               presetY + (rowHeight - kChevronSize) / 2, kChevronSize,
                               kChevronSize));
  // The row's touch area reaches 19 points beyond it on both sides; controls above it win.
  if (auto rowButton = saveEditRowButton.lock())
    rowButton->setFrame(cg::Rect(0, presetY - 19, b.width(), rowHeight + 38));
  if (auto cta = ctaButton.lock())
    cta->setFrame(cg::Rect(kMargin, y + kButtonGap, width, kButtonHeight));
  if (auto loader = exportLoader.lock())
    loader->setCenter(cg::Point{b.width() / 2, y + kButtonGap + kButtonHeight / 2});
}

// Reads parentVC, cameraPhotos, storyOn, freeSpace and saveEditModel once, so an opener has to set
// them before the view loads; a later change to one of them doesn't redo this setup.
void SaveVC::viewDidLoad() {
  if (auto cta = ctaButton.lock()) {
    cta->setBackgroundColor(ui::Color::named("ColorNEON"));
    cta->setTitleColor(ui::Color::black());
    // Nothing can be exported without the editor behind the sheet or the camera's photos.
    const auto screen = parentVC.lock();
    cta->setEnabled((screen && screen->exportEditor()) || !cameraPhotos.empty());
  }
  if (auto tag = tagLabel.lock()) {
    if (auto font = ui::Font::named("Geist-Medium", 12)) tag->setFont(*font);
    // An unknown capacity shows the normal tag line, not the warning. The limit is inclusive:
    // 999,999,999 free bytes give the warning and 1,000,000,000 don't.
    const auto free = freeSpace ? freeSpace() : availableDiskCapacity();
    if (free && *free <= kLowStorageBytes) {
      tag->setText(kStorageWarning);
      setColour(tag.get(), "ColorWarning");
    } else {
      tag->setText(upperCased(kTagLine));
    }
  }
  if (auto rename = renameBtn.lock()) rename->setHidden(true);
  if (!cameraPhotos.empty()) {
    // Photos from the camera have no edit to keep as a preset.
    for (ui::View* v : std::initializer_list<ui::View*>{
             presetLabel.lock().get(), presetNameLabel.lock().get(), presetSwitch.lock().get()})
      if (v) v->setHidden(true);
  }
  if (auto l = cameraRollLabel.lock()) l->setText("Export to your photo library");
  if (auto l = cameraRollSubLabel.lock()) l->setText("Saves to your photo library folder");
  if (auto l = storyLabel.lock()) l->setText("Share on Instagram Stories");
  if (auto l = presetLabel.lock()) l->setText("Save in Edits");
  setColour(presetLabel.lock().get(), "ColorMuted");
  setColour(presetNameLabel.lock().get(), "ColorMuted");
  setColour(storyLabel.lock().get(), "ColorMuted");
  setColour(cameraRollSubLabel.lock().get(), "ColorMuted");
  // Only previews the next number. The stored counter moves in runExport, so opening and closing
  // the sheet uses up no number.
  presetName = defaultPresetName(defaults()->integer("presetCounter") + 1);
  if (auto l = presetNameLabel.lock()) l->setText(presetName);
  if (auto story = storySwitch.lock()) {
    story->setEnabled(storyOn);
    story->setHidden(!storyOn);
    if (auto l = storyLabel.lock()) l->setHidden(!storyOn);
  }
  // A model the opener supplied is kept. The camera flow creates none, as its preset row is
  // hidden, and the result of make may be null, in which case the plain preset switch stays.
  if (!saveEditModel && cameraPhotos.empty()) saveEditModel = SaveEditRowModel::make(parentVC);
  if (saveEditModel) setupSaveEditRow();
  updateCTATitle();
}

// Turns the preset row into a tappable row with a chevron. Needs saveEditModel to be set, and is
// called once from viewDidLoad; each call would add another chevron and row button.
void SaveVC::setupSaveEditRow() {
  if (auto preset = presetSwitch.lock()) {
    // Switched off as well as hidden, because runExport looks only at isOn and would otherwise
    // store a preset alongside the model's own saving.
    preset->setOn(false);
    preset->setHidden(true);
  }
  auto chevron = ui::ImageView::make(ui::Image::systemNamed("chevron.right"));
  chevron->setTintColor(ui::Color::named("ColorText"));
  chevron->setAccessibilityIdentifier("saveEditChevron");
  view()->addSubview(chevron);
  // The row takes taps anywhere in it but on its controls; its texts let them through.
  for (const auto& label : {std::shared_ptr<ui::Label>(presetLabel.lock()),
                            std::shared_ptr<ui::Label>(presetNameLabel.lock())})
    if (label) label->setUserInteractionEnabled(false);
  auto row = ui::Button::make(ui::Button::Type::custom);
  row->setAccessibilityIdentifier("saveEditRow");
  // Inserted at the bottom of the stack, as its enlarged area overlaps neighbouring controls and
  // would take their touches if it lay on top.
  view()->insertSubview(row, 0);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  row->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
    if (auto vc = std::static_pointer_cast<SaveVC>(weak.lock())) vc->saveEditRowTap();
  });
  saveEditChevron = chevron;
  saveEditRowButton = row;
  // The sheet owns the model and the model keeps this callback, so the capture is weak to avoid a
  // cycle. The hop to the main queue means label changes happen there wherever the model reports
  // from, and a sheet gone by then is skipped.
  saveEditModel->setOnChange([weak] {
    fnd::DispatchQueue::main()->async([weak] {
      if (auto vc = std::static_pointer_cast<SaveVC>(weak.lock())) vc->refreshSaveEditRow();
    });
  });
  refreshSaveEditRow();
}

// Rebuilds the row from the model's present state, so repeated or merged change notices do no
// harm. Rename is offered only while the edit is unsaved, and its tap then goes to the model's
// name alert instead of the preset one.
void SaveVC::refreshSaveEditRow() {
  if (!saveEditModel) return;
  const bool saved = saveEditModel->isSaved();
  if (auto l = presetLabel.lock()) l->setText(saved ? "Edit saved" : "Save this Edit");
  if (auto l = presetNameLabel.lock()) l->setText(saveEditModel->savedSummary());
  if (auto rename = renameBtn.lock()) rename->setHidden(saved);
  setColour(presetLabel.lock().get(), saved ? "ColorText" : "ColorMuted");
}

void SaveVC::saveEditRowTap() {
  if (saveEditModel) saveEditModel->presentSaveSheet();
}

void SaveVC::viewWillAppear(bool) {
  // A view can appear more than once, for example after something that covered it goes away. The
  // flag keeps the tint from being applied again over a later change.
  if (didApplySwitchStyleOnce) return;
  didApplySwitchStyleOnce = true;
  applySwitchStyle();
}

void SaveVC::applySwitchStyle() {
  for (const auto& weak : {cameraRollSwitch, storySwitch, presetSwitch})
    if (auto s = weak.lock()) s->onTintColor = ui::Color::named("ColorNEON");
}

// The preset switch has no say in the title: with library and Stories both off it reads as a save
// within the app, whether or not a preset will be stored.
void SaveVC::updateCTATitle() {
  const auto roll = cameraRollSwitch.lock();
  const auto story = storySwitch.lock();
  const bool exports = (roll && roll->isOn()) || (story && story->isOn());
  if (auto cta = ctaButton.lock())
    cta->setTitle(upperCased(exports ? "Save & Export" : "Save to Mirvok"));
}

void SaveVC::switchChanged(ui::Switch& which) {
  updateCTATitle();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The raw pointer is only compared, never dereferenced, so it may outlive the switch. An expired
  // field locks to null and can't match it.
  ui::Switch* changed = &which;
  fnd::DispatchQueue::main()->async([weak, changed] {
    auto self = std::static_pointer_cast<SaveVC>(weak.lock());
    if (!self) return;
    const auto colourFor = [](const std::shared_ptr<ui::Switch>& s) {
      return s && s->isOn() ? "ColorText" : "ColorMuted";
    };
    if (auto s = self->cameraRollSwitch.lock(); s.get() == changed)
      setColour(self->cameraRollLabel.lock().get(), colourFor(s));
    if (auto s = self->storySwitch.lock(); s.get() == changed)
      setColour(self->storyLabel.lock().get(), colourFor(s));
    if (auto s = self->presetSwitch.lock(); s.get() == changed) {
      setColour(self->presetLabel.lock().get(), colourFor(s));
      // Rename is of use only while a preset is going to be stored, so it follows the preset
      // switch.
      if (auto rename = self->renameBtn.lock()) rename->setHidden(!s->isOn());
    }
  });
}

void SaveVC::renamePresetTap() {
  if (saveEditModel) return saveEditModel->presentNameAlert();
  // Worked out when the alert opens and used if the field is left empty, so clearing the text
  // returns to the numbered default name.
  const std::string fallback = defaultPresetName(defaults()->integer("presetCounter") + 1);
  auto alert =
      ui::AlertController::make("Name your Edit", std::nullopt, ui::AlertController::Style::alert);
  const std::string current = presetName;
  alert->addTextField([current](ui::TextField& field) { field.setText(current); });
  alert->tintColor = ui::Color::named("ColorText");
  alert->addAction(ui::AlertAction::make("Cancel"));
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The alert owns its action and the action owns the closure, so a strong reference to the alert
  // in there would be a cycle.
  std::weak_ptr<ui::AlertController> weakAlert = alert;
  alert->addAction(ui::AlertAction::make(
      "Save", ui::AlertAction::Style::defaultStyle, [weak, weakAlert, fallback](ui::AlertAction&) {
        auto self = std::static_pointer_cast<SaveVC>(weak.lock());
        auto shown = weakAlert.lock();
        if (!self || !shown) return;
        const std::string typed =
            shown->textFields().empty() ? std::string() : shown->textFields().front()->text();
        self->presetName = typed.empty() ? fallback : upperCased(typed);
        if (auto l = self->presetNameLabel.lock()) l->setText(self->presetName);
      }));
  applyAppTint(*alert, nullptr);
  present(alert, true);
}

void SaveVC::ctaButtonTap() {
  const auto screen = parentVC.lock();
  const bool fromCamera = !cameraPhotos.empty();
  // Checked before any state changes, so a tap with nothing to export leaves the sheet usable.
  // Camera photos take precedence: when they are set, the editor isn't consulted.
  if (!fromCamera && (!screen || !screen->exportEditor())) return;
  exporting_ = true;
  // The sheet stays until the export ends: a person's dismissal would drop it unsaid.
  isModalInPresentation = true;
  if (auto loader = exportLoader.lock()) {
    loader->setHidden(false);
    loader->startAnimating();
  }
  if (auto cta = ctaButton.lock()) {
    cta->setEnabled(false);
    cta->setTitle(std::string());
  }
  // The queued steps hold the sheet strongly, so it lives at least until they have run, even if
  // its presenter lets go of it.
  auto self = std::static_pointer_cast<SaveVC>(shared_from_this());
  if (fromCamera) {
    fnd::DispatchQueue::main()->async([self] { self->runCameraExport(); });
    return;
  }
  // Done before the edit is saved, because that save may itself make the full-resolution render
  // the previews have to make room for.
  releaseEditsHostForExport(screen);
  fnd::DispatchQueue::main()->async([self, screen] {
    // Looked up again, as the editor may have gone between the tap and this turn of the queue.
    const auto editor = screen->exportEditor();
    if (!editor) return self->finishExport(false, screen);
    // A picture outside the gallery has no record to write the edit into.
    if (!screen->exportImageItem()) return self->runExport(screen, nullptr);
    // An edit the gallery does not hold is never exported: the sheet stays for another try.
    // The save's render is the picture exported.
    editor->saveEditKeepingPicture([self, screen](bool saved, auto picture) {
      if (!saved) return self->editSaveFailed();
      self->runExport(screen, std::move(picture));
    });
  });
}

// Undoes what ctaButtonTap did to the sheet, so the button can be tapped again. The edits host
// stays released for the next attempt and gets its previews back when the sheet disappears.
void SaveVC::editSaveFailed() {
  exporting_ = false;
  isModalInPresentation = false;
  if (auto loader = exportLoader.lock()) {
    loader->stopAnimating();
    loader->setHidden(true);
  }
  if (auto cta = ctaButton.lock()) cta->setEnabled(true);
  updateCTATitle();
  present(makeEditSaveFailedAlert(), true);
}

// The EDITS tab's previews make way for the full-resolution render; back when the sheet goes
// and the editor stays.
void SaveVC::releaseEditsHostForExport(const std::shared_ptr<PhotoEditorExporting>& screen) {
  const auto host = screen->exportEditsHost();
  // The flag makes a second attempt after a failed save a no-op here, and viewDidDisappear
  // restores only a host that carries it.
  if (!host || host->isReleasedForExport) return;
  host->isReleasedForExport = true;
  host->tabThumbnails().reset(host->isEditsTabVisible());
  host->comparisons().invalidate();
  host->releaseTextureThumbnailsIfIdle();
}

void SaveVC::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  const auto screen = parentVC.lock();
  // Only a sheet that went away, not one that something covers.
  if (!screen || presentingViewController()) return;
  // The screen is captured strongly, since the sheet may be destroyed before this runs. The host's
  // state is checked inside the block, after the dismissal has settled: if the editor was closed
  // too, no previews are requested for it.
  fnd::DispatchQueue::main()->async([screen] {
    const auto host = screen->exportEditsHost();
    if (!host || !host->isReleasedForExport || !screen->isExportEditorShown()) return;
    host->isReleasedForExport = false;
    host->requestTabThumbnails(std::nullopt, true, false);
    host->exportRestoreToken = host->exportRestoreToken() + 1;
  });
}

// A catalog edit exported unchanged counts as recently used.
void SaveVC::recordAppliedEdit(const std::shared_ptr<PhotoEditorExporting>& screen,
                               const KivEditor& editor) {
  const auto host = screen->exportEditsHost();
  if (!host) return;
  host->recents().recordApplied(host->lastAppliedPresetKey(),
                                host->currentPreset().value_or(presetParams(editor)), host->media(),
                                host->catalog(),
                                [host](const CatalogEdit& edit) { return host->preset(edit); });
}

// Runs after the edit has been saved, or directly for a picture without a gallery record. The
// recent-edit entry and the preset are stored before photo access is requested, so they stay even
// if the library export is refused or fails.
void SaveVC::runExport(const std::shared_ptr<PhotoEditorExporting>& screen,
                       std::shared_ptr<const ui::Image> picture) {
  const auto editor = screen->exportEditor();
  if (!editor) return finishExport(false, screen);
  exportedPicture_ = std::move(picture);
  recordAppliedEdit(screen, *editor);
  if (auto preset = presetSwitch.lock(); preset && preset->isOn()) {
    const int64_t next = defaults()->integer("presetCounter") + 1;
    // The counter moves only when the default name was kept. With 4 stored, saving as "MIRVOK#5"
    // stores 5 and the next sheet offers "MIRVOK#6"; under a chosen name 4 stays and "MIRVOK#5" is
    // offered again.
    if (presetName == defaultPresetName(next)) defaults()->set("presetCounter", next);
    savePreset(*editor, presetName, "own");
    // Posted after the preset is stored, so a listener that reloads on it can find the new one.
    fnd::NotificationCenter::defaultCenter().post(fnd::Notification{"loadPresetCV"});
  }
  const auto roll = cameraRollSwitch.lock();
  if (!roll || !roll->isOn()) return finishExport(true, screen);
  // The picture from the edit's save is reused when there is one, which spares a second
  // full-resolution render.
  if (!exportedPicture_) return renderPictureForExport(screen, *editor);
  exportPicture(screen, exportedPicture_);
}

// Blocks the calling thread until the workers have left the group. Each worker posts its result
// before leaving, so on return the main-queue blocks may still be waiting to run.
void SaveVC::waitForRendersInFlight() { exportRenders()->wait(); }

// The render reads a copy of the edit on a worker, so the window goes on drawing and taking
// input; the worker holds no screen, and its picture comes back to the main queue.
void SaveVC::renderPictureForExport(const std::shared_ptr<PhotoEditorExporting>& screen,
                                    const KivEditor& editor) {
  renderingPicture_ = true;
  std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
  std::weak_ptr<PhotoEditorExporting> weakScreen = screen;
  auto group = exportRenders();
  // Entered before the work is queued; entering inside the block would let a wait slip through
  // before the worker had started.
  group->enter();
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)
      ->async([snapshot = editor.renderSnapshot(), weakSelf, weakScreen, group]() mutable {
        std::shared_ptr<const ui::Image> picture = snapshot->renderFullResolutionImage(true);
        // Frees the edit's copy on the worker as soon as the picture exists, rather than when the
        // closure is destroyed.
        snapshot.reset();
        fnd::DispatchQueue::main()->async([weakSelf, weakScreen, picture] {
          auto self = std::static_pointer_cast<SaveVC>(weakSelf.lock());
          if (!self) return;
          self->renderingPicture_ = false;
          // A sheet that outlived its screen still has to end its export, or it would stay locked
          // and spinning. Only a sheet that is itself gone drops the picture without a word.
          const auto screen = weakScreen.lock();
          if (!screen) return self->finishExport(false, nullptr);
          self->exportedPicture_ = picture;
          self->exportPicture(screen, picture);
        });
        group->leave();
      });
}

void SaveVC::exportPicture(const std::shared_ptr<PhotoEditorExporting>& screen,
                           std::shared_ptr<const ui::Image> image) {
  auto self = std::static_pointer_cast<SaveVC>(shared_from_this());
  ph::PhotoLibrary::requestAuthorization(
      ph::AccessLevel::readWrite, [self, screen, image](ph::AuthorizationStatus status) {
        // Limited access is enough, since it still allows adding photos. Photos may call the
        // handler on any queue, so the result goes back to the main queue before any UI is
        // touched.
        const bool granted = status == ph::AuthorizationStatus::authorized ||
                             status == ph::AuthorizationStatus::limited;
        fnd::DispatchQueue::main()->async(
            [self, screen, image, granted] { self->exportToPhotos(granted, screen, image); });
      });
}

void SaveVC::runCameraExport() {
  const auto roll = cameraRollSwitch.lock();
  // With the library switch off there is nothing to write, but the run still goes through
  // finishExport, which may share the first photo to Stories.
  if (!roll || !roll->isOn()) return finishExport(true, nullptr);
  auto self = std::static_pointer_cast<SaveVC>(shared_from_this());
  ph::PhotoLibrary::requestAuthorization(
      ph::AccessLevel::readWrite, [self](ph::AuthorizationStatus status) {
        const bool granted = status == ph::AuthorizationStatus::authorized ||
                             status == ph::AuthorizationStatus::limited;
        fnd::DispatchQueue::main()->async([self, granted] {
          if (granted)
            self->saveCameraPhoto(0);
          else
            self->exportToPhotos(false, nullptr, nullptr);
        });
      });
}

// One photo after the other; the first failure ends the run with its error.
void SaveVC::saveCameraPhoto(size_t index) {
  // Reaching the end means every photo was written. Of three photos where the second fails, the
  // first stays in the library and the third is never tried.
  if (index >= cameraPhotos.size()) return photoSaveFinished(true, nullptr, nullptr);
  if (!album) album = CustomPhotoAlbum::shared();
  auto self = std::static_pointer_cast<SaveVC>(shared_from_this());
  std::optional<cg::PropertyDictionary> metadata;
  if (index < cameraPhotoMetadata.size()) metadata = cameraPhotoMetadata[index];
  album->save(cameraPhotos[index], metadata, std::string(kExportDescription),
              [self, index](bool success, CustomPhotoAlbum::ErrorRef error) {
                if (!success) return self->photoSaveFinished(false, std::move(error), nullptr);
                self->saveCameraPhoto(index + 1);
              });
}

// A null screen is allowed only when access was refused, which is how the camera flow uses it; the
// granted path dereferences the screen.
void SaveVC::exportToPhotos(bool granted, const std::shared_ptr<PhotoEditorExporting>& screen,
                            std::shared_ptr<const ui::Image> image) {
  if (!granted) {
    auto alert = ui::AlertController::make(
        "Photo Access Needed", "To save to your album, please allow full photo access in Settings.",
        ui::AlertController::Style::alert);
    auto self = std::static_pointer_cast<SaveVC>(shared_from_this());
    // Both buttons end in finishExport. The sheet stays locked in its exporting state while the
    // alert is up, so an action that skipped it would leave the sheet stuck.
    alert->addAction(ui::AlertAction::make(
        "Cancel", ui::AlertAction::Style::defaultStyle,
        [self, screen](ui::AlertAction&) { self->finishExport(false, screen); }));
    alert->addAction(
        ui::AlertAction::make("Open Settings", ui::AlertAction::Style::defaultStyle,
                              [self, screen](ui::AlertAction&) { self->openAppSettings(screen); }));
    applyAppTint(*alert, nullptr);
    present(alert, true);
    return;
  }
  const auto record = screen->exportImageItem();
  const std::optional<cg::PropertyDictionary> metadata = record ? record->metadata() : std::nullopt;
  if (LExportMetadataDiag::isEnabled())
    fnd::print("🔍 SaveVC: Base metadata keys: " +
               (metadata ? LExportMetadataDiag::sortedKeys(*metadata) : std::string("[]")));
  if (!album) album = CustomPhotoAlbum::shared();
  auto self = std::static_pointer_cast<SaveVC>(shared_from_this());
  album->save(std::move(image), metadata, std::string(kExportDescription),
              [self, screen](bool success, CustomPhotoAlbum::ErrorRef error) {
                self->photoSaveFinished(success, std::move(error), screen);
              });
}

// The export ends here as unsuccessful; it is not resumed when the person returns from the
// settings page.
void SaveVC::openAppSettings(const std::shared_ptr<PhotoEditorExporting>& screen) {
  ui::Application::shared().open(kOpenSettingsURL);
  finishExport(false, screen);
}

// The common end of editor and camera saves. The camera passes a null screen, so its runs skip the
// two events that describe an edit.
void SaveVC::photoSaveFinished(bool success, std::shared_ptr<const fnd::Error> error,
                               const std::shared_ptr<PhotoEditorExporting>& screen) {
  const auto& analytics = LAnalytics::shared();
  if (!success) {
    analytics->logExportFailed(error.get());
    if (auto loader = exportLoader.lock()) loader->setHidden(true);
    auto self = std::static_pointer_cast<SaveVC>(shared_from_this());
    showSaveError(error.get(), [self, screen] { self->finishExport(false, screen); });
    return;
  }
  // Counts runs, not pictures: three camera photos exported together add one.
  defaults()->set("exportCounter", defaults()->integer("exportCounter") + 1);
  if (const auto editor = screen ? screen->exportEditor() : nullptr) {
    analytics->logEditEvent("exportToCameraRoll", *editor);
    analytics->logEditorExport(*editor, "edit_mode");
  }
  analytics->logFirstExport();
  if (auto home = ExportHomeScreen::registered()) home->updateCounterLabel();
  finishExport(true, screen);
}

// The follow-up runs only when OK is tapped, so the caller's state, such as an export still marked
// as running, holds while the message is shown.
void SaveVC::showSaveError(const fnd::Error* error, std::function<void()> then) {
  const bool full = isOutOfStorageError(error);
  auto alert = ui::AlertController::make(
      full ? "Out of storage" : "Couldn't save",
      full ? "Your disk is full. Free up some space and try again."
           : "Couldn't save to Photos. Please try again.",
      ui::AlertController::Style::alert);
  alert->tintColor = ui::Color::named("ColorText");
  alert->addAction(
      ui::AlertAction::make("OK", ui::AlertAction::Style::defaultStyle, [then](ui::AlertAction&) {
        if (then) then();
      }));
  present(alert, true);
}

// The success flag doesn't decide whether Stories gets the picture: with its switch on, sharing is
// tried even after a failed library save, and the flag is just carried on to endExport.
void SaveVC::finishExport(bool success, const std::shared_ptr<PhotoEditorExporting>& screen) {
  // Dropped once the sheet's work with it is done, whatever comes next.
  auto picture = std::exchange(exportedPicture_, nullptr);
  const auto story = storySwitch.lock();
  if (!story || !story->isOn()) return endExport(success, false);
  // The PNG for Stories is made on a worker: the sheet stays exporting, its spinner turning,
  // until the picture is handed over.
  std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
  // Whether the handover worked is ignored: the sheet closes either way, and success keeps
  // describing the library export.
  auto handedOver = [weakSelf, success](bool) {
    if (auto self = std::static_pointer_cast<SaveVC>(weakSelf.lock()))
      self->endExport(success, true);
  };
  if (!cameraPhotos.empty())
    return KivEditor::sharePictureToInstagramStories(cameraPhotos.front(), std::move(handedOver));
  if (const auto editor = screen ? screen->exportEditor() : nullptr)
    return editor->shareToInstagramStories(std::move(picture), std::move(handedOver));
  endExport(success, true);
}

void SaveVC::endExport(bool success, bool toStories) {
  exporting_ = false;
  isModalInPresentation = false;
  const auto home = ExportHomeScreen::registered();
  const auto roll = cameraRollSwitch.lock();
  // Success alone isn't enough, because a run with the library switch off also finishes as
  // successful without having written a photo.
  const bool exported = roll && roll->isOn() && success;
  bool offerRateUs = false;
  // Stories asked for: no popup or prompt, as the share leaves the app.
  if (exported && !toStories) {
    // Reads firstExportDone before the block below sets it. So a first export shows the popup, and
    // the rating prompt is considered from the next qualifying export on, once, as the rateus flag
    // is then set.
    if (!defaults()->boolean("rateus") && defaults()->boolean("firstExportDone")) {
      offerRateUs = home != nullptr;
      defaults()->set("rateus", true);
    } else if (home) {
      home->showPopup("Saved & Exported", 2);
    }
  }
  if (exported) {
    if (!defaults()->boolean("firstExportDone")) svc::AppEvents::shared().logEvent("first_export");
    defaults()->set("firstExportDone", true);
    if (!defaults()->boolean("notisRequested") && home) home->showNotificationsBanner();
  }
  if (!home) {
    dismiss(true);
    return;
  }
  std::weak_ptr<ExportHomeScreen> weakHome = home;
  // Dismissed through the home controller, with the rating prompt held for the completion, because
  // it can't be presented properly while the dismissal is still under way.
  home->homeViewController().dismiss(true, [weakHome, offerRateUs] {
    if (auto h = weakHome.lock(); h && offerRateUs) h->presentRateUs();
  });
}

}  // namespace mirvok
