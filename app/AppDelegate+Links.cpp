#include <algorithm>

#include "Model/AppConfiguration.h"
#include "app/AppDelegate.h"
#include "export/ShortLinkResolving.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLComponents.h"
#include "platform/services/AppEvents.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Switch.h"
#include "platform/uikit/ViewController.h"

namespace mirvok {
namespace {

// Inactive counts as foreground, since a scene that is just being activated or is briefly
// interrupted is still on screen.
bool isForeground(const ui::Scene& scene) {
  return scene.activationState == ui::Scene::ActivationState::foregroundActive ||
         scene.activationState == ui::Scene::ActivationState::foregroundInactive;
}

std::optional<fnd::URL> shareURL(const std::vector<fnd::URLQueryItem>& items) {
  fnd::URLComponents components;
  components.setScheme("mirvok");
  components.setHost("share");
  components.setQueryItems(items);
  return components.url();
}

// Accepts null, which the cast passes through. The role has to match as well as the type, because
// editors and home share this interface. The pointer owns nothing and lives as long as the
// controller.
SharedEditPresenting* asPresenter(ui::ViewController* vc, SharedEditPresenting::Role role) {
  auto* presenter = dynamic_cast<SharedEditPresenting*>(vc);
  return presenter && presenter->sharedEditRole() == role ? presenter : nullptr;
}

// The screen that links report on: the top screen of the first foreground scene's window.
std::shared_ptr<ui::ViewController> linkFeedbackScreen(const std::shared_ptr<ui::Scene>& given) {
  // sceneForLink may fall back to a background scene, so the result is checked for foreground once
  // more before its window is used.
  const auto scene = given && isForeground(*given) ? given : sceneForLink(nullptr);
  if (!scene || !isForeground(*scene) || !scene->window || !scene->window->rootViewController())
    return nullptr;
  return topPresentedViewController(scene->window->rootViewController());
}

}  // namespace

// Follows presented screens first, then a navigation controller's visible one, until neither leads
// further.
std::shared_ptr<ui::ViewController> topPresentedViewController(
    const std::shared_ptr<ui::ViewController>& vc) {
  if (!vc) return nullptr;
  if (auto presented = vc->presentedViewController()) return topPresentedViewController(presented);
  // The comparison with vc stops the recursion when the controller names itself as visible.
  if (auto* nav = dynamic_cast<ui::NavigationController*>(vc.get()))
    if (auto visible = nav->visibleViewController(); visible && visible != vc)
      return topPresentedViewController(visible);
  return vc;
}

// Depth first, and a presented screen hides what is behind it: once something is presented, only
// that branch is searched and the children of vc are not. The caller must keep the controller tree
// alive while it uses the result.
SharedEditPresenting* findSharedEditPresenter(const std::shared_ptr<ui::ViewController>& vc,
                                              SharedEditPresenting::Role role) {
  if (!vc) return nullptr;
  if (auto* hit = asPresenter(vc.get(), role)) return hit;
  if (auto presented = vc->presentedViewController()) {
    if (auto* hit = asPresenter(presented.get(), role)) return hit;
    return findSharedEditPresenter(presented, role);
  }
  for (const auto& child : vc->children())
    if (auto* hit = findSharedEditPresenter(child, role)) return hit;
  return nullptr;
}

// A given scene is returned as it is, even from the background. Otherwise the first foreground
// scene wins, then the first connected one, and null means that no scene is connected.
std::shared_ptr<ui::Scene> sceneForLink(const std::shared_ptr<ui::Scene>& scene) {
  if (scene) return scene;
  const auto& scenes = ui::Application::shared().connectedScenes();
  for (const auto& s : scenes)
    if (isForeground(*s)) return s;
  return scenes.empty() ? nullptr : scenes.front();
}

bool AppDelegate::openURL(const fnd::URL& url, const std::map<std::string, std::string>&) {
  fnd::print("🔗 application(_:open:options:) called with URL: " + url.absoluteString());
  svc::AppEvents::shared().applicationOpenURL(url.absoluteString());
  const fnd::URLComponents components(url);
  const auto host = components.host();
  if (!host) return false;
  fnd::print("Deep link host: " + *host);
  for (const auto& item : components.queryItems().value_or(std::vector<fnd::URLQueryItem>{}))
    fnd::print("Query param: " + item.name + " = " + item.value.value_or("nil"));
  return true;
}

bool AppDelegate::continueUserActivity(const fnd::URL& webpageURL) {
  svc::AppEvents::shared().applicationOpenURL(webpageURL.absoluteString());
  // The outcome is not passed on: the activity counts as handled even when the link is not one of
  // ours. Without a scene, routing picks one itself.
  handleUniversalLink(webpageURL, nullptr);
  return true;
}

bool AppDelegate::handleUniversalLink(const fnd::URL& url, std::shared_ptr<ui::Scene> scene) {
  const auto host = url.host();
  if (!host) return false;
  const auto& hosts = AppConfiguration::shared().webHosts;
  // Only the link's host is lowercased, so the configured hosts must be in lower case to match.
  if (std::find(hosts.begin(), hosts.end(), asciiLowercased(*host)) == hosts.end()) return false;
  const std::string path = url.path();
  const std::string lowerPath = asciiLowercased(path);

  if (lowerPath.rfind("/l/", 0) == 0) {
    // Cut from the path as it came, not from the lowercased copy, so the code keeps its case:
    // /L/aB3 gives aB3.
    const std::string code = path.substr(3);
    if (code.empty()) return false;
    // Only the code's own form is looked up: anything else never reaches the database.
    const auto resolver = ShortLinkResolving::installed();
    if (!isShortLinkCode(code) || !resolver) {
      showEditLinkErrorAlert();
      return true;
    }
    showLinkLoadingSpinner(scene);
    // A new number also retires any lookup still running, so only the latest link can open
    // something.
    const uint64_t request = ++shortLinkRequest_;
    fnd::DispatchQueue::main()->asyncAfter(
        kLinkSpinnerTimeout, [weak = weak_from_this(), request] {
          const auto self = weak.lock();
          // Without a spinner, because no foreground screen was there to show it, the timeout
          // leaves the request open and a late answer still counts.
          if (!self || self->shortLinkRequest_ != request || !self->spinner_) return;
          self->shortLinkRequest_++;  // a late answer is dropped
          self->hideLinkLoadingSpinner();
          fnd::print("Short link resolve error: timed out");
          self->showEditLinkErrorAlert();
        });
    resolver->resolve(code, [weak = weak_from_this(), request, scene](
                                std::optional<SharedEditParameters> parameters,
                                std::optional<fnd::Error> error) {
      // Whatever queue the resolver answers on, the request number and the views are touched only
      // on the main queue.
      fnd::DispatchQueue::main()->async([weak, request, scene, parameters = std::move(parameters),
                                         error = std::move(error)]() mutable {
        if (const auto self = weak.lock())
          self->finishShortLink(request, std::move(parameters), std::move(error), scene);
      });
    });
    return true;
  }

  // /e alone or followed by a slash, so that /edit does not match. What follows the slash is
  // ignored; only the query counts.
  if (lowerPath == "/e" || lowerPath.rfind("/e/", 0) == 0) {
    const auto items = fnd::URLComponents(url).queryItems();
    const auto mapped = shareURL(items.value_or(std::vector<fnd::URLQueryItem>{}));
    if (!mapped) return false;
    fnd::print("🔁 Universal Link mapped -> " + mapped->absoluteString());
    routeDeepLink(*mapped, scene);
    return true;
  }
  return false;
}

void AppDelegate::finishShortLink(uint64_t request, std::optional<SharedEditParameters> parameters,
                                  std::optional<fnd::Error> error,
                                  std::shared_ptr<ui::Scene> scene) {
  if (request != shortLinkRequest_) return;  // timed out already
  // Settles the request: if it was number 5, the counter is now 6 and the pending timeout for 5
  // returns without an alert.
  shortLinkRequest_++;
  hideLinkLoadingSpinner();
  if (parameters) {
    std::vector<fnd::URLQueryItem> items;
    for (const auto& [name, value] : *parameters) items.push_back({name, value});
    // The parameters become a URL again so that short and long links share one route.
    if (const auto url = shareURL(items)) routeDeepLink(*url, scene);
    return;
  }
  fnd::print("Short link resolve error: " +
             (error ? error->localizedDescription() : std::string("no parameters")));
  showEditLinkErrorAlert();
}

void AppDelegate::routeDeepLink(const fnd::URL& url, std::shared_ptr<ui::Scene> scene) {
  const fnd::URLComponents components(url);
  const auto host = components.host();
  if (!host) return;
  fnd::print("Deep link host: " + *host);
  // The scheme is compared without regard to case, the host below exactly.
  if (!components.scheme() || asciiLowercased(*components.scheme()) != "mirvok") return;
  scene = sceneForLink(scene);
  if (!scene) return;
  // A scene may not have a window yet, and both routes need one to read the root screen from.
  if (!scene->window) scene->window = ui::Window::make(ui::Screen::main().bounds);
  if (*host == "share") routeShare(url, scene->window);
  else if (*host == "news") routeNews(scene->window);
}

void AppDelegate::routeShare(const fnd::URL& url, const std::shared_ptr<ui::Window>& window) {
  const auto items = fnd::URLComponents(url).queryItems();
  if (!items) return;
  SharedEditParameters parameters;
  for (const auto& item : *items) {
    fnd::print("Query param: " + item.name + " = " + item.value.value_or("nil"));
    // Items without a value are printed but not passed on.
    if (item.value) parameters.emplace(item.name, *item.value);
  }
  const auto root = window->rootViewController();
  const auto mt = parameters.find("mt");
  // Only mt=v asks for the video editor; a missing mt or any other value means the photo editor.
  const bool video = mt != parameters.end() && mt->second == "v";
  const auto editorRole =
      video ? SharedEditPresenting::Role::videoEditor : SharedEditPresenting::Role::photoEditor;
  // An open editor of the right kind comes first, so the edit is applied there and not on a new
  // screen.
  if (auto* editor = findSharedEditPresenter(root, editorRole)) {
    window->makeKeyAndVisible();
    editor->presentSharedEdit(parameters);
    return;
  }
  auto* home = root ? asPresenter(root.get(), SharedEditPresenting::Role::home) : nullptr;
  // Home can present only once its view is loaded and in a window; before that the edit is kept
  // for later.
  if (home && root->isViewLoaded() && root->view()->window()) {
    if (root->presentedViewController()) {
      // The edit waits for the dismissal to finish, because a controller cannot present while it
      // is still dismissing. The reference cast holds since this same root was matched as home
      // above.
      root->dismiss(true, [weak = std::weak_ptr<ui::ViewController>(root), parameters] {
        if (const auto r = weak.lock())
          dynamic_cast<SharedEditPresenting&>(*r).presentSharedEdit(parameters);
      });
    } else {
      home->presentSharedEdit(parameters);
    }
    return;
  }
  // Kept until takePendingSharedEdit collects it; a later link replaces an earlier one.
  pendingSharedEditParameters = std::move(parameters);
}

void AppDelegate::routeNews(const std::shared_ptr<ui::Window>& window) {
  // The news page opens from the home screen already shown, over whatever is on top of it, so
  // an open editor or export stays where it is.
  auto root = window->rootViewController();
  if (!root || !asPresenter(root.get(), SharedEditPresenting::Role::home)) {
    const auto home = ui::Storyboard::instantiate("Main", "HomeVC");
    // Checked before the window is touched, so a failure leaves the current root in place.
    if (!asPresenter(home.get(), SharedEditPresenting::Role::home)) return;
    window->setRootViewController(home);
    root = home;
  }
  window->makeKeyAndVisible();
  const auto top = topPresentedViewController(root);
  // The segue starts from home itself; with another screen on top, the page has to be presented
  // from that one.
  if (top == root) root->performSegue("news");
  else top->present(ui::Storyboard::instantiate("Main", "NewsVC"), true);
}

void AppDelegate::showLinkLoadingSpinner(const std::shared_ptr<ui::Scene>& scene) {
  // Keeps it to one spinner: a second link would otherwise lose the reference to the first and
  // leave it on screen.
  hideLinkLoadingSpinner();
  const auto screen = linkFeedbackScreen(scene);
  if (!screen) return;
  auto spinner = ui::ActivityIndicatorView::make(cg::Rect(0, 0, 37, 37));
  spinner->setTag(kLinkSpinnerTag);
  const auto bounds = screen->view()->bounds();
  spinner->setCenter(cg::Point{bounds.midX(), bounds.midY()});
  spinner->startAnimating();
  screen->view()->addSubview(spinner);
  spinner_ = std::move(spinner);
}

// May be called at any time; without a spinner it does nothing.
void AppDelegate::hideLinkLoadingSpinner() {
  if (!spinner_) return;
  spinner_->stopAnimating();
  spinner_->removeFromSuperview();
  spinner_.reset();
}

void AppDelegate::showEditLinkErrorAlert() {
  // Looks for the screen afresh, as the one the link arrived on may be gone by now. With nothing
  // in the foreground no alert is shown.
  const auto screen = linkFeedbackScreen(nullptr);
  if (!screen) return;
  auto alert = ui::AlertController::make("Link not found", "This edit link could not be loaded.",
                                         ui::AlertController::Style::alert);
  alert->addAction(ui::AlertAction::make("OK"));
  screen->present(alert, true);
}

}  // namespace mirvok
