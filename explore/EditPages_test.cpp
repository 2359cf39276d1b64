/*
 * Checks the rules behind the explore pages: card order, credits, layout numbers, similar edits,
 * portrait crops, opaque renders and clip playback maths. The tests build edits in memory with
 * edit(), or pass plain numbers and rectangles, and compare the results with values worked out by
 * hand. Lists of edits go through ids(), so an order is checked as one string. The tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include "catalog/testdata/CatalogFixture.h"
#include "explore/EditCardSort.h"
#include "explore/EditClipPlayer.h"
#include "explore/EditClipPlayerLayer.h"
#include "explore/EditPageRules.h"
#include "explore/SimilarEdits.h"
#include "platform/graphics/ColorSpace.h"

namespace mirvok {
namespace {

// A missing save count stays missing instead of becoming 0, which lets the sort test tell the two
// inputs apart. The creation date is touched only when one is passed.
CatalogEdit edit(const std::string& id, std::optional<int64_t> saves = std::nullopt,
                 std::optional<double> created = std::nullopt) {
  auto e = testing::catalogEdit(id);
  e.saveCount = saves;
  if (created) e.createdAt = fnd::Date(*created);
  return e;
}

// Joins the ids without a separator, so one-letter ids keep the expected orders easy to read.
std::string ids(const std::vector<CatalogEdit>& edits) {
  std::string out;
  for (const auto& e : edits) out += e.id;
  return out;
}

TEST(CardSort, OrdersAreStableAndFeaturedKeepsTheGivenOrder) {
  // "a" and "d" tie on both count and date, so a sort that is not stable could swap them. "b", "e"
  // and "f" have no count, while "c" has an explicit 0.
  const std::vector<CatalogEdit> given{edit("a", 5, 10), edit("b", std::nullopt, 30),
                                       edit("c", 0, 20),  edit("d", 5, 10),
                                       edit("e"),          edit("f", std::nullopt, 40)};
  struct Case {
    EditCardSort sort;
    std::string order;
  } cases[] = {
      {EditCardSort::featured, "abcdef"},
      // Counts first (none counts as 0), then the newest, then the given order.
      {EditCardSort::mostSaved, "adfbce"},
      // Newest first; no creation date sorts last, in the given order.
      {EditCardSort::latest, "fbcade"},
  };
  for (const auto& c : cases) EXPECT_EQ(ids(sortedCards(given, c.sort)), c.order) << rawValue(c.sort);
  for (auto s : kEditCardSorts) {
    EXPECT_TRUE(sortedCards({}, s).empty());
    EXPECT_EQ(ids(sortedCards({edit("x")}, s)), "x");
    // The raw value must lead back to the same sort, or a sort kept as text would not be found
    // again.
    EXPECT_EQ(editCardSortFromRaw(rawValue(s)), s);
  }
  EXPECT_EQ(menuTitle(EditCardSort::featured, false), "FEATURED");
  // The flag changes the title of the featured sort from FEATURED to ALPHABETICAL.
  EXPECT_EQ(menuTitle(EditCardSort::featured, true), "ALPHABETICAL");
  EXPECT_EQ(menuTitle(EditCardSort::mostSaved, true), "MOST POPULAR");
  EXPECT_EQ(menuTitle(EditCardSort::latest, false), "NEWEST");
  EXPECT_EQ(rawValue(EditCardSort::latest), "latest");
  // "newest" is the menu's wording; the raw value of that sort is "latest", and other text gives
  // no sort.
  EXPECT_FALSE(editCardSortFromRaw("newest"));
}

TEST(PageCredits, CreatorsAreTrimmedOnceEachAndAnEmptyOneIsTheApp) {
  auto a = edit("a"), b = edit("b"), c = edit("c"), d = edit("d");
  a.creator = "@lena.k";
  // Differs from the first creator in case, in the missing "@" and by a trailing space, yet counts
  // as the same one. The spelling met first is kept.
  b.creator = "LENA.K ";
  c.creator = " \n";
  d.creator = "Ödön@";
  const auto creators = pageCreators({a, b, c});
  // Stops the test here if the size is wrong, because the next lines index both entries.
  ASSERT_EQ(creators.size(), 2u);
  EXPECT_EQ(creators[0].name, "lena.k");
  EXPECT_EQ(creators[1].name, "Mirvok");
  EXPECT_EQ(creatorsText(creators), "LENA.K & MIRVOK");
  // Three names are joined by a comma and then "&". The "@" is also cut from the end of a name,
  // and the capitals cover letters outside ASCII.
  EXPECT_EQ(creatorsText(pageCreators({a, c, d})), "LENA.K, MIRVOK & ÖDÖN");
  EXPECT_EQ(creatorName(edit("none")), "Mirvok");
  EXPECT_EQ(creatorsText({}), "");
  EXPECT_EQ(editCountText(0), "0 EDITS");
  EXPECT_EQ(editCountText(1), "1 EDIT");
  EXPECT_EQ(editCountText(12), "12 EDITS");
}

TEST(PageLayout, WideFromSixHundredPointsAndThePreviewAtLeastFourByFive) {
  // The second argument is the value for wide pages and the third the one for narrow pages. The
  // switch is at exactly 600, so 599.5 still gives 14.
  EXPECT_EQ(pageValue(0, 34, 14), 14);
  EXPECT_EQ(pageValue(599.5, 34, 14), 14);
  EXPECT_EQ(pageValue(600, 34, 14), 34);
  // 3 / 4 = 0.75 is narrower than 4:5 and is raised to 0.8. A missing or empty size gives 0.8 too,
  // while 16:9 passes unchanged.
  EXPECT_DOUBLE_EQ(detailPreviewAspect(cg::Size{3, 4}), 0.8);
  EXPECT_DOUBLE_EQ(detailPreviewAspect(std::nullopt), 0.8);
  EXPECT_DOUBLE_EQ(detailPreviewAspect(cg::Size{0, 4}), 0.8);
  EXPECT_DOUBLE_EQ(detailPreviewAspect(cg::Size{16, 9}), 16.0 / 9);
  EXPECT_DOUBLE_EQ(splitFraction(390, 390), 1);
  // Positions outside the width are held at the edges: -20 gives 0 and 500 of 390 gives 1.
  EXPECT_DOUBLE_EQ(splitFraction(-20, 390), 0);
  EXPECT_DOUBLE_EQ(splitFraction(500, 390), 1);
  EXPECT_DOUBLE_EQ(splitFraction(39, 390), 0.1);
  EXPECT_DOUBLE_EQ(splitFraction(0.5, 1), 0.5);  // no width yet: the raw position
}

TEST(SimilarEdits, SharedStylesCountTwiceTonesOnceThenSaves) {
  auto shown = edit("shown");
  // The repeated "film" must not earn extra points: "styles" shares two styles and scores 2 × 2 =
  // 4.
  shown.style = {"film", "print", "film"};
  shown.tones = {"warm", "soft", "dark"};
  auto tone = edit("tone", 1200);
  tone.tones = {"warm"};
  auto none = edit("none", 9000);
  none.style = {"mono"};
  auto styles = edit("styles");
  styles.style = {"film", "print"};
  auto tones = edit("tones");
  // Three shared tones score 3. Were the second "dark" counted as well, this edit would tie with
  // "styles" at 4.
  tones.tones = {"warm", "soft", "dark", "dark"};
  auto toneless = edit("toneless");  // the same score as "tone", no saves
  toneless.tones = {"soft"};
  // A copy with the same id, which must be left out although it shares everything with the shown
  // edit.
  auto self = shown;
  const auto out = similarEdits(shown, {toneless, none, self, tones, tone, styles});
  // Reads as styles (4), tones (3), tone (1, with 1200 saves), toneless (1, no saves). "none"
  // shares nothing and is dropped despite its 9000 saves.
  EXPECT_EQ(ids(out), "stylestonestonetoneless");

  std::vector<CatalogEdit> many;
  // Eleven equally good matches, so that the limit has something to cut.
  for (int i = 0; i < 11; ++i) {
    auto e = edit("e" + std::to_string(i));
    e.tones = {"warm"};
    many.push_back(e);
  }
  EXPECT_EQ(similarEdits(shown, many).size(), kSimilarEditsLimit);
  EXPECT_TRUE(similarEdits(shown, {}).empty());
}

TEST(ComparisonImages, PortraitSourcesAreCutToFourByFive) {
  // The width stays: 1000 / 0.8 = 1250 high, and the 250 points left over are split evenly, 125
  // above and 125 below.
  EXPECT_EQ(portraitComparisonRect(cg::Rect(0, 0, 1000, 1500)), cg::Rect(0, 125, 1000, 1250));
  EXPECT_EQ(portraitComparisonRect(cg::Rect(10, 20, 1000, 1250)), cg::Rect(10, 20, 1000, 1250));
  // An empty rect comes back as it is, and so does a landscape one.
  EXPECT_EQ(portraitComparisonRect(cg::Rect(0, 0, 0, 500)), cg::Rect(0, 0, 0, 500));
  EXPECT_EQ(portraitComparisonRect(cg::Rect(0, 0, 1920, 1080)), cg::Rect(0, 0, 1920, 1080));
  // 99 / 0.8 = 123.75 → 124, centred on 75: 13 … 137.
  EXPECT_EQ(portraitComparisonRect(cg::Rect(0, 0, 99, 150)), cg::Rect(0, 13, 99, 124));
}

TEST(ComparisonImages, OpaqueRendersNeedAFiniteRect) {
  // A constant colour has no bounds of its own, so without a rect there is no size to render.
  EXPECT_FALSE(renderOpaqueImage(ci::Image::constantColor(ci::Color::white()), std::nullopt));
  EXPECT_FALSE(renderOpaqueImage(ci::Image::empty(), std::nullopt));
  // Sixteen fully transparent pixels, 4 bytes each, which makes 16 bytes per row.
  const auto clearPixels = ci::Image::fromBitmapData(std::vector<uint8_t>(4 * 4 * 4, 0), 16,
                                                     {4, 4}, ci::Format::RGBA8,
                                                     cg::ColorSpace::sRGB());
  EXPECT_FALSE(renderOpaqueImage(clearPixels, cg::Rect(0, 0, 0, 3)));
  const auto image = renderOpaqueImage(clearPixels, cg::Rect(1, 1, 2, 3));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 2);
  EXPECT_EQ(image->pixelHeight(), 3);
  const auto& px = image->pixels();
  // Guards the reads of the first pixel below.
  ASSERT_GE(px.size(), 4u);
  EXPECT_EQ(px[3], 255);  // over black, never see-through
  EXPECT_EQ(px[0], 0);
}

TEST(ClipRules, TheRangeStaysInsideTheClip) {
  struct Case {
    double start, end, duration;
    EditClipRange range;
  } cases[] = {
      {-2, 0, 10, {0, 10, false}},
      {2, 0, 10, {2, 10, false}},
      {2, 2, 10, {2, 10, false}},
      {2, 5, 10, {2, 5, true}},
      {2, 50, 10, {2, 10, true}},
      {12, 0, 10, {0, 10, false}},   // a start past the end plays from the start
      {10, 20, 10, {0, 10, true}},
      {1, 4, NAN, {1, 4, true}},     // no duration: the requested end
      {1, 0, NAN, {1, 1, false}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(editClipRange(c.start, c.end, c.duration), c.range) << c.start << " " << c.end;
}

TEST(ClipRules, RenderSizeAndCrops) {
  // Twice the 390 points gives 780 pixels, a scale of 780 / 1080, and 1920 scaled alike is 1386.7,
  // rounded to 1387.
  EXPECT_EQ(editClipRenderTarget({1080, 1920}, 390), (cg::Size{780, 1387}));
  // A source smaller than the target is not enlarged.
  EXPECT_EQ(editClipRenderTarget({300, 200}, 390), (cg::Size{300, 200}));
  EXPECT_EQ(editClipRenderTarget({4000, 3000}, 100), (cg::Size{1600, 1200}));  // at least 0.4

  const auto crop = defaultClipCrop({1080, 1920});
  ASSERT_TRUE(crop);
  EXPECT_EQ(crop->sourceSize, (cg::Size{1080, 1920}));
  EXPECT_EQ(crop->state.cropBoxFrame, cg::Rect(0, 0, 1080, 1350));
  EXPECT_EQ(crop->state.scrollViewBounds, cg::Rect(0, 0, 1080, 1350));
  EXPECT_EQ(crop->state.imageViewBoundsSize, (cg::Size{1080, 1920}));
  // The crop is 1080 / 0.8 = 1350 high, and centring it leaves (1920 - 1350) / 2 = 285 above.
  EXPECT_EQ(crop->state.scrollViewContentOffset, (cg::Point{0, 285}));
  EXPECT_TRUE(crop->state.isUsable());
  // No default crop is made for a clip that is already 4:5, is landscape or has an empty side.
  EXPECT_FALSE(defaultClipCrop({1080, 1350}));
  EXPECT_FALSE(defaultClipCrop({1920, 1080}));
  EXPECT_FALSE(defaultClipCrop({0, 100}));

  CropperState tall;
  tall.cropBoxFrame = cg::Rect(10, 100, 400, 900);
  // 400 / 0.8 = 500 high around the old centre: 100 + 450 - 250 = 300.
  EXPECT_EQ(portraitLimitedCrop(tall).cropBoxFrame, cg::Rect(10, 300, 400, 500));
  CropperState wide;
  wide.cropBoxFrame = cg::Rect(0, 0, 900, 400);
  wide.angle = 0.5;
  EXPECT_EQ(portraitLimitedCrop(wide).cropBoxFrame, wide.cropBoxFrame);
  EXPECT_EQ(portraitLimitedCrop(wide).angle, 0.5);
}

TEST(ClipControls, ProgressAndScrubbing) {
  EXPECT_DOUBLE_EQ(EditClipPlayerControls::progress(3, 2, 2), 0);  // an empty range
  // One second into a range of four. Times outside the range are held at 0 and 1.
  EXPECT_DOUBLE_EQ(EditClipPlayerControls::progress(3, 2, 6), 0.25);
  EXPECT_DOUBLE_EQ(EditClipPlayerControls::progress(9, 2, 6), 1);
  EXPECT_DOUBLE_EQ(EditClipPlayerControls::progress(0, 2, 6), 0);
  // Halfway across the track is 2 + 0.5 × 4 = 4; positions off the track stop at the range's ends.
  EXPECT_DOUBLE_EQ(EditClipPlayerControls::scrubTime(50, 100, 2, 6), 4);
  EXPECT_DOUBLE_EQ(EditClipPlayerControls::scrubTime(-5, 100, 2, 6), 2);
  EXPECT_DOUBLE_EQ(EditClipPlayerControls::scrubTime(500, 100, 2, 6), 6);
  EXPECT_DOUBLE_EQ(EditClipPlayerControls::scrubTime(50, 100, 2, 2), 2);
  // With a width of 0 the position itself serves as the fraction, 0.5 × 10 = 5, so nothing is
  // divided by zero.
  EXPECT_DOUBLE_EQ(EditClipPlayerControls::scrubTime(0.5, 0, 0, 10), 5);
}

}  // namespace
}  // namespace mirvok
