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

// Files dropped on the gallery from the desktop are imported as From Files imports them: a photo
// lands in the gallery, a file that is no picture gets the alert From Files gives it; over
// another screen (that alert) a drop is refused.
TEST_F(FilesImportFlow, FilesDroppedOnTheGalleryAreImportedAsFromFiles) {
  const fs::path photo = media::picture(cameraRoll() / "dropped.jpg", "public.jpeg", 800, 600);
  const fs::path notes = cameraRoll() / "notes.txt";
  fnd::writeAtomically(notes, "not a picture");
  launch();
  auto& window = driver_->window();
  const auto within15s = [&](const std::function<bool()>& done) {
    return fnd::RunLoop::main().runUntil(
        [&] {
          driver_->advance(0.05);
          return done();
        },
        15);
  };
  struct Case {
    fs::path file;
    const char* notImported;  // the alert's line for it; none: imported
  };
  for (const Case& c : {Case{photo, nullptr}, Case{notes, "notes.txt: not a photo or a video"}}) {
    SCOPED_TRACE(c.file.filename().string());
    ASSERT_TRUE(window.acceptsFileDrop());
    EXPECT_TRUE(window.handleFileDrop({c.file.string()}));
    EXPECT_TRUE(within15s([&] {
      return !home_->isImporting && home_->gridItems.size() == 1 &&
             (c.notImported == nullptr) == (driver_->alert() == nullptr);
    }));
    if (!c.notImported) continue;
    const auto alert = driver_->alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle, "Import incomplete");
    EXPECT_NE(alert->message.value_or("").find(c.notImported), std::string::npos);
    EXPECT_FALSE(window.acceptsFileDrop());
    EXPECT_FALSE(window.handleFileDrop({photo.string()}));
    EXPECT_FALSE(home_->isImporting);
  }
}

}  // namespace
}  // namespace mirvok::testing
