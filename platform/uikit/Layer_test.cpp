/*
 * Checks layer tree moves, path filling, gradient stops, change counting and colour lookup by
 * asserting on values alone, without drawing anything. The layer tests build fresh objects through
 * the `make` factories, but two pieces of state outlive a test: the change counter, which counts
 * for all layers, and the colour catalogue. Counter checks therefore compare against a value taken
 * just before, and each catalogue test registers the names it expects to find.
 */
#include "platform/uikit/Layer.h"

#include <gtest/gtest.h>

#include "platform/foundation/Error.h"
#include "platform/uikit/BezierPath.h"
#include "platform/uikit/Color.h"

namespace ui {
namespace {

TEST(LayerTest, MaskAndSublayers) {
  auto root = Layer::make();
  auto a = Layer::make();
  auto m = ShapeLayer::make();
  root->addSublayer(a);
  a->addSublayer(m);
  root->setMask(m);  // a mask leaves any tree it was in
  EXPECT_EQ(m->superlayer(), nullptr);
  EXPECT_TRUE(a->sublayers().empty());
  EXPECT_EQ(root->mask(), m);
}

// The centre lies inside both squares, so its winding number is 2: filled under non-zero, empty
// under even-odd. The point (10, 50) is inside the outer square alone and stays filled.
TEST(LayerTest, ShapeFillRules) {
  // A square with a square hole drawn the same way round: only even-odd makes the hole.
  BezierPath p = BezierPath::rect(cg::Rect(0, 0, 100, 100));
  p.append(BezierPath::rect(cg::Rect(25, 25, 50, 50)));
  auto shape = ShapeLayer::make();
  shape->setPath(p);
  EXPECT_TRUE(shape->fillContains({50, 50}));
  shape->setFillRule(ShapeLayer::FillRule::evenOdd);
  EXPECT_FALSE(shape->fillContains({50, 50}));
  EXPECT_TRUE(shape->fillContains({10, 50}));
  EXPECT_FALSE(shape->fillContains({150, 50}));
}

TEST(LayerTest, PathShapes) {
  const BezierPath oval = BezierPath::ovalIn(cg::Rect(0, 0, 100, 50));
  EXPECT_TRUE(oval.contains({50, 25}));
  // Inside the bounding box but outside the ellipse: (47/50)² + (22/25)² is about 1.66, above 1.
  EXPECT_FALSE(oval.contains({3, 3}));
  const BezierPath rounded = BezierPath::roundedRect(cg::Rect(0, 0, 100, 100), 20);
  // The corner arc is centred on (20, 20); (1, 1) is about 26.9 away, beyond the radius of 20.
  EXPECT_FALSE(rounded.contains({1, 1}));
  EXPECT_TRUE(rounded.contains({10, 50}));
  EXPECT_EQ(rounded.bounds(), cg::Rect(0, 0, 100, 100));
}

TEST(LayerTest, GradientLocations) {
  auto g = GradientLayer::make();
  g->setColors({Color::black(), Color::clear(), Color::black()});
  EXPECT_EQ(g->effectiveLocations(), (std::vector<double>{0, 0.5, 1}));
  g->setLocations({0, 0.2, 1});
  EXPECT_EQ(g->effectiveLocations(), (std::vector<double>{0, 0.2, 1}));
}

TEST(LayerTest, ChangesAreCountedOnlyWhenValuesChange) {
  auto l = Layer::make();
  l->setCornerRadius(4);
  // Taken after the first set, so that setting 4 again is the repeat under test.
  const uint64_t before = Layer::changeCount();
  l->setCornerRadius(4);
  EXPECT_EQ(Layer::changeCount(), before);
  l->setCornerRadius(5);
  EXPECT_GT(Layer::changeCount(), before);
  l->setCompositingFilter("hardLightBlendMode");
  const uint64_t filtered = Layer::changeCount();
  EXPECT_GT(filtered, before);
  l->setCompositingFilter("hardLightBlendMode");
  EXPECT_EQ(Layer::changeCount(), filtered);
}

TEST(ColorTest, HexAndCatalogue) {
  // Eight digits carry alpha last: 80 is 128 of 255.
  EXPECT_EQ(Color::fromHex("#FF000080")->rgba(), (RGBA{1, 0, 0, 128 / 255.0}));
  EXPECT_FALSE(Color::fromHex("#12345"));
  EXPECT_FALSE(Color::fromHex("#GG0000"));
  EXPECT_FALSE(Color::named("NoSuchColour"));
  ColorCatalog::add("ColorText", Color(RGBA{0, 0, 0, 1}, RGBA{1, 1, 1, 1}));
  EXPECT_TRUE(Color::named("ColorText")->isDynamic());
}

TEST(ColorTest, CatalogueFile) {
  ColorCatalog::loadFile(MIRVOK_TESTDATA "/colors.json");
  const Color neon = *Color::named("ColorNEON");
  EXPECT_EQ(neon.resolved({UserInterfaceStyle::light, 3}), (RGBA{200 / 255.0, 1, 0, 1}));
  EXPECT_EQ(neon.resolved({UserInterfaceStyle::dark, 3}), (RGBA{212 / 255.0, 1, 51 / 255.0, 1}));
  // The dynamic entry that the test above adds under this name must be replaced by the file's
  // entry, not merged with it.
  EXPECT_FALSE(Color::named("ColorText")->isDynamic());  // no dark value: the light one
  EXPECT_THROW(ColorCatalog::loadFile(MIRVOK_TESTDATA "/bad-colors.json"), fnd::Error);
  ColorCatalog::loadFile(MIRVOK_TESTDATA "/missing.json");  // absent: nothing registered
}

}  // namespace
}  // namespace ui
