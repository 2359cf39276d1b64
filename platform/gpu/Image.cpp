/*
 * Pairs a Core Image recipe with an optional source bitmap and an alpha marking that can be
 * changed on a copy.
 */
#include "platform/gpu/Image.h"

#include <vector>

#include "platform/gpu/BitmapValues.h"

namespace gpu {

Image Image::fromCIImage(const ci::Image& image) {
  return Image(image, nullptr, AlphaType::premultiplied);
}

Image Image::fromCGImage(const cg::ImageRef& image, bool isOpaque) {
  if (!image) return Image(ci::Image(), nullptr, AlphaType::premultiplied);
  return Image(recipeOfBitmap(image, isOpaque), image,
               isOpaque ? AlphaType::alphaIsOne : AlphaType::premultiplied);
}

cg::Size Image::size() const {
  const cg::Rect e = recipe_.extent();
  // A null or infinite extent has no usable size, so it reports as empty.
  if (e.isNull() || e.isInfinite()) return {0, 0};
  return e.size;
}

Image Image::unpremultiplyingAlpha() const {
  Image copy = *this;
  // An alphaIsOne image keeps its marking: with alpha 1, straight and premultiplied colour are
  // equal.
  if (copy.alphaType_ == AlphaType::premultiplied) copy.alphaType_ = AlphaType::nonPremultiplied;
  return copy;
}

}  // namespace gpu
