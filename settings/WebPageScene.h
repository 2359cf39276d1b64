#pragma once

#include <memory>

#include "platform/services/WebView.h"
#include "platform/uikit/ViewController.h"

namespace mirvok {

class ZButtonCTA;
class ZButtonLink;

// The scene of the news and tool pages: a close link at the top, the page, and the suggestion
// button under it. The views are the screen's; the screen keeps the outlets.
struct WebPageScene {
  std::shared_ptr<svc::WebView> webView;
  std::shared_ptr<ZButtonCTA> suggestButton;
  std::shared_ptr<ZButtonLink> closeButton;

  // Builds the views into `screen` under the identifier prefix (`prefix`.web …); the buttons
  // call `suggest` and dismiss the screen.
  static WebPageScene build(ui::ViewController& screen, const std::string& prefix,
                            std::function<void()> suggest);
  void layout(const ui::View& root) const;
};

}  // namespace mirvok
