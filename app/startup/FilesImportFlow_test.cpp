// Import from Files as a person does it on a desktop with no portal: the app's own chooser.

#include <gtest/gtest.h>

#include "app/startup/FlowTesting.h"
#include "platform/uikit/DesktopDialogs.h"
#include "platform/uikit/FileChooser.h"

namespace mirvok::testing {
namespace {

using FilesImportFlow = AppFlowTest;

// The chooser opens in the import folder; its rows show the photos and the movie (its first
// frame); two photos picked in a sub-folder land in the gallery.
TEST_F(FilesImportFlow, TwoPhotosPickedInTheAppsOwnChooserLandInTheGallery) {
  const fs::path trip = cameraRoll() / "Trip";
  media::smallPNG(trip / "dunes.png");
  media::picture(trip / "harbour.jpg", "public.jpeg", 800, 600);
  media::landscapeClip(trip / "waves.mp4");
  fnd::UserDefaults::standard()->set("allowImportFromFiles", true);
  launch();
  driver_->tap("home.cta");
  ASSERT_TRUE(driver_->chooseAlertAction("From Files"));
  ASSERT_TRUE(waitForView("fileChooser.entry.Trip"));
  auto picker = top<ui::DocumentPickerViewController>();
  ASSERT_TRUE(picker && picker->ownChooser());
  EXPECT_EQ(picker->ownChooser()->folder(), cameraRoll());
  driver_->tap("fileChooser.entry.Trip");
  ASSERT_TRUE(waitFor([&] { return picker->ownChooser()->thumbnailsShown() == 3; }));
  driver_->tap("fileChooser.entry.dunes.png");
  driver_->tap("fileChooser.entry.harbour.jpg");
  driver_->tap("fileChooser.open");
  ASSERT_TRUE(waitFor([&] {
    return !home_->presentedViewController() && !home_->isImporting && home_->gridItems.size() == 2;
  }));
}

}  // namespace
}  // namespace mirvok::testing
