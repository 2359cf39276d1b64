#pragma once

#include <memory>

#include "platform/uikit/View.h"

namespace ui {

// UIWindow: the root of a view tree. Holds the safe-area insets of the screen, the traits, the
// first responder and the root view controller.
class Window : public View {
 public:
  static std::shared_ptr<Window> make(const cg::Rect& frame);

  void makeKeyAndVisible();
  bool isKeyWindow() const { return key_; }

  const EdgeInsets& screenSafeAreaInsets() const { return screenInsets_; }
  void setScreenSafeAreaInsets(const EdgeInsets& e);
  const TraitCollection& windowTraits() const { return traits_; }
  void setWindowTraits(const TraitCollection& t);

  std::shared_ptr<View> firstResponder() const { return firstResponder_.lock(); }
  void setFirstResponder(const std::shared_ptr<View>& v) { firstResponder_ = v; }

 protected:
  explicit Window(const cg::Rect& frame);
  void layoutSubviews() override;

 private:
  EdgeInsets screenInsets_;
  TraitCollection traits_;
  std::weak_ptr<View> firstResponder_;
  bool key_ = false;
};

}  // namespace ui
