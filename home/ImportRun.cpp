/*
 * Passes a list of items to a worker with a limited number under way. start fills the free slots;
 * each item's end is counted on the count queue and then hops to the main queue, which frees the
 * slot, refills it and checks whether the run is over. The slot and start counters belong to the
 * main queue, so they need no lock.
 */
#include "home/ImportRun.h"

namespace mirvok {

std::shared_ptr<ImportRun> ImportRun::make(std::string countQueueLabel, size_t total,
                                           Callbacks callbacks, size_t limit) {
  return std::shared_ptr<ImportRun>(
      new ImportRun(std::move(countQueueLabel), total, std::move(callbacks), limit));
}

// A limit of 0 becomes 1: with no slot the run would start nothing and finish at once.
ImportRun::ImportRun(std::string label, size_t total, Callbacks callbacks, size_t limit)
    : countQueue_(fnd::DispatchQueue::make(std::move(label))),
      total_(total),
      limit_(limit == 0 ? 1 : limit),
      callbacks_(std::move(callbacks)),
      succeeded_(total, false) {}

bool ImportRun::isCancelled() const {
  return cancelled_->load() || (callbacks_.stopped && callbacks_.stopped());
}

int64_t ImportRun::completed() const {
  return countQueue_->sync([this] { return completed_; });
}

int64_t ImportRun::imported() const {
  return countQueue_->sync([this] { return imported_; });
}

std::vector<size_t> ImportRun::notImported() const {
  return countQueue_->sync([this] {
    std::vector<size_t> left;
    for (size_t i = 0; i < succeeded_.size(); ++i)
      if (!succeeded_[i]) left.push_back(i);
    return left;
  });
}

void ImportRun::setReporting(std::function<void(int64_t, int64_t)> progressed,
                             std::function<void(int64_t, int64_t)> finished,
                             std::function<bool()> stopped) {
  callbacks_.progressed = std::move(progressed);
  callbacks_.finished = std::move(finished);
  callbacks_.stopped = std::move(stopped);
}

void ImportRun::start() {
  fill();
  // An empty list has no item end to trigger the report, so it is checked here.
  afterItem();
}

void ImportRun::fill() {
  while (!isCancelled() && inFlight_ < limit_ && next_ < total_) {
    // Both counters move before the worker is called, so an item that ends at once is already
    // counted.
    const size_t index = next_++;
    ++inFlight_;
    auto self = shared_from_this();
    // Copies of the callback share this flag, so a repeat through another copy is caught too.
    auto called = std::make_shared<std::atomic<bool>>(false);
    callbacks_.worker(index, [self, index, called](bool ok) {
      if (called->exchange(true)) return;  // a second call of the same item counts nothing
      self->itemEnded(index, ok);
    });
  }
}

void ImportRun::itemEnded(size_t index, bool success) {
  const int64_t completed = countQueue_->sync([this, index, success] {
    if (success) ++imported_;
    succeeded_[index] = success;
    return ++completed_;
  });
  auto self = shared_from_this();
  fnd::DispatchQueue::main()->async([self, completed] {
    if (!self->isCancelled() && self->callbacks_.progressed)
      self->callbacks_.progressed(completed, int64_t(self->total_));
    // Must come before fill, which would otherwise find the slot still taken.
    --self->inFlight_;
    if (!self->isCancelled() && self->next_ < self->total_) self->fill();
    self->afterItem();
  });
}

void ImportRun::afterItem() {
  if (inFlight_ != 0 || finished_) return;
  // Set for a cancelled run too, and before the callback, so the end is handled once.
  finished_ = true;
  if (isCancelled() || !callbacks_.finished) return;
  const int64_t imported = this->imported();
  callbacks_.finished(imported, int64_t(total_));
}

}  // namespace mirvok
