// The photo-library save of a finished export movie.

#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/ChangeRequests.h"
#include "platform/photos/PhotoLibrary.h"
#include "video/VideoExporter.h"

namespace mirvok::VideoExporter {
namespace fs = std::filesystem;
namespace {

constexpr double kRetryDelays[] = {0.5, 1.0};  // after attempts 0 and 1; attempt 2 is the last
// Attempts are numbered from 0, so this allows three. It must stay equal to the number of entries
// in kRetryDelays, which is indexed by the attempt that failed.
constexpr int kLastAttempt = 2;

// Success, refusal and failure all leave through here, so the completion runs on the main queue
// and not inside the call that started the save.
void endOnMain(const Completion& completion, Result result) {
  fnd::DispatchQueue::main()->async([completion, result = std::move(result)] { completion(result); });
}

// Stands in when the library reports failure without an error, so that PhotosSaveFailed always
// carries one.
std::shared_ptr<const fnd::Error> noErrorGiven() {
  return std::make_shared<fnd::Error>("VideoExporter", -1, "The operation couldn't be completed.");
}

// Makes one try and, after a passing error, schedules the next: attempt 0 fails, 0.5 s pause,
// attempt 1 fails, 1.0 s pause, attempt 2 ends it either way.
void attempt(const fnd::URL& movie, int n, const Completion& completion) {
  const fs::path file = movie.path();
  ph::PhotoLibrary::shared()->performChanges(
      [file] {
        auto request = ph::AssetChangeRequest::creationRequestForAssetFromVideo(file);
        // The asset is dated now unless the user's setting asks to keep the captured date; then no
        // date is set here.
        if (request && !fnd::UserDefaults::standard()->boolean("preserveDateCaptured"))
          request->setCreationDate(fnd::Date::now());
      },
      [movie, n, completion](bool success, ph::ErrorRef error) {
        if (success) return endOnMain(completion, movie);
        // Has to precede the retry branch: it keeps n within kRetryDelays and makes sure that
        // error is not null when it is dereferenced.
        if (n >= kLastAttempt || !error)
          return endOnMain(completion, PhotosSaveFailed{error ? error : noErrorGiven()});
        if (isRetryablePhotosError(*error)) {
          fnd::DispatchQueue::global(fnd::QoS::userInitiated)
              ->asyncAfter(kRetryDelays[n], [movie, n, completion] { attempt(movie, n + 1, completion); });
          return;
        }
        endOnMain(completion, PhotosSaveFailed{error});
      });
}

// Missing or empty movies are refused before the library is asked.
std::optional<std::string> checkFile(const fs::path& file) {
  if (!fnd::FileManager::fileExists(file)) return "export file missing before Photos save";
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  // A size that cannot be read is not treated as a problem; the library then decides.
  if (!ec && size < 1) return "export file is empty";
  return std::nullopt;
}

// Expects permission to be granted already. The file check and first attempt run on a background
// queue, away from the caller's thread.
void saveAuthorized(const fnd::URL& movie, const Completion& completion) {
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([movie, completion] {
    if (auto problem = checkFile(movie.path())) return endOnMain(completion, ExportFailed{*problem});
    attempt(movie, 0, completion);
  });
}

// Limited access is enough, because the save only adds an asset.
bool allowed(ph::AuthorizationStatus status) {
  return status == ph::AuthorizationStatus::authorized || status == ph::AuthorizationStatus::limited;
}

}  // namespace

// The domain is compared as well, since the same code number can mean something else in another
// domain.
bool isRetryablePhotosError(const fnd::Error& error) {
  return error.domain() == ph::kPhotosErrorDomain &&
         (error.code() == int64_t(ph::PhotosErrorCode::operationInterrupted) ||
          error.code() == int64_t(ph::PhotosErrorCode::invalid));
}

void saveToPhotoLibrary(const fnd::URL& movie, Completion completion) {
  const auto status = ph::PhotoLibrary::authorizationStatus(ph::AccessLevel::addOnly);
  if (allowed(status)) return saveAuthorized(movie, completion);
  // The user is asked only while the status is undetermined; any other refusal ends at once
  // without a prompt.
  if (status != ph::AuthorizationStatus::notDetermined)
    return endOnMain(completion, PhotosAuthDenied{});
  // The answer arrives later, so the movie and completion are captured by value.
  ph::PhotoLibrary::requestAuthorization(
      ph::AccessLevel::addOnly, [movie, completion](ph::AuthorizationStatus answer) {
        if (allowed(answer)) saveAuthorized(movie, completion);
        else endOnMain(completion, PhotosAuthDenied{});
      });
}

}  // namespace mirvok::VideoExporter
