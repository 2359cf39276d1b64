/*
 * Drives the demo screens through a Driver that finds views by accessibility identifier, taps them
 * and advances time, then checks what is on top and what the labels say. The identifiers and texts
 * set in the demo code are therefore a contract with these tests. After a tap that presents or
 * dismisses something, time is advanced before the result is checked. Two tests also write a
 * screenshot and read it back to check its pixel size.
 */
#include "tools/demo/DemoViewController.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/foundation/Container.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/graphics/ImageSource.h"
#include "platform/graphics/TestImages.h"
#include "platform/photos/LibraryState.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/Host.h"

namespace demo {
namespace {
using namespace ui;

// MIRVOK_HOME if set, else the system's temporary directory. Creating a directory that exists
// already is no error, so tests can share it.
std::filesystem::path outputDir() {
  const char* home = std::getenv("MIRVOK_HOME");
  std::filesystem::path p = home ? home : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(p);
  return p;
}

// Opens and closes the sheet, then the alert, on one screen, so each part relies on the one before
// having left the demo on top.
TEST(DemoTest, DemoScreenDrivenAndScreenshotted) {
  Host::loadBundleResources();
  auto demo = DemoViewController::make();
  Driver driver(demo);
  EXPECT_TRUE(driver.find("titleLabel"));
  EXPECT_TRUE(driver.find("demoImage"));
  EXPECT_EQ(driver.find("sheetLabel"), nullptr);
  driver.tap("openSheetButton");
  driver.advance(0.3);
  ASSERT_TRUE(driver.find("sheetLabel"));
  EXPECT_NE(driver.topViewController(), demo);
  const auto path = outputDir() / "demo-screen.png";
  ASSERT_TRUE(driver.screenshot(path.string(), 2));
  auto source = cg::ImageSource::createWithURL(path.string());
  ASSERT_TRUE(source);
  auto image = source->createImage(0);
  ASSERT_TRUE(image);
  // Scale 2 doubles the driver's screen of 390 by 844 points.
  EXPECT_EQ(image->width(), 780u);
  EXPECT_EQ(image->height(), 1688u);
  driver.tap("closeSheetButton");
  driver.advance(0.3);
  EXPECT_EQ(driver.find("sheetLabel"), nullptr);
  EXPECT_EQ(driver.topViewController(), demo);

  driver.tap("showAlertButton");
  driver.advance(0.3);
  ASSERT_TRUE(driver.alert());
  EXPECT_EQ(driver.alert()->alertTitle, "Hello");
  EXPECT_TRUE(driver.chooseAlertAction("OK"));
  EXPECT_FALSE(driver.alert());
}

TEST(DemoTest, DriverGestures) {
  auto demo = DemoViewController::make();
  Driver driver(demo);
  auto slider = std::static_pointer_cast<Slider>(driver.require("strengthSlider"));
  const float before = slider->value();
  // Converting to nullptr gives window coordinates, which the drag needs; the thumb's own
  // rectangle is relative to the slider.
  const cg::Rect thumb = slider->convert(slider->thumbRect(), nullptr);
  driver.drag(cg::Point{thumb.midX(), thumb.midY()}, cg::Point{thumb.midX() - 60, thumb.midY()});
  EXPECT_LT(slider->value(), before);
  auto toggle = std::static_pointer_cast<Switch>(driver.require("toggle"));
  driver.tap("toggle");
  EXPECT_FALSE(toggle->isOn());
  // find() gives null for an unknown identifier, while require() throws, so the casts above never
  // see a missing view.
  EXPECT_THROW(driver.require("nothing-here"), fnd::Error);
}

// Picks one photo from a library made for this test. The container is declared first and so is
// destroyed last, after the driver and the screen.
TEST(DemoTest, PicturesButtonOpensThePicker) {
  fnd::TemporaryContainer container;
  const auto pictures = container.root() / "Pictures";
  std::filesystem::create_directories(pictures);
  auto destination =
      cg::ImageDestination::createWithURL((pictures / "a.jpg").string(), "public.jpeg", 1);
  destination->addImage(cg::test::gradient(8, 8));
  ASSERT_TRUE(destination->finalize());
  // The folder must be set before the reset, so that the shared library created next reads the new
  // pictures folder.
  fnd::UserDefaults::standard()->set("photosImportFolder", pictures.string());
  ph::PhotoLibrary::resetSharedForTesting();
  auto demo = DemoViewController::make();
  Driver driver(demo);
  driver.tap("openPicturesButton");
  driver.advance(0.5);
  auto picker = std::dynamic_pointer_cast<ph::PickerViewController>(driver.topViewController());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->configuration().selectionLimit, 100);
  // A photo's cell has the asset's local identifier as its accessibility identifier. at(0) throws
  // if the import found nothing, which fails the test here rather than at the tap.
  const auto asset = ph::PhotoLibrary::shared()->state().allAssets().at(0).localIdentifier;
  driver.tap(asset);
  driver.tap("pickerAddButton");
  driver.advance(0.5);
  EXPECT_EQ(driver.topViewController(), demo);
  EXPECT_EQ(std::static_pointer_cast<Label>(driver.require("subtitleLabel"))->text(),
            "1 picture picked");
  // Drops the library tied to this test's folder, so that later tests don't get it.
  ph::PhotoLibrary::resetSharedForTesting();
}

// Checks that state changes reach the drawn page: two taps turn "Taps: 0" into "Taps: 2", and
// choosing a look or a grain size changes the matching text.
TEST(DemoTest, SwiftUIPageDrivenAndScreenshotted) {
  Host::loadBundleResources();
  auto demo = DemoViewController::make();
  Driver driver(demo);
  driver.tap("openSwiftUIButton");
  driver.advance(0.5);
  ASSERT_TRUE(driver.find("swiftUITitle"));
  ASSERT_TRUE(driver.findByLabel("Taps: 0"));
  driver.tap("tapButton");
  driver.tap("tapButton");
  EXPECT_TRUE(driver.findByLabel("Taps: 2"));
  driver.tap("look-Velvia");
  EXPECT_TRUE(driver.findByLabel("Look: Velvia"));
  driver.tap("grainSize");  // the picker's menu
  driver.advance(0.5);
  EXPECT_TRUE(driver.chooseAlertAction("Coarse"));
  driver.advance(0.5);
  EXPECT_TRUE(driver.findByLabel("Coarse"));
  const auto path = outputDir() / "swiftui-page.png";
  ASSERT_TRUE(driver.screenshot(path.string(), 2));
  auto source = cg::ImageSource::createWithURL(path.string());
  ASSERT_TRUE(source);
  auto image = source->createImage(0);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 780u);

  driver.tap("swiftUISheetButton");
  driver.advance(0.5);
  ASSERT_TRUE(driver.find("swiftUISheetText"));
  // The page and its sheet both contain a close button with the same identifier and label. This
  // tap must close the sheet only; the identifier is used below, once the page's button is the
  // only one left.
  driver.tap(driver.centerOf(*driver.findByLabel("Close")));
  driver.advance(0.5);
  EXPECT_FALSE(driver.find("swiftUISheetText"));
  driver.tap("swiftUICloseButton");
  driver.advance(0.5);
  EXPECT_EQ(driver.topViewController(), demo);
}

}  // namespace
}  // namespace demo
