#pragma once

// Photo and video documents of a temporary container: records in the store and folders on disk
// holding real picture files.

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/MirvokVideo.h"
#include "Model/testdata/StoreFixture.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "settings/ManageStorageModel.h"
#include "video/MirvokVideoCore.h"

namespace mirvok::test {

// Runs the main loop until the storage work off the main thread has finished and handed back
// its results (a delete needs the main queue for the store while it runs).
inline void settleStorageWork() {
  while (ManageStorageModel::hasBackgroundWork()) {
    fnd::RunLoop::main().runUntilIdle();
    std::this_thread::yield();
  }
  fnd::RunLoop::main().runUntilIdle();
}

class StorageFixture : public StoreFixture {
 protected:
  // A photo whose folder holds a JPEG thumbnail and `padding` bytes more.
  std::shared_ptr<KivImage> addPhoto(const std::optional<std::string>& folder, double created,
                                     size_t padding = 0) {
    auto photo = KivImage::make(context());
    photo->setFolderName(folder);
    photo->setCreated_at(fnd::Date(created));
    if (folder && documentFolder(KivImageCore::documentsDirectory(), folder)) {
      const auto dir = KivImageCore::documentsDirectory() / *folder;
      std::filesystem::create_directories(dir);
      const auto jpeg = jpegBytes(24, 30);
      fnd::writeAtomically(dir / "thumb.jpg", jpeg);
      if (padding) fnd::writeAtomically(dir / "pad.bin", std::string(padding, 'x'));
      photo->setThumbnailFileName(std::string("thumb.jpg"));
    }
    context()->save();
    return photo;
  }
  std::shared_ptr<MirvokVideo> addVideo(const std::optional<std::string>& folder, double created,
                                        double seconds, int64_t sourceType, size_t padding = 0) {
    auto video = MirvokVideo::make(context());
    video->setFolderName(folder);
    video->setCreated_at(fnd::Date(created));
    video->setVideoDurationSeconds(seconds);
    video->setSourceType(sourceType);
    if (folder && documentFolder(MirvokVideoCore::videosDirectoryURL(), folder)) {
      const auto dir = MirvokVideoCore::videosDirectoryURL() / *folder;
      std::filesystem::create_directories(dir);
      const auto jpeg = jpegBytes(32, 18);
      fnd::writeAtomically(dir / "thumb.jpg", jpeg);
      if (padding) fnd::writeAtomically(dir / "pad.bin", std::string(padding, 'x'));
      video->setThumbnailFileName(std::string("thumb.jpg"));
    }
    context()->save();
    return video;
  }
  // Loads and waits for the sizes.
  std::shared_ptr<ManageStorageModel> loadedModel() {
    auto model = ManageStorageModel::make();
    model->load();
    settle(*model);
    return model;
  }
  static void settle(ManageStorageModel&) { settleStorageWork(); }
};

}  // namespace mirvok::test
