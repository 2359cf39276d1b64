#pragma once

// Shared by the gallery's screen tests: a temporary store on a manual clock, the home screens
// registered, fake video services, and the gallery shown under a test driver.

#include <gtest/gtest.h>

#include <memory>

#include "Model/MirvokVideo.h"
#include "Model/testdata/StoreFixture.h"
#include "home/HomeScreens.h"
#include "home/HomeVC.h"
#include "home/testdata/FakeVideoServices.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/ViewController.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok::test {

class GalleryFixture : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    loadBundleOnce();
    ui::Application::shared().reset();
    registerHomeScreens();
    fnd::UserDefaults::standard()->set("migrateImagesToDisk", true);
    HomeVideoServices::install(videos_);
  }
  void TearDown() override {
    driver_.reset();
    home_.reset();
    HomeVC::waitForBackgroundWork();
    uninstall();
    HomeVideoServices::install(nullptr);
    ui::Application::shared().reset();
    ph::PhotoLibrary::resetSharedForTesting();
    StoreFixture::TearDown();
  }
  // Removes what a test installed beyond the gallery's video services, once the gallery's
  // background work has finished.
  virtual void uninstall() {}

  void show() {
    home_ = std::static_pointer_cast<HomeVC>(ui::Storyboard::instantiate("Main", "HomeVC"));
    driver_ = std::make_unique<ui::Driver>(home_);
    driver_->runUntilIdle();
    // Thumbnails come from a worker.
    fnd::RunLoop::main().runUntil([&] { return true; }, 0.2);
    driver_->runUntilIdle();
  }

  // Asks for the first item's quick edits twice, the second time while the first opens, and
  // advances the clock until the request ends: the screen then presented, none while it opens.
  std::shared_ptr<ui::ViewController> openQuickEditsTwice() {
    home_->selectedItems = {HomeVC::itemID(home_->gridItems[0])};
    home_->openQuickEditsForSelection();
    EXPECT_TRUE(home_->isOpeningQuickEdits);
    home_->openQuickEditsForSelection();
    const bool ended = fnd::RunLoop::main().runUntil(
        [&] {
          driver_->advance(0.1);
          return !home_->isOpeningQuickEdits;
        },
        fnd::test::kWaitBound);
    driver_->runUntilIdle();
    return ended ? home_->presentedViewController() : nullptr;
  }
  // A stored video of 1920 × 1080 whose source the fake services resolve to a missing file.
  std::shared_ptr<MirvokVideo> addVideo() {
    auto video = MirvokVideo::make(context());
    video->setId(fnd::UUID());
    video->setCreated_at(fnd::Date(clock_->wallSinceReferenceDate()));
    video->setNaturalWidthPx(1920);
    video->setNaturalHeightPx(1080);
    context()->save();
    videos_->list.push_back(video);
    videos_->sources[video->id()->uuidString()] = "/nonexistent/clip.mov";
    return video;
  }

  std::shared_ptr<fnd::ManualClock> clock_ = fnd::ManualClock::make();
  fnd::ScopedClock scoped_{clock_};
  std::shared_ptr<FakeVideos> videos_ = std::make_shared<FakeVideos>();
  std::shared_ptr<HomeVC> home_;
  std::unique_ptr<ui::Driver> driver_;
};

}  // namespace mirvok::test
