/*
 * Declares a two-finger rotation recognizer that keeps a reference angle and the rotation measured
 * from it; the touch overrides drive the state and reset clears both values.
 */
#pragma once

#include "platform/uikit/GestureRecognizer.h"

namespace ui {

// UIRotationGestureRecognizer: two fingers; `rotation` in radians since the gesture started.
class RotationGestureRecognizer : public GestureRecognizer {
 public:
  static std::shared_ptr<RotationGestureRecognizer> make(Action action = {});

  double rotation() const { return rotation_; }
  void setRotation(double r);

 protected:
  RotationGestureRecognizer() = default;
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;

 private:
  double angle() const;
  // startAngle_ is the finger angle at which the rotation reads zero.
  double startAngle_ = 0, rotation_ = 0;
};

}  // namespace ui
