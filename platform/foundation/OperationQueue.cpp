/*
 * Passes operations in the order they were added to the worker pool, or to the main dispatch queue
 * for the main operation queue, and keeps the number running within a limit. Adding, changing the
 * limit, cancelling and finishing an operation all lead to startReady(), which moves what fits
 * from pending_ to running_. One mutex guards the lists, the settings and unfinished_, the count
 * that waiters on idle_ watch for zero.
 */
#include "platform/foundation/OperationQueue.h"

#include <algorithm>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/WorkerPool.h"

namespace fnd {
namespace {
thread_local OperationQueue* tlsCurrent = nullptr;

// Marks the queue as current while one of its operations runs. The previous value is put back, not
// null, so an operation run inside another on the same thread leaves the outer queue current.
struct CurrentScope {
  OperationQueue* outer;
  explicit CurrentScope(OperationQueue* queue) : outer(tlsCurrent) { tlsCurrent = queue; }
  ~CurrentScope() { tlsCurrent = outer; }
};
}  // namespace

OperationQueue::OperationQueue(Passkey, bool isMain) : isMain_(isMain) {
  if (isMain_) {
    maxConcurrent_ = 1;
    qos_ = QoS::userInteractive;
  }
}

std::shared_ptr<OperationQueue> OperationQueue::make() {
  return std::make_shared<OperationQueue>(Passkey(), false);
}

const std::shared_ptr<OperationQueue>& OperationQueue::main() {
  // The pointer is allocated once and never deleted, so the main queue stays valid while static
  // objects are destroyed at exit.
  static auto* queue =
      new std::shared_ptr<OperationQueue>(std::make_shared<OperationQueue>(Passkey(), true));
  return *queue;
}

OperationQueue* OperationQueue::current() {
  if (tlsCurrent) return tlsCurrent;
  // Outside any operation the main thread still reports the main queue; other threads get null.
  return Thread::isMainThread() ? main().get() : nullptr;
}

void OperationQueue::setMaxConcurrentOperationCount(int64_t count) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (isMain_) return;  // the main queue runs one operation at a time
  maxConcurrent_ = count;
  // A higher limit can admit pending operations right away. A lower one stops nothing that runs,
  // and 0 keeps new operations from starting.
  startReady(lock);
}

int64_t OperationQueue::maxConcurrentOperationCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return maxConcurrent_;
}

void OperationQueue::setQualityOfService(QoS qos) {
  std::lock_guard<std::mutex> lock(mutex_);
  qos_ = qos;
}

QoS OperationQueue::qualityOfService() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return qos_;
}

std::shared_ptr<Operation> OperationQueue::addOperation(std::function<void()> block) {
  auto operation = Operation::make(std::move(block));
  addOperation(operation);
  return operation;
}

std::shared_ptr<Operation> OperationQueue::addOperation(Operation::Block block) {
  auto operation = Operation::make(std::move(block));
  addOperation(operation);
  return operation;
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation) {
  std::unique_lock<std::mutex> lock(mutex_);
  pending_.push_back(std::move(operation));
  ++unfinished_;
  startReady(lock);
}

int64_t OperationQueue::limitLocked() const {
  // A negative limit stands for the width of the worker pool.
  if (maxConcurrent_ < 0) return detail::WorkerPool::shared().width();
  return maxConcurrent_;
}

// Must be called with mutex_ held, since waiters test unfinished_ under it.
void OperationQueue::finished(std::unique_lock<std::mutex>& lock, size_t count) {
  (void)lock;
  unfinished_ -= int64_t(count);
  if (unfinished_ == 0) idle_.notify_all();
}

void OperationQueue::startReady(std::unique_lock<std::mutex>& lock,
                                std::vector<std::shared_ptr<Operation>> skipped) {
  std::vector<std::shared_ptr<Operation>> starting;
  // With a limit of 2 and three pending operations, two are taken and the third waits until a
  // finished one calls back here. Cancelled operations take no slot.
  while (!pending_.empty() && int64_t(running_.size()) < limitLocked()) {
    auto operation = std::move(pending_.front());
    pending_.pop_front();
    if (operation->isCancelled()) {
      skipped.push_back(std::move(operation));
      continue;
    }
    running_.push_back(operation);
    starting.push_back(std::move(operation));
  }
  QoS qos = qos_;
  // Finishing an operation destroys what its block captured, and that code may call this queue
  // again, which would deadlock on a held mutex. The slots are already entered in running_, so
  // other threads count them meanwhile.
  lock.unlock();
  for (auto& operation : skipped) operation->start();  // finishes without running the block
  for (auto& operation : starting) {
    // The captured self keeps the queue alive until the operation has been accounted for, even if
    // its owner lets go earlier.
    auto run = [self = shared_from_this(), operation] {
      {
        CurrentScope scope(self.get());
        operation->start();
      }
      std::unique_lock<std::mutex> guard(self->mutex_);
      auto& running = self->running_;
      // The slot is given up before startReady() is called, so the next pending operation can take
      // it.
      running.erase(std::find(running.begin(), running.end(), operation));
      self->finished(guard, 1);
      self->startReady(guard);
    };
    if (isMain_)
      DispatchQueue::main()->async(std::move(run));
    else
      detail::WorkerPool::shared().submit(qos, std::move(run));
  }
  lock.lock();
  // Skipped operations are counted off only after start() has marked them finished, so a waiter on
  // idle_ does not wake ahead of that.
  if (!skipped.empty()) finished(lock, skipped.size());
}

void OperationQueue::cancelAllOperations() {
  std::unique_lock<std::mutex> lock(mutex_);
  std::vector<std::shared_ptr<Operation>> skipped;
  // Pending operations are handed on as skipped, so they finish without running and release their
  // waiters. Running ones only get the flag and go on until their block returns.
  for (auto& operation : pending_) {
    operation->cancel();
    skipped.push_back(std::move(operation));
  }
  pending_.clear();
  for (auto& operation : running_) operation->cancel();
  startReady(lock, std::move(skipped));
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
  // Main queue operations need the main thread, so a wait there could not end while any was
  // unfinished.
  if (isMain_ && Thread::isMainThread())
    detail::fatalMisuse("waiting for the main operation queue on the main thread");
  detail::WorkerPool::BlockingScope blocking;
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [&] { return unfinished_ == 0; });
}

int64_t OperationQueue::operationCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Counts pending and running operations alike.
  return unfinished_;
}

}  // namespace fnd
