#pragma once

#include <memory>

#include "platform/services/WebView.h"
#include "platform/uikit/ViewController.h"

namespace mirvok {

class ZButtonLink;

// The help centre in a page sheet: links to other help-centre pages stay in it, every other
// tapped link leaves for the system opener.
class HelpCenterVC : public ui::ViewController,
                     public svc::WebViewNavigationDelegate,
                     public svc::WebViewUIDelegate {
 public:
  static std::shared_ptr<HelpCenterVC> make();

  const std::shared_ptr<svc::WebView> webView = svc::WebView::make();
  const std::shared_ptr<ZButtonLink> closeButton;

  void closeTap();
  svc::NavigationActionPolicy decidePolicy(svc::WebView&, const svc::NavigationAction&) override;
  void didFinishNavigation(svc::WebView&) override;
  // A page asks for a new window: its address goes to the system; no web view is made.
  std::shared_ptr<svc::WebView> createWebView(svc::WebView&, const svc::NavigationAction&) override;

 protected:
  HelpCenterVC();
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
};

}  // namespace mirvok
