/*
 * Turns the stored JSON text of a crop into a StoredCrop, or into nothing when the text does not
 * fit. Decoding parses the bytes, checks the object against the kKeys table and only then reads
 * the few values the frame crop needs. The table pairs a key with a Shape and hasShape picks the
 * test for it, so the reads after the loop can index arrays without tests of their own.
 */
#include "video/StoredCrop.h"

#include "platform/foundation/JSON.h"

namespace mirvok {
namespace {

bool isNumber(const fnd::Json& v) { return v.is_number(); }

bool isNumbers(const fnd::Json& v, size_t n) {
  if (!v.is_array() || v.size() != n) return false;
  for (const auto& e : v)
    if (!isNumber(e)) return false;
  return true;
}

// The outer size is tested first, so v[0] and v[1] exist when they are read. [[20,40],[300,200]]
// passes, the flat [20,40,300,200] does not.
bool isRect(const fnd::Json& v) {
  return v.is_array() && v.size() == 2 && isNumbers(v[0], 2) && isNumbers(v[1], 2);
}

enum class Shape { number, integer, rect, pair, transform };

struct Key {
  const char* name;
  Shape shape;
};

constexpr Key kKeys[] = {
    {"viewFrame", Shape::rect},
    {"angle", Shape::number},
    {"rotationAngle", Shape::number},
    {"straightenAngle", Shape::number},
    {"flipAngle", Shape::number},
    {"imageOrientationRawValue", Shape::integer},
    {"scrollViewTransform", Shape::transform},
    {"scrollViewCenter", Shape::pair},
    {"scrollViewBounds", Shape::rect},
    {"scrollViewContentOffset", Shape::pair},
    {"scrollViewMinimumZoomScale", Shape::number},
    {"scrollViewMaximumZoomScale", Shape::number},
    {"scrollViewZoomScale", Shape::number},
    {"cropBoxFrame", Shape::rect},
    {"photoTranslation", Shape::pair},
    {"imageViewTransform", Shape::transform},
    {"imageViewBoundsSize", Shape::pair},
};

bool hasShape(const fnd::Json& v, Shape shape) {
  switch (shape) {
    case Shape::number: return isNumber(v);
    case Shape::integer: return v.is_number_integer();
    case Shape::rect: return isRect(v);
    case Shape::pair: return isNumbers(v, 2);
    case Shape::transform: return isNumbers(v, 6);
  }
  return false;
}

}  // namespace

std::optional<StoredCrop> StoredCrop::decode(const fnd::Data& json) {
  fnd::Json root;
  try {
    root = fnd::parseJSON(json);
  } catch (const fnd::JSONError&) {
    return std::nullopt;
  }
  if (!root.is_object()) return std::nullopt;
  // One missing or misshapen key refuses the whole crop, even a key whose value is not read below.
  // Keys outside the table are not looked at, so extra ones do no harm.
  for (const Key& key : kKeys) {
    const auto it = root.find(key.name);
    if (it == root.end() || !hasShape(*it, key.shape)) return std::nullopt;
  }
  StoredCrop out;
  out.json = json;
  // Index 1 is the [w, h] half: [[20,40],[300,200]] gives a crop box of 300 by 200.
  const auto& box = root["cropBoxFrame"][1];
  out.crop.cropBoxSize = {box[0].get<double>(), box[1].get<double>()};
  const auto& bounds = root["imageViewBoundsSize"];
  out.crop.imageViewBoundsSize = {bounds[0].get<double>(), bounds[1].get<double>()};
  // Only the first four of the six entries are taken; the translation in entries 4 and 5 stays in
  // the JSON text.
  const auto& t = root["imageViewTransform"];
  out.crop.a = t[0].get<double>();
  out.crop.b = t[1].get<double>();
  out.crop.c = t[2].get<double>();
  out.crop.d = t[3].get<double>();
  out.crop.angle = root["angle"].get<double>();
  const auto& p = root["photoTranslation"];
  out.crop.photoTranslation = {p[0].get<double>(), p[1].get<double>()};
  // Read as 64 bits and range-checked before narrowing to int. A value such as 8 becomes -1 and
  // the decode still succeeds.
  const auto orientation = root["imageOrientationRawValue"].get<int64_t>();
  out.crop.imageOrientationRawValue =
      orientation >= 0 && orientation <= 7 ? int(orientation) : -1;  // -1: not usable
  return out;
}

}  // namespace mirvok
