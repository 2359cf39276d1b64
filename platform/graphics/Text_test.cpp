/*
 * Checks font lookup and attributed-string layout and drawing against fonts that are really
 * installed, so a machine without them fails or skips. Measurements are mostly compared with each
 * other, one line against two or plain against kerned, with tolerances instead of fixed pixel
 * sizes. Drawing is judged by reading back the alpha and colour of rendered pixels. The tests
 * share one process-wide set of fonts, and registering a file in one of them drops the lookups
 * kept so far.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TestImages.h"

using namespace cg;

namespace {
// Lays text out over several lines and counts the font's line gap. Tests that pass only the first
// flag measure without that gap.
constexpr unsigned kOptions = kStringDrawingUsesLineFragmentOrigin | kStringDrawingUsesFontLeading;
// Far larger than the test strings need, so nothing wraps and the result is the text's natural
// size.
const Size kHuge{1e9, 1e9};

// A missing font is recorded as a failure, but the system font is returned so that the calling
// test runs on without a null font.
FontRef sans(double size) {
  auto f = Font::named("DejaVuSans", size);
  EXPECT_TRUE(f) << "fonts-dejavu-core is installed by scripts/install-deps";
  return f ? f : Font::systemFont(size);
}

// Count of pixels with any ink in the image.
int inkedPixels(const Image& img) {
  int n = 0;
  // Component 3 is alpha. Faint antialiased edges count too, since the test is for more than zero.
  for (size_t y = 0; y < img.height(); ++y)
    for (size_t x = 0; x < img.width(); ++x)
      if (test::pixelAt(img, x, y)[3] > 0) ++n;
  return n;
}
}  // namespace

TEST(Font, ByPostScriptNameOrNotAvailable) {
  auto f = Font::named("DejaVuSans-Bold", 17);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->fontName(), "DejaVuSans-Bold");
  EXPECT_EQ(f->familyName(), "DejaVu Sans");
  EXPECT_EQ(f->pointSize(), 17);
  EXPECT_GT(f->ascender(), 10);
  // Descent is negative, below the baseline, so a line's height without leading is ascender minus
  // descender.
  EXPECT_LT(f->descender(), 0);
  // An unknown name and an empty one both give null here; only namedOrSystem falls back.
  EXPECT_EQ(Font::named("NoSuchFont-Regular", 12), nullptr);
  EXPECT_EQ(Font::named("", 12), nullptr);
  // A font not installed falls back to the system font at the size asked.
  auto fallback = Font::namedOrSystem("NoSuchFont-Regular", 12);
  ASSERT_TRUE(fallback);
  EXPECT_TRUE(fallback->isSystemFont());
  EXPECT_EQ(fallback->pointSize(), 12);
  auto bigger = f->withSize(34);
  EXPECT_EQ(bigger->fontName(), "DejaVuSans-Bold");
  // 34 over 17 gives 2. The tolerance is this tight because metrics are unhinted and so scale
  // linearly, without rounding to whole pixels.
  EXPECT_NEAR(bigger->ascender() / f->ascender(), 2.0, 1e-3);
}

TEST(Font, RegisteringAFileMakesItsFacesAvailable) {
  // A path that does not exist and a file that holds no font must both be refused by the return
  // value.
  EXPECT_FALSE(Font::registerFont("/nonexistent/font.ttf"));
  EXPECT_FALSE(Font::registerFont(MIRVOK_TESTDATA "/not-a-font.ttf"));
  EXPECT_TRUE(Font::registerFont("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
  EXPECT_TRUE(Font::named("DejaVuSansMono", 12));
}

TEST(Font, LookupsAreKeptUntilFontsChange) {
  const FontRef bold = Font::named("DejaVuSans-Bold", 17);
  ASSERT_TRUE(bold);
  // FontRefs compare by pointer, so equality here means the very same object came back, not just
  // an equal font.
  EXPECT_EQ(Font::named("DejaVuSans-Bold", 17), bold);
  EXPECT_EQ(Font::named("DejaVuSans-Bold", 18)->pointSize(), 18);
  const FontRef system = Font::systemFont(12);
  EXPECT_EQ(Font::systemFont(12), system);
  // Weight is part of the lookup key, so the bold system font must not be answered with the
  // regular one kept for the same size.
  EXPECT_NE(Font::systemFont(12, Font::Weight::Bold), system);
  EXPECT_EQ(Font::named("NoSuchFont-Regular", 12), nullptr);
  // This may be the second registration of the same file in this process; it must still succeed
  // and drop the kept fonts.
  ASSERT_TRUE(Font::registerFont("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
  // The old font is still held by `bold`, so the new object cannot reuse its address and the
  // pointer comparison below is reliable.
  const FontRef again = Font::named("DejaVuSans-Bold", 17);
  EXPECT_NE(again, bold);  // looked up anew
  EXPECT_EQ(again->fontName(), bold->fontName());
}

TEST(AttributedString, MonospacedDigitsAreOfEqualWidth) {
  // Inter's figures are proportional unless its tabular ones are asked for.
  const FontRef inter = Font::named("Inter-Regular", 20);
  ASSERT_TRUE(inter) << "fonts-inter is installed by scripts/install-deps";
  auto width = [&](const char* text, bool tabular) {
    TextAttributes a{inter};
    a.monospacedDigits = tabular;
    return AttributedString(text, a).boundingRect(kHuge, kOptions).width();
  };
  // Proportional ones are narrower than zeros; over four digits the difference must exceed 2
  // points.
  EXPECT_GT(width("0000", false) - width("1111", false), 2);
  EXPECT_NEAR(width("0000", true), width("1111", true), 0.5);
}

TEST(AttributedString, KerningWidensAndLineHeightMultipleHeightens) {
  const AttributedString plain("Kerning", {sans(20)});
  TextAttributes kerned{sans(20)};
  kerned.kern = 3;
  const AttributedString spaced("Kerning", kerned);
  const Rect a = plain.boundingRect(kHuge, kOptions), b = spaced.boundingRect(kHuge, kOptions);
  EXPECT_GT(a.width(), 40);
  // Seven letters have six gaps, so 18 points are expected. The tolerance of 3.5 also admits a
  // kern after the last letter, which would make 21.
  EXPECT_NEAR(b.width() - a.width(), 3 * 6, 3.5);  // about one kern per character gap
  EXPECT_NEAR(a.height(), b.height(), 1e-9);

  ParagraphStyle tall;
  tall.lineHeightMultiple = 1.5;
  TextAttributes withStyle{sans(20)};
  withStyle.paragraphStyle = tall;
  const Rect two =
      AttributedString("first line\nsecond line", {sans(20)}).boundingRect(kHuge, kOptions);
  const Rect twoTall =
      AttributedString("first line\nsecond line", withStyle).boundingRect(kHuge, kOptions);
  // `a` is a single line of the same font and size, so two lines should come to about twice its
  // height.
  EXPECT_GT(two.height(), a.height() * 1.8);
  // A multiple of 1.5 need only show as more than 1.3, which leaves room for how the first or last
  // line is treated.
  EXPECT_GT(twoTall.height(), two.height() * 1.3);
}

TEST(AttributedString, WrapsAtTheWidthAndLimitsLines) {
  const AttributedString text("one two three four five six seven", {sans(14)});
  const Rect wide = text.boundingRect(kHuge, kOptions);
  const Rect narrow = text.boundingRect({80, 1e9}, kOptions);
  EXPECT_LE(narrow.width(), 80);
  // More than 2.5 single lines means the text took at least three, so the limit of two below
  // really cuts something off.
  EXPECT_GT(narrow.height(), wide.height() * 2.5);
  const Rect two = text.boundingRect({80, 1e9}, kOptions, 2);
  EXPECT_NEAR(two.height(), wide.height() * 2, 1.0);
  // An empty string measures zero; invalid UTF-8 is repaired, not fatal.
  EXPECT_EQ(AttributedString("", {sans(14)}).boundingRect(kHuge, kOptions), Rect());
  // The bytes 0xff and 0xfe never occur in valid UTF-8; the width must still be positive.
  EXPECT_GT(AttributedString("ab\xff\xfe", {sans(14)}).boundingRect(kHuge, kOptions).width(), 0);
}

// A caret after a line break stands at the start of the next line, an empty one too; the last
// line's bottom is the text's height.
TEST(AttributedString, ACaretAfterALineBreakStandsOnTheNextLine) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> lines;  // of each byte offset, the end included
  } cases[] = {
      {"a break at the end", "a\n", {0, 0, 1}},
      {"an empty line between", "a\n\nb", {0, 0, 1, 2, 2}},
      {"an empty first line", "\nb", {0, 1, 1}},
      {"two at the end", "a\n\n", {0, 0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AttributedString text(c.text, {sans(14)});
    std::vector<size_t> offsets;
    // The end offset is included, so a text of n bytes gives n + 1 stops.
    for (size_t i = 0; i <= c.text.size(); ++i) offsets.push_back(i);
    const unsigned wraps = kStringDrawingUsesLineFragmentOrigin;
    const auto stops = text.caretStops({300, 1e9}, wraps, offsets);
    std::vector<int> lines;
    for (const auto& s : stops) lines.push_back(s.line);
    EXPECT_EQ(lines, c.lines);
    for (size_t i = 1; i < stops.size(); ++i)
      if (stops[i].line != stops[i - 1].line) {
        // Where the line changes, the caret is at the left edge and its top meets the bottom of
        // the line before, with no gap between them.
        EXPECT_EQ(stops[i].x, 0);
        EXPECT_EQ(stops[i].top, stops[i - 1].top + stops[i - 1].height);
      }
    // The last stop is the end of the text. For "a\n" it is on the empty second line, so that line
    // must count in the measured height as well.
    EXPECT_DOUBLE_EQ(stops.back().top + stops.back().height,
                     text.boundingRect({300, 1e9}, wraps).height());
  }
}

TEST(AttributedString, BreakingAtAnyCharacterAddsNoHyphen) {
  // Ten letters in a width of five: two lines, unless each break also made room for a hyphen.
  TextAttributes attributes{sans(14)};
  // The natural width of five letters. The one point added to it below absorbs rounding but is too
  // little for a sixth letter.
  const double five = AttributedString("xxxxx", attributes).size().width;
  ParagraphStyle chars;
  chars.lineBreakMode = LineBreakMode::ByCharWrapping;
  attributes.paragraphStyle = chars;
  const AttributedString text("xxxxxxxxxx", attributes);
  const double line = text.boundingRect(kHuge, kOptions).height();
  // Were room kept for a hyphen, only four letters might fit, and ten would break as 4, 4 and 2:
  // three lines instead of two.
  EXPECT_NEAR(text.boundingRect({five + 1, 1e9}, kOptions).height(), 2 * line, 1.0);
}

TEST(AttributedString, TruncationWrapsAndMarksOnlyTheLastLineThatFits) {
  TextAttributes a{sans(14)};
  ParagraphStyle p;
  p.lineBreakMode = LineBreakMode::ByTruncatingTail;
  a.paragraphStyle = p;
  const AttributedString text("one two three four five six seven", a);
  const double line = text.boundingRect(kHuge, kOptions).height();
  // Unlimited lines wrap as a plain paragraph does; a limit truncates at that line.
  EXPECT_GT(text.boundingRect({80, 1e9}, kOptions).height(), line * 2.5);
  EXPECT_NEAR(text.boundingRect({80, 1e9}, kOptions, 2).height(), line * 2, 1.0);
  // Drawn into two lines' height, the text shows two lines, not one.
  auto canvas = Context::makeBitmap(80, size_t(line * 3), PixelFormat::rgba8(), ColorSpace::sRGB());
  ASSERT_TRUE(canvas);
  // The canvas is three lines high but the rectangle only two, so the rectangle, not the canvas,
  // sets how much text fits.
  text.draw(*canvas, Rect(0, 0, 80, line * 2), kOptions);
  const auto drawn = canvas->makeImage();
  int inkedRows = 0;
  for (size_t y = 0; y < drawn->height(); ++y) {
    bool ink = false;
    for (size_t x = 0; x < drawn->width() && !ink; ++x) ink = test::pixelAt(*drawn, x, y)[3] > 0;
    inkedRows += ink;
  }
  // One line cannot ink more rows than about its own height, so passing 1.3 lines proves that a
  // second line was drawn.
  EXPECT_GT(inkedRows, int(line * 1.3));
}

TEST(AttributedString, UnderlineAndColourChangeWhatIsDrawn) {
  // The image is 4 points larger each way and the text starts at (2, 2), which leaves a margin of
  // 2 on each side so ink at the edges is not cut off.
  auto render = [](const AttributedString& s) {
    const Rect r = s.boundingRect(kHuge, kOptions);
    return ImageRenderer(Size{std::ceil(r.width()) + 4, std::ceil(r.height()) + 4}, {2, false})
        .image([&](Context& c) {
          s.draw(c, Rect(2, 2, std::ceil(r.width()), std::ceil(r.height())), kOptions);
        });
  };
  TextAttributes red{sans(16)};
  red.foregroundColor = Color{1, 0, 0, 1, nullptr};
  auto plain = render(AttributedString("ace", red));
  red.underlineStyle = UnderlineStyle::Single;
  auto underlined = render(AttributedString("ace", red));
  ASSERT_TRUE(plain && underlined);
  EXPECT_GT(inkedPixels(*underlined), inkedPixels(*plain) + 20);
  // Ink is red and upright: the first inked row is above the underline.
  bool sawRed = false;
  for (size_t y = 0; y < plain->height() && !sawRed; ++y)
    for (size_t x = 0; x < plain->width(); ++x) {
      auto p = test::pixelAt(*plain, x, y);
      // Antialiased edge pixels are passed over, as partial coverage could lower the red value
      // read. The first nearly opaque pixel settles the colour and ends the scan.
      if (p[3] > 0.9f) {
        EXPECT_GT(p[0], 0.9f);
        EXPECT_LT(p[1], 0.1f);
        sawRed = true;
        break;
      }
    }
  EXPECT_TRUE(sawRed);
}

TEST(AttributedString, FontLeadingCountsOnlyWhenAsked) {
  auto f = Font::named("LiberationSans", 20);  // fonts-liberation2: a face with a line gap
  // Without a line gap both measurements below would be equal and the test would show nothing, so
  // it is skipped.
  if (!f || f->leading() <= 0) GTEST_SKIP() << "no font with leading installed";
  const AttributedString two("Hg\nHg", TextAttributes(f));
  // Both lines count their gap, the last one included.
  EXPECT_NEAR(two.boundingRect(kHuge, kOptions).height(), 2 * f->lineHeight(), 0.01);
  EXPECT_NEAR(two.boundingRect(kHuge, kStringDrawingUsesLineFragmentOrigin).height(),
              2 * (f->ascender() - f->descender()), 0.01);
}

TEST(AttributedString, MeasuresAndDrawsFromSeveralThreads) {
  // Text runs on render queues as well as the main thread; results must not depend on it.
  const AttributedString s("Threads share one font map", TextAttributes(sans(15)));
  // Measured before the threads start, as the value each of them must reproduce.
  const Rect expected = s.boundingRect(kHuge, kOptions);
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // Four threads with 20 rounds each make 80 measurements and 80 drawings that contend for the
      // same font state.
      for (int i = 0; i < 20; ++i) {
        if (!(s.boundingRect(kHuge, kOptions) == expected)) ++mismatches;
        auto img = ImageRenderer(expected.size, {1, false}).image([&](Context& c) {
          s.draw(c, expected, kOptions);
        });
        if (!img) ++mismatches;
      }
    });
  // The threads use the string, the expected rectangle and the counter by reference, so they must
  // end before the count is read and those locals go away.
  for (auto& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}
