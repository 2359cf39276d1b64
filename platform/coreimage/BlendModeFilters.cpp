// The compositing and blend-mode filters: one premultiplied formula each, over the union of
// the two extents. S is the input (top) image, D the background.
#include <algorithm>

#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/PointOps.h"

namespace ci {

namespace {

const FilterKeys kKeys{{"inputImage", KeyType::Image, {}, {}, {}, "Image"},
                       {"inputBackgroundImage", KeyType::Image, {}, {}, {}, "Background Image"}};

// o = f(S, Sa, D, Da) on the colour lanes, Sa + Da − Sa·Da on alpha; two pixels per vector.
template <class F>
inline void blendLoop(const Row& r, F f) {
  forBlocks<2>(r, [&](const float* const* in, float* o, int) {
    for (int j = 0; j < 32; j += 8) {
      const F8 s = loadF8(in[0] + j), d = loadF8(in[1] + j);
      const F8 sa = alphaOf(s), da = alphaOf(d);
      storeF8(o + j, withAlpha(f(s, sa, d, da), sa + da - sa * da));
    }
  });
}

void screenRow(const Row& r) {
  for (int i = 0; i < 4 * r.n; ++i) r.out[i] = r.in[0][i] + r.in[1][i] - r.in[0][i] * r.in[1][i];
}

void multiplyRow(const Row& r) {
  blendLoop(r, [](F8 S, F8 Sa, F8 D, F8 Da) { return S * (1 - Da) + D * (1 - Sa) + S * D; });
}

void overlayRow(const Row& r) {
  blendLoop(r, [](F8 S, F8 Sa, F8 D, F8 Da) {
    const F8 b = 2 * D <= Da ? 2 * S * D : Sa * Da - 2 * (Da - D) * (Sa - S);
    return S * (1 - Da) + D * (1 - Sa) + b;
  });
}

void hardLightRow(const Row& r) {
  blendLoop(r, [](F8 S, F8 Sa, F8 D, F8 Da) {
    const F8 b = 2 * S <= Sa ? 2 * S * D : Sa * Da - 2 * (Da - D) * (Sa - S);
    return S * (1 - Da) + D * (1 - Sa) + b;
  });
}

// √x for x in [0.25, 1] within 6e-6 (finite for x in [0, 0.25)): a quartic guess of 1/√x and
// one Newton step, no division and no library call.
inline F8 sqrtQuarterToOne(F8 x) {
  F8 r = (((3.4864805f * x - 11.159953f) * x + 13.921204f) * x - 8.7086859f) * x + 3.4624724f;
  r = r * (1.5f - 0.5f * x * r * r);
  return x * r;
}

// Soft light of one channel plane; the colours are unpremultiplied by 1 / Sa and 1 / Da.
inline F8 softLight(F8 S, F8 Sa, F8 iSa, F8 D, F8 Da, F8 iDa) {
  const F8 cs = S * iSa;
  const F8 cd0 = D * iDa;
  const F8 cd = vmin(vmax(cd0, F8{}), splat(1));  // as std::clamp, NaN stays NaN
  const F8 dd = cd <= 0.25f ? ((16 * cd - 12) * cd + 4) * cd : sqrtQuarterToOne(cd);
  const F8 t = 2 * cs - 1;
  const F8 b = cd + t * (t <= 0 ? cd * (1 - cd) : dd - cd);
  return S * (1 - Da) + D * (1 - Sa) + Sa * Da * b;
}

void softLightRow(const Row& r) {
  RepeatedInverse sourceInverse, backgroundInverse;
  forBlocks<2>(r, [&](const float* const* in, float* o, int) {
    const Planar s = loadPlanar(in[0]), d = loadPlanar(in[1]);
    const F8 iSa = sourceInverse(s.a), iDa = backgroundInverse(d.a);
    storePlanar(o,
                {softLight(s.r, s.a, iSa, d.r, d.a, iDa), softLight(s.g, s.a, iSa, d.g, d.a, iDa),
                 softLight(s.b, s.a, iSa, d.b, d.a, iDa), s.a + d.a - s.a * d.a});
  });
}

void darkenRow(const Row& r) {
  blendLoop(r, [](F8 S, F8 Sa, F8 D, F8 Da) {
    return vmin(S * Da, D * Sa) + S * (1 - Da) + D * (1 - Sa);
  });
}

void lightenRow(const Row& r) {
  blendLoop(r, [](F8 S, F8 Sa, F8 D, F8 Da) {
    return vmax(S * Da, D * Sa) + S * (1 - Da) + D * (1 - Sa);
  });
}

// The background minus the source, not below 0, in the basic compositing formula.
void subtractRow(const Row& r) {
  blendLoop(r, [](F8 S, F8 Sa, F8 D, F8 Da) {
    return vmax(D * Sa - S * Da, F8{}) + S * (1 - Da) + D * (1 - Sa);
  });
}

void maximumRow(const Row& r) {
  for (int i = 0; i < 4 * r.n; ++i) r.out[i] = std::max(r.in[0][i], r.in[1][i]);
}

template <RowFn fn>
std::optional<Image> blend(const BuiltinFilterAccess& f) {
  auto s = f.image("inputImage");
  auto d = f.image("inputBackgroundImage");
  if (!s || !d) return std::nullopt;
  if (s->isEmpty() && d->isEmpty()) return Image();
  return Image(makeRowNode({s->node(), d->node()}, fn, {}, s->extent().unionWith(d->extent())),
               Sampling::Linear);
}

}  // namespace

void addBlendModeFilters(std::vector<FilterDefinition>& d) {
  d.push_back({"CISourceOverCompositing", "Source Over", kKeys, blend<sourceOverRow>});
  d.push_back({"CIScreenBlendMode", "Screen Blend Mode", kKeys, blend<screenRow>});
  d.push_back({"CIMultiplyBlendMode", "Multiply Blend Mode", kKeys, blend<multiplyRow>});
  d.push_back({"CIOverlayBlendMode", "Overlay Blend Mode", kKeys, blend<overlayRow>});
  d.push_back({"CISoftLightBlendMode", "Soft Light Blend Mode", kKeys, blend<softLightRow>});
  d.push_back({"CIHardLightBlendMode", "Hard Light Blend Mode", kKeys, blend<hardLightRow>});
  d.push_back({"CIDarkenBlendMode", "Darken Blend Mode", kKeys, blend<darkenRow>});
  d.push_back({"CILightenBlendMode", "Lighten Blend Mode", kKeys, blend<lightenRow>});
  d.push_back({"CIMaximumCompositing", "Maximum", kKeys, blend<maximumRow>});
  d.push_back({"CISubtractBlendMode", "Subtract Blend Mode", kKeys, blend<subtractRow>});
}

}  // namespace ci
