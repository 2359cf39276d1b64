#pragma once

// Waits for tests that end: each gives up after a bound of seconds and fails, naming what it
// waited for, so a fault that stops the event shows as a failure within a minute, not as a hang
// until ctest's time-out. Use them as ASSERT_TRUE(fnd::test::loopUntil(done, "the reply")).

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/foundation/RunLoop.h"

namespace fnd::test {

// Long enough for what a test waits for on a loaded machine (a render, a reply, a helper
// starting), short enough that a hang ends well within ctest's time-out.
inline constexpr double kWaitBound = 60;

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
                                                std::unique_lock<std::mutex>& lock,
                                                Predicate done, std::string_view what,
                                                double seconds = kWaitBound) {
  if (changed.wait_for(lock, std::chrono::duration<double>(seconds), done))
    return ::testing::AssertionSuccess();
  return gaveUp(what, seconds);
}

}  // namespace fnd::test
