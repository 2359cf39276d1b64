#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/PropertyValue.h"

// EXIF, TIFF, GPS, IPTC and auxiliary metadata under ImageIO's keys, through exiv2.
namespace cg::metadata {

// Orientation and the {TIFF}, {Exif}, {GPS}, {IPTC}, {ExifAux} dictionaries of a file exiv2
// reads (JPEG, PNG, TIFF, camera RAW). Unreadable or garbage metadata gives an empty
// dictionary, never an error.
PropertyDictionary readFile(const uint8_t* data, size_t size);
// The same from a bare EXIF block that starts with its TIFF header (HEIF's Exif item).
PropertyDictionary readExifBlock(const uint8_t* data, size_t size);

// The JPEG thumbnail stored in the file's EXIF (IFD1), or empty.
std::vector<uint8_t> embeddedThumbnail(const uint8_t* data, size_t size);

// True when `properties` holds anything that goes into EXIF, IPTC or XMP.
bool hasWritableMetadata(const PropertyDictionary& properties);

// Writes the metadata of `properties` into an encoded JPEG or PNG (in place). Values of a
// wrong type or unknown keys are skipped. `width` and `height` fill PixelX/YDimension. A JPEG's
// EXIF also gets the tags the standard requires (ExifVersion 0232, FlashpixVersion, ColorSpace
// after its ICC profile, ComponentsConfiguration, YCbCrPositioning, the resolution).
// Throws ImageIOError when exiv2 cannot rewrite the file.
void writeFile(std::vector<uint8_t>& file, const PropertyDictionary& properties, size_t width,
               size_t height);
// A bare EXIF block (TIFF header first) for `properties`; empty when there is nothing to write.
std::vector<uint8_t> makeExifBlock(const PropertyDictionary& properties, size_t width,
                                   size_t height);

}  // namespace cg::metadata
