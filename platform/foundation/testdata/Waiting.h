#pragma once

// Waits for tests that end: each gives up after a bound of seconds and fails, naming what it
// waited for, so a fault that stops the event shows as a failure within a minute, not as a hang
// until ctest's time-out. Use them as ASSERT_TRUE(fnd::test::loopUntil(done, "the reply")).

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "platform/foundation/RunLoop.h"

namespace fnd::test {

// How long a test waits for what must happen (work finishing, a render, a file, a reply, a
// helper starting): long enough on a loaded machine, short enough that a hang fails, naming its
// wait, well within ctest's time-out (900 s). The sanitizers and valgrind run the same work
// several and dozens of times slower.
inline double waitBound() {
  // valgrind preloads its own library into the program it runs.
  if (const char* preload = std::getenv("LD_PRELOAD"); preload && std::strstr(preload, "vgpreload"))
    return 800;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return 400;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return 400;
#endif
#endif
  return 120;
}
inline const double kWaitBound = waitBound();

inline ::testing::AssertionResult gaveUp(std::string_view what, double seconds) {
  return ::testing::AssertionFailure() << "gave up after " << seconds << " s waiting for " << what;
}

// Runs the main loop (on the main thread) until `done` holds.
[[nodiscard]] inline ::testing::AssertionResult loopUntil(const std::function<bool()>& done,
                                                          std::string_view what,
                                                          double seconds = kWaitBound) {
  if (RunLoop::main().runUntil(done, seconds)) return ::testing::AssertionSuccess();
  return gaveUp(what, seconds);
}

// Looks at `done` every millisecond, on any thread, until it holds.
[[nodiscard]] inline ::testing::AssertionResult pollUntil(const std::function<bool()>& done,
                                                          std::string_view what,
                                                          double seconds = kWaitBound) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return gaveUp(what, seconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return ::testing::AssertionSuccess();
}

// Waits on `changed`, with `lock` held, until `done` holds.
template <class Predicate>
[[nodiscard]] ::testing::AssertionResult waitOn(std::condition_variable& changed,
                                                std::unique_lock<std::mutex>& lock, Predicate done,
                                                std::string_view what,
                                                double seconds = kWaitBound) {
  if (changed.wait_for(lock, std::chrono::duration<double>(seconds), done))
    return ::testing::AssertionSuccess();
  return gaveUp(what, seconds);
}

// For waits that hand back what they waited for: past the bound, throws, which ends the test as
// failed with `what`.
template <class Predicate>
void waitOrThrow(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
                 Predicate done, std::string_view what, double seconds = kWaitBound) {
  if (!changed.wait_for(lock, std::chrono::duration<double>(seconds), done))
    throw std::runtime_error("gave up after " + std::to_string(int(seconds)) + " s waiting for " +
                             std::string(what));
}

// Waits for a future (its value is then there to take) or for a group or semaphore of the
// dispatch layer (anything whose wait(seconds) answers success or timedOut).
template <class T>
[[nodiscard]] ::testing::AssertionResult ready(const std::future<T>& future, std::string_view what,
                                               double seconds = kWaitBound) {
  if (future.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready)
    return ::testing::AssertionSuccess();
  return gaveUp(what, seconds);
}
// The same for a helper that hands back a value: past the bound, it throws.
template <class T>
void readyOrThrow(const std::future<T>& future, std::string_view what,
                  double seconds = kWaitBound) {
  if (future.wait_for(std::chrono::duration<double>(seconds)) != std::future_status::ready)
    throw std::runtime_error("gave up after " + std::to_string(int(seconds)) + " s waiting for " +
                             std::string(what));
}
template <class Waitable>
[[nodiscard]] ::testing::AssertionResult signalled(Waitable& waitable, std::string_view what,
                                                   double seconds = kWaitBound) {
  using Result = decltype(waitable.wait(seconds));
  if (waitable.wait(seconds) == Result::success) return ::testing::AssertionSuccess();
  return gaveUp(what, seconds);
}

}  // namespace fnd::test
