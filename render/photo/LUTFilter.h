#pragma once

#include <memory>

#include "platform/gpu/LookupShader.h"
#include "platform/uikit/Image.h"

namespace mirvok {

// The lookup shader of the test looks: draws a picture through a 512 × 512 lookup picture (8 × 8
// tiles of 64 blue steps) into a target of the picture's pixel size and reads the result back.
// It never fails the process: a picture without pixels comes back unchanged.
class LUTFilter {
 public:
  explicit LUTFilter(std::shared_ptr<const ui::Image> image) : image(std::move(image)) {}

  // The picture through the lookup at `volume` (clamped to 0…1, NaN as 0); the picture itself
  // without a lookup picture or when either has no pixels.
  std::shared_ptr<const ui::Image> applyLookup(const std::shared_ptr<const ui::Image>& lookupImage,
                                               float volume);

  // The picture's premultiplied pixels as a texture, rows bottom first when `flipped`.
  static gpu::Texture makeTexture(const ui::Image& image, bool flipped);
  // A picture of the target's pixels, read bottom row first as the framebuffer stores them.
  static std::shared_ptr<const ui::Image> readImage(const gpu::Texture& target);

  std::shared_ptr<const ui::Image> image;
  float volume = 1.0f;
};

// The picture through a lookup picture: a LUTFilter made for it, applied once.
std::shared_ptr<const ui::Image> lookupFiltered(const std::shared_ptr<const ui::Image>& image,
                                                const std::shared_ptr<const ui::Image>& lookupImage,
                                                float volume);

}  // namespace mirvok
