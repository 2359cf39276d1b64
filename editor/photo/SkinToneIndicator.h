#pragma once

#include <memory>
#include <optional>

#include "platform/coreimage/Image.h"
#include "platform/uikit/Image.h"

namespace mirvok {

// The skin tone panel's balance picture: the yellow ball over the red one at the opacity the
// value gives; an empty picture when a ball is missing or nothing composites.
std::shared_ptr<const ui::Image> balanceIndicatorImage(float value);
// `image` with its alpha multiplied by `factor`; none without the colour-matrix filter.
std::optional<ci::Image> alphaScaledImage(const ci::Image& image, float factor);

}  // namespace mirvok
