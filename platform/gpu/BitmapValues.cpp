#include "platform/gpu/BitmapValues.h"

namespace gpu {

std::vector<float> storedValues(const cg::Image& image, bool isOpaque) {
  const std::size_t w = image.width(), h = image.height();
  std::vector<float> values(w * h * 4);
  // Reading a row in the image's own space converts nothing; alpha comes back straight.
  for (std::size_t y = 0; y < h; ++y) image.readRow(y, values.data() + y * w * 4);
  if (isOpaque)
    for (std::size_t i = 3; i < values.size(); i += 4) values[i] = 1.0f;
  return values;
}

ci::Image recipeOfBitmap(const cg::ImageRef& image, bool isOpaque) {
  if (!image || image->width() == 0 || image->height() == 0) return ci::Image();
  // The stored values are read as sRGB-encoded colour, whatever space the bitmap names.
  const ci::Image recipe = ci::Image::fromCGImage(image, cg::ColorSpace::sRGB());
  return isOpaque ? recipe.settingAlphaOne(recipe.extent()) : recipe;
}

}  // namespace gpu
