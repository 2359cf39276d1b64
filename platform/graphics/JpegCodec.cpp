#include "platform/graphics/JpegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/PixelMemory.h"

namespace cg::jpeg {

namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool truncated;
};

void errorExit(j_common_ptr c) {
  auto* e = reinterpret_cast<ErrorManager*>(c->err);
  (*c->err->format_message)(c, e->message);
  std::longjmp(e->jump, 1);
}

void emitMessage(j_common_ptr c, int level) {
  auto* e = reinterpret_cast<ErrorManager*>(c->err);
  if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) e->truncated = true;
}

void silent(j_common_ptr) {}

void initErrors(ErrorManager& e) {
  jpeg_std_error(&e.pub);
  e.pub.error_exit = errorExit;
  e.pub.emit_message = emitMessage;
  e.pub.output_message = silent;
  e.message[0] = 0;
  e.truncated = false;
}

// Header fields read between setjmp and longjmp live here (plain data only).
struct Header {
  JDIMENSION width, height;
  int components;
  J_COLOR_SPACE colorSpace;
  bool adobe;
  uint8_t densityUnit;
  uint16_t xDensity, yDensity;
  bool jfif;
  JOCTET* icc;
  unsigned iccLength;
};

// Reads the header of `c` with setjmp guarding libjpeg; false with the message on failure.
bool readHeader(jpeg_decompress_struct& c, ErrorManager& err, const uint8_t* data, size_t size,
                Header& h) {
  if (setjmp(err.jump)) return false;
  jpeg_mem_src(&c, data, static_cast<unsigned long>(size));
  jpeg_save_markers(&c, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&c, TRUE);
  h.width = c.image_width;
  h.height = c.image_height;
  h.components = c.num_components;
  h.colorSpace = c.jpeg_color_space;
  h.adobe = c.saw_Adobe_marker;
  h.jfif = c.saw_JFIF_marker;
  h.densityUnit = c.density_unit;
  h.xDensity = c.X_density;
  h.yDensity = c.Y_density;
  h.icc = nullptr;
  h.iccLength = 0;
  jpeg_read_icc_profile(&c, &h.icc, &h.iccLength);
  return true;
}

void densityToDpi(const Header& h, double& x, double& y) {
  x = y = 72;
  if (h.xDensity == 0 || h.yDensity == 0) return;
  if (h.densityUnit == 1)
    x = h.xDensity, y = h.yDensity;
  else if (h.densityUnit == 2)
    x = h.xDensity * 2.54, y = h.yDensity * 2.54;
}

std::string headerError(const ErrorManager& err) {
  return std::string("JPEG: cannot read header: ") + (err.message[0] ? err.message : "not a JPEG");
}

struct DecompressGuard {
  jpeg_decompress_struct* c;
  ~DecompressGuard() { jpeg_destroy_decompress(c); }
};

// Runs the scanline loop into `rows` (one pointer a row), as many rows a call as libjpeg
// gives; false on a libjpeg error.
bool readScanlines(jpeg_decompress_struct& c, ErrorManager& err, JSAMPROW* rows) {
  if (setjmp(err.jump)) return false;
  jpeg_start_decompress(&c);
  while (c.output_scanline < c.output_height)
    jpeg_read_scanlines(&c, rows + c.output_scanline, c.output_height - c.output_scanline);
  jpeg_finish_decompress(&c);
  return true;
}

}  // namespace

Info readInfo(const uint8_t* data, size_t size) {
  if (!data || size < 4) throw ImageIOError("JPEG: no data (" + std::to_string(size) + " bytes)");
  jpeg_decompress_struct c;
  ErrorManager err;
  initErrors(err);
  c.err = &err.pub;
  jpeg_create_decompress(&c);
  DecompressGuard guard{&c};
  Header h{};
  if (!readHeader(c, err, data, size, h)) throw ImageIOError(headerError(err));
  Info info;
  info.width = h.width;
  info.height = h.height;
  info.components = h.components;
  info.hasJfif = h.jfif;
  densityToDpi(h, info.dpiX, info.dpiY);
  if (h.icc) {
    info.icc.assign(h.icc, h.icc + h.iccLength);
    std::free(h.icc);
  }
  return info;
}

ImageRef decode(const uint8_t* data, size_t size, int scaleEighths) {
  if (!data || size < 4) throw ImageIOError("JPEG: no data (" + std::to_string(size) + " bytes)");
  jpeg_decompress_struct c;
  ErrorManager err;
  initErrors(err);
  c.err = &err.pub;
  jpeg_create_decompress(&c);
  DecompressGuard guard{&c};
  Header h{};
  if (!readHeader(c, err, data, size, h)) throw ImageIOError(headerError(err));
  std::vector<uint8_t> icc;
  if (h.icc) {
    icc.assign(h.icc, h.icc + h.iccLength);
    std::free(h.icc);
  }
  if (!imageSizeAllowed(h.width, h.height, 4))
    throw ImageIOError("JPEG: image of " + std::to_string(h.width) + "x" +
                       std::to_string(h.height) + " pixels exceeds the size limit");
  const bool cmyk = h.colorSpace == JCS_CMYK || h.colorSpace == JCS_YCCK;
  const bool gray = h.components == 1;
  c.out_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_RGBX;
  c.scale_num = unsigned(std::clamp(scaleEighths, 1, 8));
  c.scale_denom = 8;
  c.dct_method = JDCT_ISLOW;
  jpeg_calc_output_dimensions(&c);
  const size_t w = c.output_width, hgt = c.output_height;
  const size_t channels = gray ? 1 : 4;
  const size_t bytesPerRow = w * channels;
  // Every byte is written by the decoder (or the error thrown), so the storage starts
  // uninitialised.
  const size_t byteCount = bytesPerRow * hgt;
  std::shared_ptr<uint8_t[]> pixels = makePixelStorage(byteCount);
  if (!pixels) throw ImageIOError("JPEG: out of memory for the decoded pixels");
  std::vector<JSAMPROW> rows(hgt);
  for (size_t y = 0; y < hgt; ++y) rows[y] = pixels.get() + y * bytesPerRow;
  if (!readScanlines(c, err, rows.data()))
    throw ImageIOError(std::string("JPEG: corrupt data: ") + err.message);
  if (err.truncated) throw ImageIOError("JPEG: data is truncated");

  ColorSpaceRef cs;
  if (!icc.empty() && !cmyk) cs = ColorSpace::withICCData(icc.data(), icc.size());
  if (cs && cs->model() != (gray ? ColorSpace::Model::Monochrome : ColorSpace::Model::RGB))
    cs = nullptr;
  if (!cs) cs = gray ? ColorSpace::genericGrayGamma22() : ColorSpace::sRGB();
  if (cmyk) {
    // Naive CMYK to RGB; Adobe files store the inks inverted.
    for (size_t i = 0; i < w * hgt; ++i) {
      uint8_t* p = pixels.get() + i * 4;
      int cc = p[0], m = p[1], y = p[2], k = p[3];
      if (!h.adobe) cc = 255 - cc, m = 255 - m, y = 255 - y, k = 255 - k;
      p[0] = uint8_t(cc * k / 255);
      p[1] = uint8_t(m * k / 255);
      p[2] = uint8_t(y * k / 255);
      p[3] = 255;
    }
  }
  const PixelFormat fmt = gray ? PixelFormat::gray8() : PixelFormat::rgba8(AlphaInfo::NoneSkipLast);
  ImageRef img = Image::make(w, hgt, bytesPerRow, fmt, cs, std::move(pixels), byteCount);
  if (!img) throw ImageIOError("JPEG: cannot wrap decoded pixels");
  return img;
}

namespace {

struct CompressGuard {
  jpeg_compress_struct* c;
  ~CompressGuard() { jpeg_destroy_compress(c); }
};

// A destination writing straight into a vector, grown by doubling; on finishing it holds the
// file and nothing more.
struct VectorDestination {
  jpeg_destination_mgr pub;
  std::vector<uint8_t>* out;

  static void init(j_compress_ptr c) {
    auto* d = reinterpret_cast<VectorDestination*>(c->dest);
    d->pub.next_output_byte = d->out->data();
    d->pub.free_in_buffer = d->out->size();
  }
  static boolean grow(j_compress_ptr c) {
    auto* d = reinterpret_cast<VectorDestination*>(c->dest);
    const size_t used = d->out->size();
    bool grown = true;
    try {
      d->out->resize(used * 2);
    } catch (const std::bad_alloc&) {
      grown = false;
    }
    if (!grown) ERREXIT(c, JERR_OUT_OF_MEMORY);  // outside the handler: it jumps away
    d->pub.next_output_byte = d->out->data() + used;
    d->pub.free_in_buffer = d->out->size() - used;
    return TRUE;
  }
  static void term(j_compress_ptr c) {
    auto* d = reinterpret_cast<VectorDestination*>(c->dest);
    d->out->resize(d->out->size() - d->pub.free_in_buffer);
  }
};

int qualityPercent(const EncodeOptions& o) {
  return std::max(int(std::lround(std::clamp(o.quality, 0.0, 1.0) * 100)), 1);
}

// Colour is subsampled 2 × 2 below this quality, in blocks of 16 rows then.
constexpr int kFullChromaQuality = 90;

bool compress(jpeg_compress_struct& c, ErrorManager& err, size_t width, size_t height, bool gray,
              const EncodeOptions& o, const std::vector<uint8_t>& icc, VectorDestination& dest,
              std::vector<JSAMPROW>& rows) {
  if (setjmp(err.jump)) return false;
  dest.pub.init_destination = VectorDestination::init;
  dest.pub.empty_output_buffer = VectorDestination::grow;
  dest.pub.term_destination = VectorDestination::term;
  c.dest = &dest.pub;
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = gray ? 1 : 4;
  c.in_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_RGBX;
  jpeg_set_defaults(&c);
  const int q = qualityPercent(o);
  jpeg_set_quality(&c, q, TRUE);
  c.dct_method = JDCT_ISLOW;
  if (!gray && q >= kFullChromaQuality) {
    for (int i = 0; i < 3; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  }
  c.write_JFIF_header = TRUE;
  c.density_unit = 1;
  c.X_density = uint16_t(std::clamp(std::lround(o.dpiX), 1L, 65535L));
  c.Y_density = uint16_t(std::clamp(std::lround(o.dpiY), 1L, 65535L));
  jpeg_start_compress(&c, TRUE);
  if (!icc.empty()) jpeg_write_icc_profile(&c, icc.data(), unsigned(icc.size()));
  while (c.next_scanline < c.image_height)
    jpeg_write_scanlines(&c, rows.data() + c.next_scanline, c.image_height - c.next_scanline);
  jpeg_finish_compress(&c);
  return true;
}

// Rows [y0, y1) of `src` as a JPEG of their own.
std::vector<uint8_t> encodeRows(const Image& src, size_t y0, size_t y1, bool gray,
                                const EncodeOptions& options, const std::vector<uint8_t>& icc) {
  jpeg_compress_struct c;
  ErrorManager err;
  initErrors(err);
  c.err = &err.pub;
  jpeg_create_compress(&c);
  CompressGuard guard{&c};
  // Room for an eighth of a byte a sample to start with, which most photos fit.
  std::vector<uint8_t> out(
      std::max<size_t>(size_t(65536), src.width() * (y1 - y0) * (gray ? 1 : 3) / 8 + icc.size()));
  VectorDestination dest{{}, &out};
  std::vector<JSAMPROW> rows(y1 - y0);
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = const_cast<JSAMPROW>(src.row(y0 + y));
  if (!compress(c, err, src.width(), y1 - y0, gray, options, icc, dest, rows))
    throw ImageIOError(std::string("JPEG: encoding failed: ") + err.message);
  return out;
}

// Where a file's start-of-scan segment begins and ends, and where its frame header is; none
// for a file that is not laid out as the encoder writes it.
struct ScanStart {
  size_t frame = 0, scan = 0, data = 0;
};
std::optional<ScanStart> findScan(const std::vector<uint8_t>& f) {
  ScanStart s;
  for (size_t at = 2; at + 4 <= f.size();) {
    if (f[at] != 0xFF) return std::nullopt;
    const uint8_t marker = f[at + 1];
    const size_t length = size_t(f[at + 2]) << 8 | f[at + 3];
    if (marker == 0xC0) s.frame = at;
    if (marker == 0xDA) {
      s.scan = at, s.data = at + 2 + length;
      if (!s.frame || s.data + 2 > f.size() || f[f.size() - 2] != 0xFF || f.back() != 0xD9)
        return std::nullopt;
      return s;
    }
    at += 2 + length;
  }
  return std::nullopt;
}

// Strips encoded on their own as one baseline JPEG of `height` rows: the first strip's headers,
// its frame's height made the whole picture's, a restart interval of a strip's blocks, then
// the strips' coded data with a restart marker between two (where a decoder starts its
// predictions afresh, as each strip's encoder did); none when a strip is not as expected.
std::optional<std::vector<uint8_t>> joinStrips(const std::vector<std::vector<uint8_t>>& strips,
                                               size_t height, size_t restartInterval) {
  const auto first = findScan(strips.front());
  if (!first) return std::nullopt;
  const std::vector<uint8_t>& f = strips.front();
  std::vector<uint8_t> out(f.begin(), f.begin() + std::ptrdiff_t(first->scan));
  out[first->frame + 5] = uint8_t(height >> 8), out[first->frame + 6] = uint8_t(height);
  const uint8_t restart[] = {
      0xFF, 0xDD, 0, 4, uint8_t(restartInterval >> 8), uint8_t(restartInterval)};
  out.insert(out.end(), std::begin(restart), std::end(restart));
  out.insert(out.end(), f.begin() + std::ptrdiff_t(first->scan),
             f.begin() + std::ptrdiff_t(first->data));
  for (size_t k = 0; k < strips.size(); ++k) {
    const auto scan = findScan(strips[k]);
    if (!scan) return std::nullopt;
    out.insert(out.end(), strips[k].begin() + std::ptrdiff_t(scan->data), strips[k].end() - 2);
    if (k + 1 < strips.size()) out.insert(out.end(), {0xFF, uint8_t(0xD0 + k % 8)});
  }
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

// Pixels a strip holds, about, when a picture is encoded in strips side by side; and when its
// strips come as they are rendered, where every strip waiting for a worker is memory held.
constexpr size_t kStripPixels = size_t(1) << 20, kRenderedStripPixels = size_t(1) << 18;

// How a picture is cut into strips: `rows` a strip (a whole number of blocks) and the restart
// interval, a strip's blocks; one strip of every row for a picture of fewer than two.
struct StripLayout {
  size_t rows = 0, restartInterval = 0;
};
StripLayout stripLayout(size_t w, size_t h, bool gray, const EncodeOptions& options,
                        size_t pixels) {
  const size_t block = gray || qualityPercent(options) >= kFullChromaQuality ? 8 : 16;
  const size_t across = (w + block - 1) / block, blockRows = (h + block - 1) / block;
  // The restart interval, a strip's blocks, is a 16-bit count.
  const size_t stripBlockRows =
      std::min(std::max<size_t>(1, pixels / (w * block)), size_t(65535) / across);
  if (stripBlockRows == 0 || blockRows < 2 * stripBlockRows) return {h, 0};
  return {stripBlockRows * block, across * stripBlockRows};
}

// A picture of two strips or more encoded in strips on the worker threads and joined; none
// when it is smaller or a strip failed.
std::optional<std::vector<uint8_t>> encodeInStrips(const Image& src, bool gray,
                                                   const EncodeOptions& options,
                                                   const std::vector<uint8_t>& icc) {
  const size_t h = src.height();
  const StripLayout layout = stripLayout(src.width(), h, gray, options, kStripPixels);
  if (layout.rows >= h) return std::nullopt;
  const size_t rows = layout.rows, count = (h + rows - 1) / rows;
  std::vector<std::vector<uint8_t>> strips(count);
  std::atomic<bool> failed{false};
  fnd::DispatchQueue::concurrentPerform(count, [&](size_t k) {
    try {
      strips[k] = encodeRows(src, k * rows, std::min(h, (k + 1) * rows), gray, options,
                             k == 0 ? icc : std::vector<uint8_t>{});
    } catch (const std::exception&) {
      failed = true;
    }
  });
  if (failed) return std::nullopt;
  return joinStrips(strips, h, layout.restartInterval);
}

// What the encoder writes a picture of `own` colour space in: its space (sRGB for one it cannot
// write), whether that is grey, and the profile the file carries.
struct Target {
  ColorSpaceRef cs;
  bool gray = false;
  PixelFormat fmt;
  std::vector<uint8_t> icc;
};
Target targetFor(const ColorSpaceRef& own) {
  Target t;
  t.cs = own;
  t.gray = t.cs && t.cs->model() == ColorSpace::Model::Monochrome;
  if (!t.cs || (t.cs->model() != ColorSpace::Model::RGB && !t.gray)) t.cs = ColorSpace::sRGB();
  t.fmt = t.gray ? PixelFormat::gray8() : PixelFormat::rgba8(AlphaInfo::NoneSkipLast);
  // Extended spaces are written in their standard-range sibling.
  if (t.cs->usesExtendedRange()) t.cs = ColorSpace::sRGB();
  if (!(t.cs->encodesLike(*ColorSpace::sRGB()) || t.cs == ColorSpace::genericGrayGamma22()))
    t.icc = t.cs->iccData();
  return t;
}

// The pixels as the encoder reads them: the image itself, or its copy made into `converted`.
const Image& encoderInput(const Image& image, const Target& t, ImageRef& converted) {
  // The encoder reads four bytes a pixel and skips the last: straight RGBA, and premultiplied
  // RGBA that is opaque, are its input as they are.
  const auto& own = image.colorSpace();
  const bool rgbaAsIs = !t.gray && own && own->encodesLike(*t.cs) &&
                        (image.format() == PixelFormat::rgba8(AlphaInfo::Last) ||
                         (image.format() == PixelFormat::rgba8(AlphaInfo::PremultipliedLast) &&
                          image.alphaBytesFull()));
  if ((image.format() == t.fmt && image.colorSpace() == t.cs) || rgbaAsIs) return image;
  converted = image.converted(t.fmt, t.cs);
  if (!converted) throw ImageIOError("JPEG: cannot convert the image for encoding");
  return *converted;
}

}  // namespace

std::vector<uint8_t> encode(const Image& image, const EncodeOptions& options) {
  const Target t = targetFor(image.colorSpace());
  ImageRef converted;
  const Image& src = encoderInput(image, t, converted);
  if (auto joined = encodeInStrips(src, t.gray, options, t.icc)) return std::move(*joined);
  return encodeRows(src, 0, src.height(), t.gray, options, t.icc);
}

std::vector<uint8_t> encodeFromStrips(size_t width, size_t height, const ColorSpaceRef& colorSpace,
                                      const EncodeOptions& options, const StripSource& source) {
  if (width == 0 || height == 0) throw ImageIOError("JPEG: no pixels to encode");
  const Target t = targetFor(colorSpace);
  const StripLayout layout = stripLayout(width, height, t.gray, options, kRenderedStripPixels);
  const size_t rows = layout.rows, count = (height + rows - 1) / rows;
  std::vector<std::vector<uint8_t>> strips(count);
  std::vector<char> encoded(count, 0);
  std::atomic<bool> failed{false};
  source(rows, [&](size_t k, const Image& strip) {
    try {
      if (k >= count || encoded[k] || strip.width() != width ||
          strip.height() != std::min(height, (k + 1) * rows) - k * rows)
        throw ImageIOError("JPEG: a strip does not fit the picture");
      ImageRef converted;
      const Image& src = encoderInput(strip, t, converted);
      strips[k] = encodeRows(src, 0, src.height(), t.gray, options,
                             k == 0 ? t.icc : std::vector<uint8_t>{});
      encoded[k] = 1;
    } catch (const std::exception&) {
      failed = true;
    }
  });
  if (failed || std::count(encoded.begin(), encoded.end(), 1) != std::ptrdiff_t(count))
    throw ImageIOError("JPEG: encoding failed: a strip is missing or could not be encoded");
  if (count == 1) return std::move(strips.front());
  auto joined = joinStrips(strips, height, layout.restartInterval);
  if (!joined) throw ImageIOError("JPEG: encoding failed: the strips could not be joined");
  return std::move(*joined);
}

}  // namespace cg::jpeg
