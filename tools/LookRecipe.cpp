/*
 * Loads colour looks from JSON and evaluates them one colour at a time. Loading fills a recipe
 * from optional keys and builds its tone curves, whose slopes are worked out once in the
 * constructor so that evaluation is only a segment search and a cubic. Applying a recipe takes the
 * colour to linear light, scales and mixes it, encodes it again and shapes the encoded values. The
 * stages do not commute, so reordering them changes every look that uses more than one.
 */
#include "tools/LookRecipe.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/foundation/Error.h"

namespace tools {
namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The sRGB decoding curve. Input is clamped first, so pow never sees a negative base.
float toLinear(float v) {
  v = clamp01(v);
  return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

float toEncoded(float v) {
  v = clamp01(v);
  return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
}

float luma(const Rgb& c) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; }

// The fully saturated colour of a hue. The double fmod wraps negative angles too: -30 becomes 330,
// so h is 5.5, x is 0.5 and the result is {1, 0, 0.5}.
Rgb hueColor(float degrees) {
  float h = std::fmod(std::fmod(degrees, 360.0f) + 360.0f, 360.0f) / 60.0f;
  float x = 1 - std::fabs(std::fmod(h, 2.0f) - 1);
  switch (int(h)) {
    case 0:
      return {1, x, 0};
    case 1:
      return {x, 1, 0};
    case 2:
      return {0, 1, x};
    case 3:
      return {0, x, 1};
    case 4:
      return {x, 0, 1};
    default:
      return {1, 0, x};
  }
}

// Smooth contrast about 0.5 that keeps 0 and 1 in place.
float contrastCurve(float x, float amount) {
  if (amount == 0) return x;
  float k = 1 + 4 * std::fabs(amount);
  auto sig = [k](float v) { return 1 / (1 + std::exp(-k * (v - 0.5f))); };
  // A raw sigmoid does not reach 0 or 1 at the ends of the range, so it is rescaled to do so.
  // Positive amounts blend towards this S-curve, fully from 0.5 on, while k keeps steepening it;
  // negative amounts move away from it and flatten the midtones.
  float s = (sig(x) - sig(0)) / (sig(1) - sig(0));
  return amount > 0 ? x + (s - x) * std::min(1.0f, amount * 2)
                    : x + (x - s) * std::min(1.0f, -amount);
}

// An absent key gives the empty curve, which acts as identity; a key that is present must hold at
// least two points.
ToneCurve curveFrom(const nlohmann::json& j, const char* key) {
  if (!j.contains(key)) return {};
  std::vector<std::array<float, 2>> pts;
  for (const auto& p : j.at(key)) pts.push_back({p.at(0).get<float>(), p.at(1).get<float>()});
  return ToneCurve(std::move(pts));
}

Rgb rgbFrom(const nlohmann::json& j) {
  return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()};
}

}  // namespace

ToneCurve::ToneCurve(std::vector<std::array<float, 2>> points) : points_(std::move(points)) {
  if (points_.size() < 2) throw fnd::Error("tone curve: needs at least two points");
  for (size_t i = 1; i < points_.size(); ++i) {
    // Written as a negated comparison so that a NaN x is rejected as well. Strict ascent also
    // keeps the divisions by segment width below from dividing by zero.
    if (!(points_[i][0] > points_[i - 1][0])) throw fnd::Error("tone curve: x must ascend");
  }
  // Monotone cubic (Fritsch-Carlson) tangents.
  size_t n = points_.size();
  std::vector<float> d(n - 1);
  for (size_t i = 0; i + 1 < n; ++i) {
    d[i] = (points_[i + 1][1] - points_[i][1]) / (points_[i + 1][0] - points_[i][0]);
  }
  slopes_.assign(n, 0);
  slopes_[0] = d[0];
  slopes_[n - 1] = d[n - 2];
  // Where neighbouring segments change direction or one is flat, the tangent is zero, so the curve
  // does not overshoot the point.
  for (size_t i = 1; i + 1 < n; ++i) slopes_[i] = d[i - 1] * d[i] <= 0 ? 0 : (d[i - 1] + d[i]) / 2;
  for (size_t i = 0; i + 1 < n; ++i) {
    if (d[i] == 0) {
      slopes_[i] = slopes_[i + 1] = 0;
      continue;
    }
    // Tangents too steep for their segment would make the cubic turn back, so the pair is scaled
    // into a circle of radius 3. With d = 0.1 and slopes 0.55 and 0.1, a = 5.5, b = 1 and s =
    // 31.25, giving slopes of about 0.295 and 0.054. Scaling only shrinks a slope, so the segment
    // handled before stays within its limit.
    float a = slopes_[i] / d[i], b = slopes_[i + 1] / d[i];
    float s = a * a + b * b;
    if (s > 9) {
      float t = 3 / std::sqrt(s);
      slopes_[i] = t * a * d[i];
      slopes_[i + 1] = t * b * d[i];
    }
  }
}

float ToneCurve::operator()(float x) const {
  if (points_.empty()) return x;
  if (x <= points_.front()[0]) return points_.front()[1];
  if (x >= points_.back()[0]) return points_.back()[1];
  // The two returns above leave x strictly between the end points, so this search stops at the
  // last point at the latest.
  size_t i = 1;
  while (points_[i][0] < x) ++i;
  const auto& p0 = points_[i - 1];
  const auto& p1 = points_[i];
  float h = p1[0] - p0[0];
  float t = (x - p0[0]) / h;
  float t2 = t * t, t3 = t2 * t;
  // Cubic Hermite form. The slopes are per unit of x, hence the factor h, as t runs from 0 to 1
  // over the segment.
  return (2 * t3 - 3 * t2 + 1) * p0[1] + (t3 - 2 * t2 + t) * h * slopes_[i - 1] +
         (-2 * t3 + 3 * t2) * p1[1] + (t3 - t2) * h * slopes_[i];
}

Rgb LookRecipe::apply(Rgb c) const {
  // Linear light.
  Rgb l{toLinear(c[0]), toLinear(c[1]), toLinear(c[2])};
  if (temperature != 0 || tint != 0) {
    l[0] *= 1 + 0.25f * temperature;
    l[2] *= 1 - 0.25f * temperature;
    l[1] *= 1 - 0.2f * tint;
  }
  if (exposure != 0) {
    float k = std::exp2(exposure);
    for (float& v : l) v *= k;
  }
  // Mixing writes to a copy because each output channel reads all three unmixed inputs; row i of
  // mix makes channel i.
  Rgb m = l;
  for (int i = 0; i < 3; ++i) m[i] = mix[i][0] * l[0] + mix[i][1] * l[1] + mix[i][2] * l[2];
  if (monochrome) {
    float y = monoWeights[0] * m[0] + monoWeights[1] * m[1] + monoWeights[2] * m[2];
    m = {y, y, y};
  }
  // Encoding clamps, so this is where linear values pushed above 1 or below 0 are cut off.
  Rgb e{toEncoded(m[0]), toEncoded(m[1]), toEncoded(m[2])};

  // Encoded values.
  for (float& v : e) v = curve(contrastCurve(v, contrast));
  e = {curveR(e[0]), curveG(e[1]), curveB(e[2])};
  if (saturation != 1 || vibrance != 0) {
    float y = luma(e);
    float mx = std::max({e[0], e[1], e[2]}), mn = std::min({e[0], e[1], e[2]});
    float sat = mx - mn;
    // Vibrance acts most on dull colours and not at all once the channel spread reaches 2/3. With
    // saturation 1, vibrance 0.5 and a spread of 0.2, k is 1 + 0.5 * 0.7 = 1.35.
    float k = saturation * (1 + vibrance * (1 - std::min(1.0f, sat * 1.5f)));
    for (float& v : e) v = y + (v - y) * k;
  }
  if (shadowAmount > 0 || highlightAmount > 0) {
    float y = clamp01(luma(e));
    // A balance within -1...1 keeps the pivot in 0.25...0.75, so neither division below is by
    // zero. At the pivot itself both weights are 0.
    float pivot = 0.5f + 0.25f * splitBalance;
    float ws = shadowAmount * std::pow(clamp01(1 - y / pivot), 1.5f);
    float wh = highlightAmount * std::pow(clamp01((y - pivot) / (1 - pivot)), 1.5f);
    Rgb ts = hueColor(shadowHue), th = hueColor(highlightHue);
    float ys = luma(ts), yh = luma(th);
    // Subtracting each tint's own luma makes the shift sum to zero luma, so toning changes hue but
    // not brightness until the final clamp.
    for (int i = 0; i < 3; ++i) e[i] += 0.5f * (ws * (ts[i] - ys) + wh * (th[i] - yh));
  }
  if (fade != 0 || whites != 1) {
    for (int i = 0; i < 3; ++i) {
      float lo = fade * fadeColor[i];
      // Maps 0 to lo and 1 to whites: with lo 0.1 and whites 0.95, an input of 0.5 gives 0.525.
      e[i] = lo + (whites - lo) * clamp01(e[i]);
    }
  }
  return {clamp01(e[0]), clamp01(e[1]), clamp01(e[2])};
}

LookRecipe LookRecipe::fromJson(const nlohmann::json& j) {
  LookRecipe r;
  r.name = j.at("name").get<std::string>();
  r.temperature = j.value("temperature", 0.0f);
  r.tint = j.value("tint", 0.0f);
  r.exposure = j.value("exposure", 0.0f);
  if (j.contains("mix")) {
    for (int i = 0; i < 3; ++i) r.mix[i] = rgbFrom(j.at("mix").at(i));
  }
  // The key's presence alone turns monochrome on, and its three numbers replace the default
  // weights.
  if (j.contains("mono")) {
    r.monochrome = true;
    r.monoWeights = rgbFrom(j.at("mono"));
  }
  r.contrast = j.value("contrast", 0.0f);
  r.curve = curveFrom(j, "curve");
  r.curveR = curveFrom(j, "curveR");
  r.curveG = curveFrom(j, "curveG");
  r.curveB = curveFrom(j, "curveB");
  r.saturation = j.value("saturation", 1.0f);
  r.vibrance = j.value("vibrance", 0.0f);
  if (j.contains("shadows")) {
    r.shadowHue = j.at("shadows").at(0).get<float>();
    r.shadowAmount = j.at("shadows").at(1).get<float>();
  }
  if (j.contains("highlights")) {
    r.highlightHue = j.at("highlights").at(0).get<float>();
    r.highlightAmount = j.at("highlights").at(1).get<float>();
  }
  r.splitBalance = j.value("balance", 0.0f);
  r.fade = j.value("fade", 0.0f);
  r.whites = j.value("whites", 1.0f);
  if (j.contains("fadeColor")) r.fadeColor = rgbFrom(j.at("fadeColor"));
  return r;
}

std::vector<LookRecipe> loadLookRecipes(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw fnd::Error("look recipes: cannot open " + path);
  nlohmann::json j;
  try {
    // The last two arguments make parse errors throw and let the file contain comments.
    j = nlohmann::json::parse(in, nullptr, true, true);
    std::vector<LookRecipe> out;
    for (const auto& look : j.at("looks")) out.push_back(LookRecipe::fromJson(look));
    return out;
  } catch (const nlohmann::json::exception& e) {
    throw fnd::Error("look recipes: " + path + ": " + e.what());
  }
}

}  // namespace tools
