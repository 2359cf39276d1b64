#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/PropertyValue.h"

namespace cg {

class ImageSource;
using ImageSourceRef = std::shared_ptr<const ImageSource>;

// An encoded picture file (CGImageSource): its type, its property dictionaries under ImageIO's
// keys, full decodes and thumbnails. Immutable; decodes share nothing, so a source may be used
// from any thread. Pixels are never cached.
class ImageSource {
 public:
  // nullptr when the data is empty or of no image type this system reads.
  // kImageSourceTypeIdentifierHint picks among formats that share a container (DNG vs TIFF).
  static ImageSourceRef createWithData(std::shared_ptr<const std::vector<uint8_t>> data,
                                       const PropertyDictionary& options = {});
  static ImageSourceRef createWithData(std::vector<uint8_t> data,
                                       const PropertyDictionary& options = {});
  // Reads the whole file; nullptr when it cannot be read or is no image.
  static ImageSourceRef createWithURL(const std::string& path,
                                      const PropertyDictionary& options = {});

  // Type identifier: "public.jpeg", "public.png", "public.heic", "public.tiff", a RAW
  // identifier such as "com.adobe.raw-image".
  const std::string& type() const { return type_; }
  size_t count() const { return 1; }
  size_t primaryImageIndex() const { return 0; }
  const std::vector<uint8_t>& data() const { return *data_; }

  // Properties of image `index`; nothing when the index is out of range or the header is bad.
  std::optional<PropertyDictionary> copyProperties(size_t index,
                                                   const PropertyDictionary& options = {}) const;

  // The full image as stored (orientation not applied); nullptr on failure.
  ImageRef createImage(size_t index, const PropertyDictionary& options = {}) const;
  // A thumbnail as the options ask (kImageSourceThumbnailMaxPixelSize,
  // kImageSourceCreateThumbnailFromImageAlways / IfAbsent,
  // kImageSourceCreateThumbnailWithTransform); nullptr on failure.
  ImageRef createThumbnail(size_t index, const PropertyDictionary& options) const;

  // As above, throwing ImageIOError with the reason.
  ImageRef decodeImage(size_t index, const PropertyDictionary& options = {}) const;
  ImageRef decodeThumbnail(size_t index, const PropertyDictionary& options) const;

  enum class Format { JPEG, PNG, HEIF, TIFF, RAW, WebP };
  Format format() const { return format_; }

  ImageSource(std::shared_ptr<const std::vector<uint8_t>> data, Format format, std::string type);

 private:
  std::shared_ptr<const std::vector<uint8_t>> data_;
  Format format_;
  std::string type_;
};

// EXIF orientation (1…8) applied to pixels: the upright picture. Other values return `image`.
ImageRef imageByApplyingOrientation(const ImageRef& image, int exifOrientation);

// `image` scaled to width × height with an area filter (premultiplied, in the image's space);
// nullptr when the size is outside the limits.
ImageRef resampledImage(const Image& image, size_t width, size_t height);

}  // namespace cg
