#pragma once

#include <functional>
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
  // The Escape key: the top alert chooses its cancelling action; on other screens the frontmost
  // shown view with an escape action (setEscapeAction) runs it; else the top sheet is dismissed
  // as by a tap beside it. Full-screen controllers without one and alerts without a cancelling
  // action stay. False when nothing went.
  bool handleEscape();
  // A key from the desktop's keyboard with keyModifier bits: Escape as handleEscape, Tab and
  // Shift+Tab move to the next or previous text input of the top screen, Return and Backspace
  // as handleText("\n") and handleBackspace, the rest go to the first responder's keyDown.
  // False when nothing took it.
  bool handleKey(Key key, unsigned modifiers = keyModifier::none);
  // The mouse wheel over `at`: `notches` to the right (x) and away from the user (y). The
  // innermost scroll view that can move along an axis takes that axis; with nothing to move
  // vertically, a sideways strip takes the vertical wheel sideways. Shift turns the vertical
  // wheel horizontal, Control zooms. False when nothing moved.
  bool handleWheel(cg::Point at, cg::Vector notches, unsigned modifiers = keyModifier::none);
  static constexpr double kWheelStep = 30;  // points per notch
  // Whether files dropped from the desktop now would be taken: the frontmost shown view of the
  // top screen with a file drop target (setFileDropTarget) accepts them. The desktop refuses a
  // drag over the window while not.
  bool acceptsFileDrop() const;
  // Files dropped from the desktop go to that target; false, and nothing done, when none takes
  // them.
  bool handleFileDrop(const std::vector<std::string>& paths);
  size_t activeTouchCount() const { return touches_.size(); }

  // Whether the keyboard was used (a key, typed text) since the last click or touch: the control
  // Return would press shows its focus ring meanwhile.
  bool isKeyboardInUse() const { return keyboardInUse_; }

  std::shared_ptr<View> firstResponder() const { return firstResponder_.lock(); }
  void setFirstResponder(const std::shared_ptr<View>& v) { firstResponder_ = v; }

 protected:
  explicit Window(const cg::Rect& frame);
  void layoutSubviews() override;

 private:
  void setKeyboardInUse(bool inUse);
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
  bool keyboardInUse_ = false;
  std::shared_ptr<ViewController> rootViewController_;
};

// What Escape does while `view` is shown on the top screen: a page's Cancel or Close (an empty
// action removes it). The frontmost such view wins.
void setEscapeAction(View& view, std::function<void()> action);

// What takes files dropped from the desktop while `view` is shown on the top screen, whenever
// `accepts` (none: always) says so. An empty `drop` removes it. The frontmost such view wins.
struct FileDropTarget {
  std::function<bool()> accepts;
  std::function<void(const std::vector<std::string>& paths)> drop;
};
void setFileDropTarget(View& view, FileDropTarget target);

}  // namespace ui
