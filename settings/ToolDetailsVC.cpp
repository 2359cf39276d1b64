/*
 * Shows the web page of one editor tool and opens the improvement alert from its button. The tool
 * must be set before the view loads, because viewDidLoad looks it up once for the name and address
 * and then starts the load. The web view stays transparent until a navigation finishes.
 */
#include "settings/ToolDetailsVC.h"

#include "Model/AppConfiguration.h"
#include "platform/foundation/Logger.h"
#include "settings/SuggestionAlert.h"
#include "settings/WebPageScene.h"
#include "settings/WebPages.h"
#include "ui/MirvokButton.h"

namespace mirvok {

std::shared_ptr<ToolDetailsVC> ToolDetailsVC::make() {
  return std::shared_ptr<ToolDetailsVC>(new ToolDetailsVC());
}

void ToolDetailsVC::viewDidLoad() {
  // Weak, so the button's callback doesn't keep the screen alive. shared_from_this() needs an
  // owning shared_ptr, which make() supplies.
  std::weak_ptr<ToolDetailsVC> weak = std::static_pointer_cast<ToolDetailsVC>(shared_from_this());
  const WebPageScene scene = WebPageScene::build(*this, "toolDetails", [weak] {
    if (const auto self = weak.lock()) self->suggestTap();
  });
  close_ = scene.closeButton;
  webView = scene.webView;
  suggestButton = scene.suggestButton;
  scene.suggestButton->applyInvertedStyle();
  scene.webView->navigationDelegate = weak;
  scene.webView->setAlpha(0);
  configureToolPage();
  if (url) scene.webView->load(*url);
}

void ToolDetailsVC::viewDidLayoutSubviews() {
  const auto web = webView.lock();
  const auto suggest = suggestButton.lock();
  if (web && suggest) WebPageScene{web, suggest, close_}.layout(*view());
}

void ToolDetailsVC::configureToolPage() {
  const auto page = toolPage(tool);
  // An unknown tool leaves toolName at "this feature" and url unset, so viewDidLoad loads nothing.
  if (!page) {
    fnd::print("No tool details");
    return;
  }
  toolName = std::string(page->name);
  url = webPageURL(AppConfiguration::shared(), page->path);
}

void ToolDetailsVC::suggestTap() { presentSuggestionAlert(*this, SuggestionVariant{toolName}); }

void ToolDetailsVC::didFinishNavigation(svc::WebView& web) {
  fnd::print("Laddning klar!");
  fadeInWebView(web);
}

}  // namespace mirvok
