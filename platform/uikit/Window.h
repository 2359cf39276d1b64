#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/View.h"

namespace ui {

// UIWindow: the root of a view tree. Holds the safe-area insets of the screen, the traits, the
// first responder and the root view controller.
class Window : public View {
 public:
  static std::shared_ptr<Window> make(const cg::Rect& frame);

  const std::shared_ptr<ViewController>& rootViewController() const { return rootViewController_; }
  // Shows the controller's view filling the window; it appears.
  void setRootViewController(std::shared_ptr<ViewController> vc);
  // The controller on top: the root's last presented controller.
  std::shared_ptr<ViewController> topViewController() const;
  void makeKeyAndVisible();
  bool isKeyWindow() const { return key_; }

  const EdgeInsets& screenSafeAreaInsets() const { return screenInsets_; }
  void setScreenSafeAreaInsets(const EdgeInsets& e);
  const TraitCollection& windowTraits() const { return traits_; }
  void setWindowTraits(const TraitCollection& t);

  // Touch input in window coordinates; `finger` names one touch from down to up. Recognisers of
  // the hit view and its ancestors see each touch first; the hit view gets it unless one of
  // them recognised and cancels touches in the view.
  void handleTouch(int64_t finger, Touch::Phase phase, cg::Point location, double timestamp);
  // Text typed on the keyboard goes to the first responder.
  void handleText(const std::string& text);
  void handleBackspace();
  // The Escape key: the top sheet is dismissed as by a tap beside it, the top alert chooses its
  // cancel action; full-screen controllers and alerts without one stay. False when nothing went.
  bool handleEscape();
  size_t activeTouchCount() const { return touches_.size(); }

  std::shared_ptr<View> firstResponder() const { return firstResponder_.lock(); }
  void setFirstResponder(const std::shared_ptr<View>& v) { firstResponder_ = v; }

 protected:
  explicit Window(const cg::Rect& frame);
  void layoutSubviews() override;

 private:
  EdgeInsets screenInsets_;
  TraitCollection traits_;
  struct ActiveTouch {
    int64_t finger;
    std::shared_ptr<Touch> touch;
    std::shared_ptr<View> view;
    bool viewCancelled = false;
  };
  std::vector<ActiveTouch> touches_;
  double lastUpTime_ = -1;
  cg::Point lastUpLocation_;
  int64_t lastTapCount_ = 0;
  std::weak_ptr<View> firstResponder_;
  bool key_ = false;
  std::shared_ptr<ViewController> rootViewController_;
};

}  // namespace ui
