#pragma once

// Shared by the video document tests: a temporary container with a real SQLite store, a photo
// library with an imported folder of its own, clips written at test time, and waiting on the
// main run loop for results that come back there.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Model/KivPreset.h"
#include "Model/MirvokModel.h"
#include "Model/MirvokVideo.h"
#include "Model/StoreEnvironment.h"
#include "platform/av/TestClips.h"
#include "platform/coredata/PersistentContainer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/photos/PhotosTestSupport.h"

namespace mirvok::test {

namespace fs = std::filesystem;

class VideoStoreTest : public ph::test::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    grantAccess();
    store_ = cd::PersistentContainer::make("mirvok", MirvokModel::shared());
    bool loaded = false;
    store_->loadPersistentStores([&](const fnd::Error* e) { loaded = e == nullptr; });
    ASSERT_TRUE(loaded);
    StoreEnvironment::install(store_);
  }
  void TearDown() override {
    fnd::RunLoop::main().runUntilIdle();
    StoreEnvironment::install(nullptr);
    LibraryTest::TearDown();
  }
  std::shared_ptr<cd::ManagedObjectContext> context() const { return store_->viewContext(); }

  // Leaves a change in the view context that its next save refuses (an Integer 16 value out of
  // range), so the store operation under test fails.
  void poisonNextSave() { KivPreset::make(context())->setGrainSize(100000); }

  // A clip of our writer in the test's folder, written once per name.
  fs::path clip(const std::string& name, const av::test::ClipOptions& options = {}) {
    const fs::path file = root_ / name;
    if (fs::exists(file)) return file;
    fs::create_directories(root_);
    EXPECT_EQ(av::test::writeClip(file.string(), options), av::AssetWriter::Status::completed);
    return file;
  }
  // A clip with sound (H.264 and AAC), made by FFmpeg's test sources.
  fs::path clipWithSound(const std::string& name, double seconds = 1) {
    const fs::path file = root_ / name;
    fs::create_directories(root_);
    EXPECT_TRUE(av::test::lavfiClip(file.string(), seconds, "160x120"));
    return file;
  }

  static bool waitOnMain(const std::function<bool()>& done) {
    return fnd::RunLoop::main().runUntil(done, fnd::test::kWaitBound);
  }

  std::shared_ptr<cd::PersistentContainer> store_;
};

}  // namespace mirvok::test
