#include "platform/gpu/Context.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/coreimage/Nodes.h"
#include "platform/coreimage/Pixels.h"
#include "platform/gpu/GPUError.h"
#include "platform/graphics/PixelBuffer.h"

namespace gpu {
namespace {

// One colour component as a task stores it: the renderer's sRGB encoding of the
// unpremultiplied value (working values premultiplied by the unclamped alpha), then straight
// colour rounded to a byte.
std::uint8_t storedComponent(float c, float alpha) {
  const float v = alpha > 0 ? ci::linearToSrgb(c / alpha) * alpha : c;
  const float a = std::clamp(alpha, 0.0f, 1.0f);
  const float k = a > 0 ? 1.0f / a : 0.0f;
  return static_cast<std::uint8_t>(std::lround(std::clamp(v * k, 0.0f, 1.0f) * 255));
}

std::uint8_t storedAlpha(float alpha) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255));
}

// storedComponent(c, 1) without a pow: the byte is the number of thresholds at or below c,
// the least values that store as 1…255, found once by bisection over the float values. The
// buckets are narrower than the closest two thresholds, so each holds at most one.
class OpaqueBytes {
 public:
  OpaqueBytes() {
    auto bits = [](float f) {
      std::uint32_t u;
      std::memcpy(&u, &f, 4);
      return u;
    };
    for (int b = 1; b <= 255; ++b) {
      std::uint32_t lo = 0, hi = bits(2.0f);  // stores as 255
      while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        float f;
        std::memcpy(&f, &mid, 4);
        if (storedComponent(f, 1.0f) >= b) hi = mid;
        else lo = mid + 1;
      }
      std::memcpy(&threshold_[b], &lo, 4);
    }
    threshold_[256] = std::numeric_limits<float>::infinity();
    int b = 0;
    for (int i = 0; i < kBuckets; ++i) {
      while (b < 255 && float(i) / kBuckets >= threshold_[b + 1]) ++b;
      first_[i] = std::uint8_t(b);
    }
  }

  std::uint8_t operator()(float c) const {
    if (!(c >= threshold_[1])) return 0;  // NaN too
    if (c >= threshold_[255]) return 255;
    const int b = first_[static_cast<int>(c * kBuckets)];  // c < threshold_[255] ≤ 1
    return std::uint8_t(b + (c >= threshold_[b + 1]));
  }

 private:
  static constexpr int kBuckets = 1 << 16;
  float threshold_[257] = {};
  std::vector<std::uint8_t> first_ = std::vector<std::uint8_t>(kBuckets);
};

// Working pixels → the bytes a task stores (B, G, R, A), premultiplied again → working pixels
// as a bitmap of those bytes decodes them. p[0]: the read-back space's encoding kind.
void readBackRow(const ci::Row& r) {
  static const OpaqueBytes opaque;
  static const cg::PixelLayout layout = *cg::PixelLayout::of(cg::PixelFormat::bgra8(), 3);
  // An opaque byte's working value, as the decoder's tables hold it.
  static const auto decoded = [] {
    std::array<std::array<float, 256>, 2> t{};
    for (int i = 0; i < 256; ++i) t[0][i] = i / 255.0f, t[1][i] = ci::srgbToLinear(i / 255.0f);
    return t;
  }();
  const ci::Encoding enc{static_cast<ci::Encoding::Kind>(static_cast<int>(r.p[0])), nullptr};
  const float* value = decoded[enc.kind == ci::Encoding::Kind::SRGB].data();
  const float* s = r.in[0];
  float* o = r.out;
  for (int i = 0; i < r.n; ++i, s += 4, o += 4) {
    // Four opaque pixels: their twelve look-ups side by side, none waiting on another.
    if (i + 4 <= r.n && s[3] == 1.0f && s[7] == 1.0f && s[11] == 1.0f && s[15] == 1.0f) {
      std::uint8_t b[16];
      for (int k = 0; k < 16; ++k) b[k] = k % 4 == 3 ? 0 : opaque(s[k]);
      for (int k = 0; k < 16; ++k) o[k] = k % 4 == 3 ? 1.0f : value[b[k]];
      i += 3, s += 12, o += 12;
      continue;
    }
    const float alpha = s[3];
    if (alpha == 1.0f) {
      o[0] = value[opaque(s[0])], o[1] = value[opaque(s[1])], o[2] = value[opaque(s[2])];
      o[3] = 1.0f;
      continue;
    }
    const std::uint8_t a = storedAlpha(alpha);
    std::uint8_t d[4] = {storedComponent(s[2], alpha), storedComponent(s[1], alpha),
                         storedComponent(s[0], alpha), a};
    if (a != 255)
      for (int c = 0; c < 3; ++c) d[c] = std::uint8_t((d[c] * a + 127) / 255);
    ci::decodeRow(layout, d, enc, o, 1);
  }
}

}  // namespace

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
  // The destination's pixel grid: the extent's origin rounded to the nearest pixel, so every
  // strip below covers whole pixels and exactly the rows its scratch holds.
  const double x0 = std::round(e.minX()), y0 = std::round(e.minY());
  commands->encode([recipe, straight, renderer, dst, x0, y0, w, h] {
    // Strips of rows keep the float scratch small.
    constexpr long kStrip = 64;
    std::vector<float> scratch;
    for (long top = 0; top < h; top += kStrip) {
      const long rows = std::min(kStrip, h - top);
      scratch.assign(std::size_t(w) * rows * 4, 0.0f);
      // Rows run top to bottom; Core Image's y grows upwards.
      const cg::Rect strip{{x0, y0 + double(h - top - rows)}, {double(w), double(rows)}};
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
          d[3] = storedAlpha(s[3]);
        }
      }
    }
  });
  commands->commit();
  return std::make_shared<RenderTask>(commands);
}

std::optional<ci::Image> Context::makeReadBackImage(const Image& image,
                                                    const cg::ColorSpaceRef& space) const {
  const ci::Image& recipe = image.recipe();
  const cg::Rect e = recipe.extent();
  auto whole = [](double v) { return std::isfinite(v) && v == std::floor(v); };
  if (e.isEmpty() || e.isInfinite() || !whole(e.minX()) || !whole(e.minY()) ||
      !whole(e.width()) || !whole(e.height()) ||
      !cg::imageSizeAllowed(std::size_t(e.width()), std::size_t(e.height()), 4) || !space)
    return std::nullopt;
  const ci::Encoding enc = ci::Encoding::of(space);
  if (enc.kind == ci::Encoding::Kind::Other) return std::nullopt;
  const ci::Image read(
      ci::makeRowNode({recipe.node()}, readBackRow, {float(static_cast<int>(enc.kind))}, e),
      ci::Sampling::Linear);
  return read.transformed(cg::AffineTransform::translation(-e.minX(), -e.minY()));
}

}  // namespace gpu
