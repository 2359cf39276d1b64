#pragma once

#include <memory>
#include <string>

#include "platform/uikit/Button.h"
#include "platform/uikit/VisualEffectView.h"

namespace mirvok::QCropper {

// Width of a text's single line in a font, rounded up to a whole point.
double textWidth(const std::string& text, const ui::Font& font);

// A 44 × 44 template-image button tinted white 0.725, or the highlight colour while selected.
class IconButton : public ui::Button {
 public:
  static std::shared_ptr<IconButton> make(const std::string& imageName);
  static constexpr double kSize = 44;

 protected:
  IconButton() : Button(Type::custom, cg::Rect(-kSize / 2, -kSize / 2, kSize, kSize)) {}
  void stateDidChange() override;
};

// The cropper's top bar: flip and quarter turn on the left, the aspect-ratio switch on the
// right, on a faint dark blur.
class TopBar : public ui::View {
 public:
  static std::shared_ptr<TopBar> make(const cg::Rect& frame);
  const std::shared_ptr<IconButton>& flipButton() const { return flip_; }
  const std::shared_ptr<IconButton>& rotateButton() const { return rotate_; }
  const std::shared_ptr<IconButton>& aspectRationButton() const { return aspect_; }
  const std::shared_ptr<ui::VisualEffectView>& blurBackgroundView() const { return blur_; }

 protected:
  explicit TopBar(const cg::Rect& frame);
  void layoutSubviews() override;

 private:
  std::shared_ptr<IconButton> flip_, rotate_, aspect_;
  std::shared_ptr<ui::VisualEffectView> blur_;
};

// The cropper's bottom bar: Cancel, RESET (hidden until the crop differs from the default) and
// Done, on a faint dark blur.
class Toolbar : public ui::View {
 public:
  static std::shared_ptr<Toolbar> make(const cg::Rect& frame);
  const std::shared_ptr<ui::Button>& cancelButton() const { return cancel_; }
  const std::shared_ptr<ui::Button>& resetButton() const { return reset_; }
  const std::shared_ptr<ui::Button>& doneButton() const { return done_; }
  const std::shared_ptr<ui::VisualEffectView>& blurBackgroundView() const { return blur_; }

 protected:
  explicit Toolbar(const cg::Rect& frame);
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Button> cancel_, reset_, done_;
  std::shared_ptr<ui::VisualEffectView> blur_;
};

}  // namespace mirvok::QCropper
