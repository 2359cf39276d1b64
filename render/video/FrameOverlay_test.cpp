/*
 * Pins down the overlay catalogue that the effects look their rows up in. The tests cover the
 * lookup by category and id, the uniqueness of that pair over the 25 rows, and the clip settings.
 * A change to the table that moves an id or adds a clip has to be matched here.
 */
#include "render/video/FrameOverlay.h"

#include <gtest/gtest.h>

#include <set>

namespace mirvok {
namespace {

using C = FrameOverlayCategory;

// An id means something only within its category: 7 is a different row in frames, distortion and
// display.
TEST(FrameOverlay, LookUpByCategoryAndId) {
  struct {
    C category;
    std::int64_t id;
    const char* name;  // nullptr: no row
    FrameOverlayKind kind;
  } const cases[] = {
      {C::archive, 3, nullptr, {}},
      {C::frames, 0, "NONE", FrameOverlayKind::video},
      {C::frames, 7, "Broadcast", FrameOverlayKind::srctcBurnin},
      {C::distortion, 7, "Jitter II", FrameOverlayKind::handheldUnstabilized},
      {C::display, 7, "FRINGE", FrameOverlayKind::oldCamcorder},
      {C::frames, 11, "Rounded II", FrameOverlayKind::roundedFrame},
      {C::distortion, 8, "Interlace II", FrameOverlayKind::interlaceVertical},
      {C::frames, 2, nullptr, {}},
  };
  for (const auto& c : cases) {
    const auto row = FrameOverlay::find(c.category, c.id);
    SCOPED_TRACE(c.id);
    // A null name expects a miss; `continue` keeps the null from reaching the string comparison.
    if (!c.name) {
      EXPECT_FALSE(row);
      continue;
    }
    ASSERT_TRUE(row);
    EXPECT_EQ(row->displayName, c.name);
    EXPECT_EQ(row->kind, c.kind);
    EXPECT_EQ(row->category, c.category);
  }
  EXPECT_TRUE(FrameOverlay::find(C::frames, 11)->roundedFrameFillWhite);
  EXPECT_FALSE(FrameOverlay::find(C::frames, 8)->roundedFrameFillWhite);
}

TEST(FrameOverlay, TwentyFiveRowsWithUniqueIdsPerCategory) {
  const auto& rows = FrameOverlay::catalogue();
  EXPECT_EQ(rows.size(), 25u);
  std::set<std::pair<C, std::int64_t>> seen;
  // `second` is false when the pair was already seen, and the message then names the later row.
  for (const auto& r : rows) EXPECT_TRUE(seen.insert({r.category, r.id}).second) << r.displayName;
}

TEST(FrameOverlay, OnlyNoiseTwoHasAClip) {
  for (const auto& r : FrameOverlay::catalogue()) {
    SCOPED_TRACE(r.displayName);
    if (r.category == C::archive && r.id == 6) {
      ASSERT_TRUE(r.bundleURL());
      // Only the tail is compared, as the bundle's location depends on the machine.
      EXPECT_TRUE(r.bundleURL()->ends_with("Frames/mirvok-8mm-noise.m4v"));
      EXPECT_EQ(r.blendMode, FrameOverlayBlendMode::screen);
      EXPECT_TRUE(r.loopVariation);
      EXPECT_FLOAT_EQ(r.screenBlackPoint[1], 13.0f / 255);
    } else {
      EXPECT_FALSE(r.bundleURL());
      // Rows without a clip still carry an extension, so it doesn't tell whether a clip exists.
      EXPECT_EQ(r.bundleResourceExtension, "mp4");
    }
  }
}

}  // namespace
}  // namespace mirvok
