/*
 * Edits colours by hue band, once as a C++ row function and once as kernel source text. For each
 * pixel the HSV hue picks two neighbouring bands, their settings are blended, and the blend is
 * applied to hue angle, chroma and lightness in OKLab, fading out towards grey. The constructor
 * registers the row function under the kernel's name before it compiles the text. Both forms take
 * their band centres from bandCentres, but the conversions, band choice and chroma weights are
 * written out twice, so a change to one must be made in the other.
 */
#include "render/photo/MirvokHSLKernel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

#include "platform/foundation/Logger.h"

namespace mirvok {
namespace {

struct Vec3 {
  float x, y, z;
};

// A value equal to the edge counts as past it, which settles the ties in rgb2hsv.
float step(float edge, float x) { return x < edge ? 0.0f : 1.0f; }
float mix(float a, float b, float t) { return a + (b - a) * t; }
float smoothstep(float e0, float e1, float x) {
  // The edges must differ, or this divides by zero. A quarter of the way along gives 0.0625 * 2.5
  // = 0.156, so blends start and end gently.
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// The common branch-free RGB to HSV conversion.
Vec3 rgb2hsv(float r, float g, float b) {
  const float Kx = 0.0f, Ky = -1.0f / 3.0f, Kz = 2.0f / 3.0f, Kw = -1.0f;
  const float t1 = step(b, g);
  const float px = mix(b, g, t1), py = mix(g, b, t1), pz = mix(Kw, Kx, t1), pw = mix(Kz, Ky, t1);
  const float t2 = step(px, r);
  const float qx = mix(px, r, t2), qy = mix(py, py, t2), qz = mix(pw, pz, t2), qw = mix(r, px, t2);
  const float d = qx - std::min(qw, qy);
  // Keeps both divisions finite: grey has d = 0 and gets hue 0, and black also has qx = 0 and gets
  // saturation 0.
  const float e = 1.0e-10f;
  return {std::fabs(qz + (qw - qy) / (6.0f * d + e)), d / (qx + e), qx};
}

Vec3 linToOklab(float r, float g, float b) {
  // std::cbrt accepts negative sums; the source text needs cbrtSigned for this because pow is
  // undefined for a negative base. Equal r, g and b give equal l, m and s, so grey ends with a and
  // b close to 0.
  const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
  const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
  const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
  return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
          1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
          0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

Vec3 oklabToLin(float L, float a, float b) {
  float l = L + 0.3963377774f * a + 0.2158037573f * b;
  float m = L - 0.1055613458f * a - 0.0638541728f * b;
  float s = L - 0.0894841775f * a - 1.2914855480f * b;
  l = l * l * l, m = m * m * m, s = s * s * s;
  return {4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
          -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
          -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s};
}

float hueOf(double r, double g, double b) {
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  // Grey has no hue; returning early avoids dividing by zero.
  if (d <= 0) return 0;
  double h;
  if (mx == r)
    h = (g - b) / d;
  else if (mx == g)
    h = 2 + (b - r) / d;
  else
    h = 4 + (r - g) / d;
  h /= 6;
  // Hues between magenta and red come out negative. Magenta ties red with blue, takes the red
  // case, gives -1 / 6 and wraps to 5 / 6.
  if (h < 0) h += 1;
  return float(h);
}

// One output row; args hold the eight band vectors, four floats each.
void mirvokHSL(const ci::ColorKernelRow& row) {
  const auto& c = MirvokHSLKernel::bandCentres();
  const float* v = row.args;
  auto band = [&](int i) { return Vec3{v[i * 4], v[i * 4 + 1], v[i * 4 + 2]}; };
  const float* in = row.in[0];
  float* out = row.out;
  for (int i = 0; i < row.n; ++i, in += 4, out += 4) {
    const float alpha = in[3];
    // The input is copied first, so both early exits below leave the pixel bit for bit as it was.
    out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = alpha;
    // Written as a negation so that NaN is skipped along with zero and negative alpha, none of
    // which can be divided out.
    if (!(alpha > 0)) continue;
    const float inv = 1.0f / alpha;
    const float r = in[0] * inv, g = in[1] * inv, b = in[2] * inv;
    const float h = rgb2hsv(r, g, b).x;
    // Finds the last centre not above the hue; 7 stands when the hue is at or past magenta. Hue
    // 0.2 is first below green's 0.333, so lo = 2, and t = smoothstep(0.167, 0.333, 0.2) = 0.104
    // mixes about 90 % yellow with 10 % green.
    int lo = 7;
    for (int k = 1; k < 8; ++k)
      if (h < c[k]) {
        lo = k - 1;
        break;
      }
    // The hue circle closes here: past magenta the upper neighbour is red again, placed at 1.0
    // instead of 0.
    const float h0 = c[lo], h1 = lo == 7 ? 1.0f : c[lo + 1];
    const Vec3 s0 = band(lo), s1 = band(lo == 7 ? 0 : lo + 1);
    const float t = smoothstep(h0, h1, h);
    const Vec3 shift{mix(s0.x, s1.x, t), mix(s0.y, s1.y, t), mix(s0.z, s1.z, t)};
    Vec3 lab = linToOklab(r, g, b);
    const float chroma = std::sqrt(lab.y * lab.y + lab.z * lab.z);
    // The hue of a nearly grey pixel is mostly noise, so edits fade in with chroma, lightness
    // last. At chroma 0.045 wL is 0.5, and a lightness factor of 1.4 acts as 1.2.
    const float wL = smoothstep(0.02f, 0.07f, chroma);
    const float wS = smoothstep(0.005f, 0.025f, chroma);
    const float wH = smoothstep(0.0f, 0.01f, chroma);
    const float deltaHue = shift.x * wH;
    const float satMul = mix(1.0f, shift.y, wS);
    const float lightMul = mix(1.0f, shift.z, wL);
    // A negligible edit keeps the copied input, because a round trip through OKLab would change
    // its last bits.
    if (std::fabs(deltaHue) < 0.0001f && std::fabs(satMul - 1.0f) < 0.0001f &&
        std::fabs(lightMul - 1.0f) < 0.0001f)
      continue;
    // The shift is in turns, so 0.25 adds a quarter circle. The sum needs no wrapping, since only
    // its sine and cosine are used.
    const float angle = std::atan2(lab.z, lab.y) + deltaHue * 6.28318530718f;
    const float c2 = chroma * satMul;
    const Vec3 rgb = oklabToLin(lab.x * lightMul, c2 * std::cos(angle), c2 * std::sin(angle));
    // Clamping comes before the multiplication by alpha, so no premultiplied colour exceeds its
    // alpha.
    out[0] = std::clamp(rgb.x, 0.0f, 1.0f) * alpha;
    out[1] = std::clamp(rgb.y, 0.0f, 1.0f) * alpha;
    out[2] = std::clamp(rgb.z, 0.0f, 1.0f) * alpha;
  }
}

std::string shortest(float v) {
  char buf[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same float, with
  // no terminating null, hence the end pointer.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

const std::array<float, 8>& MirvokHSLKernel::bandCentres() {
  static const std::array<float, 8> centres = [] {
    const double hi = 0.901961, lo = 0.270588, mid = 0.584314;
    // The centres must keep rising from 0, as the band searches in the row function and in the
    // source text stop at the first larger one.
    return std::array<float, 8>{hueOf(hi, lo, lo),  hueOf(hi, mid, lo), hueOf(hi, hi, lo),
                                hueOf(lo, hi, lo),  hueOf(lo, hi, hi),  hueOf(lo, lo, hi),
                                hueOf(mid, lo, hi), hueOf(hi, lo, hi)};
  }();
  return centres;
}

std::string MirvokHSLKernel::source() {
  // The order must match bandCentres, since names and centres are paired by index.
  static const char* names[8] = {"RED",  "ORANGE", "YELLOW", "GREEN",
                                 "AQUA", "BLUE",   "PURPLE", "MAGENTA"};
  std::string s;
  for (int i = 0; i < 8; ++i)
    s += std::string("#define ") + names[i] + " " + shortest(bandCentres()[i]) + "\n";
  s += "#define TWO_PI 6.28318530718\n";
  s += R"(vec3 rgb2hsv(vec3 c) {
  vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
  vec4 p = mix(vec4(c.bg, K.wz), vec4(c.gb, K.xy), step(c.b, c.g));
  vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
  float d = q.x - min(q.w, q.y);
  float e = 1.0e-10;
  return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}
float cbrtSigned(float x) { return sign(x) * pow(abs(x), 1.0 / 3.0); }
vec3 linToOklab(vec3 c) {
  float l = cbrtSigned(0.4122214708 * c.r + 0.5363325363 * c.g + 0.0514459929 * c.b);
  float m = cbrtSigned(0.2119034982 * c.r + 0.6806995451 * c.g + 0.1073969566 * c.b);
  float s = cbrtSigned(0.0883024619 * c.r + 0.2817188376 * c.g + 0.6299787005 * c.b);
  return vec3(0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
              1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
              0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s);
}
vec3 oklabToLin(vec3 lab) {
  float l = lab.x + 0.3963377774 * lab.y + 0.2158037573 * lab.z;
  float m = lab.x - 0.1055613458 * lab.y - 0.0638541728 * lab.z;
  float s = lab.x - 0.0894841775 * lab.y - 1.2914855480 * lab.z;
  l = l * l * l; m = m * m * m; s = s * s * s;
  return vec3(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
              -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
              -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s);
}
vec3 tentShift(float h, float h0, float h1, vec3 s0, vec3 s1) {
  return mix(s0, s1, smoothstep(h0, h1, h));
}
kernel vec4 mirvokHSL(__sample px, vec3 redShift, vec3 orangeShift, vec3 yellowShift,
                      vec3 greenShift, vec3 aquaShift, vec3 blueShift, vec3 purpleShift,
                      vec3 magentaShift) {
  float h = rgb2hsv(px.rgb).x;
  vec3 shift;
  if (h < ORANGE) shift = tentShift(h, RED, ORANGE, redShift, orangeShift);
  else if (h < YELLOW) shift = tentShift(h, ORANGE, YELLOW, orangeShift, yellowShift);
  else if (h < GREEN) shift = tentShift(h, YELLOW, GREEN, yellowShift, greenShift);
  else if (h < AQUA) shift = tentShift(h, GREEN, AQUA, greenShift, aquaShift);
  else if (h < BLUE) shift = tentShift(h, AQUA, BLUE, aquaShift, blueShift);
  else if (h < PURPLE) shift = tentShift(h, BLUE, PURPLE, blueShift, purpleShift);
  else if (h < MAGENTA) shift = tentShift(h, PURPLE, MAGENTA, purpleShift, magentaShift);
  else shift = tentShift(h, MAGENTA, 1.0, magentaShift, redShift);
  vec3 lab = linToOklab(px.rgb);
  float c = length(lab.yz);
  float angle = atan(lab.z, lab.y);
  float deltaHue = shift.x * smoothstep(0.0, 0.01, c);
  float satMul = mix(1.0, shift.y, smoothstep(0.005, 0.025, c));
  float lightMul = mix(1.0, shift.z, smoothstep(0.02, 0.07, c));
  if (abs(deltaHue) < 0.0001 && abs(satMul - 1.0) < 0.0001 && abs(lightMul - 1.0) < 0.0001)
    return px;
  angle += deltaHue * TWO_PI;
  c *= satMul;
  vec3 rgb = oklabToLin(vec3(lab.x * lightMul, c * cos(angle), c * sin(angle)));
  return vec4(clamp(rgb, 0.0, 1.0), px.a);
}
)";
  return s;
}

MirvokHSLKernel::MirvokHSLKernel() {
  using T = ci::KernelArgType;
  // The signature, one image and eight vectors, must follow the parameter list of the kernel in
  // source().
  ci::KernelRegistry::registerColorKernel(
      "mirvokHSL",
      {T::Image, T::Vec3, T::Vec3, T::Vec3, T::Vec3, T::Vec3, T::Vec3, T::Vec3, T::Vec3},
      mirvokHSL);
  kernel_ = ci::ColorKernel::make(source());
  // A failed compile is only logged; kernel_ stays null and callers have to check it.
  if (!kernel_) fnd::print("MirvokHSLKernel: kunde inte kompilera CIColorKernel-shadern");
}

const MirvokHSLKernel& MirvokHSLKernel::shared() {
  // A function-local static is initialised once even when several threads arrive together, so
  // registration is not repeated.
  static const MirvokHSLKernel holder;
  return holder;
}

}  // namespace mirvok
