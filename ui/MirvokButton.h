#pragma once

#include <memory>

#include "platform/uikit/Button.h"

namespace mirvok {

// The button styles. Made like the label styles: make() constructs, then applyStyle();
// awakeFromNib() applies it again, overwriting a storyboard's colours and fonts.
class MirvokButton : public ui::Button {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  MirvokButton(Key, const cg::Rect& frame) : ui::Button(Type::system, frame) {}
  template <class T = MirvokButton>
  static std::shared_ptr<T> make(const cg::Rect& frame = {}) {
    auto button = std::make_shared<T>(Key{}, frame);
    button->applyStyle();
    return button;
  }
  // Applies the class's row of the style table; idempotent.
  virtual void applyStyle() {}
  void awakeFromNib() override;
};

// The call to action. Its two looks may be switched at run time.
class ZButtonCTA : public MirvokButton {
 public:
  using MirvokButton::MirvokButton;
  void applyStyle() override;
  virtual void applyDefaultStyle();
  virtual void applyInvertedStyle();
};

class ZButtonLink : public MirvokButton {
 public:
  using MirvokButton::MirvokButton;
  void applyStyle() override;
  // The current title underlined; callers that set a new title call it again.
  void underlineTitle();
};

class ZButtonLinkBig : public MirvokButton {
 public:
  using MirvokButton::MirvokButton;
  void applyStyle() override;
  void underlineTitle();
};

class ZButtonBox : public MirvokButton {
 public:
  using MirvokButton::MirvokButton;
  void applyStyle() override;
};

class ZButtonMenuBox : public MirvokButton {
 public:
  using MirvokButton::MirvokButton;
  void applyStyle() override;
};

class LButtonCta : public MirvokButton {
 public:
  using MirvokButton::MirvokButton;
  void applyStyle() override;
  virtual void applyAccentStyle();
  virtual void applyInvertedStyle();
};

class LButtonLink : public MirvokButton {
 public:
  using MirvokButton::MirvokButton;
  void applyStyle() override;
  // The current title underlined; nothing when the button has no title.
  void underlineTitle();
};

// A plain button outside the style family, for storyboards.
class ZLButton : public ui::Button {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  ZLButton(Key, const cg::Rect& frame) : ui::Button(Type::system, frame) {}
  static std::shared_ptr<ZLButton> make(const cg::Rect& frame = {}) {
    return std::make_shared<ZLButton>(Key{}, frame);
  }
};

}  // namespace mirvok
