/*
 * Checks the look code at three levels: curve and recipe arithmetic, tables baked in memory, and
 * the table pictures in the bundle. The in-memory tests need no resource files. The bundle test
 * reads the recipe list only for names and compares the stored pictures on a coarse grid, with
 * root-mean-square difference as the measure of distance.
 */
#include "tools/LookTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Error.h"
#include "tools/PngFile.h"

namespace {

using tools::Rgb;

// Every fourth step of each channel of a table (16 x 16 x 16 colours), in 8-bit steps.
std::vector<float> coarseEntries(const tools::Raster& t) {
  std::vector<float> out;
  // Steps 1, 5, ... 61 on each axis give 4096 colours, or 12288 floats, in the same order for
  // every table, so two results can be compared index by index.
  for (int b = 1; b < 64; b += 4)
    for (int g = 1; g < 64; g += 4)
      for (int r = 1; r < 64; r += 4) {
        const uint8_t* p = t.at((b % 8) * 64 + r, (b / 8) * 64 + g);
        out.insert(out.end(), {float(p[0]), float(p[1]), float(p[2])});
      }
  return out;
}

// Root-mean-square difference of two tables, in 8-bit steps.
double rmsDifference(const std::vector<float>& a, const std::vector<float>& b) {
  double sum = 0;
  // Both lists must have the same length, and it must not be zero, as the loop and the division
  // use only a's size.
  for (size_t i = 0; i < a.size(); ++i) sum += double(a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(sum / a.size());
}

TEST(LookTable, IdentityMapsEveryColourToItself) {
  tools::Raster table = tools::bakeLookTable(tools::LookRecipe{});
  // Entries are 8-bit roundings of exact steps (at most half a step off) and the
  // interpolation of exact steps is exact, so every colour lands within 1/255; float32
  // arithmetic adds far less than the 1e-4 margin.
  float worst = 0;
  // Red and green are sampled sparsely, with strides that still reach 255. Blue takes every value
  // because its steps lie in different tiles, where a layout mistake would show.
  for (int r = 0; r < 256; r += 3) {
    for (int g = 0; g < 256; g += 5) {
      for (int b = 0; b < 256; ++b) {
        Rgb c{r / 255.0f, g / 255.0f, b / 255.0f};
        Rgb out = tools::sampleLookTable(table, c);
        for (int i = 0; i < 3; ++i) worst = std::max(worst, std::fabs(out[i] - c[i]));
      }
    }
  }
  EXPECT_LE(worst, 1 / 255.0f + 1e-4f);
}

TEST(LookTable, TilesFollowTheLookupLayout) {
  tools::Raster t = tools::bakeLookTable(tools::LookRecipe{});
  // The cases cover both axes inside a tile, the move to the next tile, the wrap from blue 7 at
  // the end of the top row to blue 8 below it, and the last corner. For {70, 130}, red 6 is stored
  // as 24, green 2 as 8 and blue 17 as 69.
  struct Case {
    int x, y;
    int r, g, b;  // steps
  } cases[] = {
      {0, 0, 0, 0, 0},   {63, 0, 63, 0, 0}, {0, 63, 0, 63, 0},      {64, 0, 0, 0, 1},
      {448, 0, 0, 0, 7}, {0, 64, 0, 0, 8},  {511, 511, 63, 63, 63}, {70, 130, 6, 2, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    const uint8_t* p = t.at(c.x, c.y);
    EXPECT_EQ(p[0], std::lround(c.r * 255 / 63.0));
    EXPECT_EQ(p[1], std::lround(c.g * 255 / 63.0));
    EXPECT_EQ(p[2], std::lround(c.b * 255 / 63.0));
    EXPECT_EQ(p[3], 255);
  }
}

TEST(ToneCurve, PassesThroughItsPointsAndStaysMonotone) {
  tools::ToneCurve curve({{0, 0.05f}, {0.3f, 0.22f}, {0.7f, 0.8f}, {1, 0.97f}});
  EXPECT_FLOAT_EQ(curve(0), 0.05f);
  EXPECT_FLOAT_EQ(curve(0.3f), 0.22f);
  EXPECT_FLOAT_EQ(curve(0.7f), 0.8f);
  EXPECT_FLOAT_EQ(curve(1), 0.97f);
  // Left of the first point the curve holds that point's value rather than extrapolating.
  EXPECT_FLOAT_EQ(curve(-1), 0.05f);
  float last = curve(0);
  for (int i = 1; i <= 1000; ++i) {
    float v = curve(i / 1000.0f);
    EXPECT_GE(v, last);
    last = v;
  }
  // Two points with equal x, then a single point: both must be refused by the constructor.
  EXPECT_THROW(tools::ToneCurve({{0.5f, 0}, {0.5f, 1}}), fnd::Error);
  EXPECT_THROW(tools::ToneCurve({{0, 0}}), fnd::Error);
}

TEST(LookRecipe, MonochromeGivesGreys) {
  tools::LookRecipe r;
  r.monochrome = true;
  // Contrast runs after the grey conversion and treats the channels alike, so it must not bring
  // colour back.
  r.contrast = 0.3f;
  for (Rgb c : {Rgb{1, 0, 0}, Rgb{0.2f, 0.7f, 0.4f}, Rgb{0.9f, 0.9f, 0.1f}}) {
    Rgb out = r.apply(c);
    EXPECT_FLOAT_EQ(out[0], out[1]);
    EXPECT_FLOAT_EQ(out[1], out[2]);
  }
}

// The baked bundle: every look's table differs from identity and from every other look's.
TEST(BundleLooks, EveryLookIsItsOwn) {
  auto recipes = tools::loadLookRecipes(MIRVOK_SOURCE_DIR "/resources/looks/looks.json");
  // The count is pinned, so adding or removing a look means updating this number.
  ASSERT_EQ(recipes.size(), 58u);
  auto identity = coarseEntries(tools::bakeLookTable(tools::LookRecipe{}));
  std::vector<std::vector<float>> tables;
  for (const auto& r : recipes) {
    auto path = fnd::Bundle::main().path(r.name, "png");
    // A look's picture is found by its recipe name. The fatal assertions stop the test before a
    // missing path is dereferenced or a picture of another size is indexed.
    ASSERT_TRUE(path.has_value()) << r.name;
    tools::Raster table = tools::readPng(*path);
    ASSERT_EQ(table.width, 512);
    ASSERT_EQ(table.height, 512);
    tables.push_back(coarseEntries(table));
    EXPECT_GE(rmsDifference(tables.back(), identity), 2.5) << r.name;
  }
  // Each pair is compared once. Tables were appended in recipe order, so index i names the same
  // look in both lists.
  for (size_t i = 0; i < tables.size(); ++i) {
    for (size_t j = i + 1; j < tables.size(); ++j) {
      EXPECT_GE(rmsDifference(tables[i], tables[j]), 2.0)
          << recipes[i].name << " vs " << recipes[j].name;
    }
  }
}

}  // namespace
