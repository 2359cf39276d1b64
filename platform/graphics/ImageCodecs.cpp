#include "platform/graphics/ImageCodecs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/Metadata.h"
#include "platform/graphics/PngCodec.h"

namespace cg::codecs {

namespace {

std::string colorModelOf(const ColorSpaceRef& cs) {
  if (!cs) return kImagePropertyColorModelGray;
  switch (cs->model()) {
    case ColorSpace::Model::Monochrome:
      return kImagePropertyColorModelGray;
    case ColorSpace::Model::CMYK:
      return kImagePropertyColorModelCMYK;
    default:
      return kImagePropertyColorModelRGB;
  }
}

// Metadata keys join the codec's own; the codec's pixel facts win.
void mergeMetadata(PropertyDictionary& p, PropertyDictionary meta) {
  for (auto& [k, v] : meta)
    if (!p.count(k)) p[k] = std::move(v);
}

[[noreturn]] void unsupported(const char* what) {
  throw ImageIOError(std::string("image source: ") + what + " files are not supported");
}

}  // namespace

ImageRef decode(ImageSource::Format format, const uint8_t* data, size_t size, size_t maxPixelSize) {
  switch (format) {
    case ImageSource::Format::JPEG: {
      int denom = 1;
      if (maxPixelSize > 0) {
        const jpeg::Info info = jpeg::readInfo(data, size);
        const size_t longer = std::max(info.width, info.height);
        while (denom < 8 && (longer + size_t(denom) * 2 - 1) / (size_t(denom) * 2) >= maxPixelSize)
          denom *= 2;
      }
      return jpeg::decode(data, size, denom);
    }
    case ImageSource::Format::PNG:
      return png::decode(data, size);
    case ImageSource::Format::HEIF:
      unsupported("HEIF");
    case ImageSource::Format::TIFF:
      unsupported("TIFF");
    case ImageSource::Format::RAW:
      unsupported("camera RAW");
    case ImageSource::Format::WebP:
      unsupported("WebP");
  }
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
      p[kImagePropertyColorModel] = info.components == 1   ? kImagePropertyColorModelGray
                                    : info.components == 4 ? kImagePropertyColorModelCMYK
                                                           : kImagePropertyColorModelRGB;
      p[kImagePropertyDPIWidth] = int64_t(std::lround(info.dpiX));
      p[kImagePropertyDPIHeight] = int64_t(std::lround(info.dpiY));
      if (!info.icc.empty())
        if (auto cs = ColorSpace::withICCData(info.icc.data(), info.icc.size()))
          p[kImagePropertyProfileName] = cs->name();
      if (info.hasJfif) {
        PropertyDictionary jfif;
        jfif["XDensity"] = int64_t(std::lround(info.dpiX));
        jfif["YDensity"] = int64_t(std::lround(info.dpiY));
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
      if (info.hasAlpha) p[kImagePropertyHasAlpha] = true;
      if (info.hasDpi) {
        p[kImagePropertyDPIWidth] = int64_t(std::lround(info.dpiX));
        p[kImagePropertyDPIHeight] = int64_t(std::lround(info.dpiY));
      }
      if (!info.icc.empty())
        if (auto cs = ColorSpace::withICCData(info.icc.data(), info.icc.size()))
          p[kImagePropertyProfileName] = cs->name();
      p[kImagePropertyPNGDictionary] = PropertyDictionary{};
      mergeMetadata(p, metadata::readFile(data, size));
      break;
    }
    default: {
      ImageRef img = decode(format, data, size, 0);
      p[kImagePropertyPixelWidth] = int64_t(img->width());
      p[kImagePropertyPixelHeight] = int64_t(img->height());
      p[kImagePropertyDepth] = int64_t(img->bitsPerComponent());
      p[kImagePropertyColorModel] = colorModelOf(img->colorSpace());
    }
  }
  return p;
}

ImageRef embeddedThumbnail(ImageSource::Format, const uint8_t*, size_t) { return nullptr; }

bool webpAvailable() { return false; }

std::string heifBrandType(const uint8_t* data, size_t size) {
  if (size < 12) return {};
  const std::string brand(reinterpret_cast<const char*>(data) + 8, 4);
  if (brand == "heic" || brand == "heix" || brand == "heim" || brand == "heis" || brand == "hevc" ||
      brand == "hevx")
    return "public.heic";
  if (brand == "mif1" || brand == "msf1" || brand == "avif") return "public.heif";
  return {};
}

std::string rawTypeOfTIFF(const uint8_t*, size_t) { return {}; }
bool rawRecognises(const uint8_t*, size_t) { return false; }

}  // namespace cg::codecs

namespace cg::codecs {
bool heicEncoderAvailable() { return false; }
std::vector<uint8_t> encodeHeic(const Image&, double, const PropertyDictionary&) {
  unsupported("HEIC");
}
}  // namespace cg::codecs
