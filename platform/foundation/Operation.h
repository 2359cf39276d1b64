#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace fnd {

// A block operation for an OperationQueue. A block that takes the operation can check
// isCancelled() while it runs.
class Operation {
 public:
  using Block = std::function<void(const Operation&)>;

  static std::shared_ptr<Operation> make(std::function<void()> block);
  static std::shared_ptr<Operation> make(Block block);

  explicit Operation(Block block) : block_(std::move(block)) {}
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  // An operation cancelled before it starts never runs; a running one sees isCancelled().
  void cancel() { cancelled_.store(true); }
  bool isCancelled() const { return cancelled_.load(); }
  bool isExecuting() const;
  bool isFinished() const;
  void waitUntilFinished();

 private:
  friend class OperationQueue;
  enum class State { ready, executing, finished };
  // Runs the block unless cancelled, then marks the operation finished.
  void start();
  void setState(State state);

  std::atomic<bool> cancelled_{false};
  mutable std::mutex mutex_;
  std::condition_variable finished_;
  State state_ = State::ready;
  Block block_;
};

}  // namespace fnd
