#pragma once

#include "platform/uikit/GestureRecognizer.h"

namespace ui {

// UISwipeGestureRecognizer: discrete; at least 50 points in the direction, within 0.5 s, with
// the cross movement below half the main one.
class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  enum Direction : unsigned { right = 1, left = 2, up = 4, down = 8 };
  static std::shared_ptr<SwipeGestureRecognizer> make(Action action = {});

  unsigned direction = right;
  int64_t numberOfTouchesRequired = 1;
  static constexpr double minimumDistance = 50, maximumDuration = 0.5;

 protected:
  SwipeGestureRecognizer() = default;
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;

 private:
  bool matches() const;
  cg::Point start_;
  double startTime_ = 0;
};

}  // namespace ui
