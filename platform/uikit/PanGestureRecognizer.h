#pragma once

#include "platform/uikit/GestureRecognizer.h"

namespace ui {

// UIPanGestureRecognizer: begins once the centroid has moved more than 10 points.
class PanGestureRecognizer : public GestureRecognizer {
 public:
  static std::shared_ptr<PanGestureRecognizer> make(Action action = {});

  int64_t minimumNumberOfTouches = 1;
  int64_t maximumNumberOfTouches = 1 << 30;
  static constexpr double hysteresis = 10;

  // Movement of the centroid since the gesture started, in `in`'s coordinates (null: window).
  cg::Point translation(const View* in) const;
  void setTranslation(cg::Point t, const View* in);
  // Points per second, from the last two samples.
  cg::Point velocity(const View* in) const;

 protected:
  PanGestureRecognizer() = default;
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;

 private:
  cg::Point start_, last_, lastDelta_;
  double lastTime_ = 0, lastDt_ = 0;
};

}  // namespace ui
