#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "analytics/AnalyticsRecords.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"

namespace av {
class AssetReader;
class AssetWriter;
}  // namespace av

namespace mirvok {

class FilterHolder;

// Writes one video edit into a QuickTime movie in the temporary folder and adds it to the
// photo library. The export renders from its own copy of the edit with effect objects of its
// own, so the holder that the preview plays with is never changed.
namespace VideoExporter {

// Why an export ended without a movie.
struct ExportFailed {
  std::string text;  // where reading or writing failed
};
struct DiskFull {
  std::string text;
};
struct PhotosSaveFailed {
  std::shared_ptr<const fnd::Error> error;
};
struct SessionInitFailed {};  // the source has no video track
struct PhotosAuthDenied {};
struct Cancelled {};
using ExportError =
    std::variant<ExportFailed, DiskFull, PhotosSaveFailed, SessionInitFailed, PhotosAuthDenied,
                 Cancelled>;

// The movie's file URL, or why there is none.
using Result = std::variant<fnd::URL, ExportError>;
using Completion = std::function<void(const Result&)>;
using Progress = std::function<void(float fraction)>;

// One running export. Cancelling is safe from any thread; the export then ends with Cancelled
// and leaves no file, unless its movie is already in the library.
class Task {
 public:
  Task(std::shared_ptr<av::AssetReader> reader, std::shared_ptr<av::AssetWriter> writer);
  void cancel();
  bool isCancelled() const;

  const std::shared_ptr<av::AssetReader>& reader() const { return reader_; }
  const std::shared_ptr<av::AssetWriter>& writer() const { return writer_; }

 private:
  std::shared_ptr<av::AssetReader> reader_;
  std::shared_ptr<av::AssetWriter> writer_;
  mutable std::mutex lock_;
  bool cancelled_ = false;
};

// Starts the export of `source` with the holder's edit; the trim counts when start < end.
// Progress gets 0 at once, then one fraction per frame on the main queue, and 1 last. The
// completion runs once, on the main queue (synchronously, before this returns nullptr, when
// the export cannot be set up).
std::shared_ptr<Task> exportVideo(const fnd::URL& source, const FilterHolder& holder,
                                  double trimStart, double trimEnd, Progress progress,
                                  Completion completion);
// The same into `movie`, a file that must not exist yet ("mirvok-app-<UUID>.mov" in the
// temporary folder above).
std::shared_ptr<Task> exportVideo(const fnd::URL& source, const FilterHolder& holder,
                                  double trimStart, double trimEnd, const std::filesystem::path& movie,
                                  Progress progress, Completion completion);

// The first frame of the export composition; the completion gets none when it cannot be
// rendered. Always on the main queue.
void renderFirstFrame(const fnd::URL& source, const FilterHolder& holder,
                      std::function<void(cg::ImageRef)> completion);

// True when the error, or one of the errors under it, means the device ran out of space.
bool isDiskFull(const fnd::Error& error);

// Adds the movie to the photo library with add-only access (asked for when not yet decided),
// retrying passing library failures after 0.5 s and then 1 s. The completion runs once, on the
// main queue, with the URL or the error. The file is left where it is.
void saveToPhotoLibrary(const fnd::URL& movie, Completion completion);
// Whether a library error is passing (interrupted, or the invalid code).
bool isRetryablePhotosError(const fnd::Error& error);

// The error's text for logs.
std::string describe(const ExportError& error);

// An export error as an error object that names its case, message and wrapped library error
// to the export error events.
class CasedError final : public fnd::Error, public ExportErrorCase {
 public:
  explicit CasedError(ExportError error);
  Origin exportErrorOrigin() const override { return Origin::videoExporter; }
  std::string exportErrorCase() const override;
  std::optional<std::string> exportErrorMessage() const override;
  const fnd::Error* exportWrappedError() const override;

 private:
  ExportError error_;
};

}  // namespace VideoExporter
}  // namespace mirvok
