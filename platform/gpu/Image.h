#pragma once

#include <memory>

#include "platform/coreimage/Image.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace gpu {

enum class AlphaType { nonPremultiplied, premultiplied, alphaIsOne };

// An image of the GPU look-up framework (a lazy recipe, as Core Image's): made from a Core
// Image image or from a bitmap such as a bundle picture. Its pixel values are what the
// framework's filters read: sRGB-encoded colour, as the look-up tables expect.
class Image {
 public:
  // A Core Image image; its extent must be finite for it to be rendered.
  static Image fromCIImage(const ci::Image& image);
  // A bitmap (a bundle picture) whose values are taken as they are stored, no colour space
  // applied; `isOpaque` makes its alpha 1.
  static Image fromCGImage(const cg::ImageRef& image, bool isOpaque = false);

  cg::Size size() const;
  AlphaType alphaType() const { return alphaType_; }
  // The same pixels marked as straight (not premultiplied) colour, as the colour filters read.
  Image unpremultiplyingAlpha() const;

  // The recipe in Core Image's working space (premultiplied, linear).
  const ci::Image& recipe() const { return recipe_; }
  // The bitmap the image was made from, when it was.
  const cg::ImageRef& bitmap() const { return bitmap_; }

 private:
  Image(ci::Image recipe, cg::ImageRef bitmap, AlphaType alpha)
      : recipe_(std::move(recipe)), bitmap_(std::move(bitmap)), alphaType_(alpha) {}
  ci::Image recipe_;
  cg::ImageRef bitmap_;
  AlphaType alphaType_ = AlphaType::premultiplied;
  friend class ColorLookupFilter;
};

}  // namespace gpu
