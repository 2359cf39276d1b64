/*
 * Moves the white of an image from one temperature and tint to another with a single 3 × 3 matrix.
 * temperatureAndTint turns both settings into XYZ whites through whiteXYZ and planckUV, takes
 * their ratio in Bradford cone space and folds the colour space conversions into the same matrix.
 * matrixRow then only multiplies, so the costly maths is not repeated per pixel. Matrices are
 * row-major and act on column vectors.
 */
#include <array>
#include <cmath>

#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/PointOps.h"

namespace ci {

namespace {

const FilterKeys kKeys{
    {"inputImage", KeyType::Image, {}, {}, {}, "Image"},
    {"inputNeutral", KeyType::Vector, Vector(6500, 0), {}, {}, "Neutral"},
    {"inputTargetNeutral", KeyType::Vector, Vector(6500, 0), {}, {}, "Target Neutral"}};

using Mat = std::array<double, 9>;

Mat mul(const Mat& a, const Mat& b) {
  Mat r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[3 * i + j] += a[3 * i + k] * b[3 * k + j];
  return r;
}

std::array<double, 3> transformed(const Mat& m, const std::array<double, 3>& v) {
  return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
          m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

constexpr Mat kRgbToXyz{0.4124564, 0.3575761, 0.1804375, 0.2126729, 0.7151522,
                        0.0721750, 0.0193339, 0.1191920, 0.9503041};
constexpr Mat kXyzToRgb{3.2404542, -1.5371385, -0.4985314, -0.9692660, 1.8760108,
                        0.0415560, 0.0556434,  -0.2040259, 1.0572252};
constexpr Mat kBradford{0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};
constexpr Mat kBradfordInv{0.9869929, -0.1470543, 0.1599627, 0.4323053, 0.5183603,
                           0.0492912, -0.0085287, 0.0400428, 0.9684867};

// Planckian locus in CIE 1960 uv (Kim et al.'s cubic fit of xy, 1667 K to 25000 K).
std::array<double, 2> planckUV(double t) {
  // The fit holds only in this range, so 1000 K reads as 1667 K. At 5000 K it gives x ≈ 0.345 and
  // y ≈ 0.352.
  t = std::clamp(t, 1667.0, 25000.0);
  const double t2 = t * t, t3 = t2 * t;
  const double x = t <= 4000 ? -0.2661239e9 / t3 - 0.2343589e6 / t2 + 0.8776956e3 / t + 0.179910
                             : -3.0258469e9 / t3 + 2.1070379e6 / t2 + 0.2226347e3 / t + 0.240390;
  const double x2 = x * x, x3 = x2 * x;
  double y;
  if (t <= 2222)
    y = -1.1063814 * x3 - 1.34811020 * x2 + 2.18555832 * x - 0.20219683;
  else if (t <= 4000)
    y = -0.9549476 * x3 - 1.37418593 * x2 + 2.09137015 * x - 0.16748867;
  else
    y = 3.0817580 * x3 - 5.87338670 * x2 + 3.75112997 * x - 0.37001483;
  const double d = -2 * x + 12 * y + 3;
  return {4 * x / d, 6 * y / d};
}

// White of (temperature, tint) as XYZ with Y = 1; tint moves along the locus normal, towards
// green for positive values, 1/3000 uv per unit.
std::array<double, 3> whiteXYZ(double temp, double tint) {
  auto uv = planckUV(temp);
  // The locus direction comes from the points 10 K either side; its perpendicular is the direction
  // tint moves in.
  const auto a = planckUV(temp - 10), b = planckUV(temp + 10);
  double nx = -(b[1] - a[1]), ny = b[0] - a[0];
  const double len = std::hypot(nx, ny);
  // Both points coincide where the clamp holds them, and the length is then 0.
  if (len > 0) nx /= len, ny /= len;
  if (ny < 0) nx = -nx, ny = -ny;  // +v is towards green
  // A tint of 30 moves the white by 0.01 in uv.
  uv[0] += nx * tint / 3000.0, uv[1] += ny * tint / 3000.0;
  // Converts uv back to xy; dividing by y below then scales the white to Y = 1.
  const double d = 2 * uv[0] - 8 * uv[1] + 4;
  const double x = 3 * uv[0] / d, y = 2 * uv[1] / d;
  return {x / y, 1.0, (1 - x - y) / y};
}

void matrixRow(const Row& r) {
  const float* m = r.p;
  forBlocks<1>(r, [m](const float* const* in, float* o, int) {
    const Planar s = loadPlanar(in[0]);
    // No constant term is added, so premultiplied colour can be multiplied directly while alpha
    // passes through.
    storePlanar(o, {m[0] * s.r + m[1] * s.g + m[2] * s.b, m[3] * s.r + m[4] * s.g + m[5] * s.b,
                    m[6] * s.r + m[7] * s.g + m[8] * s.b, s.a});
  });
}

// Bradford adaptation from the neutral white to the target white, in linear sRGB.
std::optional<Image> temperatureAndTint(const BuiltinFilterAccess& f) {
  auto in = f.image("inputImage");
  if (!in) return std::nullopt;
  const Vector n = f.vector("inputNeutral"), t = f.vector("inputTargetNeutral");
  // Equal settings would give the identity only up to rounding; returning early keeps the pixels
  // exact.
  if (n == t) return in;
  const auto src = transformed(kBradford, whiteXYZ(n.x(), n.y()));
  const auto dst = transformed(kBradford, whiteXYZ(t.x(), t.y()));
  const Mat d{dst[0] / src[0], 0, 0, 0, dst[1] / src[1], 0, 0, 0, dst[2] / src[2]};
  // Applied from right to left: linear RGB to XYZ, to cone space, scaled, and back again. The
  // neutral white lands on the target white.
  const Mat m = mul(kXyzToRgb, mul(kBradfordInv, mul(d, mul(kBradford, kRgbToXyz))));
  std::vector<float> p(m.begin(), m.end());
  return pointImage(*in, matrixRow, std::move(p));
}

}  // namespace

void addTemperatureAndTintFilter(std::vector<FilterDefinition>& d) {
  d.push_back({"CITemperatureAndTint", "Temperature and Tint", kKeys, temperatureAndTint});
}

}  // namespace ci
