/*
 * Renders a sample photo through the looks and compares pixels, extents and log lines with
 * references computed from the same photo. The first tests go through renderLook, the look classes
 * and applyLookupLook; the RenderContext tests then check the shared contexts, the per-thread
 * scale and the conversions beneath them. The table looks need a GPU device to change anything, so
 * the last test covers the case without one and skips itself otherwise.
 */
#include "render/photo/LFilter.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <thread>

#include "platform/coreimage/TestSupport.h"
#include "platform/foundation/Logger.h"
#include "platform/gpu/Device.h"
#include "platform/graphics/ImageSource.h"
#include "platform/graphics/PixelMemory.h"
#include "render/photo/AllMirvokFilters.h"
#include "render/photo/RenderContext.h"

namespace mirvok {
namespace {

// The sample photo as a picture, optionally halved (the preview copy).
std::shared_ptr<const ui::Image> photo(bool preview) {
  // Decoded once and shared by the tests. If the file cannot be read this is null, and null is
  // returned for the preview as well.
  static const auto full = ui::Image::fromFile(std::string(MIRVOK_TESTDATA) + "/chelsea.png");
  if (!preview || !full) return full;
  const auto src = cg::ImageSource::createWithURL(std::string(MIRVOK_TESTDATA) + "/chelsea.png");
  const auto small = cg::resampledImage(*src->createImage(0), 226, 150);
  const auto rgba = small->converted(cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB());
  // ui::Image::make gets tightly packed rows here: 226 × 4 = 904 bytes each, 135,600 in total. If
  // the bitmap's rows are longer, this block also contains padding, so it is thrown away and
  // rebuilt row by row.
  std::vector<uint8_t> px(rgba->bytes(), rgba->bytes() + 226 * 150 * 4);
  if (rgba->bytesPerRow() != 226 * 4) {
    px.clear();
    for (size_t y = 0; y < 150; ++y) px.insert(px.end(), rgba->row(y), rgba->row(y) + 226 * 4);
  }
  return ui::Image::make(226, 150, std::move(px));
}

std::vector<float> pixels(const ci::Image& image, const cg::Rect& r) {
  return ci::test::renderFloats(image, r);
}

// The extent that ciImageOf is expected to give: origin 0, 0 and the size in pixels.
cg::Rect extentOf(const ui::Image& p) {
  return {{0, 0}, {double(p.pixelWidth()), double(p.pixelHeight())}};
}

// A picture sharing a decode's bitmap is rendered from that bitmap: no RGBA copy of its pixels
// is made beside it (the C library's mapped bytes, where such a copy would land, stay put).
TEST(LFilter, ASharedPictureIsReadWithoutACopyOfItsPixels) {
  // 48,000,000 bytes, which is above the largest size glibc's malloc raises its mapping threshold
  // to on its own, so a copy would be mapped separately and show up in hblkhd.
  constexpr size_t kWidth = 4000, kHeight = 3000, kBytes = kWidth * kHeight * 4;
  std::shared_ptr<uint8_t[]> storage = cg::makePixelStorage(kBytes);
  ASSERT_TRUE(storage);
  // Alpha is 255 throughout, so premultiplying changes nothing. The other bytes wrap at 256: i =
  // 37 gives 259, stored as 3.
  for (size_t i = 0; i < kBytes; ++i) storage[i] = i % 4 == 3 ? 255 : uint8_t(i * 7);
  const auto bitmap = cg::Image::make(kWidth, kHeight, kWidth * 4, cg::PixelFormat::rgba8(),
                                      cg::ColorSpace::sRGB(), storage, kBytes);
  const auto picture = ui::Image::sharing(bitmap);
  ASSERT_TRUE(picture);
  // Read after the picture exists, so its own storage is already counted and only growth caused by
  // ciImageOf is measured.
  const size_t mappedBefore = mallinfo2().hblkhd;
  const auto image = ciImageOf(*picture);
  ASSERT_TRUE(image);
  // The allowance of 12,000,000 bytes leaves room for small allocations, while a full copy would
  // add four times that.
  EXPECT_LT(mallinfo2().hblkhd, mappedBefore + kBytes / 4);
  // Sixteen pixels at the far corner are enough to compare the content without rendering the whole
  // bitmap.
  const cg::Rect corner{{kWidth - 4, kHeight - 4}, {4, 4}};
  EXPECT_EQ(pixels(*image, corner), pixels(ci::Image::fromCGImage(bitmap), corner));
}

TEST(LFilter, EveryCatalogueLookRendersAPhotoAtPreviewAndFullSize) {
  fnd::LogCapture quiet;
  AllMirvokFilters all;
  std::vector<std::string> codes;
  for (const auto& [code, entry] : all.filterLookup()) codes.push_back(code);
  // The catalogue does not supply the test codes, so they are added here with two digits: 9
  // becomes "TEST09".
  for (int i = 1; i <= 10; ++i) codes.push_back(i < 10 ? "TEST0" + std::to_string(i) : "TEST10");
  // 49 catalogue codes and 10 test codes. A look added to the catalogue changes this number.
  ASSERT_EQ(codes.size(), 59u);
  for (bool preview : {true, false}) {
    const auto picture = photo(preview);
    ASSERT_TRUE(picture);
    const cg::Rect r = extentOf(*picture);
    // The unfiltered photo at the same size, rendered once and used as the reference for each
    // code.
    const auto plain = pixels(*ciImageOf(*picture), r);
    for (const std::string& code : codes) {
      SCOPED_TRACE(code + (preview ? " preview" : " full"));
      auto adjustments = LAdjustments::make();
      adjustments->scale = preview ? 0.5 : 1;
      const ci::Image out = renderLook(code, picture, 0.8f, *adjustments);
      EXPECT_EQ(out.extent(), r);
      const auto v = pixels(out, r);
      // With neutral adjustments "NO FILTER" has to match exactly. The other looks must differ by
      // more than 2/255, about 0.008, somewhere in the photo, which 8-bit rounding alone would not
      // reach.
      const float diff = ci::test::maxDiff(v, plain);
      if (code == "NO FILTER")
        EXPECT_EQ(diff, 0.0f);
      else
        EXPECT_GT(diff, 2.0f / 255) << "the look changes the photo";
      EXPECT_EQ(adjustments->isBlackAndWhiteFilterActive, code.rfind("BW", 0) == 0);
    }
  }
}

TEST(LFilter, CodesNameTheirOwnPictures) {
  struct Case {
    const char* code;
    std::optional<std::string> picture;
  };
  // Mostly codes whose picture name cannot be guessed from them, followed by three that must give
  // nothing: no table, a test look and a code in the wrong case.
  const Case cases[] = {
      {"MW01", "LUT-MDY01"}, {"WG01", "LUT-WRM01"}, {"BR02", "LUT-L10"},
      {"BR03", "LUT-BA4"},   {"WRM03", "LUT-SU4"},  {"BW08", "LUT-BW08-KODAKTMAX3200"},
      {"NO FILTER", {}},     {"TEST01", {}},        {"bw01", {}}};
  for (const Case& c : cases) EXPECT_EQ(lookupTablePictureName(c.code), c.picture) << c.code;
  LFilter_CFLM005 look(photo(true));
  EXPECT_STREQ(look.pictureName(), "LUT-CFLM05-KODAKPORTA160W");
  EXPECT_EQ(look.context.get(), RenderContext::sharedContext().get());
  ASSERT_TRUE(look.ciInputImage);
  EXPECT_FALSE(look.previewImage);
  // Tests that the optional is empty, not that the scale is zero.
  EXPECT_FALSE(look.scale);
  LFilter_TEST03 test(photo(true));
  // Test looks are built with WithOwnContext, so the pointers must differ.
  EXPECT_NE(test.context.get(), RenderContext::sharedContext().get());
}

TEST(LFilter, IntensityBlendsTheTableOverTheInput) {
  const auto picture = photo(true);
  const cg::Rect r = extentOf(*picture);
  const ci::Image src = *ciImageOf(*picture);
  auto adjustments = LAdjustments::make();
  // A contrast other than 1 shows that the adjustments still run at intensity 0, where the table
  // itself must leave no trace.
  adjustments->contrast = 1.2f;
  const auto adjustedOnly = pixels(adjustments->apply(src), r);
  LFilter_FLM003 look(picture);
  EXPECT_LT(ci::test::maxDiff(pixels(look.applyLook(*adjustments, 0), r), adjustedOnly), 1e-5f);
  // Neutral adjustments from here on, so only the intensity separates the full and half results.
  const auto none = LAdjustments::make();
  const auto full = pixels(look.applyLook(*none, 1), r);
  const auto half = pixels(look.applyLook(*none, 0.5f), r);
  const auto base = pixels(src, r);
  // Source-over of the table at half opacity: midway in premultiplied working values.
  for (size_t i = 0; i < full.size(); i += 97)
    EXPECT_NEAR(half[i], 0.5f * (full[i] + base[i]), 1e-4) << i;
  // A video frame gets the table at full strength, through an 8-bit pixel buffer.
  const auto frame = pixels(look.applyToVideoFrame(src), r);
  // Looser than the checks above because of the 8-bit step: 3/255 is about 0.012.
  EXPECT_LT(ci::test::maxDiff(frame, full), 3.0f / 255);
}

TEST(LFilter, UnknownCodesRenderAsNoFilter) {
  const auto picture = photo(true);
  const cg::Rect r = extentOf(*picture);
  const auto plain = pixels(*ciImageOf(*picture), r);
  struct Case {
    const char* code;
    bool bw;
  };
  // "BWXX" is unknown and still sets the flag, because the prefix is tested without regard to the
  // table.
  for (const Case& c : {Case{"bw01", false}, Case{"BWXX", true}, Case{"", false}}) {
    SCOPED_TRACE(c.code);
    // Created anew for each code, so the check below sees exactly one message and none left from
    // the case before.
    fnd::LogCapture capture;
    auto adjustments = LAdjustments::make();
    const ci::Image out = renderLook(c.code, picture, 1, *adjustments);
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"Nothing to render"}));
    EXPECT_EQ(adjustments->isBlackAndWhiteFilterActive, c.bw);
    EXPECT_EQ(pixels(out, r), plain);
  }
}

TEST(LFilter, WithoutContextOrPictureTheLookIsSkippedButAdjustmentsRun) {
  const auto picture = photo(true);
  const cg::Rect r = extentOf(*picture);
  const ci::Image src = *ciImageOf(*picture);
  auto adjustments = LAdjustments::make();
  // Removes the colour, so a result that skipped the adjustments would not match the expected
  // pixels.
  adjustments->saturation = 0;
  const auto expected = pixels(adjustments->apply(src), r);
  fnd::LogCapture capture;
  EXPECT_EQ(pixels(applyLookupLook(src, "LUT-FLM01", *adjustments, 1, nullptr), r), expected);
  EXPECT_EQ(
      pixels(applyLookupLook(src, "LUT-NOSUCH", *adjustments, 1, RenderContext::gpuContext()), r),
      expected);
  // Skipping a look is silent; only an unknown code writes a message.
  EXPECT_TRUE(capture.lines().empty());
}

TEST(RenderContext, LookupTableEdgeCases) {
  const ci::Image infinite = ci::Image::constantColor({0.3, 0.4, 0.5, 1});
  // An image of constant colour has no bounds and is given back as it is. Comparing nodes proves
  // that it is the same image, not merely one with equal pixels.
  EXPECT_EQ(applyLookupTable(infinite, "LUT-FLM01").node().get(), infinite.node().get());
  const ci::Image src = *ciImageOf(*photo(true));
  fnd::LogCapture capture;
  EXPECT_EQ(applyLookupTable(src, "LUT-NOSUCH").node().get(), src.node().get());
  EXPECT_EQ(applyLookupTable(src, "LUT-FLM01", nullptr).node().get(), src.node().get());
  EXPECT_TRUE(capture.lines().empty());
  // 0.4 × 10 pixels rounds to a width of 0: no pixel buffer.
  const ci::Image sliver = src.cropped({{0, 0}, {0.4, 10}});
  EXPECT_FALSE(renderToPixelBuffer(gpu::Image::fromCIImage(sliver)));
  const auto whole = renderToPixelBuffer(gpu::Image::fromCIImage(src));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->extent(), src.extent());
  // 2.5/255, about 0.01, allows for rounding in the 8-bit buffer.
  EXPECT_LT(ci::test::maxDiff(pixels(*whole, src.extent()), pixels(src, src.extent())), 2.5f / 255);
}

TEST(RenderContext, SharedValuesAndPerThreadScale) {
  EXPECT_EQ(RenderContext::sharedContext().get(), RenderContext::sharedContext().get());
  EXPECT_NE(RenderContext::sharedContext().get(), RenderContext::videoContext().get());
  EXPECT_FALSE(RenderContext::sharedContext()->options().cacheIntermediates);
  EXPECT_EQ(RenderContext::sharedContext()->options().workingFormat, ci::Format::RGBAh);
  EXPECT_EQ(RenderContext::queue()->label(), "com.mirvok.cicontext.queue");
  EXPECT_EQ(RenderContext::currentScale(), 1.0f);
  RenderContext::setCurrentScale(0.25f);
  // Starts at 0, a value neither thread sets, so the check fails if the new thread did not write
  // its own.
  float other = 0;
  // join() comes before the read, so the other thread has finished writing by then.
  std::thread([&] { other = RenderContext::currentScale(); }).join();
  EXPECT_EQ(other, 1.0f);
  EXPECT_EQ(RenderContext::currentScale(), 0.25f);
  // Put back to 1 because later tests on this thread would otherwise see 0.25.
  RenderContext::setCurrentScale(1.0f);
  // An ordinary sRGB bitmap is not converted, and the result is null.
  auto srgb = std::make_shared<std::vector<uint8_t>>(4 * 4 * 4, 128);
  EXPECT_FALSE(convertHDRImageToDisplayP3(
      cg::Image::make(4, 4, 16, cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB(), srgb)));
  // A PQ bitmap becomes 8-bit Display P3 without alpha.
  auto pq = std::make_shared<std::vector<uint8_t>>(4 * 4 * 8, 0);
  for (size_t i = 0; i < pq->size(); i += 2) (*pq)[i + 1] = 0x38;  // half 0.5
  // Four pixels of 8 bytes each make the row length of 32.
  const auto hdr =
      cg::Image::make(4, 4, 32, cg::PixelFormat::rgba16(), cg::ColorSpace::itur2100PQ(), pq);
  ASSERT_TRUE(hdr);
  const auto p3 = convertHDRImageToDisplayP3(hdr);
  ASSERT_TRUE(p3);
  EXPECT_EQ(p3->bitsPerComponent(), 8u);
  EXPECT_EQ(p3->alphaInfo(), cg::AlphaInfo::NoneSkipLast);
  EXPECT_EQ(p3->colorSpace()->name(), cg::ColorSpace::displayP3()->name());
  clearRenderCaches();
  // sync returns only after its block has run, so getting past this line shows that the queue
  // still takes work after the caches were cleared.
  RenderContext::queue()->sync([] {});
}

// Without a device (MIRVOK_GPU=none, a run of its own) the looks give their input back.
TEST(NoDevice, LooksSkipTheTable) {
  if (gpu::Device::systemDefault()) GTEST_SKIP() << "a device is present";
  EXPECT_FALSE(RenderContext::gpuContext());
  const auto picture = photo(true);
  auto adjustments = LAdjustments::make();
  const ci::Image out = renderLook("FLM01", picture, 1, *adjustments);
  const cg::Rect r = extentOf(*picture);
  // The adjustments are neutral, so skipping the table has to leave the photo's pixels exactly as
  // they were.
  EXPECT_EQ(pixels(out, r), pixels(*ciImageOf(*picture), r));
  const ci::Image src = *ciImageOf(*picture);
  EXPECT_EQ(applyLookupTable(src, "LUT-FLM01").node().get(), src.node().get());
  // Test looks do not need the device.
  EXPECT_NE(pixels(renderLook("TEST01", picture, 1, *adjustments), r),
            pixels(*ciImageOf(*picture), r));
}

}  // namespace
}  // namespace mirvok
