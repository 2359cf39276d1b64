/*
 * Draws a picture through a lookup picture on textures and hands back a new picture of the same
 * pixel size. applyLookup flips the picture's rows on the way in and readImage flips them again on
 * the way out, so the result is upright; the lookup goes in unflipped. When an input is missing or
 * cannot become a texture, applyLookup returns the picture it was given.
 */
#include "render/photo/LUTFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mirvok {

gpu::Texture LUTFilter::makeTexture(const ui::Image& image, bool flipped) {
  gpu::Texture t;
  const int64_t w = image.pixelWidth(), h = image.pixelHeight();
  // Sizes are multiplied as 64-bit values, and a pixel buffer that is too short yields the empty
  // texture, so the row copies below stay in bounds.
  if (w <= 0 || h <= 0 || image.pixels().size() < size_t(w * h * 4)) return t;
  t.width = int(w), t.height = int(h);
  t.texels.resize(size_t(w * h * 4));
  const size_t row = size_t(w) * 4;
  for (int64_t y = 0; y < h; ++y) {
    const int64_t src = flipped ? h - 1 - y : y;
    std::memcpy(&t.texels[size_t(y) * row], &image.pixels()[size_t(src) * row], row);
  }
  return t;
}

std::shared_ptr<const ui::Image> LUTFilter::readImage(const gpu::Texture& target) {
  const size_t row = size_t(target.width) * 4;
  std::vector<uint8_t> px(target.texels.size());
  for (int y = 0; y < target.height; ++y)
    std::memcpy(&px[size_t(y) * row], &target.texels[size_t(target.height - 1 - y) * row], row);
  return ui::Image::make(target.width, target.height, std::move(px));
}

std::shared_ptr<const ui::Image> LUTFilter::applyLookup(
    const std::shared_ptr<const ui::Image>& lookupImage, float v) {
  // NaN is tested first because std::clamp would pass it through. The result stays in the member
  // after the call.
  volume = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
  if (!lookupImage || !image) return image;
  const gpu::Texture picture = makeTexture(*image, true);
  const gpu::Texture lookup = makeTexture(*lookupImage, false);
  if (picture.width == 0 || lookup.width == 0) return image;
  gpu::Texture target{picture.width, picture.height, {}};
  gpu::LookupShader::draw(picture, lookup, volume, target);
  return readImage(target);
}

std::shared_ptr<const ui::Image> lookupFiltered(const std::shared_ptr<const ui::Image>& image,
                                                const std::shared_ptr<const ui::Image>& lookupImage,
                                                float volume) {
  return LUTFilter(image).applyLookup(lookupImage, volume);
}

}  // namespace mirvok
