#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Model/KivImageCore.h"
#include "catalog/EditsCatalogStore.h"
#include "catalog/EditsTabViewing.h"
#include "catalog/GalleryQuickEdits.h"
#include "catalog/QuickEdits.h"
#include "catalog/QuickPresetVC.h"
#include "catalog/testdata/CatalogFixture.h"
#include "explore/EditsTabView.h"
#include "explore/VideoEditsHost.h"
#include "home/testdata/GalleryFixture.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/graphics/TestImages.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/ImageView.h"
#include "ui/testdata/AppearanceWalk.h"

namespace mirvok {
namespace {

// The gallery over the app's catalog as its last sync left it on disk, one EDITS tab of three
// photo edits and one of two video edits, with its quick edits sheets installed as at launch.
class CatalogGalleryTest : public test::GalleryFixture {
 protected:
  void SetUp() override {
    GalleryFixture::SetUp();
    using testing::catalogEdit, testing::tabCuration;
    testing::writeSnapshot(
        EditsCatalogStore::snapshotFileURL(),
        {catalogEdit("a"), catalogEdit("b"), catalogEdit("c"),
         catalogEdit("v", EditMedia::video), catalogEdit("w", EditMedia::video)},
        {tabCuration("picks", {"a", "b", "c"}), tabCuration("clips", {"v", "w"}, EditMedia::video)});
    QuickPresetVC::registerScene();
    installGalleryQuickEdits();
    installEditsTab();
    installQuickVideoEdits();
  }
  // Waits until each card shows its thumbnail, then for the cards' fade-in.
  bool waitForCards(const std::vector<std::string>& cards) {
    const auto drawn = [&](const std::string& id) {
      const auto card = driver_->find(id);
      if (!card) return false;
      std::vector<std::shared_ptr<ui::View>> views{card};
      while (!views.empty()) {
        const auto v = views.back();
        views.pop_back();
        if (const auto image = std::dynamic_pointer_cast<ui::ImageView>(v); image && image->image())
          return true;
        for (const auto& sub : v->subviews()) views.push_back(sub);
      }
      return false;
    };
    const bool shown = fnd::RunLoop::main().runUntil(
        [&] {
          driver_->advance(0.05);
          return std::all_of(cards.begin(), cards.end(), drawn);
        },
        fnd::test::kWaitBound);
    driver_->advance(1);
    return shown;
  }
  void uninstall() override {
    installQuickVideoHostMaker(nullptr);
    HomeQuickEdits::install(nullptr);
    EditsTabViewing::install(nullptr);
    VideoEditsHosting::install(nullptr);
  }
};

// The quick edits sheet over a selected photo and over a selected video, each with its tab's
// cards drawn.
TEST_F(CatalogGalleryTest, TheQuickEditsSheetsReadInLightAndDark) {
  test::loadBundleOnce();
  auto files = KivImageCore::makeImageFiles(*test::picture(64, 48));
  ASSERT_TRUE(files);
  ASSERT_TRUE(KivImageCore::saveImportedImage(*files, std::nullopt));
  show();
  ASSERT_TRUE(openQuickEditsTwice());
  ASSERT_TRUE(driver_->find("editsTab.chip.tab|picks"));
  ASSERT_TRUE(waitForCards({"picks-0|catalog:a", "picks-0|catalog:b", "picks-0|catalog:c"}));
  test::expectReadableInBoth(*driver_, "quick-edits-photo");
  home_->dismiss(false);
  driver_->runUntilIdle();

  clock_->advance(1);  // the video, newer, comes first
  addVideo();
  videos_->firstFrame = ci::Image::fromCGImage(cg::test::gradient(96, 54));
  show();
  ASSERT_EQ(home_->gridItems.size(), 2u);
  ASSERT_TRUE(home_->gridItems[0].videoRecord());
  ASSERT_TRUE(openQuickEditsTwice());
  ASSERT_TRUE(driver_->find("editsTab.chip.tab|clips"));
  ASSERT_TRUE(waitForCards({"clips-0|catalog:v", "clips-0|catalog:w"}));
  test::expectReadableInBoth(*driver_, "quick-edits-video");
}

}  // namespace
}  // namespace mirvok
