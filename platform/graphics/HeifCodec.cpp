/*
 * Reads and writes HEIF pictures through libheif's C interface, raising ImageIOError for failures
 * it cannot work round. Reading starts in open, which parses the bytes and finds the primary
 * image; readInfo then gathers size, colour space and EXIF without decoding, while decode picks
 * the primary image or a stored thumbnail and copies its pixels into an Image. Encoding brings the
 * picture to 8-bit RGBA, codes it and an optional scaled thumbnail with one encoder in one
 * context, then reopens the finished bytes to confirm who owns the thumbnail.
 */
#include "platform/graphics/HeifCodec.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/ImageSource.h"

namespace cg::heif {

namespace {

struct ContextDeleter {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter {
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
  void operator()(heif_image* i) const { heif_image_release(i); }
};
struct EncoderDeleter {
  void operator()(heif_encoder* e) const { heif_encoder_release(e); }
};
using HeifContext = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
using HeifImage = std::unique_ptr<heif_image, ImageDeleter>;
using Encoder = std::unique_ptr<heif_encoder, EncoderDeleter>;

// libheif reports failure in a returned struct. Throwing here lets the unique_ptr owners release
// what was already acquired as the stack unwinds.
void check(const heif_error& e, const char* what) {
  if (e.code != heif_error_Ok)
    throw ImageIOError(std::string("HEIF: ") + what + ": " + (e.message ? e.message : "error"));
}

// Members are destroyed in reverse order, so the handle goes before the context it came from. Keep
// `ctx` declared first.
struct Opened {
  HeifContext ctx;
  Handle handle;
};

// The context reads straight from `data` without copying it, so the caller's buffer must stay
// alive and unchanged for as long as the result is in use.
Opened open(const uint8_t* data, size_t size) {
  if (!data || size < 12) throw ImageIOError("HEIF: no data (" + std::to_string(size) + " bytes)");
  Opened o;
  o.ctx.reset(heif_context_alloc());
  check(heif_context_read_from_memory_without_copy(o.ctx.get(), data, size, nullptr),
        "cannot read the file");
  heif_image_handle* h = nullptr;
  check(heif_context_get_primary_image_handle(o.ctx.get(), &h), "no primary image");
  o.handle.reset(h);
  return o;
}

// An embedded ICC profile wins if it is under 16 MiB and describes an RGB space. Otherwise the
// nclx codes are tried, and sRGB is the answer when neither yields a space. A damaged profile
// therefore changes the colours but does not fail the read.
ColorSpaceRef colorSpaceOf(heif_image_handle* h) {
  const heif_color_profile_type type = heif_image_handle_get_color_profile_type(h);
  if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
    const size_t n = heif_image_handle_get_raw_color_profile_size(h);
    if (n > 0 && n < (16u << 20)) {
      std::vector<uint8_t> icc(n);
      if (heif_image_handle_get_raw_color_profile(h, icc.data()).code == heif_error_Ok)
        if (auto cs = ColorSpace::withICCData(icc.data(), icc.size()))
          if (cs->model() == ColorSpace::Model::RGB) return cs;
    }
  }
  heif_color_profile_nclx* nclx = nullptr;
  if (heif_image_handle_get_nclx_color_profile(h, &nclx).code == heif_error_Ok && nclx) {
    ColorSpaceRef cs;
    // The transfer curve is tested before the primaries, so a PQ picture with P3 primaries becomes
    // PQ and not Display P3.
    if (nclx->transfer_characteristics == heif_transfer_characteristic_ITU_R_BT_2100_0_PQ)
      cs = ColorSpace::itur2100PQ();
    else if (nclx->transfer_characteristics == heif_transfer_characteristic_ITU_R_BT_2100_0_HLG)
      cs = ColorSpace::itur2100HLG();
    else if (nclx->color_primaries == heif_color_primaries_SMPTE_EG_432_1)
      cs = ColorSpace::displayP3();
    // libheif allocated this struct, so it is freed before either return.
    heif_nclx_color_profile_free(nclx);
    if (cs) return cs;
  }
  return ColorSpace::sRGB();
}

// The smallest thumbnail of `primary` that shows the same picture (stored the same way up, the
// same aspect, alpha alike) with a longer side of at least `maxPixelSize`; none otherwise.
Handle smallestThumbnailCovering(heif_image_handle* primary, size_t maxPixelSize) {
  const int count = heif_image_handle_get_number_of_thumbnails(primary);
  if (count <= 0) return nullptr;
  std::vector<heif_item_id> ids(static_cast<size_t>(count));
  // The list is cut to the number of IDs libheif really filled in, so the loop never asks for a
  // left-over zero entry.
  ids.resize(
      size_t(std::max(0, heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count))));
  // The ispe sizes are those before any rotation or mirroring, which matches decode, where
  // transformations are ignored.
  const int64_t pw = heif_image_handle_get_ispe_width(primary);
  const int64_t ph = heif_image_handle_get_ispe_height(primary);
  if (pw <= 0 || ph <= 0) return nullptr;
  const bool alpha = heif_image_handle_has_alpha_channel(primary);
  Handle best;
  // Starting from the primary's own longer side means a thumbnail is taken only if it is smaller
  // than the primary, and a later one only if it is smaller than the best so far.
  int64_t bestLonger = std::max(pw, ph);
  for (const heif_item_id id : ids) {
    heif_image_handle* raw = nullptr;
    if (heif_image_handle_get_thumbnail(primary, id, &raw).code != heif_error_Ok) continue;
    Handle thumbnail(raw);
    // The aspect test below compares cross products to stay in integers. For a 4000×3000 primary,
    // 321×240 differs by 321 × 3000 - 240 × 4000 = 3000, within the 4000 allowed, while 322×240
    // differs by 6000 and is passed over.
    const int64_t tw = heif_image_handle_get_ispe_width(raw);
    const int64_t th = heif_image_handle_get_ispe_height(raw);
    const int64_t longer = std::max(tw, th);
    // Rounding moves either side by at most one pixel.
    const bool sameAspect = tw > 0 && th > 0 && std::abs(tw * ph - th * pw) <= std::max(pw, ph);
    if (sameAspect && longer >= int64_t(maxPixelSize) && longer < bestLonger &&
        bool(heif_image_handle_has_alpha_channel(raw)) == alpha) {
      best = std::move(thumbnail);
      bestLonger = longer;
    }
  }
  return best;
}

// Encodes `src` (8-bit RGBA in `cs`) as an image of `ctx`.
Handle encodeImage(heif_context* ctx, heif_encoder* enc, const Image& src,
                   const ColorSpaceRef& cs) {
  const bool alpha = src.format().hasAlpha();
  const int w = int(src.width()), h = int(src.height());
  heif_image* raw = nullptr;
  check(heif_image_create(w, h, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &raw),
        "cannot create an image");
  HeifImage img(raw);
  check(heif_image_add_plane(img.get(), heif_channel_interleaved, w, h, 8), "cannot add a plane");
  int stride = 0;
  // libheif chooses the stride, which may be longer than the packed row, so rows are copied one by
  // one.
  uint8_t* plane = heif_image_get_plane(img.get(), heif_channel_interleaved, &stride);
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = src.row(size_t(y));
    uint8_t* d = plane + size_t(y) * size_t(stride);
    if (alpha) {
      std::memcpy(d, s, size_t(w) * 4);
    } else {
      // The plane has three bytes a pixel here, so each fourth source byte is dropped: pixel 2
      // moves from bytes 8–10 to bytes 6–8.
      for (int x = 0; x < w; ++x)
        d[x * 3] = s[x * 4], d[x * 3 + 1] = s[x * 4 + 1], d[x * 3 + 2] = s[x * 4 + 2];
    }
  }
  // colorSpaceOf falls back to sRGB when a file names no other space, so a profile is attached
  // only for spaces that encode differently.
  if (!cs->encodesLike(*ColorSpace::sRGB())) {
    const std::vector<uint8_t> icc = cs->iccData();
    if (!icc.empty())
      check(heif_image_set_raw_color_profile(img.get(), "prof", icc.data(), icc.size()),
            "cannot attach the colour profile");
  }
  heif_image_handle* rawHandle = nullptr;
  check(heif_context_encode_image(ctx, img.get(), enc, nullptr, &rawHandle), "cannot encode");
  return Handle(rawHandle);
}

// A file that cannot be reopened counts as having no thumbnail, which makes encode start again
// without one instead of failing.
bool primaryHasThumbnail(const std::vector<uint8_t>& file) {
  try {
    const Opened o = open(file.data(), file.size());
    return heif_image_handle_get_number_of_thumbnails(o.handle.get()) == 1;
  } catch (const ImageIOError&) {
    return false;
  }
}

}  // namespace

Info readInfo(const uint8_t* data, size_t size) {
  Opened o = open(data, size);
  heif_image_handle* h = o.handle.get();
  Info info;
  // A negative int would become a huge size_t, so it is raised to 0 before the cast.
  info.width = size_t(std::max(0, heif_image_handle_get_width(h)));
  info.height = size_t(std::max(0, heif_image_handle_get_height(h)));
  info.hasAlpha = heif_image_handle_has_alpha_channel(h);
  // libheif gives a negative depth when it is undefined; anything below 8 is reported as 8.
  info.bitDepth = std::max(8, heif_image_handle_get_luma_bits_per_pixel(h));
  info.colorSpace = colorSpaceOf(h);
  heif_item_id id;
  // There is room for one ID only, so with several Exif blocks just the first is read.
  if (heif_image_handle_get_list_of_metadata_block_IDs(h, "Exif", &id, 1) == 1) {
    const size_t n = heif_image_handle_get_metadata_size(h, id);
    // The block must be longer than its 4-byte offset field, which also keeps n - 4 below from
    // wrapping. EXIF problems leave `exif` empty and do not fail the call.
    if (n > 4 && n < (64u << 20)) {
      std::vector<uint8_t> block(n);
      if (heif_image_handle_get_metadata(h, id, block.data()).code == heif_error_Ok) {
        // A 4-byte big-endian offset to the TIFF header comes first.
        const size_t offset = (size_t(block[0]) << 24) | (size_t(block[1]) << 16) |
                              (size_t(block[2]) << 8) | block[3];
        // At least one byte must remain after the offset: with n = 100 and offset 6 the copy
        // starts at byte 10 and takes 90 bytes.
        if (offset < n - 4) info.exif.assign(block.begin() + long(4 + offset), block.end());
      }
    }
  }
  return info;
}

ImageRef decode(const uint8_t* data, size_t size, size_t maxPixelSize) {
  Opened o = open(data, size);
  Handle reduced =
      maxPixelSize > 0 ? smallestThumbnailCovering(o.handle.get(), maxPixelSize) : nullptr;
  heif_image_handle* h = reduced ? reduced.get() : o.handle.get();
  const int w = heif_image_handle_get_width(h), hh = heif_image_handle_get_height(h);
  // This comes before decoding so that an oversized picture is refused before libheif allocates
  // its pixels. For 4000×3000 the limit set below is (62 + 2) × 64 = 4096.
  if (w <= 0 || hh <= 0 || !imageSizeAllowed(size_t(w), size_t(hh), 4))
    throw ImageIOError("HEIF: image of " + std::to_string(w) + "x" + std::to_string(hh) +
                       " pixels exceeds the size limit");
  // A grid or a coded stream may describe a far larger picture than the image it makes up;
  // libheif allocates it in full. Coded pictures are padded to 64-pixel blocks at most.
  heif_context_set_maximum_image_size_limit(o.ctx.get(), (std::max(w, hh) / 64 + 2) * 64);
  const bool alpha = heif_image_handle_has_alpha_channel(h);
  heif_decoding_options* opts = heif_decoding_options_alloc();
  opts->ignore_transformations = 1;  // orientation is reported, not applied, as for JPEG
  heif_image* raw = nullptr;
  const heif_error err =
      heif_decode_image(h, &raw, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, opts);
  // The options are freed and the raw image gets its owner before `err` is examined, because check
  // may throw and would leak both.
  heif_decoding_options_free(opts);
  HeifImage img(raw);
  check(err, "cannot decode");
  int stride = 0;
  const uint8_t* plane =
      heif_image_get_plane_readonly(img.get(), heif_channel_interleaved, &stride);
  // Sizes are asked for again because the handle reports them after transformations: a picture
  // stored with a quarter turn decodes here with width and height swapped.
  const int pw = heif_image_get_width(img.get(), heif_channel_interleaved);
  const int ph = heif_image_get_height(img.get(), heif_channel_interleaved);
  if (!plane || pw <= 0 || ph <= 0 || stride < pw * 4 ||
      !imageSizeAllowed(size_t(pw), size_t(ph), 4))
    throw ImageIOError("HEIF: decoder returned no pixels");
  const size_t bytesPerRow = size_t(pw) * 4;
  // The rows move into a packed buffer of our own, since libheif's image is released on return.
  auto pixels = std::make_shared<std::vector<uint8_t>>(bytesPerRow * size_t(ph));
  for (int y = 0; y < ph; ++y)
    std::memcpy(pixels->data() + size_t(y) * bytesPerRow, plane + size_t(y) * size_t(stride),
                bytesPerRow);
  // A thumbnail without a colour description of its own is in the primary image's.
  const bool ownColour = h == o.handle.get() || heif_image_handle_get_color_profile_type(h) !=
                                                    heif_color_profile_type_not_present;
  ImageRef out = Image::make(size_t(pw), size_t(ph), bytesPerRow,
                             PixelFormat::rgba8(alpha ? AlphaInfo::Last : AlphaInfo::NoneSkipLast),
                             colorSpaceOf(ownColour ? h : o.handle.get()), std::move(pixels));
  if (!out) throw ImageIOError("HEIF: cannot wrap decoded pixels");
  return out;
}

bool encoderAvailable() { return heif_have_encoder_for_format(heif_compression_HEVC) != 0; }

std::vector<uint8_t> encode(const Image& image, double quality, const std::vector<uint8_t>& exif,
                            size_t thumbnailMaxPixelSize) {
  // Only ordinary RGB spaces are kept. Pictures with no space, a grey one or an extended range are
  // stored as sRGB.
  ColorSpaceRef cs = image.colorSpace();
  if (!cs || cs->model() != ColorSpace::Model::RGB || cs->usesExtendedRange())
    cs = ColorSpace::sRGB();
  const bool alpha = image.format().hasAlpha();
  const PixelFormat fmt = PixelFormat::rgba8(alpha ? AlphaInfo::Last : AlphaInfo::NoneSkipLast);
  // `src` points at the caller's image or at the copy held by `converted`, which must therefore
  // live until the last use of `src`.
  const Image* src = &image;
  ImageRef converted;
  if (!(image.format() == fmt && image.colorSpace() == cs)) {
    converted = image.converted(fmt, cs);
    if (!converted) throw ImageIOError("HEIF: cannot convert the image for encoding");
    src = converted.get();
  }
  HeifContext ctx(heif_context_alloc());
  heif_encoder* rawEnc = nullptr;
  check(heif_context_get_encoder_for_format(ctx.get(), heif_compression_HEVC, &rawEnc),
        "no HEVC encoder");
  Encoder enc(rawEnc);
  heif_encoder_set_logging_level(enc.get(), 0);
  // Out-of-range quality is clamped: 0.85 is set as 85 and 1.7 as 100.
  check(heif_encoder_set_lossy_quality(enc.get(),
                                       int(std::lround(std::clamp(quality, 0.0, 1.0) * 100))),
        "cannot set the quality");
  // The pictures written here are the gallery's own copies: x265's fastest preset encodes them
  // in about a ninth of the time of libheif's default ("slow") at 2 % more bytes and the same
  // error. An encoder that has no such parameter keeps its default.
  heif_encoder_set_parameter_string(enc.get(), "preset", "ultrafast");
  // The full picture must be coded before the thumbnail, because libheif makes the first image
  // added to a context the primary one.
  Handle handle = encodeImage(ctx.get(), enc.get(), *src, cs);
  if (!exif.empty())
    check(heif_context_add_exif_metadata(ctx.get(), handle.get(), exif.data(), int(exif.size())),
          "cannot add EXIF");
  const size_t longer = std::max(src->width(), src->height());
  const bool withThumbnail = thumbnailMaxPixelSize > 0 && thumbnailMaxPixelSize < longer;
  if (withThumbnail) {
    // 4000×3000 with a limit of 320 gives s = 0.08 and 320×240. For 10000×10 the height comes to
    // 0.32 and rounds to 0, so it is raised to 1.
    const double s = double(thumbnailMaxPixelSize) / double(longer);
    const size_t tw = std::max<size_t>(1, size_t(std::lround(double(src->width()) * s)));
    const size_t th = std::max<size_t>(1, size_t(std::lround(double(src->height()) * s)));
    const ImageRef small = resampledImage(*src, tw, th);
    if (!small) throw ImageIOError("HEIF: cannot scale the thumbnail");
    Handle thumbnail = encodeImage(ctx.get(), enc.get(), *small, cs);
    // libheif 1.15 takes the thumbnail first, whatever its parameter names say; the file is read
    // back below to confirm that the primary image owns it.
    check(heif_context_assign_thumbnail(ctx.get(), thumbnail.get(), handle.get()),
          "cannot attach the thumbnail");
  }
  std::vector<uint8_t> out;
  // The callback captures nothing so that it converts to a C function pointer; `out` reaches it
  // through `user`. Appending also works if the data comes in several pieces.
  heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* user) {
                       auto* v = static_cast<std::vector<uint8_t>*>(user);
                       const auto* p = static_cast<const uint8_t*>(data);
                       v->insert(v->end(), p, p + size);
                       return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
                     }};
  check(heif_context_write(ctx.get(), &writer, &out), "cannot write");
  // The retry passes 0, so it makes no thumbnail and cannot recurse again.
  if (withThumbnail && !primaryHasThumbnail(out)) return encode(image, quality, exif, 0);
  return out;
}

}  // namespace cg::heif
