/*
 * Routes each supported container format to its codec for decoding, property reading and stored
 * thumbnails, and names HEIF and RAW types from a file's bytes. Each call gets the whole file as
 * pointer and size, and nothing is kept between calls. Properties are gathered in two stages:
 * header facts from the codec, then file metadata that fills the gaps, so the order inside each
 * case decides which value wins. Codec errors pass through to the caller, except that a stored
 * JPEG thumbnail that fails to decode becomes nullptr. HEIC encoding also passes through here,
 * where the EXIF block and thumbnail size are prepared.
 */
#include "platform/graphics/ImageCodecs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/HeifCodec.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/Metadata.h"
#include "platform/graphics/PngCodec.h"
#include "platform/graphics/RawCodec.h"
#include "platform/graphics/TiffCodec.h"

namespace cg::codecs {

namespace {

// Metadata keys join the codec's own; the codec's pixel facts win.
void mergeMetadata(PropertyDictionary& p, PropertyDictionary meta) {
  // Taken by value, so the values can be moved out. A sub-dictionary counts as one key: if p
  // already has it, the incoming one is dropped whole, not merged entry by entry.
  for (auto& [k, v] : meta)
    if (!p.count(k)) p[k] = std::move(v);
}

// DPI from the TIFF resolution tags, when the codec gave none.
void addDpiFromTIFF(PropertyDictionary& p) {
  // This points into p, so every read through it is finished before the first write to p below.
  const PropertyDictionary* t = dictionaryValue(p, kImagePropertyTIFFDictionary);
  if (!t || p.count(kImagePropertyDPIWidth)) return;
  auto get = [&](const char* k) -> std::optional<double> {
    auto it = t->find(k);
    return it == t->end() ? std::nullopt : it->second.number();
  };
  const auto x = get(kImagePropertyTIFFXResolution), y = get(kImagePropertyTIFFYResolution);
  // A missing unit counts as 2, inches, which is the TIFF default.
  const double unit = get(kImagePropertyTIFFResolutionUnit).value_or(2);
  // Written as a negated comparison so that NaN is refused too; std::lround has no valid result
  // for it.
  if (!x || !y || !(*x > 0) || !(*y > 0)) return;
  // Unit 3 is the centimetre: 118.11 pixels per cm times 2.54 is 299.9994, which rounds to 300
  // DPI.
  const double k = unit == 3 ? 2.54 : 1;
  p[kImagePropertyDPIWidth] = int64_t(std::lround(*x * k));
  p[kImagePropertyDPIHeight] = int64_t(std::lround(*y * k));
}

// The noreturn attribute lets decode() end in this call without returning a value.
[[noreturn]] void unsupported(const char* what) {
  throw ImageIOError(std::string("image source: ") + what + " files are not supported");
}

}  // namespace

ImageRef decode(ImageSource::Format format, const uint8_t* data, size_t size, size_t maxPixelSize) {
  switch (format) {
    case ImageSource::Format::JPEG: {
      // The DCT scales by eighths: pick the smallest that still covers the requested size.
      int eighths = 8;
      // With 0 the header is not read separately and the picture is decoded at 8/8, full size.
      if (maxPixelSize > 0) {
        const jpeg::Info info = jpeg::readInfo(data, size);
        // The division rounds up. For a longer side of 4000 and a request of 1000 the loop stops
        // at 2, since 2/8 gives exactly 1000 and 1/8 only 500; a request of 1001 stops at 3,
        // giving 1500. A request above the picture's own size leaves 8.
        const size_t longer = std::max(info.width, info.height);
        while (eighths > 1 && (longer * size_t(eighths - 1) + 7) / 8 >= maxPixelSize) --eighths;
      }
      return jpeg::decode(data, size, eighths);
    }
    // PNG and TIFF ignore maxPixelSize and come back at full size, so a caller that needs a limit
    // must still scale the result.
    case ImageSource::Format::PNG:
      return png::decode(data, size);
    case ImageSource::Format::HEIF:
      return heif::decode(data, size, maxPixelSize);
    case ImageSource::Format::TIFF:
      return tiff::decode(data, size);
    case ImageSource::Format::RAW:
      return raw::decode(data, size, maxPixelSize);
    case ImageSource::Format::WebP:
      unsupported("WebP");
  }
  // Reached only by a format value that matches no case.
  unsupported("these");
}

PropertyDictionary readProperties(ImageSource::Format format, const uint8_t* data, size_t size) {
  PropertyDictionary p;
  switch (format) {
    case ImageSource::Format::JPEG: {
      const jpeg::Info info = jpeg::readInfo(data, size);
      p[kImagePropertyPixelWidth] = int64_t(info.width);
      p[kImagePropertyPixelHeight] = int64_t(info.height);
      p[kImagePropertyDepth] = int64_t(8);
      // Any count other than 1 or 4 is reported as RGB.
      p[kImagePropertyColorModel] = info.components == 1   ? kImagePropertyColorModelGray
                                    : info.components == 4 ? kImagePropertyColorModelCMYK
                                                           : kImagePropertyColorModelRGB;
      // Set whether or not there is a JFIF header, so a DPI value in the metadata never replaces
      // it.
      p[kImagePropertyDPIWidth] = int64_t(std::lround(info.dpiX));
      p[kImagePropertyDPIHeight] = int64_t(std::lround(info.dpiY));
      // A profile that yields no colour space leaves the name unset, and the merge below may still
      // supply one.
      if (!info.icc.empty())
        if (auto cs = ColorSpace::withICCData(info.icc.data(), info.icc.size()))
          p[kImagePropertyProfileName] = cs->name();
      if (info.hasJfif) {
        PropertyDictionary jfif;
        jfif["XDensity"] = int64_t(std::lround(info.dpiX));
        jfif["YDensity"] = int64_t(std::lround(info.dpiY));
        // In JFIF, unit 1 means dots per inch, which matches the DPI values stored as densities.
        jfif["DensityUnit"] = int64_t(1);
        p[kImagePropertyJFIFDictionary] = std::move(jfif);
      }
      mergeMetadata(p, metadata::readFile(data, size));
      break;
    }
    case ImageSource::Format::PNG: {
      const png::Info info = png::readInfo(data, size);
      p[kImagePropertyPixelWidth] = int64_t(info.width);
      p[kImagePropertyPixelHeight] = int64_t(info.height);
      p[kImagePropertyDepth] = int64_t(info.bitDepth);
      p[kImagePropertyColorModel] =
          info.gray ? kImagePropertyColorModelGray : kImagePropertyColorModelRGB;
      // The key is added only when there is alpha; its absence stands for none.
      if (info.hasAlpha) p[kImagePropertyHasAlpha] = true;
      if (info.hasDpi) {
        p[kImagePropertyDPIWidth] = int64_t(std::lround(info.dpiX));
        p[kImagePropertyDPIHeight] = int64_t(std::lround(info.dpiY));
      }
      if (!info.icc.empty())
        if (auto cs = ColorSpace::withICCData(info.icc.data(), info.icc.size()))
          p[kImagePropertyProfileName] = cs->name();
      // Placed before the merge, so this empty dictionary wins over a {PNG} entry from the
      // metadata.
      p[kImagePropertyPNGDictionary] = PropertyDictionary{};
      mergeMetadata(p, metadata::readFile(data, size));
      break;
    }
    case ImageSource::Format::HEIF: {
      const heif::Info info = heif::readInfo(data, size);
      p[kImagePropertyPixelWidth] = int64_t(info.width);
      p[kImagePropertyPixelHeight] = int64_t(info.height);
      p[kImagePropertyDepth] = int64_t(info.bitDepth);
      p[kImagePropertyColorModel] = kImagePropertyColorModelRGB;
      if (info.hasAlpha) p[kImagePropertyHasAlpha] = true;
      if (info.colorSpace) p[kImagePropertyProfileName] = info.colorSpace->name();
      // Metadata comes from the EXIF block that the codec extracted, not from a second pass over
      // the file.
      if (!info.exif.empty())
        mergeMetadata(p, metadata::readExifBlock(info.exif.data(), info.exif.size()));
      p[kImagePropertyHEIFDictionary] = PropertyDictionary{};
      break;
    }
    case ImageSource::Format::TIFF: {
      const tiff::Info info = tiff::readInfo(data, size);
      p[kImagePropertyPixelWidth] = int64_t(info.width);
      p[kImagePropertyPixelHeight] = int64_t(info.height);
      p[kImagePropertyDepth] = int64_t(info.bitsPerSample);
      // Gray with alpha has two samples and so stays Gray.
      p[kImagePropertyColorModel] =
          info.samplesPerPixel >= 3 ? kImagePropertyColorModelRGB : kImagePropertyColorModelGray;
      if (info.hasAlpha) p[kImagePropertyHasAlpha] = true;
      mergeMetadata(p, metadata::readFile(data, size));
      // Must follow the merge, which is what brings in the {TIFF} dictionary it reads.
      addDpiFromTIFF(p);
      break;
    }
    case ImageSource::Format::RAW: {
      const raw::Info info = raw::readInfo(data, size);
      p[kImagePropertyPixelWidth] = int64_t(info.width);
      p[kImagePropertyPixelHeight] = int64_t(info.height);
      p[kImagePropertyDepth] = int64_t(16);
      p[kImagePropertyColorModel] = kImagePropertyColorModelRGB;
      mergeMetadata(p, metadata::readFile(data, size));
      // Set after the merge, so it replaces any {Raw} entry the metadata brought.
      p[kImagePropertyRawDictionary] = PropertyDictionary{};
      break;
    }
    case ImageSource::Format::WebP:
      unsupported("WebP");
  }
  return p;
}

// PNG and HEIF give nullptr here, so ImageSource::decodeThumbnail() goes on to decode() if its
// options allow that.
ImageRef embeddedThumbnail(ImageSource::Format format, const uint8_t* data, size_t size) {
  if (format == ImageSource::Format::RAW) return raw::embeddedThumbnail(data, size);
  if (format != ImageSource::Format::JPEG && format != ImageSource::Format::TIFF) return nullptr;
  const std::vector<uint8_t> jpg = metadata::embeddedThumbnail(data, size);
  if (jpg.empty()) return nullptr;
  try {
    return jpeg::decode(jpg.data(), jpg.size());
  } catch (const fnd::Error&) {
    return nullptr;  // a broken thumbnail counts as none
  }
}

// While this is false, ImageSource::createWithData() returns nullptr for WebP data, and the
// throwing WebP cases above are not reached through it.
bool webpAvailable() { return false; }

std::string heifBrandType(const uint8_t* data, size_t size) {
  // An ISO media file begins with a 4-byte box size, "ftyp" and the major brand in bytes 8 to 11,
  // hence 12 bytes at least. Only the major brand is examined, and "ftyp" itself is left for the
  // caller to check.
  if (size < 12) return {};
  const std::string brand(reinterpret_cast<const char*>(data) + 8, 4);
  if (brand == "heic" || brand == "heix" || brand == "heim" || brand == "heis" || brand == "hevc" ||
      brand == "hevx")
    return "public.heic";
  if (brand == "mif1" || brand == "msf1" || brand == "avif") return "public.heif";
  return {};
}

std::string rawTypeOfTIFF(const uint8_t* data, size_t size) {
  // DNG is asked first, so a file that raw::typeOf() would also name still gets the DNG
  // identifier.
  if (tiff::isDNG(data, size)) return "com.adobe.raw-image";
  return raw::typeOf(data, size);
}

bool rawRecognises(const uint8_t* data, size_t size) { return !raw::typeOf(data, size).empty(); }

}  // namespace cg::codecs

namespace cg::codecs {
bool heicEncoderAvailable() { return heif::encoderAvailable(); }

std::vector<uint8_t> encodeHeic(const Image& image, double quality,
                                const PropertyDictionary& properties) {
  // Stays 0 unless the option is a number from 1 to kMaxImageDimension. Values outside that range,
  // and NaN, are ignored rather than clamped; a fraction is cut off, so 320.7 becomes 320.
  size_t thumbnail = 0;
  if (auto it = properties.find(kImageDestinationEmbeddedThumbnailMaxPixelSize);
      it != properties.end())
    if (const auto n = it->second.number(); n && *n >= 1 && *n <= double(kMaxImageDimension))
      thumbnail = size_t(*n);
  // The EXIF block is given the size of the pixels being written, not a size found in the
  // properties.
  return heif::encode(image, quality,
                      metadata::makeExifBlock(properties, image.width(), image.height()),
                      thumbnail);
}
}  // namespace cg::codecs
