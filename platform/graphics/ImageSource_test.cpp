/*
 * Checks the image codecs by round trip: pictures built in memory go through ImageDestination to
 * bytes and come back through ImageSource, where pixels, properties and type are compared. PNG
 * results must be exact. JPEG results are held to a tolerance, or compared exactly with another
 * encoding of the same picture run through the same decoder. Other tests feed in damaged data, ask
 * for thumbnails, turn orientations, check what finalize() leaves on disk and decode from several
 * threads. Noise comes from fixed seeds, so failures repeat, and the scratch folder is removed by
 * a global environment once the tests have run.
 */
#include "platform/graphics/ImageSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <unistd.h>
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include "platform/graphics/ImageDestination.h"
#include "platform/graphics/TestImages.h"

using namespace cg;

namespace {

// Encodes one picture in memory. data() is read only after finalize(), and a failed finalize()
// reports the destination's reason but does not stop the calling test.
std::vector<uint8_t> encode(const ImageRef& img, const std::string& type,
                            const PropertyDictionary& props = {}) {
  auto dest = ImageDestination::createWithData(type, 1);
  EXPECT_TRUE(dest);
  dest->addImage(img, props);
  EXPECT_TRUE(dest->finalize()) << dest->errorMessage();
  return dest->data();
}

// Largest difference of any component, alpha included, over all pixels. The loops run over the
// size of `a`, so `b` must be at least as large; a `b` with extra rows or columns would go
// unnoticed.
double maxDifference(const Image& a, const Image& b) {
  double worst = 0;
  for (size_t y = 0; y < a.height(); ++y)
    for (size_t x = 0; x < a.width(); ++x) {
      auto p = test::pixelAt(a, x, y), q = test::pixelAt(b, x, y);
      for (int c = 0; c < 4; ++c) worst = std::max(worst, double(std::abs(p[c] - q[c])));
    }
  return worst;
}

}  // namespace

TEST(ImageSource, PNGRoundTripIsLosslessAndDeterministic) {
  auto img = test::gradient(9, 7, AlphaInfo::Last);
  auto bytes = encode(img, "public.png");
  // A second encoding must give the same bytes, so nothing that varies between calls, such as the
  // time, may enter the file.
  EXPECT_EQ(encode(img, "public.png"), bytes);
  // No timestamp chunk.
  EXPECT_EQ(std::search(bytes.begin(), bytes.end(), "tIME", "tIME" + 4), bytes.end());
  auto src = ImageSource::createWithData(bytes);
  ASSERT_TRUE(src);
  EXPECT_EQ(src->type(), "public.png");
  auto back = src->createImage(0);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 9u);
  EXPECT_EQ(back->alphaInfo(), AlphaInfo::Last);
  EXPECT_EQ(maxDifference(*img, *back), 0.0);
  auto props = src->copyProperties(0);
  ASSERT_TRUE(props);
  EXPECT_EQ((*props)[kImagePropertyPixelWidth], PropertyValue(9));
  EXPECT_EQ((*props)[kImagePropertyHasAlpha], PropertyValue(true));
}

// Every 8-bit layout round-trips exactly, at both settings and on both sides of the size from
// which the data is deflated in strips; opaque pictures are stored as RGB.
TEST(ImageSource, PNGRoundTripsEveryEightBitLayout) {
  // `opaque` decides three things below: the alpha written (255 or varying), the colour type
  // expected in the file, and whether alpha is compared after decoding.
  struct Case {
    const char* name;
    PixelFormat format;
    bool opaque;
  };
  const std::vector<Case> cases = {
      {"opaque premultiplied RGBA", PixelFormat::rgba8(AlphaInfo::PremultipliedLast), true},
      {"RGBX", PixelFormat::rgba8(AlphaInfo::NoneSkipLast), true},
      {"XRGB", PixelFormat::rgba8(AlphaInfo::NoneSkipFirst), true},
      {"opaque BGRA", PixelFormat::bgra8(), true},
      {"RGB", PixelFormat::rgb8(), true},
      {"straight RGBA", PixelFormat::rgba8(AlphaInfo::Last), false},
  };
  // 851 pixels against 1,050,600.
  for (const auto& [w, h] : {std::pair<size_t, size_t>{37, 23}, {1030, 1020}})
    for (const auto& c : cases)
      for (bool smallest : {false, true}) {
        if (smallest && w > 100) continue;  // the slow setting on the small picture only
        SCOPED_TRACE(std::string(c.name) + (smallest ? ", smallest" : "") + ", " +
                     std::to_string(w));
        // Straight RGBA bytes per pixel: distinct, with partial alpha where there is any.
        auto want = [&](size_t x, size_t y) {
          // The casts wrap modulo 256, so the pattern keeps changing over large pictures. At x =
          // 10, y = 20 it gives 70, 61, 330 - 256 = 74, and alpha 50 when not opaque. It depends
          // on x and y alone, so the check after decoding recomputes it instead of keeping a copy.
          return std::array<uint8_t, 4>{uint8_t(x * 5 + y), uint8_t(y * 3 + x / 7),
                                        uint8_t((x ^ y) * 11), c.opaque ? uint8_t(255)
                                                                        : uint8_t(x + y * 2)};
        };
        auto bitmap = Bitmap::make(w, h, c.format, ColorSpace::sRGB());
        ASSERT_TRUE(bitmap);
        // The layout gives each channel's byte offset within a pixel, so one loop fills RGBA,
        // BGRA, XRGB and RGB alike. A negative alpha offset means there is no alpha to write.
        const auto layout = PixelLayout::of(c.format, 3);
        ASSERT_TRUE(layout);
        for (size_t y = 0; y < h; ++y)
          for (size_t x = 0; x < w; ++x) {
            uint8_t* p = bitmap->row(y) + x * size_t(layout->channels);
            const auto v = want(x, y);
            for (int k = 0; k < 3; ++k) p[layout->color[k]] = v[k];
            if (layout->alpha >= 0) p[layout->alpha] = v[3];  // a skipped byte stays 0
          }
        const auto bytes = encode(bitmap->takeImage(), "public.png",
                                  {{kImageDestinationSmallestFile, smallest}});
        ASSERT_GT(bytes.size(), 26u);
        // Offset 25 follows from the PNG header: 8 bytes of signature, 4 of chunk length, 4 of
        // chunk name, 4 each of width and height, then the bit depth at 24.
        EXPECT_EQ(bytes[25], c.opaque ? 2 : 6);  // IHDR colour type: RGB or RGBA
        auto back = ImageSource::createWithData(bytes)->createImage(0);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->width(), w);
        ASSERT_EQ(back->height(), h);
        // Pictures stored as RGB also come back with four bytes per pixel, which the `x * 4` below
        // relies on.
        ASSERT_EQ(back->format().bytesPerPixel(), 4u);
        // Wrong pixels are counted and asserted once; an assertion per pixel could print a million
        // failures.
        size_t wrong = 0;
        for (size_t y = 0; y < h; ++y)
          for (size_t x = 0; x < w; ++x) {
            const uint8_t* p = back->row(y) + x * 4;
            const auto v = want(x, y);
            // The fourth byte is compared only where the source had real alpha; for opaque
            // pictures it carries no colour.
            wrong += p[0] != v[0] || p[1] != v[1] || p[2] != v[2] || (!c.opaque && p[3] != v[3]);
          }
        EXPECT_EQ(wrong, 0u);
      }
}

TEST(ImageSource, PNGKeepsSixteenBitsAndDisplayP3) {
  // The converted picture is the reference for the comparison below, so rounding in the conversion
  // itself does not count as a codec error.
  auto img = test::gradient(6, 4, AlphaInfo::Last)
                 ->converted(PixelFormat::rgba16(AlphaInfo::Last), ColorSpace::displayP3());
  ASSERT_TRUE(img);
  auto back = ImageSource::createWithData(encode(img, "public.png"))->createImage(0);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->bitsPerComponent(), 16u);
  EXPECT_EQ(back->colorSpace(), ColorSpace::displayP3());
  EXPECT_EQ(maxDifference(*img, *back), 0.0);
}

TEST(ImageSource, JPEGRoundTripIsCloseAndQualityMatters) {
  auto img = test::gradient(64, 48);
  auto best = encode(img, "public.jpeg", {{kImageDestinationLossyCompressionQuality, 1.0}});
  auto low = encode(img, "public.jpeg", {{kImageDestinationLossyCompressionQuality, 0.2}});
  // Only the order of the sizes is checked, as the exact byte counts depend on the JPEG library.
  EXPECT_LT(low.size(), best.size());
  auto src = ImageSource::createWithData(best);
  ASSERT_TRUE(src);
  EXPECT_EQ(src->type(), "public.jpeg");
  auto back = src->createImage(0);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 64u);
  EXPECT_EQ(back->height(), 48u);
  // JPEG stores no alpha, so the fourth byte of a decoded pixel is marked as skipped.
  EXPECT_EQ(back->alphaInfo(), AlphaInfo::NoneSkipLast);
  EXPECT_LT(maxDifference(*img, *back), 0.06);  // quality 1.0 is close, not exact
  auto props = *src->copyProperties(0);
  EXPECT_EQ(props[kImagePropertyPixelHeight], PropertyValue(48));
  // No resolution was passed to encode(), so 72 is what a file reports by default.
  EXPECT_EQ(props[kImagePropertyDPIWidth], PropertyValue(72));
  // DPI given with the image reaches the file.
  auto dpi =
      encode(img, "public.jpeg", {{kImagePropertyDPIWidth, 300}, {kImagePropertyDPIHeight, 300}});
  EXPECT_EQ((*ImageSource::createWithData(dpi)->copyProperties(0))[kImagePropertyDPIHeight],
            PropertyValue(300));
}

// Every 8-bit RGBA form is written as the colours it shows: the same file as its RGBX
// conversion, whether the encoder reads its rows as they are (straight, opaque premultiplied)
// or converts them first (see-through premultiplied).
TEST(ImageSource, JPEGOfEveryRGBAFormIsTheFileOfItsRGBXConversion) {
  // `alphaByte` is the same for every pixel of a case. Only the see-through premultiplied case has
  // colours that must be divided by alpha before they can be written.
  const struct {
    const char* name;
    AlphaInfo alpha;
    uint8_t alphaByte;
  } cases[] = {{"straight", AlphaInfo::Last, 128},
               {"opaque premultiplied", AlphaInfo::PremultipliedLast, 255},
               {"see-through premultiplied", AlphaInfo::PremultipliedLast, 128},
               {"skipped byte", AlphaInfo::NoneSkipLast, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bitmap = Bitmap::make(48, 32, PixelFormat::rgba8(c.alpha), ColorSpace::sRGB());
    ASSERT_TRUE(bitmap);
    for (size_t y = 0; y < 32; ++y)
      for (size_t x = 0; x < 48; ++x) {
        uint8_t* p = bitmap->row(y) + x * 4;
        p[0] = uint8_t(x * 5), p[1] = uint8_t(y * 7), p[2] = uint8_t(x + y), p[3] = c.alphaByte;
        // Premultiplied colours may not exceed their alpha, so they are scaled here: 200 with
        // alpha 128 becomes 200 * 128 / 255 = 100. With alpha 255 nothing changes.
        if (c.alpha == AlphaInfo::PremultipliedLast)
          for (int k = 0; k < 3; ++k) p[k] = uint8_t(p[k] * c.alphaByte / 255);
      }
    const auto image = bitmap->takeImage();
    const auto rgbx =
        image->converted(PixelFormat::rgba8(AlphaInfo::NoneSkipLast), ColorSpace::sRGB());
    ASSERT_TRUE(rgbx);
    const PropertyDictionary best{{kImageDestinationLossyCompressionQuality, 1.0}};
    // Holds for the opaque premultiplied case alone. A skipped byte of 7 also counts as not full,
    // although such a picture is opaque.
    EXPECT_EQ(image->alphaBytesFull(), c.alphaByte == 255);
    // Whole files are compared, headers and tables included, which is stricter than comparing
    // decoded pixels.
    EXPECT_TRUE(encode(image, "public.jpeg", best) == encode(rgbx, "public.jpeg", best));
  }
}

TEST(ImageSource, JPEGLargerThanTheEncodersFirstBufferIsWhole) {
  // Noise at full quality compresses badly: the file outgrows the room first set aside.
  auto bitmap =
      Bitmap::make(320, 240, PixelFormat::rgba8(AlphaInfo::NoneSkipLast), ColorSpace::sRGB());
  // A linear congruential generator whose unsigned arithmetic wraps at 2^32. The top byte is used
  // because the low bits of such a generator repeat after short periods.
  uint32_t seed = 7;
  for (size_t y = 0; y < 240; ++y)
    for (size_t x = 0; x < 320 * 4; ++x) {
      seed = seed * 1664525u + 1013904223u;
      bitmap->row(y)[x] = uint8_t(seed >> 24);
    }
  const auto img = bitmap->takeImage();
  const auto jpg = encode(img, "public.jpeg", {{kImageDestinationLossyCompressionQuality, 1.0}});
  // Makes sure the picture really tests a growing buffer: the file must pass 262,144 bytes, more
  // than the 230,400 that bare RGB would take.
  ASSERT_GT(jpg.size(), 256u * 1024);
  // If the vector kept the spare room of its buffer, the last two bytes would not be the marker.
  EXPECT_EQ(jpg[jpg.size() - 2], 0xFF);  // ends with the end-of-image marker, nothing after
  EXPECT_EQ(jpg[jpg.size() - 1], 0xD9);
  EXPECT_EQ(encode(img, "public.jpeg", {{kImageDestinationLossyCompressionQuality, 1.0}}), jpg);
  const auto back = ImageSource::createWithData(jpg)->createImage(0);
  ASSERT_TRUE(back);
  EXPECT_LT(maxDifference(*img, *back), 0.06);
}

namespace {

// The picture as libjpeg-turbo writes it in one piece with the settings of our encoder.
std::vector<uint8_t> jpegInOnePiece(const Image& img, int quality) {
  // Serves as the reference for the strip test. Grey pictures go in with one component; anything
  // else is read as four bytes per pixel with the fourth ignored, so the image must be gray8 or
  // RGBX in that byte order.
  const bool gray = img.format() == PixelFormat::gray8();
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The error manager must be in place before jpeg_create_compress, which may already report
  // through it. The standard one ends the process on a fatal error, so no return codes are checked
  // below.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  // Starting from null and zero makes libjpeg allocate the buffer and replace it as it grows. Both
  // variables hold their final values only after jpeg_finish_compress, and the buffer then belongs
  // to the caller.
  unsigned char* data = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &data, &size);
  c.image_width = JDIMENSION(img.width());
  c.image_height = JDIMENSION(img.height());
  c.input_components = gray ? 1 : 4;
  c.in_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_RGBX;
  // Needs in_color_space to be set, as it picks the file's colour space and sampling from it. It
  // also resets quality and sampling, so those settings must follow.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  c.dct_method = JDCT_ISLOW;
  // The defaults sample luma 2 × 2 and chroma 1 × 1, which halves chroma both ways. Setting all
  // three components to 1 × 1 keeps it whole. Grey has a single component and nothing to change.
  if (!gray && quality >= 90)
    for (int i = 0; i < 3; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  jpeg_start_compress(&c, TRUE);
  for (size_t y = 0; y < img.height(); ++y) {
    // The cast is there because libjpeg's row type is not const; the compressor only reads the
    // row.
    JSAMPROW row = const_cast<JSAMPROW>(img.row(y));
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // The copy may come after jpeg_destroy_compress because that call does not release the memory
  // destination's output buffer. std::free matches the library's malloc.
  std::vector<uint8_t> out(data, data + size);
  std::free(data);
  return out;
}

}  // namespace

// A picture of several megapixels is encoded in strips side by side, joined by restart
// markers: it decodes to exactly the pixels of the same picture encoded in one piece, in colour
// with and without subsampled chroma and in grey, its height no multiple of a block's.
TEST(ImageSource, JPEGEncodedInStripsDecodesAsTheOnePieceEncoding) {
  // 0.9 becomes quality 90, the lowest that keeps full chroma in jpegInOnePiece; 0.5 falls below
  // it.
  const struct {
    const char* name;
    bool gray;
    double quality;
  } cases[] = {{"full chroma", false, 0.9}, {"subsampled chroma", false, 0.5}, {"grey", true, 0.8}};
  // 2600 rows are 162 × 16 + 8, so with subsampled chroma, coded in units of 16 rows, the last
  // unit is only half filled. Full chroma and grey use units of 8 rows, which come out even at
  // 325.
  constexpr size_t kWidth = 1024, kHeight = 2600;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bitmap =
        Bitmap::make(kWidth, kHeight,
                     c.gray ? PixelFormat::gray8() : PixelFormat::rgba8(AlphaInfo::NoneSkipLast),
                     c.gray ? ColorSpace::genericGrayGamma22() : ColorSpace::sRGB());
    ASSERT_TRUE(bitmap);
    uint32_t seed = 11;
    for (size_t y = 0; y < kHeight; ++y)
      for (size_t x = 0; x < kWidth * (c.gray ? 1 : 4); ++x) {
        seed = seed * 1664525u + 1013904223u;
        // A slow ramp plus noise of 0 to 15, so that blocks differ from each other. In colour the
        // largest value is (1023 + 2599) / 16 + 15 = 241, so nothing wraps.
        bitmap->row(y)[x] = uint8_t((x / 4 + y) / 16 + (seed >> 28));
      }
    const auto img = bitmap->takeImage();
    const auto strips =
        encode(img, "public.jpeg", {{kImageDestinationLossyCompressionQuality, c.quality}});
    // The marker that defines a restart interval, FF DD, and its segment length of 4. Coded
    // picture data cannot contain it by chance, since an FF there is followed by 00 or a restart
    // marker. Without this check the test would also pass if the picture were encoded in one
    // piece.
    const uint8_t restartInterval[] = {0xFF, 0xDD, 0, 4};
    EXPECT_NE(std::search(strips.begin(), strips.end(), std::begin(restartInterval),
                          std::end(restartInterval)),
              strips.end())
        << "not encoded in strips";
    const auto ours = ImageSource::createWithData(strips)->createImage(0);
    // Rounded rather than truncated, because a product such as 0.29 * 100 lands just below the
    // whole number. Both files go through the same decoder, so a difference can only come from the
    // encoding.
    const auto reference =
        ImageSource::createWithData(jpegInOnePiece(*img, int(std::lround(c.quality * 100))))
            ->createImage(0);
    ASSERT_TRUE(ours && reference);
    ASSERT_EQ(ours->width(), kWidth);
    ASSERT_EQ(ours->height(), kHeight);
    ASSERT_EQ(ours->format(), reference->format());
    // Only the bytes of the pixels are compared, not any padding at the end of a row.
    size_t differingRows = 0;
    for (size_t y = 0; y < kHeight; ++y)
      differingRows +=
          std::memcmp(ours->row(y), reference->row(y), kWidth * ours->bitsPerPixel() / 8) != 0;
    EXPECT_EQ(differingRows, 0u);
  }
}

// A picture whose rows come a strip at a time, in any order, decodes to exactly the pixels of
// the same picture encoded whole: sizes no multiple of a block's, a last strip of one row, a
// picture of one strip, with and without subsampled chroma.
TEST(ImageSource, JPEGFromStripsDecodesAsTheWholePictureEncoded) {
  // 1001 × 777 leaves 9 columns and 9 rows over after units of 16. 129 rows leave a last strip of
  // one row for any strip height above 1 that divides 128.
  const struct {
    size_t w, h;
    double quality;
  } cases[] = {{1024, 2600, 0.9}, {1001, 777, 0.5}, {4096, 129, 0.85}, {37, 5, 0.85}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.quality);
    auto bitmap = Bitmap::make(c.w, c.h, PixelFormat::rgba8(AlphaInfo::NoneSkipLast),
                               ColorSpace::sRGB());
    ASSERT_TRUE(bitmap);
    uint32_t seed = 5;
    for (size_t y = 0; y < c.h; ++y)
      for (size_t x = 0; x < c.w * 4; ++x) {
        seed = seed * 1664525u + 1013904223u;
        bitmap->row(y)[x] = uint8_t((x / 4 + 3 * y) / 8 + (seed >> 27));
      }
    const auto img = bitmap->takeImage();
    const PropertyDictionary quality{{kImageDestinationLossyCompressionQuality, c.quality}};
    // Set inside the callback and read after finalize(). The callback captures by reference, so
    // the picture and this counter must outlive the destination's use of it.
    size_t stripCount = 0;
    auto dest = ImageDestination::createWithData("public.jpeg", 1);
    dest->addImageInStrips(
        c.w, c.h, ColorSpace::sRGB(),
        [&](size_t rows, const StripSink& sink) {
          // The destination chooses the strip height, and zero would divide by zero on the next
          // line. In a lambda this assertion leaves only the lambda, not the test.
          ASSERT_GT(rows, 0u);
          // Rounds up: 129 rows in strips of 64 make (129 + 63) / 64 = 3.
          stripCount = (c.h + rows - 1) / rows;
          // Runs from the last strip to the first, so the sink meets the short one before the
          // others. With 129 rows in strips of 64, strip 2 starts at row 128 and is min(129, 192)
          // - 128 = 1 row high.
          for (size_t k = stripCount; k-- > 0;)
            sink(k, *img->cropping(Rect(0, double(k * rows), double(c.w),
                                        double(std::min(c.h, (k + 1) * rows) - k * rows))));
        },
        quality);
    ASSERT_TRUE(dest->finalize()) << dest->errorMessage();
    // Confirms that the larger pictures really were split; 37 × 5 is left out because it fits in
    // one strip.
    if (c.h > 100) EXPECT_GT(stripCount, 2u);
    const auto ours = ImageSource::createWithData(dest->data())->createImage(0);
    const auto whole = ImageSource::createWithData(encode(img, "public.jpeg", quality))
                           ->createImage(0);
    ASSERT_TRUE(ours && whole);
    ASSERT_EQ(ours->width(), c.w);
    ASSERT_EQ(ours->height(), c.h);
    size_t differingRows = 0;
    for (size_t y = 0; y < c.h; ++y)
      differingRows += std::memcmp(ours->row(y), whole->row(y), c.w * 4) != 0;
    EXPECT_EQ(differingRows, 0u);
  }
}

// Strips that do not make the picture (one missing, one of the wrong height), and strips for a
// type that is not a JPEG, fail the file with a reason and write nothing.
TEST(ImageSource, JPEGFromStripsThatDoNotFitWritesNothing) {
  constexpr size_t kWidth = 2048, kHeight = 400;  // four strips
  const auto img = test::gradient(kWidth, kHeight);
  // The process id keeps test runs going on at the same time out of each other's folder, which
  // matters because the folder is checked for being empty.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("strips-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const struct {
    const char* name;
    const char* type;
    int skip;           // the strip not handed over; -1 for none
    size_t shortBy;     // rows the first strip lacks
  } cases[] = {{"missing", "public.jpeg", 1, 0}, {"short", "public.jpeg", -1, 1},
               {"png", "public.png", -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = (dir / (std::string(c.name) + ".out")).string();
    auto dest = ImageDestination::createWithURL(path, c.type, 1);
    ASSERT_TRUE(dest);
    dest->addImageInStrips(kWidth, kHeight, ColorSpace::sRGB(), [&](size_t rows, const StripSink& sink) {
      for (size_t k = 0; k * rows < kHeight; ++k) {
        if (int(k) == c.skip) continue;
        // The strip's normal height, less `shortBy` for strip 0 alone. With strips of 128 rows,
        // the short case would hand over 127 rows first and the usual 16 last.
        const size_t n = std::min(kHeight, (k + 1) * rows) - k * rows - (k ? 0 : c.shortBy);
        sink(k, *img->cropping(Rect(0, double(k * rows), double(kWidth), double(n))));
      }
    });
    EXPECT_FALSE(dest->finalize());
    EXPECT_FALSE(dest->errorMessage().empty());
    EXPECT_TRUE(dest->data().empty());
    // Looks at the whole folder rather than at `path`, so a temporary file left behind fails the
    // test too. The cases share the folder, so each has to leave it empty for the next.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
  }
  std::filesystem::remove_all(dir);
}

TEST(ImageSource, BadInputGivesAClearErrorNeverACrash) {
  auto png = encode(test::gradient(32, 32), "public.png");
  auto jpg = encode(test::gradient(32, 32), "public.jpeg");
  // Zero bytes and unknown data make no source.
  EXPECT_EQ(ImageSource::createWithData(std::vector<uint8_t>{}), nullptr);
  // A hundred equal bytes match no image signature, so the data is refused for its content rather
  // than its length.
  EXPECT_EQ(ImageSource::createWithData(std::vector<uint8_t>(100, 0x42)), nullptr);
  EXPECT_EQ(ImageSource::createWithURL("/nonexistent/file.jpg"), nullptr);

  struct Case {
    const char* name;
    std::vector<uint8_t> data;
  };
  std::vector<Case> cases;
  // The first half keeps the header, so a source can be made and the failure comes when the pixels
  // are decoded.
  cases.push_back({"truncated PNG", {png.begin(), png.begin() + long(png.size() / 2)}});
  cases.push_back({"truncated JPEG", {jpg.begin(), jpg.begin() + long(jpg.size() / 2)}});
  // 12 bytes are the 8-byte signature and the length of the first chunk, with no dimensions yet.
  cases.push_back({"PNG header only", {png.begin(), png.begin() + 12}});
  auto corruptPng = png;
  // Starting at 60 spares the signature and the IHDR chunk, which end at byte 33; stopping 20
  // short spares the 12-byte IEND chunk. The damage therefore lies between them, and XOR with a
  // nonzero value changes every byte it touches.
  for (size_t i = 60; i < corruptPng.size() - 20; i += 7) corruptPng[i] ^= 0x5a;
  cases.push_back({"corrupted PNG", corruptPng});
  auto corruptJpg = jpg;
  for (size_t i = 0; i + 1 < corruptJpg.size(); ++i)  // break the Huffman tables
    if (corruptJpg[i] == 0xFF && corruptJpg[i + 1] == 0xC4) {
      // Skips the 2-byte marker and 2-byte length, then overwrites the table's class byte, its 16
      // code counts and 3 symbols. Sixteen counts of 255 add up to 4080, far more than the 256
      // symbols a table can hold.
      std::memset(corruptJpg.data() + i + 4, 0xFF, 20);
      break;
    }
  cases.push_back({"corrupted JPEG", corruptJpg});
  // Headers that claim 100000 × 100000 (PNG) and 65000 × 65000 (JPEG's largest) pixels.
  auto hugePng = png;
  // 100000 is 0x000186A0, stored big-endian, once for the width at offset 16 and once for the
  // height at 20.
  const uint8_t big[8] = {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0};
  std::memcpy(hugePng.data() + 16, big, 8);
  cases.push_back({"huge PNG", hugePng});
  auto hugeJpg = jpg;
  for (size_t i = 0; i + 8 < hugeJpg.size(); ++i)
    if (hugeJpg[i] == 0xFF && hugeJpg[i + 1] == 0xC0) {
      // After the FF C0 frame marker come 2 bytes of length and 1 of precision, so the height is
      // at i + 5 and the width at i + 7. 0xFDE8 is 65000.
      hugeJpg[i + 5] = 0xFD, hugeJpg[i + 6] = 0xE8, hugeJpg[i + 7] = 0xFD, hugeJpg[i + 8] = 0xE8;
      break;
    }
  cases.push_back({"huge JPEG", hugeJpg});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto src = ImageSource::createWithData(c.data);
    if (!src) continue;  // refused at the signature: fine
    // The same failure is checked through both interfaces: createImage returns nullptr, while
    // decodeImage throws an ImageIOError that must carry a reason.
    EXPECT_EQ(src->createImage(0), nullptr);
    try {
      src->decodeImage(0);
      ADD_FAILURE() << "decoded";
    } catch (const ImageIOError& e) {
      EXPECT_FALSE(std::string(e.what()).empty());
    }
    // Asking for a thumbnail from the image itself forces a decode, so a small requested size must
    // not get round the failure.
    EXPECT_EQ(src->createThumbnail(0, {{kImageSourceCreateThumbnailFromImageAlways, true},
                                       {kImageSourceThumbnailMaxPixelSize, 16}}),
              nullptr);
  }
}

TEST(ImageSource, ThumbnailsKeepTheAspectAndTheCap) {
  struct Case {
    // `ew` and `eh` are the expected size. 400 × 300 under a cap of 100 scales by 1/4 to 100 × 75.
    // 1000 × 10 under 50 scales by 1/20, and the height of 0.5 must become 1, as an image cannot
    // have zero rows.
    size_t w, h, cap, ew, eh;
  };
  const Case cases[] = {{400, 300, 100, 100, 75},
                        {300, 400, 100, 75, 100},
                        {64, 48, 100, 64, 48},  // never enlarged
                        {1000, 10, 50, 50, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    for (const char* type : {"public.jpeg", "public.png"}) {
      auto src = ImageSource::createWithData(encode(test::gradient(c.w, c.h), type));
      auto t = src->createThumbnail(0, {{kImageSourceCreateThumbnailFromImageAlways, true},
                                        {kImageSourceThumbnailMaxPixelSize, int64_t(c.cap)}});
      ASSERT_TRUE(t) << type;
      EXPECT_EQ(t->width(), c.ew) << type;
      EXPECT_EQ(t->height(), c.eh) << type;
    }
  }
  // Without "from image" options and no embedded thumbnail there is none.
  auto src = ImageSource::createWithData(encode(test::gradient(40, 30), "public.jpeg"));
  // A cap alone only limits the size; it does not permit making a thumbnail from the full picture.
  EXPECT_EQ(src->createThumbnail(0, {{kImageSourceThumbnailMaxPixelSize, 10}}), nullptr);
}

TEST(ImageSource, OrientationsTurnPixelsUpright) {
  // A 3 × 2 picture with distinct pixels; each orientation's stored form is rebuilt from the
  // upright one and must come back upright.
  auto upright = test::gradient(3, 2);
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE(o);
    // Stored pixels: the inverse transform of the upright picture.
    static const int inverse[9] = {0, 1, 2, 3, 4, 5, 8, 7, 6};
    auto stored = imageByApplyingOrientation(upright, inverse[o]);
    auto back = imageByApplyingOrientation(stored, o);
    // For orientations 5 to 8 the stored form is 2 × 3, so this also checks that width and height
    // are swapped back.
    ASSERT_EQ(back->width(), 3u);
    ASSERT_EQ(back->height(), 2u);
    EXPECT_EQ(maxDifference(*upright, *back), 0.0);
  }
  // Orientation 6 turns the stored picture a quarter clockwise.
  auto six = imageByApplyingOrientation(upright, 6);
  EXPECT_EQ(six->width(), 2u);
  // After a clockwise quarter turn the top left pixel is the one that was at the bottom left, here
  // (0, 1) in a picture two rows high.
  EXPECT_EQ(test::pixelAt(*six, 0, 0), test::pixelAt(*upright, 0, 1));
  // Compares pointers: for a value outside 1 to 8 the very same image object comes back, not a
  // copy.
  EXPECT_EQ(imageByApplyingOrientation(upright, 9), upright);
}

TEST(ImageDestination, CountsAndTypesAreChecked) {
  EXPECT_EQ(ImageDestination::createWithData("public.jpeg", 0), nullptr);
  EXPECT_EQ(ImageDestination::createWithData("com.example.none", 1), nullptr);
  auto d = ImageDestination::createWithData("public.png", 1);
  EXPECT_FALSE(d->finalize());  // nothing added
  EXPECT_FALSE(d->errorMessage().empty());
}

TEST(ImageDestination, FilesAreWrittenWholeOrNotAtAll) {
  const auto dir = test::scratchDir() / "dest";
  std::filesystem::create_directories(dir);
  const std::string good = (dir / "ok.png").string(), bad = (dir / "none.png").string();
  // Files left by an earlier run would satisfy the size check or break the check that none exists.
  std::filesystem::remove(good);
  std::filesystem::remove(bad);
  auto d = ImageDestination::createWithURL(good, "public.png", 1);
  d->addImage(test::gradient(4, 4));
  ASSERT_TRUE(d->finalize());
  EXPECT_EQ(std::filesystem::file_size(good), d->data().size());
  // No image to encode, or a folder that does not exist: false, and no file appears.
  auto empty = ImageDestination::createWithURL(bad, "public.png", 1);
  // A null image is accepted at this point; the failure shows when finalize() is called.
  empty->addImage(nullptr);
  EXPECT_FALSE(empty->finalize());
  EXPECT_FALSE(std::filesystem::exists(bad));
  auto nowhere =
      ImageDestination::createWithURL((dir / "missing" / "x.png").string(), "public.png", 1);
  nowhere->addImage(test::gradient(4, 4));
  EXPECT_FALSE(nowhere->finalize());
  EXPECT_NE(nowhere->errorMessage().find("cannot create"), std::string::npos);
  // A zero-byte file is no image source.
  const std::string zero = (dir / "zero.jpg").string();
  { std::ofstream(zero, std::ios::binary); }
  EXPECT_EQ(ImageSource::createWithURL(zero), nullptr);
  EXPECT_EQ(ImageSource::createWithURL(dir.string()), nullptr);  // a folder
}

TEST(ImageSource, OneSourceDecodesOnSeveralThreads) {
  auto src = ImageSource::createWithData(
      encode(test::gradient(64, 48), "public.jpeg", {{kImagePropertyOrientation, 6}}));
  // Decoded before any thread starts, then only read by them. Orientation is reported but not
  // applied by createImage, so the pixels stay as stored.
  auto reference = src->createImage(0);
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10; ++i) {
        auto img = src->createImage(0);
        auto props = src->copyProperties(0);
        // The null checks come first so that a failed decode counts as a mismatch instead of being
        // dereferenced. Threads only raise the atomic counter; the assertion is made on the main
        // thread.
        if (!img || maxDifference(*img, *reference) != 0 || !props ||
            (*props)[kImagePropertyOrientation] != PropertyValue(6))
          ++mismatches;
      }
    });
  // Every thread must be joined before the count is read and before the locals they capture by
  // reference go out of scope.
  for (auto& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

namespace {
// Removes the process's scratch folder after the last test.
class ScratchCleanup : public ::testing::Environment {
 public:
  // With an error code, remove_all does not throw, and a folder that was never created is no
  // error.
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(test::scratchDir(), ec);
  }
};
// The variable exists for its initializer, which registers the environment before main() runs.
// GoogleTest takes ownership of the object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const kScratchCleanup =
    ::testing::AddGlobalTestEnvironment(new ScratchCleanup);
}  // namespace
