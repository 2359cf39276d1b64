/*
 * Checks caption reflow from its parts to a finished render: segments and words, whole texts at a
 * given width, wrapping against a measuring text, and a composited caption that must lie inside
 * the picture. Tests that need an editor make a fresh one over a plain white picture, so no state
 * passes between them.
 */
#include <gtest/gtest.h>

#include "render/photo/ImageUtilities.h"
#include "render/photo/KivEditor.h"

namespace mirvok {
namespace {

using Segments = std::vector<KivEditor::TextReflowSegment>;

std::shared_ptr<KivEditor> editor(double w = 600, double h = 400) {
  return KivEditor::make(solidImage(ui::Color(1, 1, 1, 1), {w, h}, 1), {w, h});
}

TextLayerModel layer(std::string style = "editorial") {
  TextLayerModel l;
  l.text = "x";
  l.styleId = std::move(style);
  return l;
}

TEST(TextReflow, SegmentsKeepParagraphsAndBlankLines) {
  using P = KivEditor::Paragraph;
  using B = KivEditor::BlankLines;
  // The blank lines before "One" and after "Three" leave no segment, while the empty line and the
  // line with only a tab between the paragraphs count as two. The space before "two" survives,
  // because trimming serves only to test whether a line is blank.
  EXPECT_EQ(reflowSegments("\n \nOne\n two\n\n\t\nThree\n\n"),
            (Segments{P{"One\n two"}, B{2}, P{"Three"}}));
  // The CR LF ends the line "a", and the lone CR after it ends an empty one.
  EXPECT_EQ(reflowSegments("a\r\n\rb"), (Segments{P{"a"}, B{1}, P{"b"}}));
  EXPECT_TRUE(reflowSegments(" \n\t").empty());
  EXPECT_EQ(reflowWords(" a  b\tc\nd\u2028e "),
            (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST(TextReflow, RewrapsToTheWidth) {
  auto e = editor();
  const TextLayerModel l = layer();
  // At width 1000 these short texts fit on one line, so the cases show only joining and
  // collapsing; width 0 forces a break at each gap. The blank text comes back normalised instead
  // of emptied, by the early return for a layer without a render style.
  const struct {
    const char* name;
    std::string text;
    double width;
    std::string expected;
  } cases[] = {
      {"two lines join", "one two\nthree", 1000, "one two three"},
      {"blank lines stay", "one\n\n\ntwo", 1000, "one\n\n\ntwo"},
      {"outer blank lines go", "\n\n hello \n\n\n", 1000, "hello"},
      {"line breaks normalised", "a\r\nb\rc", 1000, "a b c"},
      {"several spaces collapse", "a  \t  b", 1000, "a b"},
      {"zero width: a word a line", "one two three", 0, "one\ntwo\nthree"},
      {"separators collapse", "one\u2028\u2028two\u2028   \u2028three", 1000,
       "one\u2028two\u2028three"},
      {"blank text", " \r\n ", 1000, " \n "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(e->reflowText(c.text, l, 30, 1, c.width), c.expected);
  }
}

TEST(TextReflow, UpperCaseStylesMeasureInUpperCaseAndKeepTheTypedCase) {
  auto e = editor();
  // The typed text has no capital, so a single "I" in the result would mean that the measuring
  // text had leaked into it.
  const std::string text = "ii ii ii ii ii ii ii ii";
  const std::string lower = e->reflowText(text, layer("editorial"), 40, 1, 200);
  const std::string upper = e->reflowText(text, layer("digital"), 40, 1, 200);
  EXPECT_EQ(upper.find_first_of("I"), std::string::npos);  // typed case kept
  auto lines = [](const std::string& s) { return std::count(s.begin(), s.end(), '\n') + 1; };
  // Wider capitals take more lines than the same words measured in lower case would.
  EXPECT_GE(lines(upper), lines(e->reflowText(text, layer("none"), 40, 1, 200)));
  // Both texts must really wrap, or comparing line counts would prove little.
  EXPECT_GT(lines(upper), 1);
  EXPECT_GT(lines(lower), 1);
}

TEST(TextReflow, WrapMeasuresTheMeasuringTextWordForWord) {
  auto e = editor();
  const auto font = cg::Font::systemFont(30);
  EXPECT_EQ(
      e->wrapParagraph("ii ii ii", "ii ii ii", font, std::nullopt, std::nullopt, 400, std::nullopt),
      "ii ii ii");
  // Two of the wide words do not fit into 400 together, so each typed "ii" gets its own line
  // although all three would fit on one.
  EXPECT_EQ(e->wrapParagraph("ii ii ii", "WWWWWWWWW WWWWWWWWW WWWWWWWWW", font, std::nullopt,
                             std::nullopt, 400, std::nullopt),
            "ii\nii\nii");
  // A measuring text of another word count is replaced by the paragraph itself.
  EXPECT_EQ(e->wrapParagraph("ii ii ii", "WWWWWW WWWWWW", font, std::nullopt, std::nullopt, 400,
                             std::nullopt),
            "ii ii ii");
  // A paragraph without words comes back as it is, spaces included.
  EXPECT_EQ(e->wrapParagraph("  ", "  ", font, std::nullopt, std::nullopt, 400, std::nullopt),
            "  ");
}

TEST(TextReflow, KeepsALayerInsideThePicture) {
  auto e = editor(600, 400);
  TextLayerModel l = layer();
  l.text = "A long caption that would run far past the edges of this picture if nobody wrapped it";
  const double b = e->baseTextSize();
  const double fontSize = b;  // the composite's own size for this layer
  // The width is 90% of the picture's, 540 of 600.
  l.text = e->reflowText(l.text, l, fontSize, 1, 600 * 0.9);
  EXPECT_NE(l.text.find('\n'), std::string::npos);
  auto config = e->renderTextLayer(l, b);
  ASSERT_TRUE(config);
  // Compositing is what fills renderedTextRect, so it has to run before the rectangle is read.
  e->compositeTextLayers(e->originalImage, std::nullopt, {*config}, nullptr, 1);
  ASSERT_TRUE(e->renderedTextRect);
  const cg::Rect r = *e->renderedTextRect;
  EXPECT_GE(r.origin.x, 0);
  EXPECT_LE(r.maxX(), 600);
  EXPECT_GE(r.origin.y, 0);
  EXPECT_LE(r.maxY(), 400);
  // Each line, drawn alone, fits the width.
  std::string rest = l.text;
  // On the last line `at` is npos: substr then takes all that is left, and the update empties
  // `rest`, which ends the loop.
  for (size_t at; !rest.empty(); rest = at == std::string::npos ? "" : rest.substr(at + 1)) {
    at = rest.find('\n');
    TextLayerModel one = l;
    one.text = rest.substr(0, at);
    auto image = e->renderTextImage(*e->textRenderStyle(one, fontSize, 1), 1);
    ASSERT_TRUE(image);
    EXPECT_LE(image->size().width, 600 * 0.9) << one.text;
  }
}

}  // namespace
}  // namespace mirvok
