#pragma once

#include <utility>

#include "platform/combine/ObservableObject.h"
#include "platform/combine/Subject.h"

namespace sui {

// A published property of an ObservableObject. Every assignment (equal values too) sends the
// owner's objectWillChange, stores the value, then emits it on publisher(); a new subscriber
// gets the current value at once. Read and assign on one thread (the main one, for models that
// views observe).
template <class T>
class Published {
 public:
  Published(ObservableObject* owner, T initial) : owner_(owner), subject_(std::move(initial)) {}
  explicit Published(T initial) : subject_(std::move(initial)) {}
  Published(const Published&) = delete;
  Published& operator=(const Published&) = delete;

  T get() const { return subject_.value(); }
  T operator()() const { return get(); }
  void set(T v) {
    if (owner_) owner_->objectWillChange().send(Void{});
    subject_.send(std::move(v));
  }
  Published& operator=(T v) {
    set(std::move(v));
    return *this;
  }
  // The projected publisher.
  Publisher<T> publisher() const { return subject_.publisher(); }

 private:
  ObservableObject* owner_ = nullptr;
  CurrentValueSubject<T> subject_;
};

}  // namespace sui
