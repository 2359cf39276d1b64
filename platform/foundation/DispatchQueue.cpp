#include "platform/foundation/DispatchQueue.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/DispatchWorkItem.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/WorkerPool.h"

namespace fnd {
namespace {

// Blocks a serial queue drains before giving its worker back to the pool.
constexpr int kDrainBatch = 64;

// A sync caller waiting for its turn on a serial queue.
struct SyncTurn {
  std::mutex mutex;
  std::condition_variable granted;
  bool ready = false;

  void grant() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      ready = true;
    }
    granted.notify_one();
  }
  void wait() {
    std::unique_lock<std::mutex> lock(mutex);
    granted.wait(lock, [&] { return ready; });
  }
};

}  // namespace

DispatchTime DispatchTime::now() { return {Clock::now()}; }

struct DispatchQueue::SerialState {
  struct Item {
    Work work;
    std::shared_ptr<SyncTurn> turn;  // set for a sync caller's place in line
  };
  std::mutex mutex;
  std::deque<Item> items;
  bool owned = false;  // a drain or a sync caller holds the queue
};

DispatchQueue::DispatchQueue(Passkey, std::string label, QoS qos, Kind kind)
    : label_(std::move(label)), qos_(qos), kind_(kind) {
  if (kind_ == Kind::serial) serial_ = std::make_unique<SerialState>();
}

DispatchQueue::~DispatchQueue() = default;

std::shared_ptr<DispatchQueue> DispatchQueue::make(std::string label, QoS qos,
                                                   Attributes attributes) {
  return std::make_shared<DispatchQueue>(
      Passkey(), std::move(label), qos,
      attributes == Attributes::serial ? Kind::serial : Kind::concurrent);
}

const std::shared_ptr<DispatchQueue>& DispatchQueue::main() {
  static auto* queue = new std::shared_ptr<DispatchQueue>(
      std::make_shared<DispatchQueue>(Passkey(), "main", QoS::userInteractive, Kind::main));
  return *queue;
}

bool DispatchQueue::finishWork(double timeoutSeconds) {
  if (detail::WorkerPool::shared().waitUntilQuiet(timeoutSeconds)) return true;
  static const Logger logger("com.mirvok.foundation", "dispatch");
  logger.error("work was still running " + std::to_string(int(timeoutSeconds)) +
               " s after the process asked it to finish");
  return false;
}

const std::shared_ptr<DispatchQueue>& DispatchQueue::global(QoS qos) {
  static auto* queues = [] {
    auto make = [](const char* label, QoS q) {
      return std::make_shared<DispatchQueue>(Passkey(), label, q, Kind::concurrent);
    };
    return new std::shared_ptr<DispatchQueue>[5] {
      make("global.userInteractive", QoS::userInteractive),
          make("global.userInitiated", QoS::userInitiated), make("global.default", QoS::default_),
          make("global.utility", QoS::utility), make("global.background", QoS::background)
    };
  }();
  switch (qos) {
    case QoS::userInteractive:
      return queues[0];
    case QoS::userInitiated:
      return queues[1];
    case QoS::utility:
      return queues[3];
    case QoS::background:
      return queues[4];
    case QoS::default_:
    case QoS::unspecified:
      break;
  }
  return queues[2];
}

bool DispatchQueue::isCurrent() const {
  if (kind_ == Kind::main) return Thread::isMainThread();  // the main thread serves main
  return detail::QueueFrameScope::isRunning(this);
}

void DispatchQueue::concurrentPerform(size_t iterations, const std::function<void(size_t)>& body) {
  if (iterations == 0) return;
  struct Shared {
    explicit Shared(std::function<void(size_t)> b, size_t n) : body(std::move(b)), count(n) {}
    std::function<void(size_t)> body;
    const size_t count;
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::condition_variable allDone;
    size_t done = 0;

    void work() {
      size_t finished = 0;
      for (size_t i; (i = next.fetch_add(1)) < count; ++finished) body(i);
      if (finished == 0) return;
      std::lock_guard<std::mutex> lock(mutex);
      done += finished;
      if (done == count) allDone.notify_all();
    }
  };
  auto shared = std::make_shared<Shared>(body, iterations);
  size_t helpers = std::min(iterations, size_t(detail::WorkerPool::shared().width())) - 1;
  for (size_t h = 0; h < helpers; ++h)
    detail::WorkerPool::shared().submit(QoS::userInitiated, [shared] { shared->work(); });
  shared->work();
  detail::WorkerPool::BlockingScope blocking;
  std::unique_lock<std::mutex> lock(shared->mutex);
  shared->allDone.wait(lock, [&] { return shared->done == shared->count; });
}

QoS DispatchQueue::poolQoS() const { return qos_ == QoS::unspecified ? QoS::default_ : qos_; }

void DispatchQueue::async(Work work) {
  switch (kind_) {
    case Kind::main:
      RunLoop::main().perform(std::move(work));
      return;
    case Kind::concurrent:
      detail::WorkerPool::shared().submit(poolQoS(),
                                          [self = shared_from_this(), work = std::move(work)] {
                                            detail::QueueFrameScope frame(self.get());
                                            work();
                                          });
      return;
    case Kind::serial: {
      bool start;
      {
        std::lock_guard<std::mutex> lock(serial_->mutex);
        serial_->items.push_back({std::move(work), nullptr});
        start = !serial_->owned;
        serial_->owned = true;
      }
      if (start) submitDrain();
      return;
    }
  }
}

void DispatchQueue::async(const std::shared_ptr<DispatchGroup>& group, Work work) {
  group->enter();
  async([group, work = std::move(work)] {
    work();
    group->leave();
  });
}

void DispatchQueue::async(const std::shared_ptr<DispatchWorkItem>& item) {
  async([item] { item->perform(); });
}

void DispatchQueue::asyncAfter(DispatchTime deadline, Work work) {
  detail::Scheduler::shared().schedule(deadline.seconds, shared_from_this(), std::move(work));
}

void DispatchQueue::asyncAfter(double delaySeconds, Work work) {
  asyncAfter(DispatchTime::now() + delaySeconds, std::move(work));
}

void DispatchQueue::asyncAfter(DispatchTime deadline,
                               const std::shared_ptr<DispatchWorkItem>& item) {
  asyncAfter(deadline, [item] { item->perform(); });
}

void DispatchQueue::asyncAfter(double delaySeconds, const std::shared_ptr<DispatchWorkItem>& item) {
  asyncAfter(DispatchTime::now() + delaySeconds, item);
}

void DispatchQueue::submitDrain() {
  detail::WorkerPool::shared().submit(poolQoS(), [self = shared_from_this()] { self->drain(); });
}

void DispatchQueue::drain() {
  detail::QueueFrameScope frame(this);
  for (int n = 0; n < kDrainBatch; ++n) {
    SerialState::Item item;
    {
      std::lock_guard<std::mutex> lock(serial_->mutex);
      if (serial_->items.empty()) {
        serial_->owned = false;
        return;
      }
      item = std::move(serial_->items.front());
      serial_->items.pop_front();
    }
    if (item.turn) {
      item.turn->grant();  // the sync caller now holds the queue
      return;
    }
    item.work();
  }
  submitDrain();  // give the worker back, keep the queue owned
}

void DispatchQueue::releaseAfterSync() {
  bool more;
  {
    std::lock_guard<std::mutex> lock(serial_->mutex);
    more = !serial_->items.empty();
    if (!more) serial_->owned = false;
  }
  if (more) submitDrain();
}

void DispatchQueue::syncWork(const Work& work) {
  switch (kind_) {
    case Kind::main:
      syncMain(work);
      return;
    case Kind::serial:
      syncSerial(work);
      return;
    case Kind::concurrent: {
      detail::QueueFrameScope frame(this);
      work();
      return;
    }
  }
}

void DispatchQueue::syncSerial(const Work& work) {
  if (detail::QueueFrameScope::isRunning(this))
    detail::fatalMisuse(("sync onto queue \"" + label_ + "\" from that same queue").c_str());
  std::shared_ptr<SyncTurn> turn;
  {
    std::lock_guard<std::mutex> lock(serial_->mutex);
    if (!serial_->owned) {
      serial_->owned = true;
    } else {
      turn = std::make_shared<SyncTurn>();
      serial_->items.push_back({nullptr, turn});
    }
  }
  if (turn) {
    detail::WorkerPool::BlockingScope blocking;
    turn->wait();
  }
  struct Release {
    DispatchQueue* queue;
    ~Release() { queue->releaseAfterSync(); }
  } release{this};
  detail::QueueFrameScope frame(this);
  work();
}

void DispatchQueue::syncMain(const Work& work) {
  if (Thread::isMainThread()) detail::fatalMisuse("sync onto the main queue from the main thread");
  struct Done {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr error;
  };
  auto done = std::make_shared<Done>();
  RunLoop::main().perform([done, &work] {
    try {
      work();
    } catch (...) {
      done->error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(done->mutex);
      done->done = true;
    }
    done->finished.notify_one();
  });
  {
    detail::WorkerPool::BlockingScope blocking;
    std::unique_lock<std::mutex> lock(done->mutex);
    done->finished.wait(lock, [&] { return done->done; });
  }
  if (done->error) std::rethrow_exception(done->error);
}

}  // namespace fnd
