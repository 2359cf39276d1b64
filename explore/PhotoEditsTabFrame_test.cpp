/*
 * Runs the photo editor with the EDITS tab's factory installed and checks the two together:
 * opening and closing explore, applying a preset, the bottom panel's layout, wheel input,
 * cropping, and the editor with the tab switched off. Each test opens its own editor on a stored
 * photo and reaches the frame through the editor's photoEditsHost. Timers and background work are
 * moved on by hand, so a test must advance or settle before it reads a result.
 */
#include "explore/PhotoEditsTabFrame.h"

#include <gtest/gtest.h>

#include "catalog/EditsHost.h"
#include "editor/photo/testdata/EditorFixture.h"
#include "home/HomeVC.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testdata/Waiting.h"
#include "render/photo/KivEditor.h"
#include "render/photo/KivEditorPresets.h"

namespace mirvok {
namespace {

class PhotoEditsTabFrameTest : public test::EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    // The factory has to be in place before a test opens an editor, as that is where the frame
    // comes from.
    installExplore();
  }
  void TearDown() override {
    EditorFixture::TearDown();
    // The factory is global state, so it is cleared for later tests, after the fixture has
    // finished its own teardown.
    PhotoEditsHosting::installFactory(nullptr);
  }
};

// Follows one editor from opening to leaving the tab; the steps depend on each other and on their
// order.
TEST_F(PhotoEditsTabFrameTest, TheEditorsTabOpensExploreOverThePhotoAndAppliesToIt) {
  auto editor = open(storePhoto());
  // The cast shows that the editor's host came from the installed factory and is this frame type.
  auto frame = std::dynamic_pointer_cast<PhotoEditsTabFrame>(editor->photoEditsHost);
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->host()->editorHasAppeared);
  EXPECT_TRUE(frame->host()->isEditsTabVisible());
  EXPECT_TRUE(frame->host()->basePreview());  // thumbnails start from the editor's preview
  EXPECT_EQ(frame->kivEditor(), editor->kivEditor);
  EXPECT_TRUE(editor->editHintLabel->isHidden());

  driver().tap("explore.entry");
  driver().advance(1.0);  // the entry waits up to 0.8 s for the first rows' thumbnails
  ASSERT_TRUE(driver().find("explore"));
  EXPECT_TRUE(frame->host()->isExploreOpen);
  driver().tap("explore.close");
  driver().advance(0.5);
  EXPECT_FALSE(driver().find("explore"));
  EXPECT_FALSE(frame->host()->isExploreOpen);

  // Applying through the host changes the editor's values and reports the key.
  LightweightPreset preset;
  // The name and the catalogue ID differ on purpose for the key check below: the reported key is
  // built from the ID, "catalog:grainy", and not from "Grainy".
  preset.name = "Grainy";
  preset.catalogID = "grainy";
  preset.params.grainAmount = 0.7f;
  bool done = false;
  frame->host()->apply(preset, [&] { done = true; });
  // The completion flag and the editor's values are read only after pending work has finished.
  settle();
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(presetParams(*editor->kivEditor).grainAmount, 0.7f);
  EXPECT_EQ(frame->host()->lastAppliedPresetKey(), std::optional<std::string>("catalog:grainy"));

  // Other bottom panels hide the tab.
  editor->setSelectedMenu(EditVC::filtersMenu);
  EXPECT_FALSE(frame->host()->isEditsTabVisible());
}

// Checks the stack from the bottom up: the menu's lower edge against the safe area, then both
// panel areas resting on the menu's upper edge.
TEST_F(PhotoEditsTabFrameTest, TheBottomPanelAreaIsTallerForTheTabAndDropsOverTheIndicator) {
  auto editor = open(storePhoto());
  ASSERT_TRUE(editor->photoEditsHost);
  auto root = editor->view();
  const double safeBottom = root->safeAreaFrame().maxY();
  // On a screen without a bottom inset the 4-point drop would leave the screen, so the layout
  // being tested needs this.
  ASSERT_GT(root->bounds().maxY(), safeBottom);  // the phone has a home indicator
  // The EDITS menu comes first and last, so the run covers leaving the tall layout and returning
  // to it. For it the areas are 178 points high and the menu ends 4 points below the safe area;
  // for the others, 120 and 0.
  struct Case {
    int64_t menu;
    double height, belowSafeArea;
  } cases[] = {{EditVC::kivs, 178, 4},
               {EditVC::filtersMenu, 120, 0},
               {EditVC::text, 120, 0},
               {EditVC::kivs, 178, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menu);
    editor->setSelectedMenu(c.menu);
    driver().runUntilIdle();
    const cg::Rect menu = editor->menuCollectionView.lock()->frame();
    EXPECT_DOUBLE_EQ(menu.maxY(), safeBottom + c.belowSafeArea);
    for (const auto& area : {editor->exportView.lock(), editor->editsTabView.lock()}) {
      EXPECT_DOUBLE_EQ(area->frame().height(), c.height);
      EXPECT_DOUBLE_EQ(area->frame().maxY(), menu.minY());
    }
  }
}

TEST_F(PhotoEditsTabFrameTest, TheVerticalWheelLeavesTheTabBarWhereItIs) {
  auto editor = open(storePhoto());
  ASSERT_EQ(editor->selectedMenu(), EditVC::kivs);
  driver().runUntilIdle();
  auto menu = editor->menuCollectionView.lock();
  // Converted to window coordinates, in which the wheel event is placed.
  const cg::Rect shown = menu->convert(menu->bounds(), nullptr);
  const cg::Point over{shown.midX(), shown.midY()};
  // The bar sits over the home indicator, which lengthens its range by its overlap; it may
  // take the wheel sideways, as a lone strip does, but never moves up or down.
  for (const double notch : {-1.0, -1.0, -1.0, -1.0, -1.0, 1.0, 1.0, 1.0, 1.0, 1.0}) {
    driver().wheel(over, {0, notch});
    driver().advance(0.5);
    EXPECT_EQ(menu->contentOffset().y, 0) << notch;
  }
}

// The crop must replace the host's base preview and raise its source version; before that, a fresh
// editor has no applied catalogue edit to name.
TEST_F(PhotoEditsTabFrameTest, ACropGivesTheTabItsNewBaseAndNoCatalogueEditHasNoName) {
  auto editor = open(storePhoto());
  auto frame = std::dynamic_pointer_cast<PhotoEditsTabFrame>(editor->photoEditsHost);
  ASSERT_TRUE(frame);
  EXPECT_FALSE(frame->appliedCatalogEditName());
  // Read before the crop, so that the later check compares against the version of the uncropped
  // photo.
  const int64_t version = frame->host()->sourceVersion();
  editor->selectedTool = "Adjust";
  editor->openToolPanel();
  driver().advance(1);
  auto cropper = editor->presentedViewController();
  ASSERT_TRUE(cropper);
  CropperState state;
  state.viewFrame = cg::Rect(0, 0, 390, 600);
  // The box is half the image view's width, 48 of 96 points, and its full height of 64, so the
  // crop really changes the picture.
  state.cropBoxFrame = cg::Rect(0, 0, 48, 64);
  state.imageViewBoundsSize = {96, 64};
  editor->cropperConfirmed(*cropper, state);
  settle();
  driver().advance(1);
  ASSERT_TRUE(editor->kivEditor->croppedImage);
  // The host must hold the very preview object of the cropped image, not merely an equal one.
  EXPECT_EQ(frame->host()->basePreview(), editor->kivEditor->croppedImage->previewImage);
  EXPECT_GT(frame->host()->sourceVersion(), version);
}

TEST_F(PhotoEditsTabFrameTest, WithTheTabSwitchedOffTheEditorKeepsItsPresetsPanel) {
  fnd::UserDefaults::standard()->set("newPhotoEditsTab", false);
  auto editor = open(storePhoto());
  // Removed as soon as the editor is open, so the setting doesn't carry over into other tests.
  fnd::UserDefaults::standard()->removeObject("newPhotoEditsTab");
  EXPECT_FALSE(editor->photoEditsHost);
  EXPECT_FALSE(driver().find("explore.entry"));
  EXPECT_TRUE(editor->editsTabView.lock()->isHidden());
  EXPECT_FALSE(editor->presetCollectionView.lock()->isHidden());
  EXPECT_FALSE(editor->editHintLabel->isHidden());
  // The presets panel renders its previews as the gallery's background work; none may still
  // run when the test process exits.
  ASSERT_TRUE(fnd::test::signalled(*HomeVC::backgroundWork(), "the gallery's background work"));
}

}  // namespace
}  // namespace mirvok
