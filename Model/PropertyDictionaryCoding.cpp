/*
 * Turns a property dictionary into JSON bytes and back without losing the type of a value. Each
 * value is wrapped in an object with one key naming its type, and nested arrays and dictionaries
 * are handled by recursion. Decoding is all or nothing: one malformed value anywhere makes the
 * whole result empty.
 */
#include "Model/PropertyDictionaryCoding.h"

#include "platform/foundation/JSON.h"

namespace mirvok {
namespace {

// The tag keeps apart what plain JSON would blur: the integer 5 becomes {"int":5}, the real 5 is
// stored under "real", and bytes stay distinct from text although both are JSON strings.
fnd::Json encode(const cg::PropertyValue& value) {
  struct V {
    fnd::Json operator()(int64_t i) const { return {{"int", i}}; }
    fnd::Json operator()(double d) const { return {{"real", d}}; }
    fnd::Json operator()(bool b) const { return {{"bool", b}}; }
    fnd::Json operator()(const std::string& s) const { return {{"string", s}}; }
    fnd::Json operator()(const cg::PropertyData& d) const {
      return {{"data", fnd::base64Encode(d)}};
    }
    fnd::Json operator()(const cg::PropertyArray& a) const {
      // Created as an array up front, so that an empty one is written as [] and not as null.
      fnd::Json items = fnd::Json::array();
      for (const auto& v : a) items.push_back(encode(v));
      return {{"array", items}};
    }
    fnd::Json operator()(const cg::PropertyDictionary& d) const {
      fnd::Json object = fnd::Json::object();
      for (const auto& [k, v] : d) object[k] = encode(v);
      return {{"dict", object}};
    }
  };
  return std::visit(V{}, value.storage());
}

// Declared early because decode and decodeDictionary call each other.
std::optional<cg::PropertyValue> decode(const fnd::Json& j);

std::optional<cg::PropertyDictionary> decodeDictionary(const fnd::Json& j) {
  if (!j.is_object()) return std::nullopt;
  cg::PropertyDictionary out;
  for (const auto& [k, v] : j.items()) {
    auto value = decode(v);
    if (!value) return std::nullopt;
    out.emplace(k, std::move(*value));
  }
  return out;
}

std::optional<cg::PropertyValue> decode(const fnd::Json& j) {
  // Exactly one key is required, so an object with two tags is rejected instead of one being
  // picked.
  if (!j.is_object() || j.size() != 1) return std::nullopt;
  auto it = j.begin();
  const std::string& kind = it.key();
  const fnd::Json& v = it.value();
  if (kind == "int" && v.is_number_integer()) return cg::PropertyValue(v.get<int64_t>());
  // Accepts whole numbers too, so {"real":5} gives 5.0, while "int" refuses 5.5.
  if (kind == "real" && v.is_number()) return cg::PropertyValue(v.get<double>());
  if (kind == "bool" && v.is_boolean()) return cg::PropertyValue(v.get<bool>());
  if (kind == "string" && v.is_string()) return cg::PropertyValue(v.get<std::string>());
  if (kind == "data" && v.is_string()) {
    auto bytes = fnd::base64Decode(v.get<std::string>());
    if (!bytes) return std::nullopt;
    return cg::PropertyValue(cg::PropertyData(bytes->begin(), bytes->end()));
  }
  if (kind == "array" && v.is_array()) {
    cg::PropertyArray items;
    for (const auto& item : v) {
      auto value = decode(item);
      if (!value) return std::nullopt;
      items.push_back(std::move(*value));
    }
    return cg::PropertyValue(std::move(items));
  }
  // No type check is needed here, since decodeDictionary rejects anything but an object.
  if (kind == "dict") {
    auto d = decodeDictionary(v);
    if (!d) return std::nullopt;
    return cg::PropertyValue(std::move(*d));
  }
  // Reached for an unknown tag and for a known tag whose value has the wrong type.
  return std::nullopt;
}

}  // namespace

fnd::Data encodePropertyDictionary(const cg::PropertyDictionary& dictionary) {
  // The outermost dictionary carries no "dict" tag, matching decodePropertyDictionary, which
  // starts at decodeDictionary and not at decode.
  fnd::Json object = fnd::Json::object();
  for (const auto& [k, v] : dictionary) object[k] = encode(v);
  return fnd::dataFromString(fnd::serializeJSON(object));
}

std::optional<cg::PropertyDictionary> decodePropertyDictionary(const fnd::Data& bytes) {
  try {
    // Bytes that are not valid JSON end up as an empty result, the same as a badly tagged value.
    return decodeDictionary(fnd::parseJSON(bytes));
  } catch (const fnd::JSONError&) {
    return std::nullopt;
  }
}

}  // namespace mirvok
