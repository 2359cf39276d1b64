/*
 * Reads TIFF data held in memory by giving libtiff callbacks over a small cursor instead of a
 * file. Each entry point sets up a cursor on the caller's bytes, opens a handle on it and queries
 * or decodes the directory that is current after opening. The cursor is declared before the
 * handle, so it is destroyed after it; libtiff keeps its address and may call back until the
 * handle is closed. Failures are thrown as ImageIOError, except that isDNG answers false.
 */
#include "platform/graphics/TiffCodec.h"

#include <tiffio.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace cg::tiff {

namespace {

// A read position over bytes the caller owns; nothing is copied or freed here. The callbacks keep
// `pos` at or below `size`.
struct Memory {
  const uint8_t* data;
  toff_t size, pos;
};

// Copies what is left when less than `n` remains: with size 100, pos 96 and n 10 it copies 4 bytes
// and leaves pos at 100. At the end it returns 0.
tsize_t readProc(thandle_t h, tdata_t buf, tsize_t n) {
  auto* m = static_cast<Memory*>(h);
  if (n < 0 || m->pos >= m->size) return 0;
  const toff_t avail = m->size - m->pos;
  const toff_t take = std::min<toff_t>(toff_t(n), avail);
  std::memcpy(buf, m->data + m->pos, take);
  m->pos += take;
  return tsize_t(take);
}
tsize_t writeProc(thandle_t, tdata_t, tsize_t) { return -1; }
// toff_t is unsigned, so a backward offset works by wrapping: pos 10 with offset -4 gives 6. A
// target before the start wraps to a huge number and is refused like one past the end, leaving
// `pos` as it was. Seeking to exactly `size` is allowed.
toff_t seekProc(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<Memory*>(h);
  toff_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->size : 0;
  const toff_t next = base + off;
  if (next > m->size) return toff_t(-1);
  m->pos = next;
  return next;
}
int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t h) { return static_cast<Memory*>(h)->size; }
// Zero tells libtiff that no mapping is available, so it reads through readProc. The "m" in the
// open mode asks for the same.
int mapProc(thandle_t, tdata_t*, toff_t*) { return 0; }
void unmapProc(thandle_t, tdata_t, toff_t) {}

struct TiffDeleter {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
using Tiff = std::unique_ptr<TIFF, TiffDeleter>;

// libtiff's message handlers are global to the process, so they are switched off once under a
// once_flag; errors reach callers as exceptions instead. `m` must outlive the returned handle.
Tiff open(Memory& m) {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
  // A classic TIFF header takes 8 bytes, so anything shorter cannot be opened.
  if (!m.data || m.size < 8)
    throw ImageIOError("TIFF: no data (" + std::to_string(m.size) + " bytes)");
  Tiff t(TIFFClientOpen("memory", "rm", &m, readProc, writeProc, seekProc, closeProc, sizeProc,
                        mapProc, unmapProc));
  if (!t) throw ImageIOError("TIFF: cannot read the header");
  return t;
}

}  // namespace

Info readInfo(const uint8_t* data, size_t size) {
  Memory m{data, toff_t(size), 0};
  Tiff t = open(m);
  Info info;
  uint32_t w = 0, h = 0;
  uint16_t bps = 8, spp = 3, extra = 0;
  uint16_t* extraTypes = nullptr;
  TIFFGetField(t.get(), TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t.get(), TIFFTAG_IMAGELENGTH, &h);
  TIFFGetFieldDefaulted(t.get(), TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(t.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
  // This tag yields a count and an array of types; only the count is used, but libtiff needs a
  // place for both.
  TIFFGetFieldDefaulted(t.get(), TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
  info.width = w;
  info.height = h;
  info.bitsPerSample = bps;
  info.samplesPerPixel = spp;
  info.hasAlpha = extra > 0;
  return info;
}

ImageRef decode(const uint8_t* data, size_t size) {
  Memory m{data, toff_t(size), 0};
  Tiff t = open(m);
  uint32_t w = 0, h = 0;
  TIFFGetField(t.get(), TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t.get(), TIFFTAG_IMAGELENGTH, &h);
  // Must come before the buffer is allocated, because the dimensions are only what the header
  // claims.
  if (!imageSizeAllowed(w, h, 4))
    throw ImageIOError("TIFF: image of " + std::to_string(w) + "x" + std::to_string(h) +
                       " pixels exceeds the size limit");
  char emsg[1024] = {};
  // libtiff explains in `emsg` why it cannot convert a layout to RGBA, and that text goes into the
  // exception.
  if (!TIFFRGBAImageOK(t.get(), emsg)) throw ImageIOError(std::string("TIFF: ") + emsg);
  uint16_t extra = 0;
  uint16_t* extraTypes = nullptr;
  TIFFGetFieldDefaulted(t.get(), TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
  const size_t bytesPerRow = size_t(w) * 4;
  auto pixels = std::make_shared<std::vector<uint8_t>>(bytesPerRow * h);
  // Asks for the top row first; libtiff's plain RGBA reader would put the bottom row first and the
  // image would be upside down.
  if (!TIFFReadRGBAImageOriented(t.get(), w, h, reinterpret_cast<uint32_t*>(pixels->data()),
                                 ORIENTATION_TOPLEFT, 0))
    throw ImageIOError("TIFF: corrupt or truncated image data");
  // Raster words are ABGR, so the bytes read R, G, B, A on little-endian hosts.
  ImageRef img = Image::make(
      w, h, bytesPerRow,
      PixelFormat::rgba8(extra ? AlphaInfo::PremultipliedLast : AlphaInfo::NoneSkipLast),
      ColorSpace::sRGB(), std::move(pixels));
  if (!img) throw ImageIOError("TIFF: cannot wrap decoded pixels");
  return img;
}

// Data that cannot be opened as TIFF, too short or of another format, is simply not DNG, so the
// exception from open ends here.
bool isDNG(const uint8_t* data, size_t size) {
  try {
    Memory m{data, toff_t(size), 0};
    Tiff t = open(m);
    // libtiff stores the version's pointer through the first argument or, where the tag takes
    // a count, the count there and the pointer through the second: room for both either way.
    uint64_t first = 0;
    void* second = nullptr;
    return TIFFGetField(t.get(), TIFFTAG_DNGVERSION, &first, &second) == 1;
  } catch (const fnd::Error&) {
    return false;
  }
}

}  // namespace cg::tiff
