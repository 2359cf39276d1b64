#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "platform/combine/AnyCancellable.h"
#include "platform/combine/ObservableObject.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/swiftui/Binding.h"
#include "platform/swiftui/Node.h"

namespace sui {

// View-owned state: kept while the view's identity lives, reset with it. Setting it evaluates
// the owning view again on the main loop.
template <class T>
class State {
 public:
  struct Box {
    T value;
    std::weak_ptr<Node> node;
  };
  explicit State(std::shared_ptr<Box> box) : box_(std::move(box)) {}

  const T& get() const { return box_->value; }
  const T& operator()() const { return box_->value; }
  void set(T v) const {
    box_->value = std::move(v);
    if (auto n = box_->node.lock()) n->setNeedsEvaluation();
  }
  Binding<T> binding() const {
    auto box = box_;
    return Binding<T>([box] { return box->value; },
                      [box](T v) {
                        box->value = std::move(v);
                        if (auto n = box->node.lock()) n->setNeedsEvaluation();
                      });
  }

 private:
  std::shared_ptr<Box> box_;
};

namespace detail {
// Marks `node` for evaluation; off the main thread the mark hops to the main loop.
void markChanged(const std::weak_ptr<Node>& node);
// Evaluates `node` again when the model announces a change.
AnyCancellable observeChanges(const ObservableObject& model, std::weak_ptr<Node> node);

struct Observation {
  const void* model = nullptr;
  AnyCancellable subscription;
};

template <class M>
struct OwnedObject {
  std::shared_ptr<M> model;
  AnyCancellable subscription;
};

template <class T>
T readDefault(const fnd::UserDefaults& d, const std::string& key, const T& fallback) {
  if (!d.object(key)) return fallback;
  if constexpr (std::is_same_v<T, bool>) return d.boolean(key);
  else if constexpr (std::is_same_v<T, std::string>) return d.string(key).value_or(fallback);
  else if constexpr (std::is_floating_point_v<T>) return T(d.doubleValue(key));
  else return T(d.integer(key));
}
}  // namespace detail

// What a body sees of its node: hooks, called in the same order on every evaluation.
class Context {
 public:
  explicit Context(Node& node) : node_(node) {}
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  Node& node() { return node_; }
  const Environment& environment() const { return node_.environment(); }

  // @State: `initial` is used on the first evaluation only.
  template <class T>
  State<T> state(T initial) {
    return stateWith<T>([&] { return std::move(initial); });
  }
  // @State whose initial value is computed once, when the view first appears in the tree.
  template <class T, class Make>
  State<T> stateWith(Make makeInitial) {
    auto box = node_.slot<typename State<T>::Box>(next_++, [&] {
      return std::make_shared<typename State<T>::Box>(
          typename State<T>::Box{T(makeInitial()), node_.weak_from_this()});
    });
    return State<T>(box);
  }

  // @StateObject: made once for the view's identity, observed while it lives.
  template <class M, class Make>
  std::shared_ptr<M> stateObject(Make make) {
    auto owned = node_.slot<detail::OwnedObject<M>>(next_++, [&] {
      auto o = std::make_shared<detail::OwnedObject<M>>();
      o->model = make();
      o->subscription = detail::observeChanges(*o->model, node_.weak_from_this());
      return o;
    });
    return owned->model;
  }

  // @ObservedObject: observes whatever model the parent passes this time.
  template <class M>
  const std::shared_ptr<M>& observe(const std::shared_ptr<M>& model) {
    auto obs = node_.slot<detail::Observation>(next_++, [] {
      return std::make_shared<detail::Observation>();
    });
    if (obs->model != model.get()) {
      obs->subscription = model ? detail::observeChanges(*model, node_.weak_from_this())
                                : AnyCancellable();
      obs->model = model.get();
    }
    return model;
  }

  // Observes one published property on its own and returns its value: for a property left out
  // of its model's announced changes because it changes all the time (a player's time), which
  // only the views that show it follow.
  template <class M, class T>
  T observe(const std::shared_ptr<M>& model, Published<T> M::*property) {
    auto obs = node_.slot<detail::Observation>(next_++, [] {
      return std::make_shared<detail::Observation>();
    });
    const Published<T>* p = model ? &((*model).*property) : nullptr;
    if (obs->model != p) {
      obs->subscription =
          p ? p->publisher().dropFirst().sink(
                  [node = node_.weak_from_this()](const T&) { detail::markChanged(node); })
            : AnyCancellable();
      obs->model = p;
    }
    return p ? p->get() : T{};
  }

  // @AppStorage on the standard user defaults.
  template <class T>
  Binding<T> appStorage(std::string key, T fallback) {
    auto weak = node_.weak_from_this();
    return Binding<T>(
        [key, fallback] {
          return detail::readDefault<T>(*fnd::UserDefaults::standard(), key, fallback);
        },
        [key, weak](T v) {
          fnd::UserDefaults::standard()->set(key, fnd::PropertyListValue(v));
          if (auto n = weak.lock()) n->setNeedsEvaluation();
        });
  }

 private:
  Node& node_;
  size_t next_ = 0;
};

}  // namespace sui
