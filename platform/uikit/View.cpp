/*
 * A tree of views is kept in step with a parallel tree of layers, and layout, safe areas, traits,
 * animation and keyboard focus are worked out from it. Superviews own their subviews, while links
 * upward are weak, so the window, an inherited tint and a style override are found by walking up.
 * Layout runs in two halves: marking a view flags the way up to the root, and a later pass walks
 * down the flagged branches. Animation works through one shared pointer to the current block,
 * which is set while the caller's closure changes layers and is then put back.
 */
#include "platform/uikit/View.h"

#include <algorithm>
#include <cassert>

#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/Timing.h"
#include "platform/uikit/Window.h"

namespace ui {

std::shared_ptr<View> View::make(const cg::Rect& frame) {
  return std::shared_ptr<View>(new View(frame));
}

View::View(const cg::Rect& frame) : View(Layer::make(), frame) {}

View::View(std::shared_ptr<Layer> layer, const cg::Rect& frame) : layer_(std::move(layer)) {
  layer_->view_ = this;
  layer_->setFrame(frame);
}

// The layer, the subviews and the recognizers are shared and may outlive this view, so each link
// back to it is cut here.
View::~View() {
  layer_->view_ = nullptr;
  for (auto& s : subviews_) s->superview_.reset();
  for (auto& g : gestureRecognizers_) g->setView(nullptr);
}

// The named colour is looked up only when no view up to the root has a tint, and the dereference
// relies on that name being known.
Color View::tintColor() const {
  if (auto set = inheritedTintColor()) return *set;
  return *Color::named("systemBlue");
}

std::optional<Color> View::inheritedTintColor() const {
  for (const View* v = this; v; v = v->superview_.lock().get())
    if (v->tintColor_) return *v->tintColor_;
  return std::nullopt;
}

void View::setTintColor(std::optional<Color> c) {
  if (tintColor_ == c) return;
  tintColor_ = c;
  setNeedsDisplay();
}

void View::setContentMode(ContentMode m) {
  if (contentMode_ == m) return;
  contentMode_ = m;
  setNeedsDisplay();
}

// Hierarchy

void View::addSubview(std::shared_ptr<View> v) { insertSubview(std::move(v), subviews_.size()); }

// The view must not be null, this view itself or one of its ancestors; an ancestor would close a
// loop in the tree, and the upward walks would not end.
void View::insertSubview(std::shared_ptr<View> v, size_t index) {
  assert(v && v.get() != this && !isDescendant(v.get()));
  const bool sameParent = v->superview_.lock().get() == this;
  const bool windowChanges = !sameParent && v->window() != window();
  if (sameParent) {
    const auto it = std::find(subviews_.begin(), subviews_.end(), v);
    const size_t old = size_t(it - subviews_.begin());
    subviews_.erase(it);
    // The index counts positions before the view is taken out. With A, B, C, moving A to index 2
    // erases slot 0 and lowers the index to 1, which gives B, A, C: still just before C.
    if (old < index) --index;
  } else {
    v->willMoveToSuperview(this);
    // A view that has another superview goes through a full removal first, with its own hooks and
    // with focus inside it dropped.
    v->removeFromSuperview();
  }
  // The hooks above may have changed the list, so the index is limited only now. A value past the
  // end means on top.
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + ptrdiff_t(index), v);
  v->superview_ = weak_from_this();
  // A view can arrive with layout already pending, and its new ancestors know nothing of it.
  // Without these marks a pass from the root would skip the branch.
  if (v->needsLayout_ || v->subviewNeedsLayout_) v->noteSubviewNeedsLayout();
  // The layer goes just above the layer of the subview below it, or below the one above it.
  if (index > 0) {
    layer_->insertSublayer(v->layer_, subviews_[index - 1]->layer_.get(), true);
  } else if (subviews_.size() > 1) {
    layer_->insertSublayer(v->layer_, subviews_[1]->layer_.get(), false);
  } else {
    layer_->addSublayer(v->layer_);
  }
  // A reorder under the same superview sends no hooks.
  if (!sameParent) {
    didAddSubview(v.get());
    v->didMoveToSuperview();
    if (windowChanges) v->notifyMovedToWindow();
  }
}

void View::insertSubview(std::shared_ptr<View> v, const View* sibling, bool above) {
  const auto it = std::find_if(subviews_.begin(), subviews_.end(),
                               [&](const auto& s) { return s.get() == sibling; });
  // An unknown sibling puts the view on top. Otherwise below means the sibling's own index and
  // above the one after it: above B in A, B, C is index 2.
  if (it == subviews_.end()) return addSubview(std::move(v));
  insertSubview(std::move(v), size_t(it - subviews_.begin()) + (above ? 1 : 0));
}

void View::removeFromSuperview() {
  auto parent = superview_.lock();
  if (!parent) return;
  // The superview's list may hold the last reference, so this one keeps the view alive until the
  // final hook has run.
  auto keep = shared_from_this();
  const bool hadWindow = window() != nullptr;
  parent->willRemoveSubview(this);
  willMoveToSuperview(nullptr);
  // This comes before the view is detached, because window() is found by walking up. Focus
  // anywhere in the subtree counts, not just on this view.
  if (auto w = window(); w && isDescendant(w->firstResponder().get())) {
    w->setFirstResponder(nullptr);
    postKeyboardChange(*w, false);
  }
  auto& subs = parent->subviews_;
  subs.erase(std::find(subs.begin(), subs.end(), keep));
  superview_.reset();
  layer_->removeFromSuperlayer();
  didMoveToSuperview();
  // The superview link is gone by now, so the hooks see no window, while hadWindow remembers that
  // there was one.
  if (hadWindow) notifyMovedToWindow();
}

void View::bringSubviewToFront(const View* v) {
  // Returning at the match is needed: the insertion changes the vector that this loop walks. A
  // view that is not a subview changes nothing.
  for (auto& s : subviews_)
    if (s.get() == v) return insertSubview(s, subviews_.size());
}

void View::sendSubviewToBack(const View* v) {
  for (auto& s : subviews_)
    if (s.get() == v) return insertSubview(s, 0);
}

// A view counts as its own descendant. The insertion assert and the focus check on removal both
// rely on this.
bool View::isDescendant(const View* of) const {
  if (!of) return false;
  for (const View* v = this; v; v = v->superview_.lock().get())
    if (v == of) return true;
  return false;
}

std::shared_ptr<View> View::viewWithTag(int64_t t) {
  // Tags start at 0, so a search for 0 ends at the first view whose tag was left alone, often this
  // one.
  if (tag_ == t) return shared_from_this();
  for (auto& s : subviews_)
    if (auto found = s->viewWithTag(t)) return found;
  return nullptr;
}

Window* View::window() const {
  const View* v = this;
  while (auto p = v->superview_.lock()) v = p.get();
  // A tree whose root is not a Window has no window, so a detached subtree answers null.
  return dynamic_cast<Window*>(const_cast<View*>(v));
}

void View::notifyMovedToWindow() {
  // The safe area comes from the window: a view laid out before it had one lays out again.
  if (window()) setNeedsLayout();
  // News travels from the top down: the view's own hook, then its owner, then the subviews.
  didMoveToWindow();
  if (owner_) owner_->viewMovedToWindow(window() != nullptr);
  traitCollectionDidChange();
  if (owner_) owner_->viewTraitCollectionDidChange();
  for (auto& s : subviews_) s->notifyMovedToWindow();
}

void View::notifyTraitCollectionChanged() {
  traitCollectionDidChange();
  if (owner_) owner_->viewTraitCollectionDidChange();
  for (auto& s : subviews_) s->notifyTraitCollectionChanged();
}

// Conversion

cg::Point View::convert(cg::Point p, const View* to) const {
  return layer_->convertPoint(p, to ? to->layer_.get() : nullptr);
}
cg::Point View::convertFrom(cg::Point p, const View* from) const {
  return layer_->convertPointFrom(p, from ? from->layer_.get() : nullptr);
}
cg::Rect View::convert(const cg::Rect& r, const View* to) const {
  return layer_->convertRect(r, to ? to->layer_.get() : nullptr);
}
cg::Rect View::convertFrom(const cg::Rect& r, const View* from) const {
  return layer_->convertRectFrom(r, from ? from->layer_.get() : nullptr);
}

// Hit testing

bool View::pointInside(cg::Point p, const Event*) const { return bounds().contains(p); }

std::shared_ptr<View> View::hitTest(cg::Point p, const Event* event) {
  // Failing any of these tests hides the whole subtree, as the subviews are never asked. The same
  // goes for the bounds test below: a subview sticking out of its superview gets no hits there.
  if (!userInteractionEnabled_ || isHidden() || layer_->opacity() < 0.01f) return nullptr;
  if (!pointInside(p, event)) return nullptr;
  // Copy: a hit test hook may change the tree.
  const auto subs = subviews_;
  // The last subview is the frontmost, hence the reverse order.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    const View& s = **it;
    // The point is taken into the subview's coordinates by undoing its transform. For an unscaled,
    // unscrolled subview framed at (10, 20), the point (15, 25) becomes (5, 5).
    const cg::Point q = s.layer_->transformToSuperlayer().inverted().apply(p);
    if (auto hit = (*it)->hitTest(q, event)) return hit;
  }
  return shared_from_this();
}

// Layout

void View::setNeedsLayout() {
  if (!needsLayout_) {
    needsLayout_ = true;
    Layer::noteChange();
  }
  noteSubviewNeedsLayout();
}

// Marks the way up, so that a layout pass walks only the branches that hold work.
void View::noteSubviewNeedsLayout() {
  // The climb stops at the first marked ancestor, since the way above that one was marked earlier.
  // Repeated calls therefore cost little.
  for (auto p = superview_.lock(); p && !p->subviewNeedsLayout_; p = p->superview_.lock())
    p->subviewNeedsLayout_ = true;
}

void View::layoutIfNeeded() {
  // A superview that still needs layout may move this view: lay it out first.
  View* top = this;
  // The loop does not stop at the first hit, so the topmost ancestor in need wins. If A holds B, B
  // holds C and only A and C need layout, a call on C starts at A.
  for (auto p = superview_.lock(); p; p = p->superview_.lock())
    if (p->needsLayout_) top = p.get();
  // Layout hooks may take the view out of the tree, so it is held for the whole pass.
  auto keep = top->shared_from_this();
  top->layoutTree();
}

void View::layoutTree() {
  if (needsLayout_) {
    // Cleared before the hooks run, so a request made during layoutSubviews stays set for a later
    // pass instead of being wiped.
    needsLayout_ = false;
    if (owner_) owner_->viewWillLayoutSubviews();
    layoutSubviews();
    if (owner_) owner_->viewDidLayoutSubviews();
  }
  // Cleared before the walk: a view marked while it runs marks this one again.
  if (!subviewNeedsLayout_) return;
  subviewNeedsLayout_ = false;
  // The copy lets a subview's layout change the list, and keeps each view alive until its turn.
  const auto subs = subviews_;
  for (auto& s : subs)
    if (s->needsLayout_ || s->subviewNeedsLayout_) s->layoutTree();
}

void View::boundsDidChange(const cg::Rect& old) {
  // Scrolling changes only the bounds origin, and that needs neither layout nor resizing.
  if (old.size == bounds().size) return;
  setNeedsLayout();
  if (autoresizesSubviews_) autoresizeSubviews(old.size);
}

namespace {
// One axis of UIKit's autoresizing: the change is shared by the flexible parts in proportion
// to their sizes (evenly when all of them are zero).
void resizeAxis(double oldParent, double newParent, bool flexLead, bool flexSize, bool flexTrail,
                double& origin, double& size) {
  // Example: a parent grows from 100 to 130 and holds a part at 20 of size 40, so 40 trails. With
  // size and trailing margin flexible, total is 80 and the size gains 30 * 40 / 80 = 15. The part
  // ends at 20 with size 55, which leaves 55 trailing.
  const double delta = newParent - oldParent;
  if (delta == 0 || !(flexLead || flexSize || flexTrail)) return;
  const double lead = origin, trail = oldParent - origin - size;
  double total = (flexLead ? lead : 0) + (flexSize ? size : 0) + (flexTrail ? trail : 0);
  const int count = int(flexLead) + int(flexSize) + int(flexTrail);
  // The early return above guarantees at least one flexible part, so count is never zero here.
  const auto share = [&](double part) { return total != 0 ? delta * part / total : delta / count; };
  if (flexLead) origin += share(lead);
  if (flexSize) size += share(size);
}
}  // namespace

void View::autoresizeSubviews(cg::Size oldSize) {
  // The layer already has the new size, which is why the old one is passed in.
  const cg::Size now = bounds().size;
  for (auto& s : subviews_) {
    const unsigned m = s->autoresizingMask_;
    if (m == autoresizing::none) continue;
    cg::Rect f = s->frame();
    // Offsets are measured from the bounds origin, so scrolling is not taken for a margin: at x 50
    // in bounds starting at 50, the leading margin is 0. The origin is added back below.
    double x = f.origin.x - bounds().origin.x, y = f.origin.y - bounds().origin.y;
    double w = f.size.width, h = f.size.height;
    resizeAxis(oldSize.width, now.width, m & autoresizing::flexibleLeftMargin,
               m & autoresizing::flexibleWidth, m & autoresizing::flexibleRightMargin, x, w);
    resizeAxis(oldSize.height, now.height, m & autoresizing::flexibleTopMargin,
               m & autoresizing::flexibleHeight, m & autoresizing::flexibleBottomMargin, y, h);
    s->setFrame(cg::Rect(x + bounds().origin.x, y + bounds().origin.y, w, h));
  }
}

cg::Size View::sizeThatFits(cg::Size) const { return bounds().size; }

void View::sizeToFit() {
  // The default sizeThatFits returns the current size, so a view needs its own override for this
  // to resize it. The frame origin stays put.
  const cg::Size s = sizeThatFits(bounds().size);
  const cg::Rect f = frame();
  setFrame(cg::Rect(f.origin, s));
}

// Safe area

namespace {
// The safe rect of `v` in window coordinates.
cg::Rect safeRectInWindow(const View& v) {
  // The recursion ends at the window, where the screen's insets apply. On the way back each view
  // cuts its parent's safe rect to its own and takes off its own additional insets, so a view
  // never gets more safe space than its parent has.
  if (auto* w = dynamic_cast<const Window*>(&v); w && !v.superview())
    return w->screenSafeAreaInsets().inset(w->bounds());
  const cg::Rect own = v.convert(v.bounds(), nullptr);
  auto parent = v.superview();
  const cg::Rect safe = parent ? safeRectInWindow(*parent).intersection(own) : own;
  return safe.isNull() ? safe : v.additionalSafeAreaInsets().inset(safe);
}
}  // namespace

EdgeInsets View::safeAreaInsets() const {
  // Without a window only the view's own additions are known. Entering a window requests layout
  // again, so they do not stay in use.
  if (!window()) return additionalSafeAreaInsets_;
  const cg::Rect r = convert(bounds(), nullptr);
  cg::Rect safe = safeRectInWindow(*this);
  // A view wholly outside the safe rect gets an empty rect at its middle, so opposite insets meet:
  // at height 40, top and bottom are 20 each.
  if (safe.isNull()) safe = cg::Rect(r.midX(), r.midY(), 0, 0);
  const auto clamp = [](double v, double hi) { return std::clamp(v, 0.0, std::max(hi, 0.0)); };
  // Only the overlap counts. With a window safe from y 44 and no additions, a view at y 20 gets a
  // top inset of 24, and one at y 60 gets 0.
  return {clamp(safe.minY() - r.minY(), r.height()), clamp(safe.minX() - r.minX(), r.width()),
          clamp(r.maxY() - safe.maxY(), r.height()), clamp(r.maxX() - safe.maxX(), r.width())};
}

void View::setAdditionalSafeAreaInsets(const EdgeInsets& e) {
  if (additionalSafeAreaInsets_ == e) return;
  additionalSafeAreaInsets_ = e;
  setNeedsLayout();
}

// Traits

TraitCollection View::traitCollection() const {
  TraitCollection t;
  // The window supplies the base traits, and the nearest override then replaces the interface
  // style alone.
  if (const Window* w = window()) t = w->windowTraits();
  for (const View* v = this; v; v = v->superview_.lock().get()) {
    if (v->overrideStyle_ != UserInterfaceStyle::unspecified) {
      t.userInterfaceStyle = v->overrideStyle_;
      break;
    }
  }
  return t;
}

void View::setOverrideUserInterfaceStyle(UserInterfaceStyle s) {
  if (overrideStyle_ == s) return;
  overrideStyle_ = s;
  // This reuses the window notification, so didMoveToWindow can run again for the same window and
  // the subtree is laid out again.
  notifyMovedToWindow();
  setNeedsDisplay();
}

void View::draw(cg::Context&, const cg::Rect&) {}

void View::setAssociatedObject(const void* key, std::shared_ptr<void> value) {
  // Storing null erases the entry, so a missing key and a null value read the same.
  if (value)
    associated_[key] = std::move(value);
  else
    associated_.erase(key);
}

std::shared_ptr<void> View::associatedObject(const void* key) const {
  auto it = associated_.find(key);
  return it == associated_.end() ? nullptr : it->second;
}

// Animations

namespace {
void runBlock(AnimationTiming timing, const std::function<void()>& animations,
              std::function<void(bool)> completion) {
  auto group = std::make_shared<AnimationGroup>(std::move(completion));
  // The block lives on this stack frame and the shared pointer refers to it, so the previous value
  // must be back before the function leaves, also by an exception. Saving it lets blocks nest.
  Layer::BlockContext block{timing, group};
  Layer::BlockContext*& current = Layer::currentBlock();
  Layer::BlockContext* previous = current;
  current = &block;
  try {
    if (animations) animations();
  } catch (...) {
    current = previous;
    throw;
  }
  current = previous;
  // The delay is measured after the closure has run, so time spent there is not added. With a
  // start 0.2 ahead, a duration of 0.3 and 0.05 spent in the closure, the timer waits 0.45.
  const double end = std::max(0.0, timing.begin + timing.duration - timing::now());
  // The timer's capture keeps the group alive until it fires, even if no layer was animated.
  group->timer = timing::after(end, [group] {
    group->timer = 0;
    group->finish(true);
  });
}

TimingCurve curveOf(unsigned options) {
  // The curve sits in bits 16 and 17 of the options: 2 << 16 gives easeOut, and options of 0 give
  // easeInOut.
  switch ((options >> 16) & 3u) {
    case 1:
      return TimingCurve::easeIn;
    case 2:
      return TimingCurve::easeOut;
    case 3:
      return TimingCurve::linear;
    default:
      return TimingCurve::easeInOut;
  }
}
}  // namespace

void View::animate(double duration, double delay, unsigned options,
                   const std::function<void()>& animations, std::function<void(bool)> completion) {
  AnimationTiming t;
  // The start is an absolute time on the timing clock. Negative delays and durations count as
  // zero.
  t.begin = timing::now() + std::max(0.0, delay);
  t.duration = std::max(0.0, duration);
  t.curve = curveOf(options);
  runBlock(t, animations, std::move(completion));
}

void View::animate(double duration, const std::function<void()>& animations,
                   std::function<void(bool)> completion) {
  animate(duration, 0, 0, animations, std::move(completion));
}

void View::animateSpring(double duration, double delay, double damping, double, unsigned,
                         const std::function<void()>& animations,
                         std::function<void(bool)> completion) {
  AnimationTiming t;
  t.begin = timing::now() + std::max(0.0, delay);
  t.duration = std::max(0.0, duration);
  t.springDamping = damping;
  runBlock(t, animations, std::move(completion));
}

void View::performWithoutAnimation(const std::function<void()>& changes) {
  Layer::BlockContext*& current = Layer::currentBlock();
  Layer::BlockContext* previous = current;
  // With no current block, layer changes made here do not join an animation around this call. An
  // animate call inside still sets a block of its own.
  current = nullptr;
  changes();
  current = previous;
}

// Gestures

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> g) {
  // A recognizer belongs to one view at a time. The old view lets go first, because its removal
  // clears the link that setView makes next. Adding it to the same view again moves it to the end.
  if (auto old = g->view()) old->removeGestureRecognizer(g.get());
  g->setView(this);
  gestureRecognizers_.push_back(std::move(g));
}

void View::removeGestureRecognizer(const GestureRecognizer* g) {
  const auto it = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                               [&](const auto& x) { return x.get() == g; });
  if (it == gestureRecognizers_.end()) return;
  (*it)->setView(nullptr);
  gestureRecognizers_.erase(it);
}

// Touches go up the responder chain by default.
void View::touchesBegan(const TouchSet& t, const Event& e) {
  // An override that does not call this one ends the climb. At the root the touch is dropped.
  if (auto p = superview()) p->touchesBegan(t, e);
}
void View::touchesMoved(const TouchSet& t, const Event& e) {
  if (auto p = superview()) p->touchesMoved(t, e);
}
void View::touchesEnded(const TouchSet& t, const Event& e) {
  if (auto p = superview()) p->touchesEnded(t, e);
}
void View::touchesCancelled(const TouchSet& t, const Event& e) {
  if (auto p = superview()) p->touchesCancelled(t, e);
}

// First responder

bool View::becomeFirstResponder() {
  Window* w = window();
  if (!w || !canBecomeFirstResponder()) return false;
  auto current = w->firstResponder();
  if (current.get() == this) return true;
  // Focus moving between inputs keeps the keyboard up.
  const bool keyboardWasUp = current && current->raisesKeyboard();
  if (current) {
    // The window's responder is cleared before the old view hears of it, and the new one is set
    // before its own hook, so both hooks see the current state.
    w->setFirstResponder(nullptr);
    current->didResignFirstResponder();
  }
  w->setFirstResponder(shared_from_this());
  didBecomeFirstResponder();
  // Only a real change is announced: text input to text input posts nothing, text input to a
  // keys-only view posts false, and nothing to text input posts true.
  if (raisesKeyboard() != keyboardWasUp) postKeyboardChange(*w, raisesKeyboard());
  return true;
}

bool View::resignFirstResponder() {
  Window* w = window();
  // Giving up focus that the view does not hold counts as success and runs no hook.
  if (!w || w->firstResponder().get() != this) return true;
  w->setFirstResponder(nullptr);
  didResignFirstResponder();
  if (raisesKeyboard()) postKeyboardChange(*w, false);
  return true;
}

bool View::isFirstResponder() const {
  const Window* w = window();
  return w && w->firstResponder().get() == this;
}

void View::insertText(const std::string&) {}

}  // namespace ui
