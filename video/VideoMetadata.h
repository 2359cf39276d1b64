#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/graphics/PropertyValue.h"

namespace mirvok {

// One value of a video's metadata dictionary: text, number, date or raw bytes.
using VideoMetadataValue = std::variant<std::string, double, fnd::Date, fnd::Data>;
using VideoMetadata = std::map<std::string, VideoMetadataValue>;

// The stored form on the record: text, real and data as they are; a date as a one-entry
// dictionary {"date": seconds since 2001-01-01}.
cg::PropertyDictionary storedMetadata(const VideoMetadata& metadata);
VideoMetadata metadataFromStored(const cg::PropertyDictionary& stored);

}  // namespace mirvok
