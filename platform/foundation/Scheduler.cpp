/*
 * Keeps delayed jobs ordered by deadline and, when they are due, hands them to their dispatch
 * queues instead of running them itself. With a system clock a background thread sleeps until the
 * earliest deadline; with a manual clock that thread stays idle and jobs leave through fireDue()
 * or fireEarliest(). A job is taken out under the mutex before it is posted, so it is posted at
 * most once whichever path gets to it first.
 */
#include "platform/foundation/Scheduler.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"

namespace fnd::detail {

namespace {
using Key = std::pair<double, uint64_t>;  // deadline, then order of scheduling

struct Entry {
  std::shared_ptr<DispatchQueue> queue;
  std::function<void()> job;
};
}  // namespace

// entries and deadlines describe the same jobs and must change together under the mutex: entries
// gives the earliest job, deadlines finds a job's key from its id.
struct Scheduler::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<Key, Entry> entries;
  std::unordered_map<uint64_t, double> deadlines;
  uint64_t nextId = 1;
  bool manual = false;
  bool threadStarted = false;

  // Removes and returns the items due by `until`, in deadline order.
  std::vector<Entry> takeDue(double until) {
    std::vector<Entry> due;
    // Equal deadlines leave in scheduling order: ids 4 and 7, both due at 2.0, come out as 4, then
    // 7.
    while (!entries.empty() && entries.begin()->first.first <= until) {
      auto node = entries.extract(entries.begin());
      deadlines.erase(node.key().second);
      due.push_back(std::move(node.mapped()));
    }
    return due;
  }
};

Scheduler& Scheduler::shared() {
  static Scheduler* scheduler = new Scheduler();  // never destroyed: its thread outlives main()
  return *scheduler;
}

Scheduler::Scheduler() : state_(new State()) {}

uint64_t Scheduler::schedule(double deadline, std::shared_ptr<DispatchQueue> queue,
                             std::function<void()> job) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  uint64_t id = state_->nextId++;
  state_->entries.emplace(Key{deadline, id}, Entry{std::move(queue), std::move(job)});
  state_->deadlines.emplace(id, deadline);
  if (!state_->threadStarted) {
    state_->threadStarted = true;
    std::thread([this] { threadLoop(); }).detach();
  }
  // The new job may be due before the one the thread is sleeping for, so it must work out its wake
  // time again.
  state_->changed.notify_one();
  return id;
}

void Scheduler::cancel(uint64_t id) {
  Entry dropped;  // destroyed after the lock is released
  std::lock_guard<std::mutex> lock(state_->mutex);
  auto it = state_->deadlines.find(id);
  // The job has already been taken or cancelled, or the id was never given out; there is nothing
  // to do.
  if (it == state_->deadlines.end()) return;
  auto node = state_->entries.extract(Key{it->second, id});
  state_->deadlines.erase(it);
  if (!node.empty()) dropped = std::move(node.mapped());
}

void Scheduler::fireDue() {
  double now = Clock::now();
  std::vector<Entry> due;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    due = state_->takeDue(now);
  }
  // Posted without the lock, so code reached from async() can schedule or cancel without
  // deadlocking.
  for (auto& e : due) e.queue->async(std::move(e.job));
}

// Takes at most one job, so the caller can step through time deadline by deadline; returns nothing
// when none is due by until.
std::optional<double> Scheduler::fireEarliest(double until,
                                              const std::function<void(double)>& reach) {
  Entry entry;
  double deadline;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->entries.empty() || state_->entries.begin()->first.first > until) return {};
    auto node = state_->entries.extract(state_->entries.begin());
    deadline = node.key().first;
    state_->deadlines.erase(node.key().second);
    entry = std::move(node.mapped());
  }
  // Called before the job is posted, so the caller can move its time to the deadline first.
  reach(deadline);
  entry.queue->async(std::move(entry.job));
  return deadline;
}

void Scheduler::installClock(std::shared_ptr<Clock> clock, bool manual) {
  std::shared_ptr<Clock> previous;  // released after the lock
  std::lock_guard<std::mutex> lock(state_->mutex);
  double newNow = clock->monotonic();
  previous = swapInstalledClock(std::move(clock));
  // Keeps the time each job has left. If the old clock reads 100 and the new one 0, the shift is
  // -100, and a job due at 105 moves to 5, still 5 seconds away.
  double shift = newNow - previous->monotonic();
  state_->manual = manual;
  if (shift != 0 && !state_->entries.empty()) {
    // Map keys cannot be changed in place, so the entries are rebuilt; ids stay the same, so
    // cancel() still works.
    std::map<Key, Entry> moved;
    for (auto& [key, entry] : state_->entries) {
      moved.emplace(Key{key.first + shift, key.second}, std::move(entry));
      state_->deadlines[key.second] = key.first + shift;
    }
    state_->entries = std::move(moved);
  }
  state_->changed.notify_one();
}

void Scheduler::threadLoop() {
  std::unique_lock<std::mutex> lock(state_->mutex);
  for (;;) {
    if (state_->manual || state_->entries.empty()) {
      // Any wake-up, even a spurious one, goes back to the top and checks the state again.
      state_->changed.wait(lock);
      continue;
    }
    // The system clock reads steady_clock, so deadlines map straight onto its time points.
    double deadline = state_->entries.begin()->first.first;
    double now = Clock::now();
    if (deadline > now) {
      auto wake = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(deadline - now));
      // An earlier job, a cancel or a new clock can change the picture while this sleeps, so
      // nothing is taken until the deadline is read again.
      state_->changed.wait_until(lock, wake);
      continue;
    }
    auto due = state_->takeDue(now);
    lock.unlock();
    for (auto& e : due) e.queue->async(std::move(e.job));
    // Destroys what is left of the entries before the lock is taken again, since releasing a queue
    // may run other code.
    due.clear();
    lock.lock();
  }
}

}  // namespace fnd::detail
