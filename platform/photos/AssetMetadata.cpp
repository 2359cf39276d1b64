/*
 * Fills an AssetRecord from a picture's properties or a movie's tracks and common metadata, and
 * maps file names to media types. The two readers share a pattern: they return false before
 * touching the record if the source can't be opened, then overwrite its date and place only when
 * the file yields usable ones. Small parsers for EXIF dates, zone offsets, GPS dictionaries and
 * ISO 6709 text do the work and report unusable input as nullopt.
 */
#include "platform/photos/AssetMetadata.h"

#include <cmath>
#include <cstdio>

#include "platform/av/Asset.h"
#include "platform/foundation/TimeZone.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImageSource.h"
#include "platform/graphics/UTType.h"

namespace ph {
namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count as the end of the previous year, so a leap day falls last in its
  // year and shifts no month after it.
  y -= m <= 2;
  // Division truncates towards zero, so negative years are moved down first: year -1 belongs to
  // era -1, not 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of a year that starts on 1 March: April is month 1, and (153 + 2) / 5 = 31 days precede
  // it.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and the epoch. 1970-01-01
  // gives 4 × 146097 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

std::optional<int> parseOffset(const std::string& text) {
  int h = 0, m = 0;
  char sign = 0;
  char tail = 0;
  // Exactly three conversions: a fourth means text follows the minutes. "-05:00" gives -18000
  // seconds.
  if (std::sscanf(text.c_str(), "%c%2d:%2d%c", &sign, &h, &m, &tail) != 3) return std::nullopt;
  if ((sign != '+' && sign != '-') || h > 14 || m > 59) return std::nullopt;
  const int seconds = h * 3600 + m * 60;
  return sign == '-' ? -seconds : seconds;
}

std::optional<double> number(const cg::PropertyDictionary& d, const char* key) {
  auto it = d.find(key);
  // A missing key and a value that is not a number look the same to callers.
  return it == d.end() ? std::nullopt : it->second.number();
}

std::string string(const cg::PropertyDictionary& d, const char* key) {
  auto it = d.find(key);
  const std::string* s = it == d.end() ? nullptr : it->second.string();
  return s ? *s : std::string();
}

}  // namespace

MediaType mediaTypeOf(const std::string& typeIdentifier) {
  auto type = cg::UTType::withIdentifier(typeIdentifier);
  if (!type) return MediaType::unknown;
  if (type->conforms(cg::UTType::image())) return MediaType::image;
  if (type->conforms(cg::UTType::movie()) || type->conforms(cg::UTType::video()))
    return MediaType::video;
  return MediaType::unknown;
}

std::string typeIdentifierForFilename(const std::string& filename) {
  const auto dot = filename.rfind('.');
  // A leading dot marks a hidden name, not an extension, and "a." has nothing after the dot;
  // "a.tar.gz" is looked up as "gz".
  if (dot == std::string::npos || dot == 0 || dot + 1 == filename.size()) return {};
  auto type = cg::UTType::withFilenameExtension(filename.substr(dot + 1));
  // A dynamic type is a placeholder for an extension nobody declared, so it counts as unknown.
  if (!type || type->isDynamic()) return {};
  return type->identifier();
}

std::optional<fnd::Date> exifDate(const std::string& text,
                                  const std::optional<std::string>& offset) {
  int y, mo, d, h, mi, s;
  char tail = 0;
  // The length check refuses short fields such as "2024:5:6 7:8:9", which sscanf alone would
  // accept.
  if (text.size() != 19 ||
      std::sscanf(text.c_str(), "%4d:%2d:%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
    return std::nullopt;
  // Second 60 is let through for leap seconds and carries into the next minute.
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60)
    return std::nullopt;
  const double naive = double(daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s);
  const fnd::Date asUTC = fnd::Date::fromTimeIntervalSince1970(naive);
  // An offset that can't be parsed is treated like a missing one: the device's zone is used.
  std::optional<int> zone = offset ? parseOffset(*offset) : std::nullopt;
  const int seconds = zone ? *zone : fnd::TimeZone::current().secondsFromGMT(asUTC);
  // Local time is ahead of UTC by the offset, so it is subtracted: 09:08:09 at +02:00 is 07:08:09
  // UTC.
  return asUTC - double(seconds);
}

std::optional<Location> gpsLocation(const cg::PropertyDictionary& properties) {
  const cg::PropertyDictionary* gps =
      cg::dictionaryValue(properties, cg::kImagePropertyGPSDictionary);
  if (!gps) return std::nullopt;
  auto lat = number(*gps, cg::kImagePropertyGPSLatitude);
  auto lon = number(*gps, cg::kImagePropertyGPSLongitude);
  if (!lat || !lon) return std::nullopt;
  Location l{*lat, *lon, number(*gps, cg::kImagePropertyGPSAltitude).value_or(0)};
  // The stored numbers are unsigned by convention and the reference holds the direction; without a
  // reference the sign stays as it is.
  if (string(*gps, cg::kImagePropertyGPSLatitudeRef) == "S") l.latitude = -l.latitude;
  if (string(*gps, cg::kImagePropertyGPSLongitudeRef) == "W") l.longitude = -l.longitude;
  if (number(*gps, cg::kImagePropertyGPSAltitudeRef).value_or(0) == 1) l.altitude = -l.altitude;
  return l;
}

bool readImageMetadata(const std::vector<uint8_t>& bytes, AssetRecord& record) {
  auto source = cg::ImageSource::createWithData(bytes, {{cg::kImageSourceShouldCache, false}});
  if (!source) return false;
  auto properties = source->copyProperties(source->primaryImageIndex());
  if (!properties) return false;
  record.mediaType = MediaType::image;
  // A type the caller has already set wins over the one found in the bytes.
  if (record.uniformTypeIdentifier.empty()) record.uniformTypeIdentifier = source->type();
  auto width = number(*properties, cg::kImagePropertyPixelWidth);
  auto height = number(*properties, cg::kImagePropertyPixelHeight);
  // Quarter turns swap the stored sides.
  const int orientation = int(number(*properties, cg::kImagePropertyOrientation).value_or(1));
  // A picture stored as 4000 × 3000 with orientation 6 is recorded as 3000 × 4000. A missing
  // orientation counts as 1, upright.
  const bool turned = orientation >= 5 && orientation <= 8;
  record.pixelWidth = int64_t((turned ? height : width).value_or(0));
  record.pixelHeight = int64_t((turned ? width : height).value_or(0));
  if (const auto* exif = cg::dictionaryValue(*properties, cg::kImagePropertyExifDictionary)) {
    const std::string offset = string(*exif, "OffsetTimeOriginal");
    auto date = exifDate(string(*exif, cg::kImagePropertyExifDateTimeOriginal),
                         offset.empty() ? std::nullopt : std::optional<std::string>(offset));
    if (date) record.creationDate = date;
  }
  if (auto place = gpsLocation(*properties)) record.location = place;
  return true;
}

std::optional<Location> iso6709Location(const std::string& text) {
  // Signed latitude and longitude, an optional signed altitude, then "/" or the end.
  double v[3] = {0, 0, 0};
  int count = 0;
  size_t i = 0;
  while (i < text.size() && count < 3 && (text[i] == '+' || text[i] == '-')) {
    size_t used = 0;
    try {
      // stod stops at the next sign, which separates the numbers: "+59.3293+018.0686/" is read as
      // 8 and then 9 characters, leaving "/".
      v[count] = std::stod(text.substr(i), &used);
    } catch (const std::exception&) {
      return std::nullopt;
    }
    if (used < 2) return std::nullopt;
    i += used;
    ++count;
  }
  if (count < 2 || (i < text.size() && text.substr(i) != "/")) return std::nullopt;
  // Checked after parsing, so "+95.0000+010.0000/" has the right shape but gives no place.
  if (v[0] < -90 || v[0] > 90 || v[1] < -180 || v[1] > 180) return std::nullopt;
  return Location{v[0], v[1], v[2]};
}

bool readVideoMetadata(const std::filesystem::path& file, AssetRecord& record) {
  auto asset = av::Asset::make(fnd::URL::fileURL(file));
  if (asset->loadError()) return false;
  auto tracks = asset->tracksWithMediaType(av::MediaType::video);
  if (tracks.empty()) return false;
  record.mediaType = MediaType::video;
  const double seconds = asset->duration().seconds();
  // An indefinite duration is not finite and is stored as 0.
  record.duration = std::isfinite(seconds) ? seconds : 0;
  const cg::Size size = tracks.front()->orientedNaturalSize();
  // The cast truncates, so adding a half rounds to the nearest pixel: 1079.6 becomes 1080.
  record.pixelWidth = int64_t(size.width + 0.5);
  record.pixelHeight = int64_t(size.height + 0.5);
  record.frameRate = tracks.front()->nominalFrameRate();
  // A flag already set stays set, even when the nominal rate is below the threshold.
  record.slowMotion = record.slowMotion || record.frameRate >= kSlowMotionFrameRate;
  for (const av::MetadataItem& item : asset->commonMetadata()) {
    // Common items go by their common key.
    if (item.key == av::kMetadataCommonKeyCreationDate) {
      if (auto date = item.dateValue()) record.creationDate = date;
    } else if (item.key == av::kMetadataCommonKeyLocation) {
      if (auto place = iso6709Location(item.stringValue())) record.location = place;
    }
  }
  return true;
}

}  // namespace ph
