#pragma once

#include <mutex>

#include "platform/combine/Publisher.h"

namespace sui {

// Sends each value to the subscribers it has at that moment.
template <class T>
class PassthroughSubject {
 public:
  void send(const T& v) const { subscribers_.send(v); }
  Publisher<T> publisher() const {
    return Publisher<T>([s = subscribers_](typename Publisher<T>::Receiver r) {
      return s.add(std::move(r));
    });
  }

 private:
  detail::Subscribers<T> subscribers_;
};

// Holds a value; a new subscriber gets it at once, and every send stores and emits.
template <class T>
class CurrentValueSubject {
 public:
  explicit CurrentValueSubject(T value) : state_(std::make_shared<State>(std::move(value))) {}

  T value() const {
    std::lock_guard lock(state_->mutex);
    return state_->value;
  }
  void send(T v) const {
    {
      std::lock_guard lock(state_->mutex);
      state_->value = v;
    }
    state_->subscribers.send(v);
  }
  Publisher<T> publisher() const {
    return Publisher<T>([state = state_](typename Publisher<T>::Receiver r) {
      T current = [&] {
        std::lock_guard lock(state->mutex);
        return state->value;
      }();
      auto receiver = std::make_shared<typename Publisher<T>::Receiver>(std::move(r));
      auto handle = state->subscribers.add([receiver](const T& v) { (*receiver)(v); });
      (*receiver)(current);
      return handle;
    });
  }

 private:
  struct State {
    explicit State(T v) : value(std::move(v)) {}
    std::mutex mutex;
    T value;
    detail::Subscribers<T> subscribers;
  };
  std::shared_ptr<State> state_;
};

}  // namespace sui
