/*
 * Looks up built-in filters by name in a table built once, and keeps the parameter values of each
 * filter instance. Filter::make pairs a shared definition with a new instance whose values start
 * at the defaults. setValue checks key and type on the way in, so the typed reads can simply fall
 * back when a value is absent. outputImage passes the instance to the definition's function, which
 * pulls its parameters back through BuiltinFilterAccess.
 */
#include "platform/coreimage/Filter.h"

#include <mutex>
#include <unordered_map>

#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/Errors.h"

namespace ci {

namespace {

bool matches(KeyType t, const Value& v) {
  switch (t) {
    case KeyType::Image:
      return v.get<Image>() != nullptr;
    case KeyType::Number:
      return v.get<double>() != nullptr;
    case KeyType::Vector:
      return v.get<Vector>() != nullptr;
    case KeyType::Color:
      return v.get<Color>() != nullptr;
    case KeyType::Transform:
      return v.get<cg::AffineTransform>() != nullptr;
    case KeyType::String:
      return v.get<std::string>() != nullptr;
  }
  return false;
}

const char* className(KeyType t) {
  switch (t) {
    case KeyType::Image:
      return "CIImage";
    case KeyType::Number:
      return "NSNumber";
    case KeyType::Vector:
      return "CIVector";
    case KeyType::Color:
      return "CIColor";
    case KeyType::Transform:
      return "NSAffineTransform";
    case KeyType::String:
      return "NSString";
  }
  return "";
}

// Inherits BuiltinFilterAccess privately, so only this class can hand itself out as one; the
// output functions then reach the protected typed reads of Filter without being subclasses.
class BuiltinFilter final : public Filter, private BuiltinFilterAccess {
 public:
  explicit BuiltinFilter(const FilterDefinition& d) : Filter(d.name, d.keys), def_(d) {}
  std::optional<Image> outputImage() const override { return def_.output(*this); }
  FilterAttributes attributes() const override {
    FilterAttributes a = Filter::attributes();
    a.displayName = def_.displayName;
    return a;
  }

 private:
  // The Filter:: qualifier is needed in these forwards: an unqualified call would find this
  // override again and recurse without end.
  double number(const std::string& k) const override { return Filter::number(k); }
  Vector vector(const std::string& k) const override { return Filter::vector(k); }
  Color color(const std::string& k) const override { return Filter::color(k); }
  std::optional<Image> image(const std::string& k) const override { return Filter::image(k); }
  cg::AffineTransform transform(const std::string& k) const override {
    return Filter::transform(k);
  }
  // Refers to an entry of the static registry table, which is const once built, so the reference
  // stays valid while filters are in use.
  const FilterDefinition& def_;
};

// The table is filled on first use, and the language runs that initialisation once even when
// several threads arrive together.
const std::unordered_map<std::string, FilterDefinition>& registry() {
  static const std::unordered_map<std::string, FilterDefinition> table = [] {
    std::unordered_map<std::string, FilterDefinition> t;
    // The key is copied from d.name before the definition is moved, because a pair constructs its
    // first member first. With a duplicate name the earlier definition stays.
    for (auto& d : builtinFilterDefinitions()) t.emplace(d.name, std::move(d));
    return t;
  }();
  return table;
}

}  // namespace

std::shared_ptr<Filter> Filter::make(const std::string& name) {
  const auto& r = registry();
  auto it = r.find(name);
  if (it == r.end()) return nullptr;
  return std::make_shared<BuiltinFilter>(it->second);
}

std::vector<std::string> Filter::filterNames() {
  std::vector<std::string> names;
  for (const auto& [name, def] : registry()) names.push_back(name);
  // The hash table iterates in no particular order; sorting gives callers a stable list.
  std::sort(names.begin(), names.end());
  return names;
}

Filter::Filter(std::string name, FilterKeys keys) : name_(std::move(name)), keys_(std::move(keys)) {
  setDefaults();
}

const FilterKey* Filter::find(const std::string& key) const {
  for (const auto& k : keys_)
    if (k.name == key) return &k;
  return nullptr;
}

// Keys without a default get no entry at all, so value() returns a null Value for them and the
// typed reads use their fallbacks.
void Filter::setDefaults() {
  values_.clear();
  for (const auto& k : keys_)
    if (!k.defaultValue.isNull()) values_[k.name] = k.defaultValue;
}

// Every check comes before the store, so a call that throws leaves the previous value in place.
void Filter::setValue(const Value& value, const std::string& key) {
  const FilterKey* k = find(key);
  if (!k) throw KeyError("ci::Filter " + name_ + ": unknown key \"" + key + "\"");
  // Null is handled before the type check, which it would fail for every key type.
  if (value.isNull()) {
    if (k->defaultValue.isNull())
      values_.erase(key);
    else
      values_[key] = k->defaultValue;
    return;
  }
  if (!matches(k->type, value))
    throw KeyError("ci::Filter " + name_ + ": value of the wrong type for \"" + key + "\"");
  values_[key] = value;
}

Value Filter::value(const std::string& key) const {
  if (!find(key)) throw KeyError("ci::Filter " + name_ + ": unknown key \"" + key + "\"");
  auto it = values_.find(key);
  return it == values_.end() ? Value() : it->second;
}

std::vector<std::string> Filter::inputKeys() const {
  std::vector<std::string> out;
  for (const auto& k : keys_) out.push_back(k.name);
  return out;
}

FilterAttributes Filter::attributes() const {
  FilterAttributes a;
  a.filterName = name_;
  a.displayName = name_;
  for (const auto& k : keys_) {
    InputAttributes in;
    in.key = k.name;
    in.className = className(k.type);
    in.displayName = k.displayName.empty() ? k.name : k.displayName;
    in.defaultValue = k.defaultValue;
    in.min = k.min;
    // A key's minimum is reported both as a limit and as the slider's start, its maximum only as
    // the slider's end. setValue does not compare numbers with either.
    in.sliderMin = k.min;
    in.sliderMax = k.max;
    a.inputs.push_back(std::move(in));
  }
  return a;
}

// Unlike value(), the typed reads do not throw for an unknown key; it gives the same fallback as
// an unset one.
double Filter::number(const std::string& key) const {
  auto it = values_.find(key);
  const double* d = it == values_.end() ? nullptr : it->second.get<double>();
  return d ? *d : 0.0;
}

Vector Filter::vector(const std::string& key) const {
  auto it = values_.find(key);
  const Vector* v = it == values_.end() ? nullptr : it->second.get<Vector>();
  return v ? *v : Vector();
}

Color Filter::color(const std::string& key) const {
  auto it = values_.find(key);
  const Color* c = it == values_.end() ? nullptr : it->second.get<Color>();
  return c ? *c : Color::black();
}

// No substitute image is made up here, so an output function can tell a missing input from a blank
// one.
std::optional<Image> Filter::image(const std::string& key) const {
  auto it = values_.find(key);
  const Image* i = it == values_.end() ? nullptr : it->second.get<Image>();
  if (!i) return std::nullopt;
  return *i;
}

cg::AffineTransform Filter::transform(const std::string& key) const {
  auto it = values_.find(key);
  const auto* t = it == values_.end() ? nullptr : it->second.get<cg::AffineTransform>();
  return t ? *t : cg::AffineTransform::identity();
}

}  // namespace ci
