/*
 * Drives the launched app by tapping views by identifier, then checks the controllers, the
 * editor's state and the library. Pictures go into the camera roll before launch() and are
 * imported after it. The long test is one chain on one editor: look, tool, crop and text pile up,
 * so a later check depends on the earlier steps. Its export is measured against a library count
 * taken before the editor opens.
 */
#include <gtest/gtest.h>

#include "Model/KivImageCore.h"
#include "app/startup/FlowTesting.h"
#include "editor/photo/EditVC.h"
#include "export/CustomPhotoAlbum.h"
#include "export/SaveVC.h"
#include "platform/foundation/Logger.h"
#include "platform/photos/Asset.h"
#include "platform/photos/AssetCollection.h"
#include "render/photo/LAdjustments.h"
#include "render/photo/RendererWarmUp.h"

namespace mirvok {
namespace {

class PhotoFlow : public testing::PhotoEditorFlowTest {
 protected:
  // Needs editor_ set and its menu alive. The scroll is unanimated and the loop is drained before
  // the tap, so that a row outside the visible part of the strip has its cell in place when it is
  // looked up by name.
  void tapMenu(int64_t row) {
    auto& menu = *editor_->menuCollectionView.lock();
    menu.scrollToItem({0, row}, ui::CollectionView::ScrollPosition::centeredHorizontally, false);
    driver_->runUntilIdle();
    driver_->tap("menu." + std::to_string(row));
    driver_->runUntilIdle();
  }
};

// The renderer warms up at launch and again after an import; both report a kernel self-test
// that found a fault.
TEST_F(PhotoFlow, BothRendererWarmUpsReportAFailedKernelSelfTest) {
  testing::media::smallPNG(cameraRoll() / "screen.png");
  // Capturing starts before launch(), otherwise the first warm-up's line could be missed.
  fnd::LogCapture log;
  launch([] {
    installKernelHealthReader([] {
      return KernelHealthStatus{true, {"dvDetails"}, "1 kernel off: dvDetails"};
    });
  });
  importFromLibrary();
  ASSERT_EQ(home_->gridItems.size(), 1u);
  quit();  // waits for both warm-ups
  size_t reported = 0;
  // Whole lines are compared and the count is exact: a silent warm-up would give 1, a repeated
  // report 3.
  for (const auto& line : log.lines())
    if (line == "[KernelHealth] 1 kernel off: dvDetails") ++reported;
  EXPECT_EQ(reported, 2u);
}

TEST_F(PhotoFlow, ImportEditExport) {
  testing::media::turnedPhoneJPEG(cameraRoll() / "IMG_0001.JPG");
  testing::media::smallPNG(cameraRoll() / "screen.png");
  launch();
  EXPECT_TRUE(driver_->find("home.emptyText"));

  // Both pictures come in, the phone's upright.
  importFromLibrary();
  ASSERT_EQ(home_->gridItems.size(), 2u);
  EXPECT_FALSE(driver_->alert());
  // The grid's order is not relied on; the phone's picture is known by its stored size. Stored
  // sideways, at 4000 by 3000, it would match nothing and leave -1 for the ASSERT below.
  int64_t phone = -1;
  for (size_t i = 0; i < home_->gridItems.size(); ++i) {
    const auto& photo = **home_->gridItems[i].photo();
    if (KivImageCore::storedPixelSize(*photo.originalImageURL(), *photo.folderName()) ==
        cg::Size(3000, 4000))
      phone = int64_t(i);
  }
  ASSERT_GE(phone, 0) << "the turned JPEG is not stored upright";
  // Counted after the import, so that the export alone accounts for the one asset more.
  const size_t libraryBefore = ph::PhotoLibrary::shared()->state().allAssets().size();

  driver_->doubleTap("gridCell." + std::to_string(phone));
  // editor_ is assigned anew on each poll and stays null until the editor is on top.
  ASSERT_TRUE(waitFor([&] {
    editor_ = top<EditVC>();
    return editor_ && editor_->previewImageView.lock()->image() &&
           driver_->find("editorDoneButton");
  }));

  // Every tab shows its strip.
  struct Tab {
    int64_t row;
    const char* shown;
  };
  for (const Tab tab :
       {Tab{EditVC::kivs, "presets.strip"}, Tab{EditVC::filtersMenu, "look.0.0"},
        Tab{EditVC::tools, "tool.Contrast"}, Tab{EditVC::effects, "tool.Grain"},
        Tab{EditVC::textures, "tool.Dust"}, Tab{EditVC::text, "addTextLayerButton"}}) {
    tapMenu(tab.row);
    EXPECT_TRUE(driver_->find(tab.shown)) << "tab " << tab.row;
  }

  // A look.
  tapMenu(EditVC::filtersMenu);
  EXPECT_FALSE(editor_->filterCollectionView.lock()->isHidden());
  EXPECT_TRUE(waitFor([&] { return test::lookCellsShowThumbnails(*editor_); }));
  driver_->tap("look.1.1");
  EXPECT_EQ(editor_->selectedFilterIndex, (ui::IndexPath{1, 1}));
  EXPECT_NE(editor_->kivEditor->selectedFilter, "NO FILTER");

  // A tool, moved and kept.
  tapMenu(EditVC::tools);
  driver_->tap("tool.Contrast");
  EXPECT_FALSE(editor_->toolPanels.basicToolView.lock()->isHidden());
  // Only a change from this value is checked, so the test does not depend on the slider's scale.
  const float contrastBefore = editor_->kivEditor->adjustments->contrast;
  driver_->drag("basicToolSlider", {60, 0});
  driver_->tap("basicToolDoneButton");
  driver_->advance(1);
  EXPECT_NE(editor_->kivEditor->adjustments->contrast, contrastBefore);

  // A crop: the cropper turns the picture a quarter and its Done keeps it.
  driver_->tap("tool.Adjust");
  driver_->advance(1);
  driver_->tap("cropper.rotate");
  driver_->advance(1);
  driver_->tap("cropper.done");
  driver_->advance(1);
  EXPECT_EQ(driver_->topViewController(), editor_);
  ASSERT_TRUE(editor_->kivEditor->croppedImage);
  // The quarter turn swaps the stored 3000 by 4000, which also shows that the crop cut the full
  // picture and not a smaller preview.
  EXPECT_EQ(editor_->kivEditor->croppedImage->originalImage->size(), (cg::Size{4000, 3000}));

  // A text layer.
  tapMenu(EditVC::text);
  driver_->tap("addTextLayerButton");
  ASSERT_EQ(editor_->kivEditor->textLayers.size(), 1u);
  // Views are keyed by layer id, so this ties the new layer to its view.
  EXPECT_TRUE(editor_->textLayerViews.contains(editor_->kivEditor->textLayers[0].id));
  driver_->tap("textDoneButton");

  // Done opens the export sheet; its call to action saves the edit to the library.
  driver_->tap("editorDoneButton");
  driver_->advance(1);
  ASSERT_TRUE(top<SaveVC>());
  driver_->tap("saveCTA");
  // Nothing presented over home means that both the sheet and the editor have closed; the results
  // are read only then.
  ASSERT_TRUE(waitFor([&] { return !home_->presentedViewController(); }));
  EXPECT_EQ(fnd::UserDefaults::standard()->integer("exportCounter"), 1);
  EXPECT_EQ(home_->popupLabel->text(), "Saved & Exported");
  EXPECT_EQ(ph::PhotoLibrary::shared()->state().allAssets().size(), libraryBefore + 1);
  // The album holds the full-size cut, turned a quarter.
  const auto album = CustomPhotoAlbum::fetchAlbum();
  ASSERT_TRUE(album);
  const auto exported = ph::Asset::fetchAssets(*album).firstObject();
  ASSERT_TRUE(exported);
  EXPECT_EQ(exported->pixelWidth(), 4000);
  EXPECT_EQ(exported->pixelHeight(), 3000);
}

}  // namespace
}  // namespace mirvok
