#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace sui {

// A subscription's handle: cancels it when cancelled, reassigned or destroyed. Move-only.
class AnyCancellable {
 public:
  AnyCancellable() = default;
  explicit AnyCancellable(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  ~AnyCancellable() { cancel(); }
  AnyCancellable(AnyCancellable&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
  AnyCancellable& operator=(AnyCancellable&& other) noexcept;
  AnyCancellable(const AnyCancellable&) = delete;
  AnyCancellable& operator=(const AnyCancellable&) = delete;

  // Idempotent; no value reaches the subscriber once it returns on the delivering thread.
  void cancel();
  // Moves this handle into `set`, which then owns the subscription.
  void store(std::vector<AnyCancellable>& set) &&;

 private:
  std::function<void()> cancel_;
};

}  // namespace sui
