#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Image.h"

namespace mirvok {

// The image turned by `angle` radians about its centre, on a canvas of its floored bounding
// box at the image's scale; a template stays a template in its tint. None for a zero-size result
// or an angle that is not finite.
std::shared_ptr<const ui::Image> rotated(const ui::Image& image, float angle);

// The image itself when it has a bitmap; otherwise a redrawing of it at its size and scale
// (symbol pictures), or none when its size is not finite and above zero.
std::shared_ptr<const ui::Image> cgImageBacked(const std::shared_ptr<const ui::Image>& image);

// The picture drawn aspect-filled (what overflows cut off) and centred into an opaque `size` at
// `scale`, each source side taken as at least 1; the fill factor comes back in `fill` when asked.
std::shared_ptr<const ui::Image> aspectFilledImage(const ui::Image& image, cg::Size size,
                                                   double scale, double* fill = nullptr);

// A light panel with a grey cross, of `size` (each side at least 2) at scale 1: the stand-in for
// a picture that is missing.
std::shared_ptr<const ui::Image> placeholderImage(cg::Size size);

// Previews of `image` at its scale, aspect-filled or aspect-fitted and centred into `size`
// (each side at least 2); the placeholder when the image is missing or has no finite area.
std::shared_ptr<const ui::Image> filledPreview(const std::shared_ptr<const ui::Image>& image,
                                               cg::Size size);
std::shared_ptr<const ui::Image> fittedPreview(const std::shared_ptr<const ui::Image>& image,
                                               cg::Size size);

// A picture of `size` points filled with `color` as it resolves for `traits`, at `scale`.
std::shared_ptr<const ui::Image> filledImage(const ui::Color& color, cg::Size size, double scale,
                                             const ui::TraitCollection& traits);

}  // namespace mirvok
