#pragma once

#include <memory>

#include "platform/services/WebView.h"
#include "platform/uikit/ViewController.h"

namespace mirvok {

class ZButtonCTA;
class ZButtonLink;

// The news page of the web site, with the idea alert behind its suggestion button.
class WhatsnewVC : public ui::ViewController, public svc::WebViewNavigationDelegate {
 public:
  static constexpr const char* kIdentifier = "WhatsnewVC";
  static std::shared_ptr<WhatsnewVC> make();

  std::weak_ptr<svc::WebView> webView;

  void suggestTap();
  void didFinishNavigation(svc::WebView&) override;

 protected:
  WhatsnewVC() = default;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

 private:
  std::shared_ptr<ZButtonCTA> suggest_;
  std::shared_ptr<ZButtonLink> close_;
};

}  // namespace mirvok
