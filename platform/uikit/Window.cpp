/*
 * Turns raw input into calls on views, recognisers and controllers: touches, keys, the wheel,
 * dropped files and Escape. A touch is bound to a view and a list of recognisers when it goes
 * down, and keeps both until it ends. Keys go to the first responder or to the topmost presented
 * controller, and the wheel to the scroll views under the pointer, innermost first. Handlers may
 * change the window's state while it is still working, so the code takes copies and looks entries
 * up again after calling out.
 */
#include "platform/uikit/Window.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/AlertController.h"
#include "platform/uikit/Control.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "platform/uikit/ViewController.h"

namespace ui {

std::shared_ptr<Window> Window::make(const cg::Rect& frame) {
  return std::shared_ptr<Window>(new Window(frame));
}

Window::Window(const cg::Rect& frame) : View(frame) {}

void Window::makeKeyAndVisible() {
  key_ = true;
  setHidden(false);
}

void Window::setScreenSafeAreaInsets(const EdgeInsets& e) {
  if (screenInsets_ == e) return;
  screenInsets_ = e;
  setNeedsLayout();
}

void Window::setWindowTraits(const TraitCollection& t) {
  if (traits_ == t) return;
  traits_ = t;
  notifyTraitCollectionChanged();
  setNeedsDisplay();
}

void Window::layoutSubviews() {
  // Asks whether the view is loaded first, so that a layout pass does not reach for the view of a
  // controller that has none yet.
  if (rootViewController_ && rootViewController_->isViewLoaded())
    rootViewController_->view()->setFrame(bounds());
}

// The old controller leaves completely before the new one is stored, and each view is removed or
// inserted between its controller's begin and end of transition. Null just takes the old one out.
void Window::setRootViewController(std::shared_ptr<ViewController> vc) {
  if (rootViewController_ == vc) return;
  if (auto old = rootViewController_) {
    old->beginAppearanceTransition(false, false);
    if (old->isViewLoaded()) old->view()->removeFromSuperview();
    old->endAppearanceTransition();
  }
  rootViewController_ = std::move(vc);
  if (!rootViewController_) return;
  auto& v = rootViewController_->view();
  v->setFrame(bounds());
  v->setAutoresizingMask(autoresizing::flexibleWidth | autoresizing::flexibleHeight);
  rootViewController_->beginAppearanceTransition(true, false);
  // Index 0 puts the view beneath other subviews of the window, so whatever already lies on top
  // stays there.
  insertSubview(v, 0);
  rootViewController_->endAppearanceTransition();
}

// Follows the chain of presented controllers to its end. Without a root controller the result is
// null.
std::shared_ptr<ViewController> Window::topViewController() const {
  auto vc = rootViewController_;
  while (vc && vc->presentedViewController()) vc = vc->presentedViewController();
  return vc;
}

namespace {
// Walks from the hit view up to the window, so recognisers of inner views come first in the list.
// The list is built at touch-down, and a recogniser enabled later does not join a touch already
// under way.
std::vector<std::shared_ptr<GestureRecognizer>> recognizersFor(const std::shared_ptr<View>& hit,
                                                               const Touch& touch) {
  std::vector<std::shared_ptr<GestureRecognizer>> out;
  const bool hitIsControl = dynamic_cast<Control*>(hit.get()) != nullptr;
  for (auto v = hit; v; v = v->superview()) {
    for (const auto& g : v->gestureRecognizers()) {
      if (!g->isEnabled()) continue;
      // A control keeps single taps from the recognisers of the views around it.
      if (auto* tap = dynamic_cast<TapGestureRecognizer*>(g.get());
          tap && hitIsControl && v != hit && tap->numberOfTapsRequired == 1 &&
          tap->numberOfTouchesRequired == 1)
        continue;
      if (auto d = g->delegate(); d && !d->shouldReceive(*g, touch)) continue;
      out.push_back(g);
    }
  }
  return out;
}
}  // namespace

// Recognisers hear of each phase before the view does, so one of them can claim the touch and have
// the view's part cancelled. Later phases go to the view that was first hit, even when the finger
// has left it.
void Window::handleTouch(int64_t finger, Touch::Phase phase, cg::Point location, double timestamp) {
  // Holds the window alive should a handler let go of its last owner.
  auto keep = std::static_pointer_cast<Window>(shared_from_this());
  auto it = std::find_if(touches_.begin(), touches_.end(),
                         [&](const ActiveTouch& t) { return t.finger == finger; });
  if (phase == Touch::Phase::began) {
    setKeyboardInUse(false);
    if (it != touches_.end()) return;  // already down
    auto hit = hitTest(location, nullptr);
    // A finger that hits nothing gets no entry, so its later phases find none and are dropped.
    if (!hit) return;
    auto touch = std::make_shared<Touch>();
    // A new touch continues a tap series when it comes soon enough and within 20 points of the
    // last lift; a negative time means no lift yet. After a lift at (100, 100), a touch at (112,
    // 116) is exactly 20 away and counts as the second tap, while (113, 116) starts again at 1.
    const bool repeat =
        lastUpTime_ >= 0 && timestamp - lastUpTime_ <= TapGestureRecognizer::maximumTapInterval &&
        std::hypot(location.x - lastUpLocation_.x, location.y - lastUpLocation_.y) <= 20;
    touch->update({phase, location, location, repeat ? lastTapCount_ + 1 : 1, timestamp});
    touch->setView(hit);
    touch->setWindow(keep);
    for (auto& g : recognizersFor(hit, *touch)) touch->gestureRecognizers.push_back(g);
    touches_.push_back({finger, touch, hit});
    // push_back may move the storage, so the iterator is taken afresh.
    it = touches_.end() - 1;
  } else {
    if (it == touches_.end()) return;
    // Read before update() replaces it with the new location.
    const cg::Point previous = it->touch->location(nullptr);
    it->touch->update({phase, location, previous, it->touch->tapCount(), timestamp});
  }

  Event event;
  event.timestamp = timestamp;
  // The event lists every finger that is down, while `one` holds just the finger that changed.
  for (const auto& t : touches_) event.allTouches.push_back(t.touch);
  const TouchSet one{it->touch};
  // Copies, because a handler may change touches_ and leave `it` dangling.
  auto touch = it->touch;
  auto view = it->view;

  std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
  // The touch holds its recognisers weakly. Those that are gone are skipped, and the rest are kept
  // alive until this call is done.
  for (const auto& w : touch->gestureRecognizers)
    if (auto g = w.lock()) recognizers.push_back(g);
  for (auto& g : recognizers) {
    switch (phase) {
      case Touch::Phase::began:
        g->deliverBegan(one, event);
        break;
      case Touch::Phase::moved:
      case Touch::Phase::stationary:
        g->deliverMoved(one, event);
        break;
      case Touch::Phase::ended:
        g->deliverEnded(one, event);
        break;
      case Touch::Phase::cancelled:
        g->deliverCancelled(one, event);
        break;
    }
  }
  bool cancelView = false;
  // takeCancelRequest() stands first so that it is called on each recogniser. The other way round,
  // the first request would stop the calls and leave the others' requests pending.
  for (auto& g : recognizers) cancelView = g->takeCancelRequest() || cancelView;

  // The entry may have moved while recognisers ran actions.
  it = std::find_if(touches_.begin(), touches_.end(),
                    [&](const ActiveTouch& t) { return t.touch == touch; });
  if (it == touches_.end()) return;
  // Cancelled at most once, and from then on the view hears nothing more of this touch. If the
  // claim comes at touch-down, the view has not been told of the touch, so there is nothing to
  // cancel.
  if (cancelView && !it->viewCancelled) {
    it->viewCancelled = true;
    if (phase != Touch::Phase::began) view->touchesCancelled(one, event);
  } else if (!it->viewCancelled) {
    switch (phase) {
      case Touch::Phase::began:
        view->touchesBegan(one, event);
        break;
      case Touch::Phase::moved:
      case Touch::Phase::stationary:
        view->touchesMoved(one, event);
        break;
      case Touch::Phase::ended:
        view->touchesEnded(one, event);
        break;
      case Touch::Phase::cancelled:
        view->touchesCancelled(one, event);
        break;
    }
  }
  if (phase == Touch::Phase::ended || phase == Touch::Phase::cancelled) {
    // Looked up once more, since the view's own handler may have changed the list.
    it = std::find_if(touches_.begin(), touches_.end(),
                      [&](const ActiveTouch& t) { return t.touch == touch; });
    if (it != touches_.end()) touches_.erase(it);
    // A cancelled touch leaves the last lift as it was and so does not count towards a double tap.
    if (phase == Touch::Phase::ended) {
      lastUpTime_ = timestamp;
      lastUpLocation_ = location;
      lastTapCount_ = touch->tapCount();
    }
    for (auto& g : recognizers) g->resetIfFinished();
  }
}

void Window::setKeyboardInUse(bool inUse) {
  if (keyboardInUse_ == inUse) return;
  keyboardInUse_ = inUse;
  setNeedsDisplay();  // the focus ring shows or goes
}

void Window::handleText(const std::string& text) {
  setKeyboardInUse(true);
  if (auto r = firstResponder()) r->insertText(text);
}

void Window::handleBackspace() {
  if (auto r = firstResponder()) r->deleteBackward();
}

namespace {
// The address of each constant is the key, not its value, so two constants that are both 0 still
// name different slots.
const int kEscapeActionKey = 0;
const int kFileDropTargetKey = 0;

// Whether touches and keys reach the view itself (not hidden, not transparent, interactive).
bool takesInput(const View& v) {
  return !v.isHidden() && v.alpha() >= 0.01 && v.isUserInteractionEnabled();
}

// What the frontmost shown view under `v` (itself last) keeps under `key`, as a `T`.
template <typename T>
const T* frontmostStored(const View& v, const void* key) {
  // A hidden, transparent or disabled view shuts out its whole subtree, whatever is stored below
  // it.
  if (!takesInput(v)) return nullptr;
  const auto& subviews = v.subviews();
  // Later subviews lie in front, so the search runs backwards and tries what is inside each
  // subview before the view's own entry.
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
    if (const auto* stored = frontmostStored<T>(**it, key)) return stored;
  // The cast relies on each key being used with one type. The pointer belongs to the view's entry,
  // so callers copy the function before running it.
  const auto stored = v.associatedObject(key);
  return stored ? static_cast<const T*>(stored.get()) : nullptr;
}

const std::function<void()>* frontmostEscapeAction(const View& v) {
  return frontmostStored<std::function<void()>>(v, &kEscapeActionKey);
}

// The shown text inputs under `v`, in the order of the tree.
void collectInputs(const std::shared_ptr<View>& v, std::vector<std::shared_ptr<View>>& out) {
  if (!takesInput(*v)) return;
  // The view comes before its subviews, and these in order, which gives the order Tab follows.
  if (v->canBecomeFirstResponder() && v->raisesKeyboard()) out.push_back(v);
  for (const auto& sub : v->subviews()) collectInputs(sub, out);
}

// A view takes the wheel along an axis where a drag moves it: its content with its own insets
// longer than its frame (what the safe area adds to its range does not count), and by more than
// a few points (rounding, a border), else it keeps still and leaves the wheel to the views around.
constexpr double kWheelMinimumRange = 4;

bool movesX(const ScrollView& s) {
  const EdgeInsets in = s.contentInset();
  // For example, content 400 wide in bounds of 398 with no insets has 2 points of range, so the
  // view keeps still. The second test asks that the real offset range is long enough too.
  return s.contentSize().width + in.left + in.right - s.bounds().width() >= kWheelMinimumRange &&
         s.maximumContentOffset().x - s.minimumContentOffset().x >= kWheelMinimumRange;
}
bool movesY(const ScrollView& s) {
  const EdgeInsets in = s.contentInset();
  return s.contentSize().height + in.top + in.bottom - s.bounds().height() >= kWheelMinimumRange &&
         s.maximumContentOffset().y - s.minimumContentOffset().y >= kWheelMinimumRange;
}

// Moves the views of `chain` (innermost first) by `delta` along one axis: each takes what it
// can and hands the rest to the next; a paging view takes a whole notch or none of it.
bool scrollChainByWheel(const std::vector<std::shared_ptr<ScrollView>>& chain, cg::Vector delta) {
  bool moved = false;
  for (const auto& s : chain) {
    if (delta.dx == 0 && delta.dy == 0) break;
    // If the paging view refuses, the whole delta goes on to the next view.
    if (s->isPagingEnabled) {
      if (s->scrollByWheel(delta)) return true;
      continue;
    }
    const cg::Point o = s->contentOffset(), lo = s->minimumContentOffset(),
                    hi = s->maximumContentOffset();
    // What this view can still take before its limit: with 30 points left and a delta of 100 it
    // uses 30 and passes on 70. The delta shrinks only if the view did scroll.
    const cg::Vector used{std::clamp(o.x + delta.dx, lo.x, hi.x) - o.x,
                          std::clamp(o.y + delta.dy, lo.y, hi.y) - o.y};
    if ((used.dx != 0 || used.dy != 0) && s->scrollByWheel(used)) {
      moved = true;
      delta = {delta.dx - used.dx, delta.dy - used.dy};
    }
  }
  return moved;
}
}  // namespace

void setFileDropTarget(View& view, FileDropTarget target) {
  // A target without a drop function stores null, which the search reads as nothing kept.
  view.setAssociatedObject(
      &kFileDropTargetKey,
      target.drop ? std::make_shared<FileDropTarget>(std::move(target)) : nullptr);
}

namespace {
// The drop target of the top screen that takes a drop now; none when no screen does.
const FileDropTarget* acceptingDropTarget(const Window& window) {
  const auto top = window.topViewController();
  if (!top || !top->isViewLoaded()) return nullptr;
  const auto* target = frontmostStored<FileDropTarget>(*top->view(), &kFileDropTargetKey);
  // Only the frontmost target is asked: if it refuses, one further back does not get the drop. A
  // target without an `accepts` function takes any drop.
  return target && (!target->accepts || target->accepts()) ? target : nullptr;
}
}  // namespace

bool Window::acceptsFileDrop() const { return acceptingDropTarget(*this) != nullptr; }

bool Window::handleFileDrop(const std::vector<std::string>& paths) {
  const auto* target = acceptingDropTarget(*this);
  if (!target || paths.empty()) return false;
  const auto drop = target->drop;  // the drop may remove its target
  drop(paths);
  return true;
}

void setEscapeAction(View& view, std::function<void()> action) {
  // An empty action clears the entry in the same way.
  view.setAssociatedObject(
      &kEscapeActionKey,
      action ? std::make_shared<std::function<void()>>(std::move(action)) : nullptr);
}

// Tries the top controller's choices in order: an alert's cancelling action, then the frontmost
// escape action on its screen, then dismissal. True means the key was used.
bool Window::handleEscape() {
  const auto top = topViewController();
  if (!top) return false;
  if (const auto alert = std::dynamic_pointer_cast<AlertController>(top)) {
    // An alert goes only by its cancelling action, whose handler runs as for a tap.
    const auto index = alert->cancellingActionIndex();
    return index && alert->choose(*index);
  }
  if (top->isViewLoaded())
    if (const auto* action = frontmostEscapeAction(*top->view())) {
      const auto run = *action;  // the action may remove itself
      run();
      return true;
    }
  // The root controller was not presented, so there is nothing to dismiss.
  if (top == rootViewController_) return false;
  return top->requestDismissalByUser();
}

bool Window::handleKey(Key key, unsigned modifiers) {
  auto keep = std::static_pointer_cast<Window>(shared_from_this());
  setKeyboardInUse(true);
  switch (key) {
    case Key::escape:
      return handleEscape();
    case Key::enter: {
      // An alert whose fields do not have the keyboard takes Return as its default action.
      if (const auto alert = std::dynamic_pointer_cast<AlertController>(topViewController())) {
        const auto r = firstResponder();
        // When one of the alert's own fields has the keyboard, Return goes on to it as a newline
        // instead.
        if (!r || !alert->isViewLoaded() || !r->isDescendant(alert->view().get())) {
          const auto index = alert->defaultActionIndex();
          return index && alert->choose(*index);
        }
      }
      // Noted beforehand, because the text may make the responder give up the keyboard.
      const bool any = firstResponder() != nullptr;
      handleText("\n");
      return any;
    }
    case Key::backspace: {
      const bool any = firstResponder() != nullptr;
      handleBackspace();
      return any;
    }
    case Key::tab: {
      const auto top = topViewController();
      std::vector<std::shared_ptr<View>> inputs;
      // Tab stays within the top screen. Without a loaded one, the window's whole tree is
      // searched.
      collectInputs(top && top->isViewLoaded() ? top->view() : shared_from_this(), inputs);
      if (inputs.empty()) return false;
      // If no listed input has the keyboard, Tab starts at the first and Shift+Tab at the last.
      const auto current = std::find(inputs.begin(), inputs.end(), firstResponder());
      const bool back = (modifiers & keyModifier::shift) != 0;
      // Stepping wraps at both ends. With three inputs, back from 0 gives (0 + 2) % 3 = 2 and
      // forward from 2 gives 3 % 3 = 0. Adding size - 1 instead of subtracting 1 keeps the
      // unsigned index from going below zero.
      size_t next = 0;
      if (current == inputs.end())
        next = back ? inputs.size() - 1 : 0;
      else
        next = (size_t(current - inputs.begin()) + (back ? inputs.size() - 1 : 1)) % inputs.size();
      return inputs[next]->becomeFirstResponder();
    }
    default:
      if (auto r = firstResponder()) return r->keyDown(key, modifiers);
      return false;
  }
}

bool Window::handleWheel(cg::Point at, cg::Vector notches, unsigned modifiers) {
  std::vector<std::shared_ptr<ScrollView>> chain;  // innermost first
  for (auto v = hitTest(at, nullptr); v; v = v->superview())
    if (auto s = std::dynamic_pointer_cast<ScrollView>(v); s && s->isScrollEnabled())
      chain.push_back(s);
  // With Control held, the innermost view that has a zoom range takes the notch, by a factor of
  // 1.1 around the pointer. If none has one, the wheel does not fall back to scrolling.
  if (modifiers & keyModifier::control) {
    for (const auto& s : chain)
      if (s->maximumZoomScale() > s->minimumZoomScale() && notches.dy != 0) {
        s->setZoomScale(s->zoomScale() * (notches.dy > 0 ? 1.1 : 1 / 1.1),
                        s->convertFrom(at, nullptr));
        return true;
      }
    return false;
  }
  // As content offsets: right shows what is to the right, away from the user what is above.
  double dx = notches.dx * kWheelStep, dy = -notches.dy * kWheelStep;
  // Shift turns a vertical wheel sideways and replaces any horizontal part.
  if ((modifiers & keyModifier::shift) && dy != 0) dx = dy, dy = 0;
  // Two chains, because a view that can move along one axis must not hold up the other.
  std::vector<std::shared_ptr<ScrollView>> across, along;
  for (const auto& s : chain) {
    if (movesX(*s)) across.push_back(s);
    if (movesY(*s)) along.push_back(s);
  }
  // Over views that move just sideways, a plain vertical wheel scrolls them sideways.
  if (dy != 0 && along.empty() && !across.empty()) dx += dy, dy = 0;
  bool moved = false;
  // The call comes before `|| moved`, so both axes get their turn.
  if (dx != 0) moved = scrollChainByWheel(across, {dx, 0}) || moved;
  if (dy != 0) moved = scrollChainByWheel(along, {0, dy}) || moved;
  return moved;
}

}  // namespace ui
