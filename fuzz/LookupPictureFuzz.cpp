#include <vector>

#include "fuzz/FuzzTargets.h"
#include "platform/gpu/ColorLookupFilter.h"
#include "platform/gpu/Image.h"
#include "platform/graphics/ImageSource.h"
#include "render/photo/ColorCube.h"
#include "render/photo/ImageUtilities.h"
#include "render/photo/LUTFilter.h"
#include "render/photo/RenderContext.h"

namespace mirvok::fuzz {
namespace {

// Look-up pictures are at most 4096 × 64 or 512 × 512; larger ones are only tried for size.
constexpr size_t kMaxLookupPixels = size_t(1) << 20;

// A small photo with distinct colours to draw through the table.
const cg::ImageRef& photo() {
  static const cg::ImageRef image = [] {
    auto bitmap =
        cg::Bitmap::make(5, 4, cg::PixelFormat::rgba8(cg::AlphaInfo::Last), cg::ColorSpace::sRGB());
    for (size_t y = 0; y < 4; ++y)
      for (size_t x = 0; x < 5; ++x) {
        uint8_t* p = bitmap->row(y) + x * 4;
        p[0] = uint8_t(x * 60), p[1] = uint8_t(y * 80), p[2] = uint8_t(200 - x * 30);
        p[3] = uint8_t(255 - x * 40);
      }
    return bitmap->takeImage();
  }();
  return image;
}

}  // namespace

int lookupPicture(const uint8_t* data, size_t size) {
  const auto source = cg::ImageSource::createWithData(std::vector<uint8_t>(data, data + size));
  if (!source) return 0;
  const auto properties = source->copyProperties(0);
  if (!properties) return 0;
  const auto width = properties->at(cg::kImagePropertyPixelWidth).integer();
  const auto height = properties->at(cg::kImagePropertyPixelHeight).integer();
  if (!width || !height || *width <= 0 || *height <= 0 ||
      size_t(*width) * size_t(*height) > kMaxLookupPixels)
    return 0;
  const cg::ImageRef table = source->createImage(0);
  if (!table) return 0;

  // The renderer's path: the table read as stored, over a Core Image photo.
  if (const auto& gpuContext = RenderContext::gpuContext()) {
    gpu::ColorLookupFilter filter;
    filter.inputImage =
        gpu::Image::fromCIImage(ci::Image::fromCGImage(photo())).unpremultiplyingAlpha();
    filter.inputColorLookupTable = gpu::Image::fromCGImage(table).unpremultiplyingAlpha();
    filter.intensity = 0.8f;
    if (const auto output = filter.outputImage()) (void)renderToPixelBuffer(*output, gpuContext);
  }
  // The test looks' path and the cube data, through UIKit pictures.
  const auto tableImage = uiImage(*table);
  const auto photoImage = uiImage(*photo());
  if (!tableImage || !photoImage) return 0;
  (void)lookupFiltered(photoImage, tableImage, 0.7f);
  const int n = gpu::ColorLookupFilter::dimensionForTableSize(int(*width), int(*height));
  (void)ColorCube::cubeData(*tableImage, n > 0 ? n : 64, cg::ColorSpace::sRGB());
  return 0;
}

}  // namespace mirvok::fuzz
