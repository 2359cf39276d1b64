/*
 * Converts the variant behind a property value to numbers or text. Numeric casts try the
 * alternatives in turn and give nullopt for strings, data and containers. The text form visits the
 * variant and recurses through arrays and dictionaries, so nesting depth is call depth.
 */
#include "platform/graphics/PropertyValue.h"

#include <cmath>
#include <cstdio>

namespace cg {

std::optional<int64_t> PropertyValue::integer() const {
  if (auto* i = std::get_if<int64_t>(&v_)) return *i;
  if (auto* d = std::get_if<double>(&v_)) {
    // The limit lies just under 2^63 (about 9.223e18), since casting a double outside int64_t is
    // undefined. Within it the cast truncates: -2.7 gives -2.
    if (!std::isfinite(*d) || std::abs(*d) > 9.2e18) return std::nullopt;
    return static_cast<int64_t>(*d);
  }
  if (auto* b = std::get_if<bool>(&v_)) return *b ? 1 : 0;
  return std::nullopt;
}

std::optional<double> PropertyValue::number() const {
  if (auto* i = std::get_if<int64_t>(&v_)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&v_)) return *d;
  if (auto* b = std::get_if<bool>(&v_)) return *b ? 1.0 : 0.0;
  return std::nullopt;
}

std::string PropertyValue::description() const {
  struct Visitor {
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const {
      char buf[32];
      // 15 digits print 0.1 as 0.1 and 2.0 as 2; even -1.23456789012345e-308 fits the buffer.
      std::snprintf(buf, sizeof buf, "%.15g", d);
      return buf;
    }
    std::string operator()(bool b) const { return b ? "1" : "0"; }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const PropertyData& d) const {
      return "{length = " + std::to_string(d.size()) + "}";
    }
    std::string operator()(const PropertyArray& a) const {
      std::string out = "(";
      for (size_t i = 0; i < a.size(); ++i) out += (i ? ", " : "") + a[i].description();
      return out + ")";
    }
    std::string operator()(const PropertyDictionary& d) const {
      std::string out = "{";
      bool first = true;
      for (const auto& [k, v] : d) {
        out += (first ? "" : "; ") + k + " = " + v.description();
        first = false;
      }
      return out + "}";
    }
  };
  return std::visit(Visitor{}, v_);
}

// Null means a missing key or a value of another type; otherwise the pointer leads into dict and
// lasts only as long as that entry.
const PropertyDictionary* dictionaryValue(const PropertyDictionary& dict, const std::string& key) {
  auto it = dict.find(key);
  return it == dict.end() ? nullptr : it->second.dictionary();
}

}  // namespace cg
