/*
 * Covers the brush from stamp spacing to the rendered photo. Most tests compare single pixels of
 * the two pictures, which works because one pixel is one point. The tests that build a KivEditor
 * load the bundle first; the others need just a view that has been laid out.
 */
#include "editor/photo/DrawingView.h"

#include <gtest/gtest.h>

#include "Model/testdata/StoreFixture.h"
#include "platform/graphics/TestImages.h"
#include "platform/uikit/Touch.h"
#include "render/photo/ImageUtilities.h"
#include "render/photo/KivEditor.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

// Channels come as red, green, blue and alpha, so index 0 reads a grey mask's brightness and index
// 3 the overlay's opacity.
std::array<float, 4> pixel(const std::shared_ptr<const ui::Image>& image, size_t x, size_t y) {
  return cg::test::pixelAt(*cgImage(*image), x, y);
}

std::shared_ptr<DrawingView> laidOut(double width = 40, double height = 30) {
  auto view = DrawingView::make(cg::Rect(0, 0, width, height));
  // Layout creates the black mask, so the tests start with one although the view has no superview.
  view->layoutIfNeeded();
  return view;
}

TEST(DrawingView, StampSpacingFollowsTheBrushSize) {
  // Spacing is a twentieth of the brush. Brush 75 gives 3.75, more than the move of 3.7, so one
  // stamp; brush 20 gives 1, so ten steps and 11 stamps; brush 100 gives 5, so two steps and 3
  // stamps.
  struct Case {
    const char* name;
    double brush;
    cg::Point to;
    size_t stamps;
  } cases[] = {{"shorter than a spacing", 75, {3.7, 0}, 1},
               {"small brush", 20, {10, 0}, 11},
               {"large brush", 100, {0, 10}, 3},
               {"no move", 75, {0, 0}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto centres = DrawingView::stampCentres({0, 0}, c.to, c.brush);
    ASSERT_EQ(centres.size(), c.stamps);
    EXPECT_EQ(centres.front(), (cg::Point{0, 0}));  // a short move stamps at the previous point
    if (c.stamps > 1) {
      EXPECT_EQ(centres.back(), c.to);
    }
  }
}

TEST(DrawingView, ABlackMaskRightAfterLayoutAndNoOverlayBeforeAStroke) {
  auto view = laidOut();
  ASSERT_TRUE(view->maskImage());
  EXPECT_EQ(view->maskImage()->size(), (cg::Size{40, 30}));
  EXPECT_EQ(pixel(view->maskImage(), 20, 15), (std::array<float, 4>{0, 0, 0, 1}));
  EXPECT_FALSE(view->visibleMaskImage());
  // With empty bounds neither layout nor a stroke may create a picture.
  auto empty = DrawingView::make({});
  empty->layoutIfNeeded();
  EXPECT_FALSE(empty->maskImage());
  empty->drawLine({0, 0}, {5, 5});  // skipped on empty bounds
  EXPECT_FALSE(empty->visibleMaskImage());
}

TEST(DrawingView, PaintingBrightensTheMaskAndErasingAnUnpaintedAreaChangesNothing) {
  auto erased = laidOut();
  erased->brushEnable = false;
  erased->drawLine({10, 15}, {30, 15});
  // Black painted over black leaves the mask as it was.
  EXPECT_EQ(pixel(erased->maskImage(), 20, 15), (std::array<float, 4>{0, 0, 0, 1}));
  // An erasing stroke also creates the overlay, but fully transparent.
  ASSERT_TRUE(erased->visibleMaskImage());
  EXPECT_EQ(pixel(erased->visibleMaskImage(), 20, 15)[3], 0);

  auto painted = laidOut();
  painted->drawLine({10, 15}, {30, 15});
  const auto once = pixel(painted->maskImage(), 20, 15)[0];
  EXPECT_GT(once, 0.1f);
  EXPECT_GT(pixel(painted->visibleMaskImage(), 20, 15)[3], 0);
  // Row 0 is 15 points from the stroke's line, inside the brush radius of 37.5, so it gets paint,
  // only less.
  EXPECT_EQ(pixel(painted->maskImage(), 20, 0)[0] < once, true);  // softer away from the stroke
  painted->drawLine({10, 15}, {30, 15});
  EXPECT_GT(pixel(painted->maskImage(), 20, 15)[0], once);  // strokes build up
  // Same path as the two strokes before, so the erasing stamps fall on painted pixels.
  painted->brushEnable = false;
  painted->drawLine({10, 15}, {30, 15});
  EXPECT_LT(pixel(painted->maskImage(), 20, 15)[0], once);
}

TEST(DrawingView, NoPaintWithoutATouchBegan) {
  auto view = laidOut();
  auto touch = std::make_shared<ui::Touch>();
  // A move with no touch begun: lastPoint is still empty, so touchesMoved must return without
  // drawing.
  touch->update({ui::Touch::Phase::moved, {20, 15}, {10, 15}, 1, 0});
  view->touchesMoved({touch}, {});
  EXPECT_FALSE(view->visibleMaskImage());
  touch->update({ui::Touch::Phase::began, {10, 15}, {10, 15}, 1, 0});
  view->touchesBegan({touch}, {});
  touch->update({ui::Touch::Phase::moved, {30, 15}, {10, 15}, 1, 0});
  view->touchesMoved({touch}, {});
  ASSERT_TRUE(view->visibleMaskImage());
  // Each move leaves its end as the start of the next segment.
  EXPECT_EQ(view->lastPoint, (cg::Point{30, 15}));
}

TEST(DrawingView, APaintedMaskReachesTheRender) {
  test::loadBundleOnce();
  auto render = [](bool paintLeftHalf) {
    // The view below has the picture's size, so mask and photo coordinates agree.
    auto editor = KivEditor::make(test::picture(64, 48), {64, 48});
    editor->adjustments->motionRadius = 40;
    auto view = laidOut(64, 48);
    if (paintLeftHalf) {
      view->brushSize = 100;
      // One stamp adds at most 0.2 of white, so strokes are repeated to get a bright mask. Each
      // has 5 stamps, 30 in all, with centres from x = 0 to 20.
      for (int i = 0; i < 6; ++i) view->drawLine({0, 24}, {20, 24});
    }
    // Both renders get a drawing view; they differ only in whether its mask was painted.
    editor->adjustments->drawingView = view;
    return cgImage(*editor->renderPreviewImage(true));
  };
  auto unmasked = render(false);
  auto masked = render(true);
  ASSERT_TRUE(unmasked && masked);
  // Black everywhere keeps the blur off; the painted half blurs.
  EXPECT_NE(cg::test::pixelAt(*unmasked, 10, 24), cg::test::pixelAt(*masked, 10, 24));
}

TEST(DrawingView, ASavedMaskBecomesTheEditsDrawingView) {
  test::loadBundleOnce();
  auto editor = KivEditor::make(test::picture(64, 48), {64, 48});
  // The image view holds no picture, so there is no displayed rectangle and the frame falls back
  // to its bounds, as checked below.
  auto image = ui::ImageView::make(cg::Rect(0, 0, 100, 80));
  EXPECT_FALSE(setupDrawingView(*editor, *image));  // nothing saved
  editor->tempMaskImage = test::picture(10, 10);
  editor->tempVisMaskImage = test::picture(10, 10);
  editor->tempMaskInvert = true;
  auto view = setupDrawingView(*editor, *image);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->tag(), 1333);
  EXPECT_FLOAT_EQ(float(view->alpha()), 0.8f);
  EXPECT_EQ(view->frame(), image->bounds());
  EXPECT_TRUE(view->inverted());
  EXPECT_EQ(editor->adjustments->drawingView, view);
  // The saved pictures have passed to the view, so the edit no longer holds them.
  EXPECT_FALSE(editor->tempMaskImage);
  EXPECT_FALSE(editor->tempVisMaskImage);
  // Adding the view to the screen is left to the caller.
  EXPECT_FALSE(view->superview());
}

}  // namespace
}  // namespace mirvok
