#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace cg {

class PropertyValue;
using PropertyArray = std::vector<PropertyValue>;
using PropertyDictionary = std::map<std::string, PropertyValue>;
using PropertyData = std::vector<uint8_t>;

// A value of an image property dictionary: what a CFNumber, CFBoolean, CFString, CFData, CFArray
// or CFDictionary holds there. Integers and reals stay apart, as CFNumber keeps them.
class PropertyValue {
 public:
  using Storage = std::variant<int64_t, double, bool, std::string, PropertyData, PropertyArray,
                               PropertyDictionary>;

  PropertyValue() : v_(int64_t{0}) {}
  PropertyValue(int v) : v_(int64_t{v}) {}
  PropertyValue(int64_t v) : v_(v) {}
  PropertyValue(double v) : v_(v) {}
  PropertyValue(bool v) : v_(v) {}
  PropertyValue(const char* v) : v_(std::string(v)) {}
  PropertyValue(std::string v) : v_(std::move(v)) {}
  PropertyValue(PropertyData v) : v_(std::move(v)) {}
  PropertyValue(PropertyArray v) : v_(std::move(v)) {}
  PropertyValue(PropertyDictionary v) : v_(std::move(v)) {}

  bool isInteger() const { return std::holds_alternative<int64_t>(v_); }
  bool isReal() const { return std::holds_alternative<double>(v_); }
  bool isNumber() const { return isInteger() || isReal(); }
  bool isBool() const { return std::holds_alternative<bool>(v_); }
  bool isString() const { return std::holds_alternative<std::string>(v_); }
  bool isData() const { return std::holds_alternative<PropertyData>(v_); }
  bool isArray() const { return std::holds_alternative<PropertyArray>(v_); }
  bool isDictionary() const { return std::holds_alternative<PropertyDictionary>(v_); }

  // Numeric casts answer for integers, reals and booleans, as NSNumber bridging does.
  std::optional<int64_t> integer() const;
  std::optional<double> number() const;
  const std::string* string() const { return std::get_if<std::string>(&v_); }
  const PropertyData* data() const { return std::get_if<PropertyData>(&v_); }
  const PropertyArray* array() const { return std::get_if<PropertyArray>(&v_); }
  PropertyArray* array() { return std::get_if<PropertyArray>(&v_); }
  const PropertyDictionary* dictionary() const { return std::get_if<PropertyDictionary>(&v_); }
  PropertyDictionary* dictionary() { return std::get_if<PropertyDictionary>(&v_); }

  const Storage& storage() const { return v_; }

  // Standard string form: numbers as printed by NSNumber, arrays and dictionaries in brackets.
  std::string description() const;

  friend bool operator==(const PropertyValue& a, const PropertyValue& b) { return a.v_ == b.v_; }

 private:
  Storage v_;
};

// Looks up `key` in `dict` and returns the nested dictionary when the value is one.
const PropertyDictionary* dictionaryValue(const PropertyDictionary& dict, const std::string& key);

}  // namespace cg
