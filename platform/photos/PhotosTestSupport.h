#pragma once

// Fixtures of the photo library tests: a library and an imported folder of their own, pictures
// written with metadata, and waiting for results that come on the library's queues.

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/av/TestClips.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/SHA256.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/TestImages.h"
#include "platform/photos/PhotoLibrary.h"

namespace ph::test {

namespace fs = std::filesystem;

// A value set on another thread, waited for until it comes; a lost callback is ended by the
// test's own timeout.
template <class T>
class Awaited {
 public:
  void set(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
    ready_ = true;
    cv_.notify_all();
  }
  T wait() {
    std::unique_lock lock(mutex_);
    fnd::test::waitOrThrow(
        cv_, lock, [&] { return ready_; }, "an answer");
    return value_;
  }
  bool isSet() {
    std::lock_guard lock(mutex_);
    return ready_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool ready_ = false;
  T value_{};
};

// Waits until `condition` holds, checking whenever `poke` runs on another thread; for values
// that change several times, such as download progress.
class Watch {
 public:
  void poke() {
    std::lock_guard lock(mutex_);
    cv_.notify_all();
  }
  template <class F>
  bool waitUntil(F condition) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return condition(); });
    return true;
  }
  std::mutex& mutex() { return mutex_; }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
};

struct ChangeOutcome {
  bool success = false;
  ErrorRef error;
};

inline ChangeOutcome performChangesAndWait(std::function<void()> changes) {
  Awaited<ChangeOutcome> done;
  PhotoLibrary::shared()->performChanges(std::move(changes), [&](bool ok, ErrorRef error) {
    done.set({ok, error});
  });
  return done.wait();
}

// A library folder, an imported folder and a container of the test's own.
class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PhotoLibrary::resetSharedForTesting();
    // Apart from the container, as the user's pictures are.
    root_ = fs::temp_directory_path() /
            ("mirvok-photos-" + std::to_string(::getpid()) + "-" + fnd::UUID().uuidString());
    libraryFolder_ = root_ / "Library";
    importFolder_ = root_ / "Imported";
    fs::create_directories(importFolder_);
    setenv("MIRVOK_PHOTOS", libraryFolder_.c_str(), 1);
    fnd::UserDefaults::standard()->set("photosImportFolder", importFolder_.string());
  }
  void TearDown() override {
    PhotoLibrary::resetSharedForTesting();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // A JPEG with these properties ({Exif}, {GPS} …) in `folder`.
  static fs::path writePicture(const fs::path& file, const cg::PropertyDictionary& properties = {},
                               size_t width = 12, size_t height = 8) {
    fs::create_directories(file.parent_path());
    auto destination = cg::ImageDestination::createWithURL(file.string(), "public.jpeg", 1);
    destination->addImage(cg::test::gradient(width, height), properties);
    EXPECT_TRUE(destination->finalize()) << destination->errorMessage();
    return file;
  }

  // A clip of `frames` frames at `fps`, with these metadata items.
  static fs::path writeMovie(const fs::path& file, int frames = 30, int fps = 30,
                             std::vector<av::MetadataItem> metadata = {}) {
    fs::create_directories(file.parent_path());
    av::test::ClipOptions clip;
    clip.frames = frames;
    clip.fps = fps;
    clip.metadata = std::move(metadata);
    EXPECT_EQ(av::test::writeClip(file.string(), clip), av::AssetWriter::Status::completed);
    return file;
  }

  static av::MetadataItem movieItem(const std::string& key, const std::string& value) {
    av::MetadataItem item;
    item.setIdentifier(std::string(av::kMetadataKeySpaceQuickTimeMetadata) + "/" + key);
    item.value = value;
    return item;
  }

  static fnd::Data pictureData(const cg::PropertyDictionary& properties = {}) {
    auto destination = cg::ImageDestination::createWithData("public.jpeg", 1);
    destination->addImage(cg::test::gradient(10, 6), properties);
    EXPECT_TRUE(destination->finalize());
    return destination->data();
  }

  static void grantAccess() {
    PhotoLibrary::setAuthorizationStatusForTesting(AccessLevel::readWrite,
                                                   AuthorizationStatus::authorized);
  }

  // Every file under a folder with a digest of its content.
  static std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> out;
    if (!fs::exists(folder)) return out;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file())
        out[fs::relative(entry.path(), folder).generic_string()] =
            fnd::hexString(fnd::sha256(fnd::readData(entry.path())));
    return out;
  }

  fnd::TemporaryContainer container_;
  fs::path root_, libraryFolder_, importFolder_;
};

}  // namespace ph::test
