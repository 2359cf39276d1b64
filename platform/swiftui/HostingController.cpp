#include "platform/swiftui/HostingController.h"

#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/View.h"

namespace sui {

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
  graph_->setHost(view(), this);
  Environment env = graph_->baseEnvironment();
  env.dismiss = [weak = std::weak_ptr<ui::ViewController>(shared_from_this())] {
    auto self = weak.lock();
    if (!self) return;
    if (auto* nav = self->navigationController();
        nav && nav->viewControllers().size() > 1 && nav->topViewController() == self) {
      nav->popViewController(true);
    } else if (self->presentingViewController()) {
      self->dismiss(true);
    }
  };
  env.openURL = [](const std::string& url) { ui::Application::shared().open(url); };
  env.colorScheme = traitCollection().userInterfaceStyle == ui::UserInterfaceStyle::dark
                        ? ColorScheme::dark
                        : ColorScheme::light;
  graph_->setBaseEnvironment(std::move(env));
  graph_->update();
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
  const double bottom = safeAreaRegions_ & edges::bottom ? s.bottom : 0;
  const double right = safeAreaRegions_ & edges::trailing ? s.right : 0;
  graph_->setBounds({{left, top},
                     {std::max(0.0, b.size.width - left - right),
                      std::max(0.0, b.size.height - top - bottom)}});
}

}  // namespace sui

namespace sui {

void HostingController::viewDidDisappear(bool) {
  // Dismissed, as opposed to covered or pushed over.
  if (!presentingViewController() && !parent() && onDismiss) onDismiss();
}

void HostingController::didMoveToParent(ui::ViewController* parent) {
  if (!parent && onDismiss) onDismiss();
}

}  // namespace sui
