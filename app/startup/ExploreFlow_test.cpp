#include <gtest/gtest.h>

#include "app/startup/FlowTesting.h"
#include "render/photo/LAdjustments.h"

namespace mirvok {
namespace {

using ExploreFlow = testing::PhotoEditorFlowTest;

// From the photo editor: Explore, an edit's detail page and USE EDIT, which applies it.
TEST_F(ExploreFlow, DetailUseEdit) {
  testing::media::smallPNG(cameraRoll() / "screen.png");
  storeCatalog();
  launch();
  importFromLibrary();
  driver_->doubleTap("gridCell.0");
  ASSERT_TRUE(waitFor([&] {
    editor_ = top<EditVC>();
    return editor_ && driver_->find("explore.entry");
  }));

  // The editor's and explore's texts all show whole on the phone's screen.
  EXPECT_EQ(driver_->clippedTexts(), std::vector<std::string>{});
  driver_->tap("explore.entry");
  ASSERT_TRUE(waitForView("explore.edit.a"));
  EXPECT_EQ(driver_->clippedTexts(), std::vector<std::string>{});
  driver_->tap("explore.edit.a");
  ASSERT_TRUE(waitForView("detail.use"));
  EXPECT_TRUE(driver_->find("detail.name"));
  driver_->tap("detail.use");
  ASSERT_TRUE(waitFor([&] { return driver_->topViewController() == editor_; }));
  EXPECT_GT(editor_->kivEditor->adjustments->grainAmount, 0);
}

}  // namespace
}  // namespace mirvok
