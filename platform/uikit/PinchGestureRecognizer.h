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
  double startAngle_ = 0, rotation_ = 0;
};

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
