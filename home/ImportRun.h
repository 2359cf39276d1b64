#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/DispatchQueue.h"

namespace mirvok {

// One import run: at most `limit` items in flight, started in list order, each ending exactly
// once with whether it reached the gallery. Counts are kept on the run's serial count queue, so
// items may end on any thread; the runner itself and every callback run on the main queue.
// Each run has its own cancel token: once cancelled it starts nothing more and its late item
// ends only count.
class ImportRun : public std::enable_shared_from_this<ImportRun> {
 public:
  // Starts item `index`; `done(success)` may be called on any queue, exactly once.
  using Worker = std::function<void(size_t index, std::function<void(bool)> done)>;
  struct Callbacks {
    Worker worker;
    // After each item end (not once cancelled): the items completed so far.
    std::function<void(int64_t completed, int64_t total)> progressed;
    // Once, after the last started item has ended; not called for a cancelled run.
    std::function<void(int64_t imported, int64_t total)> finished;
    // Extra stop condition checked before every start (the screen is gone).
    std::function<bool()> stopped;
  };

  static std::shared_ptr<ImportRun> make(std::string countQueueLabel, size_t total,
                                         Callbacks callbacks, size_t limit = kLimit);

  // Replaces the reporting callbacks (before start()).
  void setReporting(std::function<void(int64_t completed, int64_t total)> progressed,
                    std::function<void(int64_t imported, int64_t total)> finished,
                    std::function<bool()> stopped);
  // Fills the runner; main queue.
  void start();
  void cancel() { cancelled_->store(true); }
  bool isCancelled() const;
  // Items started and not yet ended; main queue.
  size_t inFlight() const { return inFlight_; }
  size_t started() const { return next_; }
  int64_t completed() const;
  int64_t imported() const;
  size_t total() const { return total_; }
  // The items that have not ended imported (failed, running or not started), in order.
  std::vector<size_t> notImported() const;

  static constexpr size_t kLimit = 4;

 private:
  ImportRun(std::string label, size_t total, Callbacks callbacks, size_t limit);
  void fill();
  void itemEnded(size_t index, bool success);
  void afterItem();

  std::shared_ptr<fnd::DispatchQueue> countQueue_;
  size_t total_, limit_;
  Callbacks callbacks_;
  std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
  size_t next_ = 0, inFlight_ = 0;
  bool finished_ = false;
  int64_t completed_ = 0, imported_ = 0;  // on the count queue
  std::vector<bool> succeeded_;           // on the count queue
};

}  // namespace mirvok
