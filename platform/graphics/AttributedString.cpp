#include "platform/graphics/AttributedString.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

#include "platform/graphics/ContextImpl.h"
#include "platform/graphics/TextEngine.h"

namespace cg {

namespace {

// Invalid UTF-8 becomes U+FFFD, so Pango always gets valid text.
std::string validUtf8(const std::string& s) {
  if (g_utf8_validate(s.data(), gssize(s.size()), nullptr)) return s;
  gchar* v = g_utf8_make_valid(s.data(), gssize(s.size()));
  std::string out(v);
  g_free(v);
  return out;
}

constexpr double kUnbounded = 1e6;

struct LayoutDeleter {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using Layout = std::unique_ptr<PangoLayout, LayoutDeleter>;

const FontRef& defaultFont() {
  static const FontRef f = Font::systemFont(12);
  return f;
}

void insert(PangoAttrList* list, PangoAttribute* a, size_t start, size_t end) {
  a->start_index = guint(start);
  a->end_index = guint(end);
  pango_attr_list_insert(list, a);
}

// The leading added under each line: the first run's font's, when the options ask for it and
// no line height multiple takes over.
double leadingOf(const std::vector<AttributedString::Run>& runs, unsigned options,
                 const FontRef& fallback) {
  if (!(options & kStringDrawingUsesFontLeading) || runs.empty()) return 0;
  const TextAttributes& a = runs.front().attributes;
  if (a.paragraphStyle && a.paragraphStyle->lineHeightMultiple > 0) return 0;
  const FontRef& f = a.font ? a.font : fallback;
  return f ? f->leading() : 0;
}

using ColorFn = std::function<Context::Impl::Paint(const Color&)>;

// Builds the layout; call with the engine locked. `color` adds foreground colours for drawing.
Layout makeLayout(TextEngine& e, const std::string& text,
                  const std::vector<AttributedString::Run>& runs, Size size, int maximumLines,
                  unsigned options, const ColorFn* color, double alpha, const FontRef& fallback) {
  const double width = size.width;
  Layout layout(pango_layout_new(e.context));
  pango_layout_set_text(layout.get(), text.data(), int(text.size()));
  PangoAttrList* list = pango_attr_list_new();
  ParagraphStyle para;
  if (!runs.empty() && runs.front().attributes.paragraphStyle)
    para = *runs.front().attributes.paragraphStyle;
  for (const auto& run : runs) {
    const TextAttributes& a = run.attributes;
    const FontRef& font = a.font ? a.font : fallback;
    if (font) {
      PangoFontDescription* d =
          pango_font_description_from_string(font->descriptionString().c_str());
      insert(list, pango_attr_font_desc_new(d), run.start, run.end);
      pango_font_description_free(d);
    }
    if (a.kern && *a.kern != 0)
      insert(list, pango_attr_letter_spacing_new(int(std::lround(*a.kern * PANGO_SCALE))),
             run.start, run.end);
    if (a.monospacedDigits)
      insert(list, pango_attr_font_features_new("tnum 1"), run.start, run.end);
    if (a.underlineStyle != UnderlineStyle::None) {
      const PangoUnderline u = a.underlineStyle == UnderlineStyle::Double ? PANGO_UNDERLINE_DOUBLE
                               : a.underlineStyle == UnderlineStyle::Thick
                                   ? PANGO_UNDERLINE_SINGLE_LINE
                                   : PANGO_UNDERLINE_SINGLE;
      insert(list, pango_attr_underline_new(u), run.start, run.end);
    }
    if (color) {
      const auto p = (*color)(a.foregroundColor.value_or(Color{0, 0, 0, 1, nullptr}));
      auto c16 = [](double v) { return guint16(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); };
      insert(list, pango_attr_foreground_new(c16(p.r), c16(p.g), c16(p.b)), run.start, run.end);
      insert(list, pango_attr_foreground_alpha_new(std::max<guint16>(1, c16(p.a * alpha))),
             run.start, run.end);
    }
  }
  if (para.lineHeightMultiple > 0)
    insert(list, pango_attr_line_height_new(para.lineHeightMultiple), 0, text.size());
  // Breaking at any character adds no hyphen, as in TextKit: an address wraps as it is.
  if (para.lineBreakMode == LineBreakMode::ByCharWrapping)
    insert(list, pango_attr_insert_hyphens_new(FALSE), 0, text.size());
  pango_layout_set_attributes(layout.get(), list);
  pango_attr_list_unref(list);
  // With the font's leading, each line is ascender − descender + leading tall, as in TextKit.
  const double spacing = std::max(0.0, para.lineSpacing) + leadingOf(runs, options, fallback);
  if (spacing > 0) pango_layout_set_spacing(layout.get(), int(std::lround(spacing * PANGO_SCALE)));

  switch (para.alignment) {
    case TextAlignment::Center:
      pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
      break;
    case TextAlignment::Right:
      pango_layout_set_alignment(layout.get(), PANGO_ALIGN_RIGHT);
      break;
    case TextAlignment::Justified:
      pango_layout_set_justify(layout.get(), TRUE);
      break;
    default:
      pango_layout_set_alignment(layout.get(), PANGO_ALIGN_LEFT);
  }
  const bool wraps =
      (options & kStringDrawingUsesLineFragmentOrigin) && width > 0 && width < kUnbounded;
  if (wraps) {
    pango_layout_set_width(layout.get(), int(width * PANGO_SCALE));
    pango_layout_set_wrap(layout.get(), para.lineBreakMode == LineBreakMode::ByCharWrapping
                                            ? PANGO_WRAP_CHAR
                                            : PANGO_WRAP_WORD_CHAR);
    switch (para.lineBreakMode) {
      case LineBreakMode::ByTruncatingHead:
        pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_START);
        break;
      case LineBreakMode::ByTruncatingMiddle:
        pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_MIDDLE);
        break;
      case LineBreakMode::ByTruncatingTail:
        pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
        break;
      default:
        break;
    }
    // Truncation marks the last line that fits, at most `maximumLines` of them (any number when
    // 0) within the height, as TextKit does; without a height the engine would keep one line.
    const double limit = std::min(size.height * PANGO_SCALE, double(INT_MAX));
    pango_layout_set_height(layout.get(),
                            maximumLines > 0 ? -maximumLines : int(std::max(limit, 1.0)));
  }
  return layout;
}

// Logical size of the first `maximumLines` lines (all when 0), in points.
Size measure(PangoLayout* layout, int maximumLines) {
  if (maximumLines <= 0 || pango_layout_get_line_count(layout) <= maximumLines) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return {logical.width / double(PANGO_SCALE), logical.height / double(PANGO_SCALE)};
  }
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  double w = 0, bottom = 0;
  int n = 0;
  do {
    PangoRectangle r;
    pango_layout_iter_get_line_extents(it, nullptr, &r);
    w = std::max(w, r.width / double(PANGO_SCALE));
    bottom = (r.y + r.height) / double(PANGO_SCALE);
  } while (++n < maximumLines && pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  return {w, bottom};
}

// Splits a long text into pieces of about kShapedPieceBytes, each shaped on its own: the engine
// shapes again what is left of a piece as it goes along a long line, which grows with the
// square of a long paragraph. Glyphs stay as they were, as no glyph joins across a space.
constexpr size_t kShapedPieceBytes = 1024;
void shapeInPieces(PangoLayout* layout, const std::string& text) {
  if (text.size() <= kShapedPieceBytes) return;
  PangoAttrList* list = pango_attr_list_copy(pango_layout_get_attributes(layout));
  if (!list) list = pango_attr_list_new();
  bool marked = false;
  for (size_t from = 0; from < text.size();) {
    const size_t to = pieceEnd(text, from, kShapedPieceBytes);
    // Every other piece carries a neutral attribute, so the engine makes it an item of its own.
    if ((marked = !marked)) insert(list, pango_attr_letter_spacing_new(0), from, to);
    from = to;
  }
  pango_layout_set_attributes(layout, list);
  pango_attr_list_unref(list);
}

// The bytes of a line break (CR LF as one) that ends text[lineStart, end), 0 for none.
size_t lineBreakBefore(const std::string& text, size_t end, size_t lineStart) {
  const std::string_view line = std::string_view(text).substr(lineStart, end - lineStart);
  for (std::string_view mark : {"\r\n", "\n", "\r", "\u2028", "\u2029"})
    if (line.ends_with(mark)) return mark.size();
  return 0;
}

}  // namespace

size_t pieceEnd(std::string_view text, size_t from, size_t bytes) {
  if (from + bytes >= text.size()) return text.size();
  const size_t cut = text.find_first_of(" \n", from + bytes);
  return cut == std::string_view::npos ? text.size() : cut + 1;
}

AttributedString::AttributedString(std::string text, TextAttributes attributes)
    : text_(validUtf8(text)) {
  runs_.push_back({0, text_.size(), std::move(attributes)});
}

void AttributedString::append(const AttributedString& other) {
  const size_t offset = text_.size();
  text_ += other.text_;
  for (Run r : other.runs_) {
    r.start += offset;
    r.end += offset;
    runs_.push_back(std::move(r));
  }
}

Rect AttributedString::boundingRect(Size size, unsigned options, int maximumLines) const {
  if (text_.empty()) return Rect();
  const FontRef& fallback = defaultFont();  // made before locking: it locks too
  TextEngine& e = TextEngine::shared();
  std::lock_guard lock(e.mutex);
  Layout layout = makeLayout(e, text_, runs_, size, maximumLines, options, nullptr, 1, fallback);
  const Size s = measure(layout.get(), maximumLines);
  return Rect(0, 0, s.width, s.height + leadingOf(runs_, options, fallback));
}

std::vector<AttributedString::CaretStop> AttributedString::caretStops(
    Size size, unsigned options, const std::vector<size_t>& offsets) const {
  std::vector<CaretStop> out(offsets.size());
  if (text_.empty() || offsets.empty()) return out;
  const FontRef& fallback = defaultFont();
  TextEngine& e = TextEngine::shared();
  std::lock_guard lock(e.mutex);
  Layout layout = makeLayout(e, text_, runs_, size, 0, options, nullptr, 1, fallback);
  // A wrapped text is laid out a screen at a time by its callers, and shaped whole as drawn.
  if (pango_layout_get_width(layout.get()) < 0) shapeInPieces(layout.get(), text_);
  // Every cluster's start and every line's end, in the order of the text.
  struct Edge {
    CaretStop stop;
    double width = 0;  // of the cluster; 0 at a line's end
  };
  std::vector<Edge> edges;
  // The edge at each byte offset: a cluster's start wins over a line's end (a wrap's offset
  // begins the next line); -1 inside a cluster.
  std::vector<int> at(text_.size() + 1, -1);
  std::vector<bool> isLineEnd;
  const auto add = [&](const Edge& edge, size_t index, bool lineEnd) {
    index = std::min(index, text_.size());
    const int id = int(edges.size());
    edges.push_back(edge);
    isLineEnd.push_back(lineEnd);
    if (at[index] < 0 || (!lineEnd && isLineEnd[size_t(at[index])])) at[index] = id;
  };
  // Every line and its extents, the empty ones too, which the walk over clusters passes over.
  struct Line {
    const PangoLayoutLine* line;
    PangoRectangle rect;
  };
  std::vector<Line> lines;
  PangoLayoutIter* it = pango_layout_get_iter(layout.get());
  do {
    lines.push_back({pango_layout_iter_get_line_readonly(it), {}});
    pango_layout_iter_get_line_extents(it, nullptr, &lines.back().rect);
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  size_t next = 0;  // the line the walk comes to next
  const PangoLayoutLine* line = nullptr;
  PangoRectangle lineRect{};
  Edge edge;
  // The line's end: past its last cluster, before a break that ends it.
  const auto endLine = [&] {
    const size_t end = std::min(size_t(line->start_index + line->length), text_.size());
    edge.stop.x = (lineRect.x + lineRect.width) / double(PANGO_SCALE);
    edge.width = 0;
    add(edge, end - lineBreakBefore(text_, end, std::min(size_t(line->start_index), end)), true);
  };
  // Ends the line walked and any empty ones up to `current`, then starts that one.
  const auto beginLine = [&](const PangoLayoutLine* current) {
    if (line) endLine();
    while (next < lines.size()) {
      const Line& l = lines[next];
      line = l.line;
      lineRect = l.rect;
      edge.stop.top = lineRect.y / double(PANGO_SCALE);
      edge.stop.height = lineRect.height / double(PANGO_SCALE);
      edge.stop.line = int(next++);
      if (line == current) return;
      endLine();
    }
  };
  // One iterator walks every cluster of every line: a copy of an iterator does not carry all
  // of its run's state, and its clusters past the first run came out far off the line.
  it = pango_layout_get_iter(layout.get());
  do {
    const PangoLayoutLine* current = pango_layout_iter_get_line_readonly(it);
    if (current != line) beginLine(current);
    const PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
    if (!run) continue;  // the line's end
    PangoRectangle cluster;
    pango_layout_iter_get_cluster_extents(it, nullptr, &cluster);
    const bool rtl = (run->item->analysis.level % 2) == 1;
    edge.stop.x = (cluster.x + (rtl ? cluster.width : 0)) / double(PANGO_SCALE);
    edge.width = (rtl ? -cluster.width : cluster.width) / double(PANGO_SCALE);
    add(edge, size_t(pango_layout_iter_get_index(it)), false);
  } while (pango_layout_iter_next_cluster(it));
  beginLine(nullptr);  // the last line walked ends, and any empty ones after it
  pango_layout_iter_free(it);
  for (size_t i = 0; i < offsets.size(); ++i) {
    const size_t o = std::min(offsets[i], text_.size());
    if (at[o] >= 0) {
      out[i] = edges[size_t(at[o])].stop;
      continue;
    }
    // Inside a cluster (a ligature): a share of its width.
    size_t from = o, to = o;
    while (from > 0 && at[from] < 0) --from;
    while (to < text_.size() && at[to] < 0) ++to;
    const Edge& e0 = edges[size_t(std::max(at[from], 0))];
    out[i] = e0.stop;
    if (to > from) out[i].x += e0.width * double(o - from) / double(to - from);
  }
  return out;
}

void AttributedString::draw(Context& context, const Rect& rect, unsigned options,
                            int maximumLines) const {
  if (text_.empty()) return;
  Context::Impl& m = context.impl();
  const FontRef& fallback = defaultFont();
  TextEngine& e = TextEngine::shared();
  std::lock_guard lock(e.mutex);
  const ColorFn color = [&](const Color& c) { return m.convert(c); };
  Layout layout = makeLayout(e, text_, runs_, rect.size, maximumLines, options, &color,
                             m.state.alpha, fallback);
  cairo_t* cr = m.cr;
  cairo_path_t* saved = cairo_copy_path(cr);
  cairo_new_path(cr);
  cairo_save(cr);
  if (maximumLines > 0) {
    const Size s = measure(layout.get(), maximumLines);
    cairo_rectangle(cr, rect.minX(), rect.minY(), std::max(rect.width(), s.width), s.height);
    cairo_clip(cr);
  }
  m.draw([&] {
    cairo_move_to(cr, rect.minX(), rect.minY());
    pango_cairo_show_layout(cr, layout.get());
    cairo_new_path(cr);
  });
  cairo_restore(cr);
  cairo_append_path(cr, saved);
  cairo_path_destroy(saved);
}

void AttributedString::draw(Context& context, Point origin) const {
  draw(context, Rect(origin.x, origin.y, kUnbounded * 2, kUnbounded * 2), 0);
}

}  // namespace cg
