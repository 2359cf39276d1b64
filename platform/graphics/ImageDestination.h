#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageSource.h"
#include "platform/graphics/PropertyValue.h"

namespace cg {

// Encodes images into memory or a file (CGImageDestination): "public.jpeg", "public.png",
// "public.heic". Properties given with an image go into the file (DPI, orientation and the
// {Exif}, {TIFF}, {GPS}, {IPTC} dictionaries); kImageDestinationLossyCompressionQuality sets
// the quality. One thread at a time.
class ImageDestination {
 public:
  // nullptr for a type this system cannot write or a count other than 1.
  static std::shared_ptr<ImageDestination> createWithData(const std::string& type, size_t count,
                                                          const PropertyDictionary& options = {});
  // Finalize writes the file atomically: a failed encode leaves no file behind.
  static std::shared_ptr<ImageDestination> createWithURL(const std::string& path,
                                                         const std::string& type, size_t count,
                                                         const PropertyDictionary& options = {});

  static bool canWrite(const std::string& type);

  void addImage(ImageRef image, const PropertyDictionary& properties = {});
  // A "public.jpeg" picture of width × height pixels in `colorSpace` whose rows `source` makes
  // a strip at a time during finalize(), each encoded as it comes: the whole picture is never
  // held. Other types refuse it at finalize().
  void addImageInStrips(size_t width, size_t height, ColorSpaceRef colorSpace, StripSource source,
                        const PropertyDictionary& properties = {});
  // Re-encodes image `index` of `source` with its properties, `properties` replacing keys.
  void addImageFromSource(ImageSourceRef source, size_t index,
                          const PropertyDictionary& properties = {});

  // Encodes what was added; false when the count does not match or encoding fails (the
  // reason is in errorMessage()).
  [[nodiscard]] bool finalize();
  const std::vector<uint8_t>& data() const { return data_; }
  const std::string& errorMessage() const { return error_; }

 private:
  ImageDestination() = default;
  struct Entry {
    ImageRef image;
    ImageSourceRef source;
    size_t index = 0;
    PropertyDictionary properties;
    StripSource strips;
    size_t width = 0, height = 0;
    ColorSpaceRef colorSpace;
  };
  std::string type_, path_;
  size_t count_ = 1;
  PropertyDictionary options_;
  std::vector<Entry> entries_;
  std::vector<uint8_t> data_;
  std::string error_;
  bool finalized_ = false;
};

// Writes bytes to a temporary file beside `path`, syncs and renames it over `path`.
void writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace cg
