#pragma once

#include <optional>

#include "platform/uikit/Control.h"

namespace ui {

// UISlider. A drag that starts on the thumb moves the value with the finger and sends
// valueChanged (continuously, or once at the end when not continuous); setValue sends nothing.
class Slider : public Control {
 public:
  static std::shared_ptr<Slider> make(const cg::Rect& frame = {});

  float value() const { return value_; }
  void setValue(float v, bool animated = false);
  float minimumValue() const { return min_; }
  void setMinimumValue(float v);
  float maximumValue() const { return max_; }
  void setMaximumValue(float v);
  bool isContinuous = true;

  std::optional<Color> minimumTrackTintColor, maximumTrackTintColor, thumbTintColor;
  static constexpr double thumbSize = 28;

  // Thumb rect in the bounds for the current value.
  cg::Rect thumbRect() const;
  bool drawsContent() const override { return true; }
  void draw(cg::Context& context, const cg::Rect& rect) override;
  cg::Size intrinsicContentSize() const override { return {noIntrinsicMetric, 31}; }

 protected:
  explicit Slider(const cg::Rect& frame) : Control(frame) { setOpaque(false); }
  bool beginTracking(const Touch& t) override;
  bool continueTracking(const Touch& t) override;
  void endTracking(const Touch* t) override;

 private:
  float clamp(float v) const;
  float value_ = 0, min_ = 0, max_ = 1;
  double grabOffset_ = 0;
  bool moved_ = false;
};

}  // namespace ui
