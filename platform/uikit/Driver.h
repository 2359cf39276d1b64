#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

namespace ui {

// The headless test driver: a window of the screen's size holding a root controller, a manual
// clock for the life of the driver, and synchronous touches on views found by accessibility
// identifier, in window coordinates through the real delivery path.
class Driver {
 public:
  explicit Driver(std::shared_ptr<ViewController> root);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  Window& window() { return *window_; }
  fnd::ManualClock& clock() { return *clock_; }

  // Runs main-queue work and lays the window out until nothing is left to do.
  void runUntilIdle();
  // Moves the manual clock (timers, animations, transitions fire on the way), then idles.
  void advance(double seconds);

  // The frontmost shown view with the identifier, or null (hidden or transparent views and
  // views outside the window do not count).
  std::shared_ptr<View> find(const std::string& accessibilityIdentifier);
  // Like find, but throws fnd::Error naming the identifier when there is none.
  std::shared_ptr<View> require(const std::string& accessibilityIdentifier);
  // The frontmost shown view whose accessibility label is `label`, or null.
  std::shared_ptr<View> findByLabel(const std::string& label);
  // The texts of shown labels and other text views (ui::TextShowing) that their frames cut: a line
  // wider than the label, more lines than fit its height or its line limit, or a word broken
  // because it is wider than the label. Empty when every text shows whole.
  std::vector<std::string> clippedTexts();
  // The shown texts under `root` (labels, text views, buttons' and segments' titles) whose ink,
  // as drawn, stands out from the ground behind them by less than `minimumRatio` (WCAG contrast;
  // 4.5 is the bar for normal text), each named with its ratio. Empty when every one reads.
  // `checked`, when given, gets how many texts were measured.
  std::vector<std::string> lowContrastTexts(const View& root, double minimumRatio = 4.5,
                                            size_t* checked = nullptr);
  // The same for the shown image views, image buttons, segmented controls' pictures and shown
  // focus rings under `root` wholly in the window (3 is the bar for icons), each named by its
  // nearest accessibility identifier (a segment's with its index); `checked`, when given, counts
  // them.
  std::vector<std::string> lowContrastImages(const View& root, double minimumRatio = 3,
                                             size_t* checked = nullptr);
  // The centre of the view, in window coordinates.
  cg::Point centerOf(const View& v);

  // Gestures on a view by identifier start at its centre; they throw fnd::Error when there is no
  // such view or its centre lies outside the window, where no finger reaches it.
  void tap(const std::string& id);
  void tap(cg::Point windowPoint);
  void doubleTap(const std::string& id);
  void longPress(const std::string& id, double seconds = 0.6);
  // Moves a finger from the view's centre by `delta` in `steps` moves of 1/60 s each.
  void drag(const std::string& id, cg::Vector delta, int steps = 10);
  void drag(cg::Point from, cg::Point to, int steps = 10);
  // Two fingers about the view's centre, their distance multiplied by `scale`.
  void pinch(const std::string& id, double scale, int steps = 10);
  // The same about a point of the window.
  void pinch(cg::Point windowPoint, double scale, int steps = 10);
  // Two fingers 80 points apart about the view's centre, turned together by `radians`
  // (clockwise on screen for positive angles).
  void rotate(const std::string& id, double radians, int steps = 10);
  // Scrolls the content under the view by `delta` (a finger moving the other way), then lets
  // it settle.
  void scroll(const std::string& id, cg::Vector delta);
  // Text to the first responder ("\n" is return).
  void type(const std::string& text);
  void backspace();
  // The Escape key, then time for what it dismisses to go; whether anything went.
  bool escape();
  // A key of the desktop's keyboard with keyModifier bits, as the window host delivers it;
  // whether anything took it.
  bool press(Key key, unsigned modifiers = keyModifier::none);
  // The mouse wheel over the view's centre or a point (notches right and away from the user).
  bool wheel(const std::string& id, cg::Vector notches, unsigned modifiers = keyModifier::none);
  bool wheel(cg::Point windowPoint, cg::Vector notches, unsigned modifiers = keyModifier::none);

  std::shared_ptr<ViewController> topViewController() const { return window_->topViewController(); }
  // The alert on top, or null.
  std::shared_ptr<AlertController> alert() const;
  // Chooses the top alert's action by title and lets the dismissal finish; false when none.
  bool chooseAlertAction(const std::string& title);

  // The window's close as the host sends it (`canAsk`), or the session's end: the app is asked,
  // and the loop runs until idle. quitAgreed() once the app agreed to end.
  void requestQuit(bool canAsk = true);
  bool quitAgreed() const { return *quitAgreed_; }

  // Writes the window as PNG at `scale` pixels per point (none: the main screen's).
  [[nodiscard]] bool screenshot(const std::string& path, std::optional<double> scale = {});

 private:
  void touch(int64_t finger, Touch::Phase phase, cg::Point p);
  // The named views of `views` that stand out from their ground by less than `minimumRatio`.
  // Each named frame (window coordinates) whose drawn contrast is below `minimumRatio`.
  std::vector<std::string> lowContrastFrames(
      const std::vector<std::pair<std::string, cg::Rect>>& frames, double minimumRatio);
  cg::Point reachableCenterOf(const std::string& id);
  std::shared_ptr<fnd::ManualClock> clock_;
  fnd::ScopedClock scoped_;
  std::shared_ptr<Window> window_;
  std::shared_ptr<bool> quitAgreed_ = std::make_shared<bool>(false);
};

}  // namespace ui
