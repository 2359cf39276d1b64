/*
 * Decides when an import's banner shows a download percentage instead of the item count.
 * registerLoad and updateProgress store a load's latest fraction, a delayed check confirms loads
 * that still have one, and labelText averages the confirmed ones. The load's id is the key of the
 * fractions, the observations and the confirmed set, so finish and reset clear all three. Delayed
 * work holds the tracker weakly and does not keep it alive.
 */
#include "home/ImportDownloadTracker.h"

#include <algorithm>
#include <vector>

#include "home/HomeScreenRules.h"
#include "platform/foundation/DispatchQueue.h"

namespace mirvok {

std::shared_ptr<ImportDownloadTracker> ImportDownloadTracker::make(std::function<bool()> active,
                                                                   std::function<void()> refresh) {
  auto tracker = std::shared_ptr<ImportDownloadTracker>(new ImportDownloadTracker());
  tracker->active_ = std::move(active);
  tracker->refresh_ = std::move(refresh);
  return tracker;
}

void ImportDownloadTracker::registerLoad(const fnd::UUID& id,
                                         const std::shared_ptr<fnd::Progress>& progress) {
  if (!progress) return;
  fractions_[id] = progress->fractionCompleted();
  // The tracker owns the observation, so a strong reference in its callback would keep both alive.
  std::weak_ptr<ImportDownloadTracker> weak = weak_from_this();
  std::weak_ptr<fnd::Progress> weakProgress = progress;
  observations_[id] = progress->observeFractionCompleted([weak, weakProgress, id](double) {
    fnd::DispatchQueue::main()->async([weak, weakProgress, id] {
      auto self = weak.lock();
      auto p = weakProgress.lock();
      // Read again on the main queue, so hops that queued up store the newest fraction.
      if (self && p) self->updateProgress(id, p->fractionCompleted());
    });
  });
  scheduleConfirmation(id);
}

void ImportDownloadTracker::updateProgress(const fnd::UUID& id, double fraction) {
  if (active_ && !active_()) return;
  const bool isNew = fractions_.count(id) == 0;
  fractions_[id] = fraction;
  // registerLoad has stored a fraction already; this serves loads first seen through an update.
  if (isNew) scheduleConfirmation(id);
  if (confirmed_.count(id) && refresh_) refresh_();
}

void ImportDownloadTracker::scheduleConfirmation(const fnd::UUID& id) {
  std::weak_ptr<ImportDownloadTracker> weak = weak_from_this();
  fnd::DispatchQueue::main()->asyncAfter(kConfirmationDelay, [weak, id] {
    if (auto self = weak.lock()) self->confirmIfRunning(id);
  });
}

void ImportDownloadTracker::confirmIfRunning(const fnd::UUID& id) {
  // A load finished within the delay has no fraction left and stays unconfirmed.
  if (!fractions_.count(id)) return;
  confirmed_.insert(id);
  if (refresh_) refresh_();
}

void ImportDownloadTracker::finish(const fnd::UUID& id) {
  if (auto it = observations_.find(id); it != observations_.end()) {
    it->second->invalidate();
    observations_.erase(it);
  }
  const bool wasConfirmed = confirmed_.erase(id) != 0;
  fractions_.erase(id);
  if (wasConfirmed && refresh_) refresh_();
}

void ImportDownloadTracker::reset() {
  for (auto& [id, observation] : observations_) observation->invalidate();
  observations_.clear();
  fractions_.clear();
  confirmed_.clear();
  shownPercent_.reset();
}

std::string ImportDownloadTracker::labelText(int64_t completed, int64_t total) {
  std::vector<double> running;
  for (const auto& id : confirmed_)
    if (auto it = fractions_.find(id); it != fractions_.end()) running.push_back(it->second);
  if (running.empty()) {
    shownPercent_.reset();
    return importCountText(completed, total);
  }
  // With 45 shown, a mean of 30 keeps 45 and a mean of 55 raises it.
  shownPercent_ = std::max(shownPercent_.value_or(0), meanPercent(running));
  return iCloudText(*shownPercent_);
}

}  // namespace mirvok
