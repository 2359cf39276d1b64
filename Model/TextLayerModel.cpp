/*
 * Interprets the raw presets and hex colour of a text layer and edits the list that holds the
 * layers. Both adding functions follow one path: canAddTextLayer checks the count, zIndexOnTop
 * picks the height, and the layer is appended, so its id is read back from the last element. Every
 * refusal returns nullopt before the list is touched. Adding assumes no list order, and only
 * sortTextLayersByZIndex rearranges layers.
 */
#include "Model/TextLayerModel.h"

#include <algorithm>
#include <limits>

namespace mirvok {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Length of the white space or line break (ASCII or Unicode) that starts `s`, or 0.
size_t spaceAt(std::string_view s) {
  if (s.empty()) return 0;
  const unsigned char c = s[0];
  // The range '\t' to '\r' takes in tab, line feed, vertical tab, form feed and carriage return.
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  static constexpr std::string_view kUnicodeSpaces[] = {
      "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
      "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A",
      "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
  for (std::string_view space : kUnicodeSpaces)
    if (s.starts_with(space)) return space.size();
  return 0;
}

// One above the highest zIndex (the last layer's in a sorted list), 0 for the first layer.
int64_t zIndexOnTop(const std::vector<TextLayerModel>& layers) {
  if (layers.empty()) return 0;
  // Searches the whole list because it may be unsorted: heights 7 and 2 give 8.
  const int64_t top = std::max_element(layers.begin(), layers.end(),
                                       [](const TextLayerModel& a, const TextLayerModel& b) {
                                         return a.zIndex < b.zIndex;
                                       })
                          ->zIndex;
  // Adding 1 to the largest int64_t would overflow, which is undefined, so there the new layer
  // ties with the top one; the stable sort still keeps it later in the list.
  return top == std::numeric_limits<int64_t>::max() ? top : top + 1;
}

}  // namespace

TextLayerModel::Size TextLayerModel::size() const {
  // Tested first, so every negative value means custom; 3 and above fall through to medium.
  if (sizePreset < 0) return Size::custom;
  if (sizePreset == 0) return Size::small;
  if (sizePreset == 2) return Size::large;
  return Size::medium;
}

TextLayerModel::Colour TextLayerModel::colour() const {
  switch (colorPreset) {
    case 1:
      return Colour::black;
    case 2:
      return Colour::style;
    case 3:
      return Colour::custom;
    default:
      return Colour::white;
  }
}

bool TextLayerModel::hasVisibleText() const {
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t n = spaceAt(rest);
    if (n == 0) return true;
    // Removes the whole character, not one byte, so the next pass starts at a character boundary.
    rest.remove_prefix(n);
  }
  return false;
}

bool TextLayerModel::isEquivalent(const TextLayerModel& other) const {
  return text == other.text && styleId == other.styleId && colorHex == other.colorHex &&
         positionPreset == other.positionPreset && sizePreset == other.sizePreset &&
         colorPreset == other.colorPreset;
}

TextLayerColor TextLayerModel::parseColorHex(std::string_view hex) {
  return parseColorHexIfValid(hex).value_or(TextLayerColor{});
}

std::optional<TextLayerColor> TextLayerModel::parseColorHexIfValid(std::string_view hex) {
  auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!hex.empty() && isSpace(hex.front())) hex.remove_prefix(1);
  while (!hex.empty() && isSpace(hex.back())) hex.remove_suffix(1);
  // Drops a single '#', so "##FF0000FF" keeps nine characters and fails the length check.
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  if (hex.size() != 8) return std::nullopt;
  double channels[4];
  for (int i = 0; i < 4; ++i) {
    const int hi = hexDigit(hex[2 * i]), lo = hexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // Maps 00 to 0 and FF to exactly 1; 80 is 8 * 16 + 0 = 128, about 0.502.
    channels[i] = (hi * 16 + lo) / 255.0;
  }
  return TextLayerColor{channels[0], channels[1], channels[2], channels[3]};
}

bool canAddTextLayer(const std::vector<TextLayerModel>& layers) {
  return layers.size() < kMaxTextLayers;
}

std::optional<fnd::UUID> addNewTextLayer(std::vector<TextLayerModel>& layers,
                                         std::span<const TextLayerStyleSeed> styles) {
  if (!canAddTextLayer(layers) || styles.empty()) return std::nullopt;
  auto style = std::find_if(styles.begin(), styles.end(),
                            [](const TextLayerStyleSeed& s) { return s.id != "none"; });
  // The early return has ruled out an empty span, so begin() can be dereferenced.
  if (style == styles.end()) style = styles.begin();
  TextLayerModel layer;
  layer.text = style->defaultText;
  layer.styleId = style->id;
  // Computed before the push: over layers at -5 and -3 the result is -2, whereas the new layer's
  // own default 0 would otherwise count as the top.
  layer.zIndex = zIndexOnTop(layers);
  layers.push_back(std::move(layer));
  return layers.back().id;
}

std::optional<fnd::UUID> addDuplicateTextLayer(std::vector<TextLayerModel>& layers,
                                               const fnd::UUID& of) {
  if (!canAddTextLayer(layers)) return std::nullopt;
  auto source = std::find_if(layers.begin(), layers.end(),
                             [&](const TextLayerModel& l) { return l.id == of; });
  if (source == layers.end()) return std::nullopt;
  // Copied by value, since push_back may reallocate the list and invalidate `source`.
  TextLayerModel copy = *source;
  copy.id = fnd::UUID();
  copy.createdAt = fnd::Date::now();
  copy.centerX = 0.5;
  copy.centerY = 0.5;
  // Replaces a custom placement such as -1, which would make hasCustomPosition() true.
  copy.positionPreset = 0;
  copy.zIndex = zIndexOnTop(layers);
  layers.push_back(std::move(copy));
  return layers.back().id;
}

void sortTextLayersByZIndex(std::vector<TextLayerModel>& layers) {
  std::stable_sort(
      layers.begin(), layers.end(),
      [](const TextLayerModel& a, const TextLayerModel& b) { return a.zIndex < b.zIndex; });
}

int16_t clampedToInt16(int64_t v) {
  // Limits before narrowing, so 32768 becomes 32767 instead of wrapping to a negative number.
  return static_cast<int16_t>(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

}  // namespace mirvok
