#pragma once

#include <string>
#include <string_view>

#include "platform/foundation/JSON.h"
#include "platform/services/FieldValue.h"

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
// Throws fnd::JSONError naming what is malformed.
DocumentData decodeDocument(const fnd::Json& json);
DocumentData decodeDocumentText(std::string_view text);

// Replaces every server-timestamp marker by `now`.
DocumentData resolveServerTimestamps(DocumentData data, Timestamp now);
// `update` laid over `base`: maps are merged key by key, every other value replaces.
DocumentData mergeDocuments(DocumentData base, const DocumentData& update);

// The database's ordering of values: null < booleans < numbers < timestamps < strings < arrays
// < maps; integers and doubles compare by value (NaN below every number).
int compareValues(const FieldValue& a, const FieldValue& b);
// Whether both values fall in one class of that ordering (numbers are one class).
bool sameTypeClass(const FieldValue& a, const FieldValue& b);

}  // namespace svc
