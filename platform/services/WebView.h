#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/View.h"

namespace svc {

class WebView;

struct NavigationAction {
  enum class Type { linkActivated, other };
  std::optional<fnd::URL> url;
  Type navigationType = Type::other;
};

enum class NavigationActionPolicy { cancel, allow };

class WebViewNavigationDelegate {
 public:
  virtual ~WebViewNavigationDelegate() = default;
  virtual NavigationActionPolicy decidePolicy(WebView&, const NavigationAction&) {
    return NavigationActionPolicy::allow;
  }
  virtual void didFinishNavigation(WebView&) {}
};

class WebViewUIDelegate {
 public:
  virtual ~WebViewUIDelegate() = default;
  // A page asks for a new window; the web view shown in it, or none.
  virtual std::shared_ptr<WebView> createWebView(WebView&, const NavigationAction&) {
    return nullptr;
  }
};

// The web view stand-in: pages are not drawn in the app. A navigation the delegate allows is
// recorded and its page handed to the desktop's browser through ui::Application; the navigation
// then finishes (on the main queue), as a loaded page would. In place of the page the view says
// where it opened (or that no browser took it), shows its address and offers to open it again.
class WebView : public ui::View {
 public:
  static constexpr const char* kOpeningMessage = "Opening this page in your web browser…";
  static constexpr const char* kOpenedMessage = "This page opened in your web browser.";
  static constexpr const char* kNotOpenedMessage = "This page could not open in a web browser.";
  static constexpr const char* kOpenAgainTitle = "OPEN AGAIN";

  static std::shared_ptr<WebView> make(const cg::Rect& frame = {});

  std::weak_ptr<WebViewNavigationDelegate> navigationDelegate;
  std::weak_ptr<WebViewUIDelegate> uiDelegate;

  // Loads a page (navigation type other), as the app's own request.
  void load(const fnd::URL& url);
  // A link tapped inside a page.
  void activateLink(const fnd::URL& url);
  // A page opens a link in a new window: the UI delegate decides; without one nothing opens.
  void requestNewWindow(const fnd::URL& url);

  // The pages navigated to, oldest first.
  const std::vector<fnd::URL>& history() const { return history_; }
  std::optional<fnd::URL> url() const;

 protected:
  explicit WebView(const cg::Rect& frame) : ui::View(frame) {}
  void layoutSubviews() override;

 private:
  void buildStandIn();
  // The button's action: hands the current page to the browser once more.
  void openAgain();
  // What the view shows in place of the page: the message, the address, the button.
  std::array<std::shared_ptr<ui::View>, 3> standIn() const;
  void navigate(NavigationAction action);
  // Hands the page to the browser; the view then says whether it went and shows the address.
  void openInBrowser(const fnd::URL& page);
  std::vector<fnd::URL> history_;
  std::shared_ptr<ui::Label> opened_, address_;
  std::shared_ptr<ui::Button> openAgain_;
};

}  // namespace svc
