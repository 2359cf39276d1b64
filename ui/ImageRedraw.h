#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Image.h"

namespace mirvok {

// The image turned by `angle` radians about its centre, on a canvas of its floored bounding
// box at the image's scale. None for a zero-size result or an angle that is not finite.
std::shared_ptr<const ui::Image> rotated(const ui::Image& image, float angle);

// The image itself when it has a bitmap; otherwise a redrawing of it at its size and scale
// (symbol pictures), or none when its size is not finite and above zero.
std::shared_ptr<const ui::Image> cgImageBacked(const std::shared_ptr<const ui::Image>& image);

// A picture of `size` points filled with `color` as it resolves for `traits`, at `scale`.
std::shared_ptr<const ui::Image> filledImage(const ui::Color& color, cg::Size size, double scale,
                                             const ui::TraitCollection& traits);

}  // namespace mirvok
