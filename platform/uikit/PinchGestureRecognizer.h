#pragma once

#include "platform/uikit/GestureRecognizer.h"

namespace ui {

// UIPinchGestureRecognizer: two fingers; `scale` is their distance over the distance when the
// gesture started (settable, as apps reset it to 1 after applying it).
class PinchGestureRecognizer : public GestureRecognizer {
 public:
  static std::shared_ptr<PinchGestureRecognizer> make(Action action = {});

  double scale() const { return scale_; }
  void setScale(double s);
  double velocity() const { return velocity_; }

 protected:
  PinchGestureRecognizer() = default;
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;

 private:
  double distance() const;
  double startDistance_ = 0, scale_ = 1, velocity_ = 0, lastTime_ = 0;
};

}  // namespace ui
