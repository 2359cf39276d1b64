/*
 * Checks what the layer cache keeps, what it refuses and when it lets go. The tests count calls of
 * the builder to tell a kept layer from a rebuilt one, and compare image nodes to prove that an
 * unkept layer is returned as built. Each uses its own KeptLayers so that counts start at zero;
 * only the memory warning test touches the shared instance.
 */
#include "render/photo/KeptLayers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/coreimage/Filter.h"
#include "platform/coreimage/TestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/ApplicationNotifications.h"

namespace mirvok {
namespace {

using ci::test::renderFloats;

// A layer that differs at every pixel and between keys: noise, tinted by `k`.
ci::Image noise(double k) {
  // Resampling blends neighbouring noise pixels, so values can fall between 8-bit steps and a copy
  // kept at lower precision would show up in an exact comparison.
  const ci::Image random = ci::Filter::make("CIRandomGenerator")
                               ->outputImage()
                               ->applyingFilter("CILanczosScaleTransform", {{"inputScale", 0.5}});
  return random.applyingFilter("CIColorMatrix", {{"inputRVector", ci::Vector(k, 0, 0, 0)}});
}

TEST(KeptLayers, AKeptLayerReadsBackExactlyAsBuiltAndIsNotBuiltAgain) {
  KeptLayers layers;
  const cg::Rect extent{{-3, 5}, {37, 21}};
  int builds = 0;
  auto make = [&] {
    ++builds;
    return std::optional<ci::Image>(noise(0.8));
  };
  const auto first = layers.layer("a", extent, make);
  const auto second = layers.layer("a", extent, make);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(first->extent(), extent);
  // Two pixels more on each side also catch a kept layer that is shifted or paints outside its
  // extent. The negative, off-zero origin exercises the move back from (0, 0).
  const cg::Rect around = extent.insetBy(-2, -2);
  const auto want = renderFloats(noise(0.8).cropped(extent), around);
  EXPECT_EQ(renderFloats(*first, around), want);
  EXPECT_EQ(renderFloats(*second, around), want);

  // Another key, or another extent, is built anew.
  layers.layer("b", extent, make);
  layers.layer("a", extent.offsetBy(1, 0), make);
  EXPECT_EQ(builds, 3);

  // A source named in the key lives as long as its layer is kept.
  auto source = std::make_shared<int>(1);
  const std::weak_ptr<int> watch = source;
  // The pointer is moved in, so the cache holds the only strong reference and the weak one shows
  // when the layer is dropped.
  layers.layer("source", extent, make, std::move(source));
  EXPECT_FALSE(watch.expired());
  layers.removeAll();
  EXPECT_TRUE(watch.expired());
}

TEST(KeptLayers, ExtentsThatCannotBeKeptGetTheBuiltLayer) {
  KeptLayers layers;
  const ci::Image built = noise(0.5);
  auto make = [&] { return std::optional<ci::Image>(built); };
  // 2100 × 2100 = 4,410,000 pixels, against a limit of 4,194,304.
  const double side = 2100;  // over the pixel limit
  for (const cg::Rect& e : {cg::Rect{{0, 0}, {10.5, 4}}, cg::Rect::infinite(),
                            cg::Rect{{0, 0}, {side, side}}, cg::Rect{{0, 0}, {0, 0}}}) {
    const auto got = layers.layer("k", e, make);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->node().get(), built.node().get());
  }
  EXPECT_EQ(layers.count(), 0u);
  // A builder that gives nothing leaves no entry behind, even for an extent that could be kept.
  EXPECT_FALSE(layers.layer("k", {{0, 0}, {4, 4}}, [] { return std::optional<ci::Image>(); }));
  EXPECT_EQ(layers.count(), 0u);
}

TEST(KeptLayers, AOneShotRenderBuildsEveryLayerAndKeepsNone) {
  KeptLayers layers;
  const cg::Rect extent{{0, 0}, {16, 8}};
  const ci::Image built = noise(0.7);
  int builds = 0;
  auto make = [&] {
    ++builds;
    return std::optional<ci::Image>(built);
  };
  layers.layer("kept before", extent, make);
  {
    const KeptLayers::OneShot once;
    for (const char* key : {"a", "a", "kept before"}) {
      const auto got = layers.layer(key, extent, make);
      ASSERT_TRUE(got);
      EXPECT_EQ(got->node().get(), built.node().get()) << key;
    }
  }
  // One build before the one-shot render and three during it: the repeated "a" and the layer
  // already kept are both built again.
  EXPECT_EQ(builds, 4);
  EXPECT_EQ(layers.count(), 1u);
  layers.layer("a", extent, make);  // kept again once the render is over
  EXPECT_EQ(layers.count(), 2u);
}

TEST(KeptLayers, KeepsTheLastFewAndEmptiesOnAMemoryWarning) {
  KeptLayers layers;
  auto make = [] { return std::optional<ci::Image>(noise(1)); };
  for (std::size_t i = 0; i < KeptLayers::kMaxLayers + 2; ++i)
    layers.layer(std::to_string(i), {{0, 0}, {8, 8}}, make);
  // Eight layers of 64 pixels each stay far below the pixel limit, so the count limit alone evicts
  // two.
  EXPECT_EQ(layers.count(), KeptLayers::kMaxLayers);

  KeptLayers& shared = KeptLayers::shared();
  shared.layer("warned", {{0, 0}, {8, 8}}, make);
  // The shared instance may already hold layers from other code in the process, so only a lower
  // bound is certain.
  EXPECT_GE(shared.count(), 1u);
  fnd::NotificationCenter::defaultCenter().post(ui::kApplicationDidReceiveMemoryWarningNotification,
                                                nullptr);
  EXPECT_EQ(shared.count(), 0u);
}

}  // namespace
}  // namespace mirvok
