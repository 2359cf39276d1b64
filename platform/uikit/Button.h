/*
 * Declares a control that keeps its title, title colour, image and background in separate maps
 * keyed by control state. The plain getters take a state and apply the fallback, while the current
 * ones pass in the control's present state. Drawing and sizing both build on those current values,
 * so a state change can alter the look without any setter being called.
 */
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/graphics/AttributedString.h"
#include "platform/uikit/Control.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"

namespace ui {

// UIButton: title, image, colours and background per control state, falling back to normal.
class Button : public Control {
 public:
  // The type decides the title colour when none is set: system derives it from the tint colour,
  // custom uses white.
  enum class Type { custom, system };
  static std::shared_ptr<Button> make(Type type = Type::system, const cg::Rect& frame = {});

  Type buttonType() const { return type_; }
  void setTitle(std::optional<std::string> title, unsigned state = controlState::normal);
  std::optional<std::string> title(unsigned state) const;
  void setTitleColor(std::optional<Color> color, unsigned state = controlState::normal);
  std::optional<Color> titleColor(unsigned state) const;
  void setImage(std::shared_ptr<const Image> image, unsigned state = controlState::normal);
  std::shared_ptr<const Image> image(unsigned state) const;
  void setBackgroundImage(std::shared_ptr<const Image> image,
                          unsigned state = controlState::normal);
  std::shared_ptr<const Image> backgroundImage(unsigned state) const;

  // What the button shows now.
  std::optional<std::string> currentTitle() const { return title(state()); }
  Color currentTitleColor() const;
  std::shared_ptr<const Image> currentImage() const { return image(state()); }

  // The title label's attributed text (UIButton.titleLabel.attributedText): drawn instead of the
  // plain title until the next setTitle. Runs without a font or colour take the button's.
  const std::optional<cg::AttributedString>& titleLabelAttributedText() const {
    return titleAttributed_;
  }
  void setTitleLabelAttributedText(std::optional<cg::AttributedString> s);

  const Font& titleFont() const { return font_; }
  void setTitleFont(Font f);
  const EdgeInsets& contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(const EdgeInsets& e);
  // Space between image and title.
  double imagePadding = 0;

  cg::Size intrinsicContentSize() const override;
  // The offered size is ignored: the button asks for its natural size even when less room is
  // available.
  cg::Size sizeThatFits(cg::Size) const override { return intrinsicContentSize(); }
  bool drawsContent() const override { return true; }
  void draw(cg::Context& context, const cg::Rect& rect) override;

 protected:
  // Protected, so that clients get a button through make(), already owned by a shared_ptr. It is
  // marked non-opaque because draw() may leave parts of the bounds unpainted.
  Button(Type type, const cg::Rect& frame) : Control(frame), type_(type) { setOpaque(false); }

 private:
  template <class T>
  static std::optional<T> lookup(const std::map<unsigned, T>& m, unsigned state);
  Type type_;
  // Keys are bit masks of control states. An absent key means "fall back", which is why the
  // setters erase an entry instead of storing an empty one.
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, Color> titleColors_;
  // The setters never store a null pointer, so a found entry is a real image.
  std::map<unsigned, std::shared_ptr<const Image>> images_, backgrounds_;
  Font font_ = Font::systemFont(15, Font::Weight::medium);
  EdgeInsets contentInsets_;
  std::optional<cg::AttributedString> titleAttributed_;
};

}  // namespace ui
