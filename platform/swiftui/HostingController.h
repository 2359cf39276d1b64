#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "platform/swiftui/Graph.h"
#include "platform/uikit/ViewController.h"

namespace sui {

// UIHostingController: shows a view value in a kit controller. The tree is laid out in the
// safe area of the regions given (all edges by default); presentations, pushes and the
// environment's dismiss go through the kit.
class HostingController : public ui::ViewController {
 public:
  static std::shared_ptr<HostingController> make(AnyView root);

  void setRootView(AnyView root) { graph_->setRoot(std::move(root)); }
  Graph& graph() { return *graph_; }
  // The safe-area edges the content keeps out of (edges:: bits); 0 lays it out edge to edge.
  void setSafeAreaRegions(unsigned edgeSet);

  // Runs once the controller is dismissed from a presentation or popped off a navigation stack.
  std::function<void()> onDismiss;

  void viewDidLayoutSubviews() override;
  void viewMovedToWindow(bool inWindow) override;
  void didMoveToParent(ui::ViewController* parent) override;

 protected:
  explicit HostingController(AnyView root);
  void loadView() override;
  void viewDidLoad() override;
  void viewDidDisappear(bool animated) override;
  void traitCollectionDidChange() override;

 private:
  void keyboardChanged(const fnd::Notification& n);
  ColorScheme currentColorScheme();

  std::unique_ptr<Graph> graph_;
  fnd::ObserverToken keyboardShow_, keyboardHide_;
  double keyboardOverlap_ = 0;
  unsigned safeAreaRegions_ = edges::all;
};

}  // namespace sui
