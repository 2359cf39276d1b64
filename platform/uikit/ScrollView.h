#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/uikit/PanGestureRecognizer.h"
#include "platform/uikit/PinchGestureRecognizer.h"
#include "platform/uikit/View.h"

namespace ui {

class ScrollView;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  // `target` may be changed to where the scroll should come to rest.
  virtual void scrollViewWillEndDragging(ScrollView&, cg::Point /*velocity*/,
                                         cg::Point& /*target*/) {}
  virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
  virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
  virtual std::shared_ptr<View> viewForZooming(ScrollView&) { return nullptr; }
  virtual void scrollViewWillBeginZooming(ScrollView&, View* /*view*/) {}
  virtual void scrollViewDidZoom(ScrollView&) {}
  virtual void scrollViewDidEndZooming(ScrollView&, View* /*view*/, double /*scale*/) {}
};

enum class ContentInsetAdjustmentBehavior { automatic, scrollableAxes, never, always };

// UIScrollView. The content offset is the bounds origin. Zooming scales the delegate's zoom view
// by a transform, puts its frame at the origin and makes the content size its frame size.
// Dragging moves the offset with the finger (rubber-banding at half speed past the edges when
// bouncing, clamped when not); at the end the offset settles to the nearest valid one (and to a
// page when paging) over 0.3 s on the clock: the model value is set at once.
class ScrollView : public View {
 public:
  static std::shared_ptr<ScrollView> make(const cg::Rect& frame = {});

  cg::Point contentOffset() const { return bounds().origin; }
  void setContentOffset(cg::Point p, bool animated = false);
  cg::Size contentSize() const { return contentSize_; }
  void setContentSize(cg::Size s);
  const EdgeInsets& contentInset() const { return contentInset_; }
  void setContentInset(const EdgeInsets& e);
  EdgeInsets adjustedContentInset() const;
  ContentInsetAdjustmentBehavior contentInsetAdjustmentBehavior =
      ContentInsetAdjustmentBehavior::automatic;

  std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { delegate_ = std::move(d); }

  double zoomScale() const { return zoomScale_; }
  // Clamped to the limits; with no zoom view nothing changes.
  void setZoomScale(double s, bool animated = false);
  // Zooms to `s` (clamped) keeping the content under `at` (this view's coordinates) where it
  // shows on screen, the offset then kept within the content.
  void setZoomScale(double s, cg::Point at);
  double minimumZoomScale() const { return minZoom_; }
  void setMinimumZoomScale(double s);
  double maximumZoomScale() const { return maxZoom_; }
  void setMaximumZoomScale(double s);
  // Zooms so that `rect` (in the zoom view's coordinates) fills the bounds, within the limits.
  void zoom(const cg::Rect& rect, bool animated);
  bool isZooming() const { return zooming_; }

  bool bounces = true;
  bool bouncesZoom = true;
  bool alwaysBounceVertical = false;
  bool alwaysBounceHorizontal = false;
  bool isPagingEnabled = false;
  bool isScrollEnabled() const { return panGesture_->isEnabled(); }
  void setScrollEnabled(bool e) { panGesture_->setEnabled(e); }
  bool showsVerticalScrollIndicator = true;
  bool showsHorizontalScrollIndicator = true;
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }
  bool isTracking() const { return dragging_; }

  const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return panGesture_; }
  const std::shared_ptr<PinchGestureRecognizer>& pinchGestureRecognizer() const {
    return pinchGesture_;
  }

  // The wheel moves the content by `delta` within its limits (false when it cannot move); a
  // paging view turns one page that way per wheel gesture instead, settling as after a drag.
  // The delegate hears a wheel turn as a drag: it begins at the first notch and ends once the
  // wheel rests (or a drag begins).
  bool scrollByWheel(cg::Vector delta);
  // Scrolls the least distance that shows `rect` (content coordinates), within the content.
  void scrollRectToVisible(const cg::Rect& rect, bool animated);
  // Offsets the content may rest at: from −inset to contentSize + inset − bounds.
  cg::Point minimumContentOffset() const;
  cg::Point maximumContentOffset() const;

  // Called after any change of content offset, content size or bounds (key-value observers).
  using Observer = std::function<void(ScrollView&)>;
  uint64_t addGeometryObserver(Observer o);
  void removeGeometryObserver(uint64_t token);

  void boundsDidChange(const cg::Rect& old) override;

 protected:
  explicit ScrollView(const cg::Rect& frame);
  void init();
  // Subclasses (collection and table views) hear every scroll.
  virtual void didScroll() {}

 private:
  void handlePan(PanGestureRecognizer& g);
  void handlePinch(PinchGestureRecognizer& g);
  void applyZoom(double scale);
  void settle(cg::Point target, bool decelerate);
  void endWheelTurn();
  cg::Point clampedOffset(cg::Point p) const;
  bool canScrollX() const;
  bool canScrollY() const;
  void notifyGeometry();

  cg::Size contentSize_;
  EdgeInsets contentInset_;
  std::weak_ptr<ScrollViewDelegate> delegate_;
  double zoomScale_ = 1, minZoom_ = 1, maxZoom_ = 1;
  bool zooming_ = false, dragging_ = false, decelerating_ = false;
  cg::Point dragStartOffset_;
  double pinchStartScale_ = 1;
  cg::Point pinchAnchor_;  // content point under the fingers, unzoomed
  uint64_t settleTimer_ = 0;
  uint64_t wheelTimer_ = 0;  // a wheel turn is under way until it fires
  std::shared_ptr<PanGestureRecognizer> panGesture_;
  std::shared_ptr<PinchGestureRecognizer> pinchGesture_;
  std::vector<std::pair<uint64_t, Observer>> observers_;
  uint64_t nextObserver_ = 1;
};

}  // namespace ui
