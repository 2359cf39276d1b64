/*
 * Pins down the built-in texture lists: their lengths, the empty first row, lookup by identifier
 * and the drawing-order flag. Adding or removing a row means changing the counts here.
 */
#include "render/photo/Texture.h"

#include <gtest/gtest.h>

namespace mirvok {
namespace {

TEST(Texture, ListsHaveTheirRowsAndStartWithNone) {
  const struct {
    const std::vector<Texture>* list;
    size_t rows;
  } cases[] = {{&Texture::lightTextures(), 13},
               {&Texture::digitalTextures(), 11},
               {&Texture::edgeTextures(), 30},
               {&Texture::paperTextures(), 13},
               {&Texture::dustTextures(), 12}};
  for (const auto& c : cases) {
    // An assertion that stops the test, so front() is not called on an empty list of the wrong
    // length.
    ASSERT_EQ(c.list->size(), c.rows);
    const Texture& none = c.list->front();
    EXPECT_EQ(none.id, 0);
    EXPECT_EQ(none.name, "NONE");
    EXPECT_TRUE(none.assetName.empty());
    EXPECT_TRUE(none.blendMode.empty());
  }
}

TEST(Texture, FindAndIndexByIdentifierNotPosition) {
  const auto& light = Texture::lightTextures();
  auto lumen2 = Texture::find(11, light);
  ASSERT_TRUE(lumen2);
  EXPECT_EQ(lumen2->name, "Lumen II");
  EXPECT_EQ(lumen2->assetName, "texture-light-lumen2");
  // Identifier 11 sits at position 8, so an identifier must not be used as a list index.
  EXPECT_EQ(Texture::index(11, light), 8);

  const auto& edges = Texture::edgeTextures();
  EXPECT_FALSE(Texture::find(21, edges));  // the edge list skips 21
  // An unknown identifier gives an empty result from find() but 0 from index(), the position of
  // the "NONE" row.
  EXPECT_EQ(Texture::index(21, edges), 0);
  auto proof = Texture::find(28, edges);
  ASSERT_TRUE(proof);
  EXPECT_TRUE(proof->afterTextures);
  EXPECT_EQ(proof->blendMode, "CISourceOverCompositing");
  EXPECT_FALSE(Texture::find(3, edges)->afterTextures);  // "Lines"

  auto moire = Texture::find(1, Texture::digitalTextures());
  EXPECT_EQ(moire->assetName, "texture-digital-moir\xC3\xA9");  // NFC
  EXPECT_EQ(Texture::find(10, Texture::digitalTextures())->blendMode, "CISoftLightBlendMode");
  EXPECT_EQ(Texture::find(11, Texture::dustTextures())->blendMode, "CIMultiplyBlendMode");
  EXPECT_EQ(Texture::find(12, Texture::paperTextures())->name, "Raster III");
}

TEST(Texture, OnlyEdgesAreEverDrawnAfterTextures) {
  for (const auto* list : {&Texture::lightTextures(), &Texture::digitalTextures(),
                           &Texture::paperTextures(), &Texture::dustTextures()})
    for (const auto& t : *list) EXPECT_FALSE(t.afterTextures) << t.name;
  int after = 0;
  // Each true flag adds one, so the sum is the number of edge rows drawn after the textures.
  for (const auto& t : Texture::edgeTextures()) after += t.afterTextures;
  EXPECT_EQ(after, 20);
}

}  // namespace
}  // namespace mirvok
