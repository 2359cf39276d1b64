#pragma once

// Shared by the editor's screen tests: a stored photo in a temporary store, opened in the
// editor the way the gallery opens it, with helpers to let renders finish.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/testdata/StoreFixture.h"
#include "editor/photo/EditVC.h"
#include "editor/photo/EditorCells.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Driver.h"
#include "render/photo/TextureManager.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok::test {

// Cancels the editor's pending renders and thumbnails and waits for those already running.
inline void stopEditor(EditVC& editor) {
  editor.renderQueue()->cancelAll();
  editor.thumbnailQueue()->cancelAllOperations();
  editor.renderQueue()->operationQueue()->waitUntilAllOperationsAreFinished();
  editor.thumbnailQueue()->waitUntilAllOperationsAreFinished();
}

// Every look cell on screen shows its picture.
inline bool lookCellsShowThumbnails(const EditVC& editor) {
  auto cells = editor.filterCollectionView.lock()->visibleCells();
  return !cells.empty() && std::all_of(cells.begin(), cells.end(), [](const auto& cell) {
    auto look = std::dynamic_pointer_cast<FilterCVCell>(cell);
    auto image = look ? look->filterImageView.lock() : nullptr;
    return image && image->image() && image->alpha() == 1;
  });
}

class EditorFixture : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    loadBundleOnce();
    registerPhotoEditorScenes();
    ui::Application::shared().reset();
  }
  void TearDown() override {
    if (editor_) stopEditor(*editor_);
    TextureManager::shared().waitForPreloads();  // texture rows preload in the background
    editor_.reset();
    driver_.reset();
    home_.reset();
    StoreFixture::TearDown();
  }

  // Stores a photo built in code, with its metadata; the stored record.
  std::shared_ptr<KivImage> storePhoto(const std::optional<cg::PropertyDictionary>& metadata = {},
                                       int64_t width = 96, int64_t height = 64) {
    auto files = KivImageCore::makeImageFiles(*picture(width, height));
    EXPECT_TRUE(files);
    if (!files) return nullptr;
    EXPECT_TRUE(KivImageCore::saveImportedImage(*files, metadata));
    auto all = KivImageCore::fetchAllImages();
    EXPECT_FALSE(all.empty());
    return all.empty() ? nullptr : all.front();
  }

  // Opens `photo` from a stand-in gallery, full screen, and lets the first render arrive.
  // `prepare` runs before the view loads; with a renderer that holds its renders, the first
  // render is left running (`settleRenders` false).
  std::shared_ptr<EditVC> open(const std::shared_ptr<KivImage>& photo,
                               const std::function<void(EditVC&)>& prepare = {},
                               bool settleRenders = true) {
    home_ = ui::ViewController::make();
    driver_.reset();  // the clock of a driver goes with it: the old one goes first
    driver_ = std::make_unique<ui::Driver>(home_);
    editor_ = std::dynamic_pointer_cast<EditVC>(
        ui::Storyboard::instantiate(EditVC::kStoryboard, EditVC::kIdentifier));
    EXPECT_TRUE(editor_);
    editor_->kivImageItem = photo;
    editor_->inputImage = picture(96, 64);
    editor_->homeVC = home_;
    if (prepare) prepare(*editor_);
    home_->present(editor_, false);
    if (settleRenders) {
      settle();
    } else {
      driver_->runUntilIdle();
      EditVC::previewDecodeQueue()->sync([] {});  // the first render starts once it is in
      driver_->runUntilIdle();
    }
    return editor_;
  }

  // Runs the loop until the preview's decode is in and no render is in flight or waiting.
  void settle() {
    driver_->runUntilIdle();
    EditVC::previewDecodeQueue()->sync([] {});
    driver_->runUntilIdle();
    for (int i = 0; i < 1000 && editor_ && editor_->renderQueue() &&
                    (editor_->renderQueue()->isRendering() || editor_->renderQueue()->hasWaiting());
         ++i) {
      editor_->renderQueue()->operationQueue()->waitUntilAllOperationsAreFinished();
      driver_->runUntilIdle();
    }
    if (editor_) {
      editor_->thumbnailQueue()->waitUntilAllOperationsAreFinished();
      driver_->runUntilIdle();
    }
  }

  // Confirms the open tool panel with its done button, as the user does.
  void finishPanel() {
    for (const char* panel : {"basicTool", "twoSlider", "grain", "colorTone", "hsl", "texture"}) {
      const std::string done = std::string(panel) + "DoneButton";
      if (!driver_->find(done)) continue;
      driver_->tap(done);
      driver_->advance(1);  // the panel area's animation
      return;
    }
    ADD_FAILURE() << "no tool panel is open";
  }

  ui::Driver& driver() { return *driver_; }

  std::shared_ptr<ui::ViewController> home_;
  std::unique_ptr<ui::Driver> driver_;
  std::shared_ptr<EditVC> editor_;
};

}  // namespace mirvok::test
