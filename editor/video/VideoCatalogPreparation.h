#pragma once

#include <functional>
#include <memory>
#include <optional>

namespace mirvok {

class VideoEditsHosting;

// Readies the edits catalog before a video editor opens: a sync when the catalog is empty and
// the last attempt is a minute old, a bounded wait while a sync runs, then the edits host's
// prewarm. Main queue; the waits are delayed main-queue blocks.
namespace VideoCatalogPreparation {

constexpr double kSyncAge = 60;
constexpr double kEmptyCatalogWait = 3.0;
constexpr double kCatalogWait = 1.0;
constexpr double kPollInterval = 0.03;
constexpr double kPrewarmMinWait = 1.0;
constexpr double kPrewarmMaxWait = 1.6;

// The catalog as the preparation reads it.
class Catalog {
 public:
  virtual ~Catalog() = default;
  virtual bool isEmpty() const = 0;
  virtual std::optional<double> lastSyncAttempt() const = 0;  // wall seconds
  virtual bool isSyncing() const = 0;
  virtual void sync() = 0;
};

// The shared edits catalog.
std::shared_ptr<Catalog> sharedCatalog();

// Runs the preparation; `completion` runs once, on the main queue.
void prepare(std::shared_ptr<Catalog> catalog, std::shared_ptr<VideoEditsHosting> editsHost,
             std::function<void()> completion);

}  // namespace VideoCatalogPreparation
}  // namespace mirvok
