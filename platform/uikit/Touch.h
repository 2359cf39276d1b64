#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace ui {

class View;
class Window;
class GestureRecognizer;

// UITouch: one finger (or the mouse) from down to up.
class Touch {
 public:
  enum class Phase { began, moved, stationary, ended, cancelled };

  Phase phase() const { return phase_; }
  int64_t tapCount() const { return tapCount_; }
  double timestamp() const { return timestamp_; }
  // The view hit when the touch began; it keeps receiving the touch.
  std::shared_ptr<View> view() const { return view_.lock(); }
  std::shared_ptr<Window> window() const { return window_.lock(); }
  // In the coordinates of `in`; null means the window's.
  cg::Point location(const View* in) const;
  cg::Point previousLocation(const View* in) const;

  // Set by the window as it delivers events.
  struct State {
    Phase phase = Phase::began;
    cg::Point windowLocation, previousWindowLocation;
    int64_t tapCount = 1;
    double timestamp = 0;
  };
  void update(const State& s);
  void setView(const std::shared_ptr<View>& v) { view_ = v; }
  void setWindow(const std::shared_ptr<Window>& w) { window_ = w; }
  // Recognisers that see this touch (the hit view's and its ancestors').
  std::vector<std::weak_ptr<GestureRecognizer>> gestureRecognizers;

 private:
  Phase phase_ = Phase::began;
  cg::Point windowLocation_, previousWindowLocation_;
  int64_t tapCount_ = 1;
  double timestamp_ = 0;
  std::weak_ptr<View> view_;
  std::weak_ptr<Window> window_;
};

using TouchSet = std::vector<std::shared_ptr<Touch>>;

// UIEvent: every touch currently down.
struct Event {
  TouchSet allTouches;
  double timestamp = 0;
};

}  // namespace ui
