#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/uikit/Control.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/TextCut.h"
#include "platform/uikit/TextEditing.h"
#include "platform/uikit/TextLayout.h"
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
// Which typed letters the keyboard makes capitals.
enum class TextAutocapitalizationType { none, words, sentences, allCharacters };
// When a field's clear button shows.
enum class TextFieldViewMode { never, whileEditing, unlessEditing, always };

// `typed` as the keyboard enters it after `before`: every letter upper-cased (allCharacters), or
// the first letter of each word (words) or of each sentence (sentences: at the start, after a
// line break, or after ".", "!" or "?" and a space). Letters typed as capitals stay capitals.
std::string autocapitalized(std::string_view before, std::string_view typed,
                            TextAutocapitalizationType type);

// UITextField: a tap makes it first responder (editingDidBegin); typed text goes through the
// delegate and sends editingChanged; return asks the delegate and sends editingDidEndOnExit;
// resigning sends editingDidEnd. Setting `text` in code sends nothing. The clear button empties
// the field and sends editingChanged.
// It edits as a desktop field (TextEditing's keys), a caret placed by a click and a drag
// selecting; a paste keeps to the field's one line.
class TextField : public Control, public TextShowing, private TextEditingClient {
 public:
  static constexpr double kClearButtonWidth = 28;
  static constexpr const char* kClearButtonLabel = "Clear text";

  static std::shared_ptr<TextField> make(const cg::Rect& frame = {});

  const std::string& text() const { return editing_.text(); }
  void setText(std::string t);
  TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
  void setClearButtonMode(TextFieldViewMode mode);
  // Whether the clear button shows now.
  bool showsClearButton() const;
  std::string placeholder;
  Font font = Font::systemFont(17);
  std::optional<Color> textColor;
  TextAlignment textAlignment = TextAlignment::natural;
  KeyboardType keyboardType = KeyboardType::defaultType;
  ReturnKeyType returnKeyType = ReturnKeyType::defaultKey;
  bool isSecureTextEntry = false;
  bool clearsOnBeginEditing = false;
  // Typing on the desktop's keys gives what they give unless a field asks for capitals.
  TextAutocapitalizationType autocapitalizationType = TextAutocapitalizationType::none;
  std::weak_ptr<TextFieldDelegate> delegate;

  bool isEditing() const { return isFirstResponder(); }
  bool canBecomeFirstResponder() const override { return isEnabled(); }
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  bool keyDown(Key key, unsigned modifiers) override;
  // The selection in bytes of the text: [location, location + length); length 0 is the caret.
  using Range = TextEditing::Range;
  Range selectedRange() const { return editing_.selectedRange(); }
  // Where the caret stands (the end the selection moves).
  size_t caretPosition() const { return editing_.caret(); }
  // Selects from `anchor` to `caret` (bytes, each moved back to a character's start).
  void select(size_t anchor, size_t caret) { editing_.select(anchor, caret); }
  void selectAll() { editing_.selectAll(); }
  // The text offset nearest to `x` in the field's coordinates.
  size_t positionAt(double x) const;
  bool drawsContent() const override { return true; }
  void draw(cg::Context& context, const cg::Rect& rect) override;
  cg::Size intrinsicContentSize() const override;
  // The text, or the placeholder while there is none, on the field's one line. A secure
  // field's dots are not checked, so its text is never named.
  const std::string& shownString() const override {
    return editing_.text().empty() ? placeholder : editing_.text();
  }
  std::optional<std::string> textCut() const override;

 protected:
  explicit TextField(const cg::Rect& frame) : Control(frame) { setOpaque(false); }
  bool beginTracking(const Touch& t) override;
  bool continueTracking(const Touch& t) override;
  void endTracking(const Touch* t) override;
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;
  void layoutSubviews() override;

 private:
  bool editingShouldChange(size_t location, size_t length, const std::string& with) override;
  void editingChangedText() override;
  void editingMovedSelection() override;
  // Where the text goes: inside the margins, left of the clear button while it shows.
  cg::Rect textRect() const;
  // The text as drawn (a star per character for secure entry), of [from, to) of the text.
  std::string shownText(size_t from = 0, size_t to = std::string::npos) const;
  // The drawn width of the text up to `bytes`.
  double widthTo(size_t bytes) const;
  // The caret's x before each character start, from one layout of the shown text per change.
  const std::vector<CaretStop>& stops() const;
  // Where the first character is drawn, in the field's coordinates.
  double textOriginX() const;
  // Scrolls a text wider than the field so that the caret shows.
  void revealCaret();
  TextEditing editing_{*this};
  struct StopsKey {
    size_t generation = size_t(-1);
    Font font;
    bool secure = false;
    friend bool operator==(const StopsKey&, const StopsKey&) = default;
  };
  mutable StopsKey stopsKey_;
  mutable std::vector<CaretStop> stops_;
  double scroll_ = 0;
  std::optional<size_t> dragStart_;  // where a press on a field not yet editing began
  void clearText();
  void updateClearButton();
  TextFieldViewMode clearButtonMode_ = TextFieldViewMode::never;
  std::shared_ptr<View> clearButton_;  // made when a mode first asks for it
};

// UITextView: multi-line editing, as the fields edit (TextEditing's keys, a click places the
// caret and a drag selects); a paste keeps its line breaks. Every change calls `didChange`.
class TextView : public View, private TextEditingClient {
 public:
  static std::shared_ptr<TextView> make(const cg::Rect& frame = {});
  const std::string& text() const { return editing_.text(); }
  // Setting the text drops the selection, the caret at the end.
  void setText(std::string t);
  // Selects the whole text (none while empty).
  void selectAll();
  bool isAllSelected() const;
  using Range = TextEditing::Range;
  Range selectedRange() const { return editing_.selectedRange(); }
  void select(size_t anchor, size_t caret) { editing_.select(anchor, caret); }
  // The text offset nearest to `p` in the view's coordinates: on the line under it, the nearest
  // character start.
  size_t positionAt(cg::Point p) const;
  Font font = Font::systemFont(17);
  std::optional<Color> textColor;
  TextAlignment textAlignment = TextAlignment::natural;
  bool isEditable = true;
  TextAutocapitalizationType autocapitalizationType = TextAutocapitalizationType::none;
  std::function<void(TextView&)> didBeginEditing, didChange, didEndEditing;
  std::function<bool(TextView&, size_t, size_t, const std::string&)> shouldChangeText;

  bool canBecomeFirstResponder() const override { return isEditable; }
  void insertText(const std::string& typed) override;
  void deleteBackward() override;
  bool keyDown(Key key, unsigned modifiers) override;
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;
  bool drawsContent() const override { return true; }
  void draw(cg::Context& context, const cg::Rect& rect) override;

 protected:
  explicit TextView(const cg::Rect& frame) : View(frame) { setOpaque(false); }
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;

 private:
  bool editingShouldChange(size_t location, size_t length, const std::string& with) override;
  void editingChangedText() override;
  void editingMovedSelection() override { setNeedsDisplay(); }
  // Where the text is laid out: inside the view's insets.
  cg::Rect textRect() const;
  // The caret's stops for the text, font, width and alignment of now, laid out as far as they
  // are asked for; a change lays out again from the lines it touched.
  TextLayout& layout() const;
  // The caret's place in the view's coordinates.
  CaretStop stopAt(size_t bytes) const;
  TextEditing editing_{*this};
  mutable TextLayout layout_;
  mutable size_t layoutGeneration_ = size_t(-1);
  std::optional<size_t> dragStart_;  // where the press began
};

}  // namespace ui
