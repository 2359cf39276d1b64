/*
 * Hosts a real strip, scrolls it and reads the end alphas from the gradient layer that the fade
 * installed as a mask. The helpers build the strip, search the view tree for the mask and the
 * scroll view, and run the driver until idle, because measurements reach the mask only after
 * layout.
 */
#include "ui/HorizontalScrollEdgeFadeModifier.h"

#include <gtest/gtest.h>

#include "platform/uikit/Driver.h"

namespace mirvok {
namespace {

// The strip: `count` items 60 wide in a horizontal scroll view 300 wide, faded.
sui::AnyView strip(int count, bool reporting = true) {
  std::vector<sui::AnyView> items;
  for (int i = 0; i < count; ++i)
    items.push_back(sui::AnyView(sui::Color(ui::Color(1, 0, 0))).frame(60, 40));
  auto row = sui::HStack(sui::VerticalAlignment::center, 0.0, items);
  // The reporter sits behind the row, not the scroll view, so the frame it reports moves with the
  // offset.
  if (reporting) row = row.background(ScrollEdgeFadeContentFrameReporter());
  sui::ScrollOptions horizontal;
  horizontal.axis = sui::Axis::horizontal;
  auto scroll = sui::ScrollView(row, horizontal).accessibilityIdentifier("strip");
  return sui::AnyView(HorizontalScrollEdgeFadeModifier{scroll, kEdgeFadeLength})
      .frame(300, 40)
      .accessibilityIdentifier("faded");
}

// The gradient mask the fade installed on a view of the hosted tree.
std::shared_ptr<ui::GradientLayer> fadeMask(const std::shared_ptr<ui::View>& v) {
  // Depth first, testing a view's own mask before its subviews; null when no gradient mask is
  // found.
  if (auto m = std::dynamic_pointer_cast<ui::GradientLayer>(v->layer().mask())) return m;
  for (const auto& s : v->subviews())
    if (auto m = fadeMask(s)) return m;
  return nullptr;
}

std::shared_ptr<ui::ScrollView> scrollIn(const std::shared_ptr<ui::View>& v) {
  if (auto s = std::dynamic_pointer_cast<ui::ScrollView>(v)) return s;
  for (const auto& sub : v->subviews())
    if (auto s = scrollIn(sub)) return s;
  return nullptr;
}

struct Hosted {
  explicit Hosted(sui::AnyView view) : host(sui::HostingController::make(std::move(view))) {
    host->setSafeAreaRegions(0);
    driver = std::make_unique<ui::Driver>(host);
    driver->runUntilIdle();
  }
  std::vector<double> alphas() {
    auto mask = fadeMask(host->view());
    EXPECT_TRUE(mask);
    // EXPECT_TRUE does not stop the test, so this return avoids reading a null mask; the empty
    // list then fails the caller's comparison.
    if (!mask) return {};
    return {mask->colors().front().alpha(), mask->colors().back().alpha()};
  }
  // Declared before driver, so it is destroyed after it.
  std::shared_ptr<sui::HostingController> host;
  std::unique_ptr<ui::Driver> driver;
};

TEST(HorizontalScrollEdgeFade, FadesTowardsTheContentThatRemains) {
  Hosted h(strip(10));
  // Ten items make 600 of content in a 300 strip: nothing is hidden on the left, 300 on the right.
  EXPECT_EQ(h.alphas(), (std::vector<double>{1, 0}));
  auto mask = fadeMask(h.host->view());
  EXPECT_EQ(mask->locations(), (std::vector<double>{0, 56.0 / 300, 1 - 56.0 / 300, 1}));
  auto scroll = scrollIn(h.host->view());
  ASSERT_TRUE(scroll);
  scroll->setContentOffset({28, 0});
  h.driver->runUntilIdle();
  // With 28 of the 56 band scrolled past, the leading alpha is 1 - 28/56 = 0.5; 272 still remain
  // on the right.
  EXPECT_EQ(h.alphas(), (std::vector<double>{0.5, 0}));
  scroll->setContentOffset({300, 0});
  h.driver->runUntilIdle();
  EXPECT_EQ(h.alphas(), (std::vector<double>{0, 1}));
}

TEST(HorizontalScrollEdgeFade, NarrowContentAndUnreportedContentDoNotFade) {
  Hosted narrow(strip(3));
  // Three items are 180 wide and reach past neither edge.
  EXPECT_EQ(narrow.alphas(), (std::vector<double>{1, 1}));
  Hosted silent(strip(10, false));
  EXPECT_EQ(silent.alphas(), (std::vector<double>{1, 1}));
  // Two stops instead of four show that the opaque fallback was used.
  EXPECT_EQ(fadeMask(silent.host->view())->locations(), (std::vector<double>{0, 1}));
}

}  // namespace
}  // namespace mirvok
