/*
 * Moves the bounds origin in response to drags, pinches, wheel turns and direct calls, and reports
 * the phases to a weakly held delegate. Offsets are written through setBounds, and boundsDidChange
 * then fans the change out to layout, the subclass hook, the delegate and the geometry observers.
 * Drags and wheel turns both finish in settle, which writes the final offset at once and uses a
 * timer only for the closing callback. Zooming goes through applyZoom, which keeps scale,
 * transform and content size in step.
 */
#include "platform/uikit/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/Timing.h"

namespace ui {
namespace {
// Seconds from setting the offset to the closing delegate callback, for animated offsets and
// deceleration alike.
constexpr double kSettleDuration = 0.3;
// A wheel turn ends, as a drag ends, once no notch came for this long.
constexpr double kWheelRestDuration = 0.25;

// The scroll view's own pan and pinch run together.
struct OwnGestures : GestureRecognizerDelegate {
  bool shouldRecognizeSimultaneously(GestureRecognizer& a, GestureRecognizer& b) override {
    // Only recognizers on the same view pair up here, so this delegate does not let the pan of a
    // nested scroll view run along with its parent's.
    return a.view() == b.view();
  }
};
}  // namespace

std::shared_ptr<ScrollView> ScrollView::make(const cg::Rect& frame) {
  auto v = std::shared_ptr<ScrollView>(new ScrollView(frame));
  // Has to follow construction: init calls weak_from_this, which yields nothing until a shared_ptr
  // owns the object.
  v->init();
  return v;
}

ScrollView::ScrollView(const cg::Rect& frame) : View(frame) { setClipsToBounds(true); }

void ScrollView::init() {
  static auto own = std::make_shared<OwnGestures>();
  // The view owns its recognizers and they own these actions, so a strong capture would form a
  // cycle and keep the view alive forever.
  std::weak_ptr<View> weak = weak_from_this();
  panGesture_ = PanGestureRecognizer::make([weak](GestureRecognizer& g) {
    if (auto self = std::static_pointer_cast<ScrollView>(weak.lock()))
      self->handlePan(static_cast<PanGestureRecognizer&>(g));
  });
  pinchGesture_ = PinchGestureRecognizer::make([weak](GestureRecognizer& g) {
    if (auto self = std::static_pointer_cast<ScrollView>(weak.lock()))
      self->handlePinch(static_cast<PinchGestureRecognizer&>(g));
  });
  panGesture_->setDelegate(own);
  pinchGesture_->setDelegate(own);
  addGestureRecognizer(panGesture_);
  addGestureRecognizer(pinchGesture_);
}

// Takes the offset as given, without clamping; callers that need a valid resting place pass it
// through clampedOffset first. The new offset is in place before this returns, and `animated` only
// schedules the delegate's end callback.
void ScrollView::setContentOffset(cg::Point p, bool animated) {
  if (settleTimer_) timing::cancel(settleTimer_), settleTimer_ = 0;
  const cg::Rect b = bounds();
  setBounds(cg::Rect(p, b.size));
  if (!animated) return;
  std::weak_ptr<View> weak = weak_from_this();
  settleTimer_ = timing::after(kSettleDuration, [weak] {
    auto self = std::static_pointer_cast<ScrollView>(weak.lock());
    if (!self) return;
    // Cleared before the callback, so a delegate that starts another animated scroll from there
    // keeps its new timer id.
    self->settleTimer_ = 0;
    if (auto d = self->delegate()) d->scrollViewDidEndScrollingAnimation(*self);
  });
}

void ScrollView::setContentSize(cg::Size s) {
  // An equal size stops here, so an observer that sets the same size again does not loop through
  // notifyGeometry.
  if (contentSize_ == s) return;
  contentSize_ = s;
  setNeedsLayout();
  notifyGeometry();
}

void ScrollView::setContentInset(const EdgeInsets& e) {
  if (contentInset_ == e) return;
  contentInset_ = e;
  setNeedsLayout();
  notifyGeometry();
}

// Adds the safe area to the caller's inset unless the behaviour is never. With scrollableAxes, the
// safe area counts only on axes that can scroll.
EdgeInsets ScrollView::adjustedContentInset() const {
  using B = ContentInsetAdjustmentBehavior;
  if (contentInsetAdjustmentBehavior == B::never) return contentInset_;
  EdgeInsets safe = safeAreaInsets();
  if (contentInsetAdjustmentBehavior == B::scrollableAxes) {
    if (!canScrollX()) safe.left = safe.right = 0;
    if (!canScrollY()) safe.top = safe.bottom = 0;
  }
  return contentInset_ + safe;
}

void ScrollView::boundsDidChange(const cg::Rect& old) {
  View::boundsDidChange(old);
  // A pure size change skips the scroll callbacks but still reaches the geometry observers below.
  if (!(old.origin == bounds().origin)) {
    setNeedsLayout();
    didScroll();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
  }
  notifyGeometry();
}

// Tokens count up from 1 and are not reused, so removing an old token cannot drop a newer
// observer.
uint64_t ScrollView::addGeometryObserver(Observer o) {
  observers_.emplace_back(nextObserver_, std::move(o));
  return nextObserver_++;
}

void ScrollView::removeGeometryObserver(uint64_t token) {
  std::erase_if(observers_, [&](const auto& e) { return e.first == token; });
}

void ScrollView::notifyGeometry() {
  // Iterates over a copy so that an observer may add or remove observers while being called. One
  // removed during the round is still called in that round.
  const auto list = observers_;
  for (const auto& [id, fn] : list) fn(*this);
}

// Zoom

void ScrollView::setMinimumZoomScale(double s) {
  minZoom_ = s;
  // Pinching is enabled only while the limits leave a range to zoom in.
  pinchGesture_->setEnabled(maxZoom_ > minZoom_);
}
void ScrollView::setMaximumZoomScale(double s) {
  maxZoom_ = s;
  pinchGesture_->setEnabled(maxZoom_ > minZoom_);
}

// Does not clamp, because a bouncing pinch passes scales beyond the limits. The transform scales
// about the centre, so the frame is read afterwards and the centre moved to bring its origin back
// to zero. For a 200x100 view at 2.5 the frame becomes (-150, -75, 500, 250), the centre moves
// from (100, 50) to (250, 125), and the content size becomes 500x250.
void ScrollView::applyZoom(double scale) {
  auto d = delegate();
  auto view = d ? d->viewForZooming(*this) : nullptr;
  if (!view) return;
  zoomScale_ = scale;
  view->setTransform(cg::AffineTransform::scale(scale, scale));
  const cg::Rect f = view->frame();
  const cg::Point c = view->center();
  view->setCenter({c.x - f.origin.x, c.y - f.origin.y});
  setContentSize(f.size);
  d->scrollViewDidZoom(*this);
}

void ScrollView::setZoomScale(double s, bool) {
  auto d = delegate();
  if (!d || !d->viewForZooming(*this)) return;
  // The inner max keeps the bounds of std::clamp in order when the minimum is set above the
  // maximum.
  applyZoom(std::clamp(s, minZoom_, std::max(minZoom_, maxZoom_)));
}

void ScrollView::setZoomScale(double s, cg::Point at) {
  auto d = delegate();
  auto view = d ? d->viewForZooming(*this) : nullptr;
  if (!view) return;
  const cg::Point offset = contentOffset(), origin = view->frame().origin;
  const cg::Point visible{at.x - offset.x, at.y - offset.y};
  // The point in unzoomed content units. With offset 100, at.x 150 and scale 1 the visible x is 50
  // and the anchor 150; at scale 2 the target offset is 150 * 2 - 50 = 250.
  const cg::Point anchor{(at.x - origin.x) / zoomScale_, (at.y - origin.y) / zoomScale_};
  applyZoom(std::clamp(s, minZoom_, std::max(minZoom_, maxZoom_)));
  const cg::Point moved = view->frame().origin;
  const cg::Point target{moved.x + anchor.x * zoomScale_ - visible.x,
                         moved.y + anchor.y * zoomScale_ - visible.y};
  setBounds(cg::Rect(clampedOffset(target), bounds().size));
}

void ScrollView::zoom(const cg::Rect& rect, bool animated) {
  // An empty rect would mean dividing by zero below.
  if (rect.isEmpty()) return;
  const cg::Size b = bounds().size;
  // The smaller ratio fits the whole rect: 50x50 in 200x100 bounds gives min(4, 2) = 2.
  setZoomScale(std::min(b.width / rect.width(), b.height / rect.height()), animated);
  // Uses zoomScale_ as it stands after clamping, so the rect is centred even when a limit cut the
  // scale short.
  const cg::Point target{rect.midX() * zoomScale_ - b.width / 2,
                         rect.midY() * zoomScale_ - b.height / 2};
  setContentOffset(clampedOffset(target), animated);
}

// Offsets

cg::Point ScrollView::minimumContentOffset() const {
  const EdgeInsets in = adjustedContentInset();
  return {-in.left, -in.top};
}

cg::Point ScrollView::maximumContentOffset() const {
  const EdgeInsets in = adjustedContentInset();
  const cg::Size b = bounds().size;
  const cg::Point lo = minimumContentOffset();
  // Content smaller than the bounds leaves a single valid offset, the minimum, which also keeps lo
  // <= hi for clampedOffset. Content 1000 wide in 200 wide bounds without insets gives 800.
  return {std::max(lo.x, contentSize_.width + in.right - b.width),
          std::max(lo.y, contentSize_.height + in.bottom - b.height)};
}

cg::Point ScrollView::clampedOffset(cg::Point p) const {
  const cg::Point lo = minimumContentOffset(), hi = maximumContentOffset();
  return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

bool ScrollView::canScrollX() const {
  // Uses the raw inset on purpose: adjustedContentInset calls this for scrollableAxes, so asking
  // for the adjusted value here would recurse without end.
  const EdgeInsets in = contentInset_;
  return alwaysBounceHorizontal || contentSize_.width + in.left + in.right > bounds().width();
}
bool ScrollView::canScrollY() const {
  const EdgeInsets in = contentInset_;
  return alwaysBounceVertical || contentSize_.height + in.top + in.bottom > bounds().height();
}

void ScrollView::scrollRectToVisible(const cg::Rect& r, bool animated) {
  const cg::Rect visible(contentOffset(), bounds().size);
  cg::Point p = contentOffset();
  // A rect wider or taller than the view that runs past the far edge is aligned at its near edge:
  // for 100 to 400 in a view showing 0 to 200, min(100, 200) gives 100.
  if (r.minX() < visible.minX())
    p.x = r.minX();
  else if (r.maxX() > visible.maxX())
    p.x = std::min(r.minX(), r.maxX() - visible.width());
  if (r.minY() < visible.minY())
    p.y = r.minY();
  else if (r.maxY() > visible.maxY())
    p.y = std::min(r.minY(), r.maxY() - visible.height());
  p = clampedOffset(p);
  if (!(p == contentOffset())) setContentOffset(p, animated);
}

// Dragging

void ScrollView::handlePan(PanGestureRecognizer& g) {
  using S = GestureRecognizer::State;
  // Delegate callbacks may release the last outside reference to this view, so it is held until
  // the handler returns.
  auto keep = shared_from_this();
  switch (g.state()) {
    case S::began: {
      // Closes the wheel's drag first, so the delegate gets its end before the next begin.
      if (wheelTimer_) endWheelTurn();
      if (settleTimer_) timing::cancel(settleTimer_), settleTimer_ = 0;
      decelerating_ = false;
      dragging_ = true;
      dragStartOffset_ = contentOffset();
      if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
      [[fallthrough]];
    }
    case S::changed: {
      // While a pinch controls the offset, the drag is rebased on each event, so it resumes from
      // the current position without a jump once zooming ends.
      if (zooming_) {
        dragStartOffset_ = contentOffset();
        g.setTranslation({0, 0}, nullptr);
        return;
      }
      const cg::Point t = g.translation(nullptr);
      cg::Point p = contentOffset();
      const cg::Point lo = minimumContentOffset(), hi = maximumContentOffset();
      // The translation is the total since the drag began, so the result is computed from the
      // start offset; using the current one would count movement twice. From start 0 with low 0, a
      // finger move of 100 gives -100, shown as -50 when bouncing and 0 when not.
      const auto axis = [&](bool can, double start, double delta, double low, double high) {
        if (!can) return start;
        double v = start - delta;
        if (v < low) v = bounces ? low - (low - v) / 2 : low;
        if (v > high) v = bounces ? high + (v - high) / 2 : high;
        return v;
      };
      p.x = axis(canScrollX(), dragStartOffset_.x, t.x, lo.x, hi.x);
      p.y = axis(canScrollY(), dragStartOffset_.y, t.y, lo.y, hi.y);
      setBounds(cg::Rect(p, bounds().size));
      break;
    }
    case S::ended:
    case S::cancelled: {
      dragging_ = false;
      const cg::Point v = g.velocity(nullptr);
      // The sign flips because the content offset grows as the finger moves left or up.
      const cg::Point velocity{-v.x / 1000, -v.y / 1000};  // points per millisecond, as UIKit
      cg::Point target = clampedOffset(contentOffset());
      if (isPagingEnabled) {
        const cg::Size page = bounds().size;
        // A slow release picks the nearest page, a flick the page next to where the drag began.
        // With pages of 200 and start 0, a slow release at 130 rounds 0.65 to page 1, offset 200.
        // A start at 200 with velocity 0.3 gives floor(1) + 1 = 2, offset 400.
        const auto snap = [](double offset, double start, double size, double vel) {
          if (size <= 0) return offset;
          double n = std::round(offset / size);
          if (vel > 0.2)
            n = std::floor(start / size) + 1;
          else if (vel < -0.2)
            n = std::ceil(start / size) - 1;
          return n * size;
        };
        target.x = snap(contentOffset().x, dragStartOffset_.x, page.width, velocity.x);
        target.y = snap(contentOffset().y, dragStartOffset_.y, page.height, velocity.y);
        target = clampedOffset(target);
      }
      // The delegate may rewrite target, and its value is used without another clamp.
      if (auto d = delegate()) d->scrollViewWillEndDragging(*this, velocity, target);
      settle(target, !(target == contentOffset()));
      break;
    }
    default:
      break;
  }
}

bool ScrollView::scrollByWheel(cg::Vector delta) {
  const cg::Point o = contentOffset();
  if (!isPagingEnabled) {
    const cg::Point to = clampedOffset({o.x + delta.dx, o.y + delta.dy});
    if (to == o) return false;
    if (dragging_) {  // the finger's drag owns the gesture
      setContentOffset(to);
      return true;
    }
    // The first notch opens the drag; later ones only restart the rest timer.
    if (!wheelTimer_) {
      dragStartOffset_ = o;
      if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
    } else {
      timing::cancel(wheelTimer_);
    }
    setContentOffset(to);
    std::weak_ptr<View> weak = weak_from_this();
    wheelTimer_ = timing::after(kWheelRestDuration, [weak] {
      auto self = std::static_pointer_cast<ScrollView>(weak.lock());
      if (self && self->wheelTimer_) self->endWheelTurn();
    });
    return true;
  }
  // Further notches during the page turn are reported as handled but ignored, so one wheel gesture
  // turns one page.
  if (decelerating_ || dragging_) return decelerating_;  // the gesture's page is on its way
  const cg::Size page = bounds().size;
  const auto turn = [](double offset, double d, double size) {
    if (d == 0 || size <= 0) return offset;
    return (std::round(offset / size) + (d > 0 ? 1 : -1)) * size;
  };
  // On the last page the turn is clamped back to the current offset, and the call returns false.
  const cg::Point target =
      clampedOffset({turn(o.x, delta.dx, page.width), turn(o.y, delta.dy, page.height)});
  if (target == o) return false;
  if (settleTimer_) timing::cancel(settleTimer_), settleTimer_ = 0;
  dragStartOffset_ = o;
  if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
  settle(target, true);
  return true;
}

// Runs when the rest timer fires or when a finger drag takes over. The delegate hears zero
// velocity and may still redirect the target.
void ScrollView::endWheelTurn() {
  if (wheelTimer_) timing::cancel(wheelTimer_), wheelTimer_ = 0;
  auto keep = shared_from_this();
  cg::Point target = clampedOffset(contentOffset());
  if (auto d = delegate()) d->scrollViewWillEndDragging(*this, {0, 0}, target);
  settle(target, !(target == contentOffset()));
}

// Ends a drag in a fixed order: end of dragging, start of deceleration, then the jump to the
// target. isDecelerating stays true until the timer fires, although the offset is already final.
void ScrollView::settle(cg::Point target, bool decelerate) {
  auto d = delegate();
  if (d) d->scrollViewDidEndDragging(*this, decelerate);
  if (!decelerate) return;
  decelerating_ = true;
  if (d) d->scrollViewWillBeginDecelerating(*this);
  setBounds(cg::Rect(target, bounds().size));
  std::weak_ptr<View> weak = weak_from_this();
  settleTimer_ = timing::after(kSettleDuration, [weak] {
    auto self = std::static_pointer_cast<ScrollView>(weak.lock());
    if (!self || !self->decelerating_) return;
    self->settleTimer_ = 0;
    self->decelerating_ = false;
    if (auto d = self->delegate()) d->scrollViewDidEndDecelerating(*self);
  });
}

void ScrollView::handlePinch(PinchGestureRecognizer& g) {
  using S = GestureRecognizer::State;
  auto keep = shared_from_this();
  auto d = delegate();
  auto view = d ? d->viewForZooming(*this) : nullptr;
  if (!view) return;
  // The fingers' centroid relative to the visible top-left.
  const cg::Point inBounds = g.location(this);
  // Position within the visible area, independent of the offset, which this handler changes
  // itself.
  const cg::Point visible{inBounds.x - contentOffset().x, inBounds.y - contentOffset().y};
  switch (g.state()) {
    case S::began:
      zooming_ = true;
      pinchStartScale_ = zoomScale_;
      // Fixed once per pinch, so the same content point follows the fingers throughout.
      pinchAnchor_ = {inBounds.x / zoomScale_, inBounds.y / zoomScale_};
      d->scrollViewWillBeginZooming(*this, view.get());
      [[fallthrough]];
    case S::changed: {
      // Overshoot counts half when bouncing: with a maximum of 20, a raw scale of 24 shows as 22.
      double s = pinchStartScale_ * g.scale();
      if (!bouncesZoom)
        s = std::clamp(s, minZoom_, maxZoom_);
      else if (s > maxZoom_)
        s = maxZoom_ + (s - maxZoom_) / 2;
      else if (s < minZoom_)
        s = minZoom_ - (minZoom_ - s) / 2;
      applyZoom(s);
      // Left unclamped while the fingers are down; the end of the pinch brings the offset back
      // into range.
      setBounds(cg::Rect(pinchAnchor_.x * s - visible.x, pinchAnchor_.y * s - visible.y,
                         bounds().width(), bounds().height()));
      break;
    }
    case S::ended:
    case S::cancelled: {
      const double s = std::clamp(zoomScale_, minZoom_, std::max(minZoom_, maxZoom_));
      if (s != zoomScale_) applyZoom(s);
      setBounds(cg::Rect(clampedOffset(contentOffset()), bounds().size));
      zooming_ = false;
      d->scrollViewDidEndZooming(*this, view.get(), s);
      break;
    }
    default:
      break;
  }
}

}  // namespace ui
