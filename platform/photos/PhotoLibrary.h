#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/DispatchQueue.h"
#include "platform/photos/AuthorizationStatus.h"
#include "platform/photos/PhotosError.h"

namespace ph {

class LibraryState;

// PHPhotoLibrary on a folder: $MIRVOK_PHOTOS (default ~/Pictures/Mirvok) holds the assets the
// app adds and the index; the imported folder (the setting "photosImportFolder", default
// ~/Pictures; empty for none) is indexed and read in place, never written.
//
// Authorisation per access level is kept in the settings "photosAccessReadWrite" and
// "photosAccessAddOnly"; a request while not determined stores the answer of the setting
// "photosAccessAnswer" (authorised unless set), as a person answering the prompt would.
// Answers and change completions come on the library's serial queue, never the main thread.
class PhotoLibrary {
 public:
  static std::shared_ptr<PhotoLibrary> shared();
  ~PhotoLibrary();
  PhotoLibrary(const PhotoLibrary&) = delete;
  PhotoLibrary& operator=(const PhotoLibrary&) = delete;

  // $MIRVOK_PHOTOS, and the folder in it that holds the originals the app adds.
  static std::filesystem::path libraryFolder();
  static std::filesystem::path originalsFolder();

  static AuthorizationStatus authorizationStatus(AccessLevel level);
  static void requestAuthorization(AccessLevel level,
                                   std::function<void(AuthorizationStatus)> handler);

  // Runs `changes` on the library queue, one change request at a time; the requests it makes
  // are applied together or not at all: files written atomically, then the index rows in one
  // transaction. `completion` runs on the library queue with the outcome.
  using Completion = std::function<void(bool success, ErrorRef error)>;
  void performChanges(std::function<void()> changes, Completion completion);

  // Indexes files added to the imported folder since the last scan and forgets vanished ones.
  // Runs on the library queue, after pending changes; waits for it.
  void rescan();

  // Test hooks.
  static void setAuthorizationStatusForTesting(AccessLevel level, AuthorizationStatus status);
  static void setAuthorizationAnswerForTesting(AuthorizationStatus answer);
  // The next performChanges fails this way: interrupted (3301) or invalid (−1) before
  // anything is written, out of library space (3305) once the files are written, or a full
  // disk (POSIX 28 under Cocoa 640) while the last file is written.
  enum class Failure { operationInterrupted, invalid, notEnoughSpace, diskFull };
  void injectFailureForTesting(Failure failure);
  // Marks an asset's original as kept only in the cloud; a download takes `seconds`.
  void markCloudOnlyForTesting(const std::string& localIdentifier, double seconds);
  // Forgets the shared library, so the next shared() opens $MIRVOK_PHOTOS again.
  static void resetSharedForTesting();

  // The folders, index and queues, for the layer's own requests and pickers.
  LibraryState& state() { return *state_; }

 private:
  PhotoLibrary();
  std::unique_ptr<LibraryState> state_;
};

}  // namespace ph
