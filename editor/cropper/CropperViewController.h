#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/AspectRatio.h"
#include "Model/CropperState.h"
#include "editor/cropper/AngleRuler.h"
#include "editor/cropper/AspectRatioPicker.h"
#include "editor/cropper/CropperBars.h"
#include "editor/cropper/CropperGeometry.h"
#include "editor/cropper/Overlay.h"
#include "editor/cropper/ScrollViewContainer.h"
#include "platform/foundation/Timer.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/PanGestureRecognizer.h"
#include "platform/uikit/ViewController.h"

namespace mirvok {

class CropperViewController;

// The host of a cropper screen. The screen never dismisses itself.
class CropperViewControllerDelegate {
 public:
  virtual ~CropperViewControllerDelegate() = default;
  // Always given a state: the geometry on screen when Done was pressed.
  virtual void cropperViewControllerDidConfirm(CropperViewController& cropper,
                                               const std::optional<CropperState>& state) = 0;
  virtual void cropperViewControllerDidCancel(CropperViewController& cropper) = 0;
};

// The full-screen crop, rotate, flip and straighten screen. It shows the picture under a crop
// box and hands its host a CropperState describing the geometry; the host cuts its own pixels
// and may reopen the screen on that state.
class CropperViewController : public ui::ViewController,
                              public ui::ScrollViewDelegate,
                              public ui::GestureRecognizerDelegate,
                              public QCropper::AspectRatioPickerDelegate {
 public:
  static std::shared_ptr<CropperViewController> make(std::shared_ptr<const ui::Image> originalImage,
                                                     std::optional<CropperState> initialState,
                                                     bool isCircular = false);
  ~CropperViewController() override;

  std::weak_ptr<CropperViewControllerDelegate> delegate;

  static constexpr double kAnimationDuration = 0.25;
  static constexpr double kStasisDelay = 0.5;
  static constexpr double kBarHeight = 44;
  static constexpr double kBottomAreaHeight = 100;
  static constexpr double kRulerHeight = 80;

  const std::shared_ptr<const ui::Image>& originalImage() const { return originalImage_; }
  const std::optional<CropperState>& initialState() const { return initialState_; }
  const std::optional<CropperState>& defaultCropperState() const { return defaultCropperState_; }

  // Geometry now on screen.
  bool aspectRatioLocked() const { return aspectRatioLocked_; }
  double currentAspectRatioValue() const { return currentAspectRatioValue_; }
  double straightenAngle() const { return straightenAngle_; }
  double rotationAngle() const { return rotationAngle_; }
  double flipAngle() const { return flipAngle_; }
  double combinedAngle() const;
  const cg::Rect& maxCropRegion() const { return maxCropRegion_; }
  cg::Point defaultCropBoxCenter() const { return defaultCropBoxCenter_; }
  cg::Size defaultCropBoxSize() const { return defaultCropBoxSize_; }
  bool manualZoomed() const { return manualZoomed_; }
  bool needReload() const { return needReload_; }
  bool hasPendingStasis() const { return stasisTimer_ != nullptr; }
  cg::Rect currentCropBoxFrame() const;
  // Stores the rect held inside the crop region and re-cuts the mask.
  void setCurrentCropBoxFrame(const cg::Rect& rect);

  // Views (made in viewDidLoad).
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ScrollViewContainer>& scrollViewContainer() const { return container_; }
  const std::shared_ptr<QCropper::Overlay>& overlay() const { return overlay_; }
  const std::shared_ptr<QCropper::AngleRuler>& angleRuler() const { return angleRuler_; }
  const std::shared_ptr<QCropper::AspectRatioPicker>& aspectRatioPicker() const { return picker_; }
  const std::shared_ptr<QCropper::TopBar>& topBar() const { return topBar_; }
  const std::shared_ptr<QCropper::Toolbar>& toolbar() const { return toolbar_; }
  const std::shared_ptr<ui::View>& bottomView() const { return bottomView_; }
  const std::shared_ptr<ui::PanGestureRecognizer>& cropBoxPanGesture() const { return cropPan_; }

  // State save and restore.
  bool isAtInitialState() const;
  bool isAtDefaultState() const;
  bool matchesState(const std::optional<CropperState>& state) const;
  CropperState captureState() const;
  // Applies the state only when it was taken on a root view of this frame.
  void restoreState(const CropperState& state, bool animated);

  // Layout and fitting.
  void applyDefaultLayout();
  // Grows the box (or `target`, when not the zero rect) to the largest size the crop region
  // allows, centred, and zooms the picture by the same factor.
  void fitScrollViewToCropBox(bool animated, const cg::Rect& target, double extraZoomScale,
                              bool animateMask, std::function<void()> animations = {},
                              std::function<void()> completion = {});

  // Rotation, straightening, flipping.
  void applyStraighten(double angle);
  void rotateQuarterTurn(bool clockwise);
  void flip(bool horizontal);

  // Aspect ratios.
  void applyAspectRatio(const AspectRatio& ratio);
  void applyAspectRatioValue(double ratio);
  void didSelectAspectRatio(const AspectRatio& ratio) override;

  void resetCropper();
  void viewWillTransition(cg::Size size) override;

  // Scroll view and gesture delegates.
  std::shared_ptr<ui::View> viewForZooming(ui::ScrollView&) override;
  void scrollViewWillBeginZooming(ui::ScrollView&, ui::View*) override;
  void scrollViewWillBeginDragging(ui::ScrollView&) override;
  void scrollViewDidEndZooming(ui::ScrollView&, ui::View*, double) override;
  void scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) override;
  void scrollViewDidEndDecelerating(ui::ScrollView&) override;
  bool gestureRecognizerShouldBegin(ui::GestureRecognizer& g) override;

 protected:
  CropperViewController(std::shared_ptr<const ui::Image> image, std::optional<CropperState> state,
                        bool isCircular);
  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

 private:
  std::shared_ptr<CropperViewController> self();
  void makeViews();
  void refreshToolbarButtons();
  void applyState(const CropperState& state);
  void setAspectRatioLocked(bool locked);
  void syncAspectRatioPicker(bool afterRestore);
  void setBarsInteraction(bool enabled);
  void showPicture(ui::Image::Orientation orientation);
  int64_t shownOrientation() const;
  cg::Point currentPhotoTranslation() const;
  double minimumFillScale() const;
  void widenZoomLimits(double scale);
  cg::Point clampedContentOffset(cg::Point p) const;
  cg::Rect clampedCropBoxFrame(const cg::Rect& rect) const;
  cg::Rect defaultCropBox() const;

  void cropBoxPan(ui::PanGestureRecognizer& g);
  void finishCropBoxDrag();
  void beginScrollInteraction();
  void fitAfterScroll(bool fromZoom);
  void settle();
  // Over 0.25 s the grid fades out and the blur returns; then `then` runs, if the screen lives.
  void fadeGridAndBlur(std::function<void(CropperViewController&)> then);
  void runAfterStasis(std::function<void()> action);
  void endStasis();

  void cancelButtonPressed();
  void confirmButtonPressed();
  void aspectRationButtonPressed();
  void angleRulerValueChanged();
  void angleRulerTouchEnded();

  std::shared_ptr<const ui::Image> originalImage_;
  std::optional<CropperState> initialState_;
  bool isCircular_ = false;
  bool aspectRatioLocked_ = false;
  double currentAspectRatioValue_ = 1;
  bool isCropBoxPanEnabled_ = true;
  ui::EdgeInsets cropContentInset_{20, 20, 20, 20};
  ui::EdgeInsets cropRegionInsets_;
  cg::Rect maxCropRegion_;
  cg::Point defaultCropBoxCenter_;
  cg::Size defaultCropBoxSize_;
  double straightenAngle_ = 0, rotationAngle_ = 0, flipAngle_ = 0;
  CropBoxDrag drag_;
  bool manualZoomed_ = false;
  bool needReload_ = false;
  std::optional<CropperState> defaultCropperState_;
  std::shared_ptr<fnd::Timer> stasisTimer_;
  std::function<void()> stasisThings_;

  std::shared_ptr<ScrollViewContainer> container_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::PanGestureRecognizer> cropPan_;
  std::shared_ptr<ui::View> backgroundView_, bottomView_;
  std::shared_ptr<QCropper::TopBar> topBar_;
  std::shared_ptr<QCropper::Toolbar> toolbar_;
  std::vector<AspectRatio> verticalAspectRatios_ = mirvok::verticalAspectRatios();
  std::shared_ptr<QCropper::Overlay> overlay_;
  std::shared_ptr<QCropper::AngleRuler> angleRuler_;
  std::shared_ptr<QCropper::AspectRatioPicker> picker_;
};

}  // namespace mirvok
