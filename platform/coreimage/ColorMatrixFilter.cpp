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

// The matrix when alpha stays as it is (alpha row 0, 0, 0, 1 and no alpha bias): on premultiplied
// values (M₃ₓ₃·(s / a) + m₃·a + bias)·a is M₃ₓ₃·s + (m₃·a + bias)·a, so no division is needed;
// where a ≤ 0 the colour counts as 0. p: the 3 × 4 colour rows, then the colour bias.
void keepAlphaMatrixRow(const Row& r) {
  const float* m = r.p;
  forBlocks<1>(r, [m](const float* const* in, float* o, int) {
    Planar s = loadPlanar(in[0]);
    const auto pos = s.a > 0;
    s.r = pos ? s.r : 0.0f, s.g = pos ? s.g : 0.0f, s.b = pos ? s.b : 0.0f;
    F8 v[3];
    for (int j = 0; j < 3; ++j)
      v[j] = m[4 * j] * s.r + m[4 * j + 1] * s.g + m[4 * j + 2] * s.b +
             (m[4 * j + 3] * s.a + m[12 + j]) * s.a;
    storePlanar(o, {v[0], v[1], v[2], s.a});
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
  if (p == alphaOnly && p[15] >= 0) {
    if (NodePtr folded = foldOpacity(in->node(), p[15])) return Image(folded, in->sampling());
    return Image(makeRowNode({in->node()}, opacityRow, {p[15]}, in->extent()), in->sampling());
  }
  if (p[12] == 0 && p[13] == 0 && p[14] == 0 && p[15] == 1 && p[19] == 0) {
    std::vector<float> q(p.begin(), p.begin() + 12);
    q.insert(q.end(), p.begin() + 16, p.begin() + 19);
    return Image(makeRowNode({in->node()}, keepAlphaMatrixRow, std::move(q), in->extent()),
                 in->sampling());
  }
  return Image(makeRowNode({in->node()}, colorMatrixRow, std::move(p), in->extent()),
               in->sampling());
}

}  // namespace

void addColorMatrixFilter(std::vector<FilterDefinition>& d) {
  d.push_back({"CIColorMatrix", "Color Matrix", kKeys, colorMatrix});
}

}  // namespace ci
