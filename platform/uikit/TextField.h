#pragma once

#include <memory>
#include <string>

#include "platform/uikit/Control.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/TextMetrics.h"

namespace ui {

class TextField;

class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
  virtual void textFieldDidBeginEditing(TextField&) {}
  // `range` is [location, location + length) in bytes of the current text.
  virtual bool shouldChangeCharacters(TextField&, size_t /*location*/, size_t /*length*/,
                                      const std::string& /*replacement*/) {
    return true;
  }
  virtual bool textFieldShouldReturn(TextField&) { return true; }
  virtual void textFieldDidEndEditing(TextField&) {}
};

enum class KeyboardType { defaultType, numberPad, decimalPad, emailAddress, url };
enum class ReturnKeyType { defaultKey, done, go, next, search, send };

// UITextField: a tap makes it first responder (editingDidBegin); typed text goes through the
// delegate and sends editingChanged; return asks the delegate and sends editingDidEndOnExit;
// resigning sends editingDidEnd. Setting `text` in code sends nothing.
class TextField : public Control {
 public:
  static std::shared_ptr<TextField> make(const cg::Rect& frame = {});

  const std::string& text() const { return text_; }
  void setText(std::string t);
  std::string placeholder;
  Font font = Font::systemFont(17);
  std::optional<Color> textColor;
  TextAlignment textAlignment = TextAlignment::natural;
  KeyboardType keyboardType = KeyboardType::defaultType;
  ReturnKeyType returnKeyType = ReturnKeyType::defaultKey;
  bool isSecureTextEntry = false;
  bool clearsOnBeginEditing = false;
  std::weak_ptr<TextFieldDelegate> delegate;

  bool isEditing() const { return isFirstResponder(); }
  bool canBecomeFirstResponder() const override { return isEnabled(); }
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  bool drawsContent() const override { return true; }
  void draw(cg::Context& context, const cg::Rect& rect) override;
  cg::Size intrinsicContentSize() const override;

 protected:
  explicit TextField(const cg::Rect& frame) : Control(frame) { setOpaque(false); }
  void endTracking(const Touch* t) override;
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;

 private:
  bool replace(size_t location, size_t length, const std::string& with);
  std::string text_;
};

// UITextView: multi-line editing; every change calls `didChange`.
class TextView : public View {
 public:
  static std::shared_ptr<TextView> make(const cg::Rect& frame = {});
  const std::string& text() const { return text_; }
  void setText(std::string t);
  Font font = Font::systemFont(17);
  std::optional<Color> textColor;
  TextAlignment textAlignment = TextAlignment::natural;
  bool isEditable = true;
  std::function<void(TextView&)> didBeginEditing, didChange, didEndEditing;
  std::function<bool(TextView&, size_t, size_t, const std::string&)> shouldChangeText;

  bool canBecomeFirstResponder() const override { return isEditable; }
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  bool drawsContent() const override { return true; }
  void draw(cg::Context& context, const cg::Rect& rect) override;

 protected:
  explicit TextView(const cg::Rect& frame) : View(frame) { setOpaque(false); }
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;

 private:
  std::string text_;
};

// Bytes of the last UTF-8 character of `s` (0 when empty).
size_t lastCharacterLength(const std::string& s);

}  // namespace ui
