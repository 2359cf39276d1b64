/*
 * Puts picture bytes through property reading, decoding, orientation, thumbnails and a JPEG copy.
 * The four targets share decodeWithMetadata() and differ in the formats they accept and the
 * options they pass. It leaves early in order of cost, so input of another format or of too large
 * a size is dropped before its pixels are asked for.
 */
#include <initializer_list>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/graphics/ImageSource.h"

namespace mirvok::fuzz {
namespace {

using cg::ImageSource;
using Format = ImageSource::Format;

// Pictures larger than this are within the decoders' limits but too slow to fuzz: they are
// read for their properties only.
constexpr int64_t kMaxFuzzPixels = int64_t(1) << 22;

void decodeWithMetadata(const uint8_t* data, size_t size, std::initializer_list<Format> formats,
                        const cg::PropertyDictionary& options = {}) {
  const auto source = ImageSource::createWithData(std::vector<uint8_t>(data, data + size), options);
  if (!source) return;
  bool wanted = false;
  // The format comes from the opened source, not from the target's name, so each target spends its
  // time on its own decoders.
  for (Format f : formats) wanted |= source->format() == f;
  if (!wanted) return;
  // Index 1 would be a second picture, and a source of these formats is held to offering one.
  if (source->copyProperties(1)) fail("a second image where there is one");
  const auto properties = source->copyProperties(0);
  if (!properties) return;
  const auto find = [&](const char* key) {
    const auto it = properties->find(key);
    return it == properties->end() ? std::nullopt : it->second.integer();
  };
  const auto width = find(cg::kImagePropertyPixelWidth),
             height = find(cg::kImagePropertyPixelHeight);
  // The signs are checked before the product, as two negative sides would multiply to a positive
  // count. 2048 by 2048 is exactly the limit and is still decoded.
  if (!width || !height || *width <= 0 || *height <= 0 || *width * *height > kMaxFuzzPixels) return;

  // A null image does not end the run yet: the thumbnail calls are tried first, and only the copy
  // needs the image.
  const cg::ImageRef image = source->createImage(0);
  if (image)
    (void)cg::imageByApplyingOrientation(image,
                                         int(find(cg::kImagePropertyOrientation).value_or(1)));
  (void)source->createThumbnail(0, {{cg::kImageSourceThumbnailMaxPixelSize, 48},
                                    {cg::kImageSourceCreateThumbnailFromImageIfAbsent, true}});
  (void)source->createThumbnail(0, {{cg::kImageSourceThumbnailMaxPixelSize, 48},
                                    {cg::kImageSourceCreateThumbnailFromImageAlways, true},
                                    {cg::kImageSourceCreateThumbnailWithTransform, true}});
  if (!image) return;

  // Saving a copy writes the metadata read from the file into a file of our own, which must
  // read back.
  const auto destination = cg::ImageDestination::createWithData("public.jpeg", 1);
  destination->addImageFromSource(source, 0);
  // Failing to write the copy is accepted; only a copy reported as finished has to read back.
  if (!destination->finalize()) return;
  const auto copy = ImageSource::createWithData(destination->data());
  if (!copy || !copy->copyProperties(0)) fail("a saved copy does not read back");
}

}  // namespace

int imageJpeg(const uint8_t* data, size_t size) {
  decodeWithMetadata(data, size, {Format::JPEG});
  return 0;
}

int imagePng(const uint8_t* data, size_t size) {
  decodeWithMetadata(data, size, {Format::PNG});
  return 0;
}

int imageHeif(const uint8_t* data, size_t size) {
  decodeWithMetadata(data, size, {Format::HEIF});
  return 0;
}

int imageTiffRaw(const uint8_t* data, size_t size) {
  decodeWithMetadata(data, size, {Format::TIFF, Format::RAW});
  // The second pass hints at camera RAW, so bytes that open differently without the hint get a try
  // there too. TIFF is left out because the first pass covers it.
  decodeWithMetadata(data, size, {Format::RAW},
                     {{cg::kImageSourceTypeIdentifierHint, "com.adobe.raw-image"}});
  return 0;
}

}  // namespace mirvok::fuzz
