// The editor's saved edits: the presets panel it embeds and hosts, applying an edit, the
// feedback popup, and saving or sharing the edit from the stack sheet.

#include "editor/photo/EditVC.h"
#include "editor/photo/presets/PresetNaming.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/AlertController.h"
#include "render/photo/KivEditorPresets.h"
#include "render/photo/LAdjustments.h"
#include "ui/UIKitHelpers.h"

namespace mirvok {
namespace {

// The confirmation popup: a quick fade in, a second shown, a short fade out.
constexpr double kFeedbackFadeIn = 0.01;
// This is the delay of the fade out, counted from the end of the fade in, so the whole popup takes
// 0.01 + 1.0 + 0.1 = 1.11 seconds.
constexpr double kFeedbackShown = 1.0;
constexpr double kFeedbackFadeOut = 0.1;
// The mask brush's overlay over the preview.
constexpr int64_t kMaskOverlayTag = 1333;

}  // namespace

// Builds the popup before the panel, so feedback still works when the storyboard gives no panel or
// the container is gone and the method returns early. The members are locked wherever they are
// used: the view tree holds the popup and the title.
void EditVC::embedPresetsPanel() {
  auto popup = ui::View::make();
  popup->setBackgroundColor(ui::Color::black().withAlphaComponent(0.8));
  popup->layer().setCornerRadius(6);
  popup->setAlpha(0);
  popup->setHidden(true);
  popup->setUserInteractionEnabled(false);
  popup->setAccessibilityIdentifier("feedbackPopup");
  auto title = ZLLabel::make<ZLabelSubHeader>();
  title->setTextColor(ui::Color::whiteColor());
  title->setTextAlignment(ui::TextAlignment::center);
  title->setAutoresizingMask(ui::autoresizing::flexibleWidth | ui::autoresizing::flexibleHeight);
  popup->addSubview(title);
  view()->addSubview(popup);
  feedbackPopupView = popup;
  feedbackPopupTitle = title;
  layoutFeedbackPopup();

  auto panel = std::dynamic_pointer_cast<PresetVC>(
      ui::Storyboard::instantiate(kStoryboard, PresetVC::kIdentifier));
  auto container = presetCollectionView.lock();
  if (!panel || !container) return;
  // The host and the original picture are handed over before the panel's view is first asked for
  // below, so they are in place by the time that view is set up.
  panel->editVC = std::static_pointer_cast<PresetPanelHost>(self());
  panel->imgOriginal = orgEditsImage;
  presetVC = panel;
  // Child containment has a fixed order: addChild first, then the view goes into the container,
  // and didMoveToParent closes the move.
  addChild(panel);
  panel->view()->setFrame(container->bounds());
  panel->view()->setAutoresizingMask(ui::autoresizing::flexibleWidth |
                                     ui::autoresizing::flexibleHeight);
  container->addSubview(panel->view());
  panel->didMoveToParent(this);
}

// Centres a fixed 220 by 40 box in the current bounds; in a view of 390 by 844 its origin is (85,
// 402). The frame is computed and not autoresized, so this has to run again when the bounds
// change. It does nothing before the popup exists.
void EditVC::layoutFeedbackPopup() {
  auto popup = feedbackPopupView.lock();
  auto title = feedbackPopupTitle.lock();
  if (!popup || !title) return;
  const cg::Rect b = view()->bounds();
  popup->setFrame(cg::Rect(b.width() / 2 - 110, b.height() / 2 - 20, 220, 40));
  title->setFrame(popup->bounds());
}

std::shared_ptr<KivImage> EditVC::panelImageItem() const { return kivImageItem; }

ui::ViewController& EditVC::panelPresenter() { return *this; }

// Applies the parameters, then brings the views that mirror the edit back in line with it. Without
// an editor, or when the editor refuses a value, the refresh is skipped and the completion gets
// false.
void EditVC::applyLightweightPreset(const LightweightPreset& preset,
                                    std::function<void(bool)> completion) {
  bool applied = false;
  if (kivEditor) {
    try {
      kivEditor->apply(preset.params);
      applied = true;
    } catch (const fnd::Error&) {
      // A value the editor refuses leaves the edit as it was.
    }
  }
  if (applied) {
    clearSnapGuides();
    // No text layer stays selected, and the menu row scrolls back to its start.
    selectTextLayer(std::nullopt);
    // The text views are rebuilt after the selection is cleared, so none of them is drawn as
    // selected.
    syncTextLayerViews();
    if (auto list = textCollectionView.lock()) list->reloadData();
    updateTextControls();
    if (auto menu = menuCollectionView.lock()) {
      menu->reloadData();
      menu->scrollToItem({0, filtersMenu}, ui::CollectionView::ScrollPosition::centeredHorizontally,
                         false);
    }
    syncFilterSelection();
    updateStackButton();
    if (auto looks = filterCollectionView.lock()) looks->reloadData();
    fnd::NotificationCenter::defaultCenter().post("loadToolCV");
    renderPreview(std::nullopt, false);
  }
  // The completion is run later from the main queue on success and failure alike, so a caller is
  // never called back from inside its own call. It reports false if the controller has gone by
  // then, even when the edit was applied.
  std::weak_ptr<EditVC> weak = self();
  fnd::DispatchQueue::main()->async([weak, completion = std::move(completion), applied] {
    if (completion) completion(applied && !weak.expired());
  });
}

void EditVC::showFeedbackPopup(const std::string& text) {
  auto title = feedbackPopupTitle.lock();
  auto popup = feedbackPopupView.lock();
  if (!title || !popup) return;
  title->setText(text);
  view()->bringSubviewToFront(popup.get());
  std::weak_ptr<ui::View> weakPopup = popup;
  std::weak_ptr<ZLabelSubHeader> weakTitle = title;
  std::weak_ptr<EditVC> weak = self();
  // Each call takes the next number, and the completions of an earlier call find that theirs no
  // longer matches. Without it, the end of an old fade out would hide the newer popup and empty
  // its text.
  const uint64_t show = ++feedbackPopupShows;
  // Whether this is still the popup shown last: one shown again meanwhile has its own fades.
  const auto current = [weak, show] {
    auto s = weak.lock();
    return s && s->feedbackPopupShows == show;
  };
  ui::View::animate(
      kFeedbackFadeIn,
      [&] {
        popup->setHidden(false);
        popup->setAlpha(1);
        view()->layoutIfNeeded();
      },
      [weakPopup, weakTitle, current](bool) {
        auto shown = weakPopup.lock();
        if (!shown || !current()) return;
        // The hold is the delay of this second animation, so no timer has to be cancelled when the
        // popup is shown again.
        ui::View::animate(
            kFeedbackFadeOut, kFeedbackShown, 0, [&] { shown->setAlpha(0); },
            [weakPopup, weakTitle, current](bool) {
              if (!current()) return;
              if (auto p = weakPopup.lock()) p->setHidden(true);
              if (auto t = weakTitle.lock()) t->setText("");
            });
      });
}

// Resets the key first, since the refresh that follows draws the markers from it.
void EditVC::clearAppliedPresetMarks() {
  if (auto panel = presetVC.lock()) {
    panel->lastAppliedPresetKey.reset();
    panel->refreshAppliedMarkers();
  }
}

// Drops the mask reference from the adjustments and takes the overlay views off the preview. The
// whole view tree is searched, because an overlay may sit at any depth.
void EditVC::clearMaskOverlay() {
  if (!kivEditor) return;
  kivEditor->adjustments->drawingView = nullptr;
  // Overlays are gathered first and removed afterwards, so no list of subviews changes while it is
  // being walked.
  std::vector<std::shared_ptr<ui::View>> overlays;
  std::function<void(const std::shared_ptr<ui::View>&)> collect = [&](const auto& v) {
    for (const auto& sub : v->subviews()) {
      if (sub->tag() == kMaskOverlayTag) overlays.push_back(sub);
      collect(sub);
    }
  };
  collect(view());
  for (const auto& overlay : overlays) overlay->removeFromSuperview();
}

void EditVC::presentSavePresetAlert(ui::ViewController& presenter) {
  // The counter is read once and travels with the save, so the proposed name, the test for a
  // default name and the later increment all rest on the same number.
  const int64_t counter = fnd::UserDefaults::standard()->integer(kPresetCounterKey);
  auto alert = ui::AlertController::make("Name your Edit", "", ui::AlertController::Style::alert);
  const std::string proposed = defaultPresetName(counter);
  alert->addTextField([proposed](ui::TextField& field) { field.setText(proposed); });
  alert->tintColor = ui::Color::named("ColorText");
  alert->addAction(ui::AlertAction::make("Cancel"));
  std::weak_ptr<EditVC> weak = self();
  std::weak_ptr<ui::ViewController> weakPresenter =
      std::static_pointer_cast<ui::ViewController>(presenter.shared_from_this());
  // The action holds its own alert weakly; a strong reference would form a cycle, as the alert
  // owns the action.
  std::weak_ptr<ui::AlertController> weakAlert = alert;
  alert->addAction(ui::AlertAction::make(
      "Save", ui::AlertAction::Style::defaultStyle,
      [weak, weakPresenter, weakAlert, counter](ui::AlertAction&) {
        auto s = weak.lock();
        auto p = weakPresenter.lock();
        auto a = weakAlert.lock();
        if (!s || !p) return;
        // A missing alert or field counts as an empty entry, which chosenPresetName turns into the
        // default name.
        const std::string typed = a && !a->textFields().empty() ? a->textFields()[0]->text() : "";
        s->savePresetFromStack(*p, chosenPresetName(typed, counter), counter);
      }));
  applyAppTint(*alert);
  presenter.present(alert, true);
}

void EditVC::savePresetFromStack(ui::ViewController& presenter, const PresetName& name,
                                 int64_t counter) {
  if (auto title = feedbackPopupTitle.lock()) title->setText("Saving Edit...");
  if (auto popup = feedbackPopupView.lock()) {
    view()->bringSubviewToFront(popup.get());
    popup->setAlpha(1);
  }
  std::weak_ptr<EditVC> weak = self();
  // Saving waits until the presenter is dismissed, so the failure alert can be presented from the
  // editor itself. The name is captured by value because the reference may not outlive this call.
  presenter.dismiss(true, [weak, name, counter] {
    auto s = weak.lock();
    if (!s || !s->kivEditor) return;
    const auto saved = savePreset(*s->kivEditor, name.name, "own");
    // A failed save returns here, before the counter, the applied mark and the panel are touched.
    if (!saved) {
      if (auto popup = s->feedbackPopupView.lock()) popup->setAlpha(0);
      auto failed = ui::AlertController::make("Edit not saved",
                                              "The edit could not be saved. Please try again.",
                                              ui::AlertController::Style::alert);
      failed->addAction(ui::AlertAction::make("OK"));
      applyAppTint(*failed);
      s->present(failed, true);
      return;
    }
    // Only a default name uses up a number: with the counter at 1, saving "MIRVOK#2" moves it to
    // 2, while "Custom" leaves it at 1.
    if (name.isDefault) fnd::UserDefaults::standard()->set(kPresetCounterKey, counter + 1);
    // The new key is set before the notification goes out, so an observer that reloads the cards
    // already finds the saved edit marked as applied.
    if (auto panel = s->presetVC.lock())
      panel->lastAppliedPresetKey = saved->uriRepresentation().absoluteString();
    fnd::NotificationCenter::defaultCenter().post("loadPresetCV");
    s->showKivsPanel();
    s->setSelectedMenu(kivs);
    if (auto menuRow = s->menuCollectionView.lock()) {
      menuRow->reloadData();
      // The reloaded row is laid out first, so the scroll works on current item positions.
      menuRow->layoutIfNeeded();
      menuRow->scrollToItem({0, 0}, ui::CollectionView::ScrollPosition::left, false);
    }
    s->showFeedbackPopup("Edit saved");
  });
}

void EditVC::saveEditAsPreset(ui::ViewController& from) { presentSavePresetAlert(from); }

void EditVC::shareEdit(ui::ViewController& from) {
  std::weak_ptr<EditVC> weak = self();
  // The share sheet is presented only from the completion, once the stack sheet is out of the way.
  from.dismiss(true, [weak] {
    if (auto s = weak.lock()) s->presentShareEdit();
  });
}

}  // namespace mirvok
