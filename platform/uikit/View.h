#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/EdgeInsets.h"
#include "platform/uikit/KeyPress.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/Touch.h"

namespace cg {
class Context;
}

namespace ui {

class GestureRecognizer;
class ViewController;
class Window;

// What a view controller hears of its root view's layout passes.
class ViewOwner {
 public:
  virtual void viewWillLayoutSubviews() = 0;
  virtual void viewDidLayoutSubviews() = 0;
  // The owned view entered or left a window.
  virtual void viewMovedToWindow(bool /*inWindow*/) {}
  // The traits the owned view resolves against may have changed (a window, style or system
  // appearance change).
  virtual void viewTraitCollectionDidChange() {}

 protected:
  ~ViewOwner() = default;
};

enum class ContentMode {
  scaleToFill,
  scaleAspectFit,
  scaleAspectFill,
  redraw,
  center,
  top,
  bottom,
  left,
  right,
  topLeft,
  topRight,
  bottomLeft,
  bottomRight
};

// UIView.AutoresizingMask.
namespace autoresizing {
constexpr unsigned none = 0, flexibleLeftMargin = 1, flexibleWidth = 2, flexibleRightMargin = 4,
                   flexibleTopMargin = 8, flexibleHeight = 16, flexibleBottomMargin = 32;
}

// UIView. Geometry lives in the backing layer: frame, bounds, center (the layer's position) and
// transform follow UIKit exactly; bounds.origin is the scroll offset of the content.
class View : public std::enable_shared_from_this<View> {
 public:
  static std::shared_ptr<View> make(const cg::Rect& frame = {});
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  Layer& layer() const { return *layer_; }
  const std::shared_ptr<Layer>& layerPtr() const { return layer_; }

  // Geometry.
  cg::Rect frame() const { return layer_->frame(); }
  void setFrame(const cg::Rect& r) { layer_->setFrame(r); }
  cg::Rect bounds() const { return layer_->bounds(); }
  void setBounds(const cg::Rect& r) { layer_->setBounds(r); }
  cg::Point center() const { return layer_->position(); }
  void setCenter(cg::Point p) { layer_->setPosition(p); }
  cg::AffineTransform transform() const { return layer_->affineTransform(); }
  void setTransform(const cg::AffineTransform& t) { layer_->setAffineTransform(t); }

  // Appearance.
  double alpha() const { return layer_->opacity(); }
  void setAlpha(double a) { layer_->setOpacity(float(a)); }
  bool isHidden() const { return layer_->isHidden(); }
  void setHidden(bool h) { layer_->setHidden(h); }
  bool clipsToBounds() const { return layer_->masksToBounds(); }
  void setClipsToBounds(bool c) { layer_->setMasksToBounds(c); }
  std::optional<Color> backgroundColor() const { return layer_->backgroundColor(); }
  void setBackgroundColor(std::optional<Color> c) { layer_->setBackgroundColor(c); }
  // The nearest tint colour set on this view or an ancestor; system blue at the top.
  Color tintColor() const;
  // The same, but none when no view up to the top has one set.
  std::optional<Color> inheritedTintColor() const;
  void setTintColor(std::optional<Color> c);
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode m);
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool o) { opaque_ = o; }

  int64_t tag() const { return tag_; }
  void setTag(int64_t t) { tag_ = t; }
  const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
  void setAccessibilityIdentifier(std::string id) { accessibilityIdentifier_ = std::move(id); }
  const std::string& accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(std::string l) { accessibilityLabel_ = std::move(l); }

  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool e) { userInteractionEnabled_ = e; }
  bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
  void setMultipleTouchEnabled(bool e) { multipleTouchEnabled_ = e; }
  bool isExclusiveTouch() const { return exclusiveTouch_; }
  void setExclusiveTouch(bool e) { exclusiveTouch_ = e; }

  // Hierarchy. Superviews hold their subviews; a subview knows its superview weakly.
  std::shared_ptr<View> superview() const { return superview_.lock(); }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  void addSubview(std::shared_ptr<View> v);
  void insertSubview(std::shared_ptr<View> v, size_t index);
  void insertSubview(std::shared_ptr<View> v, const View* sibling, bool above);
  void removeFromSuperview();
  void bringSubviewToFront(const View* v);
  void sendSubviewToBack(const View* v);
  bool isDescendant(const View* of) const;
  // This view or the first descendant (depth first) with the tag.
  std::shared_ptr<View> viewWithTag(int64_t tag);
  // The window at the root of this view's tree, or null.
  Window* window() const;

  // Conversion between the coordinates of two views of one tree; null means the window (or the
  // root of the tree). Rects under rotation become bounding boxes, as in UIKit.
  cg::Point convert(cg::Point p, const View* to) const;
  cg::Point convertFrom(cg::Point p, const View* from) const;
  cg::Rect convert(const cg::Rect& r, const View* to) const;
  cg::Rect convertFrom(const cg::Rect& r, const View* from) const;

  // Hit testing: hidden views, views with alpha below 0.01 and views with interaction off answer
  // null; so does a point outside pointInside. Subviews are asked front to back.
  virtual std::shared_ptr<View> hitTest(cg::Point p, const Event* event);
  virtual bool pointInside(cg::Point p, const Event* event) const;

  // Layout.
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  // Lays out this view (after any superview that needs it) and then its subtree.
  void layoutIfNeeded();
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned m) { autoresizingMask_ = m; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool a) { autoresizesSubviews_ = a; }
  virtual cg::Size sizeThatFits(cg::Size size) const;
  void sizeToFit();
  // UIView.noIntrinsicMetric (-1) in a dimension that has none.
  static constexpr double noIntrinsicMetric = -1;
  virtual cg::Size intrinsicContentSize() const { return {noIntrinsicMetric, noIntrinsicMetric}; }
  void invalidateIntrinsicContentSize() { setNeedsLayout(); }

  // Safe area: the window's insets that overlap this view, plus the view controller's additions.
  EdgeInsets safeAreaInsets() const;
  cg::Rect safeAreaFrame() const { return safeAreaInsets().inset(bounds()); }
  const EdgeInsets& additionalSafeAreaInsets() const { return additionalSafeAreaInsets_; }
  void setAdditionalSafeAreaInsets(const EdgeInsets& e);

  // Traits: the override of this view or the nearest ancestor, else the window's.
  TraitCollection traitCollection() const;
  UserInterfaceStyle overrideUserInterfaceStyle() const { return overrideStyle_; }
  void setOverrideUserInterfaceStyle(UserInterfaceStyle s);

  // Drawing: views that override draw() are drawn by the renderer before their subviews.
  void setNeedsDisplay() { layer_->setNeedsDisplay(); }
  virtual bool drawsContent() const { return false; }
  // Whether draw() paints every pixel of the bounds opaquely (the renderer then skips what lies
  // beneath).
  virtual bool drawsBoundsOpaquely() const { return false; }
  virtual void draw(cg::Context& context, const cg::Rect& rect);

  // Gestures.
  void addGestureRecognizer(std::shared_ptr<GestureRecognizer> g);
  void removeGestureRecognizer(const GestureRecognizer* g);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
    return gestureRecognizers_;
  }

  // Touches, delivered by the window to the hit view; the default passes them to the superview.
  virtual void touchesBegan(const TouchSet& touches, const Event& event);
  virtual void touchesMoved(const TouchSet& touches, const Event& event);
  virtual void touchesEnded(const TouchSet& touches, const Event& event);
  virtual void touchesCancelled(const TouchSet& touches, const Event& event);

  // The controller whose root view this is (set by the controller).
  ViewOwner* owner() const { return owner_; }
  void setOwner(ViewOwner* o) { owner_ = o; }

  // Text input: the window sends typed text to its first responder.
  virtual bool canBecomeFirstResponder() const { return false; }
  // Whether being first responder raises the on-screen keyboard (a text input does; a view
  // that only hears keys does not).
  virtual bool raisesKeyboard() const { return true; }
  bool becomeFirstResponder();
  bool resignFirstResponder();
  bool isFirstResponder() const;
  virtual void insertText(const std::string& text);
  virtual void deleteBackward() {}
  // A key other than typing, Return and Backspace (keyModifier bits); false when not taken.
  virtual bool keyDown(Key /*key*/, unsigned /*modifiers*/) { return false; }
  virtual void didBecomeFirstResponder() {}
  virtual void didResignFirstResponder() {}

  // UIView.animate: model values change at once; what is shown runs to them over `duration`
  // after `delay` on the main loop's clock; the completion runs on the main loop when it ends.
  static void animate(double duration, double delay, unsigned options,
                      const std::function<void()>& animations,
                      std::function<void(bool)> completion = {});
  static void animate(double duration, const std::function<void()>& animations,
                      std::function<void(bool)> completion = {});
  // A spring with a damping ratio (1: no overshoot); the initial velocity is not modelled.
  static void animateSpring(double duration, double delay, double damping, double velocity,
                            unsigned options, const std::function<void()>& animations,
                            std::function<void(bool)> completion = {});
  static void performWithoutAnimation(const std::function<void()>& changes);

  // Hook: the layer's bounds changed (size or scroll origin).
  virtual void boundsDidChange(const cg::Rect& old);

  // Called by a storyboard scene's factory once its views are built and their storyboard values
  // set; subclasses that style themselves apply their style again here.
  virtual void awakeFromNib() {}

  // Associated objects: a value that lives as long as this view, under a key private to its user.
  void setAssociatedObject(const void* key, std::shared_ptr<void> value);
  std::shared_ptr<void> associatedObject(const void* key) const;

 protected:
  explicit View(const cg::Rect& frame = {});
  explicit View(std::shared_ptr<Layer> layer, const cg::Rect& frame);

  virtual void layoutSubviews() {}
  virtual void willMoveToSuperview(View* /*newSuperview*/) {}
  virtual void didMoveToSuperview() {}
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(View* /*subview*/) {}
  virtual void willRemoveSubview(View* /*subview*/) {}
  virtual void traitCollectionDidChange() {}
  // Tells this view, its subviews and their owners that their traits may have changed.
  void notifyTraitCollectionChanged();

 private:
  void autoresizeSubviews(cg::Size oldSize);
  void notifyMovedToWindow();
  void layoutTree();
  void noteSubviewNeedsLayout();

  std::shared_ptr<Layer> layer_;
  std::weak_ptr<View> superview_;
  std::vector<std::shared_ptr<View>> subviews_;
  std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
  std::optional<Color> tintColor_;
  ContentMode contentMode_ = ContentMode::scaleToFill;
  bool opaque_ = true;
  int64_t tag_ = 0;
  std::string accessibilityIdentifier_, accessibilityLabel_;
  bool userInteractionEnabled_ = true, multipleTouchEnabled_ = false, exclusiveTouch_ = false;
  bool needsLayout_ = true;
  bool subviewNeedsLayout_ = false;  // a view below this one needs layout
  unsigned autoresizingMask_ = autoresizing::none;
  bool autoresizesSubviews_ = true;
  EdgeInsets additionalSafeAreaInsets_;
  UserInterfaceStyle overrideStyle_ = UserInterfaceStyle::unspecified;
  ViewOwner* owner_ = nullptr;
  std::map<const void*, std::shared_ptr<void>> associated_;
};

}  // namespace ui
