#include <gtest/gtest.h>

#include "Model/KivImageCore.h"
#include "editor/photo/EditVC.h"
#include "editor/photo/FilterThumbnailManager.h"
#include "editor/photo/ToolsVC.h"
#include "editor/photo/testdata/EditorFixture.h"
#include "home/testdata/GalleryFixture.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "render/photo/LAdjustments.h"
#include "render/photo/TextureManager.h"

namespace mirvok {
namespace {

// The editor as the app opens it: the gallery's double tap on a stored photo.
class EditorFromGalleryTest : public test::GalleryFixture {
 protected:
  void SetUp() override {
    GalleryFixture::SetUp();
    registerPhotoEditorScenes();
    installFilterThumbnails();
  }
  void uninstall() override {
    if (editor_) test::stopEditor(*editor_);
    TextureManager::shared().waitForPreloads();
    editor_.reset();
    LookThumbnailProviding::install(nullptr);
  }
  // Runs the loop, the clock moving, until `done` holds.
  bool waitFor(const std::function<bool()>& done) {
    return fnd::RunLoop::main().runUntil(
        [&] {
          driver_->advance(0.05);
          return done();
        },
        fnd::test::kWaitBound);
  }
  void tapMenu(int64_t row) {
    auto& menu = *editor_->menuCollectionView.lock();
    menu.scrollToItem({0, row}, ui::CollectionView::ScrollPosition::centeredHorizontally, false);
    driver_->runUntilIdle();
    driver_->tap("menu." + std::to_string(row));
    driver_->runUntilIdle();
  }

  // Imports a w × h photo and shows the gallery; whether its cell came up.
  bool showImported(int w, int h) {
    auto files = KivImageCore::makeImageFiles(*test::picture(w, h));
    if (!files || !KivImageCore::saveImportedImage(*files, std::nullopt)) return false;
    clock_->advance(1);
    show();
    return waitFor([&] { return driver_->find("gridCell.0") != nullptr; });
  }

  // Double-taps the first photo; whether its editor came up with its picture.
  bool openFirstPhoto() {
    editor_.reset();
    driver_->doubleTap("gridCell.0");
    return waitFor([&] {
      editor_ = std::dynamic_pointer_cast<EditVC>(driver_->topViewController());
      return editor_ && editor_->previewImageView.lock()->image();
    });
  }

  std::shared_ptr<EditVC> editor_;
};

TEST_F(EditorFromGalleryTest, APhotoOpensOnTheEditorWhoseToolsLooksAndTextRowsWork) {
  ASSERT_TRUE(showImported(120, 80));
  ASSERT_TRUE(openFirstPhoto());
  ASSERT_TRUE(editor_->kivEditor);
  // The photo itself, decoded on a worker, reaches the open editor.
  EXPECT_TRUE(fnd::RunLoop::main().runUntil(
      [&] {
        return editor_->inputImage && editor_->inputImage->size() == cg::Size(120, 80) &&
               editor_->orgEditsImage;
      },
      10));
  editor_->kivEditor->adjustments->contrast = 1.06f;

  // The Tools row shows the strip; a tool opens its panel on the edit's value.
  tapMenu(EditVC::tools);
  auto strip = editor_->toolsVC.lock();
  ASSERT_TRUE(strip);
  EXPECT_FALSE(editor_->toolsView.lock()->isHidden());
  ASSERT_TRUE(driver_->find("tool.Contrast"));
  driver_->tap("tool.Contrast");
  EXPECT_FALSE(editor_->toolPanels.basicToolView.lock()->isHidden());
  EXPECT_FLOAT_EQ(editor_->toolPanels.basicToolSlider.lock()->value(), 1.06f);
  driver_->tap("basicToolDoneButton");
  driver_->advance(1);

  // The Filters row shows the look strip, which fills with the photo under each look.
  tapMenu(EditVC::filtersMenu);
  EXPECT_FALSE(editor_->filterCollectionView.lock()->isHidden());
  EXPECT_TRUE(editor_->toolsView.lock()->isHidden());
  EXPECT_TRUE(waitFor([&] { return test::lookCellsShowThumbnails(*editor_); }));

  // The Text row adds a layer over the picture.
  tapMenu(EditVC::text);
  driver_->tap("addTextLayerButton");
  ASSERT_EQ(editor_->kivEditor->textLayers.size(), 1u);
  EXPECT_TRUE(editor_->textLayerViews.contains(editor_->kivEditor->textLayers[0].id));
  driver_->tap("textDoneButton");

  // Close without saving goes back to the gallery.
  driver_->tap("editorCloseButton");
  driver_->runUntilIdle();
  ASSERT_TRUE(driver_->chooseAlertAction("Don't save"));
  driver_->advance(1);
  EXPECT_EQ(driver_->topViewController(), home_);

  // The next editor's strip fills as well, though the last one emptied the shared cache.
  ASSERT_TRUE(openFirstPhoto());
  tapMenu(EditVC::filtersMenu);
  EXPECT_TRUE(waitFor([&] { return test::lookCellsShowThumbnails(*editor_); }));
}

// The editor is up before its preview is decoded and renders it once it is in; one closed
// before then drops it.
TEST_F(EditorFromGalleryTest, TheEditorShowsBeforeItsPreviewDecodeEnds) {
  ASSERT_TRUE(showImported(3000, 2000));
  for (const bool closeFirst : {false, true}) {
    SCOPED_TRACE(closeFirst ? "closed before the decode" : "left open");
    // The decode waits until the editor is up.
    const auto decodeMayStart = fnd::DispatchSemaphore::make(0);
    std::shared_ptr<void> startDecode(nullptr,
                                      [decodeMayStart](void*) { decodeMayStart->signal(); });
    EditVC::previewDecodeQueue()->async([decodeMayStart] { (void)decodeMayStart->wait(30); });
    editor_.reset();
    driver_->doubleTap("gridCell.0");
    driver_->advance(1);
    editor_ = std::dynamic_pointer_cast<EditVC>(driver_->topViewController());
    ASSERT_TRUE(editor_);
    EXPECT_TRUE(editor_->kivEditor->previewPending);
    EXPECT_FALSE(editor_->kivEditor->previewImage);
    EXPECT_FALSE(editor_->previewImageView.lock()->image());
    if (closeFirst) {
      driver_->tap("editorCloseButton");
      driver_->runUntilIdle();
      (void)driver_->chooseAlertAction("Don't save");
      driver_->advance(1);
      ASSERT_EQ(driver_->topViewController(), home_);
    }
    startDecode.reset();
    EditVC::previewDecodeQueue()->sync([] {});
    if (closeFirst) {
      driver_->runUntilIdle();
      EXPECT_FALSE(editor_->kivEditor->previewImage);
      EXPECT_FALSE(editor_->previewImageView.lock()->image());
      continue;
    }
    ASSERT_TRUE(fnd::RunLoop::main().runUntil(
        [&] {
          driver_->advance(0.05);
          return editor_->previewImageView.lock()->image() != nullptr;
        },
        10));
    EXPECT_FALSE(editor_->kivEditor->previewPending);
    ASSERT_TRUE(editor_->kivEditor->previewImage);
    // Screen-sized, not the photo's own size.
    EXPECT_LT(editor_->kivEditor->previewImage->size().width, 3000);
    EXPECT_DOUBLE_EQ(editor_->kivEditor->scale,
                     editor_->kivEditor->previewImage->size().width / 3000);
    driver_->tap("editorCloseButton");
    driver_->runUntilIdle();
    (void)driver_->chooseAlertAction("Don't save");
    driver_->advance(1);
    ASSERT_EQ(driver_->topViewController(), home_);
  }
}

// The photo the gallery decodes for the editor is the original its full-resolution renders and
// cropper read, not decoded a second time beside it; a picture of another size (the placeholder
// of a failed decode) is not taken for it.
TEST_F(EditorFromGalleryTest, TheGallerysDecodeIsTheOriginalTheEditorRendersFrom) {
  ASSERT_TRUE(showImported(3000, 2000));
  ASSERT_TRUE(openFirstPhoto());
  ASSERT_TRUE(waitFor([&] { return editor_->inputImage->pixelWidth() == 3000; }));
  EXPECT_EQ(editor_->kivEditor->loadOriginalImageIfNeeded(), editor_->inputImage);

  editor_->kivEditor->releaseImages();
  const auto other = test::picture(30, 20);
  editor_->sourcePictureLoaded(other, other);
  const auto original = editor_->kivEditor->loadOriginalImageIfNeeded();
  ASSERT_TRUE(original);
  EXPECT_NE(original, other);
  EXPECT_EQ(original->pixelWidth(), 3000);
}

}  // namespace
}  // namespace mirvok
