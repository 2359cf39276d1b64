#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/graphics/Geometry.h"
#include "platform/uikit/BezierPath.h"
#include "platform/uikit/Color.h"

namespace ui {

class Layer;

// A value a layer property animates through.
using AnimatableValue = std::variant<double, cg::Point, cg::Rect, cg::AffineTransform,
                                     std::optional<Color>, BezierPath>;

enum class TimingCurve { easeInOut, easeIn, easeOut, linear };

// UIView.AnimationOptions as bit flags (the curve is separate).
namespace animationOption {
constexpr unsigned allowUserInteraction = 1u << 1, beginFromCurrentState = 1u << 2,
                   curveEaseInOut = 0, curveEaseIn = 1u << 16, curveEaseOut = 2u << 16,
                   curveLinear = 3u << 16;
}

// How a value moves over time: a timing curve, or a spring that settles by the end.
struct AnimationTiming {
  double begin = 0;  // on the main loop's clock
  double duration = 0;
  TimingCurve curve = TimingCurve::easeInOut;
  std::optional<double> springDamping;  // damping ratio of a spring
  // Progress 0…1 (a spring may overshoot) at `now`; 1 once over.
  double progress(double now) const;
  bool isOver(double now) const { return now >= begin + duration; }
};

// Finishes once: a completion that runs after the animations of one block are over.
class AnimationGroup {
 public:
  explicit AnimationGroup(std::function<void(bool)> completion)
      : completion_(std::move(completion)) {}
  void finish(bool finished);
  uint64_t timer = 0;

 private:
  std::function<void(bool)> completion_;
  bool done_ = false;
};

// CABasicAnimation: the visible value runs from `from` to `to`; the model value is untouched.
struct BasicAnimation {
  std::string keyPath;  // "position", "bounds", "transform", "opacity", "backgroundColor",
                        // "cornerRadius", "path", "strokeEnd"
  std::optional<AnimatableValue> from, to;  // absent: the model value
  double duration = 0.25;
  TimingCurve timingFunction = TimingCurve::linear;
  double beginDelay = 0;
  // Called once with whether it ran to the end (false when removed early).
  std::function<void(bool)> didStop;
};

// Blends two values of the same kind; paths of different shape jump at the end.
AnimatableValue interpolate(const AnimatableValue& a, const AnimatableValue& b, double t);

}  // namespace ui
