/*
 * Keeps the transaction that state changes run in and turns animations and transitions into the
 * text used in records. Both withAnimation() forms end in withTransaction(), which publishes the
 * transaction through Transaction::current() while the body runs.
 */
#include "platform/swiftui/Animation.h"

#include <cstdio>

namespace sui {

namespace {
// Null outside withTransaction(); otherwise points at that call's own parameter, so it must not be
// kept after the body returns.
const Transaction* currentTransaction = nullptr;

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}
}  // namespace

std::string Animation::description() const {
  switch (curve) {
    case Curve::easeInOut: return "easeInOut(" + number(duration) + ")";
    case Curve::easeIn: return "easeIn(" + number(duration) + ")";
    case Curve::easeOut: return "easeOut(" + number(duration) + ")";
    case Curve::linear: return "linear(" + number(duration) + ")";
    case Curve::spring: return "spring(" + number(duration) + ", " + number(dampingFraction) + ")";
  }
  return {};
}

std::string Transition::description() const {
  switch (kind) {
    case Kind::opacity: return "opacity";
    case Kind::identity: return "identity";
    case Kind::numericText: return "numericText";
  }
  return {};
}

const Transaction* Transaction::current() { return currentTransaction; }

void withTransaction(Transaction t, const std::function<void()>& body) {
  // Restores the outer transaction when a nested one ends, even if the body throws.
  struct Restore {
    const Transaction* previous = currentTransaction;
    ~Restore() { currentTransaction = previous; }
  } restore;
  currentTransaction = &t;
  body();
}

void withAnimation(std::optional<Animation> animation, const std::function<void()>& body) {
  Transaction t;
  t.animation = animation;
  t.disablesAnimations = !animation;
  withTransaction(t, body);
}

void withAnimation(const std::function<void()>& body) {
  withAnimation(Animation::defaultAnimation(), body);
}

}  // namespace sui
