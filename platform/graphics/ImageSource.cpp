/*
 * Recognises an image by its leading bytes, keeps the file in memory and produces pixels,
 * properties and thumbnails from it on demand. createWithURL() loads the file and passes it to
 * createWithData(), whose signature tests fix the format that later calls hand to the codecs with
 * the same bytes. The decode methods throw, while their create counterparts log the error and
 * return nullptr. A thumbnail is taken from the file or decoded at reduced size, then turned, then
 * shrunk to the limit. The turning and resampling functions at the end also work on images from
 * elsewhere.
 */
#include "platform/graphics/ImageSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

#include "platform/foundation/Logger.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/UTType.h"

namespace cg {

namespace {

// Larger files are refused before they are read.
constexpr uint64_t kMaxFileBytes = uint64_t(1) << 31;

// The length is explicit because some signatures contain zero bytes. Data too short to hold the
// signature just does not match.
bool startsWith(const std::vector<uint8_t>& d, size_t at, const char* magic, size_t n) {
  return d.size() >= at + n && std::memcmp(d.data() + at, magic, n) == 0;
}

// A function-local static is built on first use, and C++ makes that initialisation thread-safe.
const fnd::Logger& log() {
  static const fnd::Logger logger("com.mirvok", "imageio");
  return logger;
}

// A missing key and a value that gives no integer both read as false.
bool optionBool(const PropertyDictionary& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end()) return false;
  auto v = it->second.integer();
  return v && *v != 0;
}

std::optional<double> optionNumber(const PropertyDictionary& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end()) return std::nullopt;
  return it->second.number();
}

// A missing key and a value that is not a string both give an empty string.
std::string optionString(const PropertyDictionary& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || !it->second.string()) return {};
  return *it->second.string();
}

}  // namespace

ImageSource::ImageSource(std::shared_ptr<const std::vector<uint8_t>> data, Format format,
                         std::string type)
    : data_(std::move(data)), format_(format), type_(std::move(type)) {}

ImageSourceRef ImageSource::createWithData(std::shared_ptr<const std::vector<uint8_t>> data,
                                           const PropertyDictionary& options) {
  if (!data || data->empty()) return nullptr;
  const auto& d = *data;
  const std::string hint = optionString(options, kImageSourceTypeIdentifierHint);
  // The new source shares ownership of the bytes; the file contents are not copied.
  auto make = [&](Format f, std::string type) {
    return std::make_shared<const ImageSource>(data, f, std::move(type));
  };
  // The tests run from here in a fixed order. JPEG, PNG, RIFF and ftyp data are settled before the
  // hint is looked at, so a wrong hint cannot override them.
  if (startsWith(d, 0, "\xFF\xD8\xFF", 3)) return make(Format::JPEG, "public.jpeg");
  if (startsWith(d, 0, "\x89PNG\r\n\x1a\n", 8)) return make(Format::PNG, "public.png");
  // Bytes 4 to 7 between the two marks hold the RIFF size and are not compared.
  if (startsWith(d, 0, "RIFF", 4) && startsWith(d, 8, "WEBP", 4))
    return codecs::webpAvailable() ? make(Format::WebP, "org.webmproject.webp") : nullptr;
  // The first four bytes are the box size, so the mark starts at 4. Data with this mark is decided
  // inside the block: an unknown brand gives nullptr without trying the RAW tests.
  if (startsWith(d, 4, "ftyp", 4)) {
    // CR3 uses the same ISO container as HEIF, and only the brand tells them apart.
    if (startsWith(d, 8, "crx ", 4)) return make(Format::RAW, "com.canon.cr3-raw-image");
    const std::string heif = codecs::heifBrandType(d.data(), d.size());
    if (!heif.empty()) return make(Format::HEIF, heif);
    return nullptr;
  }
  // The two TIFF byte orders: "II" little-endian, "MM" big-endian, each followed by the number 42,
  // which is the character '*'. The result is used last, since many camera RAW files start the
  // same way.
  const bool tiff = startsWith(d, 0, "II*\0", 4) || startsWith(d, 0, "MM\0*", 4);
  // Camera RAW containers: by hint, by signature, or a TIFF that LibRaw recognises.
  if (!hint.empty()) {
    // Both conditions must hold, as a hint alone proves nothing about the bytes. If either fails,
    // the signature tests below still run.
    auto t = UTType::withIdentifier(hint);
    if (t && t->conforms(UTType::rawImage()) && codecs::rawRecognises(d.data(), d.size()))
      return make(Format::RAW, hint);
  }
  if (startsWith(d, 0, "FUJIFILMCCD-RAW", 15)) return make(Format::RAW, "com.fuji.raw-image");
  if (startsWith(d, 0, "IIRO", 4) || startsWith(d, 0, "IIRS", 4) || startsWith(d, 0, "MMOR", 4))
    return make(Format::RAW, "com.olympus.raw-image");
  if (startsWith(d, 0, "IIU\0", 4)) return make(Format::RAW, "com.panasonic.rw2-raw-image");
  if (tiff) {
    // RAW is asked before plain TIFF, otherwise a DNG would open as an ordinary TIFF.
    const std::string raw = codecs::rawTypeOfTIFF(d.data(), d.size());
    if (!raw.empty()) return make(Format::RAW, raw);
    return make(Format::TIFF, "public.tiff");
  }
  return nullptr;
}

ImageSourceRef ImageSource::createWithData(std::vector<uint8_t> data,
                                           const PropertyDictionary& options) {
  return createWithData(std::make_shared<const std::vector<uint8_t>>(std::move(data)), options);
}

ImageSourceRef ImageSource::createWithURL(const std::string& path,
                                          const PropertyDictionary& options) {
  // Opening at the end makes tellg() return the file size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return nullptr;
  const std::streamsize size = in.tellg();
  // Covers a failed tellg(), which gives -1, and an empty file. Exactly 2147483648 bytes are still
  // accepted.
  if (size <= 0 || uint64_t(size) > kMaxFileBytes) return nullptr;
  // Filled while mutable, then handed on as const, so no one changes the bytes once a source
  // exists.
  auto data = std::make_shared<std::vector<uint8_t>>(size_t(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(data->data()), size)) return nullptr;
  return createWithData(std::shared_ptr<const std::vector<uint8_t>>(std::move(data)), options);
}

std::optional<PropertyDictionary> ImageSource::copyProperties(size_t index,
                                                              const PropertyDictionary&) const {
  // A bad index and an unreadable header both end as nullopt, so callers cannot tell them apart.
  if (index >= count()) return std::nullopt;
  try {
    return codecs::readProperties(format_, data_->data(), data_->size());
  } catch (const fnd::Error&) {
    return std::nullopt;
  }
}

ImageRef ImageSource::decodeImage(size_t index, const PropertyDictionary&) const {
  if (index >= count())
    throw ImageIOError("image source: no image at index " + std::to_string(index));
  // The final 0 asks for full size.
  return codecs::decode(format_, data_->data(), data_->size(), 0);
}

ImageRef ImageSource::createImage(size_t index, const PropertyDictionary& options) const {
  try {
    return decodeImage(index, options);
  } catch (const fnd::Error& e) {
    log().debug(e.what());  // the caller sees nullptr, as ImageIO gives NULL
    return nullptr;
  }
}

ImageRef ImageSource::decodeThumbnail(size_t index, const PropertyDictionary& options) const {
  if (index >= count())
    throw ImageIOError("image source: no image at index " + std::to_string(index));
  const bool always = optionBool(options, kImageSourceCreateThumbnailFromImageAlways);
  const bool ifAbsent = optionBool(options, kImageSourceCreateThumbnailFromImageIfAbsent);
  const bool transform = optionBool(options, kImageSourceCreateThumbnailWithTransform);
  const auto maxSize = optionNumber(options, kImageSourceThumbnailMaxPixelSize);
  // The negated comparison also refuses NaN.
  if (maxSize && !(*maxSize >= 1))
    throw ImageIOError("image source: thumbnail size must be at least 1 pixel");
  // 0 stands for no limit. The value is bounded before the cast, because converting a double too
  // large for size_t is undefined.
  const size_t cap = maxSize ? size_t(std::min(*maxSize, double(kMaxImageDimension))) : 0;

  ImageRef img;
  // A stored thumbnail is accepted whatever its size. One larger than the limit is shrunk below,
  // but a smaller one is never enlarged.
  if (!always) img = codecs::embeddedThumbnail(format_, data_->data(), data_->size());
  if (!img) {
    if (!always && !ifAbsent) throw ImageIOError("image source: the file holds no thumbnail");
    // The decoder may return a reduced picture no smaller than the limit on its longer side, which
    // saves work and leaves only shrinking to do.
    img = codecs::decode(format_, data_->data(), data_->size(), cap);
  }
  if (transform) {
    int orientation = 1;
    // Unreadable properties or a missing key leave 1, and the picture stays as stored.
    if (auto props = copyProperties(index)) {
      auto it = props->find(kImagePropertyOrientation);
      if (it != props->end()) orientation = int(it->second.integer().value_or(1));
    }
    img = imageByApplyingOrientation(img, orientation);
  }
  if (cap) {
    const size_t w = img->width(), h = img->height(), longer = std::max(w, h);
    if (longer > cap) {
      // A 4000×3000 picture with a limit of 160 has s = 0.04 and becomes 160×120. For 10000×10 the
      // height would be 0.16 and round to 0, so at least 1 pixel is kept.
      const double s = double(cap) / double(longer);
      const size_t nw = std::max<size_t>(1, size_t(std::lround(double(w) * s)));
      const size_t nh = std::max<size_t>(1, size_t(std::lround(double(h) * s)));
      img = resampledImage(*img, nw, nh);
      if (!img) throw ImageIOError("image source: cannot scale the thumbnail");
    }
  }
  return img;
}

ImageRef ImageSource::createThumbnail(size_t index, const PropertyDictionary& options) const {
  try {
    return decodeThumbnail(index, options);
  } catch (const fnd::Error& e) {
    log().debug(e.what());
    return nullptr;
  }
}

ImageRef imageByApplyingOrientation(const ImageRef& image, int o) {
  // Orientation 1, values out of range and a null image return the argument itself, not a copy.
  if (!image || o < 2 || o > 8) return image;
  const size_t w = image->width(), h = image->height();
  // Orientations 5 to 8 exchange rows and columns, so a 4×3 picture becomes 3×4.
  const bool swap = o >= 5;
  const size_t ow = swap ? h : w, oh = swap ? w : h;
  auto bitmap = Bitmap::make(ow, oh, image->format(), image->colorSpace());
  if (!bitmap) return nullptr;
  const size_t bpp = image->format().bytesPerPixel();
  // For each output pixel (x, y), the stored pixel it shows.
  for (size_t y = 0; y < oh; ++y) {
    uint8_t* dst = bitmap->row(y);
    for (size_t x = 0; x < ow; ++x) {
      size_t sx = 0, sy = 0;
      // 2 mirrors left to right, 3 is a half turn, 4 flips top to bottom, 5 and 7 mirror across a
      // diagonal, and 6 and 8 are quarter turns. With a stored 4×3 picture and orientation 6,
      // output (0, 0) reads stored (0, 2), the bottom-left pixel, which is a clockwise turn.
      switch (o) {
        case 2:
          sx = w - 1 - x, sy = y;
          break;
        case 3:
          sx = w - 1 - x, sy = h - 1 - y;
          break;
        case 4:
          sx = x, sy = h - 1 - y;
          break;
        case 5:
          sx = y, sy = x;
          break;
        case 6:
          sx = y, sy = h - 1 - x;
          break;
        case 7:
          sx = w - 1 - y, sy = h - 1 - x;
          break;
        case 8:
          sx = w - 1 - y, sy = x;
          break;
      }
      // Whole pixels are copied as bytes, so neither the format nor the colour values change.
      std::memcpy(dst + x * bpp, image->row(sy) + sx * bpp, bpp);
    }
  }
  return bitmap->takeImage();
}

namespace {

// The source pixels that feed one destination pixel: a run starting at first, one weight for each.
// The weights add up to 1 apart from rounding, which keeps brightness even.
struct Tap {
  size_t first = 0;
  std::vector<float> weights;
};

// Area weights for shrinking, linear weights for enlarging.
std::vector<Tap> makeTaps(size_t src, size_t dst) {
  std::vector<Tap> taps(dst);
  const double scale = double(src) / double(dst);
  for (size_t i = 0; i < dst; ++i) {
    Tap& t = taps[i];
    if (scale >= 1) {
      // Destination pixel i covers the source span from a to b, and each source pixel weighs as
      // much as its overlap. From 5 to 2 pixels, scale is 2.5: pixel 0 gets 0.4, 0.4, 0.2 from
      // sources 0 to 2, and pixel 1 gets 0.2, 0.4, 0.4 from sources 2 to 4.
      const double a = double(i) * scale, b = a + scale;
      // The bound on last matters when rounding pushes b slightly past the end of the source.
      const size_t first = size_t(std::floor(a)), last = std::min(src, size_t(std::ceil(b)));
      t.first = first;
      for (size_t k = first; k < last; ++k) {
        const double lo = std::max(a, double(k)), hi = std::min(b, double(k + 1));
        t.weights.push_back(float((hi - lo) / scale));
      }
    } else {
      // Pixel centres are aligned, and positions beyond the edge are clamped to it. From 2 to 4
      // pixels, c is 0, 0.25, 0.75 and 1, so pixel 1 mixes 0.75 of source 0 with 0.25 of source 1.
      const double c = std::clamp((double(i) + 0.5) * scale - 0.5, 0.0, double(src - 1));
      const size_t k = size_t(std::floor(c));
      const double f = c - double(k);
      t.first = k;
      t.weights.push_back(float(1 - f));
      // On the last source pixel f is 0, so leaving out the second weight loses nothing and avoids
      // reading past the end.
      if (k + 1 < src) t.weights.push_back(float(f));
    }
  }
  return taps;
}

}  // namespace

// Scales in two passes: source rows are scaled horizontally when first needed, then blended
// vertically into each output row. Returns nullptr if the bitmap cannot be made.
ImageRef resampledImage(const Image& image, size_t width, size_t height) {
  auto bitmap = Bitmap::make(width, height, image.format(), image.colorSpace());
  if (!bitmap) return nullptr;
  const size_t sw = image.width(), sh = image.height();
  const auto hx = makeTaps(sw, width), vy = makeTaps(sh, height);
  std::vector<float> in(sw * 4), out(width * 4);
  // Horizontally scaled, premultiplied rows; source rows are visited in order, so the ones a
  // destination row no longer needs are dropped from the front.
  std::map<size_t, std::vector<float>> rows;
  // The returned reference stays valid while other rows are added, because std::map does not move
  // its elements. The buffer in is scratch space, overwritten by each newly read row.
  auto scaledRow = [&](size_t y) -> const std::vector<float>& {
    auto it = rows.find(y);
    if (it != rows.end()) return it->second;
    image.readRow(y, in.data());
    for (size_t x = 0; x < sw; ++x) {
      // Colour is weighted by alpha so that invisible pixels do not tint the result. Opaque red
      // averaged with fully transparent green gives 0.5 red at alpha 0.5, which divides back to
      // pure red.
      float* p = &in[x * 4];
      p[0] *= p[3], p[1] *= p[3], p[2] *= p[3];
    }
    std::vector<float> r(width * 4, 0.f);
    for (size_t x = 0; x < width; ++x) {
      const Tap& t = hx[x];
      float acc[4] = {0, 0, 0, 0};
      for (size_t k = 0; k < t.weights.size(); ++k) {
        const float* p = &in[(t.first + k) * 4];
        const float wgt = t.weights[k];
        acc[0] += p[0] * wgt, acc[1] += p[1] * wgt, acc[2] += p[2] * wgt, acc[3] += p[3] * wgt;
      }
      std::memcpy(&r[x * 4], acc, sizeof acc);
    }
    return rows.emplace(y, std::move(r)).first->second;
  };
  for (size_t y = 0; y < height; ++y) {
    // Tap starts never go back as y grows, so a dropped row is not needed again. When 5 rows
    // become 2, source row 2 serves both outputs but is read and scaled once.
    const Tap& t = vy[y];
    while (!rows.empty() && rows.begin()->first < t.first) rows.erase(rows.begin());
    std::fill(out.begin(), out.end(), 0.f);
    for (size_t k = 0; k < t.weights.size(); ++k) {
      const auto& r = scaledRow(t.first + k);
      const float wgt = t.weights[k];
      for (size_t i = 0; i < width * 4; ++i) out[i] += r[i] * wgt;
    }
    for (size_t x = 0; x < width; ++x) {
      float* p = &out[x * 4];
      // Undoes the premultiplication. Where alpha is 0 the factor is 0 instead of a division by
      // zero, and the pixel becomes transparent black.
      const float k = p[3] > 0 ? 1 / p[3] : 0;
      p[0] *= k, p[1] *= k, p[2] *= k;
    }
    bitmap->writeRow(y, out.data());
  }
  return bitmap->takeImage();
}

}  // namespace cg
