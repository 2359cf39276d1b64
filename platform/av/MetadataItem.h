#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"

namespace av {

// Key spaces and formats of metadata items.
inline constexpr const char* kMetadataKeySpaceCommon = "comn";
inline constexpr const char* kMetadataKeySpaceQuickTimeMetadata = "mdta";
inline constexpr const char* kMetadataKeySpaceQuickTimeUserData = "udta";
inline constexpr const char* kMetadataFormatQuickTimeMetadata = "com.apple.quicktime.mdta";
inline constexpr const char* kMetadataFormatQuickTimeUserData = "com.apple.quicktime.udta";

// Identifiers ("<key space>/<key>") and common keys.
inline constexpr const char* kMetadataIdentifierQuickTimeMetadataDescription =
    "mdta/com.apple.quicktime.description";
inline constexpr const char* kMetadataCommonKeyTitle = "title";
inline constexpr const char* kMetadataCommonKeyDescription = "description";
inline constexpr const char* kMetadataCommonKeyCreationDate = "creationDate";
inline constexpr const char* kMetadataCommonKeyLocation = "location";
inline constexpr const char* kMetadataCommonKeySoftware = "software";
inline constexpr const char* kMetadataCommonKeyMake = "make";
inline constexpr const char* kMetadataCommonKeyModel = "model";
inline constexpr const char* kMetadataCommonKeyArtist = "artist";

inline constexpr const char* kMetadataBaseDataTypeUTF8 = "com.apple.metadata.datatype.UTF-8";

// AVMetadataItem: one key and value. Movie files store values as UTF-8 text; the typed
// accessors read that text as a number, an ISO 8601 date or bytes.
struct MetadataItem {
  std::string keySpace;
  std::string key;
  std::string value;
  std::string dataType = kMetadataBaseDataTypeUTF8;
  // The common key this item also answers to, empty when none.
  std::string commonKey;

  // "<key space>/<key>".
  std::string identifier() const { return keySpace + "/" + key; }
  // Sets key space and key from an identifier; false when it has no "/".
  bool setIdentifier(const std::string& identifier);

  const std::string& stringValue() const { return value; }
  std::optional<double> numberValue() const;
  std::optional<fnd::Date> dateValue() const;
  fnd::Data dataValue() const { return fnd::dataFromString(value); }

  friend bool operator==(const MetadataItem&, const MetadataItem&) = default;
};

// The common key a QuickTime metadata key or FFmpeg tag name stands for, empty when none.
std::string commonKeyForKey(const std::string& key);
// The QuickTime metadata key (mdta) a common key is written under.
std::string quickTimeKeyForCommonKey(const std::string& commonKey);

// AVMetadataItemFilter: `forSharing` drops location and device-identifying items.
class MetadataItemFilter {
 public:
  static MetadataItemFilter forSharing() { return MetadataItemFilter(); }
  std::vector<MetadataItem> apply(const std::vector<MetadataItem>& items) const;

 private:
  MetadataItemFilter() = default;
};

}  // namespace av
