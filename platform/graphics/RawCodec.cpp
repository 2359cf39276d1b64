/*
 * Identifies, measures and develops camera RAW data. Each entry point opens its own LibRaw on the
 * caller's bytes, so no state passes between calls. Decoding follows the order LibRaw needs: open,
 * set parameters, unpack, process, make a memory image; the result is then copied into RGBX
 * pixels. Reading info and decoding throw on failure, while the type and thumbnail queries turn
 * fnd::Error into an empty result.
 */
#include "platform/graphics/RawCodec.h"

#include <libraw/libraw.h>

#include <cstring>
#include <memory>

#include "platform/graphics/JpegCodec.h"

namespace cg::raw {

namespace {

// LibRaw reads from the caller's buffer rather than a copy, so data must outlive the returned
// object.
std::unique_ptr<LibRaw> open(const uint8_t* data, size_t size) {
  if (!data || size < 16) throw ImageIOError("RAW: no data (" + std::to_string(size) + " bytes)");
  auto lr = std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
  const int rc = lr->open_buffer(const_cast<uint8_t*>(data), size);
  if (rc != LIBRAW_SUCCESS)
    throw ImageIOError(std::string("RAW: cannot read: ") + libraw_strerror(rc));
  return lr;
}

struct MakeType {
  const char* make;
  const char* type;
};
constexpr MakeType kMakes[] = {
    {"Canon", "com.canon.cr2-raw-image"},
    {"Nikon", "com.nikon.raw-image"},
    {"Sony", "com.sony.arw-raw-image"},
    {"Fujifilm", "com.fuji.raw-image"},
    {"Panasonic", "com.panasonic.rw2-raw-image"},
    {"Olympus", "com.olympus.raw-image"},
    {"OM Digital", "com.olympus.raw-image"},
    {"Pentax", "com.pentax.raw-image"},
    {"Ricoh", "com.pentax.raw-image"},
    {"Samsung", "com.samsung.raw-image"},
    {"Hasselblad", "com.hasselblad.3fr-raw-image"},
    {"Phase One", "com.phaseone.raw-image"},
    {"Leica", "com.leica.rwl-raw-image"},
    {"Kodak", "com.kodak.raw-image"},
    {"Sigma", "com.sigma.raw-image"},
    {"Minolta", "com.konicaminolta.raw-image"},
    {"Konica Minolta", "com.konicaminolta.raw-image"},
    {"Epson", "com.epson.raw-image"},
    {"Mamiya", "com.mamiya.raw-image"},
    {"Leaf", "com.leafamerica.raw-image"},
};

}  // namespace

std::string typeOf(const uint8_t* data, size_t size) {
  try {
    auto lr = open(data, size);
    const auto& id = lr->imgdata.idata;
    if (lr->imgdata.sizes.raw_width == 0 || lr->imgdata.sizes.raw_height == 0) return {};
    // DNG is tested before the make, so a Leica DNG is reported as com.adobe.raw-image and not
    // under Leica's type.
    if (id.dng_version) return "com.adobe.raw-image";
    // Names must match exactly; an unlisted make still gets the generic type.
    for (const MakeType& m : kMakes)
      if (std::strcmp(id.make, m.make) == 0) return m.type;
    return "public.camera-raw-image";
  } catch (const fnd::Error&) {
    return {};
  }
}

Info readInfo(const uint8_t* data, size_t size) {
  auto lr = open(data, size);
  Info info;
  const auto& s = lr->imgdata.sizes;
  // Bit 4 is set in flips 5 and 6, the quarter turns, so a 6000 x 4000 image with flip 6 is
  // reported as 4000 x 6000.
  const bool swap = s.flip & 4;
  info.width = swap ? s.height : s.width;
  info.height = swap ? s.width : s.height;
  info.make = lr->imgdata.idata.make;
  info.model = lr->imgdata.idata.model;
  return info;
}

ImageRef decode(const uint8_t* data, size_t size, size_t maxPixelSize) {
  auto lr = open(data, size);
  const auto& s = lr->imgdata.sizes;
  // Checked before unpack, which allocates by these header dimensions.
  if (!imageSizeAllowed(s.raw_width, s.raw_height, 8) || !imageSizeAllowed(s.width, s.height, 8))
    throw ImageIOError("RAW: image of " + std::to_string(s.width) + "x" + std::to_string(s.height) +
                       " pixels exceeds the size limit");
  auto& p = lr->imgdata.params;
  p.output_bps = 8;
  p.output_color = 1;  // sRGB
  p.use_camera_wb = 1;
  const size_t longer = std::max<size_t>(s.width, s.height);
  // With a longer side of 6000, a maxPixelSize of 3000 selects half size and 3001 full size; 0
  // means no limit.
  p.half_size = maxPixelSize > 0 && maxPixelSize * 2 <= longer ? 1 : 0;
  int rc = lr->unpack();
  if (rc != LIBRAW_SUCCESS)
    throw ImageIOError(std::string("RAW: cannot unpack: ") + libraw_strerror(rc));
  rc = lr->dcraw_process();
  if (rc != LIBRAW_SUCCESS)
    throw ImageIOError(std::string("RAW: cannot develop: ") + libraw_strerror(rc));
  int err = 0;
  libraw_processed_image_t* out = lr->dcraw_make_mem_image(&err);
  if (!out) throw ImageIOError(std::string("RAW: no developed image: ") + libraw_strerror(err));
  // LibRaw allocated this block, so LibRaw's own function must release it, also when a check below
  // throws.
  std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> guard(
      out, [](libraw_processed_image_t* i) { LibRaw::dcraw_clear_mem(i); });
  // The copy loop reads `colors` bytes per pixel with no row padding, so type, depth, channel
  // count and data length are checked against that first.
  if (out->type != LIBRAW_IMAGE_BITMAP || out->bits != 8 ||
      (out->colors != 3 && out->colors != 1) || !imageSizeAllowed(out->width, out->height, 4) ||
      out->data_size < unsigned(out->width) * out->height * out->colors)
    throw ImageIOError("RAW: unexpected developed image");
  const size_t w = out->width, h = out->height, bytesPerRow = w * 4;
  auto pixels = std::make_shared<std::vector<uint8_t>>(bytesPerRow * h);
  for (size_t i = 0; i < w * h; ++i) {
    uint8_t* d = pixels->data() + i * 4;
    const uint8_t* sp = out->data + i * out->colors;
    d[0] = sp[0];
    // Gray repeats its one sample: 200 becomes 200, 200, 200, 255.
    d[1] = out->colors == 3 ? sp[1] : sp[0];
    d[2] = out->colors == 3 ? sp[2] : sp[0];
    d[3] = 255;
  }
  ImageRef img = Image::make(w, h, bytesPerRow, PixelFormat::rgba8(AlphaInfo::NoneSkipLast),
                             ColorSpace::sRGB(), std::move(pixels));
  if (!img) throw ImageIOError("RAW: cannot wrap developed pixels");
  return img;
}

ImageRef embeddedThumbnail(const uint8_t* data, size_t size) {
  try {
    auto lr = open(data, size);
    if (lr->unpack_thumb() != LIBRAW_SUCCESS) return nullptr;
    const auto& t = lr->imgdata.thumbnail;
    if (t.tformat != LIBRAW_THUMBNAIL_JPEG || !t.thumb || t.tlength == 0) return nullptr;
    // The thumbnail bytes belong to lr, so they are decoded before it goes out of scope.
    return jpeg::decode(reinterpret_cast<const uint8_t*>(t.thumb), t.tlength);
  } catch (const fnd::Error&) {
    return nullptr;
  }
}

}  // namespace cg::raw
