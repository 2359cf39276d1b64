#include "platform/graphics/PngCodec.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <optional>
#include <string>

#include "platform/foundation/DispatchQueue.h"

namespace cg::png {

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t pos;
  char message[200];
};

// The error pointer of every png struct is its message buffer.
constexpr size_t kMessageSize = 200;

// What libpng may allocate for one ancillary chunk, decompressed text and profiles included.
constexpr png_alloc_size_t kMaxAncillaryChunkBytes = 16u << 20;

void readFn(png_structp p, png_bytep out, png_size_t n) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(p));
  if (n > r->size - r->pos) png_error(p, "data is truncated");
  std::memcpy(out, r->data + r->pos, n);
  r->pos += n;
}

void errorFn(png_structp p, png_const_charp msg) {
  std::snprintf(static_cast<char*>(png_get_error_ptr(p)), kMessageSize, "%s", msg);
  png_longjmp(p, 1);
}
void warnFn(png_structp, png_const_charp) {}

struct ReadGuard {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadGuard() { png_destroy_read_struct(&png, &info, nullptr); }
};

struct HeaderFields {
  png_uint_32 width, height;
  int bitDepth, colorType;
  bool trns;
  png_bytep icc;
  png_uint_32 iccLength;
  bool srgb;
  png_uint_32 resX, resY;
  int unit;
  bool phys;
};

bool readHeader(ReadGuard& g, Reader& r, HeaderFields& h) {
  if (setjmp(png_jmpbuf(g.png))) return false;
  png_set_read_fn(g.png, &r, readFn);
  png_set_user_limits(g.png, 0x7fffffff, 0x7fffffff);  // sizes are checked by us
  png_set_chunk_malloc_max(g.png, kMaxAncillaryChunkBytes);
  png_read_info(g.png, g.info);
  h.width = png_get_image_width(g.png, g.info);
  h.height = png_get_image_height(g.png, g.info);
  h.bitDepth = png_get_bit_depth(g.png, g.info);
  h.colorType = png_get_color_type(g.png, g.info);
  h.trns = png_get_valid(g.png, g.info, PNG_INFO_tRNS) != 0;
  h.srgb = png_get_valid(g.png, g.info, PNG_INFO_sRGB) != 0;
  h.icc = nullptr;
  h.iccLength = 0;
  png_charp name = nullptr;
  int compression = 0;
  if (png_get_valid(g.png, g.info, PNG_INFO_iCCP))
    png_get_iCCP(g.png, g.info, &name, &compression, &h.icc, &h.iccLength);
  h.phys = png_get_pHYs(g.png, g.info, &h.resX, &h.resY, &h.unit) != 0;
  return true;
}

bool makeStructs(ReadGuard& g, Reader& r) {
  g.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, r.message, errorFn, warnFn);
  if (!g.png) return false;
  g.info = png_create_info_struct(g.png);
  return g.info != nullptr;
}

void checkSignature(const uint8_t* data, size_t size) {
  if (!data || size < 8) throw ImageIOError("PNG: no data (" + std::to_string(size) + " bytes)");
  if (png_sig_cmp(data, 0, 8)) throw ImageIOError("PNG: not a PNG file");
}

// libpng allocates a chunk's declared length before it finds the bytes missing, so a chunk that
// runs past the end of the data is refused first. Image data is read piece by piece and may be
// cut short; the walk stops there.
void checkChunks(const uint8_t* data, size_t size) {
  size_t pos = 8;
  while (size - pos >= 8) {
    const uint32_t length = png_get_uint_32(data + pos);
    const char* type = reinterpret_cast<const char*>(data + pos + 4);
    const bool imageData = std::memcmp(type, "IDAT", 4) == 0;
    if (length > size - pos - 8 || size - pos - 8 - length < 4) {
      if (imageData) return;
      const bool named =
          std::all_of(type, type + 4, [](char c) { return std::isalpha(uint8_t(c)); });
      throw ImageIOError("PNG: cannot read header: chunk " +
                         (named ? "\"" + std::string(type, 4) + "\" " : std::string()) + "of " +
                         std::to_string(length) + " bytes runs past the end of the data");
    }
    if (std::memcmp(type, "IEND", 4) == 0) return;
    pos += 12 + size_t(length);
  }
}

bool updateInfo(ReadGuard& g) {
  if (setjmp(png_jmpbuf(g.png))) return false;
  png_read_update_info(g.png, g.info);
  return true;
}

bool readRows(ReadGuard& g, png_bytep* rows) {
  if (setjmp(png_jmpbuf(g.png))) return false;
  png_read_image(g.png, rows);
  png_read_end(g.png, nullptr);
  return true;
}

}  // namespace

Info readInfo(const uint8_t* data, size_t size) {
  checkSignature(data, size);
  checkChunks(data, size);
  Reader r{data, size, 0, {}};
  ReadGuard g;
  if (!makeStructs(g, r)) throw ImageIOError("PNG: out of memory");
  HeaderFields h{};
  if (!readHeader(g, r, h))
    throw ImageIOError(std::string("PNG: cannot read header: ") + r.message);
  Info info;
  info.width = h.width;
  info.height = h.height;
  info.bitDepth = h.bitDepth;
  info.hasAlpha = (h.colorType & PNG_COLOR_MASK_ALPHA) || h.trns;
  info.gray = !(h.colorType & PNG_COLOR_MASK_COLOR);
  if (h.icc) info.icc.assign(h.icc, h.icc + h.iccLength);
  if (h.phys && h.unit == PNG_RESOLUTION_METER && h.resX && h.resY) {
    info.dpiX = h.resX * 0.0254;
    info.dpiY = h.resY * 0.0254;
    info.hasDpi = true;
  }
  return info;
}

ImageRef decode(const uint8_t* data, size_t size) {
  checkSignature(data, size);
  checkChunks(data, size);
  Reader r{data, size, 0, {}};
  ReadGuard g;
  if (!makeStructs(g, r)) throw ImageIOError("PNG: out of memory");
  HeaderFields h{};
  if (!readHeader(g, r, h))
    throw ImageIOError(std::string("PNG: cannot read header: ") + r.message);
  if (!imageSizeAllowed(h.width, h.height, 8))
    throw ImageIOError("PNG: image of " + std::to_string(h.width) + "x" + std::to_string(h.height) +
                       " pixels exceeds the size limit");
  const bool alpha = (h.colorType & PNG_COLOR_MASK_ALPHA) || h.trns;
  const bool gray = !(h.colorType & PNG_COLOR_MASK_COLOR);
  const bool deep = h.bitDepth == 16;
  // Palette and low-depth gray expand to 8 bits, tRNS to an alpha channel; gray with alpha
  // becomes RGBA; RGB without alpha gains a filler byte.
  png_set_expand(g.png);
  if (deep) png_set_swap(g.png);  // host (little-endian) 16-bit order
  if (gray && alpha) png_set_gray_to_rgb(g.png);
  if (!gray && !alpha && !deep) png_set_filler(g.png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(g.png);
  if (!updateInfo(g)) throw ImageIOError(std::string("PNG: ") + r.message);

  PixelFormat fmt;
  const bool grayOut = gray && !alpha;
  if (grayOut)
    fmt = deep ? PixelFormat::gray16() : PixelFormat::gray8();
  else if (alpha)
    fmt = deep ? PixelFormat::rgba16(AlphaInfo::Last) : PixelFormat::rgba8(AlphaInfo::Last);
  else if (deep)
    fmt = {16, 48, {AlphaInfo::None, ByteOrder::Little16}};
  else
    fmt = PixelFormat::rgba8(AlphaInfo::NoneSkipLast);
  const size_t bytesPerRow = size_t(h.width) * fmt.bytesPerPixel();
  if (png_get_rowbytes(g.png, g.info) != bytesPerRow) throw ImageIOError("PNG: unexpected layout");
  auto pixels = std::make_shared<std::vector<uint8_t>>(bytesPerRow * h.height);
  std::vector<png_bytep> rows(h.height);
  for (size_t y = 0; y < h.height; ++y) rows[y] = pixels->data() + y * bytesPerRow;
  if (!readRows(g, rows.data())) throw ImageIOError(std::string("PNG: corrupt data: ") + r.message);

  ColorSpaceRef cs;
  if (h.icc && !h.srgb) cs = ColorSpace::withICCData(h.icc, h.iccLength);
  const auto wantModel = grayOut ? ColorSpace::Model::Monochrome : ColorSpace::Model::RGB;
  if (cs && cs->model() != wantModel) cs = nullptr;
  if (!cs) cs = grayOut ? ColorSpace::genericGrayGamma22() : ColorSpace::sRGB();
  ImageRef img = Image::make(h.width, h.height, bytesPerRow, fmt, cs, std::move(pixels));
  if (!img) throw ImageIOError("PNG: cannot wrap decoded pixels");
  return img;
}

namespace {

struct Writer {
  std::vector<uint8_t>* out;
  char message[200];
};

void writeFn(png_structp p, png_bytep data, png_size_t n) {
  auto* w = static_cast<Writer*>(png_get_io_ptr(p));
  w->out->insert(w->out->end(), data, data + n);
}
void flushFn(png_structp) {}

struct WriteGuard {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~WriteGuard() { png_destroy_write_struct(&png, &info); }
};

// The default setting: the Paeth filter on every row and run-length deflate at level 1 give
// photos within a few per cent of the size of libpng's defaults (every filter tried, level 6)
// in a third to a sixth of the time.
constexpr int kFastLevel = 1;
constexpr int kFastStrategy = Z_RLE;

// How libpng takes 8-bit four-byte rows written as RGB: the skipped or opaque byte and the
// colour order.
struct RowLayout {
  bool filler = false, fillerFirst = false, bgr = false;
};

struct WriteParams {
  int colorType, depth;
  const std::vector<uint8_t>& icc;
  bool srgb;
  RowLayout layout;
  const EncodeOptions& options;
  const std::vector<uint8_t>* deflated;  // image data deflated ahead, or null
};

bool writePng(WriteGuard& g, Writer& w, const Image& img, const WriteParams& p, png_bytep* rows) {
  if (setjmp(png_jmpbuf(g.png))) return false;
  png_set_write_fn(g.png, &w, writeFn, flushFn);
  if (p.options.smallest) {
    png_set_filter(g.png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_compression_level(g.png, 9);
  } else {
    png_set_filter(g.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
    png_set_compression_level(g.png, kFastLevel);
    png_set_compression_strategy(g.png, kFastStrategy);
  }
  png_set_compression_buffer_size(g.png, 1 << 17);
  png_set_IHDR(g.png, g.info, png_uint_32(img.width()), png_uint_32(img.height()), p.depth,
               p.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (p.srgb)
    png_set_sRGB_gAMA_and_cHRM(g.png, g.info, PNG_sRGB_INTENT_PERCEPTUAL);
  else if (!p.icc.empty())
    png_set_iCCP(g.png, g.info, "ICC Profile", PNG_COMPRESSION_TYPE_BASE, p.icc.data(),
                 png_uint_32(p.icc.size()));
  const EncodeOptions& o = p.options;
  if (o.dpiX > 0 && o.dpiY > 0)
    png_set_pHYs(g.png, g.info, png_uint_32(std::lround(o.dpiX / 0.0254)),
                 png_uint_32(std::lround(o.dpiY / 0.0254)), PNG_RESOLUTION_METER);
  png_write_info(g.png, g.info);
  if (p.depth == 16) png_set_swap(g.png);
  if (p.layout.filler)
    png_set_filler(g.png, 0, p.layout.fillerFirst ? PNG_FILLER_BEFORE : PNG_FILLER_AFTER);
  if (p.layout.bgr) png_set_bgr(g.png);
  if (p.deflated) {
    // Image data deflated ahead, in chunks of at most 1 MB.
    constexpr size_t kChunk = size_t(1) << 20;
    const std::vector<uint8_t>& d = *p.deflated;
    for (size_t at = 0; at < d.size(); at += kChunk)
      png_write_chunk(g.png, reinterpret_cast<png_const_bytep>("IDAT"), d.data() + at,
                      std::min(kChunk, d.size() - at));
    png_write_chunk(g.png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    return true;
  }
  png_write_image(g.png, rows);
  png_write_end(g.png, nullptr);
  return true;
}

// Whether every pixel of an 8-bit picture with alpha is opaque.
bool isOpaque(const Image& image) {
  const auto l = PixelLayout::of(image.format(), 3);
  if (!l || l->type != PixelLayout::Type::U8 || l->alpha < 0) return false;
  const size_t step = size_t(l->channels), n = image.width() * step;
  for (size_t y = 0; y < image.height(); ++y) {
    const uint8_t* row = image.row(y) + l->alpha;
    uint8_t all = 0xff;
    for (size_t i = 0; i < n; i += step) all &= row[i];
    if (all != 0xff) return false;
  }
  return true;
}

// The libpng transforms that write `format` as 8-bit RGB straight from its rows, if any.
std::optional<RowLayout> rgbRowLayout(const PixelFormat& format) {
  const auto l = PixelLayout::of(format, 3);
  if (!l || l->type != PixelLayout::Type::U8 || l->channels != 4) return std::nullopt;
  const int* c = l->color;
  const int skip = 6 - c[0] - c[1] - c[2];  // the fourth byte
  if (skip != 0 && skip != 3) return std::nullopt;
  const int first = skip == 0 ? 1 : 0;
  RowLayout r{true, skip == 0, false};
  if (c[0] == first && c[1] == first + 1 && c[2] == first + 2) return r;
  if (c[2] == first && c[1] == first + 1 && c[0] == first + 2) return r.bgr = true, r;
  return std::nullopt;
}

// Pictures from this many pixels up deflate in strips on the worker threads.
constexpr size_t kStripMinPixels = size_t(1) << 20;
constexpr size_t kStripBytes = size_t(1) << 20;  // unfiltered bytes a strip holds, about

// One row as PNG stores it (8 bits): the fourth byte dropped and the colours put in RGB order
// when the layout asks, otherwise the bytes as they are.
void packRow(const uint8_t* in, const RowLayout& l, size_t width, size_t bytes, uint8_t* out) {
  if (!l.filler) {
    std::memcpy(out, in, bytes);
    return;
  }
  const int first = l.fillerFirst ? 1 : 0;
  const int r = l.bgr ? first + 2 : first, b = l.bgr ? first : first + 2;
  for (size_t x = 0; x < width; ++x, in += 4, out += 3)
    out[0] = in[r], out[1] = in[first + 1], out[2] = in[b];
}

// The Paeth filter of `row` over `prior` (null for the first row), `bpp` bytes a pixel, into
// out[1...], with the filter byte in out[0].
void paethRow(const uint8_t* row, const uint8_t* prior, size_t n, size_t bpp, uint8_t* out) {
  out[0] = PNG_FILTER_VALUE_PAETH;
  ++out;
  if (!prior) {  // above and upper left are 0: Paeth predicts the left byte
    std::memcpy(out, row, std::min(n, bpp));
    for (size_t i = bpp; i < n; ++i) out[i] = uint8_t(row[i] - row[i - bpp]);
    return;
  }
  for (size_t i = 0; i < std::min(n, bpp); ++i) out[i] = uint8_t(row[i] - prior[i]);
  for (size_t i = bpp; i < n; ++i) {
    const int a = row[i - bpp], b = prior[i], c = prior[i - bpp];
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    out[i] = uint8_t(row[i] - pred);
  }
}

struct Strip {
  std::vector<uint8_t> deflated;
  uLong adler = 1;
  size_t length = 0;  // filtered bytes
  bool ok = false;
};

// Rows [y0, y1) filtered and deflated as a piece of one zlib stream: raw deflate ending on a
// byte boundary (the last strip ends the stream), with the Adler-32 of its filtered bytes.
void deflateStrip(const Image& img, const RowLayout& l, size_t bpp, size_t y0, size_t y1,
                  bool last, Strip& s) {
  const size_t n = img.width() * bpp;
  std::vector<uint8_t> prior(n), row(n), filtered((n + 1) * (y1 - y0));
  if (y0 > 0) packRow(img.row(y0 - 1), l, img.width(), n, prior.data());
  for (size_t y = y0; y < y1; ++y) {
    packRow(img.row(y), l, img.width(), n, row.data());
    paethRow(row.data(), y > 0 ? prior.data() : nullptr, n, bpp,
             filtered.data() + (y - y0) * (n + 1));
    std::swap(row, prior);
  }
  s.length = filtered.size();
  s.adler = adler32(1, filtered.data(), uInt(filtered.size()));
  z_stream z{};
  if (deflateInit2(&z, kFastLevel, Z_DEFLATED, -15, 8, kFastStrategy) != Z_OK) return;
  s.deflated.resize(deflateBound(&z, uLong(filtered.size())) + 16);
  z.next_in = filtered.data();
  z.avail_in = uInt(filtered.size());
  z.next_out = s.deflated.data();
  z.avail_out = uInt(s.deflated.size());
  const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
  // A flush that filled the output may not have ended.
  s.ok = (last ? rc == Z_STREAM_END : rc == Z_OK) && z.avail_in == 0 && z.avail_out > 0;
  s.deflated.resize(s.deflated.size() - z.avail_out);
  deflateEnd(&z);
}

// The image data of an 8-bit picture, deflated in strips on the worker threads.
std::optional<std::vector<uint8_t>> deflateInStrips(const Image& img, const RowLayout& l,
                                                    size_t bpp) {
  const size_t h = img.height();
  const size_t rows = std::max<size_t>(16, kStripBytes / std::max<size_t>(1, img.width() * bpp));
  const size_t count = (h + rows - 1) / rows;
  std::vector<Strip> strips(count);
  fnd::DispatchQueue::concurrentPerform(count, [&](size_t i) {
    deflateStrip(img, l, bpp, i * rows, std::min(h, (i + 1) * rows), i + 1 == count, strips[i]);
  });
  std::vector<uint8_t> out = {0x78, 0x01};  // deflate, 32 KB window, fastest
  uLong adler = 1;
  for (const Strip& s : strips) {
    if (!s.ok) return std::nullopt;
    out.insert(out.end(), s.deflated.begin(), s.deflated.end());
    adler = adler32_combine(adler, s.adler, z_off_t(s.length));
  }
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(adler >> shift));
  return out;
}

}  // namespace

std::vector<uint8_t> encode(const Image& image, const EncodeOptions& options) {
  ColorSpaceRef cs = image.colorSpace();
  const bool alphaOnly = image.alphaInfo() == AlphaInfo::Only;
  const bool gray = cs && cs->model() == ColorSpace::Model::Monochrome;
  if (!alphaOnly && (!cs || (cs->model() != ColorSpace::Model::RGB && !gray)))
    cs = ColorSpace::sRGB();
  if (cs && cs->usesExtendedRange()) cs = ColorSpace::sRGB();
  const bool deep = image.bitsPerComponent() > 8;
  // An opaque picture is written without its alpha channel.
  const bool alpha = image.format().hasAlpha() && !(!deep && !alphaOnly && isOpaque(image));
  PixelFormat fmt;
  int colorType;
  if (alphaOnly) {
    // Masks are written as gray.
    fmt = deep ? PixelFormat::gray16() : PixelFormat::gray8();
    colorType = PNG_COLOR_TYPE_GRAY;
  } else if (gray) {
    fmt = alpha ? PixelFormat{deep ? 16 : 8,
                              deep ? 32 : 16,
                              {AlphaInfo::Last, deep ? ByteOrder::Little16 : ByteOrder::Default}}
                : (deep ? PixelFormat::gray16() : PixelFormat::gray8());
    colorType = alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY;
  } else {
    fmt = alpha
              ? (deep ? PixelFormat::rgba16(AlphaInfo::Last) : PixelFormat::rgba8(AlphaInfo::Last))
              : (deep ? PixelFormat{16, 48, {AlphaInfo::None, ByteOrder::Little16}}
                      : PixelFormat::rgb8());
    colorType = alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
  }
  const Image* src = &image;
  ImageRef converted;
  RowLayout layout;
  std::optional<RowLayout> direct;
  if (colorType == PNG_COLOR_TYPE_RGB && !deep && image.colorSpace() == cs)
    direct = rgbRowLayout(image.format());
  if (alphaOnly) {
    // Alpha becomes the gray level.
    auto bitmap =
        Bitmap::make(image.width(), image.height(), fmt, ColorSpace::genericGrayGamma22());
    if (!bitmap) throw ImageIOError("PNG: cannot convert the image for encoding");
    std::vector<float> buf(image.width() * 4);
    for (size_t y = 0; y < image.height(); ++y) {
      image.readRow(y, buf.data());
      for (size_t x = 0; x < image.width(); ++x)
        buf[x * 4] = buf[x * 4 + 1] = buf[x * 4 + 2] = buf[x * 4 + 3], buf[x * 4 + 3] = 1;
      bitmap->writeRow(y, buf.data());
    }
    converted = bitmap->takeImage();
    src = converted.get();
    cs = ColorSpace::genericGrayGamma22();
  } else if (direct) {
    // Opaque or skipped fourth bytes are dropped by libpng as it reads the rows.
    layout = *direct;
  } else if (!(image.format() == fmt && image.colorSpace() == cs)) {
    converted = image.converted(fmt, cs);
    if (!converted) throw ImageIOError("PNG: cannot convert the image for encoding");
    src = converted.get();
  }
  const bool srgb = cs->encodesLike(*ColorSpace::sRGB()) && !gray && !alphaOnly;
  std::vector<uint8_t> icc;
  if (!srgb) icc = cs->iccData();

  std::vector<uint8_t> out;
  // Photos deflate to about half their RGB size at the fast setting.
  out.reserve(src->width() * src->height() * (alpha ? 4 : 3) / 2 + 1024);
  Writer w{&out, {}};
  WriteGuard g;
  g.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, w.message, errorFn, warnFn);
  if (g.png) g.info = png_create_info_struct(g.png);
  if (!g.png || !g.info) throw ImageIOError("PNG: out of memory");
  std::vector<png_bytep> rows(src->height());
  for (size_t y = 0; y < src->height(); ++y) rows[y] = const_cast<png_bytep>(src->row(y));
  std::optional<std::vector<uint8_t>> deflated;
  if (!deep && !options.smallest && src->width() * src->height() >= kStripMinPixels) {
    const size_t bpp = colorType == PNG_COLOR_TYPE_RGB ? 3 : colorType == PNG_COLOR_TYPE_RGBA ? 4
                       : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    deflated = deflateInStrips(*src, layout, bpp);
  }
  const WriteParams params{colorType,    deep ? 16 : 8, icc, srgb, layout, options,
                           deflated ? &*deflated : nullptr};
  if (!writePng(g, w, *src, params, rows.data()))
    throw ImageIOError(std::string("PNG: encoding failed: ") + w.message);
  return out;
}

}  // namespace cg::png
