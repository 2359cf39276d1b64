#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/coreimage/Image.h"
#include "platform/graphics/ColorSpace.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Image.h"

namespace cg {
class Context;
}
namespace ui {
class ImageView;
}

namespace mirvok {

using UIImageRef = std::shared_ptr<const ui::Image>;

// The picture's bitmap as stored (no orientation applied), 8-bit premultiplied RGBA in sRGB.
cg::ImageRef cgImage(const ui::Image& image);
// A picture of the bitmap at `scale` points per pixel; null when it cannot be converted.
UIImageRef uiImage(const cg::Image& image, double scale = 1,
                   ui::Image::Orientation orientation = ui::Image::Orientation::up);
// The picture's bitmap as a Core Image image (orientation ignored, as CIImage(image:) does).
ci::Image ciImage(const ui::Image& image);

// `image` rendered over its extent by the shared render context: 8-bit RGBA in `colorSpace`
// (Display P3 for a PQ or HLG space), or the context's defaults without one; a picture with
// the receiver's scale and orientation, or the receiver when nothing renders.
UIImageRef rendered(const UIImageRef& receiver, const ci::Image& from,
                    const cg::ColorSpaceRef& colorSpace);

// Draws the picture upright, by its orientation, into `rect` of a context in UIKit's
// top-left, y-down space (UIImage.draw(in:)).
void drawImage(cg::Context& context, const ui::Image& image, const cg::Rect& rect);

// The drawing step of a rotation: origin to the canvas centre, rotate, draw centred.
void drawRotatedImage(cg::Context& context, cg::Size canvasSize, const ui::Image& image,
                      float angle);
// The picture rotated by `angle` radians into its rounded-down bounding box; null when the box
// is empty.
UIImageRef rotatedPicture(const ui::Image& image, float by);
// The picture redrawn into (0, 0, size); null unless both sides are finite and above 0.
UIImageRef resized(const ui::Image& image, cg::Size to);
// Lanczos resampling by `factor` (aspect ratio 1); nullopt when the filter cannot be made.
std::optional<ci::Image> lanczosScaled(const ci::Image& image, double by);

// Where an aspect-fit image lands in the view, whole points, top-left origin; nullopt without
// an image or with empty sizes.
std::optional<cg::Rect> displayedImageRect(const ui::ImageView& view);

// "#RRGGBBAA" from each component × 255, fraction dropped.
std::string hexString(const ui::Color& color);
// "#" (optional) and eight hex digits RRGGBBAA, any case, white space around ignored; nullopt
// for anything else.
std::optional<ui::Color> colorFromHex(std::string_view hex);

// A picture of `size` points filled with the colour, made at the screen's scale (the main
// screen's unless given) and returned at scale 1, so it measures size × that scale points;
// null when no bitmap can be made.
UIImageRef solidImage(const ui::Color& color, cg::Size size,
                      std::optional<double> screenScale = std::nullopt);

}  // namespace mirvok
