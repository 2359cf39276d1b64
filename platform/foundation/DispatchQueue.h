#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/foundation/DispatchTime.h"
#include "platform/foundation/QoS.h"

namespace fnd {

class DispatchGroup;
class DispatchWorkItem;

// A queue of blocks: the main queue (run by the main run loop), a global concurrent queue per
// quality of service, or a queue made with a label, serial (one block at a time, in order)
// or concurrent. Blocks run on the shared worker pool.
class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
 public:
  enum class Attributes { serial, concurrent };
  using Work = std::function<void()>;

  static std::shared_ptr<DispatchQueue> make(std::string label, QoS qos = QoS::unspecified,
                                             Attributes attributes = Attributes::serial);
  static const std::shared_ptr<DispatchQueue>& main();
  static const std::shared_ptr<DispatchQueue>& global(QoS qos = QoS::default_);

  ~DispatchQueue();
  DispatchQueue(const DispatchQueue&) = delete;
  DispatchQueue& operator=(const DispatchQueue&) = delete;

  const std::string& label() const { return label_; }
  QoS qos() const { return qos_; }
  // Whether the calling thread is running a block of this queue (directly or through sync);
  // for the main queue, whether it is the main thread.
  bool isCurrent() const;

  // Waits until no block of the worker queues (the global ones and those made) runs or waits
  // to run, so that none still runs while the process's statics are destroyed: entry points
  // call it before they return. Blocks due later are not waited for. A block still running
  // after `timeoutSeconds` is logged and left; returns whether all work ended.
  static bool finishWork(double timeoutSeconds = kFinishWorkSeconds);
  static constexpr double kFinishWorkSeconds = 60;

  // Calls `body(0)` … `body(iterations - 1)` in parallel on the worker pool and the calling
  // thread, and returns when all have run.
  static void concurrentPerform(size_t iterations, const std::function<void(size_t)>& body);

  void async(Work work);
  void async(const std::shared_ptr<DispatchGroup>& group, Work work);
  void async(const std::shared_ptr<DispatchWorkItem>& item);

  // Delays are read on fnd::Clock, so a manual clock drives them.
  void asyncAfter(DispatchTime deadline, Work work);
  void asyncAfter(double delaySeconds, Work work);
  void asyncAfter(DispatchTime deadline, const std::shared_ptr<DispatchWorkItem>& item);
  void asyncAfter(double delaySeconds, const std::shared_ptr<DispatchWorkItem>& item);

  // Runs `f` on this queue and waits for it; returns its result and rethrows what it throws.
  // A serial queue runs it on the calling thread once earlier blocks are done. Sync onto the
  // queue the caller is already running (or onto the main queue from the main thread) would
  // deadlock and stops the process instead.
  template <class F>
  std::invoke_result_t<F&> sync(F&& f) {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
      syncWork(Work(std::ref(f)));
    } else {
      std::optional<R> result;
      syncWork([&] { result.emplace(f()); });
      return std::move(*result);
    }
  }

  struct Passkey {
   private:
    Passkey() = default;
    friend class DispatchQueue;
  };
  enum class Kind { main, serial, concurrent };
  DispatchQueue(Passkey, std::string label, QoS qos, Kind kind);

 private:
  struct SerialState;
  void syncWork(const Work& work);
  void syncSerial(const Work& work);
  void syncMain(const Work& work);
  void submitDrain();
  void drain();
  void releaseAfterSync();
  QoS poolQoS() const;

  std::string label_;
  QoS qos_;
  Kind kind_;
  std::unique_ptr<SerialState> serial_;
};

// Declared first in an entry point: however main returns, the worker queues finish their work
// before the process's statics are destroyed.
struct FinishWorkOnReturn {
  FinishWorkOnReturn() = default;
  FinishWorkOnReturn(const FinishWorkOnReturn&) = delete;
  FinishWorkOnReturn& operator=(const FinishWorkOnReturn&) = delete;
  ~FinishWorkOnReturn() { DispatchQueue::finishWork(); }
};

}  // namespace fnd
