// The gallery and the photo editor drawn headless at the screen's scale, written to the build's
// screens folder (MIRVOK_SCREENS overrides it): every text whole, the picture at device pixels.

#include "app/startup/FlowTesting.h"
#include "platform/graphics/ImageSource.h"
#include "platform/uikit/Screen.h"

namespace mirvok::testing {
namespace {

class ScreensFlow : public PhotoEditorFlowTest {
 protected:
  void TearDown() override {
    PhotoEditorFlowTest::TearDown();
    ui::Screen::main().scale = scaleBefore_;
  }

  // Writes the window as `name` at the screen's scale and checks what it shows.
  void shoot(const std::string& name) {
    const char* dir = std::getenv("MIRVOK_SCREENS");
    const fs::path file = fs::path(dir && *dir ? dir : MIRVOK_SCREENS_DIR) / name;
    fs::create_directories(file.parent_path());
    EXPECT_EQ(driver_->clippedTexts(), std::vector<std::string>{}) << name;
    ASSERT_TRUE(driver_->screenshot(file.string())) << file;
    const auto png = cg::ImageSource::createWithURL(file.string());
    ASSERT_TRUE(png) << file;
    const auto image = png->createImage(0);
    ASSERT_TRUE(image) << file;
    const auto& screen = ui::Screen::main();
    EXPECT_EQ(image->width(), size_t(std::lround(screen.bounds.width() * screen.scale))) << name;
    EXPECT_EQ(image->height(), size_t(std::lround(screen.bounds.height() * screen.scale))) << name;
  }

  const double scaleBefore_ = ui::Screen::main().scale;
};

TEST_F(ScreensFlow, TheGalleryAndThePhotoEditorAtScalesOneAndTwo) {
  media::smallPNG(cameraRoll() / "screen.png");
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    const std::string suffix = "@" + std::to_string(int(scale)) + "x.png";
    // The app starts on a screen of that scale, as the host sets it before the launch.
    ui::Screen::main().scale = scale;
    launch();
    if (home_->gridItems.empty()) importFromLibrary();
    ASSERT_EQ(home_->gridItems.size(), 1u);
    driver_->advance(1);
    shoot("gallery" + suffix);

    driver_->doubleTap("gridCell.0");
    ASSERT_TRUE(waitFor([&] {
      editor_ = top<EditVC>();
      return editor_ && editor_->previewImageView.lock()->image() &&
             driver_->find("editorDoneButton");
    }));
    driver_->advance(1);
    shoot("photo-editor" + suffix);
    test::stopEditor(*editor_);
    editor_.reset();
    TextureManager::shared().waitForPreloads();
    quit();
  }
}

}  // namespace
}  // namespace mirvok::testing
