/*
 * Rewraps a text layer's caption to a width by breaking it between words and measuring each
 * candidate line with the layer's own font. The text goes from reflowText, which settles
 * separators, line breaks and style, through reflowSegments, which tells paragraphs from runs of
 * blank lines, to wrapParagraph, which fills lines greedily. Two versions travel side by side: the
 * typed text, which ends up in the result, and the styled text, which is only measured.
 */
#include <cmath>
#include <limits>

#include "render/photo/KivEditor.h"
#include "render/photo/TextCharacters.h"

namespace mirvok {
namespace {

const std::string kLineSeparator = "\u2028";

// A CR LF pair becomes one line feed, and so does a lone CR: "a\r\n\rb" turns into "a\n\nb".
std::string normalizedLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Empty pieces are kept, so n separators give n + 1 pieces and an empty text gives one empty
// piece. The separator must not be empty, or the search would match at the same place without end.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos;
       start = at + separator.size())
    pieces.push_back(text.substr(start, at - start));
  pieces.push_back(text.substr(start));
  return pieces;
}

std::string joined(const std::vector<std::string>& pieces, const std::string& separator) {
  std::string out;
  for (size_t i = 0; i < pieces.size(); ++i) out += (i ? separator : "") + pieces[i];
  return out;
}

}  // namespace

std::vector<KivEditor::TextReflowSegment> reflowSegments(const std::string& text) {
  std::vector<KivEditor::TextReflowSegment> result;
  std::vector<std::string> paragraph;
  int64_t blanks = 0;
  for (const std::string& line : split(normalizedLineBreaks(text), "\n")) {
    if (trimmingWhitespace(line).empty()) {
      // Blank lines count only once a paragraph is open, which drops leading ones. A run is
      // emitted only when text follows it, which drops trailing ones: "\na\n\n\nb\n" gives a, two
      // blank lines, b.
      if (!paragraph.empty()) ++blanks;
      continue;
    }
    if (blanks > 0) {
      result.push_back(KivEditor::Paragraph{joined(paragraph, "\n")});
      result.push_back(KivEditor::BlankLines{blanks});
      blanks = 0;
      paragraph = {line};
    } else {
      paragraph.push_back(line);
    }
  }
  if (!paragraph.empty()) result.push_back(KivEditor::Paragraph{joined(paragraph, "\n")});
  return result;
}

std::vector<std::string> reflowWords(const std::string& text) {
  return splitAtWhitespaceAndNewlines(text);
}

std::string KivEditor::reflowText(const std::string& text, const TextLayerModel& layer,
                                  double fontSize, double scale, double maxWidth) const {
  // The pieces hold no separator any more, so the recursion goes one level deep. Pieces that
  // trimming leaves empty are dropped, which makes a row of separators collapse into one.
  if (text.find(kLineSeparator) != std::string::npos) {
    std::vector<std::string> pieces;
    for (const std::string& piece : split(text, kLineSeparator)) {
      const std::string trimmed = trimmingWhitespace(piece);
      if (!trimmed.empty()) pieces.push_back(reflowText(trimmed, layer, fontSize, scale, maxWidth));
    }
    return joined(pieces, kLineSeparator);
  }
  const std::string normalized = normalizedLineBreaks(text);
  TextLayerModel copy = layer;
  copy.text = normalized;
  const auto config = textRenderStyle(copy, fontSize, scale);
  // Without a style there is no font to measure with, so nothing is wrapped.
  if (!config) return normalized;
  // The style's text can differ from the typed one, in case for example. Its paragraphs are
  // matched to the typed ones by index, and a typed paragraph without a partner measures itself.
  std::vector<std::string> measuring;
  for (const auto& segment : reflowSegments(normalizedLineBreaks(config->text)))
    if (const auto* p = std::get_if<Paragraph>(&segment)) measuring.push_back(p->text);
  std::string result;
  size_t j = 0;
  for (const auto& segment : reflowSegments(normalized)) {
    if (const auto* blank = std::get_if<BlankLines>(&segment)) {
      // The first line feed only ends the line before, so two blank lines take three.
      result.append(size_t(blank->count) + 1, '\n');
      continue;
    }
    const std::string& p = std::get<Paragraph>(segment).text;
    const std::string& q = j < measuring.size() ? measuring[j] : p;
    result += wrapParagraph(p, q, config->font, config->letterSpacing, config->alignment, maxWidth,
                            config->lineHeightMultiple);
    ++j;
  }
  return result;
}

std::string KivEditor::wrapParagraph(const std::string& paragraph, const std::string& measuringText,
                                     const cg::FontRef& font, std::optional<double> letterSpacing,
                                     std::optional<cg::TextAlignment> alignment, double maxWidth,
                                     std::optional<double> lineHeightMultiple) const {
  const std::vector<std::string> words = reflowWords(paragraph);
  if (words.empty()) return paragraph;
  std::vector<std::string> measure = reflowWords(measuringText);
  // Words are paired by index, which makes sense only when both counts agree.
  if (measure.size() != words.size()) measure = words;
  const double limit = maxWidth <= 1 ? 1 : maxWidth;
  const cg::TextAttributes attributes =
      textAttributes(font, ui::Color::whiteColor(), letterSpacing, alignment, lineHeightMultiple);
  // A box without real bounds keeps the measuring itself from wrapping.
  const double big = std::numeric_limits<double>::max();
  std::vector<std::string> lines, line, measuringLine;
  for (size_t i = 0; i < words.size(); ++i) {
    std::vector<std::string> candidate = measuringLine;
    candidate.push_back(measure[i]);
    const double w = cg::AttributedString(joined(candidate, " "), attributes)
                         .boundingRect({big, big}, cg::kStringDrawingUsesLineFragmentOrigin |
                                                       cg::kStringDrawingUsesFontLeading)
                         .size.width;
    // The 16 is a margin: a width of 383.2 rounds up to 384 and just fits a limit of 400, while
    // 384.1 becomes 385 and breaks. An empty line takes its first word whatever the width, so a
    // word too wide stands alone, uncut.
    if (!line.empty() && limit < std::ceil(w) + 16) {
      lines.push_back(joined(line, " "));
      line = {words[i]};
      measuringLine = {measure[i]};
    } else {
      line.push_back(words[i]);
      measuringLine.push_back(measure[i]);
    }
  }
  if (!line.empty()) lines.push_back(joined(line, " "));
  return joined(lines, "\n");
}

}  // namespace mirvok
