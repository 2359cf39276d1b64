/*
 * Shows the help centre web page under a close button and decides where its links go. The view
 * loads the page with itself already set as both delegates, so the policy check, new-window
 * requests and the end of loading all come back here. The web view starts transparent and is faded
 * in when a navigation finishes.
 */
#include "settings/HelpCenterVC.h"

#include "Model/AppConfiguration.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Color.h"
#include "settings/WebPages.h"
#include "ui/MirvokButton.h"

namespace mirvok {
namespace {

constexpr double kCloseInset = 20;
constexpr double kCloseHeight = 30;
constexpr double kCloseWidth = 80;
constexpr double kPageGap = 8;

}  // namespace

std::shared_ptr<HelpCenterVC> HelpCenterVC::make() {
  return std::shared_ptr<HelpCenterVC>(new HelpCenterVC());
}

// closeButton is a const member, so it is made here and only styled and wired in viewDidLoad.
HelpCenterVC::HelpCenterVC() : closeButton(MirvokButton::make<ZButtonLink>()) {}

void HelpCenterVC::viewDidLoad() {
  view()->setBackgroundColor(ui::Color::named("ColorBackground"));
  closeButton->setTitle(std::string("CLOSE"));
  closeButton->underlineTitle();
  closeButton->setAccessibilityIdentifier("helpCenter.close");
  // The button and the web view belong to this screen, so they refer back to it weakly; a strong
  // reference would form a cycle and keep the screen alive.
  std::weak_ptr<HelpCenterVC> weak = std::static_pointer_cast<HelpCenterVC>(shared_from_this());
  closeButton->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
    if (const auto self = weak.lock()) self->closeTap();
  });
  webView->navigationDelegate = weak;
  webView->uiDelegate = weak;
  webView->setAlpha(0);
  webView->setOpaque(false);
  webView->setBackgroundColor(ui::Color::clear());
  webView->setAccessibilityIdentifier("helpCenter.web");
  view()->addSubview(webView);
  view()->addSubview(closeButton);
  // Loading comes last, after the delegates are set. Without an address nothing is loaded and the
  // web view stays invisible.
  if (const auto url = helpCenterURL(AppConfiguration::shared(), currentHelpCenterFacts()))
    webView->load(*url);
}

void HelpCenterVC::viewDidLayoutSubviews() {
  const cg::Rect b = view()->bounds();
  closeButton->setFrame(cg::Rect(kCloseInset, kCloseInset, kCloseWidth, kCloseHeight));
  // The page starts at 20 + 30 + 8 = 58, so a view 800 high leaves it 742. The max keeps the
  // height from going negative in a very small view.
  const double top = kCloseInset + kCloseHeight + kPageGap;
  webView->setFrame(cg::Rect(0, top, b.width(), std::max(0.0, b.height() - top)));
}

void HelpCenterVC::closeTap() { dismiss(true); }

svc::NavigationActionPolicy HelpCenterVC::decidePolicy(svc::WebView&,
                                                       const svc::NavigationAction& action) {
  if (helpCenterLinkPolicy(action, AppConfiguration::shared().webDomain) == LinkDestination::page)
    return svc::NavigationActionPolicy::allow;
  ui::Application::shared().open(action.url->absoluteString());
  // Cancelling goes with the open above; otherwise the same link would also load inside the sheet.
  return svc::NavigationActionPolicy::cancel;
}

std::shared_ptr<svc::WebView> HelpCenterVC::createWebView(svc::WebView&,
                                                          const svc::NavigationAction& action) {
  // A request with no usable target is dropped.
  if (const auto url = newWindowTarget(action)) ui::Application::shared().open(url->absoluteString());
  return nullptr;
}

void HelpCenterVC::didFinishNavigation(svc::WebView& web) { fadeInWebView(web); }

}  // namespace mirvok
