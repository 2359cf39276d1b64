/*
 * Checks that edits sharing one name still find their own pictures, whether the key comes from a
 * stored row, a catalog id or the name itself.
 */
#include "home/EditThumbnailLookup.h"

#include <gtest/gtest.h>

#include "Model/KivPreset.h"
#include "Model/testdata/StoreFixture.h"

namespace mirvok {
namespace {

class EditThumbnailLookupTest : public test::StoreFixture {};

TEST_F(EditThumbnailLookupTest, KeysAreStableKeys) {
  auto row = KivPreset::make(context());
  context()->save();
  // Carries the row's object ID, so its key is expected to be that ID's URI string.
  LightweightPreset saved{"Warm", nullptr, {}, row->objectID(), std::nullopt};
  LightweightPreset catalog{"Warm", nullptr, {}, std::nullopt, std::string("c42")};
  // With neither an object ID nor a catalog id, the key is the name behind the "builtin:" prefix.
  LightweightPreset builtIn{"Warm", nullptr, {}, std::nullopt, std::nullopt};
  const auto a = test::picture(2, 2), b = test::picture(3, 3), c = test::picture(4, 4);
  const std::map<std::string, std::shared_ptr<const ui::Image>> thumbnails{
      {saved.stableKey(), a}, {"catalog:c42", b}, {"builtin:Warm", c}};
  // Three edits named "Warm", three pictures.
  EXPECT_EQ(presetThumbnail(thumbnails, saved), a);
  EXPECT_EQ(presetThumbnail(thumbnails, catalog), b);
  EXPECT_EQ(presetThumbnail(thumbnails, builtIn), c);
  EXPECT_EQ(saved.stableKey(), row->objectID().uriRepresentation().absoluteString());
  // A picture stored under the bare name belongs to no edit.
  EXPECT_FALSE(presetThumbnail({{"Warm", a}}, catalog));
  EXPECT_FALSE(presetThumbnail({}, saved));
}

}  // namespace
}  // namespace mirvok
