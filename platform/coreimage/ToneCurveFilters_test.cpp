/*
 * Runs both tone-curve filters over a dense set of samples and compares each rendered colour
 * channel with the scalar transfer function, keeping the worst error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/coreimage/Filter.h"
#include "platform/coreimage/Nodes.h"
#include "platform/coreimage/TestSupport.h"

namespace ci {
namespace {

TEST(ToneCurveFilters, FollowTheTransferFunctionsToAFewUnitsInTheLastPlace) {
  // Opaque values in fine steps over 0…1, either side of both curves' knees, and beyond.
  const int w = 256, h = 130;
  auto value = [&](int x, int y, int c) {
    const int i = (y * w + x) * 3 + c;
    // These samples climb from -0.2 to about 0.8, which brings in negative input.
    if (i % 97 == 0) return -0.2f + i * 1e-5f;
    // These run from just above 1 to just under 2.
    if (i % 89 == 0) return 1.0f + i * 1e-5f;
    return float(i) / (w * h * 3 - 1);
  };
  const Image input = test::floatImage(w, h, [&](int x, int y) {
    return std::array<float, 4>{value(x, y, 0), value(x, y, 1), value(x, y, 2), 1};
  });
  struct Case {
    const char* name;
    float (*exact)(float);
  };
  for (const Case& c : {Case{"CILinearToSRGBToneCurve", linearToSrgb},
                        Case{"CISRGBToneCurveToLinear", srgbToLinear}}) {
    SCOPED_TRACE(c.name);
    // Float working pixels keep a narrower format's rounding out of the comparison.
    const auto got = test::renderFloats(input.applyingFilter(c.name), cg::Rect(0, 0, w, h),
                                        {.workingFormat = Format::RGBAf});
    float worst = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int k = 0; k < 3; ++k) {
          const float want = c.exact(value(x, y, k));
          const float g = got[(std::size_t(y) * w + x) * 4 + k];
          // The error is relative, but values below 0.05 are measured against 0.05, so near zero
          // the limit becomes 5e-8 absolute.
          worst = std::max(worst, std::abs(g - want) / std::max(std::abs(want), 0.05f));
        }
    EXPECT_LT(worst, 1e-6f);  // a few units in the last place
  }
}

}  // namespace
}  // namespace ci
