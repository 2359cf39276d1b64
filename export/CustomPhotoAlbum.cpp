/*
 * Saves photos into the photo library's own album for the app, one after another on a serial
 * queue. save() moves its arguments onto the queue, saveNow() checks access and finds or creates
 * the album, and addImage() encodes the JPEG, writes it to a temporary file and asks the library
 * to take it. Library changes answer asynchronously, so the queue blocks until each outcome is
 * known; a second save therefore starts only after the first has finished. After construction the
 * held album is read and written on that queue alone. Success and failure both reach the caller
 * through completeOnMain().
 */
#include "export/CustomPhotoAlbum.h"

#include <filesystem>

#include "export/ExportJPEG.h"
#include "export/LExportMetadataDiag.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/AssetCollection.h"
#include "platform/photos/ChangeRequests.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/PhotosError.h"

namespace mirvok {
namespace {

// Runs a library change and waits for its outcome (the library answers on its own queue).
std::pair<bool, CustomPhotoAlbum::ErrorRef> performChangesAndWait(std::function<void()> changes) {
  // The callback writes to these locals by reference. That holds because wait() keeps the function
  // from returning until signal(), which comes after both values are set.
  fnd::DispatchSemaphore done(0);
  bool success = false;
  CustomPhotoAlbum::ErrorRef error;
  ph::PhotoLibrary::shared()->performChanges(std::move(changes),
                                             [&](bool ok, ph::ErrorRef e) {
                                               success = ok;
                                               error = std::move(e);
                                               done.signal();
                                             });
  // Must not be reached on the queue where the library answers: the callback could then never run
  // and the wait would not end.
  done.wait();
  return {success, error};
}

// Posts the completion even when already on the main queue, so it does not run inside the caller's
// own call. An empty completion is accepted and skipped.
void completeOnMain(const CustomPhotoAlbum::Completion& completion, bool success,
                    CustomPhotoAlbum::ErrorRef error) {
  fnd::DispatchQueue::main()->async(
      [completion, success, error] { if (completion) completion(success, error); });
}

// A failed change can come without an error object; the log line still needs a text.
std::string errorText(const CustomPhotoAlbum::ErrorRef& error) {
  return error ? error->localizedDescription() : std::string("unknown error");
}

}  // namespace

// The enum value becomes the error code, authNotGranted 0 and jpegEncodeFailed 1, and saveError()
// casts it back. Reordering the cases would change the reported codes.
CustomPhotoAlbumError::CustomPhotoAlbumError(SaveError error)
    : fnd::Error(kCustomPhotoAlbumErrorDomain, static_cast<int64_t>(error),
                 error == SaveError::authNotGranted ? "save to the photo library: access not granted"
                                                    : "save to the photo library: no JPEG data") {}

std::shared_ptr<CustomPhotoAlbum> CustomPhotoAlbum::shared() {
  // Built on the first call and then kept; the language makes this initialisation safe against
  // several threads calling at once.
  static const auto instance = make();
  return instance;
}

std::shared_ptr<CustomPhotoAlbum> CustomPhotoAlbum::make() {
  // The writer has to be owned by a shared_ptr, because save() calls shared_from_this(), which
  // throws on an object without such an owner.
  return std::make_shared<CustomPhotoAlbum>();
}

// The first album lookup runs on the constructing thread, before any work is on the queue. Finding
// none is no error: saveNow() looks again.
CustomPhotoAlbum::CustomPhotoAlbum()
    : queue_(fnd::DispatchQueue::make("com.mirvok.photoAlbum")), assetCollection_(fetchAlbum()) {}

// Gives the first album with the title. No such album and no read access both give null, so a
// caller that must tell them apart checks the access first, as saveNow() does.
std::shared_ptr<const ph::AssetCollection> CustomPhotoAlbum::fetchAlbum() {
  try {
    return ph::AssetCollection::fetchAssetCollections(
               ph::AssetCollectionType::album, ph::AssetCollectionSubtype::any,
               ph::FetchOptions::withPredicate("title = %@", {kCustomPhotoAlbumTitle}))
        .firstObject();
  } catch (const fnd::Error&) {
    return nullptr;  // no read access
  }
}

std::shared_ptr<const ph::AssetCollection> CustomPhotoAlbum::assetCollection() const {
  // A sync onto the queue from the queue itself would wait for itself forever, so code already
  // running there reads the field directly.
  if (queue_->isCurrent()) return assetCollection_;
  return queue_->sync([this] { return assetCollection_; });
}

void CustomPhotoAlbum::save(std::shared_ptr<const ui::Image> image,
                            std::optional<cg::PropertyDictionary> metadata,
                            std::optional<std::string> description, Completion completion) {
  // The block holds the writer and all arguments, so the caller may drop its writer right after
  // this returns.
  queue_->async([self = shared_from_this(), image = std::move(image),
                 metadata = std::move(metadata), description = std::move(description),
                 completion = std::move(completion)] {
    self->saveNow(image, metadata, description, completion);
  });
}

void CustomPhotoAlbum::saveNow(const std::shared_ptr<const ui::Image>& image,
                               const std::optional<cg::PropertyDictionary>& metadata,
                               const std::optional<std::string>& description,
                               const Completion& completion) {
  // Checked on each save, as the user can change the access between two exports. Limited access is
  // enough; an access not yet asked for is refused, since no prompt is raised here.
  const auto status = ph::PhotoLibrary::authorizationStatus(ph::AccessLevel::readWrite);
  if (status != ph::AuthorizationStatus::authorized &&
      status != ph::AuthorizationStatus::limited) {
    completeOnMain(completion, false,
                   std::make_shared<CustomPhotoAlbumError>(
                       CustomPhotoAlbumError::SaveError::authNotGranted));
    return;
  }
  // Looked up again for each save, since the album may have been made elsewhere after
  // construction.
  if (auto found = fetchAlbum()) assetCollection_ = std::move(found);
  if (!assetCollection_) {
    const auto [created, error] = performChangesAndWait([] {
      ph::AssetCollectionChangeRequest::creationRequestForAssetCollection(kCustomPhotoAlbumTitle);
    });
    if (!created) {
      // Reported, not passed over: the photo would otherwise land outside the album.
      fnd::print("Create album error: " + errorText(error));
      completeOnMain(completion, false, error);
      return;
    }
    // The change reports only its outcome, so the new album is fetched by its title.
    assetCollection_ = fetchAlbum();
  }
  addImage(image, metadata, description, completion);
}

void CustomPhotoAlbum::addImage(const std::shared_ptr<const ui::Image>& image,
                                const std::optional<cg::PropertyDictionary>& metadata,
                                const std::optional<std::string>& description,
                                const Completion& completion) {
  if (LExportMetadataDiag::isEnabled()) {
    fnd::print("🔍 addImage: About to create JPEG with metadata keys: " +
               (metadata ? LExportMetadataDiag::sortedKeys(*metadata) : std::string("[]")));
    LExportMetadataDiag::dumpMetadata(metadata, "addImage");
  }
  // Encoding comes before any file is made, so a picture that gives no JPEG leaves nothing to
  // clean up.
  const auto data = jpegDataWithMetadata(image, metadata, description);
  if (!data) {
    fnd::print("❌ addImage: Failed to create JPEG data");
    completeOnMain(completion, false,
                   std::make_shared<CustomPhotoAlbumError>(
                       CustomPhotoAlbumError::SaveError::jpegEncodeFailed));
    return;
  }
  // A fresh UUID for each save keeps file names from colliding.
  const auto file = fnd::Container::tmp() / (fnd::UUID().uuidString() + "-mirvok-export.jpg");
  try {
    fnd::writeAtomically(file, *data);
  } catch (const fnd::Error& e) {
    fnd::print("❌ addImage: kunde inte skriva temp-fil: " + e.localizedDescription());
    // The caught error ends with this handler while the completion runs later, so it gets a copy
    // of its own.
    completeOnMain(completion, false, std::make_shared<fnd::Error>(e));
    return;
  }
  // The change block uses this local copy, so it need not touch the field that belongs to the
  // writer's queue.
  const auto album = assetCollection_;
  std::string identifier;
  // With the preference off the photo is dated to the moment of export. With it on no date is set
  // here, and the library takes the one in the file's metadata.
  const bool newDate = !fnd::UserDefaults::standard()->boolean("preserveDateCaptured");
  const auto [success, error] = performChangesAndWait([&] {
    auto request = ph::AssetCreationRequest::forAsset();
    ph::AssetResourceCreationOptions options;
    options.originalFilename = fnd::UUID().uuidString() + "-mirvok-app.jpg";
    options.uniformTypeIdentifier = "public.jpeg";
    // Lets the library move the temporary file in place of making a second copy.
    options.shouldMoveFile = true;
    if (newDate) request->setCreationDate(fnd::Date::now());
    request->addResource(ph::AssetResourceType::photo, file, options);
    // The placeholder stands for the photo before it exists, so creating it and adding it to the
    // album fit in one change. Its identifier is kept for the checks afterwards.
    if (auto placeholder = request->placeholderForCreatedAsset()) {
      identifier = placeholder->localIdentifier();
      if (album)
        if (auto change = ph::AssetCollectionChangeRequest::changeRequest(*album))
          change->addAssets({placeholder});
    }
  });
  if (error) fnd::print("❌ addImage: Photos save failed: " + error->localizedDescription());
  // The checks compare against the bytes in memory, because the file itself may have been moved by
  // now.
  if (success && !identifier.empty()) {
    LExportMetadataDiag::verifyPhotosAsset(identifier, *data);
    LExportMetadataDiag::runIngestMatrix(*data, nullptr);
  }
  // After a success the library has taken the file over; a copy it made is removed too.
  std::error_code ec;
  // The error_code form does not throw, and a file that is already gone is the normal case after a
  // success.
  std::filesystem::remove(file, ec);
  // Comes after the removal, so the temporary file has been dealt with by the time the caller
  // hears of the outcome.
  completeOnMain(completion, success, error);
}

}  // namespace mirvok
