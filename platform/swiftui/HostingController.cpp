/*
 * Hosts a graph inside a kit view controller and feeds it what the kit knows: the host view, the
 * colour scheme, the safe area and the keyboard's overlap. Loading the view connects the graph and
 * runs its first update; later layout passes of the view set the graph's bounds. Keyboard
 * notifications only record an overlap and ask for such a pass.
 */
#include "platform/swiftui/HostingController.h"

#include "platform/uikit/Application.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/View.h"

namespace sui {

// Uses new because the constructor is protected, out of reach of make_shared. Shared ownership is
// required, as later calls use shared_from_this.
std::shared_ptr<HostingController> HostingController::make(AnyView root) {
  return std::shared_ptr<HostingController>(new HostingController(std::move(root)));
}

HostingController::HostingController(AnyView root)
    : graph_(std::make_unique<Graph>(std::move(root))) {}

void HostingController::loadView() {
  auto v = ui::View::make();
  v->setBackgroundColor(ui::Color::named("systemBackground"));
  setView(v);
}

void HostingController::viewDidLoad() {
  // The host comes first, so that the update at the end has a view to put the root's view into.
  graph_->setHost(view(), this);
  Environment env = graph_->baseEnvironment();
  // The closure ends up in the environment of a graph this controller owns, so a strong pointer
  // would keep the controller alive for good.
  env.dismiss = [weak = std::weak_ptr<ui::ViewController>(shared_from_this())] {
    auto self = weak.lock();
    if (!self) return;
    // Pops only when this controller is on top and not the first of its stack; otherwise it
    // dismisses a presentation, or does nothing if there is none.
    if (auto* nav = self->navigationController();
        nav && nav->viewControllers().size() > 1 && nav->topViewController() == self) {
      nav->popViewController(true);
    } else if (self->presentingViewController()) {
      self->dismiss(true);
    }
  };
  env.openURL = [](const std::string& url) { ui::Application::shared().open(url); };
  env.colorScheme = currentColorScheme();
  graph_->setBaseEnvironment(std::move(env));
  graph_->update();
}

ColorScheme HostingController::currentColorScheme() {
  return traitCollection().userInterfaceStyle == ui::UserInterfaceStyle::dark ? ColorScheme::dark
                                                                              : ColorScheme::light;
}

void HostingController::traitCollectionDidChange() {
  // Loaded before it reached a window, or switched to the other appearance since: the tree
  // takes the traits it is shown with. Out of a window (dismissed) it keeps the last ones.
  if (!isViewLoaded() || !view()->window()) return;
  const ColorScheme scheme = currentColorScheme();
  // An unchanged scheme must stop here, since setting the environment evaluates the whole tree
  // again.
  if (graph_->baseEnvironment().colorScheme == scheme) return;
  Environment env = graph_->baseEnvironment();
  env.colorScheme = scheme;
  graph_->setBaseEnvironment(std::move(env));
}

void HostingController::setSafeAreaRegions(unsigned edgeSet) {
  if (safeAreaRegions_ == edgeSet) return;
  safeAreaRegions_ = edgeSet;
  if (auto v = viewIfLoaded()) v->setNeedsLayout();
}

void HostingController::viewDidLayoutSubviews() {
  const auto& v = view();
  const ui::EdgeInsets s = v->safeAreaInsets();
  const cg::Rect b = v->bounds();
  const double top = safeAreaRegions_ & edges::top ? s.top : 0;
  const double left = safeAreaRegions_ & edges::leading ? s.left : 0;
  const double container = safeAreaRegions_ & edges::bottom ? s.bottom : 0;
  // The larger of the two, not their sum, because the overlap is measured from the view's bottom
  // edge and already spans the inset. With height 800, top 50, inset 34 and overlap 300, the
  // container is 716 high and the bounds 450.
  const double bottom = std::max(container, keyboardOverlap_);
  const double right = safeAreaRegions_ & edges::trailing ? s.right : 0;
  // Set before the bounds, because setBounds may lay out immediately and that layout should see
  // the new safe area.
  graph_->setSafeArea({{left, top},
                       {std::max(0.0, b.size.width - left - right),
                        std::max(0.0, b.size.height - top - container)}},
                      keyboardOverlap_ > container);
  graph_->setBounds({{left, top},
                     {std::max(0.0, b.size.width - left - right),
                      std::max(0.0, b.size.height - top - bottom)}});
}

}  // namespace sui

namespace sui {

// Listens for the keyboard only while in a window. The observers hold the controller weakly, so
// they do not extend its life.
void HostingController::viewMovedToWindow(bool inWindow) {
  ui::ViewController::viewMovedToWindow(inWindow);
  if (!inWindow) {
    keyboardShow_.remove();
    keyboardHide_.remove();
    return;
  }
  auto& center = fnd::NotificationCenter::defaultCenter();
  std::weak_ptr<ui::ViewController> weak = shared_from_this();
  auto changed = [weak](const fnd::Notification& n) {
    if (auto self = std::static_pointer_cast<HostingController>(weak.lock())) self->keyboardChanged(n);
  };
  keyboardShow_ = center.addObserver(ui::kKeyboardWillShowNotification, nullptr, nullptr, changed);
  keyboardHide_ = center.addObserver(ui::kKeyboardWillHideNotification, nullptr, nullptr, changed);
}

// The content keeps clear of the keyboard where it covers the view.
void HostingController::keyboardChanged(const fnd::Notification& n) {
  auto it = n.userInfo.find(ui::kKeyboardFrameEndUserInfoKey);
  if (it == n.userInfo.end()) return;
  // The pointer form of any_cast gives null for a value of another type, which the check below
  // turns into a return.
  const auto* frame = std::any_cast<cg::Rect>(&it->second);
  const auto& v = viewIfLoaded();
  if (!frame || !v || !v->window()) return;
  const double bottom = v->convert(cg::Point{0, v->bounds().maxY()}, nullptr).y;
  // A view ending at 800 under a keyboard starting at 500 is overlapped by 300; one ending at 450
  // gets 0 rather than -50. Hiding always gives 0.
  const double overlap = n.name == ui::kKeyboardWillShowNotification
                             ? std::max(0.0, bottom - frame->minY())
                             : 0;
  if (overlap == keyboardOverlap_) return;
  keyboardOverlap_ = overlap;
  v->setNeedsLayout();
}

void HostingController::viewDidDisappear(bool) {
  // Dismissed, as opposed to covered or pushed over.
  if (!presentingViewController() && !parent() && onDismiss) onDismiss();
}

// Null means the controller was taken out of its container, as a pop does; being added to a parent
// runs nothing.
void HostingController::didMoveToParent(ui::ViewController* parent) {
  if (!parent && onDismiss) onDismiss();
}

}  // namespace sui
