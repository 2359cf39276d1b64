/*
 * Turns text layers into a Base64 JSON blob and back, and reduces a query to a short code.
 * Encoding sorts the layers, maps each one to a small object and serializes the array; decoding
 * undoes this while checking shape and bounding size, since the blob comes from a link. For codes,
 * a query is parsed into items, put in a canonical order, hashed and written in base 62. The
 * functions share no mutable state.
 */
#include "Model/ShareLinkCodec.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/foundation/Data.h"
#include "platform/foundation/SHA256.h"

namespace mirvok {
namespace {

// Ends in "?" so that whatever is appended is parsed as the query part; the host is never
// contacted.
const std::string kPlaceholder = "https://placeholder.invalid/?";

// Like the two readers below, answers nothing for a missing or mistyped member, which lets the
// caller keep its default.
std::optional<std::string> stringMember(const fnd::Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Integers are accepted as well: 2 reads as 2.0.
std::optional<double> numberMember(const fnd::Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  const double value = it->get<double>();
  return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Exactly integral numbers only: 2 and 2.0 read, 1.5 does not.
std::optional<int64_t> integerMember(const fnd::Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  if (it->is_number_integer()) {
    // An unsigned value above the int64_t maximum, such as 9223372036854775808, would turn
    // negative in the conversion below.
    if (it->is_number_unsigned() &&
        it->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      return std::nullopt;
    return it->get<int64_t>();
  }
  const double value = it->get<double>();
  // The bounds lie just inside the int64_t range (about 9.22e18), because casting a double outside
  // that range is undefined.
  if (!std::isfinite(value) || value != std::trunc(value) || value < -9.2e18 || value > 9.2e18)
    return std::nullopt;
  return static_cast<int64_t>(value);
}

// The first `limit` bytes, cut back to a whole UTF-8 character.
std::string truncatedUTF8(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text;
  // text[end] is the first byte dropped. While it is a continuation byte the cut would split a
  // character, so it moves back: for "aéé" (5 bytes) and limit 4, byte 4 is a continuation and
  // byte 3 a lead, which leaves "aé", 3 bytes.
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// "/" inside strings written "\/" (the only place a "/" can stand in JSON text).
std::string escapingSlashes(const std::string& json) {
  std::string out;
  out.reserve(json.size());
  for (char c : json) {
    if (c == '/') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

// The keys must match those read in textLayerFromLinkDictionary; a renamed key would silently
// decode to the default.
fnd::Json linkDictionary(const TextLayerModel& layer) {
  fnd::Json object = fnd::Json::object();
  object["t"] = layer.text;
  object["s"] = layer.styleId;
  object["c"] = layer.colorHex;
  object["r"] = layer.rotation;
  object["sc"] = layer.scale;
  object["x"] = layer.centerX;
  object["y"] = layer.centerY;
  object["z"] = layer.zIndex;
  object["a"] = layer.alignment;
  object["pp"] = layer.positionPreset;
  object["sp"] = layer.sizePreset;
  object["cp"] = layer.colorPreset;
  return object;
}

TextLayerModel textLayerFromLinkDictionary(const fnd::Json& object) {
  TextLayerModel layer;
  if (!object.is_object()) return layer;
  if (auto v = stringMember(object, "t")) layer.text = *v;
  if (auto v = stringMember(object, "s")) layer.styleId = *v;
  if (auto v = stringMember(object, "c")) layer.colorHex = *v;
  if (auto v = numberMember(object, "r")) layer.rotation = *v;
  if (auto v = numberMember(object, "sc")) layer.scale = *v;
  if (auto v = numberMember(object, "x")) layer.centerX = *v;
  if (auto v = numberMember(object, "y")) layer.centerY = *v;
  if (auto v = integerMember(object, "z")) layer.zIndex = *v;
  if (auto v = integerMember(object, "a")) layer.alignment = *v;
  if (auto v = integerMember(object, "pp")) layer.positionPreset = *v;
  if (auto v = integerMember(object, "sp")) layer.sizePreset = *v;
  if (auto v = integerMember(object, "cp")) layer.colorPreset = *v;
  return layer;
}

std::optional<std::string> encodeLinkTextLayers(const std::vector<TextLayerModel>& layers) {
  if (layers.empty()) return std::nullopt;
  // Sorts a copy, so the caller's order is untouched.
  std::vector<TextLayerModel> sorted = layers;
  sortTextLayersByZIndex(sorted);
  fnd::Json array = fnd::Json::array();
  for (const auto& layer : sorted) array.push_back(linkDictionary(layer));
  try {
    return fnd::base64Encode(fnd::dataFromString(escapingSlashes(fnd::serializeJSON(array))));
  } catch (const fnd::JSONError&) {
    // One layer that cannot be serialized drops the whole blob, not just that layer.
    return std::nullopt;
  }
}

std::optional<std::vector<TextLayerModel>> decodeLinkTextLayers(std::string_view text) {
  // Checked before the copy and the decoding, so an oversized blob costs no further work.
  if (text.size() > kMaxLinkTextLayersBlob) return std::nullopt;
  std::string base64(text);
  // Query decoding may turn "+" into a space. Base64 has no space of its own, so the way back is
  // unambiguous.
  std::replace(base64.begin(), base64.end(), ' ', '+');
  const auto bytes = fnd::base64Decode(base64);
  if (!bytes) return std::nullopt;
  fnd::Json json;
  try {
    json = fnd::parseJSON(*bytes);
  } catch (const fnd::JSONError&) {
    return std::nullopt;
  }
  if (!json.is_array()) return std::nullopt;
  std::vector<TextLayerModel> layers;
  for (const auto& element : json) {
    if (!element.is_object()) return std::nullopt;
    // Continues where a break would seem enough: elements past the limit are not kept, but a
    // non-object among them still rejects the blob.
    if (layers.size() == kMaxTextLayers) continue;
    TextLayerModel layer = textLayerFromLinkDictionary(element);
    layer.text = truncatedUTF8(layer.text, kMaxLinkTextLength);
    // numberMember lets only finite values through, so the clamp never meets a NaN from the link.
    layer.scale = std::clamp(layer.scale, kMinLinkTextScale, kMaxLinkTextScale);
    layers.push_back(std::move(layer));
  }
  return layers;
}

std::vector<fnd::URLQueryItem> linkQueryItems(std::string_view query) {
  const auto components = fnd::URLComponents::fromString(kPlaceholder + std::string(query));
  if (!components) return {};
  return components->queryItems().value_or(std::vector<fnd::URLQueryItem>{});
}

std::map<std::string, std::string> linkQueryParameters(std::string_view query) {
  std::map<std::string, std::string> out;
  // emplace leaves an existing key alone, which is what makes the first value of a name win.
  for (auto& item : linkQueryItems(query))
    if (item.value) out.emplace(std::move(item.name), std::move(*item.value));
  return out;
}

std::string linkQueryOf(std::string_view link) {
  const auto mark = link.find('?');
  return std::string(mark == std::string_view::npos ? link : link.substr(mark + 1));
}

std::string shortLinkCanonicalText(std::string_view query) {
  auto items = linkQueryItems(query);
  // Stability keeps repeated names in link order: "co=1&br=2&br=1" becomes "br=2&br=1&co=1".
  // Swapping the two br items would therefore give another code.
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return a.name < b.name; });
  std::string out;
  for (const auto& item : items) {
    if (!out.empty()) out += '&';
    out += item.name;
    out += '=';
    // A bare "abc" and "abc=" both come out as "abc=" and so share a code.
    out += item.value.value_or("");
  }
  return out;
}

std::string base62Code(const std::vector<uint8_t>& digest, size_t length) {
  uint64_t n = 0;
  // Eight bytes fill the 64 bits exactly; a ninth would shift the first one out.
  for (size_t i = 0; i < std::min<size_t>(8, digest.size()); ++i) n = (n << 8) | digest[i];
  std::string code;
  // Once n reaches 0 the remaining digits are "a", so the length is fixed. For 125 = 2 × 62 + 1
  // and length 3 the digits are 1, 2, 0: "bca".
  for (size_t i = 0; i < length; ++i) {
    code += kShortLinkAlphabet[n % kShortLinkAlphabet.size()];
    n /= kShortLinkAlphabet.size();
  }
  return code;
}

std::string shortLinkCode(std::string_view query, unsigned salt) {
  std::string text = shortLinkCanonicalText(query);
  // Salt 0 adds nothing, so the unsalted code depends on the canonical text alone; salt 1 hashes
  // the text with "#1" appended.
  if (salt > 0) text += "#" + std::to_string(salt);
  return base62Code(fnd::sha256(text), 6);
}

}  // namespace mirvok
