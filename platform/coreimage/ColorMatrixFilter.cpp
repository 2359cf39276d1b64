#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/PointOps.h"

namespace ci {

namespace {

const FilterKeys kKeys{
    {"inputImage", KeyType::Image, {}, {}, {}, "Image"},
    {"inputRVector", KeyType::Vector, Vector(1, 0, 0, 0), {}, {}, "Red Vector"},
    {"inputGVector", KeyType::Vector, Vector(0, 1, 0, 0), {}, {}, "Green Vector"},
    {"inputBVector", KeyType::Vector, Vector(0, 0, 1, 0), {}, {}, "Blue Vector"},
    {"inputAVector", KeyType::Vector, Vector(0, 0, 0, 1), {}, {}, "Alpha Vector"},
    {"inputBiasVector", KeyType::Vector, Vector(0, 0, 0, 0), {}, {}, "Bias Vector"}};

// p: 4 rows of 4 coefficients, then the bias; runs on unpremultiplied colour.
void colorMatrixRow(const Row& r) {
  const float* m = r.p;
  forBlocks<1>(r, [m](const float* const* in, float* o, int) {
    const Planar s = loadPlanar(in[0]);
    const F8 k = safeInverse(s.a);
    const F8 c0 = s.r * k, c1 = s.g * k, c2 = s.b * k, c3 = s.a;
    F8 v[4];
    for (int j = 0; j < 4; ++j)
      v[j] = m[4 * j] * c0 + m[4 * j + 1] * c1 + m[4 * j + 2] * c2 + m[4 * j + 3] * c3 + m[16 + j];
    storePlanar(o, {v[0] * v[3], v[1] * v[3], v[2] * v[3], v[3]});
  });
}

// Only the alpha scaled (the opacity form): every premultiplied channel scales by p[0].
void opacityRow(const Row& r) {
  const float k = r.p[0];
  for (int i = 0; i < 4 * r.n; ++i) r.out[i] = r.in[0][i] * k;
}

std::optional<Image> colorMatrix(const BuiltinFilterAccess& f) {
  auto in = f.image("inputImage");
  if (!in) return std::nullopt;
  std::vector<float> p(20);
  const char* keys[5] = {"inputRVector", "inputGVector", "inputBVector", "inputAVector",
                         "inputBiasVector"};
  for (int j = 0; j < 5; ++j) {
    const Vector v = f.vector(keys[j]);
    for (int c = 0; c < 4; ++c) p[4 * j + c] = static_cast<float>(v.value(c));
  }
  static const std::vector<float> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0,
                                           1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  if (p == identity) return in;
  std::vector<float> alphaOnly = identity;
  alphaOnly[15] = p[15];
  if (p == alphaOnly && p[15] >= 0)
    return Image(makeRowNode({in->node()}, opacityRow, {p[15]}, in->extent()), in->sampling());
  return Image(makeRowNode({in->node()}, colorMatrixRow, std::move(p), in->extent()),
               in->sampling());
}

}  // namespace

void addColorMatrixFilter(std::vector<FilterDefinition>& d) {
  d.push_back({"CIColorMatrix", "Color Matrix", kKeys, colorMatrix});
}

}  // namespace ci
