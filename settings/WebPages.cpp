/*
 * Makes the addresses the settings screens open and decides where help centre links go. Most
 * addresses pass through onHost, which puts a path and an optional query on a configured root and
 * gives none when the root has no scheme or host. Device facts come from uname and the bundle, and
 * fixed tables translate machine and tool identifiers. Apart from the fade at the end, the
 * functions change no shared state, so they can be called in any order.
 */
#include "settings/WebPages.h"

#include <sys/utsname.h>

#include <array>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "Model/AppConfiguration.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/URLComponents.h"

namespace mirvok {
namespace {

// Identifiers are matched byte for byte, so their mixed spelling is part of the contract: "OOF"
// and "Lo-res" must stay as the callers pass them. The array size is explicit; a new row needs a
// new count.
constexpr std::array<ToolPage, 11> kToolPages{{
    {"filmBlur", "/effects/film-blur/", "Film Blur"},
    {"vignette", "/effects/vignette/", "Vignette"},
    {"OOF", "/effects/no-focus/", "No-Focus"},
    {"Shoulder", "/effects/shoulder/", "Shoulder"},
    {"Lo-res", "/effects/low-res/", "Low-Resolution"},
    {"cromatic", "/effects/chromatic/", "Chromatic"},
    {"Grain", "/effects/grain/", "Grain"},
    {"Motion", "/effects/motion-blur/", "Motion Blur"},
    {"Smear", "/effects/vintage-glow/", "Vintage Glow"},
    {"Halation", "/effects/halation/", "Halation"},
    {"colortone", "/effects/color-tone/", "Color Tone"},
}};

// Built on first use and kept for the whole run. Keys and values are views of string literals, so
// they never dangle and a lookup needs no string copy.
const std::unordered_map<std::string_view, std::string_view>& deviceNames() {
  static const std::unordered_map<std::string_view, std::string_view> names{
      {"iPhone12,1", "iPhone 11"},
      {"iPhone12,3", "iPhone 11 Pro"},
      {"iPhone12,5", "iPhone 11 Pro Max"},
      {"iPhone12,8", "iPhone SE (2nd generation)"},
      {"iPhone13,1", "iPhone 12 mini"},
      {"iPhone13,2", "iPhone 12"},
      {"iPhone13,3", "iPhone 12 Pro"},
      {"iPhone13,4", "iPhone 12 Pro Max"},
      {"iPhone14,4", "iPhone 13 mini"},
      {"iPhone14,5", "iPhone 13"},
      {"iPhone14,2", "iPhone 13 Pro"},
      {"iPhone14,3", "iPhone 13 Pro Max"},
      {"iPhone14,6", "iPhone SE (3rd generation)"},
      {"iPhone14,7", "iPhone 14"},
      {"iPhone14,8", "iPhone 14 Plus"},
      {"iPhone15,2", "iPhone 14 Pro"},
      {"iPhone15,3", "iPhone 14 Pro Max"},
      {"iPhone15,4", "iPhone 15"},
      {"iPhone15,5", "iPhone 15 Plus"},
      {"iPhone16,1", "iPhone 15 Pro"},
      {"iPhone16,2", "iPhone 15 Pro Max"},
      {"iPhone17,3", "iPhone 16"},
      {"iPhone17,4", "iPhone 16 Plus"},
      {"iPhone17,1", "iPhone 16 Pro"},
      {"iPhone17,2", "iPhone 16 Pro Max"},
      {"iPhone17,5", "iPhone 16e"},
      {"iPhone18,3", "iPhone 17"},
      {"iPhone18,1", "iPhone 17 Pro"},
      {"iPhone18,2", "iPhone 17 Pro Max"},
      {"iPhone18,4", "iPhone Air"},
  };
  return names;
}

std::string lowercased(std::string_view text) { return asciiLowercased(std::string(text)); }

// The configured root with `path` in place of its own path, or none.
std::optional<fnd::URL> onHost(const std::string& root, std::string_view path,
                               std::optional<std::vector<fnd::URLQueryItem>> query = {}) {
  auto parts = fnd::URLComponents::fromString(root);
  // A text such as "example.org" without a scheme, or one with an empty host, yields none instead
  // of a relative address.
  if (!parts || !parts->scheme() || !parts->host() || parts->host()->empty()) return std::nullopt;
  parts->setPath(path);
  // Without a query argument, a query already present in the root is left as it is.
  if (query) parts->setQueryItems(query);
  return parts->url();
}

// A utsname field up to its first zero byte (the whole field when it has none).
template <size_t N>
std::string field(const char (&text)[N]) {
  // strnlen stops at N, so a field filled to its last byte is not read past its end.
  return std::string(text, strnlen(text, N));
}

}  // namespace

std::optional<fnd::URL> webPageURL(const AppConfiguration& config, std::string_view path) {
  return onHost(config.webHost, path);
}

std::optional<fnd::URL> webPageURL(const AppConfiguration& config, std::string_view path,
                                   const std::vector<fnd::URLQueryItem>& query) {
  return onHost(config.webHost, path, query);
}

std::optional<fnd::URL> websiteURL(const AppConfiguration& config) {
  return webPageURL(config, "/");
}

std::optional<fnd::URL> helpCenterURL(const AppConfiguration& config, const HelpCenterFacts& facts) {
  // The order of the items is the order in the address. A missing app version still leaves a "v"
  // item, only without a value.
  return onHost(config.webHost, "/helpcenter/",
                std::vector<fnd::URLQueryItem>{{"app", "1"},
                                               {"v", facts.appVersion},
                                               {"device", facts.device},
                                               {"os", facts.systemVersion}});
}

HelpCenterFacts currentHelpCenterFacts() {
  return {fnd::Bundle::main().shortVersion(), deviceModelName(machineIdentifier()),
          systemVersion()};
}

std::string deviceModelName(std::string_view machine) {
  const auto& names = deviceNames();
  const auto it = names.find(machine);
  // Falling back to the input keeps unlisted machines recognisable: "x86_64" stays "x86_64", and
  // an empty identifier stays empty.
  return std::string(it == names.end() ? machine : it->second);
}

std::string machineIdentifier() {
  utsname u{};
  // A failing uname gives an empty string, which deviceModelName passes on unchanged.
  if (uname(&u) != 0) return {};
  return field(u.machine);
}

std::string systemVersion() {
  utsname u{};
  if (uname(&u) != 0) return {};
  return field(u.release);
}

std::optional<ToolPage> toolPage(std::string_view tool) {
  for (const auto& page : kToolPages)
    if (page.tool == tool) return page;
  // The row is returned by value, but its views point to literals and outlive the caller's copy.
  return std::nullopt;
}

LinkDestination helpCenterLinkPolicy(const svc::NavigationAction& action,
                                     std::string_view webDomain) {
  // Loads started by the page itself, redirects included, must pass here, or the help centre could
  // not even open its first address.
  if (action.navigationType != svc::NavigationAction::Type::linkActivated || !action.url)
    return LinkDestination::page;
  const fnd::URL& url = *action.url;
  const std::string domain = lowercased(webDomain);
  // Host and scheme are compared in lower case, since neither is case-sensitive in a URL. An
  // address without a host, such as a mailto link, gives "" and so fails the domain check.
  const std::string host = lowercased(url.host().value_or(""));
  // The dot before the domain makes the match end at a label boundary. For "example.org",
  // "help.example.org" passes, while "evil-example.org" has the same ending without the dot and
  // fails. The length test asks for at least one character before the dot, so ".example.org" fails
  // too. An empty domain matches nothing.
  const bool onDomain =
      !domain.empty() &&
      (host == domain || (host.size() > domain.size() + 1 && host.ends_with("." + domain)));
  const bool https = lowercased(url.scheme().value_or("")) == "https";
  if (https && onDomain && url.path().starts_with("/helpcenter")) return LinkDestination::page;
  return LinkDestination::system;
}

std::optional<fnd::URL> newWindowTarget(const svc::NavigationAction& action) { return action.url; }

std::optional<fnd::URL> appStoreLink(const AppConfiguration& config) {
  // Without an ID the path would end in a bare "id", so no link is made.
  if (config.appStoreID.empty()) return std::nullopt;
  return onHost(config.appStoreHost, "/app/apple-store/id" + config.appStoreID);
}

std::optional<fnd::URL> appStoreReviewLink(const AppConfiguration& config) {
  if (config.appStoreID.empty()) return std::nullopt;
  auto parts = fnd::URLComponents::fromString(config.appStoreHost);
  if (!parts || !parts->host() || parts->host()->empty()) return std::nullopt;
  parts->setPath("/app/id" + config.appStoreID);
  // Set as an already encoded query, so the text goes into the address as written.
  parts->setPercentEncodedQuery("action=write-review");
  return parts->url();
}

std::string instagramAppLink(const AppConfiguration& config) {
  return "instagram://user?username=" + config.instagramHandle;
}

std::optional<fnd::URL> instagramWebLink(const AppConfiguration& config) {
  // An empty handle would give the path "//", hence none.
  if (config.instagramHandle.empty()) return std::nullopt;
  return onHost(config.instagramWebHost, "/" + config.instagramHandle + "/");
}

}  // namespace mirvok

namespace mirvok {

void fadeInWebView(ui::View& webView) {
  // The animation block owns the view, so it stays alive even if the screen is dismissed during
  // the fade. Running it again on a visible view just sets alpha to 1 once more.
  auto view = webView.shared_from_this();
  ui::View::animate(0.5, 0, 0, [view] { view->setAlpha(1); });
}

}  // namespace mirvok
