/*
 * Converts float RGBA pixels between colour spaces, with linear sRGB as the common middle step,
 * and reads and writes ICC profiles. A space is either described by model, primaries and transfer
 * curve, which the arithmetic here handles, or it wraps ICC bytes, with a pair of lcms2 transforms
 * for RGB and gray profiles. ColorConverter runs the source's toLinearSRGB and then the target's
 * fromLinearSRGB in place, and skips both when the encodings already agree. The named spaces and
 * the primaries matrices are built on first use and shared for the life of the process.
 */
#include "platform/graphics/ColorSpace.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>

namespace cg {

namespace {

using Mat3 = std::array<double, 9>;

// Matrices are row-major and act on column vectors, so the product applies b first and then a. The
// result starts at zero because the loop accumulates into it.
Mat3 multiply(const Mat3& a, const Mat3& b) {
  Mat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
  return r;
}

// Divides the adjugate by the determinant. The matrix must be invertible, which holds for
// primaries that do not lie on one line.
Mat3 invert(const Mat3& m) {
  const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7],
               i = m[8];
  const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  return {(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det,
          (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det,
          (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det};
}

// RGB → XYZ for chromaticities with a D65 white.
Mat3 rgbToXYZ(double rx, double ry, double gx, double gy, double bx, double by) {
  const double wx = 0.3127, wy = 0.3290;
  // Each column is the XYZ of one primary at luminance 1: X = x / y, Y = 1, Z = (1 - x - y) / y.
  const Mat3 p{rx / ry,           gx / gy, bx / by, 1, 1, 1, (1 - rx - ry) / ry, (1 - gx - gy) / gy,
               (1 - bx - by) / by};
  const Mat3 pi = invert(p);
  const double W[3] = {wx / wy, 1, (1 - wx - wy) / wy};
  double s[3];
  // Solves for the luminance of each primary so that RGB (1, 1, 1) lands exactly on the white
  // point. For sRGB the three scales come to about 0.2126, 0.7152 and 0.0722.
  for (int r = 0; r < 3; ++r) s[r] = pi[r * 3] * W[0] + pi[r * 3 + 1] * W[1] + pi[r * 3 + 2] * W[2];
  Mat3 m = p;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r * 3 + c] *= s[c];
  return m;
}

struct PrimaryData {
  double rx, ry, gx, gy, bx, by;
};
// Indexed by the integer value of ColorSpace::Primaries, so the order here must match that enum.
constexpr PrimaryData kPrimaries[] = {
    {0.64, 0.33, 0.30, 0.60, 0.15, 0.06},        // sRGB
    {0.680, 0.320, 0.265, 0.690, 0.150, 0.060},  // Display P3
    {0.708, 0.292, 0.170, 0.797, 0.131, 0.046},  // BT.2020
};

// Linear-light matrices between each set of primaries and sRGB, under the same index as
// kPrimaries. They are computed in double and narrowed to float at the end.
struct Matrices {
  std::array<float, 9> toSRGB[3], fromSRGB[3];
  Matrices() {
    const auto& s = kPrimaries[0];
    const Mat3 srgb = rgbToXYZ(s.rx, s.ry, s.gx, s.gy, s.bx, s.by);
    const Mat3 srgbInv = invert(srgb);
    for (int p = 0; p < 3; ++p) {
      const auto& q = kPrimaries[p];
      const Mat3 m = rgbToXYZ(q.rx, q.ry, q.gx, q.gy, q.bx, q.by);
      // Goes from linear RGB to XYZ and on to linear sRGB. All the sets share the D65 white, so no
      // chromatic adaptation is needed between the two steps.
      const Mat3 to = multiply(srgbInv, m), from = invert(to);
      for (int i = 0; i < 9; ++i) toSRGB[p][i] = float(to[i]), fromSRGB[p][i] = float(from[i]);
    }
  }
};
const Matrices& matrices() {
  static const Matrices m;
  return m;
}

// Works on the magnitude and restores the sign, so the negative values of extended spaces mirror
// the positive ones. For example, 0.5 gives about 0.214 and -0.5 gives about -0.214.
float srgbDecode(float v) {
  const float a = std::abs(v);
  const float r = a <= 0.04045f ? a / 12.92f : std::pow((a + 0.055f) / 1.055f, 2.4f);
  return std::copysign(r, v);
}
// The inverse of srgbDecode. The thresholds correspond: 0.0031308 * 12.92 is about 0.04045.
float srgbEncode(float v) {
  const float a = std::abs(v);
  const float r = a <= 0.0031308f ? a * 12.92f : 1.055f * std::pow(a, 1 / 2.4f) - 0.055f;
  return std::copysign(r, v);
}

// PQ and HLG map to linear light with the 203-nit reference white at 1.0.
constexpr float kPQScale = 10000.0f / 203.0f;
// Code value 1.0 decodes to 10000 / 203, about 49.3. Negative input counts as 0, because pow of a
// negative base would give NaN. For inputs from 0 to 1 the denominator stays at about 0.164 or
// more.
float pqDecode(float v) {
  const float m1 = 2610.f / 16384, m2 = 2523.f / 4096 * 128, c1 = 3424.f / 4096,
              c2 = 2413.f / 4096 * 32, c3 = 2392.f / 4096 * 32;
  const float e = std::pow(std::max(v, 0.f), 1 / m2);
  return std::pow(std::max(e - c1, 0.f) / (c2 - c3 * e), 1 / m1) * kPQScale;
}
// Undoes kPQScale before applying the curve, so linear 1.0 enters as 203 / 10000 and encodes to
// about 0.58.
float pqEncode(float v) {
  const float m1 = 2610.f / 16384, m2 = 2523.f / 4096 * 128, c1 = 3424.f / 4096,
              c2 = 2413.f / 4096 * 32, c3 = 2392.f / 4096 * 32;
  const float y = std::pow(std::max(v / kPQScale, 0.f), m1);
  return std::pow((c1 + c2 * y) / (1 + c3 * y), m2);
}
constexpr float kHlgA = 0.17883277f, kHlgB = 0.28466892f, kHlgC = 0.55991073f;
// The two branches meet at 0.5, where both give 1/12; hlgEncode switches at that same 1/12.
float hlgDecode(float v) {
  v = std::max(v, 0.f);
  return v <= 0.5f ? v * v / 3 : (std::exp((v - kHlgC) / kHlgA) + kHlgB) / 12;
}
float hlgEncode(float v) {
  v = std::max(v, 0.f);
  return v <= 1.f / 12 ? std::sqrt(3 * v) : kHlgA * std::log(12 * v - kHlgB) + kHlgC;
}

// Gamma 2.2 keeps the sign the way sRGB does, and linear values pass through. The return after the
// switch covers a value outside the enumerators.
float decode(ColorSpace::Transfer t, float v) {
  switch (t) {
    case ColorSpace::Transfer::SRGB:
      return srgbDecode(v);
    case ColorSpace::Transfer::Linear:
      return v;
    case ColorSpace::Transfer::Gamma22:
      return std::copysign(std::pow(std::abs(v), 2.2f), v);
    case ColorSpace::Transfer::PQ:
      return pqDecode(v);
    case ColorSpace::Transfer::HLG:
      return hlgDecode(v);
  }
  return v;
}
float encode(ColorSpace::Transfer t, float v) {
  switch (t) {
    case ColorSpace::Transfer::SRGB:
      return srgbEncode(v);
    case ColorSpace::Transfer::Linear:
      return v;
    case ColorSpace::Transfer::Gamma22:
      return std::copysign(std::pow(std::abs(v), 1 / 2.2f), v);
    case ColorSpace::Transfer::PQ:
      return pqEncode(v);
    case ColorSpace::Transfer::HLG:
      return hlgEncode(v);
  }
  return v;
}

// lcms2 handles are untyped pointers, so a unique_ptr to void with its own deleter closes them on
// every return path.
struct ProfileDeleter {
  void operator()(void* p) const { cmsCloseProfile(p); }
};
using Profile = std::unique_ptr<void, ProfileDeleter>;
struct TransformDeleter {
  void operator()(void* t) const { cmsDeleteTransform(t); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

// A null handler puts back lcms2's default, which discards messages. call_once covers several
// threads arriving here first together.
void silenceLcms() {
  static std::once_flag once;
  std::call_once(once, [] { cmsSetLogErrorHandler(nullptr); });
}

Profile linearSRGBProfile() {
  const cmsCIExyY white{0.3127, 0.3290, 1.0};
  const auto& s = kPrimaries[0];
  const cmsCIExyYTRIPLE prim{{s.rx, s.ry, 1}, {s.gx, s.gy, 1}, {s.bx, s.by, 1}};
  cmsToneCurve* lin = cmsBuildGamma(nullptr, 1.0);
  // One curve serves all three channels. The profile keeps its own copy, so the curve is freed
  // once, right after creation.
  cmsToneCurve* curves[3] = {lin, lin, lin};
  Profile p(cmsCreateRGBProfile(&white, &prim, curves));
  cmsFreeToneCurve(lin);
  return p;
}

// Writing the tag copies the text object, which is why it can be freed here.
void setDescription(cmsHPROFILE p, const std::string& text) {
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", text.c_str());
  cmsWriteTag(p, cmsSigProfileDescriptionTag, mlu);
  cmsMLUfree(mlu);
}

std::vector<uint8_t> saveProfile(cmsHPROFILE p) {
  cmsUInt32Number size = 0;
  // The first call has no buffer and only asks for the size. At least 128 bytes, the length of an
  // ICC header, are required because the date below is patched inside that header.
  if (!cmsSaveProfileToMem(p, nullptr, &size) || size < 128) return {};
  std::vector<uint8_t> out(size);
  if (!cmsSaveProfileToMem(p, out.data(), &size)) return {};
  // Fixed creation date (2001-01-01), so encoded files are byte-identical across runs.
  const uint8_t date[12] = {0x07, 0xD1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
  // The header keeps the date at bytes 24 to 35 as six big-endian 16-bit numbers, beginning with
  // the year: 0x07D1 is 2001.
  std::memcpy(out.data() + 24, date, sizeof date);
  return out;
}

}  // namespace

// Keeps the original profile bytes for iccData and comparison. The transforms stay empty for CMYK,
// Lab and unknown models, and conversion then leaves the pixels as they are.
struct ColorSpace::Icc {
  std::vector<uint8_t> bytes;
  Transform toLinear, fromLinear;
  bool gray = false;
};

ColorSpace::ColorSpace(Model m, Primaries p, Transfer t, bool extended, std::string name)
    : model_(m), primaries_(p), transfer_(t), extended_(extended), name_(std::move(name)) {}

// Primaries and transfer are not taken from the profile. Methods must test icc_ before they rely
// on either.
ColorSpace::ColorSpace(std::shared_ptr<const Icc> icc, Model m, std::string name)
    : model_(m), name_(std::move(name)), icc_(std::move(icc)) {}

ColorSpace::~ColorSpace() = default;

namespace {
ColorSpaceRef named(ColorSpace::Model m, ColorSpace::Primaries p, ColorSpace::Transfer t, bool ext,
                    const char* name) {
  return std::make_shared<ColorSpace>(m, p, t, ext, name);
}
}  // namespace

// The named spaces are never destroyed: work still running while the process exits uses them.
ColorSpaceRef ColorSpace::sRGB() {
  static const auto* s = new ColorSpaceRef(
      named(Model::RGB, Primaries::SRGB, Transfer::SRGB, false, "kCGColorSpaceSRGB"));
  return *s;
}
ColorSpaceRef ColorSpace::linearSRGB() {
  static const auto* s = new ColorSpaceRef(
      named(Model::RGB, Primaries::SRGB, Transfer::Linear, false, "kCGColorSpaceLinearSRGB"));
  return *s;
}
ColorSpaceRef ColorSpace::extendedSRGB() {
  // Same curve and primaries as sRGB; the extended flag turns off the clamp in fromLinearSRGB.
  static const auto* s = new ColorSpaceRef(
      named(Model::RGB, Primaries::SRGB, Transfer::SRGB, true, "kCGColorSpaceExtendedSRGB"));
  return *s;
}
ColorSpaceRef ColorSpace::extendedLinearSRGB() {
  static const auto* s = new ColorSpaceRef(named(Model::RGB, Primaries::SRGB, Transfer::Linear,
                                                 true, "kCGColorSpaceExtendedLinearSRGB"));
  return *s;
}
ColorSpaceRef ColorSpace::displayP3() {
  static const auto* s = new ColorSpaceRef(
      named(Model::RGB, Primaries::DisplayP3, Transfer::SRGB, false, "kCGColorSpaceDisplayP3"));
  return *s;
}
ColorSpaceRef ColorSpace::deviceRGB() {
  // Differs from sRGB in name alone, so == tells the two apart while encodesLike lets a converter
  // skip the work.
  static const auto* s = new ColorSpaceRef(
      named(Model::RGB, Primaries::SRGB, Transfer::SRGB, false, "kCGColorSpaceDeviceRGB"));
  return *s;
}
ColorSpaceRef ColorSpace::genericGrayGamma22() {
  static const auto* s =
      new ColorSpaceRef(named(Model::Monochrome, Primaries::SRGB, Transfer::Gamma22, false,
                              "kCGColorSpaceGenericGrayGamma2_2"));
  return *s;
}
ColorSpaceRef ColorSpace::deviceGray() {
  static const auto* s = new ColorSpaceRef(named(
      Model::Monochrome, Primaries::SRGB, Transfer::Gamma22, false, "kCGColorSpaceDeviceGray"));
  return *s;
}
ColorSpaceRef ColorSpace::itur2100PQ() {
  static const auto* s = new ColorSpaceRef(
      named(Model::RGB, Primaries::BT2020, Transfer::PQ, false, "kCGColorSpaceITUR_2100_PQ"));
  return *s;
}
ColorSpaceRef ColorSpace::itur2100HLG() {
  static const auto* s = new ColorSpaceRef(
      named(Model::RGB, Primaries::BT2020, Transfer::HLG, false, "kCGColorSpaceITUR_2100_HLG"));
  return *s;
}

// Compares names exactly and creates each space on the way to the match. An unknown name gives
// null.
ColorSpaceRef ColorSpace::withName(const std::string& name) {
  for (auto fn : {sRGB, linearSRGB, extendedSRGB, extendedLinearSRGB, displayP3, deviceRGB,
                  genericGrayGamma22, deviceGray, itur2100PQ, itur2100HLG}) {
    ColorSpaceRef s = fn();
    if (s->name() == name) return s;
  }
  return nullptr;
}

ColorSpaceRef ColorSpace::withICCData(const uint8_t* data, size_t size) {
  silenceLcms();
  // A profile cannot be shorter than its 128-byte header. The upper limit of 64 MiB also keeps the
  // size within lcms2's 32-bit count.
  if (!data || size < 128 || size > (64u << 20)) return nullptr;
  Profile p(cmsOpenProfileFromMem(data, cmsUInt32Number(size)));
  if (!p) return nullptr;
  char desc[256] = {};
  cmsGetProfileInfoASCII(p.get(), cmsInfoDescription, "en", "US", desc, sizeof desc);
  const std::string description = desc;
  // The header's colour-space field (big-endian at byte 16) may hold any value; held in lcms2's
  // enum type, one outside its range is undefined, so it is read as a plain number.
  const uint32_t sig = uint32_t(data[16]) << 24 | uint32_t(data[17]) << 16 |
                       uint32_t(data[18]) << 8 | uint32_t(data[19]);
  Model model = Model::Unknown;
  if (sig == uint32_t(cmsSigRgbData))
    model = Model::RGB;
  else if (sig == uint32_t(cmsSigGrayData))
    model = Model::Monochrome;
  else if (sig == uint32_t(cmsSigCmykData))
    model = Model::CMYK;
  else if (sig == uint32_t(cmsSigLabData))
    model = Model::Lab;

  if (model == Model::RGB) {
    // Well-known profiles answer the named space, so queries and re-encoding see it.
    if (description.find("Display P3") != std::string::npos) return displayP3();
    // This tests for a prefix, so "sRGB IEC61966-2.1" matches, while the "Linear sRGB
    // IEC61966-2.1" that iccData writes for linear sRGB does not and keeps its own transforms.
    if (description.rfind("sRGB", 0) == 0) return sRGB();
  }
  auto icc = std::make_shared<Icc>();
  icc->bytes.assign(data, data + size);
  if (model == Model::RGB || model == Model::Monochrome) {
    Profile lin = linearSRGBProfile();
    const bool gray = model == Model::Monochrome;
    // Gray is read as one float followed by three extra ones, so a pixel keeps the 16 bytes of
    // RGBA and the transforms can run in place.
    const cmsUInt32Number fmtIn =
        gray ? (FLOAT_SH(1) | COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | EXTRA_SH(3) | BYTES_SH(4))
             : TYPE_RGBA_FLT;
    // Without NOCACHE, lcms2 keeps the last pixel inside the transform and updates it during use,
    // so threads sharing one space would race on it.
    const cmsUInt32Number flags = cmsFLAGS_NOCACHE | cmsFLAGS_COPY_ALPHA;
    icc->gray = gray;
    icc->toLinear.reset(
        cmsCreateTransform(p.get(), fmtIn, lin.get(), TYPE_RGBA_FLT, INTENT_PERCEPTUAL, flags));
    icc->fromLinear.reset(
        cmsCreateTransform(lin.get(), TYPE_RGBA_FLT, p.get(), fmtIn, INTENT_PERCEPTUAL, flags));
    // Both directions must exist, so a profile that lcms2 can use only one way is refused.
    if (!icc->toLinear || !icc->fromLinear) return nullptr;
  }
  return std::make_shared<ColorSpace>(std::move(icc), model, description);
}

// Lab and unknown models fall under the default and report 3, as RGB does.
size_t ColorSpace::numberOfComponents() const {
  switch (model_) {
    case Model::Monochrome:
      return 1;
    case Model::CMYK:
      return 4;
    default:
      return 3;
  }
}

// Profile-based spaces answer false, since their transfer_ says nothing about the profile's curve.
bool ColorSpace::usesITUR2100TransferFunction() const {
  return !icc_ && (transfer_ == Transfer::PQ || transfer_ == Transfer::HLG);
}

// Returns a wrapped profile's bytes unchanged and builds a profile for the other spaces. The
// extended flag is not written, so extended sRGB read back through withICCData becomes plain sRGB.
std::vector<uint8_t> ColorSpace::iccData() const {
  if (icc_) return icc_->bytes;
  silenceLcms();
  const cmsCIExyY white{0.3127, 0.3290, 1.0};
  cmsToneCurve* curve = nullptr;
  switch (transfer_) {
    case Transfer::SRGB: {
      // The order is g, a, b, c, d for (a * x + b)^g from d upwards and c * x below it, which is
      // the curve of srgbDecode.
      const cmsFloat64Number params[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
      curve = cmsBuildParametricToneCurve(nullptr, 4, params);
      break;
    }
    case Transfer::Linear:
      curve = cmsBuildGamma(nullptr, 1.0);
      break;
    case Transfer::Gamma22:
      curve = cmsBuildGamma(nullptr, 2.2);
      break;
    case Transfer::PQ:
    case Transfer::HLG: {
      // PQ and HLG are sampled at 1024 evenly spaced codes from 0 to 1. A profile curve ends at 1,
      // so PQ is divided by kPQScale again, and min trims any rounding above it.
      std::vector<float> t(1024);
      for (size_t i = 0; i < t.size(); ++i) {
        const float v = decode(transfer_, float(i) / float(t.size() - 1));
        t[i] = std::min(transfer_ == Transfer::PQ ? v / kPQScale : v, 1.f);
      }
      curve = cmsBuildTabulatedToneCurveFloat(nullptr, cmsUInt32Number(t.size()), t.data());
      break;
    }
  }
  Profile p;
  if (model_ == Model::Monochrome) {
    p.reset(cmsCreateGrayProfile(&white, curve));
  } else {
    const auto& q = kPrimaries[int(primaries_)];
    const cmsCIExyYTRIPLE prim{{q.rx, q.ry, 1}, {q.gx, q.gy, 1}, {q.bx, q.by, 1}};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    p.reset(cmsCreateRGBProfile(&white, &prim, curves));
  }
  cmsFreeToneCurve(curve);
  if (!p) return {};
  static const char* const kDescriptions[] = {"sRGB IEC61966-2.1", "Display P3", "ITU-R BT.2020"};
  // withICCData recognises these descriptions: a profile written for sRGB or Display P3 comes back
  // as the named space, so changing the text would break that round trip.
  std::string desc =
      model_ == Model::Monochrome ? "Generic Gray Gamma 2.2" : kDescriptions[int(primaries_)];
  if (transfer_ == Transfer::Linear && model_ == Model::RGB) desc = "Linear " + desc;
  if (transfer_ == Transfer::PQ) desc = "ITU-R BT.2100 PQ";
  if (transfer_ == Transfer::HLG) desc = "ITU-R BT.2100 HLG";
  setDescription(p.get(), desc);
  return saveProfile(p.get());
}

// Converts n pixels of four floats in place and leaves alpha alone outside the lcms2 path.
void ColorSpace::toLinearSRGB(float* px, size_t n) const {
  if (icc_) {
    if (icc_->toLinear) cmsDoTransform(icc_->toLinear.get(), px, px, cmsUInt32Number(n));
    return;
  }
  if (model_ == Model::Monochrome) {
    // A monochrome pixel carries its value in the first float; it is decoded once and spread over
    // red, green and blue.
    for (size_t i = 0; i < n; ++i, px += 4) px[0] = px[1] = px[2] = decode(transfer_, px[0]);
    return;
  }
  // The curve must come off before the matrix, because mixing primaries is only correct in linear
  // light.
  for (size_t i = 0; i < n * 4; i += 4)
    for (int c = 0; c < 3; ++c) px[i + c] = decode(transfer_, px[i + c]);
  if (primaries_ == Primaries::SRGB) return;
  const auto& m = matrices().toSRGB[int(primaries_)];
  for (size_t i = 0; i < n; ++i, px += 4) {
    const float r = px[0], g = px[1], b = px[2];
    px[0] = m[0] * r + m[1] * g + m[2] * b;
    px[1] = m[3] * r + m[4] * g + m[5] * b;
    px[2] = m[6] * r + m[7] * g + m[8] * b;
  }
}

// Runs the steps of toLinearSRGB backwards: matrix first, then the clamp, then the curve.
void ColorSpace::fromLinearSRGB(float* px, size_t n) const {
  if (icc_) {
    if (icc_->fromLinear) cmsDoTransform(icc_->fromLinear.get(), px, px, cmsUInt32Number(n));
    // The gray transform writes the first float only, so it is copied to green and blue to keep
    // the pixel neutral.
    if (icc_->gray)
      for (size_t i = 0; i < n; ++i) px[i * 4 + 1] = px[i * 4 + 2] = px[i * 4];
    return;
  }
  if (model_ == Model::Monochrome) {
    for (size_t i = 0; i < n; ++i, px += 4) {
      // The weights are the luminances of the sRGB primaries and add up to 1, so a neutral pixel
      // keeps its value.
      const float y = 0.2126f * px[0] + 0.7152f * px[1] + 0.0722f * px[2];
      px[0] = px[1] = px[2] = encode(transfer_, y);
    }
    return;
  }
  if (primaries_ != Primaries::SRGB) {
    const auto& m = matrices().fromSRGB[int(primaries_)];
    // A second pointer walks the pixels here, because the encoding loop below needs px still at
    // the start.
    float* q = px;
    for (size_t i = 0; i < n; ++i, q += 4) {
      const float r = q[0], g = q[1], b = q[2];
      q[0] = m[0] * r + m[1] * g + m[2] * b;
      q[1] = m[3] * r + m[4] * g + m[5] * b;
      q[2] = m[6] * r + m[7] * g + m[8] * b;
    }
  }
  for (size_t i = 0; i < n * 4; i += 4)
    for (int c = 0; c < 3; ++c) {
      float v = px[i + c];
      // Pure Display P3 red is about (1.22, -0.04, -0.02) in linear sRGB. Plain sRGB clamps it to
      // (1, 0, 0) and extended sRGB keeps it. PQ and HLG skip the clamp as well, which leaves PQ
      // its values above reference white.
      if (!extended_ && transfer_ != Transfer::PQ && transfer_ != Transfer::HLG)
        v = std::clamp(v, 0.f, 1.f);
      px[i + c] = encode(transfer_, v);
    }
}

// Two profiles are equal when their bytes are identical, and a profile never equals a named space.
// Named spaces compare by name.
bool ColorSpace::operator==(const ColorSpace& o) const {
  if (icc_ || o.icc_) return icc_ && o.icc_ && icc_->bytes == o.icc_->bytes;
  return name_ == o.name_;
}

// Not symmetric: sRGB encodes like extended sRGB, but extended sRGB does not encode like sRGB.
bool ColorSpace::encodesLike(const ColorSpace& o) const {
  if (icc_ || o.icc_) return *this == o;
  // Values in range read the same in the extended space; the other way needs clamping.
  return model_ == o.model_ && primaries_ == o.primaries_ && transfer_ == o.transfer_ &&
         (extended_ == o.extended_ || !extended_);
}

ColorConverter::ColorConverter(ColorSpaceRef from, ColorSpaceRef to)
    : from_(std::move(from)), to_(std::move(to)) {
  // A missing space on either side makes the converter do nothing, so convert can dereference both
  // pointers once it is past the identity check.
  identity_ = !from_ || !to_ || from_->encodesLike(*to_);
}

void ColorConverter::convert(float* rgba, size_t count) const {
  if (identity_) return;
  from_->toLinearSRGB(rgba, count);
  to_->fromLinearSRGB(rgba, count);
}

}  // namespace cg
