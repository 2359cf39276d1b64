#include "platform/gpu/Context.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gpu/GPUError.h"
#include "platform/graphics/PixelBuffer.h"

namespace gpu {

Context::Context(std::shared_ptr<Device> device)
    : device_(std::move(device)), queue_(device_->makeCommandQueue()) {
  ci::ContextOptions options;
  options.workingFormat = ci::Format::RGBAf;
  options.cacheIntermediates = false;
  renderer_ = ci::Context::make(options);
}

std::shared_ptr<Context> Context::make(const std::shared_ptr<Device>& device) {
  if (!device) throw GPUError("gpu::Context: no device");
  return std::shared_ptr<Context>(new Context(device));
}

ci::Image Context::makeCIImage(const Image& image) const {
  const cg::Rect e = image.recipe().extent();
  if (e.isEmpty() || e.isInfinite())
    throw GPUError("gpu::Context: cannot convert an image without a finite extent");
  return image.recipe();
}

std::shared_ptr<RenderTask> Context::startTask(const Image& image, cg::PixelBuffer& buffer,
                                               bool /*sRGB*/,
                                               AlphaType destinationAlphaType) const {
  const cg::Rect e = image.recipe().extent();
  if (e.isEmpty() || e.isInfinite())
    throw GPUError("gpu::Context: cannot render an image without a finite extent");
  if (buffer.pixelFormatType() != cg::PixelBuffer::Format::BGRA32)
    throw GPUError("gpu::Context: render destination is not 32-bit BGRA");
  const long w = std::lround(e.width()), h = std::lround(e.height());
  if (w != long(buffer.width()) || h != long(buffer.height()))
    throw GPUError("gpu::Context: render destination is " + std::to_string(buffer.width()) + "x" +
                   std::to_string(buffer.height()) + ", image is " + std::to_string(w) + "x" +
                   std::to_string(h));
  auto commands = queue_->makeCommandBuffer();
  const ci::Image recipe = image.recipe();
  const bool straight = destinationAlphaType == AlphaType::nonPremultiplied;
  auto renderer = renderer_;
  cg::PixelBuffer* dst = &buffer;
  commands->encode([recipe, straight, renderer, dst, e, w, h] {
    // Strips of rows keep the float scratch small.
    constexpr long kStrip = 64;
    std::vector<float> scratch;
    for (long top = 0; top < h; top += kStrip) {
      const long rows = std::min(kStrip, h - top);
      scratch.assign(std::size_t(w) * rows * 4, 0.0f);
      // Rows run top to bottom; Core Image's y grows upwards.
      const cg::Rect strip{{e.minX(), e.minY() + double(h - top - rows)},
                           {double(w), double(rows)}};
      renderer->render(recipe, scratch.data(), std::size_t(w) * 16, strip, ci::Format::RGBAf,
                       cg::ColorSpace::sRGB());
      for (long r = 0; r < rows; ++r) {
        std::uint8_t* d = dst->baseAddress() + std::size_t(top + r) * dst->bytesPerRow();
        const float* s = scratch.data() + std::size_t(r) * w * 4;
        for (long x = 0; x < w; ++x, s += 4, d += 4) {
          const float a = std::clamp(s[3], 0.0f, 1.0f);
          const float k = straight ? (a > 0 ? 1.0f / a : 0.0f) : 1.0f;
          auto q = [&](float v) {
            return static_cast<std::uint8_t>(std::lround(std::clamp(v * k, 0.0f, 1.0f) * 255));
          };
          d[0] = q(s[2]), d[1] = q(s[1]), d[2] = q(s[0]);
          d[3] = static_cast<std::uint8_t>(std::lround(a * 255));
        }
      }
    }
  });
  commands->commit();
  return std::make_shared<RenderTask>(commands);
}

}  // namespace gpu
