// The camera screen: its views, camera access, the capture session and the live controls.

#include "camera/MIRVOKCamVC.h"

#include <cmath>
#include <numbers>

#include "Model/KivFavoriteCore.h"
#include "camera/ReviewCVCell.h"
#include "editor/photo/EditorCells.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/CollectionViewLayout.h"
#include "platform/uikit/Haptics.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "platform/uikit/Window.h"
#include "ui/Palette.h"
#include "ui/UIKitHelpers.h"

namespace mirvok {
namespace {

// Builds the camera screen in code and drives the live device behind it. loadView makes and wires
// the views, viewDidLayoutSubviews places them, and viewDidLoad styles them, restores the last
// look and then, depending on camera permission, starts the session or shows an alert. The focus,
// zoom and exposure controls fetch the device through currentDevice and lock it before changing
// it. Camera side, look and review state leave as one value through publishSnapshot. Callbacks
// into the screen hold it weakly, so a late one does nothing.
constexpr double kRingSide = 120;
// Shrinks the focus ring from 120 to 70 points as it appears.
constexpr double kRingScale = 70.0 / 120.0;
constexpr double kSliderLength = 180;
constexpr double kSliderCentreMultiplier = 1.85;
constexpr double kCaptureSide = 72;
constexpr double kControlSide = 44;
constexpr double kStackSide = 48;
constexpr double kLookStripHeight = 94;
constexpr double kReviewStripHeight = 90;
constexpr double kBarHeight = 52;
constexpr double kMargin = 20;
constexpr const char* kOpenSettingsURL = "app-settings:";

// Makes an empty strip that scrolls sideways. The tag matters: both strips share this screen as
// data source and delegate, and the callbacks tell them apart by it.
std::shared_ptr<ui::CollectionView> makeStrip(int64_t tag, const std::string& id) {
  auto layout = ui::CollectionViewFlowLayout::make();
  layout->scrollDirection = ui::CollectionViewFlowLayout::ScrollDirection::horizontal;
  auto strip = ui::CollectionView::make(cg::Rect(), layout);
  strip->setTag(tag);
  strip->setBackgroundColor(ui::Color::clear());
  strip->showsHorizontalScrollIndicator = false;
  strip->setAccessibilityIdentifier(id);
  return strip;
}

// Opens the system settings page of the app.
void openAppSettings() {
  if (fnd::URL::fromString(kOpenSettingsURL)) ui::Application::shared().open(kOpenSettingsURL);
}

}  // namespace

MIRVOKCamVC::MIRVOKCamVC()
    : operationQueue(fnd::OperationQueue::make()),
      sessionQueue_(fnd::DispatchQueue::make("cameraSessionQueue", fnd::QoS::userInitiated)) {
  operationQueue->setQualityOfService(fnd::QoS::userInitiated);
  // One operation at a time, so queued work runs one after another instead of side by side.
  operationQueue->setMaxConcurrentOperationCount(1);
  prefersStatusBarHidden = true;
  modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
}

// Fills allFilters, favourites included, before the view loads, because restoreLastUsedLook
// searches it in viewDidLoad.
std::shared_ptr<MIRVOKCamVC> MIRVOKCamVC::make() {
  auto vc = std::shared_ptr<MIRVOKCamVC>(new MIRVOKCamVC());
  vc->storyboardIdentifier = kIdentifier;
  vc->allFilters = AllMirvokFilters().filterSections(KivFavoriteCore::favoriteFilterIds());
  return vc;
}

void MIRVOKCamVC::registerScene() {
  ui::Storyboard::registerScene("Main", kIdentifier, [] { return make(); });
}

MIRVOKCamVC::~MIRVOKCamVC() {
  // The session stops on its queue; nothing it delivers reaches this screen any more.
  if (captureSession)
    sessionQueue_->async([session = std::move(captureSession)] { session->stopRunning(); });
}

// Needs a shared_ptr that already owns the object, so it must not be called from the constructor
// or the destructor.
std::shared_ptr<MIRVOKCamVC> MIRVOKCamVC::self() {
  return std::static_pointer_cast<MIRVOKCamVC>(shared_from_this());
}

// Falls back to "NO FILTER" when the index lies outside allFilters or the look has no id, so
// callers always get a string.
std::string MIRVOKCamVC::selectedLookID() const {
  const auto& ip = selectedFilterIndex;
  if (ip.section < 0 || size_t(ip.section) >= allFilters.size()) return "NO FILTER";
  const auto& filters = allFilters[size_t(ip.section)].filters;
  if (ip.item < 0 || size_t(ip.item) >= filters.size() || !filters[size_t(ip.item)]->id)
    return "NO FILTER";
  return *filters[size_t(ip.item)]->id;
}

// Gathers the current state and hands it over in one set call, so that values from different
// moments are not mixed. A change to one of these fields shows up in the snapshot only after the
// next call.
void MIRVOKCamVC::publishSnapshot() {
  CaptureSnapshot next;
  next.generation = generation_;
  next.position = currentCameraPosition;
  next.lookID = selectedLookID();
  next.reviewing = isReviewing;
  snapshot_->set(std::move(next));
}

// Takes the device of the session's first input. It is null before a session exists or while it
// has no input, so callers must check it.
std::shared_ptr<av::CaptureDevice> MIRVOKCamVC::currentDevice() const {
  if (!captureSession || captureSession->inputs().empty()) return nullptr;
  return captureSession->inputs().front()->device();
}

// --- Views ---

void MIRVOKCamVC::loadView() {
  auto root = ui::View::make();
  root->setBackgroundColor(ui::Color::black());

  previewImageView = ui::ImageView::make();
  previewImageView->setContentMode(ui::ContentMode::scaleAspectFill);
  previewImageView->setClipsToBounds(true);
  previewImageView->setAccessibilityIdentifier("cam.preview");

  filterCollectionView = makeStrip(kLookStripTag, "cam.looks");
  reviewCollectionView = makeStrip(kReviewStripTag, "cam.reviews");

  const auto button = [](const std::string& id, const char* image) {
    auto b = ui::Button::make(ui::Button::Type::custom);
    // A null name leaves the button without a picture, as for the capture button, which is drawn
    // with its layer alone.
    if (image) b->setImage(ui::Image::named(image));
    b->setAccessibilityIdentifier(id);
    return b;
  };
  captureBtn = button("cam.capture", nullptr);
  captureBtn->setBackgroundColor(ui::Color::whiteColor());
  // Half the side as radius makes the 72-point button a circle.
  captureBtn->layer().setCornerRadius(kCaptureSide / 2);
  captureBtn->layer().setBorderWidth(4);
  captureBtn->layer().setBorderColor(ui::Color::black().withAlphaComponent(0.3));
  cameraSwitchBtn = button("cam.switch", nullptr);
  cameraSwitchBtn->setImage(ui::Image::systemNamed("arrow.triangle.2.circlepath.camera"));
  cameraSwitchBtn->setTintColor(ui::Color::whiteColor());
  flashBtn = button("cam.flash", "icon-FLASH-OFF");
  expoResetBtn = button("cam.exposureReset", "icon-sun");

  expoSlider = LSlider::make();
  // The slider offers a bias from -2 to 2; setExposureBias narrows that to what the device
  // accepts.
  expoSlider->setMinimumValue(-2);
  expoSlider->setMaximumValue(2);
  expoSlider->setValue(0);
  expoSlider->setAccessibilityIdentifier("cam.exposure");

  exitBtn = MirvokButton::make<LButtonLink>();
  exitBtn->setImage(ui::Image::named("icon-CLOSE-CAM"));
  exitBtn->setAccessibilityIdentifier("cam.exit");
  settingsBtn = MirvokButton::make<LButtonLink>();
  settingsBtn->setTitle(std::string("Feedback"));
  settingsBtn->setAccessibilityIdentifier("cam.settings");

  photoStackView = ui::View::make();
  photoStackView->setAccessibilityIdentifier("cam.stack");
  phStackImageView = ui::ImageView::make();
  phStackImageView->setContentMode(ui::ContentMode::scaleAspectFill);
  phStackLabel = MirvokLabel::make<LLabelDigitalBig>();
  phStackLabel->setTextAlignment(ui::TextAlignment::center);
  phStackLabel->setAccessibilityIdentifier("cam.stackCount");
  photoStackView->addSubview(phStackImageView);
  photoStackView->addSubview(phStackLabel);

  actionView = ui::View::make();
  actionView->setAccessibilityIdentifier("cam.actions");
  trashBtn = button("cam.trash", "icon-trash-small");
  saveBtn = MirvokButton::make<LButtonCta>();
  saveBtn->setTitle(std::string("SAVE"));
  saveBtn->setAccessibilityIdentifier("cam.save");
  editBtn = MirvokButton::make<LButtonCta>();
  editBtn->setTitle(std::string("EDIT"));
  editBtn->setAccessibilityIdentifier("cam.edit");
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{trashBtn, saveBtn, editBtn})
    actionView->addSubview(v);

  reviewView = ui::View::make();
  reviewView->setAccessibilityIdentifier("cam.reviewBar");
  reviewView->setHidden(true);
  reviewDone = MirvokButton::make<LButtonCta>();
  reviewDone->setTitle(std::string("DONE"));
  reviewDone->setAccessibilityIdentifier("cam.reviewDone");
  // The review strip sits inside the review bar, so hiding the bar hides the strip and the DONE
  // button with it.
  reviewView->addSubview(reviewCollectionView);
  reviewView->addSubview(reviewDone);

  // The order sets the stacking: the preview goes in first and lies behind all the controls, the
  // review bar goes in last and lies on top.
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
           previewImageView, filterCollectionView, captureBtn, cameraSwitchBtn, flashBtn,
           expoSlider, expoResetBtn, exitBtn, settingsBtn, photoStackView, actionView, reviewView})
    root->addSubview(v);

  // The screen owns these buttons and they own their handlers. A strong reference in a handler
  // would close a cycle and keep the screen alive for good.
  std::weak_ptr<MIRVOKCamVC> weak = self();
  // Turns a member function without arguments into a control handler that does nothing once the
  // screen has gone.
  const auto on = [weak](void (MIRVOKCamVC::*action)()) {
    return [weak, action](ui::Control&) {
      if (auto s = weak.lock()) (s.get()->*action)();
    };
  };
  captureBtn->addAction(ui::controlEvent::touchUpInside, on(&MIRVOKCamVC::capturePhoto));
  cameraSwitchBtn->addAction(ui::controlEvent::touchUpInside, on(&MIRVOKCamVC::switchCamTap));
  flashBtn->addAction(ui::controlEvent::touchUpInside, on(&MIRVOKCamVC::flashBtnTap));
  expoResetBtn->addAction(ui::controlEvent::touchUpInside, on(&MIRVOKCamVC::resetSliderTap));
  exitBtn->addAction(ui::controlEvent::touchUpInside, on(&MIRVOKCamVC::exitTap));
  // Escape does what the exit button does.
  ui::setEscapeAction(*root, [weak] {
    if (auto s = weak.lock()) s->exitTap();
  });
  settingsBtn->addAction(ui::controlEvent::touchUpInside, on(&MIRVOKCamVC::settingsTap));
  trashBtn->addAction(ui::controlEvent::touchUpInside, on(&MIRVOKCamVC::trashTap));
  saveBtn->addAction(ui::controlEvent::touchUpInside, on(&MIRVOKCamVC::saveTap));
  editBtn->addAction(ui::controlEvent::touchUpInside, on(&MIRVOKCamVC::editTap));
  reviewDone->addAction(ui::controlEvent::touchUpInside, on(&MIRVOKCamVC::reviewDoneTap));
  expoSlider->addAction(ui::controlEvent::valueChanged, [weak](ui::Control& c) {
    // The cast holds because this handler is attached to the slider and to no other control.
    if (auto s = weak.lock()) s->exposureSliderChanged(static_cast<ui::Slider&>(c));
  });
  // The photo stack is a plain view without control events, so it takes its tap through a
  // recognizer.
  auto stackTap = ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer&) {
    if (auto s = weak.lock()) s->tapOnReview();
  });
  photoStackView->addGestureRecognizer(stackTap);

  filterCollectionView->registerCell(FilterCVCell::kReuseIdentifier, [] { return FilterCVCell::make(); });
  reviewCollectionView->registerCell(ReviewCVCell::kReuseIdentifier, [] { return ReviewCVCell::make(); });
  for (const auto& strip : {filterCollectionView, reviewCollectionView}) {
    strip->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self()));
    strip->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self()));
  }
  setView(root);
}

// Works out all frames from the view's bounds and keeps no state of its own, so it can run again
// after each change of size.
void MIRVOKCamVC::viewDidLayoutSubviews() {
  const cg::Rect b = view()->bounds();
  const double w = b.width(), h = b.height();
  previewImageView->setFrame(b);
  exitBtn->setFrame(cg::Rect(kMargin, 16, kControlSide, kControlSide));
  settingsBtn->setFrame(cg::Rect(w - kMargin - 100, 16, 100, kControlSide));
  flashBtn->setFrame(cg::Rect(w - kMargin - kControlSide, 16 + kControlSide + 8, kControlSide,
                              kControlSide));
  // The lower controls hang from this line. With a height of 844, the capture button starts at 844
  // - 40 - 72 = 732 and the look strip at 732 - 16 - 94 = 622.
  const double captureY = h - 40 - kCaptureSide;
  captureBtn->setFrame(cg::Rect((w - kCaptureSide) / 2, captureY, kCaptureSide, kCaptureSide));
  // Half the difference in height is added so that the smaller button shares the capture button's
  // middle line: 732 + (72 - 44) / 2 = 746.
  cameraSwitchBtn->setFrame(cg::Rect(w - kMargin - kControlSide - 20,
                                     captureY + (kCaptureSide - kControlSide) / 2, kControlSide,
                                     kControlSide));
  photoStackView->setFrame(cg::Rect(kMargin + 20, captureY + (kCaptureSide - kStackSide) / 2,
                                    kStackSide, kStackSide));
  phStackImageView->setFrame(cg::Rect(0, 0, kStackSide, kStackSide));
  phStackLabel->setFrame(cg::Rect(0, 0, kStackSide, kStackSide));
  filterCollectionView->setFrame(cg::Rect(0, captureY - 16 - kLookStripHeight, w, kLookStripHeight));
  // The slider stands vertical, its centre at 1.85 × the view's centre X.
  expoSlider->setTransform(cg::AffineTransform::identity());
  expoSlider->setFrame(cg::Rect(0, 0, kSliderLength, 31));
  expoSlider->setCenter(cg::Point{w / 2 * kSliderCentreMultiplier, h / 2});
  expoSlider->setTransform(cg::AffineTransform::rotation(-std::numbers::pi / 2));
  // Once turned, the slider reaches half its length, 90 points, below its centre; the reset button
  // follows 8 points further down, centred on the same line.
  expoResetBtn->setFrame(cg::Rect(w / 2 * kSliderCentreMultiplier - kControlSide / 2,
                                  h / 2 + kSliderLength / 2 + 8, kControlSide, kControlSide));
  const double barY = h - 40 - kBarHeight;
  actionView->setFrame(cg::Rect(0, barY, w, kBarHeight));
  trashBtn->setFrame(cg::Rect(kMargin, 4, kControlSide, kControlSide));
  // The two buttons share what is left after three margins, the trash button and the 12-point gap.
  // With a width of 390 each gets (390 - 60 - 44 - 12) / 2 = 137, so SAVE runs from 84 to 221 and
  // EDIT from 233 to 370, one margin short of the edge.
  const double ctaWidth = (w - 3 * kMargin - kControlSide - 12) / 2;
  saveBtn->setFrame(cg::Rect(2 * kMargin + kControlSide, 0, ctaWidth, kBarHeight));
  editBtn->setFrame(cg::Rect(2 * kMargin + kControlSide + ctaWidth + 12, 0, ctaWidth, kBarHeight));
  // Starts one strip and a gap above the action bar, so that DONE lands on the action bar's row.
  // With a height of 844, barY is 752, this view starts at 646, and DONE sits 106 below that,
  // again at 752.
  reviewView->setFrame(cg::Rect(0, barY - 16 - kReviewStripHeight, w,
                                kReviewStripHeight + 16 + kBarHeight));
  reviewCollectionView->setFrame(cg::Rect(0, 0, w, kReviewStripHeight));
  reviewDone->setFrame(cg::Rect(kMargin, kReviewStripHeight + 16, w - 2 * kMargin, kBarHeight));
}

void MIRVOKCamVC::viewDidLoad() {
  filterCollectionView->registerSupplementaryView(
      ui::CollectionView::elementKindSectionHeader, "header",
      [] { return ui::CollectionReusableView::make(); });
  // Stops the user from dismissing the screen with a swipe, so it closes through its own controls.
  isModalInPresentation = true;

  const ui::Color white = ui::Color::whiteColor();
  expoSlider->setGradientColors({white, white, white});
  expoSlider->setThumbImage(ui::Image::named("icon-sun"), ui::controlState::normal);
  expoSlider->setThumbImage(ui::Image::named("icon-sun"), ui::controlState::highlighted);

  auto tap = ui::TapGestureRecognizer::make([weak = std::weak_ptr<MIRVOKCamVC>(self())](
                                                ui::GestureRecognizer& g) {
    if (auto s = weak.lock()) s->tappedOnPreview(g);
  });
  auto pinch = ui::PinchGestureRecognizer::make([weak = std::weak_ptr<MIRVOKCamVC>(self())](
                                                    ui::GestureRecognizer& g) {
    if (auto s = weak.lock()) s->handlePinch(static_cast<ui::PinchGestureRecognizer&>(g));
  });
  previewImageView->addGestureRecognizer(tap);
  previewImageView->addGestureRecognizer(pinch);
  // Image views ignore touches by default; without this line the tap and pinch recognizers would
  // never fire.
  previewImageView->setUserInteractionEnabled(true);

  exitBtn->setTitleColor(white);
  settingsBtn->setTitleColor(white);
  // The controls over the picture each stand on a round plate of their own, which holds on any
  // scene and on any photo under review; their pictures are drawn white.
  for (const auto& control : std::initializer_list<std::shared_ptr<ui::Button>>{
           exitBtn, settingsBtn, flashBtn, cameraSwitchBtn, expoResetBtn, trashBtn}) {
    control->setBackgroundColor(Palette::onPicturePlate());
    // A radius of 22 makes the 44-point buttons round and gives the 100-point-wide settings button
    // rounded ends.
    control->layer().setCornerRadius(kControlSide / 2);
  }
  // A tint colour affects a picture only in template mode, so these two are converted before the
  // white tint is set. A button without a picture is left as it is.
  for (const auto& control : {expoResetBtn, trashBtn}) {
    if (const auto image = control->image(ui::controlState::normal))
      control->setImage(image->withRenderingMode(ui::Image::RenderingMode::alwaysTemplate));
    control->setTintColor(white);
  }
  settingsBtn->underlineTitle();
  editBtn->applyInvertedStyle();
  saveBtn->applyAccentStyle();
  reviewDone->applyAccentStyle();
  phStackLabel->setTextColor(white);

  phStackImageView->layer().setCornerRadius(3);
  phStackImageView->layer().setBorderWidth(1);
  phStackImageView->layer().setBorderColor(white);
  phStackImageView->setClipsToBounds(true);

  photoStackView->setHidden(true);
  actionView->setHidden(true);
  isReviewing = false;

  restoreLastUsedLook();

  std::weak_ptr<MIRVOKCamVC> weak = self();
  // Reads the camera side when the block runs, not when it is made.
  const auto setUp = [weak] {
    if (auto s = weak.lock()) s->setupCaptureSession(s->currentCameraPosition);
  };
  const auto refuse = [weak] {
    if (auto s = weak.lock()) s->showCameraAccessAlert();
  };
  auto main = fnd::DispatchQueue::main();
  // Both outcomes are queued on the main queue. The permission callback may arrive on another
  // queue, and even when the answer is already known, the setup or the alert waits until
  // viewDidLoad has returned.
  switch (av::CaptureDevice::authorizationStatus(av::MediaType::video)) {
    case av::AuthorizationStatus::notDetermined:
      av::CaptureDevice::requestAccess(av::MediaType::video, [main, setUp, refuse](bool granted) {
        if (granted)
          main->async(setUp);
        else
          main->async(refuse);
      });
      break;
    case av::AuthorizationStatus::restricted:
    case av::AuthorizationStatus::denied:
      main->async(refuse);
      break;
    case av::AuthorizationStatus::authorized:
      main->async(setUp);
      break;
    default:
      fnd::print("Unknown AVCaptureDevice authorization status.");
  }
}

// --- Access and looks ---

void MIRVOKCamVC::showCameraAccessAlert() {
  auto alert = ui::AlertController::make(
      "Need Camera Access", "MIRVOK CAM requires camera access. Please go to Settings and give access",
      ui::AlertController::Style::alert);
  std::weak_ptr<MIRVOKCamVC> weak = self();
  // Without access the screen has nothing to show, so Cancel closes it. The other button opens the
  // settings page and leaves the screen in place.
  alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::defaultStyle,
                                         [weak](ui::AlertAction&) {
                                           if (auto s = weak.lock()) s->closeCamera();
                                         }));
  alert->addAction(ui::AlertAction::make("Settings", ui::AlertAction::Style::defaultStyle,
                                         [](ui::AlertAction&) { openAppSettings(); }));
  applyAppTint(*alert);
  present(alert, true);
}

// Looks for the stored id section by section and stops at the first match, so a look listed in two
// sections is selected in the earlier one. If nothing matches, selectedFilterIndex keeps its
// value.
void MIRVOKCamVC::restoreLastUsedLook() {
  const std::string last =
      fnd::UserDefaults::standard()->string(kLastLookKey).value_or("NO FILTER");
  bool found = false;
  for (size_t s = 0; s < allFilters.size() && !found; ++s)
    for (size_t r = 0; r < allFilters[s].filters.size() && !found; ++r)
      if (allFilters[s].filters[r]->id == last) {
        selectedFilterIndex = ui::IndexPath{int64_t(s), int64_t(r)};
        found = true;
      }
  // Published even when no look was found, so the snapshot reflects the selection from the start.
  publishSnapshot();
  filterCollectionView->reloadData();
  std::weak_ptr<MIRVOKCamVC> weak = self();
  // The scroll is put off to a later turn of the main queue, after the reload requested above. The
  // look list is checked again because there is no item to scroll to when it is empty.
  fnd::DispatchQueue::main()->async([weak] {
    auto s = weak.lock();
    if (!s || s->allFilters.empty()) return;
    s->filterCollectionView->scrollToItem(s->selectedFilterIndex,
                                          ui::CollectionView::ScrollPosition::centeredHorizontally,
                                          false);
  });
}

// --- Capture session ---

void MIRVOKCamVC::showCaptureControls() {
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
           captureBtn, flashBtn, cameraSwitchBtn, expoSlider, expoResetBtn, filterCollectionView})
    v->setHidden(false);
  reviewView->setHidden(true);
  isFocusing = false;
  isReviewing = false;
  // Drops the photo that was under review from the preview.
  previewImageView->setImage(nullptr);
  const size_t n = capturedPhotos.size();
  if (n > 0) {
    photoStackView->setHidden(false);
    phStackCount = int64_t(n);
    // The stack shows the newest photo, with the number of photos taken on top.
    phStackImageView->setImage(capturedPhotos.back().processedImage);
    phStackLabel->setText(std::to_string(n));
  } else {
    photoStackView->setHidden(true);
    phStackCount = 0;
  }
}

// --- Live controls ---

void MIRVOKCamVC::switchCamTap() {
  const auto device = currentDevice();
  if (!device) return;
  currentCameraPosition = device->position();
  setupCaptureSession(currentCameraPosition == av::CaptureDevicePosition::back
                          ? av::CaptureDevicePosition::front
                          : av::CaptureDevicePosition::back);
}

// Switches between off and on, keeping flashMode and the icon in step. The device itself is not
// touched here.
void MIRVOKCamVC::flashBtnTap() {
  switch (flashMode) {
    case av::CaptureFlashMode::off:
      flashMode = av::CaptureFlashMode::on;
      flashBtn->setImage(ui::Image::named("icon-FLASH-ON"));
      break;
    case av::CaptureFlashMode::on:
      flashMode = av::CaptureFlashMode::off;
      flashBtn->setImage(ui::Image::named("icon-FLASH-OFF"));
      break;
    default:
      fnd::print("Nothing");
  }
}

// Uses the preview's own coordinates, which both calls expect: one scales by the preview's size,
// the other adds the ring as its subview.
void MIRVOKCamVC::tappedOnPreview(ui::GestureRecognizer& gesture) {
  const cg::Point point = gesture.location(previewImageView.get());
  focusAndExpose(point);
  showFocusRing(point);
}

void MIRVOKCamVC::focusAndExpose(cg::Point point) {
  const auto device = currentDevice();
  if (!device) return;
  const cg::Size size = previewImageView->bounds().size;
  // Before layout the size may be zero, and the next line divides by it.
  if (size.width <= 0 || size.height <= 0) return;
  // The device measures points from 0 to 1 along the sensor, which lies sideways to an upright
  // screen, so the axes swap and one is reversed. On a 390 by 844 preview, a tap at (97.5, 211)
  // becomes (0.25, 0.75).
  const cg::Point interest{point.y / size.height, 1 - point.x / size.width};
  av::ErrorRef error;
  // The device may be changed only while this lock is held, and it must be released on the way
  // out. If the lock fails, focus and exposure stay as they were.
  if (!device->lockForConfiguration(&error)) {
    fnd::print("Unable to lock device for configuration: " +
               (error ? error->localizedDescription() : ""));
    return;
  }
  if (device->isFocusPointOfInterestSupported() &&
      device->isFocusModeSupported(av::CaptureFocusMode::autoFocus)) {
    // The point goes first: setting it starts nothing by itself, and the mode set afterwards puts
    // it to use. The exposure block below follows the same order.
    device->setFocusPointOfInterest(interest);
    device->setFocusMode(av::CaptureFocusMode::continuousAutoFocus);
  }
  if (device->isExposurePointOfInterestSupported() &&
      device->isExposureModeSupported(av::CaptureExposureMode::autoExpose)) {
    device->setExposurePointOfInterest(interest);
    device->setExposureMode(av::CaptureExposureMode::continuousAutoExposure);
  }
  device->unlockForConfiguration();
}

void MIRVOKCamVC::showFocusRing(cg::Point point) {
  if (isReviewing) return;
  // Takes away the ring of an earlier tap at once, so two rings are never seen together.
  circleView->removeFromSuperview();
  isFocusing = true;
  circleView = ui::View::make(cg::Rect(point.x - kRingSide / 2, point.y - kRingSide / 2, kRingSide,
                                       kRingSide));
  circleView->setAccessibilityIdentifier("cam.focusRing");
  circleView->layer().setCornerRadius(kRingSide / 2);
  circleView->layer().setBorderWidth(3);
  circleView->layer().setBorderColor(ui::Color::whiteColor());
  circleView->setBackgroundColor(ui::Color::clear());
  circleView->setAlpha(0);
  circleView->setTransform(cg::AffineTransform::identity());
  previewImageView->addSubview(circleView);
  std::weak_ptr<MIRVOKCamVC> weak = self();
  // The animation blocks follow this very ring, even if another tap has since put a new one into
  // circleView.
  std::weak_ptr<ui::View> ring = circleView;
  // The ring fades in within a tenth of a second while it shrinks around the tapped point, then
  // waits one second and fades out.
  ui::View::animate(
      0.1,
      [ring, point] {
        auto r = ring.lock();
        if (!r) return;
        r->setAlpha(1);
        r->setTransform(cg::AffineTransform::scale(kRingScale, kRingScale));
        r->setCenter(point);
        r->layer().setCornerRadius(kRingSide / 2);
      },
      [weak, ring](bool) {
        ui::View::animate(
            0.1, 1.0, 0,
            [ring] {
              if (auto r = ring.lock()) r->setAlpha(0);
            },
            [weak, ring](bool) {
              auto s = weak.lock();
              if (!s) return;
              if (auto r = ring.lock(); r && !s->isFocusing) r->removeFromSuperview();
              s->isFocusing = false;
            });
      });
}

// Zooms while the fingers move and remembers the result when they lift, so the next pinch
// continues from there.
void MIRVOKCamVC::handlePinch(ui::PinchGestureRecognizer& gesture) {
  const auto device = currentDevice();
  if (!device) return;
  // The gesture's scale starts at 1 for each pinch, so it is multiplied by the zoom left by the
  // last one: 2.0 with a scale of 1.5 gives 3.0.
  const double candidate = gesture.scale() * lastZoomFactor;
  // A zoom factor outside the device's range is an error, so it is limited to between 1 and the
  // maximum.
  const double zoom = std::clamp(candidate, 1.0, device->maxVideoZoomFactor());
  const auto apply = [&] {
    av::ErrorRef error;
    if (!device->lockForConfiguration(&error)) {
      fnd::print("Zoom error: " + (error ? error->localizedDescription() : ""));
      return;
    }
    device->setVideoZoomFactor(zoom);
    device->unlockForConfiguration();
  };
  using State = ui::GestureRecognizer::State;
  if (gesture.state() == State::changed) {
    apply();
  } else if (gesture.state() == State::ended) {
    // Stores the limited value, so overshoot is not carried over. With a maximum of 4, a pinch
    // from 3 with scale 2 asks for 6 but leaves 4.
    lastZoomFactor = zoom;
    apply();
  }
}

void MIRVOKCamVC::exposureSliderChanged(ui::Slider& slider) {
  // Rounds to hundredths, so 0.337 becomes 0.34 and tiny movements of the thumb give the same
  // value.
  const float v = float(std::round(double(slider.value()) * 100) / 100);
  fnd::print(std::to_string(v));
  setExposureBias(v);
  // The tap is felt on reaching -0.01 and not again while the slider rests there, which is why
  // expoValue is updated afterwards. The exact comparison works because v has been rounded to the
  // same float as the literal.
  if (v == -0.01f && expoValue != -0.01f)
    ui::ImpactFeedbackGenerator(ui::ImpactFeedbackGenerator::Style::medium).impactOccurred();
  expoValue = v;
}

void MIRVOKCamVC::resetSliderTap() {
  expoSlider->setValue(0);
  // Moving the slider from code sends no valueChanged event, so the device has to be reset
  // separately.
  setExposureBias(0);
}

// Shared by the slider and the reset button. Without a device, or when the lock fails, it logs a
// message and leaves the bias unchanged.
void MIRVOKCamVC::setExposureBias(float value) {
  const auto device = currentDevice();
  if (!device) {
    fnd::print("Unable to access camera device from capture session.");
    return;
  }
  av::ErrorRef error;
  if (!device->lockForConfiguration(&error)) {
    fnd::print("Error locking device for exposure configuration: " +
               (error ? error->localizedDescription() : ""));
    return;
  }
  if (device->isExposureModeSupported(av::CaptureExposureMode::continuousAutoExposure))
    device->setExposureTargetBias(
        std::clamp(value, device->minExposureTargetBias(), device->maxExposureTargetBias()));
  device->unlockForConfiguration();
}

}  // namespace mirvok
