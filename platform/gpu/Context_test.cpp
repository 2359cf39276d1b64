/*
 * Checks the two ways Context turns an image into stored bytes against each other, and checks how
 * rendering copes with fractional extents. The first test sends one source along both routes, a
 * real startTask render whose buffer is read back and the lazy makeReadBackImage recipe, then
 * compares the floats bit by bit. The second covers inputs that yield no recipe, and the third
 * runs startTask over crops chosen for its rounding and its 64-row strips.
 */
#include "platform/gpu/Context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/coreimage/TestSupport.h"
#include "platform/graphics/PixelBuffer.h"

namespace gpu {
namespace {

// The pixel buffer a task writes with straight alpha, premultiplied again and read back.
ci::Image readBackThroughABuffer(const Context& context, const ci::Image& image,
                                 const cg::ColorSpaceRef& space) {
  const cg::Rect e = image.extent();
  auto buffer = cg::PixelBuffer::make(std::size_t(e.width()), std::size_t(e.height()),
                                      cg::PixelBuffer::Format::BGRA32, space);
  auto task = context.startTask(Image::fromCIImage(image), *buffer, false,
                                AlphaType::nonPremultiplied);
  // The task writes through a plain pointer to the buffer, so the bytes may be read, and the
  // buffer released, only after this wait.
  task->waitUntilCompleted();
  EXPECT_EQ(task->status(), CommandBuffer::Status::completed);
  for (std::size_t y = 0; y < buffer->height(); ++y) {
    std::uint8_t* p = buffer->baseAddress() + y * buffer->bytesPerRow();
    // Uses the same integer rounding as readBackRow, since any other would break the exact match:
    // 200 at alpha 128 gives (25600 + 127) / 255 = 100. Alpha 255 would leave the byte unchanged,
    // so it is skipped.
    for (std::size_t x = 0; x < buffer->width(); ++x, p += 4)
      if (p[3] != 255)
        for (int c = 0; c < 3; ++c) p[c] = std::uint8_t((p[c] * p[3] + 127) / 255);
  }
  return ci::Image::fromPixelBuffer(*buffer, space);
}

TEST(GPUContext, ReadBackImageHasTheBuffersValuesExactly) {
  // Linear values a few steps either side of every byte boundary of the sRGB encoding, at full,
  // partial, zero and out-of-range alpha, with colours below 0, above 1 and not a number.
  std::vector<float> values;
  for (int b = 0; b <= 255; ++b) {
    // Rounding to a byte switches from b to b + 1 at this half step.
    const double encoded = (b + 0.5) / 255;
    const double linear =
        encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
    float v = float(linear);
    // Backs up four floats so that the nine pushed next run from four below the boundary to four
    // above it.
    for (int k = 0; k < 4; ++k) v = std::nextafter(v, 0.0f);
    for (int k = 0; k < 9; ++k, v = std::nextafter(v, 2.0f)) values.push_back(v);
  }
  for (float v : {0.0f, -0.0f, -0.25f, 1.0f, 1.5f, 1e-9f, std::numeric_limits<float>::quiet_NaN(),
                  std::numeric_limits<float>::infinity()})
    values.push_back(v);
  const float alphas[] = {1.0f, 0.999f, 0.5f, 0.02f, 0.0f, 1.25f, -0.5f};
  // 256 * 9 + 8 = 2312 values times 7 alphas make 16184 pixels, so h rounds up to 266 rows; the
  // last 42 pixels wrap round to the first alpha.
  const int w = 61, h = int((values.size() * std::size(alphas) + w - 1) / w);
  // Alpha changes every 2312 pixels while red walks the list in order. The strides 7 and 13 share
  // no factor with 2312, so green and blue also meet every value under each alpha.
  const auto pixel = [&](int x, int y) {
    const std::size_t i = std::size_t(y) * w + x;
    const float a = alphas[(i / values.size()) % std::size(alphas)];
    const float c = values[i % values.size()];
    // Colours are premultiplied only for alphas in (0, 1]; at 0, 1.25 and -0.5 they go in
    // unscaled.
    const float m = a > 0 && a <= 1 ? a : 1;
    return std::array<float, 4>{c * m, values[(i * 7 + 3) % values.size()] * m,
                                values[(i * 13 + 5) % values.size()] * m, a};
  };
  const auto context = Context::make(Device::systemDefault());
  for (const auto& space : {cg::ColorSpace::deviceRGB(), cg::ColorSpace::linearSRGB()}) {
    SCOPED_TRACE(space->name());
    // Away from the origin: the buffer's image starts there.
    const ci::Image source = ci::test::floatImage(w, h, pixel).transformed(
        cg::AffineTransform::translation(5, -3));
    const auto read = context->makeReadBackImage(Image::fromCIImage(source), space);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->extent(), cg::Rect(0, 0, w, h));
    const cg::Rect r(0, 0, w, h);
    const auto want = ci::test::renderFloats(readBackThroughABuffer(*context, source, space), r,
                                             {.workingFormat = ci::Format::RGBAf, .tileSize = 16});
    const auto got =
        ci::test::renderFloats(*read, r, {.workingFormat = ci::Format::RGBAf, .tileSize = 16});
    ASSERT_EQ(got.size(), want.size());
    int differing = 0;
    // Comparing bytes tells -0 from 0 and lets identical NaNs match. Every mismatch is counted,
    // but only the first five are printed.
    for (std::size_t i = 0; i < got.size(); ++i)
      if (std::memcmp(&got[i], &want[i], sizeof(float)) != 0 && ++differing <= 5)
        ADD_FAILURE() << "value " << i << ": " << got[i] << " != " << want[i];
    EXPECT_EQ(differing, 0);
  }
}

TEST(GPUContext, NoReadBackImageForPartPixelsOrAnUnmanagedSpace) {
  const auto context = Context::make(Device::systemDefault());
  const ci::Image plain = ci::test::patternImage(4, 3);
  EXPECT_TRUE(context->makeReadBackImage(Image::fromCIImage(plain), cg::ColorSpace::sRGB()));
  // The shift gives a fractional origin and the scale a width of 5.2; either one fails the
  // whole-number check.
  for (const auto& t :
       {cg::AffineTransform::translation(0.5, 0), cg::AffineTransform::scale(1.3, 1)}) {
    EXPECT_FALSE(
        context->makeReadBackImage(Image::fromCIImage(plain.transformed(t)), cg::ColorSpace::sRGB()));
  }
  EXPECT_FALSE(context->makeReadBackImage(Image::fromCIImage(plain), nullptr));
  EXPECT_FALSE(context->makeReadBackImage(Image::fromCIImage(plain), cg::ColorSpace::displayP3()));
}

TEST(GPUContext, TasksOverFractionalExtentsFillTheirBufferAndNoMore) {
  // Strips of a fractional extent once wrote rounded-out rows past their scratch; the
  // sanitizers see any write outside the buffers here.
  const auto context = Context::make(Device::systemDefault());
  const cg::Rect crops[] = {
      {0, 11.7647, 240, 296.471},  // a turned clip's look thumbnail
      {0.5, 0.5, 1, 1},            // one pixel
      {3.3, 7.9, 17.2, 129.6},     // odd, past two strips
      {-2.75, -0.4, 63.5, 64.5},   // negative origin, one row past a strip
      {10, 20, 5, 128},            // whole, exactly two strips
  };
  const ci::Image source = ci::test::patternImage(600, 600)
                               .settingAlphaOne(cg::Rect(0, 0, 600, 600))
                               .transformed(cg::AffineTransform::translation(-100, -100));
  for (const cg::Rect& crop : crops) {
    SCOPED_TRACE(std::to_string(crop.minX()) + "," + std::to_string(crop.minY()) + " " +
                 std::to_string(crop.width()) + "x" + std::to_string(crop.height()));
    // Must round as startTask does, which throws when the buffer's size differs: 64.5 rows become
    // 65, a full strip plus one row.
    const auto w = std::size_t(std::lround(crop.width())),
               h = std::size_t(std::lround(crop.height()));
    auto buffer =
        cg::PixelBuffer::make(w, h, cg::PixelBuffer::Format::BGRA32, cg::ColorSpace::sRGB());
    ASSERT_TRUE(buffer);
    auto task = context->startTask(Image::fromCIImage(source.cropped(crop)), *buffer, false,
                                   AlphaType::premultiplied);
    task->waitUntilCompleted();
    EXPECT_EQ(task->status(), CommandBuffer::Status::completed);
    // The middle pixel lies inside the crop: opaque.
    if (w >= 3 && h >= 3) {
      // Byte 3 of a BGRA pixel is its alpha. The one-pixel crop is left out because its rounded
      // grid starts at 1, half a pixel off the crop, so that pixel is only partly covered.
      EXPECT_EQ(buffer->baseAddress()[(h / 2) * buffer->bytesPerRow() + (w / 2) * 4 + 3], 255);
    }
  }
}

}  // namespace
}  // namespace gpu
