#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"

namespace fnd {

// A property-list value: what user defaults store. Float values are kept as double.
class PropertyListValue {
 public:
  using Array = std::vector<PropertyListValue>;
  using Dictionary = std::map<std::string, PropertyListValue>;
  using Storage =
      std::variant<bool, std::int64_t, double, std::string, Data, Date, Array, Dictionary>;

  PropertyListValue(bool v) : storage_(v) {}
  PropertyListValue(int v) : storage_(std::int64_t{v}) {}
  PropertyListValue(std::int64_t v) : storage_(v) {}
  PropertyListValue(double v) : storage_(v) {}
  PropertyListValue(float v) : storage_(double{v}) {}
  PropertyListValue(const char* v) : storage_(std::string(v)) {}
  PropertyListValue(std::string v) : storage_(std::move(v)) {}
  PropertyListValue(std::string_view v) : storage_(std::string(v)) {}
  PropertyListValue(Data v) : storage_(std::move(v)) {}
  PropertyListValue(Date v) : storage_(v) {}
  PropertyListValue(Array v) : storage_(std::move(v)) {}
  PropertyListValue(Dictionary v) : storage_(std::move(v)) {}
  PropertyListValue(const std::vector<std::string>& strings);

  // The value when it holds a T, else nullptr.
  template <class T>
  const T* as() const {
    return std::get_if<T>(&storage_);
  }
  const Storage& storage() const { return storage_; }

  bool operator==(const PropertyListValue&) const = default;

 private:
  Storage storage_;
};

// Persistent key-value settings of one domain: the app's own (standard()) or a named suite.
// Each domain is one JSON file, rewritten atomically on every change: standard() in
// Library/Preferences/com.mirvok.app.json, a suite in Library/Preferences/<suite>.json, an app
// group suite (a name beginning "group.") in AppGroup/Library/Preferences/<suite>.json so that the
// share extension sees it. A file that cannot be read as such is moved aside as
// "<file>.corrupt-<seconds since 1970>" with an error log line, and the domain starts empty.
// Thread-safe; one shared object per domain.
class UserDefaults {
 public:
  static std::shared_ptr<UserDefaults> standard();
  // The suite's shared object; nullptr for an empty name, a name that is not one file name, or the
  // app's own domain.
  static std::shared_ptr<UserDefaults> suite(std::string_view suiteName);
  // Forgets every loaded domain, so the next standard()/suite() reads its file again as a new
  // process would. Objects already handed out stay usable but detached.
  static void resetForTesting();

  std::optional<PropertyListValue> object(std::string_view key) const;
  // Platform conversions: numbers and "YES"/"true"/numeric strings; a missing key is false.
  bool boolean(std::string_view key) const;
  // Numbers (doubles truncated), booleans as 0/1, strings with a leading integer; otherwise 0.
  std::int64_t integer(std::string_view key) const;
  // Numbers, booleans as 0/1, strings holding a number; otherwise 0.
  double doubleValue(std::string_view key) const;
  float floatValue(std::string_view key) const;
  std::optional<std::string> string(std::string_view key) const;
  // The array when every element is a string.
  std::optional<std::vector<std::string>> stringArray(std::string_view key) const;
  std::optional<PropertyListValue::Array> array(std::string_view key) const;
  std::optional<PropertyListValue::Dictionary> dictionary(std::string_view key) const;
  std::optional<Data> data(std::string_view key) const;
  std::optional<Date> date(std::string_view key) const;

  void set(std::string_view key, PropertyListValue value);
  void removeObject(std::string_view key);
  // Values answered for keys that hold nothing; never written to the file.
  void registerDefaults(const PropertyListValue::Dictionary& defaults);
  // Writes any change not yet on disk; false when the file cannot be written.
  bool synchronize();

  const std::filesystem::path& filePath() const { return path_; }

  explicit UserDefaults(std::filesystem::path file);  // use standard() or suite()

 private:
  std::optional<PropertyListValue> lookup(std::string_view key) const;
  void load();
  void persist();

  std::filesystem::path path_;
  mutable std::mutex mutex_;
  PropertyListValue::Dictionary values_;
  PropertyListValue::Dictionary registered_;
  bool dirty_ = false;
};

}  // namespace fnd
