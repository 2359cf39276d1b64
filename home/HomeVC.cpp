/*
 * Builds the gallery screen in code, lays it out by frames and connects it to its data, gestures,
 * notifications and timers. loadView makes the views, viewDidLoad wires them and sets their first
 * state, and each appearance refreshes the content and starts the work that waited for the screen.
 * Heights and offsets are kept as plain numbers: code changes a number and asks for a layout, and
 * layoutViews derives the frames from them. Callbacks take a weak pointer from self(), so neither
 * a timer nor a button keeps the screen alive.
 */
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
#include "platform/uikit/Window.h"
#include "render/photo/ImageUtilities.h"
#include "ui/KitCells.h"
#include "ui/ScrollEdgeFadeController.h"
#include "ui/UIKitHelpers.h"

namespace mirvok {
namespace {
// The banners' close cross, drawn in its button's tint.
std::shared_ptr<const ui::Image> templateCross() {
  const auto image = ui::Image::named("icon-cross-small");
  // As a template the image gives just its shape and takes the button's tint, so one asset serves
  // the white crosses on the dark banners and the text-coloured one on the loading banner. A
  // missing asset gives null.
  return image ? image->withRenderingMode(ui::Image::RenderingMode::alwaysTemplate) : nullptr;
}


// Set in viewDidLoad and read by current(). Being weak it doesn't own the screen, so current()
// gives null before the view has loaded and after the screen is destroyed.
std::weak_ptr<HomeVC> liveHome;

constexpr double kCTAHeight = 52;
constexpr double kCounterHeight = 18;
constexpr double kSideMargin = 20;
constexpr double kBottomMargin = 12;
// The latest the thumbnail migration waits for the first screen, in seconds.
constexpr double kThumbnailMigrationDelay = 1.0;
constexpr int64_t kLimitedDotTag = 1279872324;  // "LIMD"

// A bundle font, or the system font of that size when it is missing.
ui::Font fontOr(const char* name, double size) {
  return ui::Font::named(name, size).value_or(ui::Font::systemFont(size));
}

// Colours come from the app's assets; the fallback keeps the screen usable when a name isn't
// found.
ui::Color namedColor(const char* name, ui::Color fallback) {
  return ui::Color::named(name).value_or(fallback);
}

}  // namespace

// The object has to belong to a shared_ptr before self() works. The constructor therefore sets up
// just the cache, and whatever needs self() waits for loadView and viewDidLoad.
std::shared_ptr<HomeVC> HomeVC::make() {
  auto vc = std::shared_ptr<HomeVC>(new HomeVC());
  vc->storyboardIdentifier = kIdentifier;
  return vc;
}

HomeVC::HomeVC() {
  // The cache is bounded twice, by a total cost of 33554432, which is 32 × 1024 × 1024, and by 120
  // entries, so neither a few large pictures nor many small ones can fill it without end.
  gridThumbCache.setTotalCostLimit(33554432);
  gridThumbCache.setCountLimit(120);
}

// Runs without self(), as shared_from_this can't be used during destruction. Invalidating the
// timers here spares them one more tick, at which they would find the screen gone and stop by
// themselves.
HomeVC::~HomeVC() {
  if (sharedTimer_) sharedTimer_->invalidate();
  if (gradientTimer_) gradientTimer_->invalidate();
  // An import still running stops with the gallery; its hold on the app goes with it.
  endImportBackgroundTask();
}

std::shared_ptr<HomeVC> HomeVC::current() { return liveHome.lock(); }

// Gives callbacks and delegate setters a pointer of the right type. It throws when no shared_ptr
// owns the object, so it can't be called from the constructor or the destructor.
std::shared_ptr<HomeVC> HomeVC::self() {
  return std::static_pointer_cast<HomeVC>(shared_from_this());
}

// --- Views ---

void HomeVC::loadView() {
  auto root = ui::View::make();
  root->setBackgroundColor(namedColor("ColorBackground", ui::Color::black()));
  // The root is set before buildViews, which reads it back through view().
  setView(root);
  buildViews();
}

// Creates the views and adds them to the root, without frames: these come later from layoutViews.
// Colours and texts that depend on stored state are set in viewDidLoad.
void HomeVC::buildViews() {
  const auto& root = view();
  const ui::Color text = namedColor("ColorText", ui::Color::whiteColor());
  std::weak_ptr<HomeVC> weak = self();
  // Turns a member function into a button action. The screen owns its buttons, so a strong pointer
  // in the action would make a cycle, and neither would be freed.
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
  // No member holds this button, so layoutViews finds it again by the tag 1 and gives it the
  // title's frame.
  dashboard->setTag(1);

  counterLabel = MirvokLabel::make<LLabelUltraSmall>();
  counterLabel->setTextAlignment(ui::TextAlignment::center);
  counterLabel->setAccessibilityIdentifier("home.counter");

  // The layout is a member that viewDidLoad configures; no data source is connected yet, so the
  // grid stays empty until then.
  gridCollectionView = ui::CollectionView::make({}, layout);
  gridCollectionView->setAccessibilityIdentifier("home.grid");
  gridCollectionView->setBackgroundColor(std::nullopt);
  gridCollectionView->registerCell(GridCVCell::kReuseIdentifier, [] { return GridCVCell::make(); });

  auto menuLayout = ui::CollectionViewFlowLayout::make();
  menuLayout->scrollDirection = ui::CollectionViewFlowLayout::ScrollDirection::horizontal;
  menuLayout->itemSize = {100, 60};
  menuLayout->minimumLineSpacing = 16;
  menuCollectionView = ui::CollectionView::make({}, menuLayout);
  // HomeVC is data source and delegate for both collection views; the tag marks this one as the
  // menu.
  menuCollectionView->setTag(kMenuTag);
  menuCollectionView->setAccessibilityIdentifier("home.menu");
  menuCollectionView->setBackgroundColor(std::nullopt);
  menuCollectionView->registerCell("homeMenu", [] { return HomeMenuCVCell::make(); });
  toolBarView = ui::View::make();
  // The menu keeps its full height while the toolbar's height varies. Clipping hides the part of
  // the menu that doesn't fit when the toolbar is folded in.
  toolBarView->setClipsToBounds(true);
  toolBarView->addSubview(menuCollectionView);

  ctaButton = MirvokButton::make<ZButtonCTA>();
  ctaButton->setTitle(std::string("ADD PHOTOS/VIDEOS"));
  ctaButton->setAccessibilityIdentifier("home.cta");
  ctaButton->addAction(ui::controlEvent::touchUpInside, on(&HomeVC::ctaButtonTap));
  loadingCTAIndicator = ui::ActivityIndicatorView::make();
  loadingCTAIndicator->setHidden(true);
  loadingCTAIndicator->setAccessibilityIdentifier("home.ctaSpinner");
  // A subview of the button, so layoutViews places the spinner in the button's own coordinates.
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
    // Both banners are made hidden; viewDidLoad decides which one, if either, is shown.
    auto banner = ui::View::make();
    // A dark card in both appearances: the white texts and the lime button read on it.
    banner->setBackgroundColor(ui::Color::white(0.23));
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
  newVersionCloseBtn->setImage(templateCross());
  newVersionCloseBtn->setTintColor(ui::Color::whiteColor());
  newVersionCloseBtn->setAccessibilityIdentifier("home.newVersionClose");
  newVersionCloseBtn->addAction(ui::controlEvent::touchUpInside, on(&HomeVC::newVersionClose));
  // The order matters, because layoutViews addresses the parts by index: title first, text second,
  // close button last. The list's type is written out since the three pointers differ in type.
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
  notisCloseBtn->setImage(templateCross());
  notisCloseBtn->setTintColor(ui::Color::whiteColor());
  notisCloseBtn->setAccessibilityIdentifier("home.notisClose");
  notisCloseBtn->addAction(ui::controlEvent::touchUpInside, on(&HomeVC::notisBannerClose));
  // Four parts here, with the action button third. layoutViews tells the two banners apart by this
  // count, so adding a view to either one changes its layout.
  for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
           notisBannerTitle, notisBannerDesc, notisBannerButton, notisCloseBtn})
    notisBannerView->addSubview(v);

  // The loading banner with its progress bar and cancel button.
  loadingBanner = ui::View::make();
  loadingBanner->setBackgroundColor(namedColor("ColorBackground", ui::Color::black()));
  // The banner's height can be smaller than that of its contents, which are placed for
  // kLoadingBannerHeight. Clipping keeps them from showing outside it.
  loadingBanner->setClipsToBounds(true);
  loadingBanner->setHidden(true);
  loadingBanner->setAccessibilityIdentifier("home.loadingBanner");
  loadingBarView = ui::View::make();
  loadingBarView->setBackgroundColor(namedColor("ColorNEON", ui::Color(0, 1, 0, 1)));
  importLabel = ZLLabel::make<ZLabelHeader3>();
  importLabel->setAccessibilityIdentifier("home.importLabel");
  loadingCancelButton = ui::Button::make();
  loadingCancelButton->setImage(templateCross());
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
  // An image view ignores touches by default, and the tap that closes the preview would not arrive
  // without this.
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

  // Listed from back to front, as a later subview lies over an earlier one. The dashboard button
  // thus sits on top of the title and gets its taps; a new view should be placed with that in
  // mind.
  for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
           navTitle, dashboard, cameraBtn, infoBtn, counterLabel, newVersionView, notisBannerView,
           gridCollectionView, feedbackLabel, emptygalleryImageView, toolBarView, ctaButton,
           fadedScreen, quickPreviewImageView, feedbackView, loadingScreen, loadingBanner})
    root->addSubview(v);
  // Views made in code aren't woken by a nib, so the call is made here by hand for the root's
  // direct subviews.
  for (const auto& v : root->subviews()) v->awakeFromNib();
}

// The order is fixed: the header's numbers feed layoutViews, and the gradient needs the overlay's
// new bounds. A layer doesn't follow the size of its view by itself.
void HomeVC::viewDidLayoutSubviews() {
  updateHeaderLayout();
  layoutViews();
  gradient->setFrame(loadingScreen->bounds());
}

// headerLayout turns the width into a height and a side inset, which are stored for layoutViews,
// so a resized or rotated screen gets its own header.
void HomeVC::updateHeaderLayout() {
  const auto header = headerLayout(view()->bounds().width());
  if (headerHeightConstraint != header.height) headerHeightConstraint = header.height;
  if (headerSideConstraint != header.sideInset) headerSideConstraint = header.sideInset;
}

// Computes each frame from the current bounds and the stored numbers, never from an earlier frame,
// so it can run at any time and as often as needed. The header is stacked down from the top of the
// safe area, the button and toolbar up from its bottom, and the grid gets what is left between
// them.
void HomeVC::layoutViews() {
  const cg::Rect b = view()->bounds();
  const cg::Rect safe = view()->safeAreaFrame();
  const double side = headerSideConstraint;
  const double top = safe.minY();
  // Leaves a 44-point square free on both sides for the buttons. With a width of 390 and a side of
  // 20, the title starts at 64 and is 262 wide.
  navTitle->setFrame(cg::Rect(side + 44, top, b.width() - 2 * (side + 44), headerHeightConstraint));
  if (auto dashboard = view()->viewWithTag(1)) dashboard->setFrame(navTitle->frame());
  // Centred in the header's height: a header of 60 puts the 44-point button 8 points below its
  // top.
  cameraBtn->setFrame(cg::Rect(side, top + (headerHeightConstraint - 44) / 2, 44, 44));
  infoBtn->setFrame(cg::Rect(b.width() - side - 44, top + (headerHeightConstraint - 44) / 2, 44, 44));
  const double counterTop = top + headerHeightConstraint;
  counterLabel->setFrame(cg::Rect(side, counterTop, b.width() - 2 * side, kCounterHeight));
  // The loading banner, while it shows, pushes the banners and the grid down.
  const double loadingTop = counterTop + kCounterHeight + 4;
  const double bannerTop = loadingTop + loadingbarHeightConstraint;
  // Both banners get the same frame, as at most one of them is shown.
  for (auto* banner : {newVersionView.get(), notisBannerView.get()}) {
    banner->setFrame(cg::Rect(side, bannerTop, b.width() - 2 * side, kBannerHeight));
    const auto& parts = banner->subviews();
    const double w = banner->bounds().width();
    if (parts.size() >= 3) {
      parts[0]->setFrame(cg::Rect(16, 12, w - 64, 30));
      // The text has the rest of the banner: two lines of it fit.
      parts[1]->setFrame(cg::Rect(16, 44, w - (parts.size() == 4 ? 150 : 64), kBannerHeight - 44));
    }
    // The button starts at w - 126. In a banner of four parts the text is w - 150 wide from 16 and
    // so ends at w - 134, 8 points before it.
    if (parts.size() == 4) parts[2]->setFrame(cg::Rect(w - 126, 50, 110, 30));
    parts.back()->setFrame(cg::Rect(w - 44, 4, 40, 40));
  }
  // Measured up from the bottom of the safe area: when that lies at 800, the button starts at 800
  // - 12 - 52 = 736 and the toolbar ends 8 points above it, at 728.
  const double ctaTop = safe.maxY() - kBottomMargin - kCTAHeight;
  ctaButton->setFrame(cg::Rect(kSideMargin, ctaTop, b.width() - 2 * kSideMargin, kCTAHeight));
  loadingCTAIndicator->setFrame(cg::Rect(ctaButton->bounds().midX() - 10,
                                         ctaButton->bounds().midY() - 10, 20, 20));
  const double toolbarTop = ctaTop - 8 - toolbarHeightConstraint;
  toolBarView->setFrame(cg::Rect(0, toolbarTop, b.width(), toolbarHeightConstraint));
  menuCollectionView->setFrame(cg::Rect(0, 0, b.width(), kMenuHeight));
  // gridTopConstraint is the room kept for a banner; viewDidLoad sets it to the banner's height
  // plus 6 when it shows one.
  const double gridTop = bannerTop + gridTopConstraint;
  // In a very low window the toolbar can end up above the grid's top. The height is then held at 0
  // instead of turning negative.
  gridCollectionView->setFrame(cg::Rect(0, gridTop, b.width(), std::max(0.0, toolbarTop - gridTop)));
  loadingBanner->setFrame(cg::Rect(0, loadingTop, b.width(), loadingbarHeightConstraint));
  // loadingbarConstraint is the part of the width not yet filled. On a width of 390, a value of
  // 195 draws half the bar and 0 draws all of it; a value beyond the width gives an empty bar.
  loadingBarView->setFrame(cg::Rect(0, kLoadingBannerHeight - 4,
                                    std::max(0.0, b.width() - loadingbarConstraint), 4));
  // The 56 points taken off are the cancel button's 44 and its margin of 12, so a long text
  // doesn't run under the cross.
  importLabel->setFrame(cg::Rect(side, 0, b.width() - 2 * side - 56, kLoadingBannerHeight));
  loadingCancelButton->setFrame(
      cg::Rect(b.width() - 12 - 44, kLoadingBannerHeight / 2 - 22 + 4, 44, 44));
  feedbackLabel->setFrame(cg::Rect(40, b.midY() + 40, b.width() - 80, 60));
  // The picture spans from 100 points above the middle to 20 below it, and the text begins at 40
  // below, which leaves a gap of 20 between them.
  emptygalleryImageView->setFrame(cg::Rect(b.midX() - 60, b.midY() - 100, 120, 120));
  fadedScreen->setFrame(b);
  quickPreviewImageView->setFrame(b);
  feedbackView->setFrame(b);
  popupLabel->setFrame(cg::Rect(20, b.midY() - 60, b.width() - 40, 120));
  loadingScreen->setFrame(b);
}

// --- Life cycle ---

void HomeVC::viewDidLoad() {
  // From here on current() finds this screen. A screen made later takes the place over.
  liveHome = self();
  videoServices_ = HomeVideoServices::installed();
  std::weak_ptr<HomeVC> weak = self();
  // The first closure tells the tracker whether downloads still matter: an import must be running
  // and not be cancelled. The second refreshes the label when the tracker has news.
  downloads_ = ImportDownloadTracker::make(
      [weak] {
        auto s = weak.lock();
        return s && s->isImporting && !(s->currentRun_ && s->currentRun_->isCancelled());
      },
      [weak] {
        if (auto s = weak.lock()) s->updateImportLabel();
      });
  installHorizontalEdgeFade(*menuCollectionView, kEdgeFadeLength);
  // Files dropped on the gallery from the desktop are imported as From Files imports them; none
  // is taken while an import or an export runs, as the call-to-action takes none then.
  ui::setFileDropTarget(
      *view(), {[weak] {
                  auto s = weak.lock();
                  return s && !s->isImporting && !s->isExporting;
                },
                [weak](const std::vector<std::string>& paths) {
                  if (auto s = weak.lock()) s->importFiles(paths);
                }});
  // The tokens returned by addObserver are kept in observers_ for as long as the screen lives. The
  // action is a member function called through the weak pointer.
  auto observe = [&](const char* name, void (HomeVC::*action)()) {
    observers_.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
        name, nullptr, nullptr, [weak, action](auto&) {
          if (auto s = weak.lock()) ((*s).*action)();
        }));
  };
  observe(ui::kApplicationDidBecomeActiveNotification, &HomeVC::refreshPhotosLimitedDot);
  observe(ui::kApplicationDidReceiveMemoryWarningNotification, &HomeVC::purgeGridThumbCache);
  // Thumbnails can be made again, so they are given up in the background as well as on a memory
  // warning, which lowers the memory the app holds while it isn't seen.
  observe(ui::kApplicationDidEnterBackgroundNotification, &HomeVC::purgeGridThumbCache);
  observe(ui::kApplicationDidReceiveMemoryWarningNotification, &HomeVC::purgeQuickEditsCache);
  navTitle->setTextColor(namedColor("ColorText", ui::Color::whiteColor()));

  layout->setColumnsCount(3);
  layout->delegate = std::static_pointer_cast<PinterestLayoutDelegate>(self());
  layout->contentPadding = {-1, 0};
  layout->cellsPadding = {8, 8};
  // HomeVC serves both collection views. They are connected after the grid's layout has its
  // columns and its delegate, so the first layout already uses those.
  gridCollectionView->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self()));
  gridCollectionView->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self()));
  menuCollectionView->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self()));
  menuCollectionView->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self()));

  startAdminWatch();
  // buildViews leaves these layers visible. They are hidden before the first appearance, or they
  // would cover the gallery.
  loadingScreen->setHidden(true);
  fadedScreen->setHidden(true);
  quickPreviewImageView->setHidden(true);
  feedbackView->setHidden(true);
  feedbackLabel->setHidden(true);
  emptygalleryImageView->setHidden(true);
  updateActionMenu();
  updateCallToActionButton();

  // Runs after the awakeFromNib calls in buildViews, so these fonts and colours replace whatever
  // the label classes set there.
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
  // At most one banner is chosen, and the notifications come first: they are offered after a first
  // export, until "notisRequested" is set. Otherwise the news of the version shows until the
  // "v2.51" flag is set. Without an export and with that flag set, the grid moves up.
  if (!defaults->boolean("notisRequested") && defaults->boolean("firstExportDone")) {
    notisBannerView->setHidden(false);
    gridTopConstraint = kBannerHeight + 6;
  } else if (!defaults->boolean("v2.51")) {
    newVersionView->setHidden(false);
    gridTopConstraint = kBannerHeight + 6;
  }
  // The grid's offset may have changed above, and the frames follow it just at the next layout.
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
  // A recognised double tap cancels its touch in the grid, so the cell doesn't treat it as a tap
  // of its own too.
  doubleTap->setCancelsTouchesInView(true);
  doubleTap->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
  gridCollectionView->addGestureRecognizer(doubleTap);

  // The share extension's flag, every 2 s; the timer holds the screen weakly and ends with it.
  sharedTimer_ = fnd::Timer::scheduledTimer(2.0, true, [weak](fnd::Timer& timer) {
    if (auto s = weak.lock()) s->checkForNewImages();
    else timer.invalidate();
  });

  // Registers a segue by name together with a closure that makes its scene, so
  // performSegueIfAvailable can open it from the name alone.
  registerSegue("migrateSegue", SegueKind::present, [] {
    return ui::Storyboard::instantiate(MigrationVC::kStoryboard, MigrationVC::kIdentifier);
  });
  for (const auto& [segue, scene] : std::initializer_list<std::pair<const char*, const char*>>{
           {"edit", "EditVC"},
           {"camera", "MIRVOKCamVC"},
           {"info", "InfoVC"},
           {"dashboard", "DashboardVC"},
           {"news", "NewsVC"}}) {
    // The closure outlives this loop, so it captures its own copy of the scene's name.
    const std::string sceneName = scene;
    registerSegue(segue, SegueKind::present,
                  [sceneName] { return ui::Storyboard::instantiate(kStoryboard, sceneName); });
  }
}

// The dot is made at the first call and found by its tag afterwards, so repeated calls don't stack
// dots; just its visibility changes. Access can be changed in the system settings while the app is
// away, which is why this also runs when the app becomes active.
void HomeVC::refreshPhotosLimitedDot() {
  auto dot = infoBtn->viewWithTag(kLimitedDotTag);
  if (!dot) {
    dot = ui::View::make(cg::Rect(30, 6, 8, 8));
    dot->setTag(kLimitedDotTag);
    dot->setBackgroundColor(ui::Color::named("ColorWarning"));
    dot->layer().setCornerRadius(4);
    infoBtn->addSubview(dot);
  }
  dot->setHidden(ph::PhotoLibrary::authorizationStatus(ph::AccessLevel::readWrite) !=
                 ph::AuthorizationStatus::limited);
}

void HomeVC::viewWillAppear(bool) {
  refreshPhotosLimitedDot();
  // With the pictures on disk, or with none to move, the gallery is loaded afresh. Otherwise the
  // migration is still ahead, and just the grid and the counter are refreshed with what is there.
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

// Starts what needs the screen to be visible. The order counts: the migration scene comes first,
// so that showLaunchNotices finds it presented and keeps its notices for a later appearance.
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
  // An empty store has nothing to migrate, so it is marked as done at once. Pictures added later
  // then don't bring up the migration scene.
  if (defaults->boolean("migrateImagesToDisk") || KivImageCore::imageCount() == 0) {
    defaults->set("migrateImagesToDisk", true);
  } else if (!migrationShown_) {
    // Raised before the segue: closing the migration scene makes this screen appear again, and the
    // scene must not open a second time.
    migrationShown_ = true;
    performSegueIfAvailable("migrateSegue");
  }
  // Looks for shared files without waiting for the flag, which also picks up files that an
  // earlier, interrupted run left behind.
  loadSharedImages();
  showLaunchNotices();
  // Raised before both tries. The first one passes false right away, and the second passes true
  // after one second, the longest the migration waits for the screen.
  thumbnailMigrationPending_ = true;
  startThumbnailMigrationWhenShown(false);
  fnd::DispatchQueue::main()->asyncAfter(kThumbnailMigrationDelay, [weak] {
    if (auto s = weak.lock()) s->startThumbnailMigrationWhenShown(true);
  });
  // A delegate that doesn't hold shared edits casts to null, and this step is then skipped.
  const auto holder =
      std::dynamic_pointer_cast<PendingSharedEditHolding>(ui::Application::shared().delegate);
  if (const auto parameters = holder ? holder->takePendingSharedEdit() : std::nullopt)
    presentSharedEdit(*parameters);
}

void HomeVC::viewWillDisappear(bool) { purgeQuickEditsCache(); }

// A layer's colours are fixed values and don't follow a change of appearance. The named colour is
// therefore resolved for the current traits, and traitCollectionDidChange calls this again when
// they change.
void HomeVC::rebuildGradientColors() {
  const ui::Color base = namedColor("ColorBackground", ui::Color::black());
  const auto traits = view()->traitCollection();
  const ui::RGBA rgba = base.resolved(traits);
  const ui::Color resolved(rgba.r, rgba.g, rgba.b, rgba.a);
  const ui::Color a = resolved.withAlphaComponent(0.7), b = resolved.withAlphaComponent(0.4),
                  c = resolved.withAlphaComponent(0.3);
  // The same three shades in three rotations, so each step moves them one place along the gradient
  // and the third leads back to the first.
  gradientSet = {{a, b, c}, {c, a, b}, {b, c, a}};
  // Keeps the animation at its present step, so a change of appearance recolours the overlay
  // without a jump back to the start.
  if (currentGradient < gradientSet.size()) gradient->setColors(gradientSet[currentGradient]);
}

void HomeVC::traitCollectionDidChange() { rebuildGradientColors(); }

void HomeVC::startGradientAnimation() {
  // The overlay's colours step through the sets, a closed loop of 0.6 s per set.
  if (gradientTimer_ || gradientSet.empty()) return;
  std::weak_ptr<HomeVC> weak = self();
  // With three sets the loop takes 1.8 s. The timer goes on after an import ends, and the check on
  // gradientTimer_ above keeps the next import from starting a second one beside it.
  gradientTimer_ = fnd::Timer::scheduledTimer(0.6, true, [weak](fnd::Timer& timer) {
    auto s = weak.lock();
    if (!s) return timer.invalidate();
    if (s->gradientSet.empty()) return;
    s->currentGradient = (s->currentGradient + 1) % s->gradientSet.size();
    s->gradient->setColors(s->gradientSet[s->currentGradient]);
  });
}

}  // namespace mirvok
