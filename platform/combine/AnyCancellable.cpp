/*
 * Runs a handle's cancel closure at most once, then drops it.
 */
#include "platform/combine/AnyCancellable.h"

namespace sui {

AnyCancellable& AnyCancellable::operator=(AnyCancellable&& other) noexcept {
  if (this != &other) {
    cancel();
    cancel_ = std::exchange(other.cancel_, {});
  }
  return *this;
}

void AnyCancellable::cancel() {
  // Emptied before the call, so a re-entrant cancel finds nothing.
  if (auto c = std::exchange(cancel_, {})) c();
}

void AnyCancellable::store(std::vector<AnyCancellable>& set) && { set.push_back(std::move(*this)); }

}  // namespace sui
