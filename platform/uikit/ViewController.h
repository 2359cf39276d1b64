#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/View.h"

namespace ui {

class NavigationController;
class PresentationController;
class SheetPresentationController;
class Window;

enum class ModalPresentationStyle {
  automatic,
  fullScreen,
  pageSheet,
  formSheet,
  overFullScreen,
  overCurrentContext,
  custom,
  popover
};

// UIViewController. The view loads on first access (loadView, then viewDidLoad once). Appearance
// callbacks come in UIKit's order and are forwarded to children whose views are shown.
class ViewController : public std::enable_shared_from_this<ViewController>, public ViewOwner {
 public:
  static std::shared_ptr<ViewController> make();
  virtual ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  const std::shared_ptr<View>& view();
  bool isViewLoaded() const { return view_ != nullptr; }
  std::shared_ptr<View> viewIfLoaded() const { return view_; }
  void setView(std::shared_ptr<View> v);

  std::string title;
  // Storyboard identifier when made from a scene, else empty.
  std::string storyboardIdentifier;

  // Containment.
  ViewController* parent() const { return parent_; }
  const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
  void addChild(std::shared_ptr<ViewController> child);
  void removeFromParent();
  virtual void willMoveToParent(ViewController* /*parent*/) {}
  virtual void didMoveToParent(ViewController* /*parent*/) {}
  NavigationController* navigationController() const;

  // Presentation. Every present goes through the presentation hook when one is installed. An
  // alert asked for while the controller shown is being dismissed waits and is shown once it is
  // gone (after that dismissal's completion, unless the completion presented something first);
  // any other controller is refused then, as while one is shown.
  void present(std::shared_ptr<ViewController> vc, bool animated,
               std::function<void()> completion = {});
  // Dismisses what this controller presents, or this controller when it is presented.
  void dismiss(bool animated, std::function<void()> completion = {});
  // The user asks to dismiss this presented sheet (a tap on the dimmed area, the Escape key):
  // refused while it is modal in presentation or its delegate declines, else dismissed with
  // the delegate told. False when nothing is dismissed, as for a controller that is no sheet.
  bool requestDismissalByUser();
  std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
  ViewController* presentingViewController() const { return presenting_; }
  ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::automatic;
  bool isModalInPresentation = false;
  bool isBeingPresented() const { return beingPresented_; }
  bool isBeingDismissed() const { return beingDismissed_; }
  // The sheet that presents (or will present) this controller, when its style is a sheet.
  SheetPresentationController* sheetPresentationController();
  PresentationController* presentationController();

  // Where a controller's class comes from: the app's own screens, the layer's system
  // controllers (alerts, share sheet, document picker, navigation), or a host of declarative
  // views.
  enum class Origin { app, system, hosting };
  virtual Origin origin() const { return Origin::app; }

  using PresentationHook =
      std::function<void(ViewController& presented, ViewController& presenting)>;
  // Runs before every presentation from now on (the app installs its presentation fix once).
  static void installPresentationHook(PresentationHook hook);
  static bool hasPresentationHook();

  EdgeInsets additionalSafeAreaInsets() const;
  void setAdditionalSafeAreaInsets(const EdgeInsets& e);
  UserInterfaceStyle overrideUserInterfaceStyle = UserInterfaceStyle::unspecified;
  TraitCollection traitCollection();

  bool prefersStatusBarHidden = false;
  // Segues registered by identifier: perform makes the destination, calls prepareForSegue and
  // shows it (present, or push inside a navigation controller).
  struct Segue {
    std::string identifier;
    std::shared_ptr<ViewController> source, destination;
  };
  enum class SegueKind { present, show };
  void registerSegue(const std::string& identifier, SegueKind kind,
                     std::function<std::shared_ptr<ViewController>()> destination);
  // Throws fnd::Error for an unknown identifier, as UIKit raises.
  void performSegue(const std::string& identifier);
  virtual void prepareForSegue(const Segue&) {}

  // Appearance, called by containers and the presentation machinery.
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();
  enum class Appearance { disappeared, appearing, appeared, disappearing };
  Appearance appearance() const { return appearance_; }

  void viewMovedToWindow(bool inWindow) override;
  void viewTraitCollectionDidChange() override { traitCollectionDidChange(); }
  void viewWillLayoutSubviews() override {}
  void viewDidLayoutSubviews() override {}
  virtual void viewWillTransition(cg::Size /*size*/) {}

 protected:
  ViewController() = default;
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  // The view's traits may have changed: light or dark, the display's scale.
  virtual void traitCollectionDidChange() {}

 private:
  friend class Window;
  friend class NavigationController;
  friend class SheetPresentationController;
  void presentNow(std::shared_ptr<ViewController> vc, bool animated,
                  std::function<void()> completion);
  void forwardAppearance(bool begin, bool appearing, bool animated);
  Window* hostWindow();
  cg::Rect presentedFrame(ViewController& vc);

  std::shared_ptr<View> view_;
  ViewController* parent_ = nullptr;
  std::vector<std::shared_ptr<ViewController>> children_;
  std::shared_ptr<ViewController> presented_;
  ViewController* presenting_ = nullptr;
  std::shared_ptr<View> dimmingView_;
  std::shared_ptr<PresentationController> presentationController_;
  bool beingPresented_ = false, beingDismissed_ = false;
  // Presentations asked for while the one shown was being dismissed, shown in turn once it is.
  struct WaitingPresentation {
    std::shared_ptr<ViewController> vc;
    bool animated;
    std::function<void()> completion;
  };
  std::deque<WaitingPresentation> waiting_;
  Appearance appearance_ = Appearance::disappeared;
  bool lastAppearingAnimated_ = false;
  struct SegueEntry {
    SegueKind kind;
    std::function<std::shared_ptr<ViewController>()> make;
  };
  std::map<std::string, SegueEntry> segues_;
};

// Scenes of a storyboard built in code, registered by storyboard name and identifier.
class Storyboard {
 public:
  using Factory = std::function<std::shared_ptr<ViewController>()>;
  static void registerScene(const std::string& storyboard, const std::string& identifier,
                            Factory f);
  // Throws fnd::Error when no scene has that identifier, as UIKit raises.
  static std::shared_ptr<ViewController> instantiate(const std::string& storyboard,
                                                     const std::string& identifier);
};

}  // namespace ui
