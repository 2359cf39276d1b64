/*
 * Runs queued jobs on detached threads, taking higher priorities first and starting threads only
 * when work arrives. Submitting, the worker loop and the blocking scopes share one state under one
 * mutex; a worker that blocks raises the thread limit by one until it resumes. Separately, a
 * per-thread chain of frames records which queues the current thread is serving.
 */
#include "platform/foundation/WorkerPool.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/foundation/Logger.h"
#include "platform/foundation/Thread.h"

namespace fnd::detail {
namespace {

// Holds however many workers are blocked; past it, jobs stay queued until a worker is free.
constexpr int kMaxThreads = 512;
thread_local bool tlsIsWorker = false;
// Head of a linked list of scope objects, null when this thread serves no queue.
thread_local QueueFrameScope* tlsFrame = nullptr;

size_t priorityIndex(QoS qos) {
  switch (qos) {
    case QoS::userInteractive:
      return 0;
    case QoS::userInitiated:
      return 1;
    case QoS::default_:
    case QoS::unspecified:
      return 2;
    case QoS::utility:
      return 3;
    case QoS::background:
      return 4;
  }
  return 2;
}

}  // namespace

// The mutex guards all of these fields. threads counts the idle, running and blocked workers
// together.
struct WorkerPool::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::array<std::deque<Job>, 5> queues;
  std::condition_variable quiet;  // notified when the last running job ends with none queued
  int threads = 0;
  int idle = 0;
  int blocked = 0;
  int running = 0;

  bool hasWork() const {
    for (const auto& q : queues)
      if (!q.empty()) return true;
    return false;
  }
  // First in, first out within a priority, but a lower one waits as long as any higher queue holds
  // a job.
  bool pop(Job& job) {
    for (auto& q : queues) {
      if (!q.empty()) {
        job = std::move(q.front());
        q.pop_front();
        return true;
      }
    }
    return false;
  }
};

WorkerPool& WorkerPool::shared() {
  static WorkerPool* pool = new WorkerPool();  // never destroyed: workers may outlive main()
  return *pool;
}

WorkerPool::WorkerPool()
    : state_(new State()),
      width_(std::max(2, Thread::activeProcessorCount())) {}

// The caller holds the mutex. Counting the thread before it runs keeps the next submit from
// exceeding the limit.
void WorkerPool::spawnLocked() {
  ++state_->threads;
  std::thread([this] { workerLoop(); }).detach();
}

void WorkerPool::submit(QoS qos, Job job) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->queues[priorityIndex(qos)].push_back(std::move(job));
  // With a width of 4 and one blocked worker, a fifth thread may start; a sixth may not.
  if (state_->idle > 0) {
    state_->wake.notify_one();
  } else if (state_->threads < width_ + state_->blocked && state_->threads < kMaxThreads) {
    spawnLocked();
  }
}

bool WorkerPool::waitUntilQuiet(double timeoutSeconds) {
  std::unique_lock<std::mutex> lock(state_->mutex);
  return state_->quiet.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                [&] { return state_->running == 0 && !state_->hasWork(); });
}

void WorkerPool::workerLoop() {
  tlsIsWorker = true;
  std::unique_lock<std::mutex> lock(state_->mutex);
  for (;;) {
    Job job;
    if (state_->pop(job)) {
      ++state_->running;
      // Jobs run unlocked, since they may submit more work or enter a blocking scope, and both
      // take this mutex.
      lock.unlock();
      job();
      // Destroys the captures while still unlocked, as their destructors may call back into the
      // pool, and before the job stops counting as running.
      job = nullptr;
      lock.lock();
      if (--state_->running == 0 && !state_->hasWork()) state_->quiet.notify_all();
      // Retires a surplus thread once blocked workers have resumed: 5 threads against 4 + 0 means
      // this one leaves.
      if (state_->threads > width_ + state_->blocked) {
        --state_->threads;
        return;
      }
      continue;
    }
    ++state_->idle;
    // A spurious wake does no harm: the loop tries the queues again and goes back to waiting.
    state_->wake.wait(lock);
    --state_->idle;
  }
}

WorkerPool::BlockingScope::BlockingScope() {
  // Threads outside the pool take up none of its width, so their blocking needs no replacement.
  if (!tlsIsWorker) return;
  counted_ = true;
  auto& pool = shared();
  std::lock_guard<std::mutex> lock(pool.state_->mutex);
  ++pool.state_->blocked;
  if (pool.state_->hasWork() && pool.state_->idle == 0 &&
      pool.state_->threads < pool.width_ + pool.state_->blocked &&
      pool.state_->threads < kMaxThreads)
    pool.spawnLocked();
}

WorkerPool::BlockingScope::~BlockingScope() {
  if (!counted_) return;
  auto& pool = shared();
  std::lock_guard<std::mutex> lock(pool.state_->mutex);
  --pool.state_->blocked;
}

// Scopes must end in reverse order on the thread that made them, because the destructor puts the
// outer frame back.
QueueFrameScope::QueueFrameScope(const void* queue) : queue_(queue), outer_(tlsFrame) {
  tlsFrame = this;
}

QueueFrameScope::~QueueFrameScope() { tlsFrame = outer_; }

bool QueueFrameScope::isRunning(const void* queue) {
  for (auto* f = tlsFrame; f; f = f->outer_)
    if (f->queue_ == queue) return true;
  return false;
}

const void* QueueFrameScope::innermost() { return tlsFrame ? tlsFrame->queue_ : nullptr; }

void fatalMisuse(const char* message) {
  static const Logger logger("com.mirvok.foundation", "dispatch");
  logger.fault(std::string("fatal: ") + message);
  std::abort();
}

}  // namespace fnd::detail
