#pragma once

#include "platform/uikit/GestureRecognizer.h"

namespace ui {

// UILongPressGestureRecognizer: continuous; begins once the fingers have stayed down for
// `minimumPressDuration` within `allowableMovement`, changes as they move, ends when they lift.
class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  static std::shared_ptr<LongPressGestureRecognizer> make(Action action = {});
  ~LongPressGestureRecognizer() override;

  double minimumPressDuration = 0.5;
  double allowableMovement = 10;
  int64_t numberOfTouchesRequired = 1;

 protected:
  LongPressGestureRecognizer() = default;
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;

 private:
  void cancelTimer();
  uint64_t timer_ = 0;
  cg::Point start_;
};

}  // namespace ui
