#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coreimage/Image.h"
#include "platform/coreimage/Value.h"

namespace ci {

enum class KeyType { Image, Number, Vector, Color, Transform, String };

// One row of a filter's parameter table.
struct FilterKey {
  std::string name;
  KeyType type = KeyType::Number;
  Value defaultValue;
  std::optional<double> min, max;
  std::string displayName;
};
using FilterKeys = std::vector<FilterKey>;

// What attributes() describes of one input (Core Image's kCIAttribute… entries).
struct InputAttributes {
  std::string key, className, displayName, type, description;
  Value defaultValue, identity;
  std::optional<double> min, sliderMin, sliderMax;
};
struct FilterAttributes {
  std::string filterName, displayName;
  std::vector<InputAttributes> inputs;
};

// CIFilter: parameters set by key, output built lazily as an image recipe.
class Filter {
 public:
  // The built-in filter with that Core Image name, at its defaults; nullptr for an unknown name.
  static std::shared_ptr<Filter> make(const std::string& name);
  // Names of every built-in filter.
  static std::vector<std::string> filterNames();

  virtual ~Filter() = default;
  Filter(const Filter&) = delete;
  Filter& operator=(const Filter&) = delete;

  const std::string& name() const { return name_; }
  // Throws KeyError for a key the filter does not have or a value of the wrong type. A null
  // value resets the key to its default.
  virtual void setValue(const Value& value, const std::string& key);
  virtual Value value(const std::string& key) const;
  // nullopt when a needed input (such as "inputImage") is missing.
  virtual std::optional<Image> outputImage() const = 0;
  virtual FilterAttributes attributes() const;
  std::vector<std::string> inputKeys() const;
  void setDefaults();

 protected:
  Filter(std::string name, FilterKeys keys);
  // Typed reads for subclasses; a key of the wrong kind or unset gives the fallback.
  double number(const std::string& key) const;
  Vector vector(const std::string& key) const;
  Color color(const std::string& key) const;
  std::optional<Image> image(const std::string& key) const;
  cg::AffineTransform transform(const std::string& key) const;
  const FilterKeys& keys() const { return keys_; }

 private:
  const FilterKey* find(const std::string& key) const;
  std::string name_;
  FilterKeys keys_;
  std::map<std::string, Value> values_;
};

// Built-in filters: a parameter table and a function that builds the output.
using FilterOutputFn = std::optional<Image> (*)(const class BuiltinFilterAccess&);

class BuiltinFilterAccess {
 public:
  virtual ~BuiltinFilterAccess() = default;
  virtual double number(const std::string& key) const = 0;
  virtual Vector vector(const std::string& key) const = 0;
  virtual Color color(const std::string& key) const = 0;
  virtual std::optional<Image> image(const std::string& key) const = 0;
  virtual cg::AffineTransform transform(const std::string& key) const = 0;
};

struct FilterDefinition {
  std::string name, displayName;
  FilterKeys keys;
  FilterOutputFn output = nullptr;
};

}  // namespace ci
