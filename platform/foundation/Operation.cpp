/*
 * Carries a block operation from ready through executing to finished. start() makes the
 * transitions, a mutex guards the state, and a condition variable wakes those who wait for the
 * end.
 */
#include "platform/foundation/Operation.h"

#include "platform/foundation/WorkerPool.h"

namespace fnd {

std::shared_ptr<Operation> Operation::make(std::function<void()> block) {
  return std::make_shared<Operation>([block = std::move(block)](const Operation&) { block(); });
}

std::shared_ptr<Operation> Operation::make(Block block) {
  return std::make_shared<Operation>(std::move(block));
}

bool Operation::isExecuting() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_ == State::executing;
}

bool Operation::isFinished() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_ == State::finished;
}

void Operation::setState(State state) {
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = state;
  if (state == State::finished) finished_.notify_all();
}

void Operation::start() {
  // A cancelled operation skips the executing state but still reaches finished below, so its
  // waiters are released.
  if (!isCancelled()) {
    setState(State::executing);
    if (block_) block_(*this);
  }
  Block dropped = std::move(block_);  // release what the block captured before waiters wake
  block_ = nullptr;
  dropped = nullptr;
  setState(State::finished);
}

void Operation::waitUntilFinished() {
  detail::WorkerPool::BlockingScope blocking;
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate lets a wait on an operation that has already finished return at once and absorbs
  // spurious wake-ups.
  finished_.wait(lock, [&] { return state_ == State::finished; });
}

}  // namespace fnd
