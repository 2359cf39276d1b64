/*
 * Turns documents into typed JSON and back, checks them before a write, and holds the value
 * operations queries and writes build on: resolving time markers, merging and ordering. Writing
 * goes through encodeWrittenDocument, which checks the document, encodes it and then measures the
 * text; reading goes through decodeDocumentText, which measures, parses and then decodes.
 * Server-timestamp markers must be resolved before encoding, because the encoder throws on them.
 * The functions share no state, so a result depends on the arguments alone.
 */
#include "platform/docdb/DocumentCodec.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/docdb/DocumentDatabaseError.h"
#include "platform/foundation/PercentEncoding.h"

namespace svc {
namespace {

// Maps are wrapped under "map" because a bare object stands for a tagged value: a map whose one
// key is "int" becomes {"map": {"int": …}} and cannot be read back as an integer.
fnd::Json encodeValue(const FieldValue& value) {
  struct Visitor {
    fnd::Json operator()(const FieldValue::Null&) const { return nullptr; }
    fnd::Json operator()(bool v) const { return v; }
    fnd::Json operator()(std::int64_t v) const { return {{"int", std::to_string(v)}}; }
    fnd::Json operator()(double v) const {
      // JSON has no number for NaN or the infinities, so they travel as text under the same tag.
      if (std::isnan(v)) return {{"double", "NaN"}};
      if (std::isinf(v)) return {{"double", v > 0 ? "Infinity" : "-Infinity"}};
      return {{"double", v}};
    }
    fnd::Json operator()(const std::string& v) const { return v; }
    fnd::Json operator()(const Timestamp& v) const {
      return {{"ts", fnd::Json::array({v.seconds, v.nanoseconds})}};
    }
    fnd::Json operator()(const FieldValue::Array& v) const {
      fnd::Json out = fnd::Json::array();
      for (const auto& item : v) out.push_back(encodeValue(item));
      return out;
    }
    fnd::Json operator()(const FieldValue::Map& v) const {
      fnd::Json fields = fnd::Json::object();
      for (const auto& [key, item] : v) fields[key] = encodeValue(item);
      return {{"map", std::move(fields)}};
    }
    fnd::Json operator()(const FieldValue::ServerTimestamp&) const {
      throw fnd::JSONError("encode document: unresolved server timestamp");
    }
    // Only in the fields of a merge the server lays over what it stores.
    fnd::Json operator()(const FieldValue::DeleteField&) const { return {{"delete", true}}; }
  };
  return std::visit(Visitor{}, value.storage());
}

// Being noreturn, it lets decodeValue end in a call to it without returning a value.
[[noreturn]] void malformed(const std::string& what) {
  throw fnd::JSONError("decode document: " + what);
}

FieldValue decodeValue(const fnd::Json& json, size_t depth);

// `depth` counts the maps and arrays around these fields; recursion stops at the limit.
FieldValue::Map decodeFields(const fnd::Json& json, size_t depth) {
  if (!json.is_object()) malformed("fields are not an object");
  if (depth > kMaxDocumentDepth)
    malformed("nested deeper than " + std::to_string(kMaxDocumentDepth) + " levels");
  FieldValue::Map out;
  for (const auto& [key, item] : json.items()) out.emplace(key, decodeValue(item, depth));
  return out;
}

// The JSON shape picks the type: plain values first, then an object with exactly one key, the tag.
// A bare number is refused as untyped, since it would not tell an integer from a double.
FieldValue decodeValue(const fnd::Json& json, size_t depth) {
  if (json.is_null()) return {};
  if (json.is_boolean()) return json.get<bool>();
  if (json.is_string()) return json.get<std::string>();
  if (json.is_array()) {
    // A field of the document starts at depth 0 and its own array puts items at depth 1. With a
    // limit of 20, an array met at depth 19 is read and one at depth 20 is refused; maps reach the
    // same bound through decodeFields.
    if (depth + 1 > kMaxDocumentDepth)
      malformed("nested deeper than " + std::to_string(kMaxDocumentDepth) + " levels");
    FieldValue::Array out;
    for (const auto& item : json) out.push_back(decodeValue(item, depth + 1));
    return out;
  }
  // The value itself is not shown: it may be nested without end.
  if (!json.is_object() || json.size() != 1)
    malformed(std::string("untyped value of JSON type ") + json.type_name());
  const std::string& tag = json.begin().key();
  const fnd::Json& body = json.begin().value();
  if (tag == "int") {
    if (!body.is_string()) malformed("integer is not decimal text");
    const auto& text = body.get_ref<const std::string&>();
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character it cannot use, so "12a" yields 12 and is caught by
    // the end check; a number beyond 64 bits is caught by ec.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
      malformed("integer \"" + text + "\"");
    return v;
  }
  if (tag == "double") {
    // Integer-shaped numbers count too: {"double": 5} reads back as the double 5.0.
    if (body.is_number()) return body.get<double>();
    if (body == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (body == "Infinity") return std::numeric_limits<double>::infinity();
    if (body == "-Infinity") return -std::numeric_limits<double>::infinity();
    malformed(std::string("double of JSON type ") + body.type_name());
  }
  if (tag == "ts") {
    if (!body.is_array() || body.size() != 2 || !body[0].is_number_integer() ||
        !body[1].is_number_integer())
      malformed("timestamp that is not two integers");
    const auto nanos = body[1].get<std::int64_t>();
    // Tested as a 64-bit number, before the cast below narrows it to 32 bits, so a large value
    // cannot wrap into the valid range.
    if (nanos < 0 || nanos > 999'999'999) malformed("timestamp nanoseconds " + body[1].dump());
    return Timestamp{body[0].get<std::int64_t>(), static_cast<std::int32_t>(nanos)};
  }
  if (tag == "map") return decodeFields(body, depth + 1);
  malformed("unknown value type \"" + tag + "\"");
}

// The bytes of JSON text outside white space between tokens, which engines may add.
size_t compactSize(std::string_view text) {
  // White space inside strings counts, outside it does not: {"a b": 1} is 10 bytes long and counts
  // as 9.
  size_t size = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      // A backslash covers just the next character: \" does not end the string, but in \\" the
      // second backslash is used up and the quote does.
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      continue;
    } else if (c == '"') {
      inString = true;
    }
    ++size;
  }
  return size;
}

[[noreturn]] void refuse(const std::string& field, const std::string& what) {
  throw DocumentDatabaseError(DocumentErrorCode::invalidArgument,
                              "field \"" + field + "\" " + what);
}

}  // namespace

// Depth and text of every value, walked without recursion so no input exhausts the stack.
void checkWrittenDocument(const DocumentData& data, bool merge) {
  // `value` points into the caller's document, which stays unchanged during the walk; `field` is
  // the path for error messages, such as a.b[2].
  struct Pending {
    const FieldValue* value;
    std::string field;
    size_t depth;  // the maps and arrays around the value
    bool inArray;  // whether one of them is an array
  };
  const auto checkText = [](const std::string& text, const std::string& field, const char* what) {
    if (!fnd::isValidUTF8(text)) refuse(field, std::string("has a ") + what + " that is not UTF-8");
    if (text.find('\0') != std::string::npos)
      refuse(field, std::string("has a ") + what + " that holds NUL");
  };
  std::vector<Pending> pending;
  // Checks each key before queueing its value. If the joined path is not valid UTF-8, the error
  // names the parent, which has passed this check already.
  const auto pushFields = [&](const FieldValue::Map& map, const std::string& parent, size_t depth,
                              bool inArray) {
    for (const auto& [key, value] : map) {
      const std::string field = parent.empty() ? key : parent + "." + key;
      checkText(key, fnd::isValidUTF8(field) ? field : parent, "key");
      pending.push_back({&value, field, depth, inArray});
    }
  };
  pushFields(data, "", 0, false);
  while (!pending.empty()) {
    // Taken out of the vector first, because the pushes below may reallocate it.
    const Pending next = std::move(pending.back());
    pending.pop_back();
    // mergeDocuments replaces arrays whole, so a marker inside one would stay in the result.
    // inArray is handed down, which also catches a marker in a map within an array.
    if (next.value->as<FieldValue::DeleteField>() && (!merge || next.inArray))
      refuse(next.field, "is a delete marker outside the fields of a merge");
    if (const auto* text = next.value->as<std::string>()) {
      checkText(*text, next.field, "string");
      continue;
    }
    const auto* map = next.value->as<FieldValue::Map>();
    const auto* array = next.value->as<FieldValue::Array>();
    if (!map && !array) continue;
    // The same bound as in the decoder, so nesting accepted here can be read back.
    if (next.depth + 1 > kMaxDocumentDepth)
      refuse(next.field, "is nested deeper than " + std::to_string(kMaxDocumentDepth) + " levels");
    if (map) pushFields(*map, next.field, next.depth + 1, next.inArray);
    if (array)
      for (size_t i = 0; i < array->size(); ++i)
        pending.push_back(
            {&(*array)[i], next.field + "[" + std::to_string(i) + "]", next.depth + 1, true});
  }
}

namespace {

// Recurses together with resolveServerTimestamps, which handles the fields of maps. `now` is
// handed down unchanged, so the markers of one document all get the same time.
FieldValue resolveValue(FieldValue value, Timestamp now) {
  if (value.as<FieldValue::ServerTimestamp>()) return now;
  if (const auto* map = value.as<FieldValue::Map>())
    return FieldValue(resolveServerTimestamps(*map, now));
  if (const auto* array = value.as<FieldValue::Array>()) {
    FieldValue::Array out;
    for (const auto& item : *array) out.push_back(resolveValue(item, now));
    return out;
  }
  return value;
}

// The indexes follow the order of the alternatives in FieldValue's storage, so a change there must
// be carried over here. Ranks differ from indexes: a timestamp has index 5 but ranks 3, below a
// string with index 4 and rank 4.
int typeRank(const FieldValue& v) {
  switch (v.storage().index()) {
    case 0: return 0;          // null
    case 1: return 1;          // bool
    case 2: case 3: return 2;  // numbers
    case 5: return 3;          // timestamp
    case 4: return 4;          // string
    case 6: return 5;          // array
    case 7: return 6;          // map
    default: return 7;         // the markers
  }
}

// Needs nothing but <, and would therefore call NaN equal to any number; compareNumbers sorts NaN
// out first.
template <class T>
int order(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

int compareNumbers(const FieldValue& a, const FieldValue& b) {
  const auto* ai = a.as<std::int64_t>();
  const auto* bi = b.as<std::int64_t>();
  if (ai && bi) return order(*ai, *bi);
  // long double holds every int64 exactly, so mixed comparisons are exact.
  const long double x = ai ? static_cast<long double>(*ai) : *a.as<double>();
  const long double y = bi ? static_cast<long double>(*bi) : *b.as<double>();
  // NaN against NaN gives 0, NaN against 5 gives -1 and 5 against NaN gives 1, which keeps the
  // ordering consistent, as sorting requires.
  if (std::isnan(x) || std::isnan(y)) return std::isnan(x) ? (std::isnan(y) ? 0 : -1) : 1;
  return order(x, y);
}

}  // namespace

fnd::Json encodeDocument(const DocumentData& data) {
  fnd::Json out = fnd::Json::object();
  for (const auto& [key, value] : data) out[key] = encodeValue(value);
  return out;
}

std::string encodeDocumentText(const DocumentData& data) { return encodeDocument(data).dump(); }

DocumentData decodeDocument(const fnd::Json& json) { return decodeFields(json, 0); }

DocumentData decodeDocumentText(std::string_view text) {
  // The scan in compactSize runs only when the raw size is over the limit. Text that exceeds it
  // merely by white space between tokens is still read.
  if (text.size() > kMaxDocumentBytes && compactSize(text) > kMaxDocumentBytes)
    malformed("larger than " + std::to_string(kMaxDocumentBytes) + " bytes");
  return decodeDocument(fnd::parseJSON(text));
}

std::string encodeWrittenDocument(const DocumentData& data, bool merge) {
  // Has to come before encoding: it bounds the nesting and with it the recursion of encodeValue.
  checkWrittenDocument(data, merge);
  std::string text = encodeDocumentText(data);
  // Text of exactly 1048576 bytes passes; one byte more is refused.
  if (text.size() > kMaxDocumentBytes)
    throw DocumentDatabaseError(DocumentErrorCode::invalidArgument,
                                "document of " + std::to_string(text.size()) +
                                    " bytes is larger than the limit of " +
                                    std::to_string(kMaxDocumentBytes));
  return text;
}

DocumentData resolveServerTimestamps(DocumentData data, Timestamp now) {
  for (auto& [key, value] : data) value = resolveValue(std::move(value), now);
  return data;
}

// Laying {a: {y: delete, z: 3}} over {a: {x: 1, y: 2}} gives {a: {x: 1, z: 3}}. Arrays are not
// merged but replaced whole.
DocumentData mergeDocuments(DocumentData base, const DocumentData& update) {
  for (const auto& [key, value] : update) {
    auto it = base.find(key);
    if (value.as<FieldValue::DeleteField>()) {
      if (it != base.end()) base.erase(it);
      continue;
    }
    const auto* incoming = value.as<FieldValue::Map>();
    const auto* existing = it == base.end() ? nullptr : it->second.as<FieldValue::Map>();
    // An incoming map goes through the recursion even when nothing or a non-map is stored, because
    // that is what drops the delete markers nested in it.
    if (incoming)
      base.insert_or_assign(
          key, FieldValue(mergeDocuments(existing ? *existing : FieldValue::Map{}, *incoming)));
    else
      base.insert_or_assign(key, value);
  }
  return base;
}

bool sameTypeClass(const FieldValue& a, const FieldValue& b) { return typeRank(a) == typeRank(b); }

int compareValues(const FieldValue& a, const FieldValue& b) {
  const int ra = typeRank(a), rb = typeRank(b);
  // Past this point both values share a class, so the as<> pointers dereferenced below are not
  // null.
  if (ra != rb) return order(ra, rb);
  switch (ra) {
    case 1: return order(*a.as<bool>(), *b.as<bool>());
    case 2: return compareNumbers(a, b);
    case 3: return order(*a.as<Timestamp>(), *b.as<Timestamp>());
    case 4: return order(*a.as<std::string>(), *b.as<std::string>());
    case 5: {
      const auto& x = *a.as<FieldValue::Array>();
      const auto& y = *b.as<FieldValue::Array>();
      // [1, 2] sorts before [1, 3], and [1] before [1, 0]: the length decides only when the shared
      // part is equal.
      for (size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (int c = compareValues(x[i], y[i])) return c;
      return order(x.size(), y.size());
    }
    case 6: {
      const auto& x = *a.as<FieldValue::Map>();
      const auto& y = *b.as<FieldValue::Map>();
      auto i = x.begin();
      auto j = y.begin();
      // Entries are compared in pairs, key before value: {a: 1, b: 9} sorts before {a: 1, c: 0}
      // because b < c, and the 9 is not looked at.
      for (; i != x.end() && j != y.end(); ++i, ++j) {
        if (int c = order(i->first, j->first)) return c;
        if (int c = compareValues(i->second, j->second)) return c;
      }
      return order(x.size(), y.size());
    }
    // Two nulls are equal, and so are two markers, even of different kinds.
    default: return 0;
  }
}

}  // namespace svc
