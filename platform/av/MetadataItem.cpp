/*
 * Translates metadata keys between their common, QuickTime and FFmpeg names, reads an item's text
 * value as a number or date, and filters out items that tell place or device. Both key lookups
 * walk the kKeys table, and setIdentifier uses one of them to keep an item's commonKey in step
 * with its key.
 */
#include "platform/av/MetadataItem.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace av {
namespace {

struct KeyName {
  const char* common;
  const char* quickTime;  // mdta key
  const char* tag;        // FFmpeg's name for the user-data atom
};

constexpr KeyName kKeys[] = {
    {kMetadataCommonKeyTitle, "com.apple.quicktime.title", "title"},
    {kMetadataCommonKeyDescription, "com.apple.quicktime.description", "comment"},
    {kMetadataCommonKeyCreationDate, "com.apple.quicktime.creationdate", "date"},
    {kMetadataCommonKeyLocation, "com.apple.quicktime.location.ISO6709", "location"},
    {kMetadataCommonKeySoftware, "com.apple.quicktime.software", "encoder"},
    {kMetadataCommonKeyMake, "com.apple.quicktime.make", "make"},
    {kMetadataCommonKeyModel, "com.apple.quicktime.model", "model"},
    {kMetadataCommonKeyArtist, "com.apple.quicktime.artist", "artist"},
};

}  // namespace

bool MetadataItem::setIdentifier(const std::string& identifier) {
  const auto slash = identifier.find('/');
  // Without a slash the item stays as it was. Only the first slash splits, so later ones remain in
  // the key.
  if (slash == std::string::npos) return false;
  keySpace = identifier.substr(0, slash);
  key = identifier.substr(slash + 1);
  commonKey = commonKeyForKey(key);
  return true;
}

std::optional<double> MetadataItem::numberValue() const {
  if (value.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(value.c_str(), &end);
  // The whole text must be a number: "12" gives 12, while "12 fps" gives none.
  if (end == value.c_str() || *end != '\0') return std::nullopt;
  return v;
}

std::optional<fnd::Date> MetadataItem::dateValue() const {
  // "2026-01-02T03:04:05Z", "2026-01-02T03:04:05+0100", with optional fractional seconds.
  int y, mo, d, h, mi;
  double s;
  int consumed = 0;
  // %n is not counted in the result, so 6 means that every field was read. For
  // "2026-01-02T03:04:05Z" consumed is 19, the index of the Z.
  if (std::sscanf(value.c_str(), "%4d-%2d-%2dT%2d:%2d:%lf%n", &y, &mo, &d, &h, &mi, &s,
                  &consumed) != 6)
    return std::nullopt;
  std::tm tm{};
  // tm counts years from 1900 and months from 0: January 2026 is 126 and 0.
  tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d, tm.tm_hour = h, tm.tm_min = mi;
  // The seconds are added apart because tm holds whole ones only, which would lose the fraction.
  double epoch = double(timegm(&tm)) + s;
  const char* zone = value.c_str() + consumed;
  if (*zone == '+' || *zone == '-') {
    int zh = 0, zm = 0;
    if (std::sscanf(zone + 1, "%2d:%2d", &zh, &zm) < 1 &&
        std::sscanf(zone + 1, "%2d%2d", &zh, &zm) < 1)
      return std::nullopt;
    const double offset = (zh * 60 + zm) * 60.0;
    // Local time ahead of UTC is moved back: 03:04:05+01:00 is 02:04:05 UTC.
    epoch += *zone == '+' ? -offset : offset;
  } else if (*zone != 'Z' && *zone != '\0') {
    // A missing zone is read as UTC; other trailing text gives no date.
    return std::nullopt;
  }
  return fnd::Date::fromTimeIntervalSince1970(epoch);
}

std::string commonKeyForKey(const std::string& key) {
  for (const KeyName& k : kKeys) {
    if (key == k.quickTime || key == k.tag || key == k.common) return k.common;
  }
  if (key == "creation_time") return kMetadataCommonKeyCreationDate;
  // An unknown key gives an empty name, whereas quickTimeKeyForCommonKey hands an unknown one back
  // unchanged.
  return {};
}

std::string quickTimeKeyForCommonKey(const std::string& commonKey) {
  for (const KeyName& k : kKeys) {
    if (commonKey == k.common) return k.quickTime;
  }
  return commonKey;
}

std::vector<MetadataItem> MetadataItemFilter::apply(const std::vector<MetadataItem>& items) const {
  std::vector<MetadataItem> kept;
  for (const MetadataItem& item : items) {
    const std::string& c = item.commonKey;
    // The search in key catches location keys outside the table, whose commonKey is empty.
    if (c == kMetadataCommonKeyLocation || c == kMetadataCommonKeyMake ||
        c == kMetadataCommonKeyModel || item.key.find("location") != std::string::npos)
      continue;
    kept.push_back(item);
  }
  return kept;
}

}  // namespace av
