/*
 * Lets the export code act on the gallery screen through the ExportHomeScreen interface. Calls
 * pass to a weakly held gallery and do nothing once it is gone, except homeViewController, which
 * needs it alive. One adapter is cached and replaced when a different gallery is asked for; the
 * installed fallback looks up the current gallery on each call.
 */
#include "export/GalleryExportHome.h"

#include <cassert>

#include "export/ExportHosts.h"
#include "home/HomeVC.h"

namespace mirvok {
namespace {

class GalleryExportHome final : public ExportHomeScreen {
 public:
  explicit GalleryExportHome(std::weak_ptr<HomeVC> home) : home_(std::move(home)) {}

  void updateCounterLabel() override {
    if (auto h = home_.lock()) h->updateCounterLabel();
  }
  void updateActionMenu() override {
    if (auto h = home_.lock()) h->updateActionMenu();
  }
  void showPopup(const std::string& text, double seconds) override {
    if (auto h = home_.lock()) h->showPopup(text, seconds);
  }
  void presentRateUs() override {
    if (auto h = home_.lock()) h->presentRateUs();
  }
  // The notifications banner takes the place of any other banner above the grid.
  void showNotificationsBanner() override {
    const auto h = home_.lock();
    if (!h || !h->isViewLoaded()) return;
    h->newVersionView->setHidden(true);
    h->notisBannerView->setHidden(false);
    // The grid moves down to leave a gap of 6 under the banner, and the forced layout applies it
    // at once.
    h->gridTopConstraint = HomeVC::kBannerHeight + 6;
    h->view()->setNeedsLayout();
    h->view()->layoutIfNeeded();
  }
  ui::ViewController& homeViewController() override {
    const auto h = home_.lock();
    assert(h && "found only while the gallery lives");
    return *h;
  }

  // A gallery that is gone locks to null, which never equals the non-null one asked about, so its
  // adapter is replaced.
  bool serves(const std::shared_ptr<HomeVC>& home) const { return home_.lock() == home; }

 private:
  std::weak_ptr<HomeVC> home_;
};

std::shared_ptr<GalleryExportHome>& cached() {  // main thread
  static std::shared_ptr<GalleryExportHome> adapter;
  return adapter;
}

}  // namespace

std::shared_ptr<ExportHomeScreen> galleryExportHome(const std::shared_ptr<HomeVC>& home) {
  if (!home) return nullptr;
  auto& adapter = cached();
  // Kept while its gallery lives, so sheets that hold it weakly still reach it.
  if (!adapter || !adapter->serves(home)) adapter = std::make_shared<GalleryExportHome>(home);
  return adapter;
}

void installGalleryExportHome() {
  ExportHomeScreen::setFallback([] { return galleryExportHome(HomeVC::current()); });
}

}  // namespace mirvok
