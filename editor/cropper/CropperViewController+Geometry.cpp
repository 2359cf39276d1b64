/*
 * Places the picture under the crop box and keeps the two in step through layout, turns, flips,
 * ratio changes and touches. The box lives in the overlay and the picture in a zoomable scroll
 * view whose transform carries the sum of three angles, so a change to one side is followed by new
 * bounds, zoom and offset for the other. Gestures first switch the bars off, then change the box
 * or the scroll view, and end in a fit that brings the box back to the middle at full size. The
 * bars come back only in the last completion callback, so each path that switches them off has to
 * reach one.
 */
#include <algorithm>
#include <cmath>

#include "editor/cropper/CropperViewController.h"

namespace mirvok {
namespace {

cg::Rect centered(cg::Size size, cg::Point center) {
  return {center.x - size.width / 2, center.y - size.height / 2, size.width, size.height};
}

}  // namespace

// The three angles are kept apart so that each control can change its own; only their sum is
// wrapped and snapped. Code that turns the scroll view should use this value, or the transform and
// the bounds computed from it would disagree near a quarter turn.
double CropperViewController::combinedAngle() const {
  return snappedAngle(straightenAngle_ + rotationAngle_ + flipAngle_);
}

cg::Rect CropperViewController::currentCropBoxFrame() const { return overlay_->cropBoxFrame(); }

// This path clamps to the region and the minimum size. Calls straight to the overlay skip the
// clamp, so they have to pass a box that already fits.
void CropperViewController::setCurrentCropBoxFrame(const cg::Rect& rect) {
  overlay_->setCropBoxFrame(clampedCropBoxFrame(rect), false);
}

cg::Rect CropperViewController::defaultCropBox() const {
  return centered(defaultCropBoxSize_, defaultCropBoxCenter_);
}

cg::Rect CropperViewController::clampedCropBoxFrame(const cg::Rect& rect) const {
  return mirvok::clampedCropBoxFrame(rect, maxCropRegion_, defaultCropBox());
}

cg::Point CropperViewController::clampedContentOffset(cg::Point p) const {
  return mirvok::clampedContentOffset(p, scrollView_->contentSize(), scrollView_->bounds().size);
}

// Smallest zoom at which the unzoomed picture covers the scroll view on both axes. Bounds of 300
// by 400 over a picture of 200 by 400 give max(1.5, 1) = 1.5; the smaller factor would leave a
// bare strip.
double CropperViewController::minimumFillScale() const {
  const cg::Size b = scrollView_->bounds().size, i = imageView_->bounds().size;
  return std::max(b.width / i.width, b.height / i.height);
}

// Call this before setZoomScale, since a scroll view holds its zoom within its limits. The limits
// only ever move outwards here.
void CropperViewController::widenZoomLimits(double scale) {
  if (scale > scrollView_->maximumZoomScale()) scrollView_->setMaximumZoomScale(scale);
  if (scale < scrollView_->minimumZoomScale()) scrollView_->setMinimumZoomScale(scale);
}

// Layout

void CropperViewController::applyDefaultLayout() {
  // The order matters throughout: bar frames give the insets, the insets give the region, the
  // region gives the default box, and the box sizes the scroll view and picture. Running it again
  // discards the user's edits, which is how resetCropper works.
  const auto& root = view();
  const ui::EdgeInsets safe = root->safeAreaInsets();
  const double W = root->frame().width(), H = root->frame().height();

  topBar_->setFrame(cg::Rect(0, 0, W, safe.top + kBarHeight));
  cg::Rect tf = toolbar_->frame();
  // Only the height is final here. The y position is set below, once the height of the bottom view
  // that holds the toolbar is known.
  toolbar_->setFrame(cg::Rect(tf.origin.x, tf.origin.y, W, safe.bottom + kBarHeight));
  const double rulerHeight = angleRuler_->frame().height();
  cg::Rect bf = bottomView_->frame();
  bf.size = {W, toolbar_->frame().height() + rulerHeight + 20};
  bf.origin.y = H - bf.size.height;
  bottomView_->setFrame(bf);
  tf = toolbar_->frame();
  tf.origin.y = bf.height() - tf.height();
  toolbar_->setFrame(tf);
  // The bottom view is toolbar + ruler + 20 high, so this y works out to 0: the ruler sits at the
  // top of the bottom view with a gap of 20 above the toolbar. The picker takes the same frame
  // because it replaces the ruler.
  angleRuler_->setFrame(cg::Rect(0, tf.minY() - 20 - rulerHeight, W, rulerHeight));
  picker_->setFrame(angleRuler_->frame());

  const double top = topBar_->isHidden() ? safe.top : topBar_->frame().height();
  double bottom = toolbar_->isHidden() ? safe.bottom : toolbar_->frame().height();
  // When either strip shows, the whole bottom view is kept free, not just the toolbar.
  if (!angleRuler_->isHidden() || !picker_->isHidden()) bottom = bf.height();

  cropRegionInsets_ = {top + cropContentInset_.top, cropContentInset_.left + safe.left,
                       bottom + cropContentInset_.bottom, cropContentInset_.right + safe.right};
  maxCropRegion_ = cg::Rect(cropRegionInsets_.left, cropRegionInsets_.top,
                            W - cropRegionInsets_.left - cropRegionInsets_.right,
                            H - cropRegionInsets_.top - cropRegionInsets_.bottom);
  defaultCropBoxCenter_ = {W / 2, cropRegionInsets_.top + maxCropRegion_.height() / 2};
  const cg::Size picture = originalImage_->size();
  defaultCropBoxSize_ = fittedSize(picture, maxCropRegion_.size);

  backgroundView_->setFrame(root->bounds());
  container_->setFrame(cg::Rect(0, top, W, H - top - bottom));

  // Zoom and transform go back to neutral before any frame is set, because a frame assigned under
  // an old zoom or rotation would yield the wrong bounds.
  scrollView_->setMinimumZoomScale(1);
  scrollView_->setMaximumZoomScale(20);
  scrollView_->setZoomScale(1);
  scrollView_->setTransform(cg::AffineTransform::identity());
  scrollView_->setBounds(cg::Rect(0, 0, defaultCropBoxSize_.width, defaultCropBoxSize_.height));
  scrollView_->setContentSize(defaultCropBoxSize_);
  scrollView_->setContentOffset({0, 0});
  // The centre is known in background coordinates, but the scroll view sits in the container,
  // which starts below the top bar.
  scrollView_->setCenter(container_->convertFrom(defaultCropBoxCenter_, backgroundView_.get()));

  imageView_->setTransform(cg::AffineTransform::identity());
  imageView_->setFrame(scrollView_->bounds());
  // Puts the original picture back, since flip may have left a mirrored copy in the view.
  imageView_->setImage(originalImage_);
  overlay_->setFrame(backgroundView_->bounds());

  overlay_->setCropBoxFrame(defaultCropBox(), false);
  straightenAngle_ = rotationAngle_ = flipAngle_ = 0;
  setAspectRatioLocked(false);
  currentAspectRatioValue_ = 1;

  const cg::Rect& R = maxCropRegion_;
  std::optional<cg::Rect> special;
  if (isCircular_) {
    isCropBoxPanEnabled_ = false;
    overlay_->isCircular = true;
    topBar_->setHidden(true);
    picker_->setHidden(true);
    angleRuler_->setHidden(true);
    special = centered({R.width(), R.width()}, defaultCropBoxCenter_);
  } else if (picture.width / picture.height < kCropBoxMinSize / R.height()) {
    special = cg::Rect((W - kCropBoxMinSize) / 2, R.minY(), kCropBoxMinSize, R.height());
  } else if (picture.height / picture.width < kCropBoxMinSize / R.width()) {
    special = cg::Rect(R.minX(), R.minY() + (R.height() - kCropBoxMinSize) / 2, R.width(),
                       kCropBoxMinSize);
  }
  if (special) {
    setCurrentCropBoxFrame(*special);
    // The box no longer has the picture's shape, so the picture has to be zoomed until it covers
    // the box.
    fitScrollViewToCropBox(false, cg::Rect::zero(), 1, false);
    manualZoomed_ = true;
  }

  // Captured only when everything is in place: isAtDefaultState compares against it, and
  // viewDidLayoutSubviews reads its view frame to tell whether a new layout is due. The button
  // refresh below depends on it.
  defaultCropperState_ = captureState();
  angleRuler_->setValue(0, false);
  syncAspectRatioPicker(false);
  refreshToolbarButtons();
}

// Scales the box until it touches the region, centres it, and zooms the picture by the same factor
// so the same part stays inside. A zero target means the current box. With a region of 350 by 535
// and a box of 175 by 200, the scale is min(2, 2.675) = 2 and the box becomes 350 by 400. The
// extra factor is for callers whose target differs from the box on screen.
void CropperViewController::fitScrollViewToCropBox(bool animated, const cg::Rect& target,
                                                   double extraZoomScale, bool animateMask,
                                                   std::function<void()> animations,
                                                   std::function<void()> completion) {
  const cg::Rect rect = target == cg::Rect::zero() ? overlay_->cropBoxFrame() : target;
  const double scale =
      std::min(maxCropRegion_.width() / rect.width(), maxCropRegion_.height() / rect.height());
  const cg::Size size{rect.width() * scale, rect.height() * scale};
  const cg::Size rotated = rotatedSize(size, combinedAngle());
  // The middle of the box is stored as a fraction of the picture, so it survives the zoom change.
  // It has to be read before the block below alters box, bounds and zoom.
  const cg::Rect c = imageView_->convertFrom(rect, view().get());
  const double zoom = scrollView_->zoomScale();
  const double u = (c.minX() + c.width() / 2) / (imageView_->frame().width() / zoom);
  const double v = (c.minY() + c.height() / 2) / (imageView_->frame().height() / zoom);

  ui::View::animate(
      animated ? kAnimationDuration : 0,
      [&] {
        overlay_->setCropBoxFrame(centered(size, defaultCropBoxCenter_), animateMask);
        if (animations) animations();
        scrollView_->setBounds(cg::Rect(0, 0, rotated.width, rotated.height));
        double z = extraZoomScale * scale * zoom;
        // First raised so that the picture covers the bounds, then capped at the maximum. After
        // the cap, widenZoomLimits can only lower the minimum.
        z = std::max(z, minimumFillScale());
        z = std::min(z, scrollView_->maximumZoomScale());
        widenZoomLimits(z);
        scrollView_->setZoomScale(z);
        const cg::Rect iv = imageView_->frame();
        const cg::Size b = scrollView_->bounds().size;
        // Puts the stored point back in the middle. With u = 0.5, a picture 800 wide and bounds
        // 400 wide, x is 400 - 200 = 200. The clamp keeps the view from running past the picture's
        // border.
        scrollView_->setContentOffset(
            clampedContentOffset({u * iv.width() - b.width / 2, v * iv.height() - b.height / 2}));
      },
      [completion = std::move(completion)](bool) {
        if (completion) completion();
      });
  // Tells applyStraighten to keep this zoom as long as the picture still covers the box.
  manualZoomed_ = true;
}

// Rotation, straightening, flipping

void CropperViewController::applyStraighten(double angle) {
  overlay_->setCropBoxFrame(overlay_->cropBoxFrame(), false);
  overlay_->setGridLinesAlpha(1);
  overlay_->setGridLinesCount(8);
  ui::View::animate(0.2, [&] { overlay_->setBlur(false); });
  // The angle is absolute, not a step, so repeated ruler events do not add up.
  straightenAngle_ = angle;
  scrollView_->setTransform(cg::AffineTransform::rotation(combinedAngle()));
  const cg::Size rotated = rotatedSize(overlay_->cropBoxFrame().size, combinedAngle());
  const cg::Point center = scrollView_->center();
  const cg::Rect b = scrollView_->bounds();
  // Taken before setBounds puts the origin back to 0, so the picture turns about the point now in
  // the middle. Bounds at (100, 50) sized 200 by 200 have their centre at (200, 150); growing to
  // 240 by 240 gives the offset (80, 30).
  const cg::Point contentCenter{b.minX() + b.width() / 2, b.minY() + b.height() / 2};
  scrollView_->setBounds(cg::Rect(0, 0, rotated.width, rotated.height));
  const cg::Point o{contentCenter.x - rotated.width / 2, contentCenter.y - rotated.height / 2};
  scrollView_->setContentOffset(o);
  scrollView_->setCenter(center);
  const cg::Size content = scrollView_->contentSize();
  // A zoom set by hand or by a fit is kept only while the content is larger than the turned bounds
  // on both axes. Otherwise the zoom drops or rises to exactly the filling scale. Clearing the
  // flag makes later ruler steps follow that scale both ways, so turning back also zooms back.
  if (!(manualZoomed_ && content.width / rotated.width > 1 &&
        content.height / rotated.height > 1)) {
    const double fill = minimumFillScale();
    scrollView_->setMinimumZoomScale(fill);
    scrollView_->setZoomScale(fill);
    manualZoomed_ = false;
  }
  // The zoom change may have moved the offset and changed the content size, so the wanted offset
  // is set again and clamped.
  scrollView_->setContentOffset(clampedContentOffset(o));
  refreshToolbarButtons();
}

// A temporary overlay turns in place of the real one, which stays hidden until the turn ends and
// then fades in at its new frame.
void CropperViewController::rotateQuarterTurn(bool clockwise) {
  setBarsInteraction(false);
  const auto area = scrollView_->superview();
  const cg::Rect box = overlay_->cropBoxFrame();
  const double k =
      std::max(maxCropRegion_.width() / box.width(), maxCropRegion_.height() / box.height());
  const cg::Rect ab = area->bounds();
  // The negative inset makes the mask much larger than the container, 7 times as wide when k is 1,
  // so that its corners do not come into view while it turns.
  auto snapshot = QCropper::Overlay::make(ab.insetBy(-3 * k * ab.width(), -3 * k * ab.height()));
  snapshot->setBlur(false);
  snapshot->setMaskColor(backgroundView_->backgroundColor().value_or(ui::Color::black()));
  snapshot->setCropBoxAlpha(0);
  area->addSubview(snapshot);
  const cg::Rect inSnapshot = snapshot->convertFrom(box, backgroundView_.get());
  snapshot->setCropBoxFrame(inSnapshot, false);
  snapshot->setTransform(cg::AffineTransform::identity());
  const cg::Size ss = snapshot->bounds().size;
  // The anchor is a fraction of the snapshot's own size and lies in the middle of the box, so
  // turning and scaling pivot there.
  snapshot->layer().setAnchorPoint({inSnapshot.midX() / ss.width, inSnapshot.midY() / ss.height});
  overlay_->setHidden(true);

  const double turn = clockwise ? M_PI / 2 : -M_PI / 2;
  std::weak_ptr<CropperViewController> weak = self();
  ui::View::animate(
      kAnimationDuration, 0, ui::animationOption::curveEaseOut,
      [&] {
        rotationAngle_ = wrappedAngle(rotationAngle_ + turn);
        scrollView_->setTransform(cg::AffineTransform::rotation(combinedAngle()));
        const cg::Point c = scrollView_->center();
        const double w = box.width(), h = box.height();
        // Width and height swap because the box turns. In a region of 350 by 535, a box of 350 by
        // 175 gives min(2, 535 / 350), about 1.53, and ends up 267.5 by 535.
        const double f = std::min(maxCropRegion_.width() / h, maxCropRegion_.height() / w);
        const cg::Rect newBox = centered({h * f, w * f}, defaultCropBoxCenter_);
        overlay_->setCropBoxFrame(newBox, false);
        snapshot->setTransform(cg::AffineTransform::rotation(turn).scaledBy(f, f));
        snapshot->setCenter(c);
        const cg::Size rotated = rotatedSize(newBox.size, combinedAngle());
        const cg::Rect b = scrollView_->bounds();
        const cg::Rect iv = imageView_->frame();
        // Read before bounds and zoom change, for the same reason as in fitScrollViewToCropBox.
        const double u = (b.minX() + b.width() / 2) / iv.width();
        const double v = (b.minY() + b.height() / 2) / iv.height();
        scrollView_->setBounds(cg::Rect(0, 0, rotated.width, rotated.height));
        // The picture grows by the box's factor, so the crop keeps its content. The zoom is not
        // capped here; the limits are widened to admit it.
        const double z = f * scrollView_->zoomScale();
        widenZoomLimits(z);
        scrollView_->setZoomScale(z);
        const cg::Rect iv2 = imageView_->frame();
        scrollView_->setContentOffset(clampedContentOffset(
            {u * iv2.width() - rotated.width / 2, v * iv2.height() - rotated.height / 2}));
        scrollView_->setCenter(c);
      },
      [weak, snapshot](bool) {
        auto s = weak.lock();
        if (!s) return;
        s->picker_->rotateAspectRatios();
        // The real overlay is shown at zero alpha first, so the two can cross-fade without a jump.
        s->overlay_->setCropBoxAlpha(0);
        s->overlay_->setBlur(true);
        s->overlay_->setHidden(false);
        ui::View::animate(
            kAnimationDuration,
            [&] {
              snapshot->setAlpha(0);
              s->overlay_->setCropBoxAlpha(1);
            },
            [weak, snapshot](bool) {
              snapshot->setHidden(true);
              snapshot->removeFromSuperview();
              if (auto s2 = weak.lock()) {
                s2->setBarsInteraction(true);
                s2->refreshToolbarButtons();
              }
            });
      });
}

void CropperViewController::flip(bool horizontal) {
  cg::Point o = scrollView_->contentOffset();
  // Mirrors the horizontal offset so the same part stays in view: content 400 wide, bounds 200 and
  // offset 50 give 150.
  o.x = scrollView_->contentSize().width - scrollView_->bounds().width() - o.x;
  scrollView_->setContentOffset(o);
  const bool mirrored = shownOrientation() == int64_t(ui::Image::Orientation::upMirrored);
  // Mirroring reverses the sense of a turn, so the angle t has to become -t, and a vertical flip
  // is a mirror plus a half turn, pi - t. At 10 degrees that gives 350 or 170. Read t before
  // flipAngle_ changes, as it is part of the sum.
  const double t = combinedAngle();
  if (horizontal)
    flipAngle_ -= 2 * t;
  else
    flipAngle_ += M_PI - 2 * t;
  showPicture(mirrored ? ui::Image::Orientation::up : ui::Image::Orientation::upMirrored);
  scrollView_->setTransform(cg::AffineTransform::rotation(combinedAngle()));
  refreshToolbarButtons();
}

// Aspect ratios

void CropperViewController::didSelectAspectRatio(const AspectRatio& ratio) {
  applyAspectRatio(ratio);
}

void CropperViewController::applyAspectRatio(const AspectRatio& ratio) {
  using QCropper::Box;
  const auto boxFor = [](double w, double h) {
    return h < w ? Box::horizontal : w < h ? Box::vertical : Box::none;
  };
  // Stays empty for free form, which leaves the box alone and only lifts the lock.
  std::optional<double> value;
  Box box = Box::none;
  if (const auto* r = ratio.asRatio()) {
    // A ratio that is no positive number acts as free form.
    if ((value = ratio.lockValue())) box = boxFor(double(r->width), double(r->height));
  } else if (ratio.isSquare()) {
    value = 1;
  } else if (ratio.isOriginal()) {
    const double a = wrappedAngle(rotationAngle_);
    // Quarter turns are reached by adding up pi / 2, so they are compared with a tolerance. On a
    // quarter turn the picture's sides swap: 400 by 300 has the ratio 4 / 3 upright and 0.75 when
    // turned.
    const bool quarter = std::abs(a - M_PI / 2) < 0.001 || std::abs(a - 3 * M_PI / 2) < 0.001;
    const cg::Size p = originalImage_->size();
    const double W = quarter ? p.height : p.width, H = quarter ? p.width : p.height;
    if (picker_->rotated) {
      value = H / W;
      box = W < H ? Box::horizontal : H < W ? Box::vertical : Box::none;
    } else {
      value = W / H;
      box = H < W ? Box::horizontal : W < H ? Box::vertical : Box::none;
    }
  }
  picker_->selectedBox = box;
  picker_->updateBoxButtons();
  if (value) {
    applyAspectRatioValue(*value);
    setAspectRatioLocked(true);
  } else {
    setAspectRatioLocked(false);
  }
}

void CropperViewController::applyAspectRatioValue(double ratio) {
  // Written as a negation so that NaN is refused along with zero and negative ratios.
  if (!(ratio > 0) || !std::isfinite(ratio)) return;
  setBarsInteraction(false);
  setAspectRatioLocked(true);
  currentAspectRatioValue_ = ratio;
  const cg::Rect& R = maxCropRegion_;
  // Largest box of this ratio in the region. For 350 by 535 and a ratio of 0.5, full width would
  // need a height of 700, so the box is 267.5 by 535.
  const cg::Size targetSize = R.width() / ratio > R.height()
                                  ? cg::Size{ratio * R.height(), R.height()}
                                  : cg::Size{R.width(), R.width() / ratio};
  const cg::Rect target = clampedCropBoxFrame(centered(targetSize, defaultCropBoxCenter_));
  const cg::Size now = overlay_->cropBoxFrame().size;
  // Smallest box of the new ratio that still holds the current one. From 200 by 200, a ratio of 2
  // gives 400 by 200. In a region 350 wide the target is 350 by 175, so the extra factor is 0.875:
  // the picture zooms out to keep the old crop visible, unless it would then stop filling the box.
  const cg::Size around = ratio >= now.width / now.height ? cg::Size{ratio * now.height, now.height}
                                                          : cg::Size{now.width, now.width / ratio};
  const double extra = std::max(target.width() / around.width, target.height() / around.height);
  overlay_->setGridLinesAlpha(0);
  std::weak_ptr<CropperViewController> weak = self();
  fitScrollViewToCropBox(true, target, extra, true, {}, [weak] {
    if (auto s = weak.lock()) {
      s->setBarsInteraction(true);
      s->refreshToolbarButtons();
    }
  });
}

// Goes back to free form each time. The state written by captureState holds no ratio, so there is
// none to select after a restore.
void CropperViewController::syncAspectRatioPicker(bool afterRestore) {
  const cg::Rect box = overlay_->cropBoxFrame();
  const bool wide = box.width() > box.height();
  picker_->aspectRatios =
      wide != afterRestore ? turnedAspectRatios(verticalAspectRatios_) : verticalAspectRatios_;
  picker_->reloadAspectRatioButtons();
  picker_->rotated = false;
  picker_->selectedAspectRatio = AspectRatio::freeForm();
  picker_->selectButton(AspectRatio::freeForm());
}

// Touches on the picture and the box

std::shared_ptr<ui::View> CropperViewController::viewForZooming(ui::ScrollView&) {
  return imageView_;
}

void CropperViewController::beginScrollInteraction() {
  // Drops an action still waiting from the last gesture, which would otherwise move the picture
  // under the new touch.
  endStasis();
  overlay_->setBlur(false);
  overlay_->setGridLinesAlpha(1);
  setBarsInteraction(false);
}

void CropperViewController::scrollViewWillBeginZooming(ui::ScrollView&, ui::View*) {
  beginScrollInteraction();
}
void CropperViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
  beginScrollInteraction();
}

void CropperViewController::settle() {
  fadeGridAndBlur([](CropperViewController& s) {
    s.setBarsInteraction(true);
    s.refreshToolbarButtons();
  });
}

// After a scroll or zoom the fit comes first and the waiting time second; finishCropBoxDrag is
// reached the other way round. The bars stay off until settle has finished.
void CropperViewController::fitAfterScroll(bool fromZoom) {
  std::weak_ptr<CropperViewController> weak = self();
  fitScrollViewToCropBox(true, cg::Rect::zero(), 1, false, {}, [weak, fromZoom] {
    auto s = weak.lock();
    if (!s) return;
    s->runAfterStasis([weak, fromZoom] {
      auto s2 = weak.lock();
      if (!s2) return;
      s2->settle();
      if (fromZoom) s2->manualZoomed_ = true;
    });
  });
}

void CropperViewController::scrollViewDidEndZooming(ui::ScrollView&, ui::View*, double) {
  fitAfterScroll(true);
}
void CropperViewController::scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) {
  // While the picture still glides, the fit is left to scrollViewDidEndDecelerating.
  if (!willDecelerate) fitAfterScroll(false);
}
void CropperViewController::scrollViewDidEndDecelerating(ui::ScrollView&) { fitAfterScroll(false); }

// The crop pan may start only near the box's border. The scroll view's own pan waits for it to
// fail, so a refusal here lets the touch scroll the picture instead.
bool CropperViewController::gestureRecognizerShouldBegin(ui::GestureRecognizer& g) {
  if (&g != cropPan_.get()) return true;
  if (!isCropBoxPanEnabled_) return false;
  return touchStartsCropBoxDrag(g.location(view().get()), overlay_->cropBoxFrame());
}

void CropperViewController::cropBoxPan(ui::PanGestureRecognizer& g) {
  using S = ui::GestureRecognizer::State;
  if (!isCropBoxPanEnabled_) return;
  const cg::Point p = g.location(view().get());
  if (g.state() == S::began) {
    endStasis();
    // Start point, start box and edge are fixed for the whole gesture, so each move is measured
    // from the start and rounding or clamping does not pile up.
    drag_.beginPoint = p;
    drag_.beginFrame = overlay_->cropBoxFrame();
    drag_.edge = edgeAtPoint(p, drag_.beginFrame);
    overlay_->setBlur(false);
    overlay_->setGridLinesAlpha(1);
    setBarsInteraction(false);
  }
  if (g.state() == S::ended || g.state() == S::cancelled) {
    std::weak_ptr<CropperViewController> weak = self();
    // The box stays where it was dropped for a short time; a new touch in that time cancels the
    // fit.
    runAfterStasis([weak] {
      if (auto s = weak.lock()) s->finishCropBoxDrag();
    });
    return;
  }
  drag_.region = maxCropRegion_;
  drag_.locked = aspectRatioLocked_;
  drag_.ratio = currentAspectRatioValue_;
  setCurrentCropBoxFrame(draggedCropBox(drag_, p, overlay_->cropBoxFrame()));
}

void CropperViewController::finishCropBoxDrag() {
  std::weak_ptr<CropperViewController> weak = self();
  fitScrollViewToCropBox(
      true, cg::Rect::zero(), 1, true,
      [this] {
        overlay_->setGridLinesAlpha(0);
        overlay_->setBlur(true);
      },
      [weak] {
        if (auto s = weak.lock()) {
          s->setBarsInteraction(true);
          s->refreshToolbarButtons();
        }
      });
}

}  // namespace mirvok
