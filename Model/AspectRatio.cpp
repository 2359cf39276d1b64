/*
 * Converts a crop proportion between its variant value and the short text it is stored as, either
 * bare or wrapped in a JSON object. Text that cannot be read falls back to free form, while JSON
 * of the wrong type throws.
 */
#include "Model/AspectRatio.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace mirvok {
namespace {

// Base-10 signed 64-bit integer with an optional sign, nothing else.
std::optional<int64_t> parseInteger(std::string_view s) {
  // std::from_chars takes a minus but no plus, so the plus is removed here. The second test stops
  // "+-3" from being read as -3.
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) return std::nullopt;
  }
  if (s.empty()) return std::nullopt;
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  // An overflowing number sets ec, and trailing characters leave end short of the text, as in
  // "9x".
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

std::string AspectRatio::description() const {
  if (const Ratio* r = asRatio()) return std::to_string(r->width) + ":" + std::to_string(r->height);
  if (isOriginal()) return "ORIGINAL";
  if (isSquare()) return "SQUARE";
  return "FREEFORM";
}

AspectRatio AspectRatio::fromDescription(std::string_view text) {
  if (text == "ORIGINAL") return original();
  if (text == "FREEFORM") return freeForm();
  if (text == "SQUARE") return square();
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t colon = text.find(':', start);
    const size_t end = colon == std::string_view::npos ? text.size() : colon;
    // Empty pieces are skipped, so "9::16" and ":9:16:" both give 9 and 16, while "1:2:3" gives
    // three pieces and becomes free form.
    if (end > start) pieces.push_back(text.substr(start, end - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (pieces.size() != 2) return freeForm();
  const auto w = parseInteger(pieces[0]), h = parseInteger(pieces[1]);
  if (!w || !h || *w == 0 || *h == 0) return freeForm();
  return ratio(*w, *h);
}

fnd::Json AspectRatio::json() const { return fnd::Json{{"description", description()}}; }

AspectRatio AspectRatio::fromJSON(const fnd::Json& json) {
  if (!json.is_object()) throw fnd::JSONError("aspect ratio: not a JSON object");
  const auto it = json.find("description");
  if (it == json.end() || it->is_null()) return freeForm();
  if (!it->is_string()) throw fnd::JSONError("aspect ratio: \"description\" is not text");
  return fromDescription(it->get<std::string>());
}

AspectRatio AspectRatio::turned() const {
  if (const Ratio* r = asRatio()) return ratio(r->height, r->width);
  return *this;
}

std::optional<double> AspectRatio::lockValue() const {
  const Ratio* r = asRatio();
  if (!r) return std::nullopt;
  const double v = double(r->width) / double(r->height);
  // A zero height divides to infinity or NaN, and 3:-4 gives -0.75; neither can lock a crop.
  if (!std::isfinite(v) || v <= 0) return std::nullopt;
  return v;
}

}  // namespace mirvok
