/*
 * Checks the promo data and its helpers on their own, then the touch forwarding of the container,
 * and last the whole screen, presented from a plain host and run on the driver's clock.
 */
#include "settings/NewsVC.h"

#include <gtest/gtest.h>

#include "platform/uikit/Driver.h"
#include "platform/uikit/ScrollView.h"
#include "settings/SettingsScreens.h"

namespace mirvok {
namespace {

TEST(NewsPromo, DataAndTiles) {
  const auto data = promoData();
  ASSERT_EQ(data.size(), 707u);
  EXPECT_EQ(data[0], "PREMIUM BLACK & WHITES");
  EXPECT_EQ(data[7], data[0]);
  // The last index is 100 * 7 + 6, so the seventh caption ends the final round.
  EXPECT_EQ(data[706], "EDITS LOVED BY PROS");
  const struct {
    const char* caption;
    const char* image;
  } images[] = {{"PREMIUM BLACK & WHITES", "promo-LV"},  {"HIGH-END EFFECTS", "promo-chanel"},
                {"TIMELESS FILTER", "promo-palms"},      {"TRENDY BLACK & WHITES", "promo-BW"},
                {"UNIQUE TEXT TOOL", "promo-text"},      {"NO-EDIT EDITS MADE BY PRO'S", "promo-NOEDIT"},
                {"EDITS LOVED BY PROS", "promo-maldives"}, {"premium black & whites", ""},
                {"", ""}};
  // The last two rows expect an empty name: a known caption in lower case and an empty caption
  // both count as unknown.
  for (const auto& c : images) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(promoImageName(c.caption), c.image);
  }
  // 140 / 7 * 5 is 100, the 5:7 shape with whole numbers.
  EXPECT_EQ(promoTileSize(140), cg::Size(100, 140));
  EXPECT_EQ(kPromoSpacing, 10);
}

TEST(NewsPromo, MessageBoldsTheOffer) {
  const auto message = newsMessage(ui::Font::systemFont(20), ui::Color::whiteColor());
  const std::string& text = message.string();
  const size_t at = text.find("100% FREE");
  ASSERT_NE(at, std::string::npos);
  // Counts the underlined runs, so the test also fails if the phrase is split into several runs or
  // another part is underlined. The 9 is the length of the phrase with its space.
  int bold = 0;
  for (const auto& run : message.runs()) {
    const bool underlined = run.attributes.underlineStyle == cg::UnderlineStyle::Single;
    if (underlined) {
      ++bold;
      EXPECT_EQ(run.start, at);
      EXPECT_EQ(run.end - run.start, 9u);
    }
  }
  EXPECT_EQ(bold, 1);
  EXPECT_EQ(text.find("Thank you for being one of the earliest users of MIRVOK.\n\nFor a limited"), 0u);
}

TEST(NewsPromo, ContainerHandsItsOwnTouchesToItsScrollView) {
  auto container = ScrollViewContainer::make(cg::Rect(0, 0, 100, 100));
  auto child = ui::View::make(cg::Rect(0, 0, 20, 20));
  container->addSubview(child);
  EXPECT_EQ(container->hitTest({50, 50}, nullptr), nullptr);  // no scroll view: passes through
  container->scrollView = ui::ScrollView::make();
  EXPECT_EQ(container->hitTest({50, 50}, nullptr), container->scrollView);
  // The child covers the point, so it wins even though a scroll view is now set.
  EXPECT_EQ(container->hitTest({10, 10}, nullptr), child);
}

TEST(NewsScreen, TheStripScrollsOnTheClockUntilItCloses) {
  registerSettingsScreens();
  auto host = ui::ViewController::make();
  ui::Driver d(host);
  auto news = std::static_pointer_cast<NewsVC>(ui::Storyboard::instantiate("Main", "NewsVC"));
  host->present(news, false);
  d.runUntilIdle();
  const auto strip = news->promoCollectionView.lock();
  ASSERT_TRUE(strip);
  EXPECT_EQ(news->data.size(), 707u);
  const double start = strip->contentOffset().x;
  d.advance(1);  // 50 ticks
  // Each tick moves the strip one point; the tolerance of 1 allows for a tick more or less at the
  // ends of the second.
  EXPECT_NEAR(strip->contentOffset().x - start, 50, 1);
  const auto tile = strip->layoutAttributesForItem({0, 1});
  ASSERT_TRUE(tile);
  EXPECT_NEAR(tile->frame.width(), strip->frame().height() / 7 * 5, 1e-9);

  d.tap("news.ok");
  d.advance(1);
  EXPECT_FALSE(host->presentedViewController());
  // Measured after the dismissal has finished, so that ticks from before the timer was stopped
  // don't count as movement.
  const double stopped = strip->contentOffset().x;
  d.advance(1);
  EXPECT_EQ(strip->contentOffset().x, stopped);  // the timer ended with the screen
}

}  // namespace
}  // namespace mirvok
