/*
 * Shows the news page and opens the idea alert from its button. viewDidLoad builds the scene,
 * hides the web view and starts the load; the finished navigation fades it in. If no address can
 * be made, nothing is loaded.
 */
#include "settings/WhatsnewVC.h"

#include "Model/AppConfiguration.h"
#include "platform/foundation/Logger.h"
#include "settings/SuggestionAlert.h"
#include "settings/WebPageScene.h"
#include "settings/WebPages.h"
#include "ui/MirvokButton.h"

namespace mirvok {

std::shared_ptr<WhatsnewVC> WhatsnewVC::make() {
  return std::shared_ptr<WhatsnewVC>(new WhatsnewVC());
}

void WhatsnewVC::viewDidLoad() {
  // The screen owns suggest_, whose callback would keep the screen alive if it held it strongly.
  std::weak_ptr<WhatsnewVC> weak = std::static_pointer_cast<WhatsnewVC>(shared_from_this());
  const WebPageScene scene = WebPageScene::build(*this, "whatsNew", [weak] {
    if (const auto self = weak.lock()) self->suggestTap();
  });
  suggest_ = scene.suggestButton;
  close_ = scene.closeButton;
  webView = scene.webView;
  scene.webView->navigationDelegate = weak;
  scene.webView->setAlpha(0);
  if (const auto url = webPageURL(AppConfiguration::shared(), "/news/")) scene.webView->load(*url);
}

void WhatsnewVC::viewDidLayoutSubviews() {
  // The two buttons are owned here, so only the weakly held web view needs checking.
  if (const auto web = webView.lock()) WebPageScene{web, suggest_, close_}.layout(*view());
}

// No tool name, so the alert asks for a new feature.
void WhatsnewVC::suggestTap() { presentSuggestionAlert(*this, SuggestionVariant{}); }

void WhatsnewVC::didFinishNavigation(svc::WebView& web) {
  fnd::print("Laddning klar!");
  fadeInWebView(web);
}

}  // namespace mirvok
