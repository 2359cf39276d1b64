#pragma once

#include <memory>
#include <optional>

#include "platform/uikit/View.h"

namespace cg {
class Context;
}

namespace ui {

// UIBlurEffect's styles.
enum class BlurEffectStyle { dark };

// UIVisualEffectView with a blur effect: what lies beneath the view, box-blurred, under the
// style's tint. Without an effect it is a plain view (its background colour shows).
class VisualEffectView : public View {
 public:
  static std::shared_ptr<VisualEffectView> make(std::optional<BlurEffectStyle> effect,
                                                const cg::Rect& frame = {});

  const std::optional<BlurEffectStyle>& effect() const { return effect_; }
  void setEffect(std::optional<BlurEffectStyle> effect);

  // Radius of the box blur in points, and the colour laid over it.
  static constexpr double kBlurRadius = 10;
  static Color tint(BlurEffectStyle style);

  // Called by the renderer before the view's own content: blurs what the context holds under
  // `rect` (user space) and lays the tint over it, within the current clip.
  void drawBackdrop(cg::Context& context, const cg::Rect& rect, const TraitCollection& traits,
                    double scale) const;

 protected:
  VisualEffectView(std::optional<BlurEffectStyle> effect, const cg::Rect& frame);

 private:
  std::optional<BlurEffectStyle> effect_;
};

}  // namespace ui
