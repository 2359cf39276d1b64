/*
 * Turns runs of text and the environment into a measured and drawn view. TextElement measures for
 * a proposed width and keeps the results in the node's scratch; updateView takes the font scale
 * from the same fit, builds the attributed string and hands it to TextView to draw. Two comparable
 * records, TextKey and TextLook, decide when measurements are dropped and when the view is
 * redrawn, so an environment value that affects size or drawing has to be in one of them. A text
 * with a link is wrapped in LinkedText, which adds the tap.
 */
#include "platform/swiftui/Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/graphics/AttributedString.h"
#include "platform/swiftui/Context.h"
#include "platform/swiftui/Drawing.h"
#include "platform/swiftui/Node.h"
#include "platform/swiftui/NodeView.h"
#include "platform/uikit/TextCut.h"

namespace sui {

namespace {

// Used for wrapped measuring and for drawing alike, so that lines break in the same places in
// both.
constexpr unsigned kWrap = cg::kStringDrawingUsesLineFragmentOrigin |
                           cg::kStringDrawingTruncatesLastVisibleLine;

// Changes ASCII letters only. Bytes from 0x80 up belong to multi-byte UTF-8 characters and are
// kept as they are: "né" in uppercase gives "Né".
std::string cased(std::string s, TextCase c) {
  if (c == TextCase::none) return s;
  for (auto& ch : s)
    if (static_cast<unsigned char>(ch) < 0x80)
      ch = char(c == TextCase::uppercase ? std::toupper(ch) : std::tolower(ch));
  return s;
}

// The scale multiplies the point size: the default 17 at 0.5 gives 8.5.
ui::Font fontOf(const Environment& env, double scale) {
  ui::Font f = env.font.value_or(ui::Font::systemFont(17));
  return f.withSize(f.pointSize * scale);
}

// The scale affects the font alone; tracking and line spacing keep the environment's values.
cg::AttributedString attributed(const std::vector<TextRun>& runs, const Environment& env,
                                double scale) {
  const ui::Font font = fontOf(env, scale);
  cg::TextAttributes a(detail::toCG(font));
  const ui::Color color = env.foregroundColor.value_or(*ui::Color::named("label"));
  a.foregroundColor = detail::toCG(color, env.colorScheme == ColorScheme::dark
                                              ? ui::UserInterfaceStyle::dark
                                              : ui::UserInterfaceStyle::light);
  if (env.tracking != 0) a.kern = env.tracking;
  if (env.underline) a.underlineStyle = cg::UnderlineStyle::Single;
  a.monospacedDigits = env.monospacedDigit;
  cg::ParagraphStyle p;
  // Indexed by the integer value of the environment's alignment, so the entries must stay in the
  // order of that enum.
  static const cg::TextAlignment alignments[] = {
      cg::TextAlignment::Natural, cg::TextAlignment::Left, cg::TextAlignment::Center,
      cg::TextAlignment::Right, cg::TextAlignment::Justified};
  p.alignment = alignments[int(env.multilineTextAlignment)];
  p.lineSpacing = env.lineSpacing;
  a.paragraphStyle = p;
  cg::AttributedString s;
  for (const auto& r : runs) {
    // Each run gets its own copy, so a link's underline doesn't spread to the runs after it.
    cg::TextAttributes ra = a;
    if (r.link) ra.underlineStyle = cg::UnderlineStyle::Single;
    s.append(cg::AttributedString(cased(r.text, env.textCase), ra));
  }
  return s;
}

// What a text's size depends on.
struct TextKey {
  std::string font;
  double size = 0;
  int weight = 0;
  double tracking = 0, lineSpacing = 0, minimumScale = 1;
  int64_t lineLimit = 0;
  TextCase textCase = TextCase::none;
  bool monospacedDigit = false;
  std::vector<std::string> texts;
  bool operator==(const TextKey&) const = default;
};
// And what its drawing depends on besides.
struct TextLook {
  TextKey key;
  double scale = 1;
  ColorScheme scheme = ColorScheme::light;
  bool underline = false;
  ui::TextAlignment alignment = ui::TextAlignment::left;
  // Kept unresolved: empty stands for the "label" colour, which is resolved by scheme, so the two
  // fields together fix the drawn colour.
  std::optional<ui::Color> color;
  bool operator==(const TextLook&) const = default;
};

class TextView final : public NodeView, public ui::TextShowing {
 public:
  static std::shared_ptr<TextView> make(Node& n) {
    return std::shared_ptr<TextView>(new TextView(n));
  }
  bool drawsContent() const override { return true; }
  void draw(cg::Context& ctx, const cg::Rect&) override {
    text.draw(ctx, bounds(), kWrap, lines);
  }
  // The string as drawn, with the text case applied; the accessibility label holds the runs'
  // original text.
  const std::string& shownString() const override { return text.string(); }
  // Words are measured alone and on one line in the attributes of the first run, so a text without
  // runs has nothing to measure with and reports no cut.
  std::optional<std::string> textCut() const override {
    if (text.runs().empty()) return std::nullopt;
    const cg::TextAttributes& attributes = text.runs().front().attributes;
    return ui::textCut(text, bounds().size, lines, [&](const std::string& word) {
      return cg::AttributedString(word, attributes).boundingRect({1e9, 1e9}, 0, 1).width();
    });
  }
  cg::AttributedString text;
  int lines = 0;
  std::optional<TextLook> look;  // what `text` was made from

 private:
  using NodeView::NodeView;
};

class TextElement final : public Element {
 public:
  explicit TextElement(std::vector<TextRun> runs) : runs_(std::move(runs)) {}

  struct Cache {
    TextKey key;
    // Size and scale by proposed width, where an empty width is its own entry. Valid only for the
    // key above.
    std::vector<std::pair<std::optional<double>, std::pair<cg::Size, double>>> sizes;
  };

  // Taken at scale 1, because the scale is what fit() works out from these inputs.
  TextKey keyOf(const Environment& env) const {
    const ui::Font f = fontOf(env, 1);
    TextKey k{f.name, f.pointSize, int(f.weight), env.tracking, env.lineSpacing,
          env.minimumScaleFactor, env.lineLimit.value_or(0), env.textCase,
          env.monospacedDigit, {}};
    k.texts.reserve(runs_.size());
    for (const auto& r : runs_) k.texts.push_back(r.text);
    return k;
  }

  // The size for a proposed width and the font scale that fits it.
  std::pair<cg::Size, double> fit(Node& n, std::optional<double> width) const {
    auto& cache = n.scratch<Cache>();
    const Environment& env = n.environment();
    TextKey key = keyOf(env);
    // Sizes measured under other inputs no longer apply, so the widths start afresh.
    if (!(cache.key == key)) {
      cache.key = std::move(key);
      cache.sizes.clear();
    }
    for (const auto& [w, s] : cache.sizes)
      if (w == width) return s;
    const int lines = int(env.lineLimit.value_or(0));
    auto measure = [&](double scale, double w) {
      const cg::Rect r = attributed(runs_, env, scale).boundingRect({w, 1e9}, kWrap, lines);
      return cg::Size{std::ceil(r.size.width), std::ceil(r.size.height)};
    };
    std::pair<cg::Size, double> result;
    // Without a finite width there is nothing to wrap at or shrink to.
    if (!width || !std::isfinite(*width)) {
      result = {measure(1, 1e9), 1};
    } else {
      // A zero or negative proposal is measured at 1 point, while the cap below still reports a
      // width of 0 for it.
      const double w = std::max(1.0, *width);
      double scale = 1;
      if (lines == 1 && env.minimumScaleFactor < 1) {
        const double natural = measure(1, 1e9).width;
        // A natural width of 125 in 100 gives a scale of 0.8. At 200 the ratio is 0.5, but a
        // minimum of 0.6 wins and the line is truncated instead.
        if (natural > w) scale = std::max(env.minimumScaleFactor, w / natural);
      }
      cg::Size s = measure(scale, w);
      // Rounding up can pass the proposal, as when 99.2 becomes 100 in a width of 99.5, so the
      // width is capped.
      s.width = std::min(s.width, std::max(0.0, *width));
      result = {s, scale};
    }
    cache.sizes.push_back({width, result});
    return result;
  }

  cg::Size sizeThatFits(Node& n, const ProposedViewSize& p) const override {
    return fit(n, p.width).first;
  }
  std::shared_ptr<ui::View> makeView(Node& n) const override { return TextView::make(n); }
  void updateView(Node& n, ui::View& v) const override {
    auto& t = static_cast<TextView&>(v);
    // Has to come before the look is built: fit() brings the cached key up to date, and the look
    // copies that key.
    const double scale = fit(n, n.frame().size.width).second;
    const Environment& env = n.environment();
    TextLook look{n.scratch<Cache>().key, scale, env.colorScheme, env.underline,
              env.multilineTextAlignment, env.foregroundColor};
    // The same look means the text on the view still stands, which saves building and drawing it
    // again.
    if (t.look && *t.look == look) return;
    t.look = std::move(look);
    t.text = attributed(runs_, n.environment(), scale);
    t.lines = int(n.environment().lineLimit.value_or(0));
    std::string label;
    for (const auto& r : runs_) label += r.text;
    t.setAccessibilityLabel(label);
    t.setNeedsDisplay();
  }
  bool hitTestable(const Node&) const override { return true; }

 private:
  std::vector<TextRun> runs_;
};

// A text with a link: a tap opens it through the environment.
struct LinkedText {
  std::shared_ptr<const Element> text;
  std::string link;
  AnyView body(Context& ctx) const {
    // Both values are captured by copy because the tap comes after body has returned. With no
    // openURL in the environment, the tap does nothing.
    return AnyView(text).onTapGesture([open = ctx.environment().openURL, link = link] {
      if (open) open(link);
    });
  }
};

}  // namespace

AnyView Text(std::string text) { return Text(std::vector<TextRun>{{std::move(text), {}}}); }

AnyView Text(std::vector<TextRun> runs) {
  std::optional<std::string> link;
  for (const auto& r : runs)
    if (r.link) link = r.link;
  // The runs are moved away here, so the search for a link has to come first.
  auto text = std::make_shared<TextElement>(std::move(runs));
  if (!link) return AnyView(text);
  return LinkedText{text, *link};
}

}  // namespace sui
