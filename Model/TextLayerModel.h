#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"

namespace mirvok {

class TextLayer;

// A colour as fractions of 1, in the order of the hex text: red, green, blue, alpha.
struct TextLayerColor {
  double red = 1, green = 1, blue = 1, alpha = 1;
  friend bool operator==(const TextLayerColor&, const TextLayerColor&) = default;
};

// One text layer of a photo edit. Geometry is relative to the image: the centre as fractions of
// its width and height, the size as a preset or a factor of the medium size.
struct TextLayerModel {
  enum class Size { small, medium, large, custom };
  enum class Colour { white, black, style, custom };

  fnd::UUID id;
  std::string text;
  std::string styleId = "none";
  std::string colorHex = "#FFFFFFFF";
  double rotation = 0;  // radians, clockwise on screen
  double scale = 1.0;   // read only with a custom size
  double centerX = 0.5;
  double centerY = 0.5;
  int64_t zIndex = 0;
  int64_t alignment =
      1;  // text alignment raw value: 0 left, 1 centre, 2 right, 3 justified, 4 natural
  int64_t positionPreset = 0;
  int64_t sizePreset = 1;
  int64_t colorPreset = 0;
  fnd::Date createdAt = fnd::Date::now();

  // Presets 0 to 6 name fixed placements; any other value places the centre at
  // (centerX, centerY).
  bool hasCustomPosition() const { return positionPreset < 0 || positionPreset > 6; }
  // 0 small, 2 large, any other value of 0 or more medium, a negative value custom.
  Size size() const;
  // 0 white, 1 black, 2 the style's colour, 3 the custom colour; any other value white.
  Colour colour() const;
  // Whether anything is left of the text after trimming white space and line breaks.
  bool hasVisibleText() const;

  // Same text, style, colour hex and position, size and colour presets.
  bool isEquivalent(const TextLayerModel& other) const;

  // "#" (optional) and exactly eight hex digits RRGGBBAA, any case, surrounding white space
  // ignored; anything else is opaque white.
  static TextLayerColor parseColorHex(std::string_view hex);
  // The same reading; nullopt where parseColorHex falls back to white.
  static std::optional<TextLayerColor> parseColorHexIfValid(std::string_view hex);

  // A stored layer; a missing id, text, style, colour or date takes a fresh UUID, "", "none",
  // "#FFFFFFFF" or the current time.
  static TextLayerModel fromEntity(const TextLayer& entity);
};

// What a new layer takes from the text style it starts in.
struct TextLayerStyleSeed {
  std::string id;
  std::string defaultText;
};

// The most text layers one edit holds.
inline constexpr size_t kMaxTextLayers = 20;
// The one check every path that adds a layer asks: false once the edit holds kMaxTextLayers.
bool canAddTextLayer(const std::vector<TextLayerModel>& layers);
// Appends a new layer above every other one, in the first style whose id is not "none" (the
// first style when every one is) with that style's text. Its id; nothing, and no change, at the
// limit or without a style.
std::optional<fnd::UUID> addNewTextLayer(std::vector<TextLayerModel>& layers,
                                         std::span<const TextLayerStyleSeed> styles);
// Appends a copy of the layer `of` with a new id and date, centred, above every other one. Its
// id; nothing, and no change, at the limit or when no layer has that id.
std::optional<fnd::UUID> addDuplicateTextLayer(std::vector<TextLayerModel>& layers,
                                               const fnd::UUID& of);

// Sorts by ascending zIndex; layers with equal zIndex keep their order.
void sortTextLayersByZIndex(std::vector<TextLayerModel>& layers);

// Each stored layer converted, in the given order (not sorted).
std::vector<TextLayerModel> textLayerModels(
    const std::vector<std::shared_ptr<TextLayer>>& fromEntities);

// The value an Integer 16 column can hold: v clamped to -32768 ... 32767.
int16_t clampedToInt16(int64_t v);

}  // namespace mirvok
