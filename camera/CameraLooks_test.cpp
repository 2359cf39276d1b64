/*
 * Checks the camera's look table against a second, written-out list and against the looks of the
 * catalogue, and checks the two mirrors by following one marked pixel. The image tests share a
 * tiny picture and read single rendered pixels back, so they compare what is drawn.
 */
#include "camera/CameraLooks.h"

#include <gtest/gtest.h>

#include "platform/coreimage/Context.h"
#include "platform/foundation/Logger.h"
#include "render/photo/AllMirvokFilters.h"
#include "render/photo/RenderContext.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

// One RGBA8 pixel of a render, rows from the top.
std::array<uint8_t, 4> pixelAt(const ci::Image& image, int x, int yFromTop) {
  // The whole extent is rendered, so x and yFromTop count from the picture's own top-left corner
  // and must lie inside it.
  const auto bitmap = ci::Context::make()->createCGImage(image, image.extent());
  EXPECT_TRUE(bitmap);
  std::array<uint8_t, 4> p{};
  // EXPECT_TRUE records a failed render but does not stop, so this return keeps the null bitmap
  // from being read; the caller gets four zeros.
  if (!bitmap) return p;
  const uint8_t* row = bitmap->row(size_t(yFromTop));
  std::copy_n(row + 4 * x, 4, p.begin());
  return p;
}

// 4 × 2 pixels: the top-left one red, the rest dark grey.
ci::Image marked() {
  std::vector<uint8_t> rgba(4 * 2 * 4, 0);
  // Each pixel takes four bytes, so the step of 4 gives every one 40, 40, 40 with full alpha.
  for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 40, rgba[i + 3] = 255;
  // Only the first pixel's red byte changes, which makes it 255, 40, 40.
  rgba[0] = 255;
  // A row is 16 bytes: 4 pixels of 4 bytes.
  return ci::Image::fromBitmapData(std::move(rgba), 16, cg::Size(4, 2), ci::Format::RGBA8,
                                   cg::ColorSpace::sRGB());
}

TEST(CameraLooks, TheCameraTableNamesItsPictureForEachCode) {
  const struct {
    const char* code;
    std::optional<std::string> table;
  } cases[] = {
      {"NOE01", "LUT-NOE01"}, {"NOE02", "LUT-NOE02"}, {"NOE03", "LUT-NOE03"},
      {"BR01", "LUT-BR01"},   {"BR02", "LUT-L10"},    {"BR03", "LUT-BA4"},
      {"BR04", "LUT-BR04-N"}, {"CH01", "LUT-CH01"},   {"CH02", "LUT-CH02"},
      {"CH03", "LUT-CH03-N"}, {"MW01", "LUT-MDY01"},  {"MW02", "LUT-MDY02"},
      {"MW03", "LUT-MDY03"},  {"MDY04", "LUT-MDY04-N"}, {"WG01", "LUT-WRM01"},
      {"WRM02", "LUT-WRM02-N"}, {"WRM03", "LUT-SU4"}, {"WRM04", "LUT-WRM04-N"},
      {"VI01", "LUT-VI01"},   {"VI02", "LUT-VI02"},   {"VI03", "LUT-VI03"},
      {"VI04", "LUT-VI04"},   {"VI05", "LUT-VI05-N"}, {"VI06", "LUT-VI06-N"},
      {"FLM01", "LUT-FLM01"}, {"FLM02", "LUT-FLM02"}, {"FLM03", "LUT-FLM03"},
      {"FLM04", "LUT-FLM04-KODAKPORTA160N"}, {"FLM05", "LUT-FLM05"},
      {"FLM06", "LUT-FLM06-N"}, {"FLM07", "LUT-FLM07"}, {"BW01", "LUT-BW01"},
      {"BW02", "LUT-BW02"},   {"BW03", "LUT-BW03"},   {"BW04", "LUT-BW04"},
      {"BW05", "LUT-BW05"},   {"BW06", "LUT-BW06"},
      // Codes the camera shows unchanged: the no-look entry, looks without a camera table,
      // and near misses of the codes (whole, case-sensitive strings).
      {"NO FILTER", std::nullopt}, {"CFLM01", std::nullopt}, {"BW07", std::nullopt},
      {"BW08", std::nullopt}, {"TEST01", std::nullopt}, {"bw01", std::nullopt},
      {"BW01 ", std::nullopt}, {"", std::nullopt},
  };
  // The pictures are looked up in the bundle below, so it has to be loaded first.
  test::loadBundleOnce();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(cameraLookupTable(c.code), c.table);
    if (c.table) {
      EXPECT_TRUE(bundlePicture(*c.table)) << "the bundle lacks " << *c.table;
    }
  }
}

TEST(CameraLooks, EveryLookOfTheStripsIsEitherInTheTableOrShownUnchanged) {
  test::loadBundleOnce();
  const ci::Image image = marked();
  // Pixel (1, 1) is one of the grey ones, away from the red corner.
  const auto plain = pixelAt(image, 1, 1);
  int looked = 0;
  AllMirvokFilters catalogue;
  for (const auto& [code, look] : catalogue.filterLookup()) {
    SCOPED_TRACE(code);
    // A fresh capture for each code keeps the line counts below from including messages of earlier
    // looks.
    fnd::LogCapture log;
    const auto pixel = pixelAt(applyCameraLook(code, image), 1, 1);
    if (cameraLookupTable(code)) {
      ++looked;
      EXPECT_TRUE(log.lines().empty());
    } else {
      EXPECT_EQ(pixel, plain);
      // ASSERT rather than EXPECT, because front() on an empty list would be undefined.
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_EQ(log.lines().front(), "No filter found");
    }
  }
  // 37 is the size of the camera's table, so a table code that the catalogue lacks lowers the
  // count and fails here.
  EXPECT_EQ(looked, 37);
  // A look changes the colours.
  EXPECT_NE(pixelAt(applyCameraLook("BW01", image), 0, 0), pixelAt(image, 0, 0));
}

TEST(CameraLooks, MirrorsSwapTheMarkedCorner) {
  const ci::Image image = marked();
  // The reference is itself a rendered pixel, so colour conversion in the render affects both
  // sides alike.
  const auto red = pixelAt(image, 0, 0);
  // The sensor mirror flips rows: the top-left pixel goes to the bottom left.
  const ci::Image sensor = mirrorSensorFrame(image);
  EXPECT_EQ(sensor.extent(), image.extent());
  // With two rows, row 1 is the bottom one; the column stays 0.
  EXPECT_EQ(pixelAt(sensor, 0, 1), red);
  // The upright mirror flips columns: to the top right.
  const ci::Image upright = mirrorUpright(image);
  EXPECT_EQ(upright.extent(), image.extent());
  // With four columns, column 0 lands on column 3 and the row stays 0.
  EXPECT_EQ(pixelAt(upright, 3, 0), red);
  // Covers the early return for an extent that has nothing to mirror.
  EXPECT_TRUE(mirrorUpright(ci::Image::empty()).isEmpty());
}

}  // namespace
}  // namespace mirvok
