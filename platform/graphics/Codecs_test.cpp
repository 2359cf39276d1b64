// HEIC, TIFF and camera RAW through ImageSource and ImageDestination, and orientation handling.

#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <cstring>
#include <filesystem>

#include "platform/graphics/HeifCodec.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/graphics/ImageSource.h"
#include "platform/graphics/TestImages.h"
#include "platform/graphics/TestTiff.h"
#include "platform/graphics/UTType.h"

using namespace cg;

namespace {

// Gives an empty vector when no destination can be made for the type, which callers check before
// decoding. A failed finalize is recorded as a non-fatal failure, so the test goes on with
// whatever data the destination holds.
std::vector<uint8_t> encode(const ImageRef& img, const std::string& type,
                            const PropertyDictionary& props = {}) {
  auto dest = ImageDestination::createWithData(type, 1);
  if (!dest) return {};
  dest->addImage(img, props);
  EXPECT_TRUE(dest->finalize()) << dest->errorMessage();
  return dest->data();
}

// Averages the absolute difference of the red, green and blue samples and leaves alpha out. The
// loops follow the size of `a`, so `b` must be at least as wide and high. On the 0 to 1 scale of
// pixelAt, the limit of 0.03 used below is about 7.7 steps of 255.
double meanDifference(const Image& a, const Image& b) {
  double sum = 0;
  for (size_t y = 0; y < a.height(); ++y)
    for (size_t x = 0; x < a.width(); ++x) {
      auto p = test::pixelAt(a, x, y), q = test::pixelAt(b, x, y);
      for (int c = 0; c < 3; ++c) sum += std::abs(p[c] - q[c]);
    }
  return sum / double(a.width() * a.height() * 3);
}

}  // namespace

TEST(HEIC, RoundTripKeepsPixelsAndMetadata) {
  // Everything below starts from an encoded file, so the test stops here when HEIC cannot be
  // written.
  ASSERT_TRUE(ImageDestination::canWrite("public.heic"));
  auto img = test::gradient(64, 48);
  const PropertyDictionary props = {
      {kImageDestinationLossyCompressionQuality, 0.95},
      {kImagePropertyOrientation, 6},
      {kImagePropertyExifDictionary,
       PropertyDictionary{{"LensModel", "Heic lens"}, {"FNumber", 1.8}}},
      {kImagePropertyTIFFDictionary, PropertyDictionary{{"Make", "Heicmaker"}}}};
  auto bytes = encode(img, "public.heic", props);
  ASSERT_FALSE(bytes.empty());
  auto src = ImageSource::createWithData(bytes);
  ASSERT_TRUE(src);
  EXPECT_EQ(src->type(), "public.heic");
  auto back = src->createImage(0);
  ASSERT_TRUE(back);
  // Orientation 6 is a quarter turn, so an applied orientation would show as 48 × 64 here.
  EXPECT_EQ(back->width(), 64u);  // stored orientation: not rotated
  EXPECT_EQ(back->height(), 48u);
  // The encoding is lossy even at quality 0.95, hence a mean tolerance instead of equal pixels.
  EXPECT_LT(meanDifference(*img, *back), 0.03);
  auto p = *src->copyProperties(0);
  EXPECT_EQ(p[kImagePropertyPixelWidth], PropertyValue(64));
  EXPECT_EQ(p[kImagePropertyOrientation], PropertyValue(6));
  EXPECT_EQ(dictionaryValue(p, kImagePropertyExifDictionary)->at("LensModel"),
            PropertyValue("Heic lens"));
  EXPECT_EQ(dictionaryValue(p, kImagePropertyTIFFDictionary)->at("Make"),
            PropertyValue("Heicmaker"));
  // Lower quality, smaller file.
  auto small = encode(img, "public.heic", {{kImageDestinationLossyCompressionQuality, 0.1}});
  EXPECT_LT(small.size(), bytes.size());
  // Display P3 survives as the colour space.
  auto p3 =
      encode(img->converted(PixelFormat::rgba8(AlphaInfo::NoneSkipLast), ColorSpace::displayP3()),
             "public.heic");
  EXPECT_EQ(ImageSource::createWithData(p3)->createImage(0)->colorSpace(), ColorSpace::displayP3());
}

TEST(HEIC, AStoredThumbnailStandsInForDecodesItCovers) {
  // Smooth in every channel, so that scaled copies compare closely.
  auto bitmap =
      Bitmap::make(96, 64, PixelFormat::rgba8(AlphaInfo::NoneSkipLast), ColorSpace::sRGB());
  for (size_t y = 0; y < 64; ++y)
    for (size_t x = 0; x < 96; ++x) {
      uint8_t* p = bitmap->row(y) + x * 4;
      // Each divisor is the largest value its coordinate reaches (95, 63, and 95 + 63 = 158), so
      // every channel runs from 0 to 255 across the picture.
      p[0] = uint8_t(x * 255 / 95);
      p[1] = uint8_t(y * 255 / 63);
      p[2] = uint8_t((x + y) * 255 / 158);
      p[3] = 255;
    }
  auto img = bitmap->takeImage();
  // A longest side of 24 scales 96 × 64 by a quarter, so the stored thumbnail is 24 × 16.
  auto bytes = encode(img, "public.heic",
                      {{kImageDestinationLossyCompressionQuality, 0.95},
                       {kImageDestinationEmbeddedThumbnailMaxPixelSize, 24}});
  ASSERT_FALSE(bytes.empty());
  struct Case {
    size_t maxPixelSize, width, height;
  };
  // The thumbnail serves a request up to its own longest side: 1 and 24 give 24 × 16, while 25
  // needs the 96 × 64 primary. A limit of 0 asks for full size, so it must not be taken as smaller
  // than 24.
  for (const Case c : {Case{0, 96, 64}, Case{1, 24, 16}, Case{24, 24, 16}, Case{25, 96, 64}}) {
    SCOPED_TRACE(c.maxPixelSize);
    auto decoded = heif::decode(bytes.data(), bytes.size(), c.maxPixelSize);
    EXPECT_EQ(decoded->width(), c.width);
    EXPECT_EQ(decoded->height(), c.height);
  }
  // The thumbnail is the picture, scaled; full decodes and properties stay the primary's.
  auto small = heif::decode(bytes.data(), bytes.size(), 24);
  EXPECT_LT(meanDifference(*resampledImage(*img, 24, 16), *small), 0.03);
  auto src = ImageSource::createWithData(bytes);
  EXPECT_EQ(src->createImage(0)->width(), 96u);
  EXPECT_EQ((*src->copyProperties(0))[kImagePropertyPixelWidth], PropertyValue(96));
  // 20 is below the stored 24, so the result still has to be scaled down. Its height is 64 * 20 /
  // 96 = 13.3, compared below as 13.
  auto thumbnail = src->createThumbnail(0, {{kImageSourceCreateThumbnailFromImageAlways, true},
                                            {kImageSourceThumbnailMaxPixelSize, 20}});
  EXPECT_EQ(thumbnail->width(), 20u);
  EXPECT_LT(meanDifference(*resampledImage(*img, 20, 13), *thumbnail), 0.03);
  // None is stored at or above the picture's own size.
  auto whole = encode(img, "public.heic", {{kImageDestinationEmbeddedThumbnailMaxPixelSize, 96}});
  // Even a limit of 1, which any stored thumbnail would cover, comes back at the full 96 pixels,
  // so no thumbnail was written.
  EXPECT_EQ(heif::decode(whole.data(), whole.size(), 1)->width(), 96u);
}

TEST(HEIC, ThumbnailsOfAnotherShapeOrWithoutTheAlphaAreNotUsed) {
  // Files as other writers make them: a letterboxed square thumbnail; an opaque one of a
  // picture with alpha.
  auto fileWithThumbnail = [](bool alpha, int tw, int th) {
    // Makes a flat picture with every sample at 100, alpha included when there is one. The caller
    // owns the returned image and must release it.
    auto image = [&](int w, int h, bool a) {
      heif_image* raw = nullptr;
      heif_image_create(w, h, heif_colorspace_RGB,
                        a ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &raw);
      heif_image_add_plane(raw, heif_channel_interleaved, w, h, 8);
      int stride = 0;
      uint8_t* p = heif_image_get_plane(raw, heif_channel_interleaved, &stride);
      // Rows are addressed through the stride libheif reports, which can be larger than the width
      // times the bytes per pixel.
      for (int y = 0; y < h; ++y) std::memset(p + y * stride, 100, size_t(w * (a ? 4 : 3)));
      return raw;
    };
    heif_context* ctx = heif_context_alloc();
    heif_encoder* enc = nullptr;
    heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &enc);
    heif_encoder_set_logging_level(enc, 0);
    heif_image* primary = image(96, 64, alpha);
    heif_image* small = image(tw, th, false);
    heif_image_handle *primaryHandle = nullptr, *smallHandle = nullptr;
    heif_context_encode_image(ctx, primary, enc, nullptr, &primaryHandle);
    heif_context_encode_image(ctx, small, enc, nullptr, &smallHandle);
    heif_context_assign_thumbnail(ctx, smallHandle, primaryHandle);  // thumbnail first in 1.15
    std::vector<uint8_t> out;
    // libheif takes a plain function pointer here, so the lambda captures nothing and reaches the
    // output vector through the user argument of heif_context_write.
    heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* user) {
                         auto* v = static_cast<std::vector<uint8_t>*>(user);
                         v->insert(v->end(), static_cast<const uint8_t*>(data),
                                   static_cast<const uint8_t*>(data) + size);
                         return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
                       }};
    heif_context_write(ctx, &writer, &out);
    // The handles, images and encoder are released one by one, and the context they were made with
    // goes last.
    heif_image_handle_release(smallHandle);
    heif_image_handle_release(primaryHandle);
    heif_image_release(small);
    heif_image_release(primary);
    heif_encoder_release(enc);
    heif_context_free(ctx);
    return out;
  };
  // The control case: 24 × 16 has the 3:2 shape of 96 × 64 and neither picture has alpha, so this
  // thumbnail must be used. Without it, the loop below would also pass if thumbnails were ignored
  // altogether.
  const auto usable = fileWithThumbnail(false, 24, 16);
  ASSERT_EQ(heif::decode(usable.data(), usable.size(), 24)->width(), 24u);
  // Each file breaks one condition. The first thumbnail is 1:1 against 3:2; the second has the
  // right shape but lacks the alpha of its primary. Both must fall back to the full primary
  // although the limit of 24 is covered.
  for (const auto& [name, file] : {std::pair{"letterboxed", fileWithThumbnail(false, 24, 24)},
                                   std::pair{"without alpha", fileWithThumbnail(true, 24, 16)}}) {
    SCOPED_TRACE(name);
    auto decoded = heif::decode(file.data(), file.size(), 24);
    EXPECT_EQ(decoded->width(), 96u);
    EXPECT_EQ(decoded->height(), 64u);
  }
}

TEST(HEIC, BadInputGivesAClearError) {
  auto good = encode(test::gradient(32, 32), "public.heic");
  ASSERT_FALSE(good.empty());
  std::vector<std::pair<const char*, std::vector<uint8_t>>> cases;
  cases.push_back({"truncated", {good.begin(), good.begin() + long(good.size() * 2 / 3)}});
  auto corrupt = good;
  // Flipping starts at byte 24, so the major brand at bytes 8 to 11 of the leading ftyp box stays
  // readable and the damage falls on what follows. XOR with a nonzero value changes each byte it
  // touches.
  for (size_t i = 24; i < 400 && i < good.size(); i += 3) corrupt[i] ^= 0xA5;
  cases.push_back({"corrupted boxes", corrupt});
  auto huge = good;
  // The bound keeps the eight bytes written at i + 8 inside the buffer.
  for (size_t i = 0; i + 16 < huge.size(); ++i)
    if (std::memcmp(&huge[i], "ispe", 4) == 0) {
      const uint8_t dims[8] = {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0};  // 100000 × 100000
      // After the four letters of the box type come four bytes of version and flags, then width
      // and height as big-endian 32-bit numbers; 0x000186A0 is 100000.
      std::memcpy(&huge[i + 8], dims, 8);
      break;
    }
  cases.push_back({"100000x100000 header", huge});
  cases.push_back({"header only", {good.begin(), good.begin() + 40}});
  for (const auto& [name, data] : cases) {
    SCOPED_TRACE(name);
    auto src = ImageSource::createWithData(data);
    // Refusing the data at this early point is a valid outcome too. A source that does open must
    // fail in both ways: createImage answers null and decodeImage throws.
    if (!src) continue;
    EXPECT_EQ(src->createImage(0), nullptr);
    EXPECT_THROW(src->decodeImage(0), ImageIOError);
  }
  // A damaged bitstream decodes to damaged pixels or fails; it never crashes.
  auto noisy = good;
  // Damage begins halfway through the file, so the structure at its front is kept. If an image
  // still comes out, it must have the declared width.
  for (size_t i = good.size() / 2; i < good.size(); i += 3) noisy[i] ^= 0xA5;
  if (auto src = ImageSource::createWithData(noisy)) {
    if (auto img = src->createImage(0)) {
      EXPECT_EQ(img->width(), 32u);
    }
  }
}

TEST(TIFF, DecodesWithItsTags) {
  auto bytes = test::tiffFile(test::scratchDir(), 20, 10, 3, 8, false);
  auto src = ImageSource::createWithData(bytes);
  ASSERT_TRUE(src);
  EXPECT_EQ(src->type(), "public.tiff");
  auto img = src->createImage(0);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width(), 20u);
  // The tolerance is one 8-bit step, to allow for rounding in the decoder.
  EXPECT_NEAR(test::pixelAt(*img, 10, 0)[0], 127.0f / 255, 1.0f / 255);
  auto p = *src->copyProperties(0);
  EXPECT_EQ(p[kImagePropertyPixelHeight], PropertyValue(10));
  EXPECT_EQ(dictionaryValue(p, kImagePropertyTIFFDictionary)->at("Make"), PropertyValue("Mirvok"));
  // The fixture must be longer than 200 bytes for this cut. As with HEIC, either no source or a
  // null image is accepted.
  auto truncated = std::vector<uint8_t>(bytes.begin(), bytes.begin() + 200);
  if (auto bad = ImageSource::createWithData(truncated)) {
    EXPECT_EQ(bad->createImage(0), nullptr);
  }
}

TEST(RAW, DNGIsRecognisedAndDeveloped) {
  // The same TIFF helper makes this fixture, with 16 in place of 8 and the last flag set. The type
  // check below relies on that flag to tell it from a plain TIFF.
  auto bytes = test::tiffFile(test::scratchDir(), 48, 32, 3, 16, true);
  auto src = ImageSource::createWithData(bytes);
  ASSERT_TRUE(src);
  EXPECT_EQ(src->type(), "com.adobe.raw-image");
  EXPECT_TRUE(UTType::withIdentifier(src->type())->conforms(UTType::rawImage()));
  auto img = src->createImage(0);
  // createImage reports failure only as null, so when the assertion fails the lambda decodes again
  // with decodeImage, to put the exception's text into the message.
  ASSERT_TRUE(img) << [&] {
    try {
      src->decodeImage(0);
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string();
  }();
  EXPECT_EQ(img->width(), 48u);
  EXPECT_EQ(img->height(), 32u);
  auto p = *src->copyProperties(0);
  EXPECT_EQ(p[kImagePropertyPixelWidth], PropertyValue(48));
  EXPECT_EQ(dictionaryValue(p, kImagePropertyTIFFDictionary)->at("Model"),
            PropertyValue("Fixture"));
  // A RAW hint does not turn a JPEG into RAW.
  auto jpg = ImageSource::createWithData(encode(test::gradient(8, 8), "public.jpeg"),
                                         {{kImageSourceTypeIdentifierHint, "com.nikon.raw-image"}});
  EXPECT_EQ(jpg->type(), "public.jpeg");
}

TEST(Orientation, EveryOrientationDecodesUprightWithTheRightSize) {
  // The upright picture is 30 × 20 with a red top-left corner. For each orientation the stored
  // pixels are what a camera would write, and the file says how to turn them.
  auto bmp = Bitmap::make(30, 20, PixelFormat::rgba8(AlphaInfo::NoneSkipLast), ColorSpace::sRGB());
  std::vector<float> row(30 * 4);
  for (size_t y = 0; y < 20; ++y) {
    for (size_t x = 0; x < 30; ++x) {
      const bool corner = x < 10 && y < 8;
      row[x * 4] = corner ? 1 : 0, row[x * 4 + 1] = 0, row[x * 4 + 2] = corner ? 0 : 1,
              row[x * 4 + 3] = 1;
    }
    bmp->writeRow(y, row.data());
  }
  auto upright = bmp->takeImage();
  // Maps each orientation to the one that undoes it; entry 0 is unused. Mirrors, the half turn and
  // the transposes undo themselves, while the quarter turns 6 and 8 undo each other.
  static const int inverse[9] = {0, 1, 2, 3, 4, 5, 8, 7, 6};
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE(o);
    // Applying the inverse first gives the pixels that orientation o turns back upright. For 5 to
    // 8 the stored picture is therefore 20 × 30.
    auto stored = imageByApplyingOrientation(upright, inverse[o]);
    auto src = ImageSource::createWithData(
        encode(stored, "public.jpeg",
               {{kImagePropertyOrientation, o}, {kImageDestinationLossyCompressionQuality, 1.0}}));
    ASSERT_TRUE(src);
    EXPECT_EQ((*src->copyProperties(0))[kImagePropertyOrientation], PropertyValue(o));
    // Full decode keeps the stored pixels; with the transform they stand upright.
    EXPECT_EQ(src->createImage(0)->width(), stored->width());
    // The limit of 300 is far above the picture's size, so the 30 × 20 result also shows that
    // thumbnails are not enlarged.
    auto t = src->createThumbnail(0, {{kImageSourceCreateThumbnailFromImageAlways, true},
                                      {kImageSourceCreateThumbnailWithTransform, true},
                                      {kImageSourceThumbnailMaxPixelSize, 300}});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 30u);
    EXPECT_EQ(t->height(), 20u);
    EXPECT_GT(test::pixelAt(*t, 2, 2)[0], 0.9f);    // red corner at the top left
    EXPECT_LT(test::pixelAt(*t, 27, 17)[0], 0.1f);  // blue elsewhere
    // Turning the full decode by hand must agree with the transform option above.
    auto full = imageByApplyingOrientation(src->createImage(0), o);
    EXPECT_EQ(full->width(), 30u);
    EXPECT_GT(test::pixelAt(*full, 2, 2)[0], 0.9f);
  }
}
