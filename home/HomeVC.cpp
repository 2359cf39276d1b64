#include "home/HomeVC.h"

#include <algorithm>
#include <cmath>

#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/MirvokVideo.h"
#include "home/EditedState.h"
#include "home/EditsCatalogSyncing.h"
#include "home/GridCVCell.h"
#include "home/HomeMenuActions.h"
#include "home/HomeScreenRules.h"
#include "home/KivImageThumbnailMigration.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageSource.h"
#include "platform/photos/Asset.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ApplicationNotifications.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/LongPressGestureRecognizer.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "render/photo/ImageUtilities.h"
#include "ui/KitCells.h"
#include "ui/UIKitHelpers.h"

namespace mirvok {
namespace {

std::weak_ptr<HomeVC> liveHome;

constexpr int64_t kMenuTag = 2;
constexpr double kCTAHeight = 52;
constexpr double kMenuHeight = 60;
constexpr double kLoadingBannerHeight = 50;
constexpr double kCounterHeight = 18;
constexpr double kSideMargin = 20;
constexpr double kBottomMargin = 12;
// The latest the thumbnail migration waits for the first screen, in seconds.
constexpr double kThumbnailMigrationDelay = 1.0;
constexpr int64_t kLimitedDotTag = 1279872324;  // "LIMD"
constexpr int64_t kDurationPillTag = 4242;
constexpr int64_t kBadgeTag = 4243;

// A bundle font, or the system font of that size when it is missing.
ui::Font fontOr(const char* name, double size) {
  return ui::Font::named(name, size).value_or(ui::Font::systemFont(size));
}

ui::Color namedColor(const char* name, ui::Color fallback) {
  return ui::Color::named(name).value_or(fallback);
}

// The aspect ratio (height / width) of the bundle picture "noimage", once per process.
double defaultAspectRatio() {
  static const double ratio = [] {
    auto picture = ui::Image::named("noimage");
    if (!picture || !(picture->size().width > 0)) return 1.0;
    return picture->size().height / picture->size().width;
  }();
  return ratio;
}

cg::Rect aspectFit(cg::Size content, const cg::Rect& bounds) {
  if (!(content.width > 0) || !(content.height > 0)) return bounds;
  const double s = std::min(bounds.width() / content.width, bounds.height() / content.height);
  const double w = content.width * s, h = content.height * s;
  return cg::Rect(bounds.minX() + (bounds.width() - w) / 2, bounds.minY() + (bounds.height() - h) / 2,
                  w, h);
}

}  // namespace

std::shared_ptr<HomeVC> HomeVC::make() {
  auto vc = std::shared_ptr<HomeVC>(new HomeVC());
  vc->storyboardIdentifier = kIdentifier;
  return vc;
}

HomeVC::HomeVC() {
  gridThumbCache.setTotalCostLimit(33554432);
  gridThumbCache.setCountLimit(120);
}

HomeVC::~HomeVC() {
  if (sharedTimer_) sharedTimer_->invalidate();
  if (gradientTimer_) gradientTimer_->invalidate();
  // An import still running stops with the gallery; its hold on the app goes with it.
  endImportBackgroundTask();
}

std::shared_ptr<HomeVC> HomeVC::current() { return liveHome.lock(); }

std::shared_ptr<HomeVC> HomeVC::self() {
  return std::static_pointer_cast<HomeVC>(shared_from_this());
}

// --- Views ---

void HomeVC::loadView() {
  auto root = ui::View::make();
  root->setBackgroundColor(namedColor("ColorBackground", ui::Color::black()));
  setView(root);
  buildViews();
}

void HomeVC::buildViews() {
  const auto& root = view();
  const ui::Color text = namedColor("ColorText", ui::Color::whiteColor());
  std::weak_ptr<HomeVC> weak = self();
  auto on = [weak](void (HomeVC::*action)()) {
    return [weak, action](ui::Control&) {
      if (auto s = weak.lock()) ((*s).*action)();
    };
  };

  navTitle = ZLLabel::make<ZLabelLogo>();
  navTitle->setText("MIRVOK");
  navTitle->setTextAlignment(ui::TextAlignment::center);
  navTitle->setAccessibilityIdentifier("home.title");
  cameraBtn = ui::Button::make();
  cameraBtn->setImage(ui::Image::systemNamed("camera"));
  cameraBtn->setTintColor(text);
  cameraBtn->setAccessibilityIdentifier("home.camera");
  cameraBtn->addAction(ui::controlEvent::touchUpInside, on(&HomeVC::cameraTap));
  infoBtn = ui::Button::make();
  infoBtn->setImage(ui::Image::systemNamed("info.circle"));
  infoBtn->setTintColor(text);
  infoBtn->setAccessibilityIdentifier("home.info");
  infoBtn->addAction(ui::controlEvent::touchUpInside, on(&HomeVC::infoButtonTap));
  // The title doubles as the hidden entry to the dashboards.
  auto dashboard = ui::Button::make();
  dashboard->setAccessibilityIdentifier("home.dashboard");
  dashboard->addAction(ui::controlEvent::touchUpInside, on(&HomeVC::tapDashboard));
  dashboard->setTag(1);

  counterLabel = MirvokLabel::make<LLabelUltraSmall>();
  counterLabel->setTextAlignment(ui::TextAlignment::center);
  counterLabel->setAccessibilityIdentifier("home.counter");

  gridCollectionView = ui::CollectionView::make({}, layout);
  gridCollectionView->setAccessibilityIdentifier("home.grid");
  gridCollectionView->setBackgroundColor(std::nullopt);
  gridCollectionView->registerCell(GridCVCell::kReuseIdentifier, [] { return GridCVCell::make(); });

  auto menuLayout = ui::CollectionViewFlowLayout::make();
  menuLayout->scrollDirection = ui::CollectionViewFlowLayout::ScrollDirection::horizontal;
  menuLayout->itemSize = {100, 60};
  menuLayout->minimumLineSpacing = 16;
  menuCollectionView = ui::CollectionView::make({}, menuLayout);
  menuCollectionView->setTag(kMenuTag);
  menuCollectionView->setAccessibilityIdentifier("home.menu");
  menuCollectionView->setBackgroundColor(std::nullopt);
  menuCollectionView->registerCell("homeMenu", [] { return HomeMenuCVCell::make(); });
  toolBarView = ui::View::make();
  toolBarView->setClipsToBounds(true);
  toolBarView->addSubview(menuCollectionView);

  ctaButton = MirvokButton::make<ZButtonCTA>();
  ctaButton->setTitle(std::string("ADD PHOTOS/VIDEOS"));
  ctaButton->setAccessibilityIdentifier("home.cta");
  ctaButton->addAction(ui::controlEvent::touchUpInside, on(&HomeVC::ctaButtonTap));
  loadingCTAIndicator = ui::ActivityIndicatorView::make();
  loadingCTAIndicator->setHidden(true);
  loadingCTAIndicator->setAccessibilityIdentifier("home.ctaSpinner");
  ctaButton->addSubview(loadingCTAIndicator);

  feedbackLabel = ZLLabel::make<ZLabelBody>();
  feedbackLabel->setText("Your gallery is empty. Add photos and videos to start.");
  feedbackLabel->setNumberOfLines(0);
  feedbackLabel->setTextAlignment(ui::TextAlignment::center);
  feedbackLabel->setAccessibilityIdentifier("home.emptyText");
  emptygalleryImageView = ui::ImageView::make(ui::Image::named("emptygallery"));
  emptygalleryImageView->setContentMode(ui::ContentMode::scaleAspectFit);
  emptygalleryImageView->setAccessibilityIdentifier("home.emptyImage");

  // Banners above the grid.
  auto makeBanner = [&](const char* id) {
    auto banner = ui::View::make();
    banner->setBackgroundColor(namedColor("ColorGray", ui::Color::black()));
    banner->layer().setCornerRadius(8);
    banner->setHidden(true);
    banner->setAccessibilityIdentifier(id);
    return banner;
  };
  newVersionView = makeBanner("home.newVersion");
  newVersionTitle = ZLLabel::make<ZLabelHeader3>();
  newVersionTitle->setText("New in " + fnd::Bundle::main().shortVersion().value_or("2.51"));
  newVersionDesc = ZLLabel::make<ZLabelSubHeader>();
  newVersionDesc->setText("A faster gallery, and photos shared from other apps.");
  newVersionDesc->setNumberOfLines(0);
  auto newVersionCloseBtn = ui::Button::make();
  newVersionCloseBtn->setImage(ui::Image::named("icon-cross-small"));
  newVersionCloseBtn->setTintColor(ui::Color::whiteColor());
  newVersionCloseBtn->setAccessibilityIdentifier("home.newVersionClose");
  newVersionCloseBtn->addAction(ui::controlEvent::touchUpInside, on(&HomeVC::newVersionClose));
  for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
           newVersionTitle, newVersionDesc, newVersionCloseBtn})
    newVersionView->addSubview(v);

  notisBannerView = makeBanner("home.notisBanner");
  notisBannerTitle = ZLLabel::make<ZLabelHeader1>();
  notisBannerDesc = ZLLabel::make<ZLabelSubHeader>();
  notisBannerButton = ui::Button::make();
  notisBannerButton->setAccessibilityIdentifier("home.notisTurnOn");
  notisBannerButton->addAction(ui::controlEvent::touchUpInside, on(&HomeVC::notisBtnTurnOn));
  auto notisCloseBtn = ui::Button::make();
  notisCloseBtn->setImage(ui::Image::named("icon-cross-small"));
  notisCloseBtn->setTintColor(ui::Color::whiteColor());
  notisCloseBtn->setAccessibilityIdentifier("home.notisClose");
  notisCloseBtn->addAction(ui::controlEvent::touchUpInside, on(&HomeVC::notisBannerClose));
  for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
           notisBannerTitle, notisBannerDesc, notisBannerButton, notisCloseBtn})
    notisBannerView->addSubview(v);

  // The loading banner with its progress bar and cancel button.
  loadingBanner = ui::View::make();
  loadingBanner->setBackgroundColor(namedColor("ColorBackground", ui::Color::black()));
  loadingBanner->setClipsToBounds(true);
  loadingBanner->setHidden(true);
  loadingBanner->setAccessibilityIdentifier("home.loadingBanner");
  loadingBarView = ui::View::make();
  loadingBarView->setBackgroundColor(namedColor("ColorNEON", ui::Color(0, 1, 0, 1)));
  importLabel = ZLLabel::make<ZLabelHeader3>();
  importLabel->setAccessibilityIdentifier("home.importLabel");
  loadingCancelButton = ui::Button::make();
  loadingCancelButton->setImage(ui::Image::named("icon-cross-small"));
  loadingCancelButton->setTintColor(text);
  loadingCancelButton->setAccessibilityIdentifier("home.loadingCancel");
  loadingCancelButton->addAction(ui::controlEvent::touchUpInside,
                                 on(&HomeVC::cancelLoadingTapped));
  for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
           loadingBarView, importLabel, loadingCancelButton})
    loadingBanner->addSubview(v);

  // Full-screen layers: the quick preview over its dimming, the popup, the loading overlay;
  // the loading banner stays above the overlay so that its cancel button can be reached.
  fadedScreen = ui::View::make();
  fadedScreen->setBackgroundColor(ui::Color(0, 0, 0, 0.8));
  fadedScreen->setAccessibilityIdentifier("home.fadedScreen");
  quickPreviewImageView = ui::ImageView::make();
  quickPreviewImageView->setContentMode(ui::ContentMode::scaleAspectFit);
  quickPreviewImageView->setUserInteractionEnabled(true);
  quickPreviewImageView->setAccessibilityIdentifier("home.quickPreview");
  quickPreviewImageView->addGestureRecognizer(ui::TapGestureRecognizer::make([weak](auto&) {
    if (auto s = weak.lock()) s->hideQuickPreview();
  }));
  feedbackView = ui::View::make();
  feedbackView->setAccessibilityIdentifier("home.popup");
  // A popup only tells; a tap goes on to the grid under it.
  feedbackView->setUserInteractionEnabled(false);
  popupLabel = ZLLabel::make<ZLabelHeader1>();
  popupLabel->setTextAlignment(ui::TextAlignment::center);
  popupLabel->setNumberOfLines(0);
  popupLabel->setAccessibilityIdentifier("home.popupLabel");
  feedbackView->addSubview(popupLabel);
  loadingScreen = ui::View::make();
  loadingScreen->setAccessibilityIdentifier("home.loadingScreen");
  loadingScreen->layer().addSublayer(gradient);

  for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
           navTitle, dashboard, cameraBtn, infoBtn, counterLabel, newVersionView, notisBannerView,
           gridCollectionView, feedbackLabel, emptygalleryImageView, toolBarView, ctaButton,
           fadedScreen, quickPreviewImageView, feedbackView, loadingScreen, loadingBanner})
    root->addSubview(v);
  for (const auto& v : root->subviews()) v->awakeFromNib();
}

void HomeVC::viewDidLayoutSubviews() {
  updateHeaderLayout();
  layoutViews();
  gradient->setFrame(loadingScreen->bounds());
}

void HomeVC::updateHeaderLayout() {
  const auto header = headerLayout(view()->bounds().width());
  if (headerHeightConstraint != header.height) headerHeightConstraint = header.height;
  if (headerSideConstraint != header.sideInset) headerSideConstraint = header.sideInset;
}

void HomeVC::layoutViews() {
  const cg::Rect b = view()->bounds();
  const cg::Rect safe = view()->safeAreaFrame();
  const double side = headerSideConstraint;
  const double top = safe.minY();
  navTitle->setFrame(cg::Rect(side + 44, top, b.width() - 2 * (side + 44), headerHeightConstraint));
  if (auto dashboard = view()->viewWithTag(1)) dashboard->setFrame(navTitle->frame());
  cameraBtn->setFrame(cg::Rect(side, top + (headerHeightConstraint - 44) / 2, 44, 44));
  infoBtn->setFrame(cg::Rect(b.width() - side - 44, top + (headerHeightConstraint - 44) / 2, 44, 44));
  const double counterTop = top + headerHeightConstraint;
  counterLabel->setFrame(cg::Rect(side, counterTop, b.width() - 2 * side, kCounterHeight));
  const double bannerTop = counterTop + kCounterHeight + 4;
  for (auto* banner : {newVersionView.get(), notisBannerView.get()}) {
    banner->setFrame(cg::Rect(side, bannerTop, b.width() - 2 * side, kBannerHeight));
    const auto& parts = banner->subviews();
    const double w = banner->bounds().width();
    if (parts.size() >= 3) {
      parts[0]->setFrame(cg::Rect(16, 12, w - 64, 30));
      // The text has the rest of the banner: two lines of it fit.
      parts[1]->setFrame(cg::Rect(16, 44, w - (parts.size() == 4 ? 150 : 64), kBannerHeight - 44));
    }
    if (parts.size() == 4) parts[2]->setFrame(cg::Rect(w - 126, 50, 110, 30));
    parts.back()->setFrame(cg::Rect(w - 44, 4, 40, 40));
  }
  const double ctaTop = safe.maxY() - kBottomMargin - kCTAHeight;
  ctaButton->setFrame(cg::Rect(kSideMargin, ctaTop, b.width() - 2 * kSideMargin, kCTAHeight));
  loadingCTAIndicator->setFrame(cg::Rect(ctaButton->bounds().midX() - 10,
                                         ctaButton->bounds().midY() - 10, 20, 20));
  const double toolbarTop = ctaTop - 8 - toolbarHeightConstraint;
  toolBarView->setFrame(cg::Rect(0, toolbarTop, b.width(), toolbarHeightConstraint));
  menuCollectionView->setFrame(cg::Rect(0, 0, b.width(), kMenuHeight));
  const double gridTop = bannerTop + gridTopConstraint;
  gridCollectionView->setFrame(cg::Rect(0, gridTop, b.width(), std::max(0.0, toolbarTop - gridTop)));
  loadingBanner->setFrame(cg::Rect(0, bannerTop, b.width(), loadingbarHeightConstraint));
  loadingBarView->setFrame(cg::Rect(0, kLoadingBannerHeight - 4,
                                    std::max(0.0, b.width() - loadingbarConstraint), 4));
  importLabel->setFrame(cg::Rect(side, 0, b.width() - 2 * side - 56, kLoadingBannerHeight));
  loadingCancelButton->setFrame(
      cg::Rect(b.width() - 12 - 44, kLoadingBannerHeight / 2 - 22 + 4, 44, 44));
  feedbackLabel->setFrame(cg::Rect(40, b.midY() + 40, b.width() - 80, 60));
  emptygalleryImageView->setFrame(cg::Rect(b.midX() - 60, b.midY() - 100, 120, 120));
  fadedScreen->setFrame(b);
  quickPreviewImageView->setFrame(b);
  feedbackView->setFrame(b);
  popupLabel->setFrame(cg::Rect(20, b.midY() - 60, b.width() - 40, 120));
  loadingScreen->setFrame(b);
}

// --- Life cycle ---

void HomeVC::viewDidLoad() {
  liveHome = self();
  videoServices_ = HomeVideoServices::installed();
  std::weak_ptr<HomeVC> weak = self();
  downloads_ = ImportDownloadTracker::make(
      [weak] {
        auto s = weak.lock();
        return s && s->isImporting && !(s->currentRun_ && s->currentRun_->isCancelled());
      },
      [weak] {
        if (auto s = weak.lock()) s->updateImportLabel();
      });
  observers_.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
      ui::kApplicationDidReceiveMemoryWarningNotification, nullptr, nullptr, [weak](auto&) {
        if (auto s = weak.lock()) s->gridThumbCache.removeAllObjects();
      }));
  navTitle->setTextColor(namedColor("ColorText", ui::Color::whiteColor()));

  layout->setColumnsCount(3);
  layout->delegate = std::static_pointer_cast<PinterestLayoutDelegate>(self());
  layout->contentPadding = {-1, 0};
  layout->cellsPadding = {8, 8};
  gridCollectionView->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self()));
  gridCollectionView->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self()));
  menuCollectionView->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self()));
  menuCollectionView->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self()));

  startAdminWatch();
  loadingScreen->setHidden(true);
  fadedScreen->setHidden(true);
  quickPreviewImageView->setHidden(true);
  feedbackView->setHidden(true);
  feedbackLabel->setHidden(true);
  emptygalleryImageView->setHidden(true);
  updateActionMenu();
  updateCallToActionButton();

  popupLabel->setFont(fontOr("InstrumentSerif-Regular", 42));
  newVersionTitle->setTextColor(ui::Color::whiteColor());
  newVersionDesc->setTextColor(ui::Color::whiteColor());
  notisBannerTitle->setTextColor(ui::Color::whiteColor());
  notisBannerTitle->setFont(fontOr("InstrumentSerif-Regular", 28));
  notisBannerTitle->setText("See what's new first.");
  notisBannerDesc->setFont(fontOr("Geist-Light", 12));
  notisBannerDesc->setTextColor(ui::Color(1, 1, 1, 0.75));
  notisBannerDesc->setText("A FEW NOTIFICATIONS A MONTH ABOUT NEW EFFECTS AND TIPS.");
  notisBannerDesc->setNumberOfLines(0);
  const ui::Color neon = namedColor("ColorNEON", ui::Color(0, 1, 0, 1));
  notisBannerButton->setTitle(std::string("NOTIFY ME"));
  notisBannerButton->setTitleColor(neon);
  notisBannerButton->setTitleFont(fontOr("Geist-Regular", 12));
  notisBannerButton->layer().setBorderColor(neon);
  notisBannerButton->layer().setBorderWidth(1);

  const auto defaults = fnd::UserDefaults::standard();
  if (!defaults->boolean("notisRequested") && defaults->boolean("firstExportDone")) {
    notisBannerView->setHidden(false);
    gridTopConstraint = kBannerHeight + 6;
  } else if (!defaults->boolean("v2.51")) {
    newVersionView->setHidden(false);
    gridTopConstraint = kBannerHeight + 6;
  }
  view()->setNeedsLayout();

  auto longPress = ui::LongPressGestureRecognizer::make([weak](ui::GestureRecognizer& g) {
    if (auto s = weak.lock()) s->handleLongPress(g);
  });
  longPress->minimumPressDuration = 0.4;
  longPress->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
  gridCollectionView->addGestureRecognizer(longPress);
  auto doubleTap = ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer& g) {
    if (auto s = weak.lock()) s->handleDoubleTap(g);
  });
  doubleTap->numberOfTapsRequired = 2;
  doubleTap->setCancelsTouchesInView(true);
  doubleTap->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
  gridCollectionView->addGestureRecognizer(doubleTap);

  // The share extension's flag, every 2 s; the timer holds the screen weakly and ends with it.
  sharedTimer_ = fnd::Timer::scheduledTimer(2.0, true, [weak](fnd::Timer& timer) {
    if (auto s = weak.lock()) s->checkForNewImages();
    else timer.invalidate();
  });

  registerSegue("migrateSegue", SegueKind::present, [] {
    return ui::Storyboard::instantiate(MigrationVC::kStoryboard, MigrationVC::kIdentifier);
  });
  for (const auto& [segue, scene] : std::initializer_list<std::pair<const char*, const char*>>{
           {"edit", "EditVC"},
           {"camera", "MIRVOKCamVC"},
           {"info", "InfoVC"},
           {"dashboard", "DashboardVC"},
           {"news", "NewsVC"}}) {
    const std::string sceneName = scene;
    registerSegue(segue, SegueKind::present,
                  [sceneName] { return ui::Storyboard::instantiate(kStoryboard, sceneName); });
  }
}

void HomeVC::viewWillAppear(bool) {
  // The limited-access mark on the info button.
  auto dot = infoBtn->viewWithTag(kLimitedDotTag);
  if (!dot) {
    dot = ui::View::make(cg::Rect(30, 6, 8, 8));
    dot->setTag(kLimitedDotTag);
    dot->setBackgroundColor(namedColor("ColorNEON", ui::Color(0, 1, 0, 1)));
    dot->layer().setCornerRadius(4);
    infoBtn->addSubview(dot);
  }
  dot->setHidden(ph::PhotoLibrary::authorizationStatus(ph::AccessLevel::readWrite) !=
                 ph::AuthorizationStatus::limited);
  const bool migrated = fnd::UserDefaults::standard()->boolean("migrateImagesToDisk");
  if (migrated || KivImageCore::imageCount() == 0) {
    reloadGallery();
    reloadGrid();
    fnd::print("images.count " + std::to_string(images.size()));
    updateEmptyState();
  } else {
    reloadGrid();
    updateCounterLabel();
  }
  updateActionMenu();
  updateCallToActionButton();
}

void HomeVC::viewDidAppear(bool) {
  EditsCatalogSyncing::syncInstalledIfDue();
  gradient->setFrame(loadingScreen->bounds());
  gradient->setStartPoint({0, 0});
  gradient->setEndPoint({1, 1});
  rebuildGradientColors();
  std::weak_ptr<HomeVC> weak = self();
  fnd::DispatchQueue::main()->asyncAfter(0.2, [weak] {
    if (auto s = weak.lock()) s->requestTrackingAuthorization();
  });
  const auto defaults = fnd::UserDefaults::standard();
  if (defaults->boolean("migrateImagesToDisk") || KivImageCore::imageCount() == 0) {
    defaults->set("migrateImagesToDisk", true);
  } else if (!migrationShown_) {
    migrationShown_ = true;
    performSegueIfAvailable("migrateSegue");
  }
  loadSharedImages();
  thumbnailMigrationPending_ = true;
  startThumbnailMigrationWhenShown(false);
  fnd::DispatchQueue::main()->asyncAfter(kThumbnailMigrationDelay, [weak] {
    if (auto s = weak.lock()) s->startThumbnailMigrationWhenShown(true);
  });
  const auto holder =
      std::dynamic_pointer_cast<PendingSharedEditHolding>(ui::Application::shared().delegate);
  if (const auto parameters = holder ? holder->takePendingSharedEdit() : std::nullopt)
    presentSharedEdit(*parameters);
}

void HomeVC::rebuildGradientColors() {
  const ui::Color base = namedColor("ColorBackground", ui::Color::black());
  const auto traits = view()->traitCollection();
  const ui::RGBA rgba = base.resolved(traits);
  const ui::Color resolved(rgba.r, rgba.g, rgba.b, rgba.a);
  const ui::Color a = resolved.withAlphaComponent(0.7), b = resolved.withAlphaComponent(0.4),
                  c = resolved.withAlphaComponent(0.3);
  gradientSet = {{a, b, c}, {c, a, b}, {b, c, a}};
  if (currentGradient < gradientSet.size()) gradient->setColors(gradientSet[currentGradient]);
}

void HomeVC::traitCollectionDidChange() { rebuildGradientColors(); }

void HomeVC::startGradientAnimation() {
  // The overlay's colours step through the sets, a closed loop of 0.6 s per set.
  if (gradientTimer_ || gradientSet.empty()) return;
  std::weak_ptr<HomeVC> weak = self();
  gradientTimer_ = fnd::Timer::scheduledTimer(0.6, true, [weak](fnd::Timer& timer) {
    auto s = weak.lock();
    if (!s) return timer.invalidate();
    if (s->gradientSet.empty()) return;
    s->currentGradient = (s->currentGradient + 1) % s->gradientSet.size();
    s->gradient->setColors(s->gradientSet[s->currentGradient]);
  });
}

// --- Gallery data ---

void HomeVC::reloadGallery() {
  const size_t pages = std::max<size_t>(1, (images.size() + kPageSize - 1) / kPageSize);
  const size_t limit = pages * kPageSize;
  images = KivImageCore::fetchImages(0, int64_t(limit));
  hasMorePhotosToLoad = images.size() >= limit;
  videos = videoServices_->fetchAll();
  gridItems = HomeGridItem::merged(images, videos);
  refreshMissingVideoIDs();
  updateCounterLabel();
  // Selected records that are gone leave the selection.
  std::erase_if(selectedItems, [this](const std::string& id) { return !rowOf(id); });
}

void HomeVC::loadMorePhotosIfNeeded(int64_t displayedIndex) {
  if (!hasMorePhotosToLoad || isLoadingMorePhotos) return;
  if (displayedIndex < int64_t(gridItems.size()) - int64_t(kLookAhead)) return;
  isLoadingMorePhotos = true;
  auto page = KivImageCore::fetchImages(int64_t(images.size()), int64_t(kPageSize));
  if (page.size() < kPageSize) hasMorePhotosToLoad = false;
  std::set<std::string> known;
  for (const auto& image : images) known.insert(image->objectID().uriRepresentation().absoluteString());
  std::erase_if(page, [&](const auto& image) {
    return known.count(image->objectID().uriRepresentation().absoluteString()) != 0;
  });
  if (!page.empty()) {
    images.insert(images.end(), page.begin(), page.end());
    gridItems = HomeGridItem::merged(images, videos);
    reloadGrid();
  }
  isLoadingMorePhotos = false;
}

void HomeVC::refreshMissingVideoIDs() {
  std::set<std::string> missing;
  const auto status = ph::PhotoLibrary::authorizationStatus(ph::AccessLevel::readWrite);
  const bool libraryReadable =
      status == ph::AuthorizationStatus::authorized || status == ph::AuthorizationStatus::limited;
  std::vector<std::string> libraryIDs;
  for (const auto& video : videos)
    if (video->sourceType() == 0 && video->photosAssetLocalIdentifier())
      libraryIDs.push_back(*video->photosAssetLocalIdentifier());
  std::set<std::string> found;
  if (libraryReadable && !libraryIDs.empty())
    for (const auto& asset : ph::Asset::fetchAssets(libraryIDs)) found.insert(asset->localIdentifier());
  const auto folder = videoServices_->videosDirectoryURL();
  for (const auto& video : videos) {
    const auto id = video->id();
    if (!id) continue;
    if (video->sourceType() == 0) {
      const auto local = video->photosAssetLocalIdentifier();
      if (libraryReadable && local && !found.count(*local)) missing.insert(id->uuidString());
    } else if (video->sourceType() == 1) {
      const auto name = video->folderName();
      const auto file = video->originalFileName();
      bool exists = false;
      try {
        exists = name && file &&
                 fnd::FileManager::fileExists(fnd::safeJoin(fnd::safeJoin(folder, *name), *file));
      } catch (const fnd::Error&) {
        exists = false;  // a stored name that is not one plain name counts as no file
      }
      if (!exists) missing.insert(id->uuidString());
    }
  }
  missingVideoIDs = std::move(missing);
}

bool HomeVC::isVideoSourceMissing(const MirvokVideo& video) const {
  const auto id = video.id();
  return id && missingVideoIDs.count(id->uuidString()) != 0;
}

void HomeVC::updateCounterLabel() {
  const int64_t items = KivImageCore::imageCount() + videoServices_->count();
  const int64_t exports = fnd::UserDefaults::standard()->integer("exportCounter");
  const std::string text = counterText(items, exports);
  counterLabel->setText(text);
  counterLabel->setHidden(text.empty());
}

void HomeVC::updateEmptyState() {
  feedbackLabel->setHidden(!gridItems.empty());
  emptygalleryImageView->setHidden(!gridItems.empty());
}

void HomeVC::showFirstPage(std::vector<std::shared_ptr<KivImage>> firstPage) {
  images = std::move(firstPage);
  hasMorePhotosToLoad = images.size() >= kPageSize;
  videos = videoServices_->fetchAll();
  gridItems = HomeGridItem::merged(images, videos);
  refreshMissingVideoIDs();
  updateCounterLabel();
  reloadGrid();
}

void HomeVC::reloadGrid() {
  readPhotoSizes();
  if (gridCollectionView) gridCollectionView->reloadData();
}

void HomeVC::readPhotoSizes() {
  std::map<std::string, PreviewFile> files;  // by the layout's key
  for (const auto& item : gridItems)
    if (const auto* photo = item.photo())
      if (auto file = previewFile(**photo)) {
        std::string key = file->path();
        if (!photoSizeCache_.count(key)) files.emplace(std::move(key), std::move(*file));
      }
  const std::vector<std::pair<std::string, PreviewFile>> unread(files.begin(), files.end());
  std::vector<std::optional<cg::Size>> sizes(unread.size());
  fnd::DispatchQueue::concurrentPerform(unread.size(), [&](size_t i) {
    sizes[i] = KivImageCore::imagePixelSize(unread[i].second.fileName, unread[i].second.folder);
  });
  for (size_t i = 0; i < unread.size(); ++i)
    if (sizes[i] && sizes[i]->width > 0) photoSizeCache_[unread[i].first] = *sizes[i];
}

cg::Size HomeVC::itemSize(const ui::IndexPath& ip) {
  const double w = layout->width();
  double r = defaultAspectRatio();
  if (ip.item >= 0 && ip.item < int64_t(gridItems.size())) {
    const auto& item = gridItems[size_t(ip.item)];
    if (const auto* video = item.videoRecord()) {
      const auto box = videoServices_->decodedCropBox(**video);
      if (box && box->width() > 0 && box->height() > 0) {
        r = box->height() / box->width();
      } else {
        const double vw = double((*video)->naturalWidthPx()), vh = double((*video)->naturalHeightPx());
        const int64_t angle = (*video)->preferredTransformAngleDeg();
        if (vw > 0 && vh > 0) r = (angle == 90 || angle == 270) ? vw / vh : vh / vw;
      }
    } else {
      const auto& photo = **item.photo();
      bool known = false;
      if (const auto file = previewFile(photo)) {
        const std::string key = file->path();
        if (auto it = photoSizeCache_.find(key); it != photoSizeCache_.end()) {
          r = it->second.height / it->second.width;
          known = true;
        } else if (auto size = KivImageCore::imagePixelSize(file->fileName, file->folder);
                   size && size->width > 0) {
          photoSizeCache_[key] = *size;
          r = size->height / size->width;
          known = true;
        }
      }
      if (!known) {
        const std::string key = item.objectURI();
        if (auto it = photoSizeCache_.find(key); it != photoSizeCache_.end()) {
          r = it->second.height / it->second.width;
        } else if (const auto data = photo.processedImage()) {
          if (auto source = cg::ImageSource::createWithData(*data)) {
            if (auto props = source->copyProperties(0)) {
              const auto pw = props->count(cg::kImagePropertyPixelWidth)
                                  ? props->at(cg::kImagePropertyPixelWidth).number()
                                  : std::nullopt;
              const auto ph = props->count(cg::kImagePropertyPixelHeight)
                                  ? props->at(cg::kImagePropertyPixelHeight).number()
                                  : std::nullopt;
              if (pw && ph && *pw > 0) {
                photoSizeCache_[key] = cg::Size(*pw, *ph);
                r = *ph / *pw;
              }
            }
          }
        }
      }
    }
  }
  return {w, w * r};
}

cg::Size HomeVC::thumbnailPixelSize(const ui::IndexPath& ip) {
  cg::Size size = itemSize(ip);
  if (!(size.width > 0) || !(size.height > 0)) {
    const double gridWidth = gridCollectionView ? gridCollectionView->bounds().width() : 0;
    size.width = gridWidth > 0 ? (gridWidth - 16) / 3 : 120;
    size.height = size.width * defaultAspectRatio();
  }
  double scale = view()->traitCollection().displayScale;
  if (!(scale > 0)) scale = 3;
  return {std::round(size.width * scale), std::round(size.height * scale)};
}

// --- Selection ---

std::string HomeVC::itemID(const HomeGridItem& item) { return item.objectURI(); }

std::optional<int64_t> HomeVC::rowOf(const std::string& id) const {
  for (size_t i = 0; i < gridItems.size(); ++i)
    if (itemID(gridItems[i]) == id) return int64_t(i);
  return std::nullopt;
}

std::vector<int64_t> HomeVC::selectedRows() const {
  std::vector<int64_t> rows;
  for (const auto& id : selectedItems)
    if (auto row = rowOf(id)) rows.push_back(*row);
  return rows;
}

bool HomeVC::isSelected(int64_t row) const {
  if (row < 0 || row >= int64_t(gridItems.size())) return false;
  const auto id = itemID(gridItems[size_t(row)]);
  return std::find(selectedItems.begin(), selectedItems.end(), id) != selectedItems.end();
}

void HomeVC::clearSelection() {
  selectedItems.clear();
  refreshVisibleBorders();
}

bool HomeVC::selectionMixesPhotosAndVideos() const {
  bool photo = false, video = false;
  for (int64_t row : selectedRows()) {
    (gridItems[size_t(row)].isVideo() ? video : photo) = true;
    if (photo && video) return true;
  }
  return false;
}

std::shared_ptr<KivImage> HomeVC::getSelectedImage() const {
  if (selectedItems.empty()) {
    fnd::print("⚠️ getSelectedImage: Ingen selection");
    return nullptr;
  }
  const auto row = rowOf(selectedItems.front());
  if (!row) return nullptr;
  const auto* photo = gridItems[size_t(*row)].photo();
  return photo ? *photo : nullptr;
}

void HomeVC::refreshVisibleBorders() {
  if (!gridCollectionView) return;
  for (const auto& cell : gridCollectionView->visibleCells()) {
    auto grid = std::dynamic_pointer_cast<GridCVCell>(cell);
    const auto ip = gridCollectionView->indexPathForCell(*cell);
    if (grid && ip) grid->applySelectionBorder(isSelected(ip->item));
  }
}

void HomeVC::showMaximumSelectionAlert() {
  auto alert = ui::AlertController::make(std::string("Maximum Selection"),
                                         std::string("You can only select up to 100 items at a time"),
                                         ui::AlertController::Style::alert);
  alert->tintColor = ui::Color::named("ColorText");
  alert->addAction(ui::AlertAction::make("OK"));
  present(alert, true);
}

// --- Collection views ---

int64_t HomeVC::numberOfItems(ui::CollectionView& cv, int64_t) {
  return cv.tag() == kMenuTag ? int64_t(kHomeMenuTitles.size()) : int64_t(gridItems.size());
}

std::shared_ptr<ui::CollectionViewCell> HomeVC::cellForItem(ui::CollectionView& cv,
                                                            const ui::IndexPath& ip) {
  if (cv.tag() == kMenuTag) {
    auto cell = std::dynamic_pointer_cast<HomeMenuCVCell>(cv.dequeueReusableCell("homeMenu", ip));
    if (!cell) return ui::CollectionViewCell::make();
    std::shared_ptr<ui::CollectionViewCell> result = cell;
    ui::View::performWithoutAnimation([&] {
      cell->setAccessibilityIdentifier("homeMenu." + std::to_string(ip.item));
      auto button = cell->menuBtn.lock();
      if (!button) return;
      std::string title = ip.item < int64_t(kHomeMenuTitles.size()) ? kHomeMenuTitles[size_t(ip.item)] : "";
      std::transform(title.begin(), title.end(), title.begin(), ::toupper);
      button->setTitle(title);
      // Taps go to the collection view, which dispatches them by row.
      button->setUserInteractionEnabled(false);
      const auto enabled = menuEnabled({int64_t(selectedItems.size()), selectionMixesPhotosAndVideos(),
                                        copiedEdit || copiedVideoEdit, isImporting || isExporting});
      const bool on = ip.item < int64_t(enabled.size()) && enabled[size_t(ip.item)];
      button->setEnabled(on);
      button->layer().setBorderColor(ui::Color::named(on ? "ColorButton" : "ColorMuted"));
    });
    return result;
  }
  auto cell = std::dynamic_pointer_cast<GridCVCell>(cv.dequeueReusableCell(GridCVCell::kReuseIdentifier, ip));
  if (!cell) return ui::CollectionViewCell::make();
  cell->setAccessibilityIdentifier("gridCell." + std::to_string(ip.item));
  if (auto gray = ui::Color::named("ColorGray")) cell->setBackgroundColor(gray->withAlphaComponent(0.05));
  auto picture = cell->gridImageView.lock();
  if (!picture) return cell;
  if (ip.item < 0 || ip.item >= int64_t(gridItems.size())) {
    picture->setImage(nullptr);
    picture->setAlpha(0);
    return cell;
  }
  const auto& item = gridItems[size_t(ip.item)];
  const cg::Size size = thumbnailPixelSize(ip);
  const auto key = thumbnailCacheKey(item, size);
  if (key)
    if (auto cached = gridThumbCache.object(*key)) {
      picture->setImage(*cached);
      picture->setAlpha(1);
      decorateGridCell(*cell, **cached, item, ip.item);
      return cell;
    }
  picture->setImage(nullptr);
  picture->setAlpha(0);
  for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(picture->subviews())) sub->removeFromSuperview();
  loadGridThumbnail(item, key.value_or(""), ip.item, size);
  return cell;
}

void HomeVC::loadGridThumbnail(const HomeGridItem& item, const std::string& key, int64_t row,
                               cg::Size size) {
  std::weak_ptr<HomeVC> weak = self();
  const std::string id = itemID(item);
  // The record is read here, on the main thread; the worker gets plain values only.
  struct Source {
    std::optional<PreviewFile> file;
    std::optional<fnd::Data> processed;
    std::optional<std::filesystem::path> videoThumbnail;
  } source;
  if (const auto* photo = item.photo()) {
    source.file = previewFile(**photo);
    if (!source.file) source.processed = (*photo)->processedImage();
  } else {
    source.videoThumbnail = videoServices_->thumbnailURL(**item.videoRecord());
  }
  auto group = backgroundWork();
  group->enter();
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([weak, source, key, row, size, id, group] {
    struct Leave {
      std::shared_ptr<fnd::DispatchGroup> group;
      ~Leave() { group->leave(); }
    } leave{group};
    std::shared_ptr<const ui::Image> picture;
    const double m = std::max(size.width, size.height);
    if (source.file && m > 0) {
      picture = KivImageCore::downsampledImage(source.file->fileName, source.file->folder, m);
      if (!picture) picture = KivImageCore::loadImage(source.file->fileName, source.file->folder);
    } else if (source.processed) {
      if (auto s = cg::ImageSource::createWithData(*source.processed))
        if (auto bitmap = s->createImage(0)) picture = ui::Image::make(*bitmap);
    } else if (source.videoThumbnail) {
      picture = ui::Image::fromFile(source.videoThumbnail->string());
    }
    const bool real = picture != nullptr;
    if (!picture) picture = ui::Image::named("noimage");
    if (!picture) return;
    std::shared_ptr<const ui::Image> scaled = picture;
    const cg::Size p = picture->size();
    // A decode already at the cell's size is shown as it is.
    const bool cellSized = picture->scale() == 1 && picture->pixelWidth() == int64_t(size.width) &&
                           picture->pixelHeight() == int64_t(size.height);
    if (!cellSized && p.width > 0 && p.height > 0 && size.width > 0 && size.height > 0) {
      const double scale = std::max(size.width / p.width, size.height / p.height);
      if (auto r = resized(*picture, {p.width * scale, p.height * scale})) scaled = r;
    }
    auto home = weak.lock();
    if (!home) return;
    if (real && !key.empty())
      home->gridThumbCache.setObject(scaled, key,
                                     size_t(scaled->pixelWidth() * scaled->pixelHeight() * 4));
    fnd::DispatchQueue::main()->async([weak, row, scaled, id] {
      if (auto s = weak.lock()) s->fadeInThumbnail(row, scaled, id);
    });
  });
}

void HomeVC::fadeInThumbnail(int64_t row, const std::shared_ptr<const ui::Image>& picture,
                             const std::string& id) {
  if (row < 0 || row >= int64_t(gridItems.size()) || itemID(gridItems[size_t(row)]) != id) return;
  auto cell = std::dynamic_pointer_cast<GridCVCell>(gridCollectionView->cellForItem({0, row}));
  if (!cell) return;
  auto view = cell->gridImageView.lock();
  if (!view) return;
  ui::View::animate(0.2, [&] {
    view->setImage(picture);
    view->setAlpha(1);
  });
  decorateGridCell(*cell, *picture, gridItems[size_t(row)], row);
  startThumbnailMigrationWhenShown(false);
}

void HomeVC::startThumbnailMigrationWhenShown(bool now) {
  if (!thumbnailMigrationPending_) return;
  if (!now && !gridItems.empty() && gridCollectionView) {
    const auto cells = gridCollectionView->visibleCells();
    if (cells.empty()) return;  // not laid out yet
    for (const auto& cell : cells) {
      auto grid = std::dynamic_pointer_cast<GridCVCell>(cell);
      auto view = grid ? grid->gridImageView.lock() : nullptr;
      if (view && !view->image()) return;
    }
  }
  thumbnailMigrationPending_ = false;
  KivImageThumbnailMigration::start();
}

void HomeVC::decorateGridCell(GridCVCell& cell, const ui::Image& picture, const HomeGridItem& item,
                              int64_t row) {
  auto view = cell.gridImageView.lock();
  if (!view) return;
  const cg::Size itemBounds = itemSize({0, row});
  const cg::Rect bounds = itemBounds.width > 0 && itemBounds.height > 0
                              ? cg::Rect(0, 0, itemBounds.width, itemBounds.height)
                              : view->bounds();
  const cg::Rect frame = aspectFit(picture.size(), bounds);
  for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(view->subviews())) sub->removeFromSuperview();
  auto overlay = ui::View::make(frame);
  overlay->layer().setBorderWidth(0);
  overlay->layer().setBorderColor(ui::Color::named("ColorNEON"));
  overlay->setTag(kSelectionOverlayTag);
  view->addSubview(overlay);
  cell.applySelectionBorder(isSelected(row));

  std::optional<std::string> badge;
  if (const auto* video = item.videoRecord()) {
    if (isVideoSourceMissing(**video)) badge = "icon-removed-asset";
    else if (videoHasEdits(**video)) badge = "icon-edited";
  } else if (photoHasEdits(**item.photo())) {
    badge = "icon-edited";
  }
  if (badge)
    if (auto image = ui::Image::named(*badge)) {
      auto badgeView = ui::ImageView::make(image);
      badgeView->setTag(kBadgeTag);
      badgeView->setAccessibilityIdentifier(*badge);
      const cg::Size s = image->size();
      badgeView->setFrame(cg::Rect(frame.midX() - s.width / 2, frame.midY() - s.height / 2, s.width, s.height));
      view->addSubview(badgeView);
    }
  if (const auto* video = item.videoRecord(); video && (*video)->videoDurationSeconds() > 0) {
    auto label = ui::Label::make();
    label->setFont(fontOr("Geist-Regular", 10));
    label->setTextColor(ui::Color::whiteColor());
    label->setText(formatDuration((*video)->videoDurationSeconds()));
    const cg::Size fit = label->sizeThatFits({200, 40});
    label->setFrame(cg::Rect(7, 3, fit.width, fit.height));
    auto pill = ui::View::make(cg::Rect(frame.minX() + 8, frame.minY() + 8, fit.width + 14, fit.height + 6));
    pill->setBackgroundColor(ui::Color(0, 0, 0, 0.3));
    pill->layer().setCornerRadius((fit.height + 6) / 2);
    pill->setClipsToBounds(true);
    pill->setTag(kDurationPillTag);
    pill->setAccessibilityIdentifier("durationPill");
    pill->addSubview(label);
    view->addSubview(pill);
  }
}

void HomeVC::willDisplay(ui::CollectionView& cv, ui::CollectionViewCell&, const ui::IndexPath& ip) {
  if (cv.tag() != kMenuTag) loadMorePhotosIfNeeded(ip.item);
}

void HomeVC::didSelectItem(ui::CollectionView& cv, const ui::IndexPath& ip) {
  if (cv.tag() == kMenuTag) {
    if (isImporting || isExporting) return;
    const auto actions = HomeMenuActions::installed();
    const auto enabled = menuEnabled({int64_t(selectedItems.size()), selectionMixesPhotosAndVideos(),
                                      copiedEdit || copiedVideoEdit, false});
    auto& home = *this;
    switch (ip.item) {
      case 3: return actions->exportSelection(home);
      case 5: return actions->confirmDeleteSelected(home);
      case 0: case 1: case 2: case 4: case 6: {
        auto cell = std::dynamic_pointer_cast<HomeMenuCVCell>(cv.cellForItem(ip));
        auto button = cell ? cell->menuBtn.lock() : nullptr;
        if (!button || !button->isEnabled() || !enabled[size_t(ip.item)]) return;
        if (ip.item == 0) actions->openQuickEdits(home);
        if (ip.item == 1) actions->copyEdit(home);
        if (ip.item == 2) actions->pasteEdit(home);
        if (ip.item == 4) actions->duplicateSelected(home);
        if (ip.item == 6) actions->shareEditLink(home);
        return;
      }
      default:
        fnd::print("Nothing to do");
        return;
    }
  }
  auto cell = std::dynamic_pointer_cast<GridCVCell>(cv.cellForItem(ip));
  if (cell && ip.item >= 0 && ip.item < int64_t(gridItems.size())) {
    const auto id = itemID(gridItems[size_t(ip.item)]);
    if (isSelected(ip.item)) {
      std::erase(selectedItems, id);
      cell->applySelectionBorder(false);
    } else if (selectedItems.size() >= kMaxSelection) {
      showMaximumSelectionAlert();
      return;
    } else {
      selectedItems.push_back(id);
      cell->applySelectionBorder(true);
    }
  }
  updateActionMenu();
  updateCallToActionButton();
}

// --- Menu and call-to-action ---

void HomeVC::updateActionMenu() {
  const bool any = !selectedItems.empty();
  toolBarView->setHidden(!any);
  ui::View::animate(0.1, 0, 0, [&] {
    toolbarHeightConstraint = any ? kMenuHeight : 0;
    view()->setNeedsLayout();
  });
  ui::View::performWithoutAnimation([&] { menuCollectionView->reloadData(); });
}

void HomeVC::updateCallToActionButton() {
  loadingCTAIndicator->stopAnimating();
  loadingCTAIndicator->setHidden(true);
  const auto rows = selectedRows();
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
  if (!editModeReady && selectedItems.size() < 2) {
    if (isImporting || isExporting) return;
    loadingCTAIndicator->color = ui::Color::named("ColorButtonText");
    loadingCTAIndicator->setHidden(false);
    loadingCTAIndicator->startAnimating();
    ctaButton->setTitle(std::string());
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
      s->fadedScreen->setAlpha(1);
      s->fadedScreen->setUserInteractionEnabled(true);
      s->popupLabel->setText("");
      s->feedbackView->setHidden(true);
    });
  });
}

void HomeVC::updateImportProgress(int64_t completed, int64_t total) {
  if (total == 0) return;
  loadingBarView->setHidden(false);
  const double w = view()->bounds().width();
  loadingbarConstraint = w - double(completed) / double(total) * w;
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
  const double fraction = std::clamp(double(done) / double(total), 0.0, 1.0);
  loadingbarConstraint = w - fraction * w;
  importLabel->setText(applyEditText(done, total));
  if (done == 0) {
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
    if (auto s = weak.lock(); s && s->loadingbarHeightConstraint == 0) s->loadingBanner->setHidden(true);
  });
}

void HomeVC::hideLoadingBanner() { collapseLoadingBanner(0); }

void HomeVC::cancelLoadingTapped() {
  if (loadingBannerCancelHandler) loadingBannerCancelHandler();
}

void HomeVC::updateImportLabel() {
  if (currentRun_ && currentRun_->isCancelled()) return;
  importLabel->setText(downloads_->labelText(lastImportCompleted_, lastImportTotal_));
}

void HomeVC::newVersionClose() {
  newVersionView->setHidden(true);
  fnd::UserDefaults::standard()->set("v2.51", true);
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
