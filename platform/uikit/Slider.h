#pragma once

#include <map>
#include <memory>
#include <optional>

#include "platform/uikit/Control.h"
#include "platform/uikit/Image.h"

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
  // Pictures per control state (falling back to normal) that replace the drawn thumb and the
  // track on either side of it; a track picture is stretched over its side.
  void setThumbImage(std::shared_ptr<const Image> image, unsigned state);
  std::shared_ptr<const Image> thumbImage(unsigned state) const;
  void setMinimumTrackImage(std::shared_ptr<const Image> image, unsigned state);
  std::shared_ptr<const Image> minimumTrackImage(unsigned state) const;
  void setMaximumTrackImage(std::shared_ptr<const Image> image, unsigned state);
  std::shared_ptr<const Image> maximumTrackImage(unsigned state) const;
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
  using Images = std::map<unsigned, std::shared_ptr<const Image>>;
  static void store(Images& images, std::shared_ptr<const Image> image, unsigned state);
  static std::shared_ptr<const Image> lookup(const Images& images, unsigned state);
  Images thumbImages_, minimumTrackImages_, maximumTrackImages_;
  float value_ = 0, min_ = 0, max_ = 1;
  double grabOffset_ = 0;
  bool moved_ = false;
};

}  // namespace ui
