#include "Model/TextLayerModel.h"

#include <gtest/gtest.h>

namespace mirvok {
namespace {

TEST(TextLayerModel, Defaults) {
  const TextLayerModel a, b;
  EXPECT_NE(a.id, b.id);
  EXPECT_EQ(a.text, "");
  EXPECT_EQ(a.styleId, "none");
  EXPECT_EQ(a.colorHex, "#FFFFFFFF");
  EXPECT_EQ(a.rotation, 0);
  EXPECT_EQ(a.scale, 1.0);
  EXPECT_EQ(a.centerX, 0.5);
  EXPECT_EQ(a.centerY, 0.5);
  EXPECT_EQ(a.zIndex, 0);
  EXPECT_EQ(a.alignment, 1);
  EXPECT_EQ(a.positionPreset, 0);
  EXPECT_EQ(a.sizePreset, 1);
  EXPECT_EQ(a.colorPreset, 0);
  EXPECT_FALSE(a.hasCustomPosition());
  EXPECT_EQ(a.size(), TextLayerModel::Size::medium);
  EXPECT_EQ(a.colour(), TextLayerModel::Colour::white);
}

TEST(TextLayerModel, PresetFallbacks) {
  const struct {
    int64_t preset;
    bool customPosition;
    TextLayerModel::Size size;
    TextLayerModel::Colour colour;
  } cases[] = {
      {0, false, TextLayerModel::Size::small, TextLayerModel::Colour::white},
      {1, false, TextLayerModel::Size::medium, TextLayerModel::Colour::black},
      {2, false, TextLayerModel::Size::large, TextLayerModel::Colour::style},
      {3, false, TextLayerModel::Size::medium, TextLayerModel::Colour::custom},
      {5, false, TextLayerModel::Size::medium, TextLayerModel::Colour::white},
      {6, false, TextLayerModel::Size::medium, TextLayerModel::Colour::white},
      {7, true, TextLayerModel::Size::medium, TextLayerModel::Colour::white},
      {-1, true, TextLayerModel::Size::custom, TextLayerModel::Colour::white},
      {INT64_MIN, true, TextLayerModel::Size::custom, TextLayerModel::Colour::white},
      {INT64_MAX, true, TextLayerModel::Size::medium, TextLayerModel::Colour::white},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preset);
    TextLayerModel l;
    l.positionPreset = l.sizePreset = l.colorPreset = c.preset;
    EXPECT_EQ(l.hasCustomPosition(), c.customPosition);
    EXPECT_EQ(l.size(), c.size);
    EXPECT_EQ(l.colour(), c.colour);
  }
}

TEST(TextLayerModel, ColorHex) {
  const TextLayerColor white;
  const struct {
    const char* hex;
    TextLayerColor colour;
  } cases[] = {
      {"#00ff0080", {0, 1, 0, 128 / 255.0}},
      {"00FF0080", {0, 1, 0, 128 / 255.0}},
      {"  #DD1000FF\n", {221 / 255.0, 16 / 255.0, 0, 1}},
      {"#000000FF", {0, 0, 0, 1}},
      {"#FFFFFFFF", white},
      {"#FFF", white},
      {"#FF0000", white},
      {"#FF0000FF0", white},
      {"##FF0000FF", white},
      {"#GG0000FF", white},
      {"#FF 000FF", white},
      {"0xFF0000FF", white},
      {"", white},
      {"#", white},
      {"#+F0000FF", white},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    const TextLayerColor got = TextLayerModel::parseColorHex(c.hex);
    EXPECT_DOUBLE_EQ(got.red, c.colour.red);
    EXPECT_DOUBLE_EQ(got.green, c.colour.green);
    EXPECT_DOUBLE_EQ(got.blue, c.colour.blue);
    EXPECT_DOUBLE_EQ(got.alpha, c.colour.alpha);
  }
}

TEST(TextLayerModel, VisibleText) {
  const struct {
    const char* text;
    bool visible;
  } cases[] = {
      {"", false}, {"   ", false},      {" \n\t\r ", false}, {"\u2028 \u00A0", false},
      {"a", true}, {"  Hello  ", true}, {"\u2028x", true},   {"é", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TextLayerModel l;
    l.text = c.text;
    EXPECT_EQ(l.hasVisibleText(), c.visible);
  }
}

TEST(TextLayerModel, SortIsStable) {
  std::vector<TextLayerModel> layers(5);
  const int64_t z[] = {2, 0, 1, 0, 2};
  for (size_t i = 0; i < layers.size(); ++i) {
    layers[i].zIndex = z[i];
    layers[i].text = std::to_string(i);
  }
  sortTextLayersByZIndex(layers);
  std::string order;
  for (const auto& l : layers) order += l.text;
  EXPECT_EQ(order, "13204");
}

TEST(TextLayerModel, Int16Column) {
  const struct {
    int64_t in;
    int16_t out;
  } cases[] = {{0, 0},           {-1, -1},         {32767, 32767},     {32768, 32767},
               {-32768, -32768}, {-32769, -32768}, {INT64_MAX, 32767}, {INT64_MIN, -32768}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(clampedToInt16(c.in), c.out);
  }
}

}  // namespace
}  // namespace mirvok
