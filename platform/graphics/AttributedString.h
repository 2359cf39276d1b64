#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

namespace cg {

enum class TextAlignment { Left, Center, Right, Justified, Natural };
enum class LineBreakMode {
  ByWordWrapping,
  ByCharWrapping,
  ByClipping,
  ByTruncatingHead,
  ByTruncatingTail,
  ByTruncatingMiddle
};
enum class UnderlineStyle { None, Single, Thick, Double };

// NSParagraphStyle.
struct ParagraphStyle {
  TextAlignment alignment = TextAlignment::Natural;
  double lineHeightMultiple = 0;  // 0: the font's natural line height
  double lineSpacing = 0;         // extra points between lines
  LineBreakMode lineBreakMode = LineBreakMode::ByWordWrapping;
  friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

// The attributes of one run (font, foregroundColor, kern, underlineStyle, paragraphStyle,
// and digits of equal width).
// A run without a font uses the system font at 12 points, as TextKit does.
struct TextAttributes {
  TextAttributes(FontRef f = nullptr) : font(std::move(f)) {}
  FontRef font;
  std::optional<Color> foregroundColor;  // black when absent
  std::optional<double> kern;            // extra points after each character
  UnderlineStyle underlineStyle = UnderlineStyle::None;
  std::optional<ParagraphStyle> paragraphStyle;
  bool monospacedDigits = false;  // the font's tabular figures, where it has them
};

// NSStringDrawingOptions.
enum StringDrawingOptions : unsigned {
  kStringDrawingUsesLineFragmentOrigin = 1,
  kStringDrawingUsesFontLeading = 2,
  kStringDrawingUsesDeviceMetrics = 8,
  kStringDrawingTruncatesLastVisibleLine = 32,
};

// Where a piece of about `bytes` of `text` from `from` ends: after the first space or line break
// at or past from + bytes, else at the text's end. Pieces cut there keep their words whole, so
// laid out or shaped apart they break and shape as the whole text does.
size_t pieceEnd(std::string_view text, size_t from, size_t bytes);

// NSAttributedString: UTF-8 text with attribute runs, measured and drawn by Pango.
// The paragraph style of the first run applies to the whole text.
class AttributedString {
 public:
  AttributedString() = default;
  AttributedString(std::string text, TextAttributes attributes);

  void append(const AttributedString& other);
  const std::string& string() const { return text_; }
  bool empty() const { return text_.empty(); }

  struct Run {
    size_t start = 0, end = 0;  // byte offsets into string()
    TextAttributes attributes;
  };
  const std::vector<Run>& runs() const { return runs_; }

  // Bounds of the laid-out text (origin 0, 0). With kStringDrawingUsesLineFragmentOrigin the
  // text wraps at size.width (unbounded for very large widths); otherwise it is one line per
  // paragraph. maximumLines 0 means no limit.
  Rect boundingRect(Size size, unsigned options, int maximumLines = 0) const;
  // Single-line size (NSAttributedString.size()).
  Size size() const { return boundingRect({1e9, 1e9}, 0).size; }
  // Where a caret stands before each byte offset of `offsets` (ascending, at character starts;
  // string().size() for the end) in the text laid out as boundingRect lays it out: its x, the
  // top and height of its line, and the line's number. An offset at a wrap stands at the start
  // of the next line. One layout for all of them.
  struct CaretStop {
    double x = 0, top = 0, height = 0;
    int line = 0;
  };
  std::vector<CaretStop> caretStops(Size size, unsigned options,
                                    const std::vector<size_t>& offsets) const;
  // Draws into `rect` of the context's user space, top-left at the rect's origin (upright in
  // UIKit's y-down space).
  void draw(Context& context, const Rect& rect, unsigned options, int maximumLines = 0) const;
  void draw(Context& context, Point origin) const;

 private:
  std::string text_;
  std::vector<Run> runs_;
};

}  // namespace cg
