#pragma once

#include <memory>
#include <string>

#include "platform/uikit/View.h"

namespace ui {

// A storyboard constraint reduced to what code changes: a named constant (and multiplier) that
// the owner's layoutSubviews reads. Changing it asks the owner for a layout pass.
class LayoutConstraint {
 public:
  LayoutConstraint() = default;
  LayoutConstraint(const std::shared_ptr<View>& owner, double constant, std::string identifier = {},
                   double multiplier = 1)
      : owner_(owner),
        constant_(constant),
        multiplier_(multiplier),
        identifier_(std::move(identifier)) {}

  double constant() const { return constant_; }
  void setConstant(double c) {
    if (c == constant_) return;
    constant_ = c;
    invalidate();
  }
  double multiplier() const { return multiplier_; }
  bool isActive() const { return active_; }
  void setActive(bool a) {
    if (a == active_) return;
    active_ = a;
    invalidate();
  }
  float priority() const { return priority_; }
  void setPriority(float p) { priority_ = p; }
  const std::string& identifier() const { return identifier_; }

  // A copy with another multiplier (priority and identifier kept); it becomes the active one and
  // this one is deactivated.
  LayoutConstraint withMultiplier(double m) {
    LayoutConstraint copy(owner_.lock(), constant_, identifier_, m);
    copy.priority_ = priority_;
    setActive(false);
    copy.active_ = true;
    copy.invalidate();
    return copy;
  }

 private:
  void invalidate() {
    if (auto o = owner_.lock()) o->setNeedsLayout();
  }
  std::weak_ptr<View> owner_;
  double constant_ = 0;
  double multiplier_ = 1;
  bool active_ = true;
  float priority_ = 1000;
  std::string identifier_;
};

}  // namespace ui
