#pragma once

#include <optional>

#include "platform/foundation/Data.h"
#include "platform/graphics/PropertyValue.h"

namespace mirvok {

// The stored form of a metadata dictionary attribute: JSON in which every value names its kind
// ({"int": 1}, {"real": 2.5}, {"bool": true}, {"string": "x"}, {"data": "<Base64>"},
// {"array": [...]}, {"dict": {...}}), so integers, reals and Booleans come back apart.
// Throws fnd::JSONError for a string that is not UTF-8 or a number that is not finite.
fnd::Data encodePropertyDictionary(const cg::PropertyDictionary& dictionary);
// Nothing for bytes that are not such a dictionary.
std::optional<cg::PropertyDictionary> decodePropertyDictionary(const fnd::Data& bytes);

}  // namespace mirvok
