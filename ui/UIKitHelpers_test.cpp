/*
 * Checks the kit helpers in two ways. Alert, border, angle and detent helpers are called directly
 * on objects built in the test, while the sheet adjustment is mostly exercised through a real
 * presentation: the fixture installs the hook, shows a root screen in a driver's window, presents
 * a controller over it and reads back what the hook left on it. Side insets are off until a test
 * calls landscape().
 */
#include "ui/UIKitHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "platform/foundation/Logger.h"
#include "platform/uikit/DesktopDialogs.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/NavigationController.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

using ui::AlertAction;

// Keeps the origin inherited from the kit's controller, so it plays the app's own screen, which
// the sheet adjustment must accept.
class Screen : public ui::ViewController {
 public:
  static std::shared_ptr<Screen> make() { return std::shared_ptr<Screen>(new Screen()); }
};

// Stands for a host of declarative views.
class Hosting : public ui::ViewController {
 public:
  static std::shared_ptr<Hosting> make() { return std::shared_ptr<Hosting>(new Hosting()); }
  Origin origin() const override { return Origin::hosting; }
};

TEST(AppTint, PreferredIsTheGivenOrTheLastDefaultAction) {
  test::loadBundleOnce();
  auto alert = ui::AlertController::make("T", "M", ui::AlertController::Style::alert);
  auto cancel = AlertAction::make("Cancel", AlertAction::Style::cancel);
  // Made without a style, these count as default-style actions, which the search in applyAppTint()
  // depends on.
  auto first = AlertAction::make("One"), second = AlertAction::make("Two");
  for (auto& a : {cancel, first, second}) alert->addAction(a);
  applyAppTint(*alert);
  EXPECT_EQ(alert->preferredAction, second);
  test::expectAsset(alert->tintColor, "ColorText");
  // An explicit choice beats the search: first wins although second is still the last default
  // action.
  applyAppTint(*alert, first);
  EXPECT_EQ(alert->preferredAction, first);

  // With no default-style action to find, the alert is left without a preferred action.
  auto onlyCancel = ui::AlertController::make("T", "M", ui::AlertController::Style::alert);
  onlyCancel->addAction(AlertAction::make("Cancel", AlertAction::Style::cancel));
  applyAppTint(*onlyCancel);
  EXPECT_FALSE(onlyCancel->preferredAction);
}

TEST(SelectionBorder, OnTheOverlayOrElseOnTheCell) {
  test::loadBundleOnce();
  // Has to exist before the first call, since the message checked below is logged during it.
  fnd::LogCapture log;
  auto cell = ui::CollectionViewCell::make();
  auto picture = ui::ImageView::make();
  cell->contentView()->addSubview(picture);
  // The picture has no tagged subview yet, so the border falls back to the cell.
  applySelectionBorder(*cell, *picture, true);
  EXPECT_EQ(cell->layer().borderWidth(), 6);
  test::expectAsset(cell->layer().borderColor(), "ColorNEON");
  EXPECT_TRUE(log.contains("Subview with tag 13337 not found"));

  auto overlay = ui::View::make();
  overlay->setTag(kSelectionOverlayTag);
  picture->addSubview(overlay);
  // From here on the overlay is found and takes the border in place of the cell.
  applySelectionBorder(*cell, *picture, true);
  EXPECT_EQ(overlay->layer().borderWidth(), 6);
  applySelectionBorder(*cell, *picture, false);
  EXPECT_EQ(overlay->layer().borderWidth(), 0);
  EXPECT_FALSE(overlay->layer().borderColor());
}

TEST(NormalizedAngle, TurnsIntoTheClosedRange) {
  constexpr double pi = std::numbers::pi;
  struct Case {
    double angle, expected;
  } cases[] = {{-pi / 2, 3 * pi / 2}, {5 * pi, pi},         {2 * pi, 2 * pi},
               {0, 0},                {4 * pi, 2 * pi},     {-2 * pi, 0},
               {1e300, std::fmod(1e300, 2 * pi)},           {-4 * pi - 1, 2 * pi - 1}};
  // The row -4π - 1 loses its whole turns to leave -1, then gains one turn to give 2π - 1. The
  // 1e300 row needs the single fmod step: a double that large does not change when 2π is
  // subtracted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    EXPECT_NEAR(normalizedAngle(c.angle), c.expected, 1e-9);
  }
  // Not-a-number compares unequal even to itself, so it needs isnan, while the infinities can be
  // compared directly.
  EXPECT_TRUE(std::isnan(normalizedAngle(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(normalizedAngle(std::numeric_limits<double>::infinity()),
            std::numeric_limits<double>::infinity());
  EXPECT_EQ(normalizedAngle(-std::numeric_limits<double>::infinity()),
            -std::numeric_limits<double>::infinity());
}

TEST(SheetDetents, CappedBelowTheMaximum) {
  // The maximum is 700, so the cap is 700 - 160 = 540. Large hits the cap, 300 stays below it, and
  // the detent without a value counts as the maximum and is capped as well.
  const ui::DetentResolutionContext context{700, {}};
  EXPECT_EQ(compactSheetDetentHeight(ui::Detent::large(), context, 160), 540);
  EXPECT_EQ(compactSheetDetentHeight(ui::Detent::height("short", 300), context, 160), 300);
  const ui::Detent unresolved = ui::Detent::custom(
      "none", [](const ui::DetentResolutionContext&) { return std::optional<double>(); });
  EXPECT_EQ(compactSheetDetentHeight(unresolved, context, 160), 540);
  auto capped = cappedSheetDetents({ui::Detent::large(), ui::Detent::height("short", 300)});
  ASSERT_EQ(capped.size(), 2u);
  // The identifier has to survive the wrapping, so that code naming a detent by it still finds the
  // capped one.
  EXPECT_EQ(capped[0].identifier, ui::Detent::large().identifier);
  EXPECT_EQ(capped[0].resolvedValue(context), 540);
  EXPECT_EQ(capped[1].resolvedValue(context), 300);
}

class SheetAdjustmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installPresentationFix();
    installPresentationFix();  // a second install changes nothing
    driver_.runUntilIdle();
  }
  // The insets run top, left, bottom, right: 47 on both sides is what triggers the adjustment, and
  // the 21 at the bottom plays no part in it.
  void landscape() { driver_.window().setScreenSafeAreaInsets({0, 47, 21, 47}); }
  // Presents `vc` as a page sheet with no completion and reports its detents at 700 points.
  std::vector<double> present(const std::shared_ptr<ui::ViewController>& vc) {
    vc->modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
    // The detents are set before presenting because the hook reads and replaces them on the way.
    if (auto* sheet = vc->sheetPresentationController())
      sheet->detents = {ui::Detent::large(), ui::Detent::height("short", 300)};
    root_->present(vc, false);
    driver_.runUntilIdle();
    EXPECT_EQ(root_->presentedViewController(), vc);
    std::vector<double> heights;
    // An unresolved detent shows up as -1, which no expected list contains.
    for (const auto& d : vc->sheetPresentationController()->detents)
      heights.push_back(d.resolvedValue({700, {}}).value_or(-1));
    return heights;
  }
  // Declared before driver_ because members are initialised in order and the driver is built from
  // this screen.
  std::shared_ptr<Screen> root_ = Screen::make();
  ui::Driver driver_{root_};
};

TEST_F(SheetAdjustmentTest, UnchangedWithoutSideInsets) {
  auto sheet = Screen::make();
  EXPECT_EQ(present(sheet), (std::vector<double>{700, 300}));
  EXPECT_EQ(sheet->additionalSafeAreaInsets(), ui::EdgeInsets());
}

TEST_F(SheetAdjustmentTest, SideInsetsCapDetentsAndAreCancelledOnce) {
  landscape();
  auto sheet = Screen::make();
  // Non-zero top and bottom values show that the hook rewrites the sides alone: {5, 0, 7, 0}
  // becomes {5, -47, 7, -47}.
  sheet->setAdditionalSafeAreaInsets({5, 0, 7, 0});
  EXPECT_EQ(present(sheet), (std::vector<double>{540, 300}));
  EXPECT_EQ(sheet->additionalSafeAreaInsets(), (ui::EdgeInsets{5, -47, 7, -47}));
}

TEST_F(SheetAdjustmentTest, HostingControllersAreAdjustedSystemOnesNot) {
  landscape();
  auto hosting = Hosting::make();
  EXPECT_EQ(present(hosting), (std::vector<double>{540, 300}));
  // The first sheet must be gone before root_ presents the next, or the check in present() would
  // still see the old one.
  hosting->dismiss(false);
  driver_.runUntilIdle();

  auto share = ui::ActivityViewController::make({"x"});
  EXPECT_EQ(present(share), (std::vector<double>{700, 300}));
  EXPECT_EQ(share->additionalSafeAreaInsets(), ui::EdgeInsets());
}

TEST_F(SheetAdjustmentTest, ANavigationControllerCountsAsItsFirstScreen) {
  auto nav = ui::NavigationController::make(Screen::make());
  EXPECT_TRUE(isAppOrHostingController(*nav));
  // Without children there is no first screen to ask, so the navigation controller's own system
  // origin decides.
  auto empty = ui::NavigationController::make(nullptr);
  EXPECT_FALSE(isAppOrHostingController(*empty));
  auto systemRoot = ui::NavigationController::make(ui::ActivityViewController::make({}));
  EXPECT_FALSE(isAppOrHostingController(*systemRoot));
}

TEST_F(SheetAdjustmentTest, CompactHeightsFollowTheSideInsets) {
  EXPECT_EQ(compactSheetHeights(*root_), (std::pair<double, double>{60, 160}));
  landscape();
  EXPECT_EQ(compactSheetHeights(*root_), (std::pair<double, double>{160, 160}));
}

TEST(DiskCapacity, ReadsTheHomeVolume) {
  auto bytes = availableDiskCapacity();
  ASSERT_TRUE(bytes);
  // The amount depends on the machine running the test, so its sign is all that can be checked.
  EXPECT_GE(*bytes, 0);
}

}  // namespace
}  // namespace mirvok
