/*
 * Two small kernels, one colour and one general, are registered under test names, then found again
 * by source text or by library data and applied to small images whose rendered pixels are compared
 * with hand-worked values. Registration has to come before any lookup, since both routes end in
 * the registry. Failed lookups by source text give null and mismatched arguments give no image,
 * while failures by library data throw.
 */
#include "platform/coreimage/Kernel.h"

#include <gtest/gtest.h>

#include "platform/coreimage/Errors.h"
#include "platform/coreimage/TestSupport.h"

namespace ci {
namespace {

// Only non-image arguments take slots in args, four floats each, so the scale is args[0] and the
// bias starts at args[4], not args[1].
void scaleAndBias(const ColorKernelRow& r) {
  for (int i = 0; i < r.n; ++i)
    for (int c = 0; c < 4; ++c) r.out[4 * i + c] = r.in[0][4 * i + c] * r.args[0] + r.args[4 + c];
}

// Output pixel = input pixel shifted right by args[0] pixels.
void shiftKernel(const KernelTile& t) {
  const int d = static_cast<int>(t.args[0]);
  for (int j = 0; j < t.h; ++j)
    for (int i = 0; i < t.w; ++i)
      t.samplers[0].read(t.x + i - d, t.y + j, t.out + j * t.stride + 4 * i);
}

std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

class KernelTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so every test shares these registrations.
  static void SetUpTestSuite() {
    KernelRegistry::registerColorKernel(
        "testScaleBias", {KernelArgType::Image, KernelArgType::Float, KernelArgType::Vec4},
        scaleAndBias);
    KernelRegistry::registerKernel("testShift", {KernelArgType::Image, KernelArgType::Float},
                                   shiftKernel);
  }
};

TEST_F(KernelTest, SourceTextFindsTheDeclaredFunction) {
  // The body is not valid code, yet the lookup succeeds because only the declared name matters.
  EXPECT_TRUE(ColorKernel::make("kernel vec4 testScaleBias(__sample s, float k, vec4 b) { ... }"));
  EXPECT_TRUE(
      Kernel::make("#include <CoreImage/CoreImage.h>\n[[ stitchable ]] float4 "
                   "testShift(coreimage::sampler s, float d) {}"));
  EXPECT_FALSE(ColorKernel::make("kernel vec4 unknownFunction(__sample s) { return s; }"));
  EXPECT_FALSE(ColorKernel::make("not a kernel at all"));
  EXPECT_FALSE(
      ColorKernel::make("kernel vec4 testShift(sampler s, float d) {}"));  // general, not colour
}

TEST_F(KernelTest, ColorKernelAppliesArgumentsInOrder) {
  auto k = ColorKernel::make("kernel vec4 testScaleBias(__sample s, float k, vec4 b)");
  ASSERT_TRUE(k);
  const Image src = test::floatImage(2, 1, [](int x, int) {
    return std::array<float, 4>{0.5f * x, 0.25f, 0, 1};
  });
  // Pixel 1 has red 0.5, giving 0.5 * 2 + 0.1 = 1.1, which also shows that results above 1 are not
  // clamped.
  auto out = k->apply(src.extent(), {src, 2.0f, Vector(0.1, 0, 0, 0)});
  ASSERT_TRUE(out);
  EXPECT_EQ(out->extent(), src.extent());
  const auto v = test::renderFloats(*out, src.extent());
  EXPECT_FLOAT_EQ(v[0], 0.1f);
  EXPECT_FLOAT_EQ(v[4], 1.1f);
  EXPECT_FLOAT_EQ(v[5], 0.5f);
  // Wrong arguments give no image, as the platform's apply does.
  EXPECT_FALSE(k->apply(src.extent(), {src, 2.0f}));
  // The count is right here but the order is not: a float stands where the signature wants the
  // image.
  EXPECT_FALSE(k->apply(src.extent(), {2.0f, src, Vector(0, 0, 0, 0)}));
}

TEST_F(KernelTest, GeneralKernelReadsItsRegionOfInterest) {
  auto k = Kernel::make("kernel vec4 testShift(sampler s, float d)");
  ASSERT_TRUE(k);
  const Image src = test::patternImage(6, 3);
  auto out = k->apply(src.extent().insetBy(-2, 0),
                      [](int, const cg::Rect& r) {
                        // Output x reads input x - 2, so the needed rect is the output rect moved
                        // left by 2 at the same size.
                        return cg::Rect(r.minX() - 2, r.minY(), r.width(), r.height());
                      },
                      {src, 2.0f});
  ASSERT_TRUE(out);
  ContextOptions o;
  o.tileSize = 16;
  const auto v = test::renderFloats(*out, cg::Rect(0, 0, 8, 3), o);
  const auto s = test::renderFloats(src, src.extent());
  // Output (3, 1) comes from source (1, 1); output (1, 2) would come from x = -1, outside the
  // image, hence zero.
  EXPECT_EQ(test::px(v, 8, 3, 1), test::px(s, 6, 1, 1));
  EXPECT_EQ(test::px(v, 8, 1, 2), (std::array<float, 4>{}));
}

TEST_F(KernelTest, LibraryLookupFailsCleanly) {
  const auto lib = bytes("MIRVOK-METALLIB 1\ntestShift\ntestScaleBias\nnotImplemented\n");
  EXPECT_TRUE(Kernel::make("testShift", lib));
  EXPECT_TRUE(ColorKernel::make("testScaleBias", lib));
  EXPECT_THROW(Kernel::make("missing", lib), KernelError);
  // Listed in the library but never registered, unlike "missing", which fails at the library
  // itself.
  EXPECT_THROW(Kernel::make("notImplemented", lib), KernelError);
  EXPECT_THROW(ColorKernel::make("testShift", lib), KernelError);
  EXPECT_THROW(Kernel::make("testShift", bytes("garbage")), KernelError);
  EXPECT_THROW(Kernel::make("testShift", {}), KernelError);
  // The header line is not counted, and the unregistered name is.
  EXPECT_EQ(KernelLibrary::fromData(lib).names().size(), 3u);
}

}  // namespace
}  // namespace ci
