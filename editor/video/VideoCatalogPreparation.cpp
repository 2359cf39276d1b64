/*
 * Starts a sync if one is due, polls until it ends or a deadline passes, then hands the completion
 * to the edits host's prewarm. If nothing is syncing, the prewarm is called directly within
 * `prepare`, with no delay. A timeout goes the same way as a finished sync, so a slow one cannot
 * hold the editor back.
 */
#include "editor/video/VideoCatalogPreparation.h"

#include "catalog/EditsCatalogStore.h"
#include "editor/video/VideoEditsHosting.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"

namespace mirvok::VideoCatalogPreparation {
namespace {

class SharedCatalog final : public Catalog {
 public:
  bool isEmpty() const override { return store().edits().empty(); }
  // Converted to plain seconds so that `prepare` can subtract it from the wall clock; no attempt
  // stays distinct from an attempt at 0.
  std::optional<double> lastSyncAttempt() const override {
    const auto d = store().lastSyncAttempt();
    if (!d) return std::nullopt;
    return d->timeIntervalSinceReferenceDate();
  }
  bool isSyncing() const override { return store().isSyncing(); }
  void sync() override { store().sync(); }

 private:
  static EditsCatalogStore& store() { return *EditsCatalogStore::shared(); }
};

void prewarm(const std::shared_ptr<VideoEditsHosting>& editsHost, std::function<void()> completion) {
  editsHost->prewarm(kPrewarmMinWait, kPrewarmMaxWait, std::move(completion));
}

// Polls every 0.03 s while the catalog syncs, at most `wait` seconds after `start`.
void waitForSync(std::shared_ptr<Catalog> catalog, std::shared_ptr<VideoEditsHosting> editsHost,
                 double start, double wait, std::function<void()> completion) {
  if (!catalog->isSyncing() || fnd::Clock::now() - start >= wait)
    return prewarm(editsHost, std::move(completion));
  // The block owns the catalog and the host, which keeps both alive between polls. `start` is
  // passed on unchanged, so the limit covers the whole wait, not each poll.
  fnd::DispatchQueue::main()->asyncAfter(
      kPollInterval, [catalog, editsHost, start, wait, completion = std::move(completion)] {
        waitForSync(catalog, editsHost, start, wait, completion);
      });
}

}  // namespace

std::shared_ptr<Catalog> sharedCatalog() { return std::make_shared<SharedCatalog>(); }

void prepare(std::shared_ptr<Catalog> catalog, std::shared_ptr<VideoEditsHosting> editsHost,
             std::function<void()> completion) {
  if (catalog->isEmpty()) {
    const auto last = catalog->lastSyncAttempt();
    // An attempt 59 seconds ago suppresses the sync, one 60 seconds ago allows it.
    if (!last || fnd::Clock::wallSeconds() - *last >= kSyncAge) catalog->sync();
  }
  // Emptiness is read again after the sync call; an empty catalog earns 3 seconds of waiting, a
  // filled one 1.
  const double wait = catalog->isEmpty() ? kEmptyCatalogWait : kCatalogWait;
  waitForSync(std::move(catalog), std::move(editsHost), fnd::Clock::now(), wait,
              std::move(completion));
}

}  // namespace mirvok::VideoCatalogPreparation
