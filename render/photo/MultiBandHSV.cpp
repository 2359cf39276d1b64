/*
 * Recolours each pixel by its hue: the two band centres around the hue are found, their shifts are
 * blended, and the blend is applied in HSV before going back to RGB. The same arithmetic stands
 * twice, as a C++ row function and as kernel source text, both under the name "multiBandHSV", so a
 * change to one must be made in the other. The constructor registers the row function and then
 * makes the kernel from the text. outputImage() hands that kernel the picture and the eight
 * shifts, in the order of kBands.
 */
#include "render/photo/MultiBandHSV.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

#include "platform/foundation/Logger.h"
#include "render/photo/MirvokHSLKernel.h"

namespace mirvok {
namespace {

// This order is shared by the band centres, the kernel's parameters and the argument slots, so
// entries cannot be moved here alone.
const char* const kBands[8] = {"Red",  "Orange", "Yellow", "Green",
                               "Aqua", "Blue",   "Purple", "Magenta"};

float smoothstep(float e0, float e1, float x) {
  // The clamp holds hues outside the two edges at 0 or 1. A quarter of the way gives 0.0625 × 2.5
  // = 0.156, halfway gives 0.5. The edges must differ, or this divides by zero.
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

void rgbToHsv(float r, float g, float b, float& h, float& s, float& v) {
  const float mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  float hh = 0;
  // Greys have no spread between channels and keep hue 0.
  if (d > 0) {
    if (mx == r)
      hh = (g - b) / (d + 1.0e-10f);
    else if (mx == g)
      hh = 2 + (b - r) / (d + 1.0e-10f);
    else
      hh = 4 + (r - g) / (d + 1.0e-10f);
    hh /= 6;
    // Reds that lean to blue come out negative: (1, 0, 0.5) gives -0.5 / 6 = -0.083, which wraps
    // to 0.917.
    if (hh < 0) hh += 1;
  }
  // The small addend keeps black from dividing by zero, so its saturation is 0.
  h = hh, s = d / (mx + 1.0e-10f), v = mx;
}

void hsvToRgb(float h, float s, float v, float& r, float& g, float& b) {
  // Brings a shifted hue back onto the circle: 1.1 becomes 0.1 and -0.1 becomes 0.9.
  h -= std::floor(h);
  auto channel = [&](float n) {
    // k is the channel's place on the six-part hue circle. For hue 0, red has k = 5, which clamps
    // to 0 and leaves v; green (3) and blue (1) clamp to 1 and drop to v × (1 - s).
    const float k = std::fmod(n + h * 6, 6.0f);
    return v - v * s * std::clamp(std::min(k, 4 - k), 0.0f, 1.0f);
  };
  r = channel(5), g = channel(3), b = channel(1);
}

// One output row; args hold the eight band shifts, four floats each.
void multiBandHSV(const ci::ColorKernelRow& row) {
  const auto& c = MirvokHSLKernel::bandCentres();
  const float* in = row.in[0];
  float* out = row.out;
  for (int i = 0; i < row.n; ++i, in += 4, out += 4) {
    const float a = in[3];
    // Divides the alpha out, so that hue and value are those of the colour itself. A fully
    // transparent pixel becomes black instead of dividing by zero.
    const float inv = a > 0 ? 1.0f / a : 0.0f;
    float h, s, v;
    rgbToHsv(in[0] * inv, in[1] * inv, in[2] * inv, h, s, v);
    // Finds the last centre at or below the hue, which needs the centres in rising order. If no
    // later centre lies above the hue, 7 stands: the hue is past magenta and blends back towards
    // red.
    int lo = 7;
    for (int k = 1; k < 8; ++k)
      if (h < c[k]) {
        lo = k - 1;
        break;
      }
    const int hi = lo == 7 ? 0 : lo + 1;
    // The last pair has no next centre to end at, so it runs up to 1.0, the full turn of the
    // circle.
    const float t = smoothstep(c[lo], lo == 7 ? 1.0f : c[lo + 1], h);
    const float* s0 = row.args + lo * 4;
    const float* s1 = row.args + hi * 4;
    // Hue shifts are added, while saturation and value are factors. Halfway between factors 1 and
    // 2 the pixel gets 1.5.
    const float dh = s0[0] + (s1[0] - s0[0]) * t;
    const float fs = s0[1] + (s1[1] - s0[1]) * t;
    const float fv = s0[2] + (s1[2] - s0[2]) * t;
    hsvToRgb(h + dh, s * fs, v * fv, out[0], out[1], out[2]);
    // The result is opaque whatever the input alpha, and the colour is not multiplied by alpha
    // again.
    out[3] = 1.0f;
  }
}

std::string decimal(float v) {
  char buf[32];
  // Gives the shortest text that reads back as the same float, with a point in any locale. No
  // terminator is written, so the string ends at r.ptr.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

ci::FilterKeys bandKeys() {
  ci::FilterKeys k{{"inputImage", ci::KeyType::Image, {}, {}, {}, "Image"}};
  for (const char* band : kBands)
    k.push_back({std::string("input") + band + "Shift",
                 ci::KeyType::Vector,
                 ci::Vector(0, 1, 1),
                 {},
                 {},
                 std::string(band) + " Shift (HSL)"});
  return k;
}

void registerKernel() {
  static std::once_flag once;
  std::call_once(once, [] {
    // One image, then eight vectors: this must match the parameters of the kernel source and the
    // arguments built in outputImage().
    std::vector<ci::KernelArgType> sig{ci::KernelArgType::Image};
    sig.insert(sig.end(), 8, ci::KernelArgType::Vec3);
    ci::KernelRegistry::registerColorKernel("multiBandHSV", sig, multiBandHSV);
  });
}

}  // namespace

std::string MultiBandHSV::kernelSource() {
  static const char* names[8] = {"red",  "orange", "yellow", "green",
                                 "aqua", "blue",   "purple", "magenta"};
  std::string s;
  // Writes the centres in as constants, so the source text and the C++ row function take them from
  // the same table. The body below refers to these lower-case names.
  for (int i = 0; i < 8; ++i)
    s += std::string("const float ") + names[i] + " = " +
         decimal(MirvokHSLKernel::bandCentres()[i]) + ";\n";
  s += R"(vec3 rgb2hsv(vec3 c) {
  vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
  vec4 p = mix(vec4(c.bg, K.wz), vec4(c.gb, K.xy), step(c.b, c.g));
  vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
  float d = q.x - min(q.w, q.y);
  return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + 1.0e-10)), d / (q.x + 1.0e-10), q.x);
}
vec3 hsv2rgb(vec3 c) {
  vec4 K = vec4(1.0, 2.0 / 3.0, 1.0 / 3.0, 3.0);
  vec3 p = abs(fract(c.xxx + K.xyz) * 6.0 - K.www);
  return c.z * mix(K.xxx, clamp(p - K.xxx, 0.0, 1.0), c.y);
}
vec3 blend(float h, float h0, float h1, vec3 s0, vec3 s1) {
  return mix(s0, s1, smoothstep(h0, h1, h));
}
kernel vec4 multiBandHSV(__sample px, vec3 redShift, vec3 orangeShift, vec3 yellowShift,
                         vec3 greenShift, vec3 aquaShift, vec3 blueShift, vec3 purpleShift,
                         vec3 magentaShift) {
  vec3 hsv = rgb2hsv(px.rgb);
  float h = hsv.x;
  vec3 shift;
  if (h < orange) shift = blend(h, red, orange, redShift, orangeShift);
  else if (h < yellow) shift = blend(h, orange, yellow, orangeShift, yellowShift);
  else if (h < green) shift = blend(h, yellow, green, yellowShift, greenShift);
  else if (h < aqua) shift = blend(h, green, aqua, greenShift, aquaShift);
  else if (h < blue) shift = blend(h, aqua, blue, aquaShift, blueShift);
  else if (h < purple) shift = blend(h, blue, purple, blueShift, purpleShift);
  else if (h < magenta) shift = blend(h, purple, magenta, purpleShift, magentaShift);
  else shift = blend(h, magenta, 1.0, magentaShift, redShift);
  hsv = vec3(hsv.x + shift.x, hsv.y * shift.y, hsv.z * shift.z);
  return vec4(hsv2rgb(hsv), 1.0);
}
)";
  return s;
}

MultiBandHSV::MultiBandHSV() : ci::Filter("MultiBandHSV", bandKeys()) {
  // Registration comes before the kernel is made. If making fails the filter still exists, but
  // outputImage() returns nothing.
  registerKernel();
  multiBandHSVKernel_ = ci::ColorKernel::make(kernelSource());
  if (!multiBandHSVKernel_) fnd::print("MultiBandHSV: kernel source does not compile");
}

std::shared_ptr<MultiBandHSV> MultiBandHSV::make() {
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<MultiBandHSV>(new MultiBandHSV());
}

std::optional<ci::Image> MultiBandHSV::outputImage() const {
  const auto in = image("inputImage");
  if (!in || !multiBandHSVKernel_) return std::nullopt;
  std::vector<ci::KernelArgument> args{*in};
  for (const char* band : kBands) args.push_back(vector(std::string("input") + band + "Shift"));
  // Each output pixel depends on the one input pixel at its place, so the extent stays the same.
  return multiBandHSVKernel_->apply(in->extent(), args);
}

ci::FilterAttributes MultiBandHSV::attributes() const {
  ci::FilterAttributes a = ci::Filter::attributes();
  a.displayName = "MultiBandHSV";
  for (auto& in : a.inputs) {
    in.identity = 0.0;
    if (in.key == "inputImage") {
      in.type = "CIAttributeTypeImage";
      continue;
    }
    in.type = "CIAttributeTypePosition3";
    in.description = "Set the hue, saturation and lightness for this color band.";
  }
  return a;
}

}  // namespace mirvok
