#pragma once

// Internal to the dispatch runtime: the shared worker threads and the per-thread queue context.

#include <functional>

#include "platform/foundation/QoS.h"

namespace fnd::detail {

using Job = std::function<void()>;

// Threads shared by every queue, sized to the processors the process may use. A worker that blocks (sync, waits on a
// semaphore, group or operation) lets the pool start a stand-in so queued work keeps moving.
class WorkerPool {
 public:
  static WorkerPool& shared();

  void submit(QoS qos, Job job);
  int width() const { return width_; }
  // Waits until no job runs or waits to run; whether that came within `timeoutSeconds`.
  bool waitUntilQuiet(double timeoutSeconds);

  class BlockingScope {
   public:
    BlockingScope();
    ~BlockingScope();
    BlockingScope(const BlockingScope&) = delete;
    BlockingScope& operator=(const BlockingScope&) = delete;

   private:
    bool counted_ = false;
  };

 private:
  WorkerPool();
  struct State;
  void spawnLocked();
  void workerLoop();

  State* state_;
  int width_;
};

// The queues whose work the calling thread is running, innermost first (sync nests).
class QueueFrameScope {
 public:
  explicit QueueFrameScope(const void* queue);
  ~QueueFrameScope();
  QueueFrameScope(const QueueFrameScope&) = delete;
  QueueFrameScope& operator=(const QueueFrameScope&) = delete;

  static bool isRunning(const void* queue);
  static const void* innermost();

 private:
  const void* queue_;
  QueueFrameScope* outer_;
};

// Stops the process on a misuse that would otherwise deadlock or corrupt state.
[[noreturn]] void fatalMisuse(const char* message);

}  // namespace fnd::detail
