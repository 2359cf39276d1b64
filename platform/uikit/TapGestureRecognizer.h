#pragma once

#include "platform/uikit/GestureRecognizer.h"

namespace ui {

// UITapGestureRecognizer: discrete; fails when a finger moves more than 10 points or the next
// tap of a multiple tap does not begin within 0.35 s.
class TapGestureRecognizer : public GestureRecognizer {
 public:
  static std::shared_ptr<TapGestureRecognizer> make(Action action = {});
  ~TapGestureRecognizer() override;

  int64_t numberOfTapsRequired = 1;
  int64_t numberOfTouchesRequired = 1;
  static constexpr double allowableMovement = 10;
  static constexpr double maximumTapInterval = 0.35;

 protected:
  TapGestureRecognizer() = default;
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;

 private:
  void cancelTimer();
  int64_t taps_ = 0;
  size_t maxTouches_ = 0;
  uint64_t timer_ = 0;
  cg::Point start_;
};

}  // namespace ui
