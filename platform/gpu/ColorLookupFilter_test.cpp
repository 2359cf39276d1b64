#include "platform/gpu/ColorLookupFilter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/coreimage/TestSupport.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/GPUError.h"
#include "platform/graphics/PixelBuffer.h"

namespace gpu {
namespace {

// A look-up picture of N steps in the square tiled layout; f maps a colour (0…1) to another.
template <class F>
cg::ImageRef tablePicture(int n, int side, F f) {
  auto data = std::make_shared<std::vector<std::uint8_t>>(std::size_t(side) * side * 4);
  const int perRow = side / n;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int b = (y / n) * perRow + x / n;
      const auto c = f(std::array<double, 3>{double(x % n) / (n - 1), double(y % n) / (n - 1),
                                             double(b) / (n - 1)});
      std::uint8_t* p = &(*data)[(std::size_t(y) * side + x) * 4];
      for (int i = 0; i < 3; ++i) p[i] = std::uint8_t(std::lround(c[i] * 255));
      p[3] = 255;
    }
  return cg::Image::make(side, side, side * 4, cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB(),
                         data);
}

float encode(float v) {
  return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
}

ci::Image photo() {
  return ci::test::floatImage(5, 4, [](int x, int y) {
    return std::array<float, 4>{0.05f + 0.18f * x, 0.1f + 0.2f * y, 0.3f, 1};
  });
}

TEST(ColorLookupFilter, LayoutFollowsTheTableSize) {
  struct Case {
    int w, h, n;
  };
  const Case cases[] = {{512, 512, 64}, {64, 64, 16},  {4096, 64, 64}, {64, 4096, 64}, {8, 8, 4},
                        {500, 500, 0},  {512, 256, 0}, {0, 0, 0},      {1, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(ColorLookupFilter::dimensionForTableSize(c.w, c.h), c.n);
  }
}

TEST(ColorLookupFilter, IdentityTableKeepsColoursAndInvertingTableInvertsThem) {
  const auto context = Context::make(Device::systemDefault());
  const cg::Rect r{{0, 0}, {5, 4}};
  for (bool invert : {false, true}) {
    SCOPED_TRACE(invert);
    ColorLookupFilter f;
    f.inputImage = Image::fromCIImage(photo()).unpremultiplyingAlpha();
    f.inputColorLookupTable = Image::fromCGImage(tablePicture(64, 512, [invert](auto c) {
                                if (invert)
                                  for (double& v : c) v = 1 - v;
                                return c;
                              })).unpremultiplyingAlpha();
    auto out = f.outputImage();
    ASSERT_TRUE(out);
    const auto got =
        ci::test::renderFloats(context->makeCIImage(*out), r, {.workingFormat = ci::Format::RGBAf});
    const auto src = ci::test::renderFloats(photo(), r);
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (i % 4 == 3) {
        EXPECT_EQ(got[i], 1.0f);
        continue;
      }
      // Compare in sRGB-encoded values, where the table works; half a step of 8 bits.
      const float expected = invert ? 1 - encode(src[i]) : encode(src[i]);
      EXPECT_NEAR(encode(got[i]), expected, 2.5f / 255) << i;
    }
  }
}

TEST(ColorLookupFilter, NoOutputWithoutInputsOrWithABadTable) {
  ColorLookupFilter f;
  EXPECT_FALSE(f.outputImage());
  f.inputImage = Image::fromCIImage(photo());
  EXPECT_FALSE(f.outputImage());
  auto data = std::make_shared<std::vector<std::uint8_t>>(30 * 30 * 4, 255);
  f.inputColorLookupTable = Image::fromCGImage(
      cg::Image::make(30, 30, 120, cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB(), data));
  EXPECT_FALSE(f.outputImage());
}

TEST(GPUContext, FailsWithoutADeviceAndRendersIntoAPixelBuffer) {
  EXPECT_THROW(Context::make(nullptr), GPUError);
  const auto context = Context::make(Device::systemDefault());
  auto buffer = cg::PixelBuffer::make(5, 4, cg::PixelBuffer::Format::BGRA32);
  ASSERT_TRUE(buffer);
  const Image image = Image::fromCIImage(photo());
  auto task = context->startTask(image, *buffer, false, AlphaType::nonPremultiplied);
  task->waitUntilCompleted();
  EXPECT_EQ(task->status(), CommandBuffer::Status::completed);
  EXPECT_FALSE(task->error());
  // Top-left pixel is photo pixel (0, 3): sRGB of (0.05, 0.7, 0.3) as B, G, R, A.
  const std::uint8_t* p = buffer->baseAddress();
  EXPECT_NEAR(p[2], std::lround(encode(0.05f) * 255), 1);
  EXPECT_NEAR(p[1], std::lround(encode(0.7f) * 255), 1);
  EXPECT_NEAR(p[0], std::lround(encode(0.3f) * 255), 1);
  EXPECT_EQ(p[3], 255);
  auto wrong = cg::PixelBuffer::make(4, 4, cg::PixelBuffer::Format::BGRA32);
  EXPECT_THROW(context->startTask(image, *wrong, false, AlphaType::nonPremultiplied), GPUError);
  EXPECT_THROW(context->makeCIImage(Image::fromCIImage(ci::Image::constantColor({1, 0, 0, 1}))),
               GPUError);
}

TEST(Device, DefaultDeviceSupportsTheLargeTextureFamily) {
  auto device = Device::systemDefault();
  ASSERT_TRUE(device);
  EXPECT_TRUE(device->supportsFamily(GPUFamily::apple3));
  auto buffer = device->makeCommandQueue()->makeCommandBuffer();
  EXPECT_EQ(buffer->status(), CommandBuffer::Status::notEnqueued);
  buffer->commit();
  buffer->waitUntilCompleted();
  EXPECT_EQ(buffer->status(), CommandBuffer::Status::completed);
  const auto lib = defaultLibraryData();
  ASSERT_TRUE(lib);
  EXPECT_GT(lib->size(), 10u);
}

}  // namespace
}  // namespace gpu
