/*
 * Saves a crop's screen geometry as JSON, reads it back strictly, and works out the pixel size of
 * the picture it cuts. Reading passes each member through small shape-checking helpers that throw
 * with the key's name; decode turns those exceptions, and states with unusable numbers, into an
 * empty result. The size calculation repeats the usability check, because a state can also be
 * filled in directly. The last functions compare geometry within a tolerance.
 */
#include "Model/CropperState.h"

#include <cmath>
#include <initializer_list>
#include <string>

namespace mirvok {
namespace {

using fnd::Json;

// Whole numbers are written without a fraction (390, not 390.0), as the platform's encoder
// writes them; both forms read back.
Json num(double v) {
  // Beyond 2^53 a double no longer holds every whole number, so larger values stay floating point.
  // The finite test comes first because converting NaN or infinity to an integer is undefined.
  if (std::isfinite(v) && std::trunc(v) == v && std::abs(v) <= 9007199254740992.0)
    return Json(int64_t(v));
  return Json(v);
}
Json pair(double a, double b) { return Json::array({num(a), num(b)}); }
Json rectJSON(const cg::Rect& r) {
  return Json::array({pair(r.origin.x, r.origin.y), pair(r.size.width, r.size.height)});
}
Json transformJSON(const cg::AffineTransform& t) {
  return Json::array({num(t.a), num(t.b), num(t.c), num(t.d), num(t.tx), num(t.ty)});
}

// Being noreturn lets integerFrom end with this call instead of a return value.
[[noreturn]] void fail(const std::string& key, const char* what) {
  throw fnd::JSONError("cropper state: \"" + key + "\" " + what);
}

// The reference points into the object, so it must not outlive it. A key holding null counts as
// present here and is turned away by the type check that follows.
const Json& member(const Json& object, const std::string& key) {
  const auto it = object.find(key);
  if (it == object.end()) fail(key, "is missing");
  return *it;
}

double number(const Json& v, const std::string& key) {
  if (!v.is_number()) fail(key, "is not a number");
  return v.get<double>();
}

// An array of exactly `n` numbers.
std::vector<double> numbers(const Json& v, size_t n, const std::string& key) {
  if (!v.is_array() || v.size() != n) fail(key, "has the wrong shape");
  std::vector<double> out;
  for (const Json& e : v) out.push_back(number(e, key));
  return out;
}

cg::Point pointFrom(const Json& v, const std::string& key) {
  const auto p = numbers(v, 2, key);
  return {p[0], p[1]};
}
cg::Size sizeFrom(const Json& v, const std::string& key) {
  const auto p = numbers(v, 2, key);
  return {p[0], p[1]};
}
cg::Rect rectFrom(const Json& v, const std::string& key) {
  // The outer shape is checked before indexing; each half then checks its own two numbers, so a
  // flat [0, 0, 10, 10] is rejected.
  if (!v.is_array() || v.size() != 2) fail(key, "has the wrong shape");
  return cg::Rect(pointFrom(v[0], key), sizeFrom(v[1], key));
}
cg::AffineTransform transformFrom(const Json& v, const std::string& key) {
  const auto t = numbers(v, 6, key);
  return {t[0], t[1], t[2], t[3], t[4], t[5]};
}

int64_t integerFrom(const Json& v, const std::string& key) {
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_number_unsigned()) fail(key, "is out of range");
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // The bound lies just under 2^63, about 9.22e18, which keeps the conversion defined. A value
    // of 3.0 is accepted as 3, while 1.5 falls through to the failure.
    if (std::trunc(d) == d && std::abs(d) < 9.2e18) return int64_t(d);
  }
  fail(key, "is not an integer");
}

bool allFinite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

// Zero or negative sizes still count as usable, so code that divides by a size needs its own
// check. A new numeric field must be added to this list as well as to json and fromJSON, or a NaN
// in it would go unnoticed.
bool CropperState::isUsable() const {
  if (imageOrientationRawValue < 0 || imageOrientationRawValue > 7) return false;
  const auto& r = viewFrame;
  const auto& s = scrollViewTransform;
  const auto& b = scrollViewBounds;
  const auto& c = cropBoxFrame;
  const auto& i = imageViewTransform;
  return allFinite({r.origin.x, r.origin.y, r.size.width, r.size.height, angle, rotationAngle,
                    straightenAngle, flipAngle, s.a, s.b, s.c, s.d, s.tx, s.ty,
                    scrollViewCenter.x, scrollViewCenter.y, b.origin.x, b.origin.y,
                    b.size.width, b.size.height, scrollViewContentOffset.x,
                    scrollViewContentOffset.y, scrollViewMinimumZoomScale,
                    scrollViewMaximumZoomScale, scrollViewZoomScale, c.origin.x, c.origin.y,
                    c.size.width, c.size.height, photoTranslation.x, photoTranslation.y, i.a,
                    i.b, i.c, i.d, i.tx, i.ty, imageViewBoundsSize.width,
                    imageViewBoundsSize.height});
}

Json CropperState::json() const {
  Json j = Json::object();
  j["viewFrame"] = rectJSON(viewFrame);
  j["angle"] = num(angle);
  j["rotationAngle"] = num(rotationAngle);
  j["straightenAngle"] = num(straightenAngle);
  j["flipAngle"] = num(flipAngle);
  j["imageOrientationRawValue"] = imageOrientationRawValue;
  j["scrollViewTransform"] = transformJSON(scrollViewTransform);
  j["scrollViewCenter"] = pair(scrollViewCenter.x, scrollViewCenter.y);
  j["scrollViewBounds"] = rectJSON(scrollViewBounds);
  j["scrollViewContentOffset"] = pair(scrollViewContentOffset.x, scrollViewContentOffset.y);
  j["scrollViewMinimumZoomScale"] = num(scrollViewMinimumZoomScale);
  j["scrollViewMaximumZoomScale"] = num(scrollViewMaximumZoomScale);
  j["scrollViewZoomScale"] = num(scrollViewZoomScale);
  j["cropBoxFrame"] = rectJSON(cropBoxFrame);
  j["photoTranslation"] = pair(photoTranslation.x, photoTranslation.y);
  j["imageViewTransform"] = transformJSON(imageViewTransform);
  j["imageViewBoundsSize"] = pair(imageViewBoundsSize.width, imageViewBoundsSize.height);
  return j;
}

CropperState CropperState::fromJSON(const Json& j) {
  if (!j.is_object()) throw fnd::JSONError("cropper state: not a JSON object");
  // This local num reads a member and hides the file-level num, which writes one.
  const auto num = [&](const char* k) { return number(member(j, k), k); };
  CropperState s;
  s.viewFrame = rectFrom(member(j, "viewFrame"), "viewFrame");
  s.angle = num("angle");
  s.rotationAngle = num("rotationAngle");
  s.straightenAngle = num("straightenAngle");
  s.flipAngle = num("flipAngle");
  s.imageOrientationRawValue =
      integerFrom(member(j, "imageOrientationRawValue"), "imageOrientationRawValue");
  s.scrollViewTransform = transformFrom(member(j, "scrollViewTransform"), "scrollViewTransform");
  s.scrollViewCenter = pointFrom(member(j, "scrollViewCenter"), "scrollViewCenter");
  s.scrollViewBounds = rectFrom(member(j, "scrollViewBounds"), "scrollViewBounds");
  s.scrollViewContentOffset =
      pointFrom(member(j, "scrollViewContentOffset"), "scrollViewContentOffset");
  s.scrollViewMinimumZoomScale = num("scrollViewMinimumZoomScale");
  s.scrollViewMaximumZoomScale = num("scrollViewMaximumZoomScale");
  s.scrollViewZoomScale = num("scrollViewZoomScale");
  s.cropBoxFrame = rectFrom(member(j, "cropBoxFrame"), "cropBoxFrame");
  s.photoTranslation = pointFrom(member(j, "photoTranslation"), "photoTranslation");
  s.imageViewTransform = transformFrom(member(j, "imageViewTransform"), "imageViewTransform");
  s.imageViewBoundsSize = sizeFrom(member(j, "imageViewBoundsSize"), "imageViewBoundsSize");
  return s;
}

fnd::Data CropperState::encoded() const { return fnd::dataFromString(fnd::serializeJSON(json())); }

std::optional<CropperState> CropperState::decode(const fnd::Data& bytes) {
  try {
    CropperState s = fromJSON(fnd::parseJSON(bytes));
    // Well-formed JSON can still hold an orientation such as 8, which fromJSON accepts as an
    // integer, so the range is checked after parsing.
    if (!s.isUsable()) return std::nullopt;
    return s;
  } catch (const fnd::JSONError&) {
    return std::nullopt;
  }
}

int exifOrientation(int64_t raw) {
  constexpr int kExif[] = {1, 3, 8, 6, 2, 4, 5, 7};
  // The range test comes before the lookup, so a value outside the table gives 1 instead of
  // reading past it.
  return raw >= 0 && raw < 8 ? kExif[raw] : 1;
}

// These are the values that exifOrientation maps to 8, 6, 5 and 7, the EXIF orientations that swap
// width and height. The two functions must stay in step.
bool turnsQuarter(int64_t raw) { return raw == 2 || raw == 3 || raw == 6 || raw == 7; }

// In each branch the second term is the width at which the height reaches its own limit. With the
// default limits a 1000 × 60000 box gives min(12800, 1000 × 51200 / 60000), about 853.3. A square
// takes the second branch and is held to the short side. The height must not be zero.
double maxCroppedWidth(cg::Size box, const CropOutputLimits& limits) {
  const double w = box.width, h = box.height;
  if (w > h) return std::min(limits.longSide, w * limits.shortSide / h);
  return std::min(limits.shortSide, w * limits.longSide / h);
}

std::optional<cg::Size> CropperState::croppedPixelSize(cg::Size imageSize,
                                                       const CropOutputLimits& limits) const {
  if (!isUsable()) return std::nullopt;
  const double cropW = cropBoxFrame.width(), cropH = cropBoxFrame.height();
  const double iw = imageViewBoundsSize.width;
  // For a rotation with uniform scale s, a is s·cos and c is -s·sin, so their hypotenuse is s
  // whatever the angle.
  const double xScale = std::hypot(imageViewTransform.a, imageViewTransform.c);
  // These values are divisors or lengths below. Writing the test as a negated "greater than zero"
  // would reject NaN too.
  if (!(cropW > 0 && cropH > 0 && iw > 0 && xScale > 0)) return std::nullopt;
  const double maxWidth = maxCroppedWidth({cropW, cropH}, limits);
  // The shown picture is xScale × iw points wide, so this is the box width times pixels per point.
  // A 350-point box over a 700-pixel picture shown 350 points wide gives 700. The height then
  // follows from the box's proportions; imageSize.height is not used.
  const double width = std::min(cropW * imageSize.width / (xScale * iw), maxWidth);
  const double height = cropH / cropW * width;
  // The image width is not covered by isUsable; a NaN there passes through std::min and is stopped
  // here.
  if (!std::isfinite(width) || !std::isfinite(height)) return std::nullopt;
  // The nearest whole pixels, so a crop of the whole picture keeps every one, but never past
  // the limits.
  auto whole = [](double v, double limit) {
    const double r = std::round(v);
    // A 1000 × 59000 box has a width limit of about 867.8. Rounding would give 868 and pass it, so
    // the result drops to 867.
    return r <= limit ? r : std::floor(v);
  };
  const cg::Size out{whole(width, maxWidth), whole(height, cropH / cropW * maxWidth)};
  // Tested after rounding, so a side under half a pixel has become 0 and yields no size.
  if (out.width < 1 || out.height < 1) return std::nullopt;
  return out;
}

// The bound is inclusive. Two equal infinities compare unequal, because their difference is NaN.
bool isEqual(double a, double b, double accuracy) { return std::abs(a - b) <= accuracy; }

bool isEqual(cg::Point a, cg::Point b, double accuracy) {
  return isEqual(a.x, b.x, accuracy) && isEqual(a.y, b.y, accuracy);
}

bool isEqual(const cg::Rect& a, const cg::Rect& b, double accuracy) {
  return isEqual(a.minX(), b.minX(), accuracy) && isEqual(a.minY(), b.minY(), accuracy) &&
         isEqual(a.width(), b.width(), accuracy) && isEqual(a.height(), b.height(), accuracy);
}

// One accuracy serves both the unitless a to d and the offsets tx and ty, which are lengths.
bool isEqual(const cg::AffineTransform& a, const cg::AffineTransform& b, double accuracy) {
  return isEqual(a.a, b.a, accuracy) && isEqual(a.b, b.b, accuracy) &&
         isEqual(a.c, b.c, accuracy) && isEqual(a.d, b.d, accuracy) &&
         isEqual(a.tx, b.tx, accuracy) && isEqual(a.ty, b.ty, accuracy);
}

}  // namespace mirvok
