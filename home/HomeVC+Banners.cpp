/*
 * Shows the home screen's selection and running work on its menu, main button, popup and loading
 * banner. updateCallToActionButton stores editModeReady, and ctaButtonTap later branches on it, so
 * the button must be refreshed after a selection change. Imports and edit runs share one banner:
 * progress 0 opens it, later calls move the bar, and the call that reaches the total collapses it
 * after a second. Sizes are plain constraint values that take effect at the next layout pass,
 * hence the setNeedsLayout calls.
 */
#include "home/HomeVC.h"

#include <algorithm>
#include <cmath>

#include "home/HomeMenuActions.h"
#include "home/HomeScreenRules.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"

namespace mirvok {

// --- Menu and call-to-action ---

void HomeVC::updateActionMenu() {
  const bool any = !selectedItems.empty();
  toolBarView->setHidden(!any);
  ui::View::animate(0.1, 0, 0, [&] {
    toolbarHeightConstraint = any ? kMenuHeight : 0;
    view()->setNeedsLayout();
  });
  // The rows' enabled states change with the selection; reloading outside the animation keeps them
  // from being animated along with the height.
  ui::View::performWithoutAnimation([&] { menuCollectionView->reloadData(); });
}

void HomeVC::updateCallToActionButton() {
  loadingCTAIndicator->stopAnimating();
  loadingCTAIndicator->setHidden(true);
  const auto rows = selectedRows();
  // The size test comes first because front() on an empty list is undefined.
  const bool video = rows.size() == 1 && gridItems[size_t(rows.front())].isVideo();
  const auto cta = callToAction(int64_t(selectedItems.size()), video);
  if (cta.highlighted) {
    ctaButton->setBackgroundColor(ui::Color::named("ColorNEON"));
    ctaButton->setTitleColor(ui::Color::black());
  } else {
    ctaButton->applyDefaultStyle();
  }
  ctaButton->setTitle(cta.title);
  editModeReady = cta.editModeReady;
}

void HomeVC::restoreCallToAction() {
  loadingCTAIndicator->stopAnimating();
  loadingCTAIndicator->setHidden(true);
  updateCallToActionButton();
}

void HomeVC::ctaButtonTap() {
  // Splits the three button states: fewer than two items and not ready means add media, not ready
  // with more means deselect all, and ready means open the one item.
  if (!editModeReady && selectedItems.size() < 2) {
    if (isImporting || isExporting) return;
    loadingCTAIndicator->color = ui::Color::named("ColorButtonText");
    loadingCTAIndicator->setHidden(false);
    loadingCTAIndicator->startAnimating();
    ctaButton->setTitle(std::string());
    // With this setting on, the user still has to choose a source, so the spinner is taken back
    // before the sheet appears. Otherwise it keeps turning while the picker opens.
    if (fnd::UserDefaults::standard()->boolean("allowImportFromFiles")) {
      loadingCTAIndicator->stopAnimating();
      loadingCTAIndicator->setHidden(true);
      ctaButton->setTitle(std::string("ADD PHOTOS/VIDEOS"));
      showAddMediaSheet();
    } else {
      presentPhotoPicker();
    }
    return;
  }
  if (!editModeReady) {
    clearSelection();
    updateActionMenu();
    updateCallToActionButton();
    return;
  }
  ctaButton->setTitle(std::string());
  loadingCTAIndicator->color = ui::Color::black();
  loadingCTAIndicator->setHidden(false);
  loadingCTAIndicator->startAnimating();
  const auto rows = selectedRows();
  // The selected item may have no single row to open; the button then gets its title back instead
  // of spinning on.
  if (rows.size() != 1) return restoreCallToAction();
  openItem(rows.front(), true);
}

void HomeVC::showAddMediaSheet() {
  auto sheet = ui::AlertController::make(std::string("Add Photos & Videos"), std::nullopt,
                                         ui::AlertController::Style::actionSheet);
  sheet->tintColor = ui::Color::named("ColorText");
  std::weak_ptr<HomeVC> weak = self();
  sheet->addAction(ui::AlertAction::make("From Photos", ui::AlertAction::Style::defaultStyle,
                                         [weak](auto&) {
                                           if (auto s = weak.lock()) s->presentPhotoPicker();
                                         }));
  sheet->addAction(ui::AlertAction::make("From Files", ui::AlertAction::Style::defaultStyle,
                                         [weak](auto&) {
                                           if (auto s = weak.lock()) s->presentFilesPicker();
                                         }));
  sheet->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel));
  present(sheet, true);
}

// --- Popup and banners ---

void HomeVC::showPopup(const std::string& text, double seconds) {
  // seconds is how long the popup stays fully visible: it is the delay before the 0.1 s fade-out,
  // so 1.0 shows the text for about a second.
  popupLabel->setText(text);
  feedbackView->setHidden(false);
  std::weak_ptr<HomeVC> weak = self();
  fadedScreen->setUserInteractionEnabled(false);
  ui::View::animate(0.01, [&] {
    fadedScreen->setHidden(false);
    fadedScreen->setAlpha(1);
  }, [weak, seconds](bool) {
    auto s = weak.lock();
    if (!s) return;
    ui::View::animate(0.1, seconds, 0, [&] { s->fadedScreen->setAlpha(0); }, [weak](bool) {
      auto s = weak.lock();
      if (!s) return;
      s->fadedScreen->setHidden(true);
      // Alpha returns to 1 only after the view is hidden, so the reset is not seen.
      s->fadedScreen->setAlpha(1);
      s->fadedScreen->setUserInteractionEnabled(true);
      s->popupLabel->setText("");
      s->feedbackView->setHidden(true);
    });
  });
}

void HomeVC::updateImportProgress(int64_t completed, int64_t total) {
  // Also keeps the fraction below from dividing by zero.
  if (total == 0) return;
  loadingBarView->setHidden(false);
  const double w = view()->bounds().width();
  // The constraint is the part of the width not yet filled: at width 400, 3 of 10 leaves 400 - 120
  // = 280.
  loadingbarConstraint = w - double(completed) / double(total) * w;
  // Kept so that updateImportLabel can rebuild the text without being given the counts again.
  lastImportCompleted_ = completed;
  lastImportTotal_ = total;
  updateImportLabel();
  if (completed == 0) {
    loadingCancelButton->setHidden(!loadingBannerCancelHandler);
    showLoadingBanner();
  } else {
    view()->setNeedsLayout();
  }
  if (completed == total) collapseLoadingBanner(1.0);
}

void HomeVC::updateApplyEditProgress(int64_t done, int64_t total) {
  if (total < 1) return;
  loadingBarView->setHidden(false);
  const double w = view()->bounds().width();
  // The clamp keeps the bar within the view if done ever passes total.
  const double fraction = std::clamp(double(done) / double(total), 0.0, 1.0);
  loadingbarConstraint = w - fraction * w;
  importLabel->setText(applyEditText(done, total));
  if (done == 0) {
    // An edit run offers no cancel, so a button left over from an import must go.
    loadingCancelButton->setHidden(true);
    showLoadingBanner();
  } else {
    view()->setNeedsLayout();
  }
  if (done >= total) collapseLoadingBanner(1.0);
}

void HomeVC::showLoadingBanner() {
  loadingBanner->setHidden(false);
  view()->setNeedsLayout();
  ui::View::animate(0.01, [&] {
    loadingbarHeightConstraint = kLoadingBannerHeight;
    view()->setNeedsLayout();
  });
}

void HomeVC::collapseLoadingBanner(double delay) {
  std::weak_ptr<HomeVC> weak = self();
  ui::View::animate(0.01, delay, 0, [&] {
    loadingbarHeightConstraint = 0;
    view()->setNeedsLayout();
  }, [weak](bool) {
    // If the banner was opened again before this completion ran, its height is no longer 0 and it
    // must stay visible.
    if (auto s = weak.lock(); s && s->loadingbarHeightConstraint == 0) s->loadingBanner->setHidden(true);
  });
}

void HomeVC::hideLoadingBanner() { collapseLoadingBanner(0); }

void HomeVC::cancelLoadingTapped() {
  if (loadingBannerCancelHandler) loadingBannerCancelHandler();
}

void HomeVC::updateImportLabel() {
  // Late progress of a cancelled run must not overwrite the label.
  if (currentRun_ && currentRun_->isCancelled()) return;
  importLabel->setText(downloads_->labelText(lastImportCompleted_, lastImportTotal_));
}

void HomeVC::newVersionClose() {
  newVersionView->setHidden(true);
  fnd::UserDefaults::standard()->set("v2.51", true);
  // Gives the grid the space the banner took. notisBannerClose does the same under its own stored
  // flag.
  gridTopConstraint = 0;
  view()->setNeedsLayout();
  view()->layoutIfNeeded();
}

void HomeVC::notisBannerClose() {
  notisBannerView->setHidden(true);
  fnd::UserDefaults::standard()->set("notisRequested", true);
  gridTopConstraint = 0;
  view()->setNeedsLayout();
  view()->layoutIfNeeded();
}

}  // namespace mirvok
