/*
 * Drives a cropper screen through simulated taps, drags, pinches, wheel notches and a test clock,
 * then checks the geometry and controls it reports. Most tests build a Screen, which joins a
 * recording Host, the controller and a Driver in a laid-out window. Input comes through the driver
 * or by calling the controller directly, and results are read from the controller's accessors and
 * the Host's records. Since animations and the stasis delay run on the driver's clock, a test has
 * to advance it before checking a geometry that settles later. Captured states are fed into new
 * screens to check reopening, and malformed or extreme ones to check what is dropped and what is
 * kept.
 */
#include "editor/cropper/CropperViewController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/uikit/Driver.h"
#include "platform/uikit/Host.h"
#include "platform/uikit/Renderer.h"
#include "platform/uikit/Window.h"

namespace mirvok {
namespace {

// Fills all four bytes of each pixel with 200, so pictures differ only in their dimensions. A zero
// side gives an empty buffer, which the bad-input test uses.
std::shared_ptr<const ui::Image> picture(int64_t w, int64_t h) {
  return ui::Image::make(w, h, std::vector<uint8_t>(size_t(w * h * 4), 200));
}

// Records what the screen reports and does nothing in return, so a test can go on using the screen
// after Done or Cancel.
class Host : public CropperViewControllerDelegate {
 public:
  void cropperViewControllerDidConfirm(CropperViewController&,
                                       const std::optional<CropperState>& state) override {
    // The optional is stored as it came, so a test can tell a missing state from a delivered one.
    confirmed.push_back(state);
  }
  void cropperViewControllerDidCancel(CropperViewController&) override { ++cancelled; }
  std::vector<std::optional<CropperState>> confirmed;
  int cancelled = 0;
};

// Compares origin and size component by component, because fitted boxes come from divisions such
// as 1400 / 3 and rarely match bit for bit.
void expectRect(const cg::Rect& actual, const cg::Rect& expected, double tolerance = 1e-6) {
  EXPECT_NEAR(actual.minX(), expected.minX(), tolerance);
  EXPECT_NEAR(actual.minY(), expected.minY(), tolerance);
  EXPECT_NEAR(actual.width(), expected.width(), tolerance);
  EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

// The screen alone in a phone window (390 × 844, safe area 47 / 34), laid out.
struct Screen {
  // Members are initialised in declaration order, so vc exists before driver is built from it.
  // Moving vc below driver would hand the driver an unset pointer.
  explicit Screen(std::shared_ptr<const ui::Image> image,
                  std::optional<CropperState> state = std::nullopt)
      : vc(CropperViewController::make(std::move(image), std::move(state))), driver(vc) {
    // The controller holds its delegate weakly, so the host member is what keeps the Host alive
    // for the length of the test.
    vc->delegate = host;
    // Runs the first layout; the boxes the tests read right after construction depend on it.
    driver.runUntilIdle();
  }
  std::shared_ptr<Host> host = std::make_shared<Host>();
  std::shared_ptr<CropperViewController> vc;
  ui::Driver driver;
};

class CropperScreenTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the tests share the loaded resources.
  static void SetUpTestSuite() { ui::Host::loadBundleResources(); }
};

// With the ruler showing, the crop region is (20, 111, 350, 535).
TEST_F(CropperScreenTest, DefaultBoxes) {
  // The picture is scaled to fit the 350 × 535 region and centred on (195, 378.5), with no side
  // under 20 points. The square scales by 0.35 to 350 × 350, so its top is 378.5 - 175 = 203.5.
  // The 10 × 4000 picture scales by 535 / 4000 to a width of 1.3375, which is raised to 20, giving
  // a left edge of 195 - 10 = 185.
  const struct {
    const char* name;
    int64_t w, h;
    cg::Rect box;
  } cases[] = {
      {"square", 1000, 1000, {20, 203.5, 350, 350}},
      {"very narrow", 10, 4000, {185, 111, 20, 535}},
      {"very wide", 4000, 10, {20, 368.5, 350, 20}},
      {"portrait 3:4", 300, 400, {20, 378.5 - 700 / 3.0, 350, 1400 / 3.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s(picture(c.w, c.h));
    expectRect(s.vc->maxCropRegion(), {20, 111, 350, 535});
    expectRect(s.vc->currentCropBoxFrame(), c.box);
    EXPECT_TRUE(s.vc->isAtDefaultState());
    EXPECT_TRUE(s.vc->toolbar()->resetButton()->isHidden());
    EXPECT_TRUE(s.vc->toolbar()->doneButton()->isEnabled());
    EXPECT_FALSE(s.vc->aspectRatioLocked());
  }
  // At zoom 1 this picture is 10 × 535 / 4000 = 1.3375 points wide, so covering the 20-point box
  // takes a zoom of about 14.95.
  Screen narrow(picture(10, 4000));
  // The picture is zoomed until it fills the 20-point box.
  EXPECT_NEAR(narrow.vc->scrollView()->zoomScale(), 20 / (10 * 535 / 4000.0), 1e-9);
}

TEST_F(CropperScreenTest, FitsAndZoomLimits) {
  Screen s(picture(1000, 1000));
  auto& vc = *s.vc;
  // Half the default side, so the fit factor is min(350 / 175, 535 / 175) = 2, and the box and the
  // zoom both double.
  vc.setCurrentCropBoxFrame({20, 203.5, 175, 175});
  vc.fitScrollViewToCropBox(false, cg::Rect::zero(), 1, false);
  expectRect(vc.currentCropBoxFrame(), {20, 203.5, 350, 350});
  EXPECT_NEAR(vc.scrollView()->zoomScale(), 2, 1e-9);
  EXPECT_TRUE(vc.manualZoomed());
  // Past the maximum the zoom stops at 20.
  vc.fitScrollViewToCropBox(false, cg::Rect::zero(), 50, false);
  // The box already fills the region's width, so its own factor is 1 and the request is 2 × 50 =
  // 100, which is held to 20.
  EXPECT_EQ(vc.scrollView()->zoomScale(), 20);
  EXPECT_EQ(vc.scrollView()->maximumZoomScale(), 20);
  // A target of another size is fitted instead of the box.
  vc.fitScrollViewToCropBox(false, {100, 300, 100, 50}, 1, false);
  // The 100 × 50 target grows by min(350 / 100, 535 / 50) = 3.5 to 350 × 175, and centring puts
  // its top at 378.5 - 87.5 = 291.
  expectRect(vc.currentCropBoxFrame(), {20, 378.5 - 87.5, 350, 175});
  // A box of no width becomes the default box.
  vc.setCurrentCropBoxFrame({50, 300, 0, 100});
  expectRect(vc.currentCropBoxFrame(), {20, 203.5, 350, 350});
  // The box is cut to the region, not shifted into it: x runs from -10 to 90, the part left of 20
  // is lost, and a width of 70 remains.
  vc.setCurrentCropBoxFrame({-10, 300, 100, 100});
  expectRect(vc.currentCropBoxFrame(), {20, 300, 70, 100});
}

TEST_F(CropperScreenTest, QuarterTurns) {
  Screen s(picture(400, 300));
  auto& vc = *s.vc;
  const cg::Rect wide = vc.currentCropBoxFrame();
  EXPECT_GT(wide.width(), wide.height());
  s.driver.tap("cropper.rotate");
  // One second outlasts the 0.25 s animation, so the box read next is the settled one.
  s.driver.advance(1);
  const cg::Rect tall = vc.currentCropBoxFrame();
  // The 400 × 300 picture starts in a 350 × 262.5 box. Turned, it grows by min(350 / 262.5, 535 /
  // 350) = 4/3 to 350 × 466.67, so the proportion goes from 4:3 to 3:4.
  EXPECT_NEAR(tall.width() / tall.height(), wide.height() / wide.width(), 1e-9);
  EXPECT_NEAR(tall.midX(), vc.defaultCropBoxCenter().x, 1e-9);
  EXPECT_NEAR(vc.rotationAngle(), M_PI / 2, 1e-12);
  EXPECT_FALSE(vc.isAtDefaultState());
  EXPECT_FALSE(vc.toolbar()->resetButton()->isHidden());
  EXPECT_TRUE(vc.topBar()->isUserInteractionEnabled());
  s.driver.tap("cropper.rotate");
  s.driver.advance(1);
  // A half turn is reported 0.001 radians short of pi, so code that compares combined angles has
  // to expect this value and not pi itself.
  EXPECT_NEAR(vc.combinedAngle(), M_PI - 0.001, 1e-12);
  // The comma keeps the tap and the wait together in the loop body, so each turn finishes before
  // the next begins.
  for (int i = 0; i < 2; ++i) s.driver.tap("cropper.rotate"), s.driver.advance(1);
  // Four turns read as 2π, not 0, yet the fifth reads π/2 and not 5π/2. The angle therefore
  // reaches a full turn before it starts over.
  EXPECT_NEAR(vc.rotationAngle(), 2 * M_PI, 1e-12);
  s.driver.tap("cropper.rotate");
  s.driver.advance(1);
  EXPECT_NEAR(vc.rotationAngle(), M_PI / 2, 1e-12);
  // The picker turned its list with the box.
  EXPECT_EQ(vc.aspectRatioPicker()->aspectRatios[3], AspectRatio::ratio(9, 16));
}

TEST_F(CropperScreenTest, StraightenAndFlip) {
  Screen s(picture(400, 300));
  auto& vc = *s.vc;
  // Half a degree is stored in straightenAngle but leaves the scroll view unturned, so the stored
  // angle and the visible transform can differ near zero.
  vc.applyStraighten(0.5 * M_PI / 180);
  EXPECT_TRUE(vc.scrollView()->transform().isIdentity());
  EXPECT_DOUBLE_EQ(vc.straightenAngle(), 0.5 * M_PI / 180);
  vc.applyStraighten(10 * M_PI / 180);
  EXPECT_NEAR(vc.combinedAngle(), 10 * M_PI / 180, 1e-12);
  // The picture still covers the box: the bounds are the box turned by the angle.
  const cg::Size turned = rotatedSize(vc.currentCropBoxFrame().size, vc.combinedAngle());
  EXPECT_NEAR(vc.scrollView()->bounds().width(), turned.width, 1e-9);
  EXPECT_GE(vc.scrollView()->zoomScale(), 1);
  vc.applyStraighten(0);

  vc.rotateQuarterTurn(true);
  s.driver.advance(1);
  vc.flip(true);
  // The mirrored picture is turned after mirroring, so a left-right flip of what is on screen at a
  // quarter turn needs an extra half turn: π/2 + π = 3π/2.
  EXPECT_NEAR(vc.combinedAngle(), 3 * M_PI / 2, 1e-12);
  EXPECT_EQ(vc.imageView()->image()->orientation(), ui::Image::Orientation::upMirrored);
  EXPECT_EQ(vc.captureState().imageOrientationRawValue, 4);
  // A second flip has to undo both the mirroring and the extra half turn, or the picture would
  // come back upside down.
  vc.flip(true);
  EXPECT_EQ(vc.imageView()->image()->orientation(), ui::Image::Orientation::up);
  EXPECT_NEAR(vc.combinedAngle(), M_PI / 2, 1e-12);
}

TEST_F(CropperScreenTest, DraggingTheBox) {
  Screen s(picture(1000, 1000));
  auto& vc = *s.vc;
  const cg::Rect box = vc.currentCropBoxFrame();  // (20, 203.5, 350, 350)
  // The bottom edge, 10 points inside, down by 60. The pan takes over once the finger has
  // moved more than 10 points, and the edge follows from there.
  s.driver.drag(cg::Point{195, box.maxY() - 10}, cg::Point{195, box.maxY() + 50}, 60);
  const cg::Rect dragged = vc.currentCropBoxFrame();
  // Compared exactly, because dragging the bottom edge of an unlocked box must leave the top and
  // the width untouched.
  EXPECT_EQ(dragged.minY(), 203.5);
  EXPECT_EQ(dragged.width(), 350);
  // The finger travels 60 points in steps of one, and roughly the first 10 are spent before the
  // pan starts, so the height ends near 350 + 50 = 400. The range allows for the step at which it
  // starts.
  EXPECT_GE(dragged.height(), 398);
  EXPECT_LE(dragged.height(), 400);
  EXPECT_TRUE(vc.hasPendingStasis());
  // The bottom controls stay off from the drag until the box has settled, so they can't change the
  // geometry while a re-fit is pending.
  EXPECT_FALSE(vc.bottomView()->isUserInteractionEnabled());
  s.driver.advance(0.6);  // stasis, then the re-fit
  // The first wait passes the 0.5 s delay and starts the re-fit; this one lets its 0.25 s
  // animation end.
  s.driver.advance(0.3);
  // The region is taller than needed: the box keeps its size and moves to the centre.
  expectRect(vc.currentCropBoxFrame(), {20, 378.5 - dragged.height() / 2, 350, dragged.height()});
  EXPECT_TRUE(vc.bottomView()->isUserInteractionEnabled());
  EXPECT_FALSE(vc.hasPendingStasis());
  EXPECT_FALSE(vc.isAtDefaultState());

  // A touch 30 points inside pans the picture instead.
  const cg::Rect before = vc.currentCropBoxFrame();
  s.driver.drag(cg::Point{before.midX(), before.minY() + 30},
                cg::Point{before.midX() + 40, before.minY() + 60});
  expectRect(vc.currentCropBoxFrame(), before);
}

TEST_F(CropperScreenTest, LockedDragKeepsTheRatio) {
  Screen s(picture(1000, 1000));
  auto& vc = *s.vc;
  vc.applyAspectRatio(AspectRatio::ratio(3, 4));
  s.driver.advance(1);
  ASSERT_TRUE(vc.aspectRatioLocked());
  // The border width shows the lock: 2 when the ratio is held, 1 in free form.
  EXPECT_EQ(vc.overlay()->cropBox()->layer().borderWidth(), 2);
  const cg::Rect box = vc.currentCropBoxFrame();
  EXPECT_NEAR(box.width() / box.height(), 0.75, 1e-9);
  // The corner moves by up to 55 across and 40 up. Followed freely, the 350 × 466.67 box would
  // become about 295 × 426.67, a ratio near 0.69, so holding 0.75 proves that the lock corrects
  // the drag.
  s.driver.drag(cg::Point{box.maxX() - 5, box.maxY() - 5},
                cg::Point{box.maxX() - 60, box.maxY() - 45});
  const cg::Rect dragged = vc.currentCropBoxFrame();
  EXPECT_LT(dragged.width(), box.width());
  EXPECT_NEAR(dragged.width() / dragged.height(), 0.75, 1e-9);
}

TEST_F(CropperScreenTest, AspectRatioChoices) {
  Screen s(picture(1600, 900));  // a wide box
  auto& vc = *s.vc;
  auto& picker = *vc.aspectRatioPicker();
  std::vector<std::string> titles;
  for (const auto& b : picker.ratioButtons()) titles.push_back(*b->currentTitle());
  // Three fixed choices come first, so index 3 is the first numeric ratio. Other tests read that
  // index to learn which way the list is turned.
  EXPECT_EQ(titles, (std::vector<std::string>{"ORIGINAL", "FREEFORM", "SQUARE", "16:9", "3:2",
                                              "4:3", "5:4"}));
  // Index 1 is FREEFORM, which matches a box that starts unlocked.
  EXPECT_TRUE(picker.ratioButtons()[1]->isSelected());

  // The ruler and the ratio strip take turns: the ruler shows first, and the aspect ratio button
  // swaps them.
  EXPECT_TRUE(vc.angleRuler()->isHidden() == false && picker.isHidden());
  s.driver.tap("cropper.aspectRatio");
  EXPECT_TRUE(vc.angleRuler()->isHidden());
  EXPECT_FALSE(picker.isHidden());
  EXPECT_TRUE(vc.topBar()->aspectRationButton()->isSelected());

  s.driver.tap("cropper.ratio.16:9");
  s.driver.advance(1);
  EXPECT_TRUE(vc.aspectRatioLocked());
  EXPECT_NEAR(vc.currentAspectRatioValue(), 16.0 / 9, 1e-12);
  EXPECT_EQ(picker.selectedBox, QCropper::Box::horizontal);
  EXPECT_TRUE(picker.horizontalButton()->isSelected());
  // The other box turns the list and the selection.
  s.driver.tap("cropper.box.vertical");
  s.driver.advance(1);
  EXPECT_EQ(picker.selectedAspectRatio, AspectRatio::ratio(9, 16));
  EXPECT_NEAR(vc.currentAspectRatioValue(), 0.5625, 1e-12);
  const cg::Rect box = vc.currentCropBoxFrame();
  // At 350 points wide a 9:16 box would need a height of 622, more than the region's 535, so the
  // height sets the size and the width comes to about 301.
  EXPECT_NEAR(box.height(), vc.maxCropRegion().height(), 1e-9);  // the tallest 9:16 box
  EXPECT_NEAR(box.midX(), vc.defaultCropBoxCenter().x, 1e-9);

  // Free form unlocks and keeps the box.
  s.driver.tap("cropper.ratio.FREEFORM");
  EXPECT_FALSE(vc.aspectRatioLocked());
  EXPECT_EQ(vc.overlay()->cropBox()->layer().borderWidth(), 1);
  expectRect(vc.currentCropBoxFrame(), box);

  // The picker's list stays turned: the picture's own proportion is read the other way.
  vc.applyAspectRatio(AspectRatio::original());
  s.driver.advance(1);
  // The 1600 × 900 picture would give 1.78 read upright; the vertical list makes it 0.5625.
  EXPECT_NEAR(vc.currentAspectRatioValue(), 900.0 / 1600, 1e-12);
  EXPECT_EQ(picker.selectedBox, QCropper::Box::vertical);
  {
    // Reaches the same reading by a quarter turn instead of the vertical button, on a screen where
    // no ratio was chosen before.
    Screen fresh(picture(1600, 900));
    fresh.vc->rotateQuarterTurn(true);
    fresh.driver.advance(1);
    fresh.vc->applyAspectRatio(AspectRatio::original());
    fresh.driver.advance(1);
    EXPECT_NEAR(fresh.vc->currentAspectRatioValue(), 900.0 / 1600, 1e-12);
    EXPECT_EQ(fresh.vc->aspectRatioPicker()->selectedBox, QCropper::Box::vertical);
  }

  // A ratio with a zero or negative part never locks.
  vc.applyAspectRatio(AspectRatio::fromDescription("3:0"));
  // Read as width over height, 3:0 has no finite value and 3:-4 is negative, so neither can shape
  // a box.
  EXPECT_FALSE(vc.aspectRatioLocked());
  vc.applyAspectRatio(AspectRatio::ratio(3, -4));
  EXPECT_FALSE(vc.aspectRatioLocked());
  s.driver.tap("cropper.aspectRatio");
  EXPECT_FALSE(vc.angleRuler()->isHidden());
  EXPECT_TRUE(picker.isHidden());
}

TEST_F(CropperScreenTest, ConfirmCancelAndDone) {
  Screen s(picture(400, 300));
  s.driver.tap("cropper.done");
  // These two checks must stay fatal and come before the copy below: the first guards the index,
  // the second the dereference of the optional.
  ASSERT_EQ(s.host->confirmed.size(), 1u);
  ASSERT_TRUE(s.host->confirmed[0]);
  const CropperState state = *s.host->confirmed[0];
  // The state carries the root view's frame, which decides later whether it may be restored.
  EXPECT_EQ(state.viewFrame, cg::Rect(0, 0, 390, 844));
  s.driver.tap("cropper.cancel");
  EXPECT_EQ(s.host->cancelled, 1);

  // Reopened on the same state: Done is off until something changes.
  Screen again(picture(400, 300), state);
  EXPECT_TRUE(again.vc->isAtInitialState());
  EXPECT_FALSE(again.vc->toolbar()->doneButton()->isEnabled());
  again.vc->rotateQuarterTurn(true);
  again.driver.advance(1);
  EXPECT_TRUE(again.vc->toolbar()->doneButton()->isEnabled());

  // No delegate: cancel does nothing and the screen stays.
  auto lone = CropperViewController::make(picture(400, 300), std::nullopt);
  // Built without the Screen helper, which would attach a Host.
  ui::Driver d(lone);
  d.runUntilIdle();
  d.tap("cropper.cancel");
  EXPECT_EQ(d.topViewController(), lone);
}

TEST_F(CropperScreenTest, EscapeClosesTheRatioStripThenCancels) {
  Screen s(picture(400, 300));
  auto& vc = *s.vc;
  s.driver.tap("cropper.aspectRatio");
  ASSERT_FALSE(vc.aspectRatioPicker()->isHidden());
  // The open strip uses up the first Escape, so the host hears nothing until the second.
  EXPECT_TRUE(s.driver.escape());
  EXPECT_TRUE(vc.aspectRatioPicker()->isHidden());
  EXPECT_FALSE(vc.angleRuler()->isHidden());
  EXPECT_EQ(s.host->cancelled, 0);
  EXPECT_TRUE(s.driver.escape());
  EXPECT_EQ(s.host->cancelled, 1);
  EXPECT_TRUE(s.host->confirmed.empty());
}

TEST_F(CropperScreenTest, RestoreAndReset) {
  // Declared outside the block so that the first screen is gone before the second opens; whatever
  // comes back must come from the state alone.
  CropperState saved;
  {
    Screen s(picture(1600, 900));
    s.vc->flip(true);
    s.vc->applyStraighten(5 * M_PI / 180);
    // This box lies wholly inside the region, so it is stored uncut and the restore has an
    // off-centre box to reproduce.
    s.vc->setCurrentCropBoxFrame({40, 300, 200, 120});
    saved = s.vc->captureState();
  }
  Screen s(picture(1600, 900), saved);
  auto& vc = *s.vc;
  EXPECT_TRUE(vc.isAtInitialState());
  EXPECT_EQ(vc.imageView()->image()->orientation(), ui::Image::Orientation::upMirrored);
  EXPECT_NEAR(vc.combinedAngle(), saved.angle, 1e-12);
  // The ruler counts in degrees while the state holds radians, so 5 here shows that the straighten
  // part was recovered and converted.
  EXPECT_NEAR(vc.angleRuler()->value(), 5, 1e-9);
  EXPECT_FALSE(vc.aspectRatioLocked());
  // A restore of a wide box lists the portrait ratios.
  EXPECT_EQ(vc.aspectRatioPicker()->aspectRatios[3], AspectRatio::ratio(9, 16));
  EXPECT_TRUE(vc.aspectRatioPicker()->ratioButtons()[1]->isSelected());
  EXPECT_FALSE(vc.toolbar()->resetButton()->isHidden());

  s.driver.tap("cropper.reset");
  s.driver.advance(1);
  EXPECT_TRUE(vc.isAtDefaultState());
  EXPECT_EQ(vc.imageView()->image()->orientation(), ui::Image::Orientation::up);
  EXPECT_EQ(vc.overlay()->cropBoxAlpha(), 1);
  EXPECT_TRUE(vc.bottomView()->isUserInteractionEnabled());
  EXPECT_TRUE(vc.toolbar()->resetButton()->isHidden());
  // Reset turns the list back to the landscape ratios that suit the wide picture.
  EXPECT_EQ(vc.aspectRatioPicker()->aspectRatios[3], AspectRatio::ratio(16, 9));

  // A state of another frame is never applied.
  CropperState landscape = saved;
  // The frame is the same phone turned sideways. Both the plain and the animated restore have to
  // refuse it.
  landscape.viewFrame = {0, 0, 844, 390};
  vc.restoreState(landscape, false);
  EXPECT_TRUE(vc.isAtDefaultState());
  vc.restoreState(landscape, true);
  EXPECT_TRUE(vc.isAtDefaultState());
  // Given at opening, the mismatched state is passed over too. The screen starts from the default
  // geometry with Done on, unlike a reopening whose state was applied.
  Screen other(picture(1600, 900), landscape);
  EXPECT_TRUE(other.vc->isAtDefaultState());
  EXPECT_TRUE(other.vc->toolbar()->doneButton()->isEnabled());
}

TEST_F(CropperScreenTest, PinchRefitsThenSettles) {
  Screen s(picture(1000, 1000));
  auto& vc = *s.vc;
  // A box smaller than the region gives the re-fit after the pinch something to do: it grows by
  // 350 / 200 = 1.75.
  vc.setCurrentCropBoxFrame({20, 203.5, 200, 200});
  s.driver.pinch("cropper.picture", 1.5);
  EXPECT_GT(vc.scrollView()->zoomScale(), 1.4);
  s.driver.advance(0.3);  // the re-fit grows the box back to the region
  expectRect(vc.currentCropBoxFrame(), {20, 203.5, 350, 350});
  EXPECT_TRUE(vc.hasPendingStasis());
  EXPECT_FALSE(vc.topBar()->isUserInteractionEnabled());
  // A new touch on the box before the 0.5 s cancels the pending step: had it run, the grid
  // would fade and the blur return before the drag's own step.
  s.driver.drag(cg::Point{195, 203.5 + 345}, cg::Point{195, 203.5 + 320}, 3);
  EXPECT_TRUE(vc.hasPendingStasis());
  // 0.45 s falls just short of the 0.5 s delay that the drag began, so the blur must still be off,
  // the grid fully visible and the bars locked.
  s.driver.advance(0.45);
  EXPECT_FALSE(vc.overlay()->blur());
  EXPECT_EQ(vc.overlay()->gridLinesAlpha(), 1);
  EXPECT_FALSE(vc.topBar()->isUserInteractionEnabled());
  // Long enough for the rest of the delay, the re-fit and the 0.25 s fade that follow one another.
  s.driver.advance(1.5);
  EXPECT_FALSE(vc.hasPendingStasis());
  EXPECT_TRUE(vc.topBar()->isUserInteractionEnabled());
  EXPECT_EQ(vc.overlay()->gridLinesAlpha(), 0);
  EXPECT_TRUE(vc.overlay()->blur());
}

TEST_F(CropperScreenTest, RulerStraightens) {
  Screen s(picture(1000, 1000));
  auto& vc = *s.vc;
  auto& ruler = *vc.angleRuler();
  // Ticks move left: the value grows, 4 points a degree.
  s.driver.drag(cg::Point{120, 720}, cg::Point{80, 720}, 20);
  s.driver.advance(1);
  // 40 points at 4 points a degree would be 10 degrees. The movement spent before the ruler starts
  // to follow is lost, hence a range and not an exact value.
  EXPECT_GT(ruler.value(), 7);
  EXPECT_LE(ruler.value(), 10);
  EXPECT_NEAR(vc.straightenAngle(), ruler.value() * M_PI / 180, 1e-12);
  EXPECT_EQ(vc.overlay()->gridLinesCount(), 2u);
  EXPECT_TRUE(vc.toolbar()->isUserInteractionEnabled());
  EXPECT_FALSE(vc.isAtDefaultState());
}

TEST_F(CropperScreenTest, AWheelNotchOnTheRulerStraightensAndFreesTheBarsOnceItRests) {
  Screen s(picture(1000, 1000));
  auto& vc = *s.vc;
  auto& ruler = *vc.angleRuler();
  // One notch towards the user turns the sideways ruler one wheel step: 4 points a degree.
  EXPECT_TRUE(s.driver.wheel(cg::Point{120, 720}, {0, -1}));
  // A wheel notch has no starting distance to lose, so the value is exact here, unlike after a
  // drag.
  EXPECT_DOUBLE_EQ(ruler.value(), ui::Window::kWheelStep / 4);
  EXPECT_NEAR(vc.straightenAngle(), ruler.value() * M_PI / 180, 1e-12);
  EXPECT_FALSE(vc.toolbar()->isUserInteractionEnabled());
  s.driver.advance(1);
  EXPECT_TRUE(vc.toolbar()->isUserInteractionEnabled());
  EXPECT_TRUE(vc.topBar()->isUserInteractionEnabled());
  // Coming to rest must not round or move the value the notch gave.
  EXPECT_DOUBLE_EQ(ruler.value(), ui::Window::kWheelStep / 4);
  s.driver.tap("cropper.cancel");
  EXPECT_EQ(s.host->cancelled, 1);
  // With the ratio strip closed, Escape goes straight to cancel, raising the count to 2.
  EXPECT_TRUE(s.driver.escape());
  EXPECT_EQ(s.host->cancelled, 2);
}

TEST_F(CropperScreenTest, BadInput) {
  // A picture under one point: no picture, box or bars, and nothing breaks.
  for (const auto& tiny : {picture(1, 0), ui::Image::make(1, 1, {1, 2, 3, 4}, 2)}) {
    // The first picture has no height; the second is one pixel at scale 2, so half a point a side.
    auto vc = CropperViewController::make(tiny, std::nullopt);
    ui::Driver d(vc);
    d.runUntilIdle();
    EXPECT_TRUE(vc->view()->subviews().empty());
    EXPECT_FALSE(d.find("cropper.done"));
    EXPECT_FALSE(vc->defaultCropperState());
  }
  // A doctored stored state counts as absent.
  CropperState bad;
  // The frame is the screen's own, so a mismatched frame can't be the reason the state is dropped.
  bad.viewFrame = {0, 0, 390, 844};
  bad.imageOrientationRawValue = 9;
  Screen s(picture(400, 300), bad);
  EXPECT_FALSE(s.vc->initialState());
  EXPECT_TRUE(s.vc->isAtDefaultState());
  // The orientation is made valid again so that the NaN zoom is what gets tested. NaN compares
  // false even with itself, so a check built on plain comparisons can miss it.
  bad.imageOrientationRawValue = 0;
  bad.scrollViewZoomScale = NAN;
  Screen t(picture(400, 300), bad);
  EXPECT_FALSE(t.vc->initialState());
  EXPECT_TRUE(t.vc->toolbar()->doneButton()->isEnabled());
}

TEST_F(CropperScreenTest, SizeChangeRelaysOut) {
  Screen s(picture(400, 300));
  auto& vc = *s.vc;
  // Leaves the default geometry first, so the last check shows that the relayout really rebuilt
  // it.
  vc.rotateQuarterTurn(true);
  s.driver.advance(1);
  // A width off by 0.00001 counts as the same size and must not throw away the user's work.
  vc.viewWillTransition({390.00001, 844});
  EXPECT_FALSE(vc.needReload());
  vc.viewWillTransition({844, 390});
  EXPECT_TRUE(vc.needReload());
  // The transition only raises needReload; the rebuild waits for a layout pass, which the test
  // asks for by hand.
  vc.view()->setNeedsLayout();
  s.driver.runUntilIdle();
  EXPECT_FALSE(vc.needReload());
  EXPECT_TRUE(vc.isAtDefaultState());
}

TEST_F(CropperScreenTest, ZoomLimitsWiden) {
  Screen s(picture(1600, 900));
  auto& vc = *s.vc;
  // A fit below the minimum lowers it.
  vc.scrollView()->setMinimumZoomScale(5);
  // The box already fits, so the wanted zoom is 1. That is under the minimum of 5, which has to
  // give way.
  vc.fitScrollViewToCropBox(false, cg::Rect::zero(), 1, false);
  EXPECT_EQ(vc.scrollView()->minimumZoomScale(), 1);
  EXPECT_EQ(vc.scrollView()->zoomScale(), 1);
  // A quarter turn that needs more than the maximum raises it.
  vc.fitScrollViewToCropBox(false, cg::Rect::zero(), 50, false);
  ASSERT_EQ(vc.scrollView()->zoomScale(), 20);
  const cg::Rect box = vc.currentCropBoxFrame();
  // The box is 350 × 196.875, so f = min(350 / 196.875, 535 / 350) ≈ 1.53 and the turn needs a
  // zoom of about 30.6, past the limit of 20.
  const double f = std::min(vc.maxCropRegion().width() / box.height(),
                            vc.maxCropRegion().height() / box.width());
  // With f at 1 or less the turn would stay within the limit and the test would prove nothing.
  ASSERT_GT(f, 1);
  vc.rotateQuarterTurn(true);
  s.driver.advance(1);
  EXPECT_NEAR(vc.scrollView()->zoomScale(), 20 * f, 1e-9);
  EXPECT_NEAR(vc.scrollView()->maximumZoomScale(), 20 * f, 1e-9);
}

TEST_F(CropperScreenTest, CircularWindow) {
  auto vc = CropperViewController::make(picture(400, 300), std::nullopt, true);
  ui::Driver d(vc);
  d.runUntilIdle();
  const cg::Rect box = vc->currentCropBoxFrame();
  // The picture is 4:3, so a square box shows that circular mode ignores the picture's proportion.
  // A corner radius of half the side then makes the window a circle.
  EXPECT_EQ(box.width(), box.height());
  EXPECT_EQ(box.width(), vc->maxCropRegion().width());
  EXPECT_TRUE(vc->topBar()->isHidden());
  EXPECT_TRUE(vc->angleRuler()->isHidden());
  EXPECT_EQ(vc->overlay()->cropBox()->layer().cornerRadius(), box.width() / 2);
  // The box never starts a drag.
  d.drag(cg::Point{box.midX(), box.maxY() - 5}, cg::Point{box.midX(), box.maxY() - 60}, 20);
  expectRect(vc->currentCropBoxFrame(), box);
}

// Finite but absurd stored values are applied as they are; the screen keeps working and draws.
TEST_F(CropperScreenTest, AbsurdStoredGeometry) {
  // The state is returned by value, so it outlives the temporary Screen, which is destroyed at the
  // end of this statement.
  CropperState s = Screen(picture(40, 30)).vc->captureState();
  // 1e300 is finite, so unlike NaN it is accepted, but a product of two such values overflows to
  // infinity. The steps below run turning, straightening, fitting and drawing on such numbers.
  s.scrollViewZoomScale = s.scrollViewMaximumZoomScale = 1e300;
  s.scrollViewBounds.size.width = 1e300;
  s.cropBoxFrame.size.width = -1e300;
  s.scrollViewTransform = {1e300, 1e300, -1e300, 1e300, 0, 0};
  Screen t(picture(40, 30), s);
  EXPECT_TRUE(t.vc->initialState());
  EXPECT_TRUE(ui::Renderer::render(t.driver.window(), 1));
  t.vc->rotateQuarterTurn(true);
  t.driver.advance(1);
  t.vc->applyStraighten(0.3);
  t.vc->fitScrollViewToCropBox(false, cg::Rect::zero(), 1, false);
  t.driver.tap("cropper.done");
  EXPECT_EQ(t.host->confirmed.size(), 1u);
  EXPECT_TRUE(ui::Renderer::render(t.driver.window(), 1));
}

}  // namespace
}  // namespace mirvok
