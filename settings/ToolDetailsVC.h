#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/URL.h"
#include "platform/services/WebView.h"
#include "platform/uikit/ViewController.h"
#include "ui/ToolDetailsHandoff.h"

namespace mirvok {

class ZButtonCTA;
class ZButtonLink;

// The page explaining one editor tool, with the improvement alert behind its button.
class ToolDetailsVC : public ui::ViewController,
                      public svc::WebViewNavigationDelegate,
                      public ToolDetailsHandoff {
 public:
  static constexpr const char* kIdentifier = "ToolDetailsVC";
  static std::shared_ptr<ToolDetailsVC> make();

  std::weak_ptr<svc::WebView> webView;
  std::weak_ptr<ZButtonCTA> suggestButton;
  std::string tool;  // set by the opener before the view loads
  void setTool(const std::string& id) override { tool = id; }
  std::string toolName = "this feature";
  std::optional<fnd::URL> url;

  // Fills toolName and url from tool.
  virtual void configureToolPage();
  void suggestTap();
  void didFinishNavigation(svc::WebView&) override;

 protected:
  ToolDetailsVC() = default;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

 private:
  std::shared_ptr<ZButtonLink> close_;
};

}  // namespace mirvok
