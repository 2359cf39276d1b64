/*
 * Keeps key-value settings per domain in memory and mirrors them to one JSON file for each domain.
 * standard() and suite() hand out one shared object per domain from a registry, and its
 * constructor loads the file. Getters go through lookup(), which prefers stored values to
 * registered ones, and convert the copy they receive. Each change rewrites the whole file while
 * the object's mutex is held. File errors are logged rather than thrown, and the values then live
 * on in memory.
 */
#include "platform/foundation/UserDefaults.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/Logger.h"

namespace fs = std::filesystem;

namespace fnd {
namespace {

constexpr std::string_view kAppDomain = "com.mirvok.app";
constexpr std::string_view kAppGroupPrefix = "group.";

const Logger& defaultsLog() {
  static const Logger logger("com.mirvok", "UserDefaults");
  return logger;
}

// The file holds plain JSON; Data and Date become one-key objects, and a dictionary that could be
// mistaken for one is wrapped in {"$dict": ...}.
bool looksTagged(const PropertyListValue::Dictionary& d) {
  // "$dict" itself is in the list so that a user's dictionary with that single key is wrapped too
  // and survives the round trip.
  return d.size() == 1 && (d.begin()->first == "$data" || d.begin()->first == "$date" ||
                           d.begin()->first == "$dict");
}

// Recurses through arrays and dictionaries. A user's dictionary {"$date": 5} is written as
// {"$dict": {"$date": 5}}, so fromJson() gives back a dictionary and not a Date.
Json toJson(const PropertyListValue& value) {
  return std::visit(
      [](const auto& v) -> Json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Data>) {
          return Json{{"$data", base64Encode(v)}};
        } else if constexpr (std::is_same_v<T, Date>) {
          return Json{{"$date", v.timeIntervalSinceReferenceDate()}};
        } else if constexpr (std::is_same_v<T, PropertyListValue::Array>) {
          Json array = Json::array();
          for (const auto& item : v) array.push_back(toJson(item));
          return array;
        } else if constexpr (std::is_same_v<T, PropertyListValue::Dictionary>) {
          Json object = Json::object();
          for (const auto& [key, item] : v) object[key] = toJson(item);
          return looksTagged(v) ? Json{{"$dict", object}} : object;
        } else {
          return Json(v);
        }
      },
      value.storage());
}

// Derives from Error so that the handler in load() treats a wrong shape like any other Error
// raised while the file is decoded.
class CorruptValue : public Error {
 public:
  using Error::Error;
};

PropertyListValue::Dictionary dictionaryFromJson(const Json& object);

// The inverse of toJson(). It throws CorruptValue on a shape that toJson() does not produce for a
// tag, and load() then gives up the whole file rather than a single value.
PropertyListValue fromJson(const Json& json) {
  switch (json.type()) {
    case Json::value_t::boolean:
      return json.get<bool>();
    case Json::value_t::number_integer:
      return json.get<std::int64_t>();
    // The JSON library reports non-negative integers as unsigned, so 5 arrives here and becomes a
    // signed 5. A number above the signed 64-bit maximum is kept as a double, which may lose its
    // low digits.
    case Json::value_t::number_unsigned: {
      const auto u = json.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(u);
      return static_cast<double>(u);
    }
    case Json::value_t::number_float:
      return json.get<double>();
    case Json::value_t::string:
      return json.get<std::string>();
    case Json::value_t::array: {
      PropertyListValue::Array array;
      for (const auto& item : json) array.push_back(fromJson(item));
      return array;
    }
    case Json::value_t::object: {
      // A tag counts only as the sole key; an object with "$date" and a second key is an ordinary
      // dictionary.
      if (json.size() == 1) {
        const std::string& key = json.begin().key();
        const Json& inner = json.begin().value();
        if (key == "$data") {
          if (!inner.is_string()) throw CorruptValue("$data is not text");
          auto bytes = base64Decode(inner.get<std::string>());
          if (!bytes) throw CorruptValue("$data is not Base64");
          return std::move(*bytes);
        }
        if (key == "$date") {
          if (!inner.is_number()) throw CorruptValue("$date is not a number");
          return Date(inner.get<double>());
        }
        if (key == "$dict") {
          if (!inner.is_object()) throw CorruptValue("$dict is not an object");
          // Calls dictionaryFromJson() directly, because fromJson() would look at the inner
          // object's key and take it for a tag again.
          return dictionaryFromJson(inner);
        }
      }
      return dictionaryFromJson(json);
    }
    default:
      // Reached by null, for example, which has no counterpart among the stored types.
      throw CorruptValue("value is not a property-list type");
  }
}

PropertyListValue::Dictionary dictionaryFromJson(const Json& object) {
  PropertyListValue::Dictionary d;
  for (const auto& [key, item] : object.items()) d.emplace(key, fromJson(item));
  return d;
}

std::string lowercase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view trimLeading(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n'))
    s.remove_prefix(1);
  return s;
}

// Reads as far as the digits go: " 12abc" gives 12. Text with no leading number, or with one
// beyond 64 bits, leaves v at 0.
std::int64_t leadingInteger(std::string_view s) {
  s = trimLeading(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  std::int64_t v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// Like leadingInteger() but with a fraction: "3.5kg" gives 3.5. The error check turns text without
// a number, or with one out of range, into 0.
double leadingDouble(std::string_view s) {
  s = trimLeading(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  const auto result = std::from_chars(s.data(), s.data() + s.size(), v);
  return result.ec == std::errc() ? v : 0.0;
}

// Converting a NaN or an out-of-range double to an integer is undefined in C++, so these cases are
// answered before the cast. Others drop the fraction: -2.9 gives -2.
std::int64_t truncated(double v) {
  if (std::isnan(v)) return 0;
  // The bound is 2 to the power 63, one above the largest signed value; the comparison is
  // inclusive because the bound itself no longer fits.
  if (v >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

// Holds a shared pointer to every object handed out, so a domain keeps its one object even when no
// caller holds it. The transparent comparator lets suite() search by string_view without building
// a string.
struct Registry {
  std::mutex mutex;
  std::shared_ptr<UserDefaults> standard;
  std::map<std::string, std::shared_ptr<UserDefaults>, std::less<>> suites;
};

Registry& registry() {
  static Registry r;
  return r;
}

// The domain's file, or an empty path (in memory only) when the container cannot be made.
fs::path domainFile(std::string_view name, bool appGroup) {
  try {
    const fs::path folder =
        appGroup ? Container::appGroup() / "Library" / "Preferences" : Container::preferences();
    FileManager::createDirectory(folder);
    // The domain name becomes a file name, so it is joined with a check rather than appended
    // directly.
    return safeJoin(folder, std::string(name) + ".json");
  } catch (const Error& e) {
    defaultsLog().error(std::string("defaults of ") + std::string(name) +
                        " kept in memory only: " + e.what());
    return {};
  }
}

}  // namespace

PropertyListValue::PropertyListValue(const std::vector<std::string>& strings)
    : storage_(Array(strings.begin(), strings.end())) {}

// An empty path makes an object that lives in memory only; load() and persist() both return early
// for it.
UserDefaults::UserDefaults(fs::path file) : path_(std::move(file)) { load(); }

std::shared_ptr<UserDefaults> UserDefaults::standard() {
  Registry& r = registry();
  // Held during construction too, so two threads asking at once get the same object. Two objects
  // on one file would overwrite each other's changes.
  std::lock_guard lock(r.mutex);
  if (!r.standard) r.standard = std::make_shared<UserDefaults>(domainFile(kAppDomain, false));
  return r.standard;
}

std::shared_ptr<UserDefaults> UserDefaults::suite(std::string_view suiteName) {
  // The app's own name is refused because a suite with it would be a second object on the file of
  // standard().
  if (suiteName.empty() || suiteName == kAppDomain) return nullptr;
  try {
    (void)safeJoin("/", suiteName);
  } catch (const UnsafePathError&) {
    return nullptr;
  }
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.suites.find(suiteName);
  if (it == r.suites.end()) {
    // The prefix alone decides the folder: "group.x" goes to the app group container, other names
    // to the app's own preferences.
    const bool appGroup = suiteName.substr(0, kAppGroupPrefix.size()) == kAppGroupPrefix;
    it = r.suites
             .emplace(std::string(suiteName),
                      std::make_shared<UserDefaults>(domainFile(suiteName, appGroup)))
             .first;
  }
  return it->second;
}

// Callers that still hold an object keep it alive. The next standard() or suite() call builds a
// new one and reads its file again.
void UserDefaults::resetForTesting() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.standard.reset();
  r.suites.clear();
}

// Takes no lock, as it runs only from the constructor, before another thread can have the object.
void UserDefaults::load() {
  if (path_.empty()) return;
  std::string text;
  try {
    text = readString(path_);
  } catch (const FileError& e) {
    // A missing file is normal before the first save, so it is not logged.
    if (!e.isNoSuchFile()) defaultsLog().error(std::string("cannot read defaults: ") + e.what());
    return;
  }
  try {
    const Json json = parseJSON(text);
    if (!json.is_object()) throw CorruptValue("top level is not an object");
    // Bypasses the tag check of fromJson(), so a domain whose only key is "$date" still loads as a
    // dictionary. persist() matches this by writing the top level without a wrapper.
    values_ = dictionaryFromJson(json);
  } catch (const Error& e) {
    values_.clear();
    const auto stamp = static_cast<long long>(std::floor(Date::now().timeIntervalSince1970()));
    fs::path aside = path_;
    aside += ".corrupt-" + std::to_string(stamp);
    std::error_code ec;
    // Moving the file keeps its contents for inspection, since the next save writes to path_. The
    // error_code form reports a failure in the log message instead of throwing.
    fs::rename(path_, aside, ec);
    defaultsLog().error("corrupt defaults file \"" + path_.filename().string() + "\" (" + e.what() +
                        "); " +
                        (ec ? "could not move it aside: " + ec.message()
                            : "moved aside to \"" + aside.filename().string() + "\"") +
                        "; starting empty");
  }
}

// The caller must hold mutex_, because values_ and dirty_ are used here without locking.
void UserDefaults::persist() {
  // Set first and cleared only after a successful write, so a failed save stays marked for
  // synchronize() to retry. An object without a file remains dirty after its first change.
  dirty_ = true;
  if (path_.empty()) return;
  try {
    Json json = Json::object();
    for (const auto& [key, value] : values_) json[key] = toJson(value);
    writeAtomically(path_, serializeJSON(json, true));
    dirty_ = false;
  } catch (const Error& e) {
    defaultsLog().error(std::string("cannot save defaults: ") + e.what());
  }
}

// Returns a copy made under the lock. The getters can then keep pointers into it while another
// thread changes the stored value.
std::optional<PropertyListValue> UserDefaults::lookup(std::string_view key) const {
  std::lock_guard lock(mutex_);
  if (auto it = values_.find(std::string(key)); it != values_.end()) return it->second;
  if (auto it = registered_.find(std::string(key)); it != registered_.end()) return it->second;
  return std::nullopt;
}

std::optional<PropertyListValue> UserDefaults::object(std::string_view key) const {
  return lookup(key);
}

// Tries each type in turn. Text is true when it is "yes" or "true" in any case, or starts with a
// number other than 0: "YES" and "1" are true, "0" and "on" are false.
bool UserDefaults::boolean(std::string_view key) const {
  const auto value = lookup(key);
  if (!value) return false;
  if (auto b = value->as<bool>()) return *b;
  if (auto i = value->as<std::int64_t>()) return *i != 0;
  if (auto d = value->as<double>()) return *d != 0;
  if (auto s = value->as<std::string>()) {
    const std::string lower = lowercase(*s);
    if (lower == "yes" || lower == "true") return true;
    return leadingInteger(*s) != 0;
  }
  return false;
}

// Absent or unconvertible values give 0, so a caller that must tell a missing key from a stored 0
// needs object(). Doubles lose their fraction and are clamped to the 64-bit range.
std::int64_t UserDefaults::integer(std::string_view key) const {
  const auto value = lookup(key);
  if (!value) return 0;
  if (auto i = value->as<std::int64_t>()) return *i;
  if (auto d = value->as<double>()) return truncated(*d);
  if (auto b = value->as<bool>()) return *b ? 1 : 0;
  if (auto s = value->as<std::string>()) return leadingInteger(*s);
  return 0;
}

double UserDefaults::doubleValue(std::string_view key) const {
  const auto value = lookup(key);
  if (!value) return 0;
  if (auto d = value->as<double>()) return *d;
  if (auto i = value->as<std::int64_t>()) return static_cast<double>(*i);
  if (auto b = value->as<bool>()) return *b ? 1 : 0;
  if (auto s = value->as<std::string>()) return leadingDouble(*s);
  return 0;
}

float UserDefaults::floatValue(std::string_view key) const {
  return static_cast<float>(doubleValue(key));
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
  const auto value = lookup(key);
  if (!value) return std::nullopt;
  if (auto s = value->as<std::string>()) return *s;
  return std::nullopt;
}

// One element that is not text makes the whole result absent, instead of a shortened list. An
// empty array gives an empty list.
std::optional<std::vector<std::string>> UserDefaults::stringArray(std::string_view key) const {
  const auto value = lookup(key);
  if (!value) return std::nullopt;
  const auto* array = value->as<PropertyListValue::Array>();
  if (!array) return std::nullopt;
  std::vector<std::string> strings;
  for (const auto& item : *array) {
    const auto* s = item.as<std::string>();
    if (!s) return std::nullopt;
    strings.push_back(*s);
  }
  return strings;
}

std::optional<PropertyListValue::Array> UserDefaults::array(std::string_view key) const {
  const auto value = lookup(key);
  // The null pointer stands for both a missing key and a value of another type, so the two look
  // the same to the caller. The getters below work likewise.
  if (auto a = value ? value->as<PropertyListValue::Array>() : nullptr) return *a;
  return std::nullopt;
}

std::optional<PropertyListValue::Dictionary> UserDefaults::dictionary(std::string_view key) const {
  const auto value = lookup(key);
  if (auto d = value ? value->as<PropertyListValue::Dictionary>() : nullptr) return *d;
  return std::nullopt;
}

std::optional<Data> UserDefaults::data(std::string_view key) const {
  const auto value = lookup(key);
  if (auto d = value ? value->as<Data>() : nullptr) return *d;
  return std::nullopt;
}

std::optional<Date> UserDefaults::date(std::string_view key) const {
  const auto value = lookup(key);
  if (auto d = value ? value->as<Date>() : nullptr) return *d;
  return std::nullopt;
}

// Saves on each call, before returning. A failed save is not reported here; the new value is still
// readable and synchronize() tells whether it reached the file.
void UserDefaults::set(std::string_view key, PropertyListValue value) {
  std::lock_guard lock(mutex_);
  values_.insert_or_assign(std::string(key), std::move(value));
  persist();
}

void UserDefaults::removeObject(std::string_view key) {
  std::lock_guard lock(mutex_);
  // A key that was not stored changes nothing, so the file is not rewritten. Registered values are
  // left alone and show through again after a removal.
  if (values_.erase(std::string(key)) == 0) return;
  persist();
}

// These values stay in memory and are never saved, so they must be registered again in each run.
// Registering a key twice keeps the later value.
void UserDefaults::registerDefaults(const PropertyListValue::Dictionary& defaults) {
  std::lock_guard lock(mutex_);
  for (const auto& [key, value] : defaults) registered_.insert_or_assign(key, value);
}

// Writes only when an earlier save did not succeed. The result is true when nothing is left
// unsaved, and false for a changed object that has no file.
bool UserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  if (dirty_) persist();
  return !dirty_;
}

}  // namespace fnd
