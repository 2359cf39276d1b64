#pragma once

#include <optional>
#include <string>

#include "platform/graphics/AttributedString.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/TextCut.h"
#include "platform/uikit/TextMetrics.h"
#include "platform/uikit/View.h"

namespace ui {

// UILabel. Text is drawn vertically centred in the bounds, as UIKit does.
class Label : public View, public TextShowing {
 public:
  static std::shared_ptr<Label> make(const cg::Rect& frame = {});

  const std::string& text() const { return text_; }
  const std::string& shownString() const override { return text_; }
  // Plain text replaces any attributed text.
  void setText(std::string t);
  // Attributed text (fonts, colours, kerning, underline per run); its string becomes `text`.
  // Runs without a font or a foreground colour show in the label's.
  const std::optional<cg::AttributedString>& attributedText() const { return attributed_; }
  void setAttributedText(std::optional<cg::AttributedString> s);
  const Font& font() const { return font_; }
  void setFont(Font f);
  Color textColor() const { return textColor_; }
  void setTextColor(Color c);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a);
  int64_t numberOfLines() const { return lines_; }
  void setNumberOfLines(int64_t n);
  LineBreakMode lineBreakMode() const { return lineBreak_; }
  void setLineBreakMode(LineBreakMode m);
  double kerning() const { return kerning_; }
  void setKerning(double k);
  double lineHeightMultiple() const { return lineHeightMultiple_; }
  void setLineHeightMultiple(double m);
  // Width at which lines wrap when sizing (UILabel.preferredMaxLayoutWidth); 0: unbounded.
  double preferredMaxLayoutWidth = 0;
  // A one-line plain text wider than the bounds is drawn smaller to fit, down to
  // minimumScaleFactor of its font's size.
  bool adjustsFontSizeToFitWidth = false;
  double minimumScaleFactor = 0;
  // The font the text is drawn in now (smaller when it is fitted to the width).
  Font shownFont() const;

  // Why the text, as drawn, does not show whole in the bounds: a single line wider than them,
  // more lines than fit their height or the line limit, or a word wider than the bounds and
  // so broken; nothing when it shows whole.
  std::optional<std::string> textCut() const override;

  cg::Size sizeThatFits(cg::Size size) const override;
  cg::Size intrinsicContentSize() const override;
  bool drawsContent() const override { return true; }
  void draw(cg::Context& context, const cg::Rect& rect) override;

 protected:
  explicit Label(const cg::Rect& frame) : View(frame) { setOpaque(false); }

 private:
  void changed();
  cg::AttributedString shownText() const;
  std::string text_;
  std::optional<cg::AttributedString> attributed_;
  Font font_ = Font::systemFont(17);
  Color textColor_ = *Color::named("label");
  TextAlignment alignment_ = TextAlignment::natural;
  int64_t lines_ = 1;
  LineBreakMode lineBreak_ = LineBreakMode::byTruncatingTail;
  double kerning_ = 0, lineHeightMultiple_ = 0;
};

}  // namespace ui
