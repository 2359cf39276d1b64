#pragma once

#include <functional>
#include <optional>
#include <string>

namespace sui {

// How a change animates. Headless, end states apply at once and the animation is recorded.
struct Animation {
  enum class Curve { easeInOut, easeIn, easeOut, linear, spring };
  Curve curve = Curve::easeInOut;
  double duration = 0.35;
  double dampingFraction = 1;  // springs

  static Animation easeInOut(double d = 0.35) { return {Curve::easeInOut, d}; }
  static Animation easeIn(double d = 0.35) { return {Curve::easeIn, d}; }
  static Animation easeOut(double d = 0.35) { return {Curve::easeOut, d}; }
  static Animation linear(double d = 0.35) { return {Curve::linear, d}; }
  static Animation spring(double response = 0.55, double damping = 0.825) {
    return {Curve::spring, response, damping};
  }
  static Animation defaultAnimation() { return spring(); }
  // "easeInOut(0.35)", "spring(0.55, 0.825)" …
  std::string description() const;
  friend bool operator==(const Animation&, const Animation&) = default;
};

// How a view enters and leaves.
struct Transition {
  enum class Kind { opacity, identity, numericText };
  Kind kind = Kind::opacity;
  static Transition opacity() { return {Kind::opacity}; }
  static Transition identity() { return {Kind::identity}; }
  static Transition numericText() { return {Kind::numericText}; }
  std::string description() const;
};

// The animation of the changes in progress; nullopt inside a disabled transaction.
struct Transaction {
  std::optional<Animation> animation;
  bool disablesAnimations = false;
  // The transaction of the state change being made (set by withAnimation).
  static const Transaction* current();
};

// Runs `body` with its state changes animated by `animation` (none: no animation).
void withAnimation(std::optional<Animation> animation, const std::function<void()>& body);
void withAnimation(const std::function<void()>& body);
// Runs `body` in a transaction whose changes do not animate.
void withTransaction(Transaction t, const std::function<void()>& body);

// One recorded animation: which view, what changed, how.
struct AnimationRecord {
  std::string id;
  std::string property;  // "frame", "opacity", "insert", "remove"
  std::string animation;
  friend bool operator==(const AnimationRecord&, const AnimationRecord&) = default;
};

}  // namespace sui
