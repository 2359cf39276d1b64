#include "platform/foundation/Clock.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Thread.h"

namespace fnd {
namespace {

// Seconds from the Unix epoch to 2001-01-01 00:00:00 UTC.
constexpr double kReferenceDateOffset = 978307200.0;

class SystemClock final : public Clock {
 public:
  double monotonic() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  double wallSinceReferenceDate() const override {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
               .count() -
           kReferenceDateOffset;
  }
};

std::mutex& clockMutex() {
  static auto* m = new std::mutex();
  return *m;
}

std::shared_ptr<Clock>& installedSlot() {
  static auto* slot = new std::shared_ptr<Clock>(Clock::system());
  return *slot;
}

}  // namespace

namespace detail {
std::shared_ptr<Clock> swapInstalledClock(std::shared_ptr<Clock> clock) {
  std::lock_guard<std::mutex> lock(clockMutex());
  std::swap(installedSlot(), clock);
  return clock;
}
}  // namespace detail

std::shared_ptr<Clock> Clock::system() {
  static auto* clock = new std::shared_ptr<Clock>(std::make_shared<SystemClock>());
  return *clock;
}

std::shared_ptr<Clock> Clock::installed() {
  std::lock_guard<std::mutex> lock(clockMutex());
  return installedSlot();
}

double Clock::now() { return installed()->monotonic(); }

double Clock::wallSeconds() { return installed()->wallSinceReferenceDate(); }

void Clock::install(std::shared_ptr<Clock> clock) {
  if (!clock) clock = system();
  bool manual = dynamic_cast<ManualClock*>(clock.get()) != nullptr;
  detail::Scheduler::shared().installClock(std::move(clock), manual);
}

std::shared_ptr<ManualClock> ManualClock::make(double wallStart) {
  return std::make_shared<ManualClock>(wallStart);
}

void ManualClock::moveTo(double monotonic) {
  double delta = monotonic - now_.load();
  if (delta <= 0) return;
  now_.store(monotonic);
  wall_.store(wall_.load() + delta);
}

void ManualClock::advance(double seconds) {
  double target = now_.load() + (seconds > 0 ? seconds : 0);
  bool pump = Thread::isMainThread();
  if (installed().get() == this) {
    auto& scheduler = detail::Scheduler::shared();
    // Time reaches each deadline before its job is released, so no job reads an earlier time.
    auto reach = [this](double deadline) { moveTo(deadline); };
    while (scheduler.fireEarliest(target, reach)) {
      if (pump) RunLoop::main().runUntilIdle();
    }
  }
  moveTo(target);
  if (pump) RunLoop::main().runUntilIdle();
}

namespace {
// The scopes alive, oldest first; each holds the clock installed before it.
std::vector<ScopedClock*>& liveScopes() {
  static auto* scopes = new std::vector<ScopedClock*>();
  return *scopes;
}
}  // namespace

ScopedClock::ScopedClock(std::shared_ptr<Clock> clock) : previous_(Clock::installed()) {
  Clock::install(std::move(clock));
  std::lock_guard<std::mutex> lock(clockMutex());
  liveScopes().push_back(this);
}

// A scope that ends before a later one (a test's second driver made before its first is gone)
// hands what it restores to the later scope, which keeps its clock installed.
ScopedClock::~ScopedClock() {
  std::unique_lock<std::mutex> lock(clockMutex());
  auto& scopes = liveScopes();
  const auto it = std::find(scopes.begin(), scopes.end(), this);
  if (it != scopes.end() && std::next(it) != scopes.end()) {
    (*std::next(it))->previous_ = std::move(previous_);
    scopes.erase(it);
    return;
  }
  if (it != scopes.end()) scopes.erase(it);
  lock.unlock();
  Clock::install(std::move(previous_));
}

}  // namespace fnd
