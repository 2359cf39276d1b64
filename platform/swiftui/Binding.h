#pragma once

#include <functional>
#include <memory>
#include <type_traits>

#include "platform/combine/Published.h"

namespace sui {

// A read-write reference to a value owned elsewhere: a State, a published property, a field
// of either, or a computed pair.
template <class T>
class Binding {
 public:
  Binding(std::function<T()> get, std::function<void(T)> set)
      : get_(std::move(get)), set_(std::move(set)) {}
  static Binding constant(T value) {
    return Binding([value] { return value; }, [](T) {});
  }

  T get() const { return get_(); }
  T operator()() const { return get_(); }
  void set(T v) const { set_(std::move(v)); }

  // A binding to one field of the value.
  template <class U, class C = T>
    requires std::is_class_v<C>
  Binding<U> member(U C::*field) const {
    auto self = *this;
    return Binding<U>([self, field] { return self.get().*field; },
                      [self, field](U v) {
                        T whole = self.get();
                        whole.*field = std::move(v);
                        self.set(std::move(whole));
                      });
  }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
};

// A binding to a published property of a model, which it keeps alive.
template <class M, class T>
Binding<T> bind(std::shared_ptr<M> model, Published<T> M::*property) {
  return Binding<T>([model, property] { return ((*model).*property).get(); },
                    [model, property](T v) { ((*model).*property).set(std::move(v)); });
}

}  // namespace sui
