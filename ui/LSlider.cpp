/*
 * Draws a slider's track as a three-colour gradient and snaps slider values to a step. Rendering
 * paints an off-screen gradient layer into a one-pixel-high picture, sets it on both track halves
 * and records the width and style it was made for. Layout compares against that record, so a pass
 * that changes neither draws nothing again.
 */
#include "ui/LSlider.h"

#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Renderer.h"

namespace mirvok {
namespace {
// Resolves a dynamic colour for the given traits, so the layer keeps plain values and a later
// appearance change needs a new rendering.
ui::Color fixed(const ui::Color& c, const ui::TraitCollection& traits) {
  const ui::RGBA v = c.resolved(traits);
  return ui::Color(v.r, v.g, v.b, v.a);
}
}  // namespace

void LSlider::awakeFromNib() {
  ui::Slider::awakeFromNib();
  applyThumbStyle();
}

void LSlider::applyThumbStyle() {
  auto thumb = ui::Image::named("icon-sliderthumb");
  setThumbImage(thumb, ui::controlState::normal);
  setThumbImage(thumb, ui::controlState::highlighted);
  setTintColor(ui::Color::named("ColorText"));
}

void LSlider::setGradientColors(const GradientColors& colors) {
  gradientColors_ = colors;
  applyGradientTrack();
}

void LSlider::applyGradientTrack() {
  if (!gradientColors_) return;
  const double width = frame().width();
  // Written as a negation so that NaN is turned away along with zero and negative widths.
  if (!(width > 0)) return;
  const ui::TraitCollection traits = traitCollection();
  auto layer = ui::GradientLayer::make();
  layer->setFrame(cg::Rect(0, bounds().height() / 2, width, 1));
  layer->setStartPoint({0, 0.5});
  layer->setAnchorPoint({0.5, 0.5});
  layer->setEndPoint({1, 0.5});
  layer->setColors({fixed(gradientColors_->min, traits), fixed(gradientColors_->mid, traits),
                    fixed(gradientColors_->max, traits)});
  cg::ImageRenderer renderer(layer->bounds().size, {1, false});
  auto bitmap = renderer.image(
      [&](cg::Context& ctx) { ui::Renderer::renderLayer(*layer, ctx, traits, 1); });
  auto image = bitmap ? ui::Image::make(*bitmap, 1) : nullptr;
  setMinimumTrackImage(image ? image->resizableImage({}) : nullptr, ui::controlState::normal);
  setMaximumTrackImage(image ? image->resizableImage({}) : nullptr, ui::controlState::normal);
  gradientLayer_ = std::move(layer);
  renderedWidth_ = width;
  renderedStyle_ = traits.userInterfaceStyle;
}

void LSlider::layoutSubviews() {
  ui::Slider::layoutSubviews();
  const double width = frame().width();
  if (!gradientColors_ || !(width > 0)) return;
  if (width == renderedWidth_ && traitCollection().userInterfaceStyle == renderedStyle_) return;
  applyGradientTrack();
}

void LSlider::traitCollectionDidChange() {
  ui::Slider::traitCollectionDidChange();
  const ui::UserInterfaceStyle style = traitCollection().userInterfaceStyle;
  // The first call counts as a change, since no style has been seen yet.
  const bool changed = !lastStyle_ || *lastStyle_ != style;
  lastStyle_ = style;
  if (changed) applyGradientTrack();
}

void GradientReadyLSlider::layoutSubviews() {
  // The base pass covers an appearance change, which the comparison below does not look at.
  LSlider::layoutSubviews();
  const double width = bounds().width();
  if (!(width > 0)) return;
  GradientColors wanted;
  if (wantedColors_) {
    wanted = *wantedColors_;
  } else {
    const ui::Color text = ui::Color::named("ColorText").value_or(ui::Color::black());
    wanted = {text, text, text};
  }
  if (lastAppliedColors_ && *lastAppliedColors_ == wanted && width == lastBoundsWidth_) return;
  gradientColors_ = wanted;
  applyGradientTrack();
  lastAppliedColors_ = wanted;
  lastBoundsWidth_ = width;
}

float snappedSliderValue(float value, float step) {
  // With step 5, 12.5 / 5 = 2.5 rounds to 3 and gives 15. With step 0, 0.125 becomes 12.5
  // hundredths, rounds to 13 and gives 0.13.
  if (step > 0) return step * std::round(value / step);
  constexpr float kHundredths = 100;
  return std::round(value * kHundredths) / kHundredths;
}

void SliderCoordinator::changed(ui::Slider& slider) const {
  const float value = snappedSliderValue(slider.value(), step);
  // Goes back before the callbacks run, so code that reads the slider from them sees the snapped
  // value.
  slider.setValue(value);
  if (bindingValue) bindingValue(value);
  if (onValueChanged) onValueChanged(value);
}

}  // namespace mirvok
