#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/foundation/URLComponents.h"
#include "platform/services/WebView.h"

namespace mirvok {

struct AppConfiguration;

// A page of the product's web site: its root address followed by `path`; none when the
// configured root does not make a URL.
std::optional<fnd::URL> webPageURL(const AppConfiguration& config, std::string_view path);
// The same page with a query.
std::optional<fnd::URL> webPageURL(const AppConfiguration& config, std::string_view path,
                                   const std::vector<fnd::URLQueryItem>& query);

// The facts the help centre tailors its answers to.
struct HelpCenterFacts {
  std::optional<std::string> appVersion;  // the bundle's short version
  std::string device;                     // deviceModelName()
  std::string systemVersion;
};
// "/helpcenter/" with the query app=1, v, device and os, in that order; "v" has no value
// without a version.
std::optional<fnd::URL> helpCenterURL(const AppConfiguration& config, const HelpCenterFacts& facts);
HelpCenterFacts currentHelpCenterFacts();

// The phone's name for a machine identifier ("iPhone16,2"); an unknown identifier unchanged.
std::string deviceModelName(std::string_view machine);
// The machine identifier of this device (uname's machine field).
std::string machineIdentifier();
// The operating system's version (uname's release).
std::string systemVersion();

// The page of one editor tool.
struct ToolPage {
  std::string_view tool;
  std::string_view path;
  std::string_view name;
};
// The tool's row of the table; the identifier must match exactly.
std::optional<ToolPage> toolPage(std::string_view tool);

// Where a navigation of the help centre goes: in the page, or out to the system opener.
enum class LinkDestination { page, system };
// Tapped links stay in the page only when they are https on the web domain (the domain itself
// or a subdomain of it) under "/helpcenter"; every other tapped link goes to the system.
// Navigations that are not tapped links, and links without an address, stay.
LinkDestination helpCenterLinkPolicy(const svc::NavigationAction& action,
                                     std::string_view webDomain);
// A page asking for a new window: the address the system opens, if any. No web view is made.
std::optional<fnd::URL> newWindowTarget(const svc::NavigationAction& action);

// The product's home page: what VISIT THE WEBSITE opens, and on the desktop what the share text
// names and RATE US opens, in place of the phone store's pages.
std::optional<fnd::URL> websiteURL(const AppConfiguration& config);

// The app's outside addresses.
std::optional<fnd::URL> appStoreLink(const AppConfiguration& config);
std::optional<fnd::URL> appStoreReviewLink(const AppConfiguration& config);
std::string instagramAppLink(const AppConfiguration& config);
std::optional<fnd::URL> instagramWebLink(const AppConfiguration& config);

}  // namespace mirvok

namespace mirvok {

// A page's first finished load: the web view fades in over 0.5 s.
void fadeInWebView(ui::View& webView);
// A request for a page: the protocol's cache policy, a 60-second time-out.
inline constexpr double kWebPageTimeout = 60;

}  // namespace mirvok
