/*
 * Controllers get their views on first use, pass through appearance states, contain child
 * controllers and present others over the window. A presentation climbs to the outermost parent,
 * which becomes the host: it owns the presented controller, while the link back is a raw pointer.
 * Presenting and dismissing both begin the appearance transitions at once and end them from a
 * timer, so the flags set in between decide what a second request may do. Segues and storyboard
 * scenes create controllers through registered factories.
 */
#include "platform/uikit/ViewController.h"

#include <algorithm>
#include <map>

#include "platform/foundation/Error.h"
#include "platform/foundation/Logger.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/PresentationController.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "platform/uikit/Timing.h"
#include "platform/uikit/Window.h"

namespace ui {
namespace {
// The timers that end animated transitions and the animation of a sheet's resize share this value.
constexpr double kTransitionDuration = 0.3;

// There is one hook for the whole process: installing another replaces it, and an empty one turns
// it off.
ViewController::PresentationHook& hook() {
  static ViewController::PresentationHook h;
  return h;
}

bool isSheet(ModalPresentationStyle s) {
  using S = ModalPresentationStyle;
  // Automatic and popover are shown as sheets too, so they get the dimming view and the sheet
  // frame.
  return s == S::automatic || s == S::pageSheet || s == S::formSheet || s == S::popover;
}
// Styles under which the presenting controller's view goes away.
bool coversPresenter(ModalPresentationStyle s) { return s == ModalPresentationStyle::fullScreen; }

void log(const std::string& line) {
  static fnd::Logger logger("com.mirvok.uikit", "presentation");
  logger.info(line);
}
}  // namespace

std::shared_ptr<ViewController> ViewController::make() {
  return std::shared_ptr<ViewController>(new ViewController());
}

// Views, children and the presented controller can be held elsewhere and outlive this one. They
// point back with raw pointers, which are cleared here.
ViewController::~ViewController() {
  if (view_) view_->setOwner(nullptr);
  for (auto& c : children_) c->parent_ = nullptr;
  if (presented_) presented_->presenting_ = nullptr;
}

void ViewController::loadView() { setView(View::make()); }

void ViewController::setView(std::shared_ptr<View> v) {
  // The old view is released from its owner first, so it stops reporting here. Setting the same
  // view again works, as the owner is put back two lines down.
  if (view_) view_->setOwner(nullptr);
  view_ = std::move(v);
  if (view_) view_->setOwner(this);
}

const std::shared_ptr<View>& ViewController::view() {
  // The view is stored before viewDidLoad runs, so that hook can call view() without loading
  // again. A loadView override that sets nothing still ends up with a plain view.
  if (!view_) {
    loadView();
    if (!view_) setView(View::make());
    viewDidLoad();
  }
  return view_;
}

void ViewController::viewMovedToWindow(bool inWindow) {
  // A view shown or removed outside a managed transition appears or disappears at once.
  if (inWindow && appearance_ == Appearance::disappeared) {
    beginAppearanceTransition(true, false);
    endAppearanceTransition();
  } else if (!inWindow && appearance_ == Appearance::appeared) {
    beginAppearanceTransition(false, false);
    endAppearanceTransition();
  }
}

// Containment

void ViewController::addChild(std::shared_ptr<ViewController> child) {
  if (child->parent_ == this) return;
  // The old parent lets go first, so a controller is in one list at a time. Then willMoveToParent
  // runs while parent_ is still null. As in UIKit, didMoveToParent is left to the container.
  if (child->parent_) child->removeFromParent();
  child->willMoveToParent(this);
  child->parent_ = this;
  children_.push_back(std::move(child));
}

void ViewController::removeFromParent() {
  ViewController* p = parent_;
  if (!p) return;
  // The parent's list may hold the last reference, so this one keeps the controller alive through
  // didMoveToParent.
  auto keep = shared_from_this();
  auto& list = p->children_;
  // The erase relies on parent_ being set only while the controller is in that parent's list.
  list.erase(std::find(list.begin(), list.end(), keep));
  parent_ = nullptr;
  didMoveToParent(nullptr);
}

NavigationController* ViewController::navigationController() const {
  // The search starts at the parent, so a navigation controller does not find itself. With nested
  // ones the nearest wins.
  for (ViewController* p = parent_; p; p = p->parent_)
    if (auto* nav = dynamic_cast<NavigationController*>(p)) return nav;
  return nullptr;
}

// Appearance

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  auto keep = shared_from_this();
  if (appearing) {
    // A repeated request is ignored, but a reversal is not: from appearing, a call with false goes
    // straight to disappearing, and viewDidAppear is never sent for that round.
    if (appearance_ == Appearance::appeared || appearance_ == Appearance::appearing) return;
    // Loading comes first, so viewDidLoad has run before viewWillAppear.
    view();
    // The state changes before the hook, so a hook that asks for the same transition again returns
    // early.
    appearance_ = Appearance::appearing;
    lastAppearingAnimated_ = animated;
    viewWillAppear(animated);
  } else {
    if (appearance_ == Appearance::disappeared || appearance_ == Appearance::disappearing) return;
    appearance_ = Appearance::disappearing;
    lastAppearingAnimated_ = animated;
    viewWillDisappear(animated);
  }
  forwardAppearance(true, appearing, animated);
}

void ViewController::endAppearanceTransition() {
  auto keep = shared_from_this();
  // An end without a begin does nothing. The animated flag is the one kept by the begin, in either
  // direction, so both halves report the same value.
  if (appearance_ == Appearance::appearing) {
    appearance_ = Appearance::appeared;
    viewDidAppear(lastAppearingAnimated_);
    forwardAppearance(false, true, lastAppearingAnimated_);
  } else if (appearance_ == Appearance::disappearing) {
    appearance_ = Appearance::disappeared;
    viewDidDisappear(lastAppearingAnimated_);
    forwardAppearance(false, false, lastAppearingAnimated_);
  }
}

void ViewController::forwardAppearance(bool begin, bool appearing, bool animated) {
  // Hooks may add or remove children, so the walk uses a copy.
  const auto kids = children_;
  for (auto& c : kids) {
    // Only children whose view lies inside this view's tree are told. One that is contained but
    // not shown, or not loaded yet, hears nothing and is not made to load.
    if (!c->isViewLoaded() || !view_ || !c->view_->isDescendant(view_.get())) continue;
    if (begin)
      c->beginAppearanceTransition(appearing, animated);
    else
      c->endAppearanceTransition();
  }
}

// Presentation

void ViewController::installPresentationHook(PresentationHook h) { hook() = std::move(h); }
bool ViewController::hasPresentationHook() { return static_cast<bool>(hook()); }

PresentationController* ViewController::presentationController() {
  // The style at the first call picks the kind, and later calls return the same object.
  if (!presentationController_) {
    if (isSheet(modalPresentationStyle))
      presentationController_ = std::make_shared<SheetPresentationController>(*this);
    else
      presentationController_ = std::make_shared<PresentationController>(*this);
  }
  return presentationController_.get();
}

SheetPresentationController* ViewController::sheetPresentationController() {
  if (!isSheet(modalPresentationStyle)) return nullptr;
  // A plain controller made before the style became a sheet is dropped here, along with whatever
  // was set on it. The new one is a sheet controller, which makes the cast below valid.
  if (presentationController_ &&
      !dynamic_cast<SheetPresentationController*>(presentationController_.get()))
    presentationController_.reset();
  return static_cast<SheetPresentationController*>(presentationController());
}

// This does not load the view: a controller without one has no window.
Window* ViewController::hostWindow() { return view_ ? view_->window() : nullptr; }

cg::Rect ViewController::presentedFrame(ViewController& vc) {
  // The callers check hostWindow() first, so the window is not null here.
  Window* w = hostWindow();
  const cg::Rect b = w->bounds();
  if (!isSheet(vc.modalPresentationStyle)) return b;
  const EdgeInsets safe = w->screenSafeAreaInsets();
  // The height is resolved without the bottom inset, which is then added back so that the sheet
  // reaches the window's edge. With a window 800 high and insets of 50 and 30, the limit is 800 -
  // 50 - 10 - 30 = 710. A resolved height of 400 gives a sheet 430 high at y 370.
  DetentResolutionContext context{std::max(0.0, b.height() - safe.top - 10 - safe.bottom),
                                  w->windowTraits()};
  const double h = vc.sheetPresentationController()->resolvedHeight(context) + safe.bottom;
  return cg::Rect(0, b.height() - h, b.width(), h);
}

void SheetPresentationController::animateChanges(const std::function<void()>& changes) {
  // The changes run first, also when nothing is presented, because the frame below is resolved
  // from what they set.
  if (changes) changes();
  ViewController& vc = presentedViewController();
  ViewController* host = vc.presentingViewController();
  if (!host || !host->hostWindow() || !vc.isViewLoaded() || !isSheet(vc.modalPresentationStyle))
    return;
  const cg::Rect frame = host->presentedFrame(vc);
  // Capturing the controller by reference works because animate runs the closure before it
  // returns.
  View::animate(kTransitionDuration, [&vc, frame] { vc.view()->setFrame(frame); });
}

void ViewController::present(std::shared_ptr<ViewController> vc, bool animated,
                             std::function<void()> completion) {
  if (!vc) return;
  auto keep = shared_from_this();
  // The hook runs before the checks in presentNow, so it also sees requests that are then refused
  // or put on hold. It is given the controller that was asked, not the host.
  if (hook()) hook()(*vc, *this);
  presentNow(std::move(vc), animated, std::move(completion));
}

void ViewController::presentNow(std::shared_ptr<ViewController> vc, bool animated,
                                std::function<void()> completion) {
  // A child presents through its outermost parent, so one containment tree shows one controller at
  // a time, whichever child asks.
  ViewController* host = this;
  while (host->parent_) host = host->parent_;
  // An alert asked for while the controller shown goes away waits until it is gone, so the
  // person sees it. Any other controller is refused as before: a page that asks to be shown
  // again while it closes (a binding redrawn during its own dismissal) stays closed.
  if (host->presented_ && host->presented_->isBeingDismissed() &&
      dynamic_cast<const AlertController*>(vc.get())) {
    host->waiting_.push_back({std::move(vc), animated, std::move(completion)});
    return;
  }
  if (host->presented_) {
    log("Attempt to present a controller on one which is already presenting");
    // A refused request does not run its completion.
    return;
  }
  Window* window = host->hostWindow();
  if (!window) {
    log("Attempt to present a controller whose presenter's view is not in the window hierarchy");
    return;
  }
  auto hostKeep = host->shared_from_this();
  // Both links are set before the view loads, so viewDidLoad can already find its presenter.
  host->presented_ = vc;
  vc->presenting_ = host;
  vc->beingPresented_ = true;
  const ModalPresentationStyle style = vc->modalPresentationStyle;
  auto& v = vc->view();
  v->setFrame(host->presentedFrame(*vc));
  if (isSheet(style)) {
    // Behind the sheet: a dimming view; a tap on it is the user's request to dismiss.
    host->dimmingView_ = View::make(window->bounds());
    host->dimmingView_->setBackgroundColor(Color::black().withAlphaComponent(0.2));
    host->dimmingView_->setAccessibilityIdentifier("dimmingView");
    // The host owns the dimming view and so this handler. The weak reference keeps the handler
    // from extending the life of the presented controller.
    std::weak_ptr<ViewController> weakVC = vc;
    host->dimmingView_->addGestureRecognizer(
        TapGestureRecognizer::make([weakVC](GestureRecognizer&) {
          if (auto presented = weakVC.lock()) presented->requestDismissalByUser();
        }));
    // The dimming view is added before the presented view and so lies beneath it.
    window->addSubview(host->dimmingView_);
  }
  const bool covers = coversPresenter(style);
  // Both transitions begin before the view enters the window. Otherwise viewMovedToWindow would
  // find the disappeared state and finish the appearance at once.
  if (covers) host->beginAppearanceTransition(false, animated);
  vc->beginAppearanceTransition(true, animated);
  window->addSubview(v);
  std::weak_ptr<ViewController> weakHost = hostKeep, weakVC = vc;
  // The timer holds neither controller. If one has gone by the time it fires, its part is skipped,
  // but the completion still runs.
  timing::after(animated ? kTransitionDuration : 0,
                [weakHost, weakVC, covers, completion = std::move(completion)] {
                  auto h = weakHost.lock();
                  auto p = weakVC.lock();
                  if (p) {
                    p->beingPresented_ = false;
                    // A dismissal that came first ends the transitions itself, once the
                    // controller is off screen and no longer presented.
                    if (!p->isBeingDismissed()) {
                      // The covered presenter finishes disappearing before the new controller
                      // reports that it has appeared.
                      if (covers && h) h->endAppearanceTransition();
                      p->endAppearanceTransition();
                    }
                  }
                  if (completion) completion();
                });
}

bool ViewController::requestDismissalByUser() {
  // Only a sheet that has settled can be dismissed this way; a tap during either transition
  // returns false.
  if (!presenting_ || !isSheet(modalPresentationStyle) || isBeingDismissed() || isBeingPresented())
    return false;
  auto* pc = presentationController();
  auto delegate = pc->delegate.lock();
  // The modal flag decides without asking the delegate, which still hears of the attempt.
  if (isModalInPresentation || (delegate && !delegate->presentationControllerShouldDismiss(*pc))) {
    if (delegate) delegate->presentationControllerDidAttemptToDismiss(*pc);
    return false;
  }
  if (delegate) delegate->presentationControllerWillDismiss(*pc);
  std::weak_ptr<ViewController> again = shared_from_this();
  // The did-dismiss call waits for the completion, when the controller is off screen. The weak
  // reference makes it drop out if the controller is gone.
  dismiss(true, [again] {
    auto p = again.lock();
    if (!p) return;
    auto* controller = p->presentationController();
    if (auto d = controller->delegate.lock()) d->presentationControllerDidDismiss(*controller);
  });
  return true;
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
  auto keep = shared_from_this();
  if (!presented_) {
    // A controller that presents nothing passes the call to its presenter. If A presents B and B
    // presents C, a call on C or on B removes C, while a call on A removes B and C.
    if (presenting_) return presenting_->dismiss(animated, std::move(completion));
    // With nothing to dismiss, the completion still runs, through the timer.
    if (completion) timing::after(0, std::move(completion));
    return;
  }
  auto target = presented_;
  if (target->isBeingDismissed()) return;
  // Controllers presented above the target go first, without animation.
  if (target->presented_) target->dismiss(false);
  // Set until the timer fires. Meanwhile further dismissals return early, alerts are put on hold,
  // and the timer of a presentation still under way leaves the transitions alone.
  target->beingDismissed_ = true;
  const bool covers = coversPresenter(target->modalPresentationStyle);
  target->beginAppearanceTransition(false, animated);
  if (covers) beginAppearanceTransition(true, animated);
  std::weak_ptr<ViewController> weakSelf = keep;
  // The target is held strongly, because its view and flags must be cleaned up even if the
  // presenter is gone by then.
  timing::after(animated ? kTransitionDuration : 0,
                [weakSelf, target, covers, completion = std::move(completion)] {
                  auto self = weakSelf.lock();
                  if (target->isViewLoaded()) target->view()->removeFromSuperview();
                  if (self) {
                    if (self->dimmingView_) self->dimmingView_->removeFromSuperview();
                    self->dimmingView_.reset();
                    // The slot is freed before the hooks and the completion run, so either of them
                    // can present again.
                    if (self->presented_ == target) self->presented_.reset();
                  }
                  // The link and the flag are reset before viewDidDisappear, which thus sees a
                  // controller no longer presented.
                  target->presenting_ = nullptr;
                  target->beingDismissed_ = false;
                  target->endAppearanceTransition();
                  if (covers && self) self->endAppearanceTransition();
                  if (completion) completion();
                  // What waited for this dismissal, unless the completion presented first.
                  if (self && !self->presented_ && !self->waiting_.empty()) {
                    // The entry is moved out before the pop destroys it. One alert starts per
                    // dismissal, and the rest wait for that one to go. presentNow is called
                    // directly because present has already run the hook.
                    auto next = std::move(self->waiting_.front());
                    self->waiting_.pop_front();
                    self->presentNow(std::move(next.vc), next.animated, std::move(next.completion));
                  }
                });
}

EdgeInsets ViewController::additionalSafeAreaInsets() const {
  // Reading does not load the view and gives zero insets without one; setting does load it.
  return view_ ? view_->additionalSafeAreaInsets() : EdgeInsets{};
}
void ViewController::setAdditionalSafeAreaInsets(const EdgeInsets& e) {
  view()->setAdditionalSafeAreaInsets(e);
}

TraitCollection ViewController::traitCollection() {
  TraitCollection t = view()->traitCollection();
  // The controller's own style wins over the overrides found in the view tree. The other traits
  // come from the view unchanged.
  if (overrideUserInterfaceStyle != UserInterfaceStyle::unspecified)
    t.userInterfaceStyle = overrideUserInterfaceStyle;
  return t;
}

// Segues

void ViewController::registerSegue(const std::string& identifier, SegueKind kind,
                                   std::function<std::shared_ptr<ViewController>()> destination) {
  // Registering an identifier again replaces the earlier segue.
  segues_[identifier] = {kind, std::move(destination)};
}

void ViewController::performSegue(const std::string& identifier) {
  const auto it = segues_.find(identifier);
  if (it == segues_.end())
    throw fnd::Error("performSegue: no segue with identifier \"" + identifier + "\"");
  // Each call makes a new destination, and prepareForSegue gets it before it is shown.
  Segue segue{identifier, shared_from_this(), it->second.make()};
  prepareForSegue(segue);
  // A show segue pushes if a navigation controller is among the parents; without one it falls
  // through and presents.
  if (it->second.kind == SegueKind::show)
    if (auto* nav = navigationController()) return nav->pushViewController(segue.destination, true);
  present(segue.destination, true);
}

// Storyboards

namespace {
std::map<std::pair<std::string, std::string>, Storyboard::Factory>& scenes() {
  // The map is created on first use, so scenes can be registered from static initialisers in any
  // order.
  static std::map<std::pair<std::string, std::string>, Storyboard::Factory> m;
  return m;
}
}  // namespace

void Storyboard::registerScene(const std::string& storyboard, const std::string& identifier,
                               Factory f) {
  // The storyboard and identifier together form the key, so two storyboards can use the same
  // identifier.
  scenes()[{storyboard, identifier}] = std::move(f);
}

std::shared_ptr<ViewController> Storyboard::instantiate(const std::string& storyboard,
                                                        const std::string& identifier) {
  const auto it = scenes().find({storyboard, identifier});
  if (it == scenes().end())
    throw fnd::Error("Storyboard \"" + storyboard + "\" has no view controller with identifier \"" +
                     identifier + "\"");
  auto vc = it->second();
  // The identifier is set after the factory returns, so code run inside the factory does not see
  // it yet.
  vc->storyboardIdentifier = identifier;
  return vc;
}

}  // namespace ui
