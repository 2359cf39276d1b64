// The compositing and blend-mode filters: one premultiplied formula each, over the union of
// the two extents. S is the input (top) image, D the background.
#include <algorithm>
#include <cmath>

#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/Nodes.h"

namespace ci {

namespace {

const FilterKeys kKeys{{"inputImage", KeyType::Image, {}, {}, {}, "Image"},
                       {"inputBackgroundImage", KeyType::Image, {}, {}, {}, "Background Image"}};

template <class F>
inline void blendLoop(const Row& r, F f) {
  const float* s = r.in[0];
  const float* d = r.in[1];
  float* o = r.out;
  for (int i = 0; i < r.n; ++i, s += 4, d += 4, o += 4) {
    const float sa = s[3], da = d[3];
    for (int c = 0; c < 3; ++c) o[c] = f(s[c], sa, d[c], da);
    o[3] = sa + da - sa * da;
  }
}

void sourceOverRow(const Row& r) {
  const float* s = r.in[0];
  const float* d = r.in[1];
  for (int i = 0; i < 4 * r.n; i += 4) {
    const float k = 1.0f - s[i + 3];
    for (int c = 0; c < 4; ++c) r.out[i + c] = s[i + c] + d[i + c] * k;
  }
}

void screenRow(const Row& r) {
  for (int i = 0; i < 4 * r.n; ++i) r.out[i] = r.in[0][i] + r.in[1][i] - r.in[0][i] * r.in[1][i];
}

void multiplyRow(const Row& r) {
  blendLoop(
      r, [](float S, float Sa, float D, float Da) { return S * (1 - Da) + D * (1 - Sa) + S * D; });
}

void overlayRow(const Row& r) {
  blendLoop(r, [](float S, float Sa, float D, float Da) {
    const float b = 2 * D <= Da ? 2 * S * D : Sa * Da - 2 * (Da - D) * (Sa - S);
    return S * (1 - Da) + D * (1 - Sa) + b;
  });
}

void hardLightRow(const Row& r) {
  blendLoop(r, [](float S, float Sa, float D, float Da) {
    const float b = 2 * S <= Sa ? 2 * S * D : Sa * Da - 2 * (Da - D) * (Sa - S);
    return S * (1 - Da) + D * (1 - Sa) + b;
  });
}

void softLightRow(const Row& r) {
  blendLoop(r, [](float S, float Sa, float D, float Da) {
    const float cs = Sa > 0 ? S / Sa : 0.0f;
    const float cd = Da > 0 ? std::clamp(D / Da, 0.0f, 1.0f) : 0.0f;
    float b;
    if (cs <= 0.5f) {
      b = cd - (1 - 2 * cs) * cd * (1 - cd);
    } else {
      const float dd = cd <= 0.25f ? ((16 * cd - 12) * cd + 4) * cd : std::sqrt(cd);
      b = cd + (2 * cs - 1) * (dd - cd);
    }
    return S * (1 - Da) + D * (1 - Sa) + Sa * Da * b;
  });
}

void darkenRow(const Row& r) {
  blendLoop(r, [](float S, float Sa, float D, float Da) {
    return std::min(S * Da, D * Sa) + S * (1 - Da) + D * (1 - Sa);
  });
}

void lightenRow(const Row& r) {
  blendLoop(r, [](float S, float Sa, float D, float Da) {
    return std::max(S * Da, D * Sa) + S * (1 - Da) + D * (1 - Sa);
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
}

}  // namespace ci
