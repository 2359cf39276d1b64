#include "platform/services/WebView.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/uikit/Application.h"

namespace svc {

std::shared_ptr<WebView> WebView::make(const cg::Rect& frame) {
  return std::shared_ptr<WebView>(new WebView(frame));
}

void WebView::load(const fnd::URL& url) { navigate({url, NavigationAction::Type::other}); }

void WebView::activateLink(const fnd::URL& url) {
  navigate({url, NavigationAction::Type::linkActivated});
}

void WebView::requestNewWindow(const fnd::URL& url) {
  if (auto delegate = uiDelegate.lock())
    delegate->createWebView(*this, {url, NavigationAction::Type::linkActivated});
}

std::optional<fnd::URL> WebView::url() const {
  if (history_.empty()) return std::nullopt;
  return history_.back();
}

void WebView::navigate(NavigationAction action) {
  if (auto delegate = navigationDelegate.lock())
    if (delegate->decidePolicy(*this, action) == NavigationActionPolicy::cancel) return;
  if (!action.url) return;
  history_.push_back(*action.url);
  ui::Application::shared().open(action.url->absoluteString());
  fnd::DispatchQueue::main()->async(
      [weak = std::weak_ptr<WebView>(std::static_pointer_cast<WebView>(shared_from_this()))] {
        auto self = weak.lock();
        if (!self) return;
        if (auto delegate = self->navigationDelegate.lock()) delegate->didFinishNavigation(*self);
      });
}

}  // namespace svc
