#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageSource.h"
#include "platform/graphics/PropertyValue.h"

// Format dispatch behind ImageSource and ImageDestination.
namespace cg::codecs {

// Decodes the primary image. `maxPixelSize` > 0 lets a decoder pick a reduced size no smaller
// than that on the longer side. Throws ImageIOError.
ImageRef decode(ImageSource::Format format, const uint8_t* data, size_t size, size_t maxPixelSize);
// Property dictionary of the primary image. Throws ImageIOError for an unreadable header.
PropertyDictionary readProperties(ImageSource::Format format, const uint8_t* data, size_t size);
// The thumbnail stored in the file, or nullptr.
ImageRef embeddedThumbnail(ImageSource::Format format, const uint8_t* data, size_t size);

bool webpAvailable();
// "public.heic" / "public.heif" for an ISO media file with an image brand, else empty.
std::string heifBrandType(const uint8_t* data, size_t size);
// The RAW type identifier of a TIFF-based camera file, else empty.
std::string rawTypeOfTIFF(const uint8_t* data, size_t size);
bool rawRecognises(const uint8_t* data, size_t size);

}  // namespace cg::codecs

namespace cg::codecs {
bool heicEncoderAvailable();
// Encodes HEIC with quality 0…1, the EXIF of `properties` and the thumbnail they ask for
// (kImageDestinationEmbeddedThumbnailMaxPixelSize). Throws ImageIOError.
std::vector<uint8_t> encodeHeic(const Image& image, double quality,
                                const PropertyDictionary& properties);
}  // namespace cg::codecs
