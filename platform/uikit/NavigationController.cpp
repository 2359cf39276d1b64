/*
 * Keeps a stack of child view controllers and swaps their views inside its own. The stack is the
 * inherited children() list, with the last child on top. Push, pop and replacement first adjust
 * the list and then go through transition(), which exchanges the views, pairs the appearance calls
 * and runs a callback that completes the parent change. While the container's view is not loaded
 * only the list changes, and viewDidLoad() later installs whichever child is on top.
 */
#include "platform/uikit/NavigationController.h"

#include "platform/uikit/Timing.h"

namespace ui {

// The constructor is protected, which std::make_shared could not reach. A null root gives an empty
// stack. With no transition to wait for, the root is told of its parent at once.
std::shared_ptr<NavigationController> NavigationController::make(
    std::shared_ptr<ViewController> root) {
  auto nav = std::shared_ptr<NavigationController>(new NavigationController());
  if (root) {
    nav->addChild(root);
    root->didMoveToParent(nav.get());
  }
  return nav;
}

void NavigationController::viewDidLoad() {
  if (auto top = topViewController()) {
    top->view()->setFrame(view()->bounds());
    view()->addSubview(top->view());
  }
}

void NavigationController::viewDidLayoutSubviews() {
  // The isViewLoaded() check keeps a layout pass from loading the child's view through view().
  if (auto top = topViewController(); top && top->isViewLoaded())
    top->view()->setFrame(view()->bounds());
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
  return children().empty() ? nullptr : children().back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  if (auto p = presentedViewController()) return p;
  return topViewController();
}

void NavigationController::transition(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, bool animated,
                                      std::function<void()> after) {
  if (!isViewLoaded()) {
    if (after) after();
    return;
  }
  if (to) to->view();  // loads first, as UIKit does
  // Decided once and captured by `finish`, so each begin gets its matching end even if the
  // container's own appearance changes in between.
  const bool shown = appearance() == Appearance::appeared || appearance() == Appearance::appearing;
  if (from && shown) from->beginAppearanceTransition(false, animated);
  if (to) {
    if (shown) to->beginAppearanceTransition(true, animated);
    to->view()->setFrame(view()->bounds());
    view()->addSubview(to->view());
  }
  // Weak, so a waiting `finish` does not itself keep the two controllers alive.
  std::weak_ptr<ViewController> weakFrom = from, weakTo = to;
  const auto finish = [weakFrom, weakTo, shown, after = std::move(after)] {
    auto f = weakFrom.lock();
    auto t = weakTo.lock();
    if (f && f->isViewLoaded()) f->view()->removeFromSuperview();
    if (shown) {
      if (f) f->endAppearanceTransition();
      if (t) t->endAppearanceTransition();
    }
    // Last, because it may remove the outgoing child from its parent, which should follow the end
    // of its appearance transition.
    if (after) after();
  };
  if (animated)
    timing::after(0.3, finish);
  else
    finish();
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> vc, bool animated) {
  // Read before addChild(), after which the top is already `vc`.
  auto from = topViewController();
  addChild(vc);
  std::weak_ptr<ViewController> weakVC = vc;
  NavigationController* self = this;
  std::weak_ptr<ViewController> weakSelf = shared_from_this();
  transition(from, vc, animated, [weakVC, weakSelf, self] {
    if (weakSelf.lock())
      if (auto v = weakVC.lock()) v->didMoveToParent(self);
  });
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
  // The root is never popped: with one child or none the result is null.
  if (children().size() < 2) return nullptr;
  auto top = topViewController();
  auto below = children()[children().size() - 2];
  top->willMoveToParent(nullptr);
  // The popped controller stays a child, held by the callback, until its view has been taken out.
  transition(top, below, animated, [top] { top->removeFromParent(); });
  return top;
}

void NavigationController::popToRootViewController(bool animated) {
  // Takes out what lies between root and top, so one transition is enough: A, B, C, D loses C,
  // then B, and D is popped to show A.
  while (children().size() > 2) {
    auto middle = children()[children().size() - 2];
    middle->willMoveToParent(nullptr);
    middle->removeFromParent();
  }
  popViewController(animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs,
                                              bool animated) {
  auto from = topViewController();
  // Loops over a copy, since removeFromParent() changes the list.
  for (auto& c : std::vector<std::shared_ptr<ViewController>>(children())) {
    if (std::find(vcs.begin(), vcs.end(), c) != vcs.end()) continue;
    c->willMoveToParent(nullptr);
    // The old top stays a child until the transition is over. Going from A, B to A, C, B is told
    // it is leaving, C is added, and B is removed in the callback.
    if (c != from) c->removeFromParent();
  }
  for (auto& c : vcs) addChild(c);
  auto to = vcs.empty() ? nullptr : vcs.back();
  // With the same controller on top only the hidden part of the stack changed, so no view moves.
  if (from == to) return;
  const bool fromRemoved = std::find(vcs.begin(), vcs.end(), from) == vcs.end();
  transition(from, to, animated, [from, fromRemoved] {
    if (from && fromRemoved) from->removeFromParent();
  });
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
  if (barHidden_ == hidden) return;
  barHidden_ = hidden;
  // view() would load the view, so an unloaded one is left alone.
  if (isViewLoaded()) view()->setNeedsLayout();
}

}  // namespace ui
