/*
 * Converts video metadata between its typed form and the property dictionary kept on the record,
 * wrapping dates so that they stay distinct from plain numbers.
 */
#include "video/VideoMetadata.h"

namespace mirvok {
namespace {
constexpr const char* kDateKey = "date";
}

cg::PropertyDictionary storedMetadata(const VideoMetadata& metadata) {
  cg::PropertyDictionary out;
  for (const auto& [key, value] : metadata) {
    if (const auto* s = std::get_if<std::string>(&value)) {
      out[key] = *s;
    } else if (const auto* n = std::get_if<double>(&value)) {
      out[key] = *n;
    } else if (const auto* d = std::get_if<fnd::Date>(&value)) {
      // A bare number would read back as a double, losing the type.
      out[key] = cg::PropertyDictionary{{kDateKey, d->timeIntervalSinceReferenceDate()}};
    } else {
      out[key] = std::get<fnd::Data>(value);
    }
  }
  return out;
}

VideoMetadata metadataFromStored(const cg::PropertyDictionary& stored) {
  VideoMetadata out;
  for (const auto& [key, value] : stored) {
    if (const auto* s = value.string()) {
      out[key] = *s;
    } else if (const auto* bytes = value.data()) {
      out[key] = *bytes;
    } else if (const auto* dict = value.dictionary()) {
      const auto it = dict->find(kDateKey);
      // Dictionaries of another shape are dropped, and so are values of other kinds: {"date": 0}
      // becomes the reference date, while {"date": 0, "zone": 1} yields no entry.
      if (dict->size() == 1 && it != dict->end() && it->second.number())
        out[key] = fnd::Date(*it->second.number());
    } else if (auto n = value.number()) {
      out[key] = *n;
    }
  }
  return out;
}

}  // namespace mirvok
