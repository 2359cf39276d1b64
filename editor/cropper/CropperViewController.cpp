/*
 * Runs the cropper screen: builds its views, reacts to the bars and the angle ruler, and saves,
 * compares and restores its state. Views are made once in viewDidLoad, but their real frames come
 * from the first layout pass, which builds the default layout and then puts a stored state for the
 * same frame on top. Buttons follow from comparing the live screen with the default and the
 * initial state. Delayed work runs through a single timer slot, so a new gesture can cancel what
 * the last one left waiting. Callbacks hold the controller weakly and do nothing once it is gone.
 */
#include "editor/cropper/CropperViewController.h"

#include <cmath>

#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"

namespace mirvok {
namespace {

namespace ar = ui::autoresizing;

}  // namespace

std::shared_ptr<CropperViewController> CropperViewController::make(
    std::shared_ptr<const ui::Image> originalImage, std::optional<CropperState> initialState,
    bool isCircular) {
  // A stored state that cannot describe a screen counts as none.
  if (initialState && !initialState->isUsable()) initialState.reset();
  // The object has to be owned by a shared_ptr before any view is made, because self() relies on
  // shared_from_this.
  auto vc = std::shared_ptr<CropperViewController>(
      new CropperViewController(std::move(originalImage), std::move(initialState), isCircular));
  vc->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
  vc->prefersStatusBarHidden = true;
  return vc;
}

CropperViewController::CropperViewController(std::shared_ptr<const ui::Image> image,
                                             std::optional<CropperState> state, bool isCircular)
    : originalImage_(std::move(image)), initialState_(std::move(state)), isCircular_(isCircular) {}

// Touches may be switched off by a delayed action at this moment, so they are switched back on.
// viewIfLoaded is used so that destruction does not load a view.
CropperViewController::~CropperViewController() {
  if (stasisTimer_) stasisTimer_->invalidate();
  stasisThings_ = {};
  if (auto v = viewIfLoaded()) v->setUserInteractionEnabled(true);
}

// Works only while a shared_ptr owns the controller, so not in the constructor or destructor,
// where shared_from_this throws.
std::shared_ptr<CropperViewController> CropperViewController::self() {
  return std::static_pointer_cast<CropperViewController>(shared_from_this());
}

void CropperViewController::loadView() { setView(ui::View::make(ui::Screen::main().bounds)); }

void CropperViewController::makeViews() {
  const auto& root = view();
  const double width = root->frame().width(), height = root->frame().height();
  const ui::EdgeInsets safe = root->safeAreaInsets();
  // The controller owns the views and the views own these callbacks. A strong pointer here would
  // close a cycle, and the destructor would never run.
  std::weak_ptr<CropperViewController> weak = self();
  // Adapts a method without arguments to a control action. Flip and rotate need an argument and so
  // use lambdas of their own.
  const auto on = [weak](void (CropperViewController::*method)()) {
    return [weak, method](ui::Control&) {
      if (auto s = weak.lock()) ((*s).*method)();
    };
  };

  // The frames given in this method are provisional; applyDefaultLayout replaces them once the
  // real size and insets are known.
  backgroundView_ = ui::View::make(root->bounds());
  backgroundView_->setBackgroundColor(ui::Color::white(0.06));
  container_ = ScrollViewContainer::make(root->bounds());
  overlay_ = QCropper::Overlay::make(root->bounds());

  scrollView_ =
      ui::ScrollView::make(cg::Rect(0, 0, defaultCropBoxSize_.width, defaultCropBoxSize_.height));
  scrollView_->setDelegate(weak);
  scrollView_->setCenter(container_->convertFrom(defaultCropBoxCenter_, backgroundView_.get()));
  scrollView_->bounces = true;
  scrollView_->bouncesZoom = true;
  scrollView_->layer().setAnchorPoint({0.5, 0.5});
  // Lets the picture be pulled in both directions even when it just fills the box and there is
  // nothing to scroll.
  scrollView_->alwaysBounceVertical = true;
  scrollView_->alwaysBounceHorizontal = true;
  scrollView_->setMinimumZoomScale(1);
  scrollView_->setMaximumZoomScale(20);
  scrollView_->showsHorizontalScrollIndicator = false;
  scrollView_->showsVerticalScrollIndicator = false;
  // The scroll view is only about as large as the crop box, so the picture has to be drawn beyond
  // its bounds to show around the box.
  scrollView_->setClipsToBounds(false);
  scrollView_->setContentSize(defaultCropBoxSize_);
  scrollView_->setAccessibilityIdentifier("cropper.picture");

  imageView_ = ui::ImageView::make(originalImage_);
  imageView_->setBackgroundColor(ui::Color::clear());

  cropPan_ = ui::PanGestureRecognizer::make([weak](ui::GestureRecognizer& g) {
    if (auto s = weak.lock()) s->cropBoxPan(static_cast<ui::PanGestureRecognizer&>(g));
  });
  // Makes gestureRecognizerShouldBegin decide whether a touch drags the box.
  cropPan_->setDelegate(weak);

  bottomView_ = ui::View::make(cg::Rect(0, height - kBottomAreaHeight, width, kBottomAreaHeight));
  bottomView_->setAutoresizingMask(ar::flexibleLeftMargin | ar::flexibleRightMargin |
                                   ar::flexibleTopMargin | ar::flexibleBottomMargin |
                                   ar::flexibleWidth);

  topBar_ = QCropper::TopBar::make(cg::Rect(0, 0, width, safe.top + kBarHeight));
  topBar_->flipButton()->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
    if (auto s = weak.lock()) s->flip(true);
  });
  topBar_->rotateButton()->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
    if (auto s = weak.lock()) s->rotateQuarterTurn(true);
  });
  topBar_->aspectRationButton()->addAction(ui::controlEvent::touchUpInside,
                                           on(&CropperViewController::aspectRationButtonPressed));

  toolbar_ = QCropper::Toolbar::make(cg::Rect(0, 0, width, safe.bottom + kBarHeight));
  toolbar_->doneButton()->addAction(ui::controlEvent::touchUpInside,
                                    on(&CropperViewController::confirmButtonPressed));
  toolbar_->cancelButton()->addAction(ui::controlEvent::touchUpInside,
                                      on(&CropperViewController::cancelButtonPressed));
  toolbar_->resetButton()->addAction(ui::controlEvent::touchUpInside,
                                     on(&CropperViewController::resetCropper));

  angleRuler_ = QCropper::AngleRuler::make(cg::Rect(0, 0, width, kRulerHeight));
  angleRuler_->setAccessibilityIdentifier("cropper.angleRuler");
  angleRuler_->addAction(ui::controlEvent::valueChanged,
                         on(&CropperViewController::angleRulerValueChanged));
  angleRuler_->addAction(ui::controlEvent::editingDidEnd,
                         on(&CropperViewController::angleRulerTouchEnded));

  picker_ = QCropper::AspectRatioPicker::make(cg::Rect(0, 0, width, kRulerHeight));
  // Picker and ruler share one place, and the ruler shows first.
  picker_->setHidden(true);
  picker_->delegate = weak;
}

void CropperViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  const auto& root = view();
  root->setClipsToBounds(true);
  // The negated comparisons refuse NaN sizes too. No views are made then, so the view members stay
  // null; that is why later methods test toolbar_, overlay_ or scrollView_ first.
  if (!originalImage_ || !(originalImage_->size().width >= 1) ||
      !(originalImage_->size().height >= 1))
    return;
  makeViews();
  root->setBackgroundColor(ui::Color::clear());
  scrollView_->addSubview(imageView_);
  scrollView_->contentInsetAdjustmentBehavior = ui::ContentInsetAdjustmentBehavior::never;
  container_->scrollView = scrollView_;
  container_->addSubview(scrollView_);
  container_->addGestureRecognizer(cropPan_);
  // Scrolling waits until the crop pan has failed, so a touch on the box's border does not move
  // the picture as well.
  scrollView_->panGestureRecognizer()->require(cropPan_);
  backgroundView_->addSubview(container_);
  backgroundView_->addSubview(overlay_);
  bottomView_->addSubview(picker_);
  bottomView_->addSubview(angleRuler_);
  bottomView_->addSubview(toolbar_);
  // Later subviews lie on top: the bars cover the picture and its mask.
  root->addSubview(backgroundView_);
  root->addSubview(bottomView_);
  root->addSubview(topBar_);
  // Escape closes the aspect-ratio strip when it shows, else cancels as the Cancel button does.
  std::weak_ptr<CropperViewController> weak = self();
  ui::setEscapeAction(*root, [weak] {
    auto s = weak.lock();
    if (!s) return;
    // The selected button is what tells that the strip shows. While the ruler is being turned the
    // toolbar is off, so Escape does not cancel then.
    if (s->topBar_->aspectRationButton()->isSelected())
      s->aspectRationButtonPressed();
    else if (s->toolbar_->isUserInteractionEnabled() && s->toolbar_->cancelButton()->isEnabled())
      s->cancelButtonPressed();
  });
}

void CropperViewController::viewDidLayoutSubviews() {
  ViewController::viewDidLayoutSubviews();
  if (!overlay_ || !overlay_->superview()) return;  // a picture under one point shows nothing
  const cg::Rect frame = view()->frame();
  // Layout passes also come when the frame has not changed. In that case the user's edits are
  // kept, unless a size change was announced in between.
  if (defaultCropperState_ && defaultCropperState_->viewFrame == frame) {
    if (needReload_) {
      needReload_ = false;
      applyDefaultLayout();
    }
    return;
  }
  applyDefaultLayout();
  // The stored numbers are in points of the view they were taken from, so they are used only for
  // an equal frame. The default layout runs first in any case, because it records the state that
  // Reset is compared with.
  if (initialState_ && initialState_->viewFrame == frame) applyState(*initialState_);
  refreshToolbarButtons();
}

// Only sets a flag; the new size is not in effect yet, so the layout pass does the work.
void CropperViewController::viewWillTransition(cg::Size size) {
  const cg::Size now = view()->frame().size;
  if (std::abs(size.width - now.width) > kCropperAccuracy ||
      std::abs(size.height - now.height) > kCropperAccuracy)
    needReload_ = true;
  ViewController::viewWillTransition(size);
}

void CropperViewController::refreshToolbarButtons() {
  if (!toolbar_) return;
  // Reset shows only when there is something to undo. Done is enabled if no initial state was
  // given, or once the screen differs from it.
  toolbar_->resetButton()->setHidden(isAtDefaultState());
  toolbar_->doneButton()->setEnabled(!initialState_ || !isAtInitialState());
}

// The bottom view holds toolbar, ruler and picker, so all three go off together. The picture and
// the box still take touches.
void CropperViewController::setBarsInteraction(bool enabled) {
  topBar_->setUserInteractionEnabled(enabled);
  bottomView_->setUserInteractionEnabled(enabled);
}

// Flag and overlay have to change together: the flag steers the next box drag, the overlay shows
// whether the box is free.
void CropperViewController::setAspectRatioLocked(bool locked) {
  aspectRatioLocked_ = locked;
  overlay_->setFree(!locked);
}

// Buttons and ruler

void CropperViewController::cancelButtonPressed() {
  if (auto d = delegate.lock()) d->cropperViewControllerDidCancel(*this);
}

void CropperViewController::confirmButtonPressed() {
  // Hands over the geometry only; no cropped picture is made here. The delegate is weak, so
  // without one the press does nothing.
  if (auto d = delegate.lock()) d->cropperViewControllerDidConfirm(*this, captureState());
}

void CropperViewController::aspectRationButtonPressed() {
  auto& button = *topBar_->aspectRationButton();
  // The button's selected flag decides which of the two strips shows; change it before reading it
  // below.
  button.setSelected(!button.isSelected());
  angleRuler_->setHidden(button.isSelected());
  picker_->setHidden(!button.isSelected());
}

void CropperViewController::angleRulerValueChanged() {
  // These are switched off one by one because setBarsInteraction would also disable the bottom
  // view, and with it the ruler under the finger.
  toolbar_->setUserInteractionEnabled(false);
  topBar_->setUserInteractionEnabled(false);
  container_->setUserInteractionEnabled(false);
  // The ruler counts in degrees and the geometry in radians: 45 becomes about 0.785.
  applyStraighten(angleRuler_->value() * M_PI / 180);
}

void CropperViewController::angleRulerTouchEnded() {
  // Undoes what the ruler's first change set up: touches come back and the grid returns from 8
  // lines to 2, but only after the fade.
  fadeGridAndBlur([](CropperViewController& s) {
    s.toolbar_->setUserInteractionEnabled(true);
    s.topBar_->setUserInteractionEnabled(true);
    s.container_->setUserInteractionEnabled(true);
    s.overlay_->setGridLinesCount(2);
  });
}

void CropperViewController::fadeGridAndBlur(std::function<void(CropperViewController&)> then) {
  std::weak_ptr<CropperViewController> weak = self();
  ui::View::animate(
      kAnimationDuration,
      [&] {
        overlay_->setGridLinesAlpha(0);
        overlay_->setBlur(true);
      },
      [weak, then = std::move(then)](bool) {
        if (auto s = weak.lock()) then(*s);
      });
}

// Goes back to the default layout, not to the initial state, so Done can be enabled afterwards.
// The box is invisible while the picture moves and fades in once it has arrived.
void CropperViewController::resetCropper() {
  overlay_->setBlur(false);
  overlay_->setGridLinesAlpha(0);
  overlay_->setCropBoxAlpha(0);
  setBarsInteraction(false);
  std::weak_ptr<CropperViewController> weak = self();
  ui::View::animate(
      kAnimationDuration, [&] { applyDefaultLayout(); },
      [weak](bool) {
        auto s = weak.lock();
        if (!s) return;
        ui::View::animate(
            kAnimationDuration,
            [&] {
              s->overlay_->setCropBoxAlpha(1);
              s->overlay_->setBlur(true);
            },
            [weak](bool) {
              if (auto s2 = weak.lock()) s2->setBarsInteraction(true);
            });
      });
}

// State

int64_t CropperViewController::shownOrientation() const {
  const auto& image = imageView_ ? imageView_->image() : nullptr;
  return image ? int64_t(image->orientation()) : 0;
}

// Wraps the same bitmap in a new image with another orientation, so flipping does not redraw
// pixels. Without a bitmap the view is emptied.
void CropperViewController::showPicture(ui::Image::Orientation orientation) {
  const auto& image = imageView_->image();
  const auto bitmap = image ? image->cgImage() : nullptr;
  imageView_->setImage(bitmap ? ui::Image::make(*bitmap, image->scale(), orientation) : nullptr);
}

cg::Point CropperViewController::currentPhotoTranslation() const {
  const auto root = viewIfLoaded();
  // Converted to the root view, so scrolling, zoom and turn are all included. The result is the
  // picture's centre relative to the middle of the view across and the middle of the default box
  // down.
  const cg::Rect r = imageView_->convert(imageView_->bounds(), root.get());
  return {r.minX() + r.width() / 2 - root->frame().width() / 2,
          r.minY() + r.height() / 2 - defaultCropBoxCenter_.y};
}

// Needs a loaded view. Without a scroll view only the frame, the angles and the orientation are
// filled in.
CropperState CropperViewController::captureState() const {
  const auto root = viewIfLoaded();
  CropperState s;
  s.viewFrame = root->frame();
  // The snapped sum, kept beside its parts. applyState reads the parts, as the sum alone could not
  // be split again.
  s.angle = combinedAngle();
  s.rotationAngle = rotationAngle_;
  s.straightenAngle = straightenAngle_;
  s.flipAngle = flipAngle_;
  s.imageOrientationRawValue = shownOrientation();
  if (!scrollView_) return s;
  s.scrollViewTransform = scrollView_->transform();
  s.scrollViewCenter = scrollView_->center();
  s.scrollViewBounds = scrollView_->bounds();
  s.scrollViewContentOffset = scrollView_->contentOffset();
  s.scrollViewMinimumZoomScale = scrollView_->minimumZoomScale();
  s.scrollViewMaximumZoomScale = scrollView_->maximumZoomScale();
  s.scrollViewZoomScale = scrollView_->zoomScale();
  s.cropBoxFrame = overlay_->cropBoxFrame();
  s.photoTranslation = currentPhotoTranslation();
  s.imageViewTransform = imageView_->transform();
  s.imageViewBoundsSize = imageView_->bounds().size;
  return s;
}

// A missing state matches nothing, and neither does a screen that has no views.
bool CropperViewController::matchesState(const std::optional<CropperState>& state) const {
  return state && scrollView_ && screenShowsState(captureState(), *state);
}

bool CropperViewController::isAtInitialState() const { return matchesState(initialState_); }
bool CropperViewController::isAtDefaultState() const { return matchesState(defaultCropperState_); }

void CropperViewController::restoreState(const CropperState& state, bool animated) {
  // A state from another frame is ignored without notice, and the frames have to be exactly equal.
  if (!scrollView_ || !state.isUsable() || !(view()->frame() == state.viewFrame)) return;
  if (animated)
    ui::View::animate(kAnimationDuration, [&] { applyState(state); });
  else
    applyState(state);
}

// The order counts: zoom limits come before the zoom, which they would otherwise cut off, and the
// offset comes after zoom and bounds, which both can move it. The values are written as they are,
// without clamping.
void CropperViewController::applyState(const CropperState& s) {
  rotationAngle_ = s.rotationAngle;
  straightenAngle_ = s.straightenAngle;
  flipAngle_ = s.flipAngle;
  showPicture(ui::Image::Orientation(s.imageOrientationRawValue));
  scrollView_->setMinimumZoomScale(s.scrollViewMinimumZoomScale);
  scrollView_->setMaximumZoomScale(s.scrollViewMaximumZoomScale);
  scrollView_->setZoomScale(s.scrollViewZoomScale);
  scrollView_->setTransform(s.scrollViewTransform);
  scrollView_->setBounds(s.scrollViewBounds);
  scrollView_->setContentOffset(s.scrollViewContentOffset);
  scrollView_->setCenter(s.scrollViewCenter);
  overlay_->setCropBoxFrame(s.cropBoxFrame, false);
  syncAspectRatioPicker(true);
  // The reverse of the conversion in angleRulerValueChanged.
  angleRuler_->setValue(s.straightenAngle * 180 / M_PI, false);
}

// Stasis

void CropperViewController::runAfterStasis(std::function<void()> action) {
  endStasis();
  std::weak_ptr<CropperViewController> weak = self();
  stasisThings_ = std::move(action);
  stasisTimer_ = fnd::Timer::scheduledTimer(kStasisDelay, false, [weak](fnd::Timer&) {
    auto s = weak.lock();
    if (!s) return;
    s->view()->setUserInteractionEnabled(false);
    // Called through a copy, so the function stays alive even if the action empties the slot. An
    // action must not start another wait directly, since the endStasis below would cancel it at
    // once.
    if (auto things = s->stasisThings_) things();
    s->endStasis();
  });
}

void CropperViewController::endStasis() {
  // The timer doubles as the mark that something is waiting. Without one nothing is touched, so
  // calling this at the start of each gesture costs nothing.
  if (!stasisTimer_) return;
  stasisTimer_->invalidate();
  stasisTimer_.reset();
  stasisThings_ = {};
  view()->setUserInteractionEnabled(true);
}

}  // namespace mirvok
