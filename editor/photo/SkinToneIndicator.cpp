/*
 * Draws the balance picture with Core Image: the yellow icon's alpha is scaled by the opacity for
 * the value, then laid over the red icon. A step that fails ends in the empty picture, so the
 * caller doesn't get null.
 */
#include "editor/photo/SkinToneIndicator.h"

#include "editor/photo/ToolPanelRules.h"
#include "platform/coreimage/Filter.h"
#include "platform/coreimage/Vector.h"
#include "render/photo/ImageUtilities.h"

namespace mirvok {

std::optional<ci::Image> alphaScaledImage(const ci::Image& image, float factor) {
  auto filter = ci::Filter::make("CIColorMatrix");
  if (!filter) return std::nullopt;
  filter->setValue(image, "inputImage");
  // Replaces just the alpha row; the filter's other rows keep their identity defaults. An alpha of
  // 0.8 with factor 0.5 becomes 0.4.
  filter->setValue(ci::Vector(0, 0, 0, factor), "inputAVector");
  return filter->outputImage();
}

std::shared_ptr<const ui::Image> balanceIndicatorImage(float value) {
  const auto empty = ui::Image::make(0, 0, {}, 1);
  auto red = ui::Image::named("icon-redBall");
  auto yellow = ui::Image::named("icon-yellowBall");
  if (!red || !yellow) return empty;
  const ci::Image redImage = ciImage(*red), yellowImage = ciImage(*yellow);
  if (redImage.extent().isEmpty() || yellowImage.extent().isEmpty()) return empty;
  auto overlay = alphaScaledImage(yellowImage, editor::skinToneOverlayAlpha(value));
  auto composite = ci::Filter::make("CISourceOverCompositing");
  if (!overlay || !composite) return empty;
  composite->setValue(*overlay, "inputImage");
  composite->setValue(redImage, "inputBackgroundImage");
  auto output = composite->outputImage();
  if (!output) return empty;
  auto picture = rendered(red, *output, nullptr);
  // Getting the red icon itself back counts as a failure, so it isn't shown as a blend.
  return picture && picture != red ? picture : empty;
}

}  // namespace mirvok
