#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/graphics/PropertyValue.h"
#include "platform/photos/AssetRecord.h"

namespace ph {

// The media type of a type identifier: image, video (movies) or unknown.
MediaType mediaTypeOf(const std::string& typeIdentifier);

// The type identifier of a file name's extension, or empty when the system knows none.
std::string typeIdentifierForFilename(const std::string& filename);

// "yyyy:MM:dd HH:mm:ss" of an EXIF date, in the zone `offset` ("+02:00") when given, else in
// the device's zone. Nothing for text of another shape or an impossible date.
std::optional<fnd::Date> exifDate(const std::string& text,
                                  const std::optional<std::string>& offset = std::nullopt);

// The place of a {GPS} dictionary: latitude and longitude signed by their references,
// altitude negative below sea level (0 when absent). Nothing without both coordinates.
std::optional<Location> gpsLocation(const cg::PropertyDictionary& properties);

// Pixel size, original date and place of an encoded picture into `record`; false when the
// bytes are no picture this system reads.
bool readImageMetadata(const std::vector<uint8_t>& bytes, AssetRecord& record);

// The place of an ISO 6709 text such as "+59.3293+018.0686+012.500/"; nothing for another shape.
std::optional<Location> iso6709Location(const std::string& text);

// Duration, frame rate, upright pixel size, recorded date and place of a movie into `record`
// (120 frames per second or more mark it slow motion); false when the file is no movie this
// system reads.
bool readVideoMetadata(const std::filesystem::path& file, AssetRecord& record);

}  // namespace ph
