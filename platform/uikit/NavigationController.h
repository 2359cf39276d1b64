/*
 * Declares the stack container. It stores no list of its own: the stack is the children() of the
 * base class, ordered from root to top, and the only state added here is whether the bar is
 * hidden. Instances come from make(), as the constructor is protected.
 */
#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/ViewController.h"

namespace ui {

// UINavigationController: a stack of children; the top one's view fills the container.
class NavigationController : public ViewController {
 public:
  static std::shared_ptr<NavigationController> make(std::shared_ptr<ViewController> root = nullptr);

  // Returns a copy, so changing it does not change the stack.
  std::vector<std::shared_ptr<ViewController>> viewControllers() const { return children(); }
  // The last element becomes the top; an empty list leaves nothing shown.
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated);
  std::shared_ptr<ViewController> topViewController() const;
  // The top controller, or what it presents.
  std::shared_ptr<ViewController> visibleViewController() const;
  void pushViewController(std::shared_ptr<ViewController> vc, bool animated);
  // Returns the controller taken off, or null if only the root is left.
  std::shared_ptr<ViewController> popViewController(bool animated);
  void popToRootViewController(bool animated);

  bool isNavigationBarHidden() const { return barHidden_; }
  // `animated` has no effect.
  void setNavigationBarHidden(bool hidden, bool animated = false);
  static constexpr double barHeight = 44;

  Origin origin() const override { return Origin::system; }

 protected:
  NavigationController() = default;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

 private:
  // Shared by push, pop and replacement; `after` finishes the parent change.
  void transition(const std::shared_ptr<ViewController>& from,
                  const std::shared_ptr<ViewController>& to, bool animated,
                  std::function<void()> after);
  bool barHidden_ = false;
};

}  // namespace ui
