/*
 * Drives quick edits through the fixture's home screen: fill the gallery, show it, open quick
 * edits, let the driver run until idle, then look at what is presented. The cases cover the strip
 * for videos and the way its choice travels back, the sheet for a photo, and how long a photo's
 * host is reused. The installed quick edits are shared by the whole process, so uninstall clears
 * them again.
 */
#include "catalog/GalleryQuickEdits.h"

#include <gtest/gtest.h>

#include "Model/KivImageCore.h"
#include "Model/LightweightPreset.h"
#include "Model/MirvokVideo.h"
#include "catalog/QuickPresetVC.h"
#include "home/HomeScreens.h"
#include "home/HomeVC.h"
#include "home/testdata/GalleryFixture.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/TestImages.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ApplicationNotifications.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/PresentationController.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

class GalleryQuickEditsTest : public test::GalleryFixture {
 protected:
  void SetUp() override {
    GalleryFixture::SetUp();
    // The strip is instantiated by its scene name, and nothing is presented if that fails, so the
    // scene is registered before a test opens it.
    QuickPresetVC::registerScene();
    installGalleryQuickEdits();
  }
  void uninstall() override { HomeQuickEdits::install(nullptr); }
};

TEST_F(GalleryQuickEditsTest, VideosOpenThePresetStripWhoseChoiceAppliesToThem) {
  const auto video = addVideo();
  show();
  home_->selectedItems = {HomeVC::itemID(home_->gridItems[0])};
  home_->openQuickEditsForSelection();
  driver_->runUntilIdle();
  auto strip = std::dynamic_pointer_cast<QuickPresetVC>(home_->presentedViewController());
  ASSERT_TRUE(strip);
  EXPECT_FALSE(home_->isOpeningQuickEdits);
  EXPECT_EQ(strip->mode, QuickPresetVC::PresetMode::video);
  ASSERT_EQ(strip->selectedVideos.size(), 1u);
  EXPECT_EQ(strip->selectedVideos[0].second, video);
  ASSERT_EQ(strip->sheetPresentationController()->detents.size(), 1u);
  // The detent has a fixed height, so an empty context is enough to resolve it.
  EXPECT_EQ(strip->sheetPresentationController()->detents[0].resolvedValue({}), 180);

  // The strip's choice comes back to the gallery, which applies it to the listed videos.
  auto home = strip->homeVC.lock();
  // The strip holds the bridge weakly, so this also checks that the installed quick edits keep it
  // alive while the strip is open.
  ASSERT_TRUE(home);
  LightweightPreset preset;
  preset.name = "WARM";
  home->applyEditToVideo(preset, "Saved", strip->selectedVideos);
  driver_->runUntilIdle();
  // Comparing the whole list checks the order and that nothing else was called.
  EXPECT_EQ(videos_->calls, (std::vector<std::string>{"preset", "thumbnail"}));
}

TEST_F(GalleryQuickEditsTest, AVideoWithAFrameGetsThePresetStripWhileNoVideoHostIsInstalled) {
  addVideo();
  videos_->firstFrame = ci::Image::fromCGImage(cg::test::gradient(32, 18));
  show();
  home_->selectedItems = {HomeVC::itemID(home_->gridItems[0])};
  home_->openQuickEditsForSelection();
  driver_->runUntilIdle();
  // No video host maker is set, so even with a first frame the strip appears; on that path
  // presentVideoQuickEdits reports presented by itself.
  EXPECT_TRUE(std::dynamic_pointer_cast<QuickPresetVC>(home_->presentedViewController()));
  EXPECT_FALSE(home_->isOpeningQuickEdits);
}

TEST_F(GalleryQuickEditsTest, APhotoOpensTheQuickEditsSheet) {
  auto files = KivImageCore::makeImageFiles(*test::picture(16, 12));
  ASSERT_TRUE(files);
  ASSERT_TRUE(KivImageCore::saveImportedImage(*files, std::nullopt));
  show();
  auto sheet = openQuickEditsTwice();  // one sheet
  ASSERT_TRUE(sheet);
  EXPECT_FALSE(std::dynamic_pointer_cast<QuickPresetVC>(sheet));
}

TEST_F(GalleryQuickEditsTest, APhotosHostIsKeptBetweenOpeningsUntilAMemoryWarning) {
  auto files = KivImageCore::makeImageFiles(*test::picture(16, 12));
  ASSERT_TRUE(files);
  ASSERT_TRUE(KivImageCore::saveImportedImage(*files, std::nullopt));
  show();
  ASSERT_TRUE(openQuickEditsTwice());
  // This pointer also keeps the old host object alive, so a later one cannot get the same address
  // and the final inequality really means a new object.
  const auto kept = home_->quickEditsCache;
  ASSERT_TRUE(kept);
  home_->dismiss(false);
  driver_->runUntilIdle();
  ASSERT_TRUE(openQuickEditsTwice());
  // Photo and home are the same as before, so both the key and the bridge match and the very same
  // object must come back.
  EXPECT_EQ(home_->quickEditsCache, kept);
  home_->dismiss(false);
  driver_->runUntilIdle();

  fnd::NotificationCenter::defaultCenter().post(
      ui::kApplicationDidReceiveMemoryWarningNotification);
  // The driver does not run in between, so the cache must be emptied during the post itself.
  EXPECT_FALSE(home_->quickEditsCache);
  ASSERT_TRUE(openQuickEditsTwice());
  EXPECT_TRUE(home_->quickEditsCache);
  EXPECT_NE(home_->quickEditsCache, kept);
}

}  // namespace
}  // namespace mirvok
