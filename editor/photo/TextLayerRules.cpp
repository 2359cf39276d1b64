/*
 * Computes the titles, steps and geometry of text layers from plain values, without touching a
 * view or a model. The step functions turn the current preset or alignment into the next one, and
 * the title functions name the result. Angles pass through rotationDegrees, so the title and the
 * quarter turn agree on the same whole degree. The handle functions work as a set: the anchor is
 * taken from the old center and width, the drag gives a new width, and the new center is derived
 * from both.
 */
#include "editor/photo/TextLayerRules.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/DateFormatter.h"

namespace mirvok::editor {
namespace {

// Indexed by the position preset, so the order must match the cases in textLayerCenter.
constexpr const char* kPositionTitles[] = {"CENTER",   "TOP L", "TOP R",   "BOTTOM L",
                                           "BOTTOM R", "TOP C", "BOTTOM C"};
constexpr const char* kSizeTitles[] = {"XS", "M", "XL"};
// Divisors, not multipliers: a base of 30 gives 20 for XS (30 / 1.5) and 50 for XL (30 / 0.6).
constexpr double kSizeFactors[] = {1.5, 1.0, 0.6};
constexpr size_t kTitleLength = 13;
// Raw alignment values of the cycle: center, left, right.
constexpr int64_t kAlignmentCycle[] = {1, 0, 2};

// The length of the UTF-8 sequence starting with `lead`.
size_t sequenceLength(unsigned char lead) {
  // The leading bits of the first byte tell the length, for example 110xxxxx for two bytes. A
  // stray continuation byte counts as one, so a scan moves on with malformed text too.
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}

// White space as a regular expression's \s sees it, ASCII and the Unicode line and paragraph
// separators and no-break space included; the length of the match at `at`, 0 for none.
size_t whiteSpaceAt(std::string_view s, size_t at) {
  // `at` must lie inside the text. The longer comparisons below may reach the end: substr shortens
  // there, and the match then fails.
  const unsigned char c = s[at];
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  if (s.substr(at, 2) == "\u00A0") return 2;
  if (s.substr(at, 3) == "\u2028" || s.substr(at, 3) == "\u2029") return 3;
  return 0;
}

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, as an empty match would keep the loop going forever.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Both callers rule out NaN and infinity first, because converting those to an integer is
// undefined.
int64_t roundedAwayFromZero(double v) { return int64_t(std::round(v)); }

}  // namespace

std::string textPositionTitle(int64_t preset) {
  return preset >= 0 && preset <= 6 ? kPositionTitles[preset] : "CUSTOM";
}

std::string textSizeTitle(int64_t preset, int64_t fontSize) {
  return preset >= 0 && preset <= 2 ? kSizeTitles[preset] : std::to_string(fontSize);
}

std::string textAlignmentTitle(int64_t alignment) {
  if (alignment == 0) return "LEFT";
  if (alignment == 2) return "RIGHT";
  return "CENTER";
}

int64_t rotationDegrees(double radians) {
  if (!std::isfinite(radians)) return 0;
  // The remainder keeps the sign of the angle, so the next line lifts negatives: -90 becomes 270.
  // Reducing after rounding turns 359.5 into 0 and not 360.
  const int64_t d = roundedAwayFromZero(radians * 180 / M_PI) % 360;
  return d < 0 ? d + 360 : d;
}

std::string textRotationTitle(double radians) {
  return std::to_string(rotationDegrees(radians)) + "\u00B0";
}

std::string textLayerTitle(std::string_view text) {
  std::string line;
  bool pendingBlank = false;
  for (size_t i = 0; i < text.size();) {
    // A run of white space is only noted here. The blank is written once a visible character
    // follows, which drops white space at both ends.
    if (size_t n = whiteSpaceAt(text, i)) {
      pendingBlank = true;
      i += n;
      continue;
    }
    if (pendingBlank && !line.empty()) line += ' ';
    pendingBlank = false;
    // A sequence broken off at the end of the text is limited to the bytes that are left.
    const size_t n = std::min(sequenceLength(text[i]), text.size() - i);
    line.append(text.substr(i, n));
    i += n;
  }
  if (line.empty()) return "Edit text";
  // Counts code points, not bytes, and notes the byte offset where the 14th begins, so the cut
  // cannot split a well-formed character.
  size_t characters = 0, cut = 0;
  for (size_t i = 0; i < line.size(); i += sequenceLength(line[i])) {
    if (characters == kTitleLength) cut = i;
    ++characters;
  }
  if (characters <= kTitleLength) return line;
  return line.substr(0, cut) + "...";
}

int64_t steppedPositionPreset(int64_t preset, bool advance) {
  // Without `advance` this just normalizes: -1 becomes 0. With it, -1 becomes 1 and 6 wraps to 0.
  return (std::max<int64_t>(preset, 0) + (advance ? 1 : 0)) % 7;
}

int64_t steppedSizePreset(int64_t preset, bool advance) {
  return ((preset < 0 ? 1 : preset) + (advance ? 1 : 0)) % 3;
}

int64_t cycledTextAlignment(int64_t alignment, bool forward) {
  const auto* at = std::find(std::begin(kAlignmentCycle), std::end(kAlignmentCycle), alignment);
  // Outside the cycle an alignment steps as if it were center: forward to left, backward to right.
  if (at == std::end(kAlignmentCycle)) return forward ? kAlignmentCycle[1] : kAlignmentCycle[2];
  const int64_t i = at - std::begin(kAlignmentCycle);
  // Adding 2 modulo 3 is a step back that keeps the index from going negative.
  return kAlignmentCycle[(i + (forward ? 1 : 2)) % 3];
}

double nextQuarterTurn(double radians) {
  const int64_t d = rotationDegrees(radians);
  // Works on the rounded angle: 89 degrees goes to 90, but 89.6 counts as 90 already and goes to
  // 180. From 270 on the result wraps to 0.
  return double(((d / 90) * 90 + 90) % 360) * M_PI / 180;
}

int64_t textLayerFontSize(double base, double multiplier, int64_t sizePreset, double scale) {
  // The scale counts for a custom size alone; a preset above 2 takes the factor 1.0, like M.
  const double size = sizePreset < 0
                          ? base * multiplier * scale
                          : base / (sizePreset <= 2 ? kSizeFactors[sizePreset] : 1.0) * multiplier;
  if (!std::isfinite(size)) return 1;
  return std::max<int64_t>(roundedAwayFromZero(size), 1);
}

std::string storedLineBreaks(std::string_view typed) {
  std::string text(typed);
  // Pairs are parked under a placeholder while single line feeds are replaced, then restored.
  // Matching runs from the left, so of three line feeds the first two stay a pair and the third
  // becomes a separator.
  replaceAll(text, "\n\n", "\uFFFC");
  replaceAll(text, "\n", "\u2028");
  replaceAll(text, "\uFFFC", "\n\n");
  return text;
}

std::string dateStampText(fnd::Date date, fnd::TimeZone zone) {
  // The apostrophe is joined on as plain text because date patterns use it for quoting.
  return fnd::DateFormatter("M dd", zone).string(date) + " '" +
         fnd::DateFormatter("yy", zone).string(date) + " " +
         fnd::DateFormatter("h:mm a", zone).string(date);
}

int64_t lineCount(std::string_view text) {
  return int64_t(std::count(text.begin(), text.end(), '\n')) + 1;
}

cg::Point textLayerCenter(const TextLayerModel& layer, cg::Size canvas, cg::Size view) {
  const double W = canvas.width, H = canvas.height, w = view.width, h = view.height;
  switch (layer.positionPreset) {
    case 0:
      return {W / 2, H / 2};
    case 1:
      // Corner presets keep a margin of 5% of the width and 8% of the height; half the view's size
      // turns the edge into a center. A 20 by 10 view on a 200 by 100 canvas lands at (20, 13).
      return {0.05 * W + w / 2, 0.08 * H + h / 2};
    case 2:
      return {W - 0.05 * W - w / 2, 0.08 * H + h / 2};
    case 3:
      return {0.05 * W + w / 2, H - 0.08 * H - h / 2};
    case 4:
      return {W - 0.05 * W - w / 2, H - 0.08 * H - h / 2};
    case 5:
      return {W / 2, H / 6 + h / 2};
    case 6:
      return {W / 2, H - 0.12 * H - h / 2};
    default:
      // Custom positions place the center itself, so the view's size plays no part.
      return {layer.centerX * W, layer.centerY * H};
  }
}

double textFitScale(cg::Size canvas, cg::Size image) {
  // Written as a negated "all positive" so that NaN sizes end up here as well.
  if (!(canvas.width > 0 && canvas.height > 0 && image.width > 0 && image.height > 0)) return 0;
  return std::min(canvas.width / std::max(image.width, 1.0),
                  image.height > 1 ? canvas.height / image.height : canvas.height);
}

cg::Vector rotated(cg::Vector v, double r) {
  // With y pointing down, a positive angle turns clockwise on screen: (20, 10) by a quarter turn
  // gives (-10, 20).
  return {v.dx * std::cos(r) - v.dy * std::sin(r), v.dx * std::sin(r) + v.dy * std::cos(r)};
}

cg::Vector fixedCornerOffset(TextLayerView::ResizeHandle handle, cg::Size b) {
  switch (handle) {
    case TextLayerView::ResizeHandle::topLeft:
      return {b.width / 2, b.height / 2};
    case TextLayerView::ResizeHandle::topRight:
      return {-b.width / 2, b.height / 2};
    case TextLayerView::ResizeHandle::bottomLeft:
      return {b.width / 2, -b.height / 2};
    case TextLayerView::ResizeHandle::bottomRight:
      return {-b.width / 2, -b.height / 2};
  }
  return {};
}

cg::Point widthHandleAnchor(TextLayerView::WidthHandle handle, cg::Point c, double width,
                            double r) {
  // The sign points to the side opposite the handle; widthHandleCenter uses the reverse sign to
  // get back. Dragging the right handle of a 40 wide view at x 100 anchors x 80, and a new width
  // of 60 then puts the center at 110.
  const double s = handle == TextLayerView::WidthHandle::left ? 1 : -1;
  return {c.x + s * width / 2 * std::cos(r), c.y + s * width / 2 * std::sin(r)};
}

cg::Point widthHandleCenter(TextLayerView::WidthHandle handle, cg::Point anchor, double width,
                            double r) {
  const double s = handle == TextLayerView::WidthHandle::left ? -1 : 1;
  return {anchor.x + s * width / 2 * std::cos(r), anchor.y + s * width / 2 * std::sin(r)};
}

double widthHandleWidth(TextLayerView::WidthHandle handle, double startWidth, cg::Point t,
                        double r) {
  // Projects the drag on the text direction, so movement across it changes nothing. For the left
  // handle outwards runs against that direction, hence the flipped sign below.
  const double along = t.x * std::cos(r) + t.y * std::sin(r);
  const double delta = handle == TextLayerView::WidthHandle::right ? along : -along;
  return std::max(startWidth + delta, 1.0);
}

}  // namespace mirvok::editor
