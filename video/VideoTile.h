#pragma once

#include <memory>

#include "platform/coreimage/Image.h"
#include "platform/graphics/Geometry.h"
#include "platform/uikit/Image.h"

namespace mirvok {

// `image` over `rect` (its own extent when that is empty or infinite, else `fallback`), drawn
// opaque into `size` points at the main screen's scale, read once per process; none when it
// cannot be rendered.
std::shared_ptr<const ui::Image> renderTile(const ci::Image& image, const cg::Rect& fallback,
                                            cg::Size size);

// The main screen's scale, read once.
double tileScale();

}  // namespace mirvok
