/*
 * Exercises the layer model in two groups. The first feeds tables of raw values to the preset,
 * colour, text and clamping readers, using SCOPED_TRACE to name the failing row. The second runs
 * the adding functions on small lists built by layersAt with the styles in kStyles, under a manual
 * clock where dates matter. The last test joins both adding functions to check the shared limit.
 */
#include "Model/TextLayerModel.h"

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"

namespace mirvok {
namespace {

TEST(TextLayerModel, Defaults) {
  const TextLayerModel a, b;
  // Two default layers must differ in id, because lookups such as the one in addDuplicateTextLayer
  // go by id alone.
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

// One number is put into all three presets at once, since each reader falls back differently: 3 is
// a fixed position, a medium size and the custom colour, while -1 is custom for position and size
// but white for colour.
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

// Malformed rows expect white, so they show the fallback but not which check refused the text.
// "#FF 000FF" has eight characters after the '#' and fails on the inner space, as only outer white
// space is trimmed; "#+F0000FF" guards against a number parser that would accept a sign.
TEST(TextLayerModel, ColorHex) {
  // Default construction gives 1 in all four channels, the same value parseColorHex falls back to.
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

// The last row starts with a non-ASCII letter, which must count as visible although its first byte
// lies outside ASCII; the row before it puts a letter after a Unicode line separator.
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
    // The text records the starting index, so the joined text after sorting shows which layer went
    // where.
    layers[i].text = std::to_string(i);
  }
  sortTextLayersByZIndex(layers);
  std::string order;
  for (const auto& l : layers) order += l.text;
  // The zeros started at 1 and 3, the one at 2 and the twos at 0 and 4; equal heights keep that
  // order.
  EXPECT_EQ(order, "13204");
}

// Pairs each limit with its neighbour just outside, then with the 64-bit extremes, where narrowing
// without a clamp would keep only the low bits.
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

// "none" comes first on purpose for the search: a new layer must skip it and take "minimal", so
// the text "unused" should not turn up in a layer.
const TextLayerStyleSeed kStyles[] = {
    {"none", "unused"}, {"minimal", "Add your text here"}, {"serif", "Serif text"}};

// Builds layers in the given order without sorting, which lets a case place the highest one
// anywhere.
std::vector<TextLayerModel> layersAt(std::initializer_list<int64_t> zIndices) {
  std::vector<TextLayerModel> layers;
  for (int64_t z : zIndices) {
    TextLayerModel l;
    l.zIndex = z;
    l.text = "z" + std::to_string(z);
    layers.push_back(l);
  }
  return layers;
}

TEST(TextLayerModel, NewLayerGoesOnTopInTheFirstRealStyle) {
  auto clock = fnd::ManualClock::make();
  fnd::ScopedClock scoped(clock);
  const struct {
    const char* name;
    std::vector<TextLayerModel> layers;
    int64_t zIndex;
  } cases[] = {
      {"empty", {}, 0},
      {"one", layersAt({0}), 1},
      {"gaps", layersAt({0, 4, 9}), 10},
      {"top not last", layersAt({7, 2}), 8},
      {"negative", layersAt({-5, -3}), -2},
      {"highest", layersAt({INT64_MAX}), INT64_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Moves time on after the case's layers were built, so a date equal to now() must have been
    // set during the add.
    clock->advance(1);
    // Works on a copy, leaving c.layers as the reference for the size and id checks below.
    auto layers = c.layers;
    auto id = addNewTextLayer(layers, kStyles);
    // ASSERT rather than EXPECT, because *id is dereferenced further down.
    ASSERT_TRUE(id);
    ASSERT_EQ(layers.size(), c.layers.size() + 1);
    const TextLayerModel& added = layers.back();
    EXPECT_EQ(added.id, *id);
    EXPECT_EQ(added.zIndex, c.zIndex);
    EXPECT_EQ(added.styleId, "minimal");
    EXPECT_EQ(added.text, "Add your text here");
    EXPECT_EQ(added.colorHex, "#FFFFFFFF");
    EXPECT_EQ(added.rotation, 0);
    EXPECT_EQ(added.scale, 1.0);
    EXPECT_EQ(added.centerX, 0.5);
    EXPECT_EQ(added.centerY, 0.5);
    EXPECT_EQ(added.alignment, 1);
    EXPECT_EQ(added.positionPreset, 0);
    EXPECT_EQ(added.sizePreset, 1);
    EXPECT_EQ(added.colorPreset, 0);
    EXPECT_EQ(added.createdAt, fnd::Date::now());
    // The existing layers must keep their ids and places; the new one is only appended.
    for (size_t i = 0; i < c.layers.size(); ++i) EXPECT_EQ(layers[i].id, c.layers[i].id);
  }

  // Only "none": the first style; no style at all: nothing.
  std::vector<TextLayerModel> layers;
  const TextLayerStyleSeed onlyNone[] = {{"none", "plain"}};
  ASSERT_TRUE(addNewTextLayer(layers, onlyNone));
  EXPECT_EQ(layers.back().styleId, "none");
  EXPECT_EQ(layers.back().text, "plain");
  EXPECT_FALSE(addNewTextLayer(layers, {}));
  EXPECT_EQ(layers.size(), 1u);
}

TEST(TextLayerModel, DuplicateIsACentredCopyOnTop) {
  auto clock = fnd::ManualClock::make();
  fnd::ScopedClock scoped(clock);
  auto layers = layersAt({0, 3, 8});
  // Valid only until the list grows: the add below may reallocate the vector, so later checks go
  // through `original` and layers[1].
  TextLayerModel& source = layers[1];
  source.styleId = "serif";
  source.colorHex = "#00FF0080";
  source.rotation = 0.4;
  source.scale = 2.5;
  source.centerX = 0.1;
  source.centerY = 0.9;
  source.positionPreset = -1;
  source.sizePreset = -1;
  source.colorPreset = 3;
  source.alignment = 2;
  const TextLayerModel original = source;
  // Separates the two dates; without this step the copy and its source could carry the same time.
  clock->advance(60);

  auto id = addDuplicateTextLayer(layers, original.id);
  ASSERT_TRUE(id);
  ASSERT_EQ(layers.size(), 4u);
  const TextLayerModel& copy = layers.back();
  EXPECT_EQ(copy.id, *id);
  EXPECT_NE(copy.id, original.id);
  EXPECT_EQ(copy.createdAt, fnd::Date::now());
  EXPECT_NE(copy.createdAt, original.createdAt);
  // One above the highest layer, 8, and not one above the source, which sits at 3.
  EXPECT_EQ(copy.zIndex, 9);
  EXPECT_EQ(copy.centerX, 0.5);
  EXPECT_EQ(copy.centerY, 0.5);
  EXPECT_EQ(copy.positionPreset, 0);
  EXPECT_EQ(copy.text, original.text);
  EXPECT_EQ(copy.styleId, original.styleId);
  EXPECT_EQ(copy.colorHex, original.colorHex);
  EXPECT_EQ(copy.rotation, original.rotation);
  EXPECT_EQ(copy.scale, original.scale);
  EXPECT_EQ(copy.sizePreset, original.sizePreset);
  EXPECT_EQ(copy.colorPreset, original.colorPreset);
  EXPECT_EQ(copy.alignment, original.alignment);
  EXPECT_EQ(layers[1].id, original.id);  // the source stays as it was
  EXPECT_EQ(layers[1].centerX, 0.1);

  // A fresh UUID matches no layer, so the lookup fails and the list keeps its four entries.
  EXPECT_FALSE(addDuplicateTextLayer(layers, fnd::UUID()));
  EXPECT_EQ(layers.size(), 4u);
  std::vector<TextLayerModel> none;
  EXPECT_FALSE(addDuplicateTextLayer(none, original.id));
}

TEST(TextLayerModel, TheTwentyFirstLayerIsRefusedByEveryAddingPath) {
  std::vector<TextLayerModel> layers;
  for (size_t i = 0; i < kMaxTextLayers; ++i) {
    EXPECT_TRUE(canAddTextLayer(layers));
    // Starts with a new layer at i = 0, so layers.front() exists when the first duplicate is made
    // at i = 1.
    if (i % 2 == 0)
      ASSERT_TRUE(addNewTextLayer(layers, kStyles));
    else
      ASSERT_TRUE(addDuplicateTextLayer(layers, layers.front().id));
  }
  ASSERT_EQ(layers.size(), 20u);
  EXPECT_FALSE(canAddTextLayer(layers));
  // Taken at the full count, to show that both refusals leave ids and order alone.
  const auto before = layers;
  EXPECT_FALSE(addNewTextLayer(layers, kStyles));
  EXPECT_FALSE(addDuplicateTextLayer(layers, layers.front().id));
  ASSERT_EQ(layers.size(), 20u);
  for (size_t i = 0; i < layers.size(); ++i) EXPECT_EQ(layers[i].id, before[i].id);
  // zIndex 0 … 19, each new one on top.
  for (size_t i = 0; i < layers.size(); ++i) EXPECT_EQ(layers[i].zIndex, int64_t(i));
}

}  // namespace
}  // namespace mirvok
