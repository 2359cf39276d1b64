#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/Operation.h"
#include "platform/foundation/QoS.h"

namespace fnd {

// Runs operations in the order added, at most maxConcurrentOperationCount at a time, on the
// worker pool (the main operation queue runs them on the main run loop, one at a time).
class OperationQueue : public std::enable_shared_from_this<OperationQueue> {
 public:
  // As many at a time as the worker pool has threads.
  static constexpr int64_t defaultMaxConcurrentOperationCount = -1;

  static std::shared_ptr<OperationQueue> make();
  static const std::shared_ptr<OperationQueue>& main();
  // The queue whose operation the calling thread runs; the main queue on the main thread.
  static OperationQueue* current();

  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  void setMaxConcurrentOperationCount(int64_t count);
  int64_t maxConcurrentOperationCount() const;
  void setQualityOfService(QoS qos);
  QoS qualityOfService() const;

  std::shared_ptr<Operation> addOperation(std::function<void()> block);
  std::shared_ptr<Operation> addOperation(Operation::Block block);
  void addOperation(std::shared_ptr<Operation> operation);

  // Cancels every queued and running operation: queued ones never run.
  void cancelAllOperations();
  void waitUntilAllOperationsAreFinished();
  // Operations queued or running.
  int64_t operationCount() const;

  struct Passkey {
   private:
    Passkey() = default;
    friend class OperationQueue;
  };
  OperationQueue(Passkey, bool isMain);

 private:
  int64_t limitLocked() const;
  // Starts what the limit allows and finishes the cancelled ones; unlocks while it does so.
  void startReady(std::unique_lock<std::mutex>& lock,
                  std::vector<std::shared_ptr<Operation>> skipped = {});
  void finished(std::unique_lock<std::mutex>& lock, size_t count);

  const bool isMain_;
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::deque<std::shared_ptr<Operation>> pending_;
  std::vector<std::shared_ptr<Operation>> running_;
  int64_t unfinished_ = 0;
  int64_t maxConcurrent_ = defaultMaxConcurrentOperationCount;
  QoS qos_ = QoS::default_;
};

}  // namespace fnd
