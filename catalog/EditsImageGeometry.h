#pragma once

// Picture fitting shared by the edits hosts' renderers.

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/uikit/Image.h"

namespace mirvok {

using ImageRef = std::shared_ptr<const ui::Image>;

// The picture centre-cropped to the aspect `aspect` (width ÷ height); unchanged when nothing
// would change by a point or more.
ImageRef centerCropped(const ImageRef& image, double aspect);
// The picture scaled down so that its longer side is at most `maxSide` pixels.
ImageRef scaledDown(const ImageRef& image, double maxSide);
// The text size metric of a picture: (w × 0.05 + h × 0.03) × 0.5.
double textMetric(cg::Size size);
// Pixel width: the bitmap's, else width × scale.
double pixelWidth(const ui::Image& image);

}  // namespace mirvok
