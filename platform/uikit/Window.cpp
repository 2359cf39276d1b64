#include "platform/uikit/Window.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/AlertController.h"
#include "platform/uikit/Control.h"
#include "platform/uikit/GestureRecognizer.h"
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
  if (rootViewController_ && rootViewController_->isViewLoaded())
    rootViewController_->view()->setFrame(bounds());
}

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
  insertSubview(v, 0);
  rootViewController_->endAppearanceTransition();
}

std::shared_ptr<ViewController> Window::topViewController() const {
  auto vc = rootViewController_;
  while (vc && vc->presentedViewController()) vc = vc->presentedViewController();
  return vc;
}

namespace {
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

void Window::handleTouch(int64_t finger, Touch::Phase phase, cg::Point location, double timestamp) {
  auto keep = std::static_pointer_cast<Window>(shared_from_this());
  auto it = std::find_if(touches_.begin(), touches_.end(),
                         [&](const ActiveTouch& t) { return t.finger == finger; });
  if (phase == Touch::Phase::began) {
    if (it != touches_.end()) return;  // already down
    auto hit = hitTest(location, nullptr);
    if (!hit) return;
    auto touch = std::make_shared<Touch>();
    const bool repeat =
        lastUpTime_ >= 0 && timestamp - lastUpTime_ <= TapGestureRecognizer::maximumTapInterval &&
        std::hypot(location.x - lastUpLocation_.x, location.y - lastUpLocation_.y) <= 20;
    touch->update({phase, location, location, repeat ? lastTapCount_ + 1 : 1, timestamp});
    touch->setView(hit);
    touch->setWindow(keep);
    for (auto& g : recognizersFor(hit, *touch)) touch->gestureRecognizers.push_back(g);
    touches_.push_back({finger, touch, hit});
    it = touches_.end() - 1;
  } else {
    if (it == touches_.end()) return;
    const cg::Point previous = it->touch->location(nullptr);
    it->touch->update({phase, location, previous, it->touch->tapCount(), timestamp});
  }

  Event event;
  event.timestamp = timestamp;
  for (const auto& t : touches_) event.allTouches.push_back(t.touch);
  const TouchSet one{it->touch};
  auto touch = it->touch;
  auto view = it->view;

  std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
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
  for (auto& g : recognizers) cancelView = g->takeCancelRequest() || cancelView;

  // The entry may have moved while recognisers ran actions.
  it = std::find_if(touches_.begin(), touches_.end(),
                    [&](const ActiveTouch& t) { return t.touch == touch; });
  if (it == touches_.end()) return;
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
    it = std::find_if(touches_.begin(), touches_.end(),
                      [&](const ActiveTouch& t) { return t.touch == touch; });
    if (it != touches_.end()) touches_.erase(it);
    if (phase == Touch::Phase::ended) {
      lastUpTime_ = timestamp;
      lastUpLocation_ = location;
      lastTapCount_ = touch->tapCount();
    }
    for (auto& g : recognizers) g->resetIfFinished();
  }
}

void Window::handleText(const std::string& text) {
  if (auto r = firstResponder()) r->insertText(text);
}

void Window::handleBackspace() {
  if (auto r = firstResponder()) r->deleteBackward();
}

bool Window::handleEscape() {
  const auto top = topViewController();
  if (!top || top == rootViewController_) return false;
  if (const auto alert = std::dynamic_pointer_cast<AlertController>(top)) {
    // An alert goes only by its cancel action, whose handler runs as for a tap.
    const auto& actions = alert->actions();
    for (size_t i = 0; i < actions.size(); ++i)
      if (actions[i]->style() == AlertAction::Style::cancel) return alert->choose(i);
    return false;
  }
  return top->requestDismissalByUser();
}

}  // namespace ui
