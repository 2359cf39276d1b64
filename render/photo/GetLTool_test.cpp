/*
 * Verifies the catalogue's grouping by walking its three lists, and the sharing of descriptors by
 * comparing their pointers.
 */
#include "render/photo/GetLTool.h"

#include <gtest/gtest.h>

#include <set>

namespace mirvok {
namespace {

TEST(GetLTool, ListsHoldEveryToolButHazyOnce) {
  const GetLTool tools;
  // The set drops repeated ids while count doesn't, so both reaching 11 + 11 + 5 = 27 shows that
  // no id is listed twice.
  std::set<std::string> ids;
  size_t count = 0;
  for (const auto& list : {tools.basics(), tools.effects(), tools.textures()})
    for (const auto& t : list) {
      ids.insert(*t->id);
      ++count;
    }
  EXPECT_EQ(tools.basics().size(), 11u);
  EXPECT_EQ(tools.effects().size(), 11u);
  EXPECT_EQ(tools.textures().size(), 5u);
  EXPECT_EQ(count, 27u);
  EXPECT_EQ(ids.size(), 27u);
  EXPECT_FALSE(ids.count("hazy"));
  EXPECT_EQ(tools.basics().front(), tools.adjust);  // the catalogue's own descriptors
  EXPECT_EQ(*tools.adjust->id, "Adjust");
  EXPECT_EQ(*tools.adjust->shortName, "Crop");
  EXPECT_EQ(*tools.dust->shortName, "Archive");
  EXPECT_EQ(*tools.dust->longName, "Archive Texture");
  EXPECT_NE(GetLTool().grain, tools.grain);  // fresh descriptors per catalogue
}

}  // namespace
}  // namespace mirvok
