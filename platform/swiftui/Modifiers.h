/*
 * Wraps a view in elements that watch a value from one pass to the next, or that carry a value for
 * an ancestor to find. The watchers keep what they last saw in their node's storage, compare it
 * during evaluation or after layout, and queue the caller's callback as a pending action instead
 * of running it in the middle of the pass. The AnyView templates at the end build these elements
 * around the current one.
 */
#pragma once

// The modifiers that take a value of any equatable type.
#include <optional>

#include "platform/swiftui/Context.h"
#include "platform/swiftui/Task.h"

namespace sui {

namespace detail {
AnyView animated(const std::shared_ptr<const Element>& e, std::optional<Animation> a,
                 std::function<bool(Node&)> changed);

template <class T>
class OnChangeElement final : public ModifierElement {
 public:
  bool isTransparent() const override { return true; }
  OnChangeElement(std::shared_ptr<const Element> c, T v, std::function<void(const T&, const T&)> a)
      : ModifierElement(std::move(c)), value_(std::move(v)), action_(std::move(a)) {}
  void expand(Context& ctx, std::vector<Child>& out) const override {
    // The first evaluation finds `last` empty and only records the value. Values 1, 1, 2 over
    // three evaluations give a single call, a(1, 2).
    auto& last = ctx.node().scratch<std::optional<T>>();
    if (last && !(*last == value_)) {
      // The old value is copied into the closure because `last` refers to the node's storage,
      // which is overwritten below before the action runs.
      ctx.node().addPendingAction([a = action_, old = *last, now = value_] { a(old, now); });
    }
    last = value_;
    ModifierElement::expand(ctx, out);
  }

 private:
  T value_;
  std::function<void(const T&, const T&)> action_;
};

template <class Id>
class TaskElement final : public ModifierElement {
 public:
  bool isTransparent() const override { return true; }
  TaskElement(std::shared_ptr<const Element> c, Id id, TaskPriority p, std::function<void(Task)> a)
      : ModifierElement(std::move(c)), id_(std::move(id)), priority_(p), action_(std::move(a)) {}
  void expand(Context& ctx, std::vector<Child>& out) const override {
    auto& running = ctx.node().scratch<Running>();
    // A task is queued on the first evaluation and whenever the id differs. An equal id leaves the
    // current one alone, even when the action is a new closure.
    if (!running.id || !(*running.id == id_)) {
      running.task.cancel();
      running.task = Task();
      running.id = id_;
      ctx.node().addPendingAction([task = running.task, a = action_] {
        if (!task.isCancelled()) a(task);
      });
    }
    ModifierElement::expand(ctx, out);
  }
  void disappear(Node& n) const override { n.scratch<Running>().task.cancel(); }

 private:
  struct Running {
    std::optional<Id> id;
    Task task;
    // Covers the ends that do not go through `disappear`, such as the node's scratch being remade
    // for another type.
    ~Running() { task.cancel(); }
  };
  Id id_;
  TaskPriority priority_;
  std::function<void(Task)> action_;
};
template <class Key>
class PreferenceElement final : public ModifierElement {
 public:
  PreferenceElement(std::shared_ptr<const Element> c, typename Key::Value v)
      : ModifierElement(std::move(c)), value_(std::move(v)) {}
  bool isTransparent() const override { return true; }
  const typename Key::Value& value() const { return value_; }

 private:
  typename Key::Value value_;
};

template <class Key>
class OnPreferenceChangeElement final : public ModifierElement {
 public:
  using Value = typename Key::Value;
  OnPreferenceChangeElement(std::shared_ptr<const Element> c, std::function<void(const Value&)> a)
      : ModifierElement(std::move(c)), action_(std::move(a)) {}
  bool isTransparent() const override { return true; }
  bool observesLayout() const override { return true; }
  // Goes depth first and does not stop at a match, so reduce sees outer values before inner ones
  // and earlier siblings before later ones.
  static void collect(const Node& n, Value& into) {
    if (auto* p = dynamic_cast<const PreferenceElement<Key>*>(&n.element()))
      Key::reduce(into, p->value());
    for (const auto& c : n.children()) collect(*c, into);
  }
  void didLayout(Node& n) const override {
    Value v = Key::defaultValue();
    for (const auto& c : n.children()) collect(*c, v);
    auto& last = n.scratch<std::optional<Value>>();
    // `last` starts empty, so the first layout reports even a value equal to the default; later
    // layouts report only a change.
    if (last && *last == v) return;
    last = v;
    n.addPendingAction([a = action_, v] { a(v); });
  }

 private:
  std::function<void(const Value&)> action_;
};
}  // namespace detail

template <class Key>
AnyView AnyView::preference(typename Key::Value value) const {
  return AnyView(std::make_shared<detail::PreferenceElement<Key>>(element_, std::move(value)));
}
template <class Key>
AnyView AnyView::onPreferenceChange(std::function<void(const typename Key::Value&)> action) const {
  return AnyView(
      std::make_shared<detail::OnPreferenceChangeElement<Key>>(element_, std::move(action)));
}

template <class T>
AnyView AnyView::onChange(T value, std::function<void(const T&, const T&)> action) const {
  return AnyView(
      std::make_shared<detail::OnChangeElement<T>>(element_, std::move(value), std::move(action)));
}

template <class T>
AnyView AnyView::animation(std::optional<Animation> animation, T value) const {
  // The closure tells `animated` whether the value differs from the one seen at its previous run
  // on the same node. The first run has nothing to compare with and answers false.
  return detail::animated(element_, animation, [value](Node& n) {
    auto last = n.slot<std::optional<T>>(0, [] { return std::make_shared<std::optional<T>>(); });
    const bool changed = *last && !(**last == value);
    *last = value;
    return changed;
  });
}

template <class Id>
AnyView AnyView::task(Id id, std::function<void(Task)> action, TaskPriority priority) const {
  return AnyView(std::make_shared<detail::TaskElement<Id>>(element_, std::move(id), priority,
                                                           std::move(action)));
}
template <class Id>
AnyView AnyView::task(Id id, std::function<void(Task)> action) const {
  return task(std::move(id), std::move(action), TaskPriority::userInitiated);
}

}  // namespace sui
