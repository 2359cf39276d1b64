#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/docdb/FieldValue.h"
#include "platform/foundation/JSON.h"

namespace svc {

// How both engines store a document: JSON where every value carries its type, so integers,
// doubles, timestamps and maps read back as what was written.
//   null, true/false, "text", [ … ]      as themselves
//   {"int": "-12"}                       64-bit integer, as decimal text
//   {"double": 0.5} / {"double": "NaN"}  double; "NaN", "Infinity", "-Infinity" as text
//   {"ts": [seconds, nanoseconds]}       timestamp
//   {"map": { … }}                       map
fnd::Json encodeDocument(const DocumentData& data);
std::string encodeDocumentText(const DocumentData& data);
// Throws fnd::JSONError naming what is malformed, nested past kMaxDocumentDepth or (for text)
// larger than kMaxDocumentBytes.
DocumentData decodeDocument(const fnd::Json& json);
DocumentData decodeDocumentText(std::string_view text);

// What a document may hold: maps and arrays nested at most this deep (a field's own map or
// array is the first level), and at most this many bytes of encoded text.
inline constexpr size_t kMaxDocumentDepth = 20;
inline constexpr size_t kMaxDocumentBytes = size_t{1} << 20;
// Throws DocumentDatabaseError (invalidArgument) naming the field when a document about to be
// written is nested too deep, holds a key or string that is not UTF-8 or holds NUL, or a delete
// marker anywhere but in the fields (or maps' fields) of a merge.
void checkWrittenDocument(const DocumentData& data, bool merge = false);
// The encoded text of a document about to be written: checked as above, and refused as well
// when larger than kMaxDocumentBytes.
std::string encodeWrittenDocument(const DocumentData& data, bool merge = false);

// Replaces every server-timestamp marker by `now`.
DocumentData resolveServerTimestamps(DocumentData data, Timestamp now);
// `update` laid over `base`: maps are merged key by key (into nothing, as into an empty map),
// a delete marker removes its field, every other value replaces.
DocumentData mergeDocuments(DocumentData base, const DocumentData& update);

// The database's ordering of values: null < booleans < numbers < timestamps < strings < arrays
// < maps; integers and doubles compare by value (NaN below every number).
int compareValues(const FieldValue& a, const FieldValue& b);
// Whether both values fall in one class of that ordering (numbers are one class).
bool sameTypeClass(const FieldValue& a, const FieldValue& b);

}  // namespace svc
