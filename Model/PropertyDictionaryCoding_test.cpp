/*
 * Checks the JSON form of metadata dictionaries from both ends: encoding then decoding gives back
 * an equal dictionary with its kinds intact, malformed bytes decode to nothing, and unencodable
 * values throw. A last test sends the same sample through a photo row and a saved store, so the
 * attribute's use of the coding is covered too.
 */
#include "Model/PropertyDictionaryCoding.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Model/KivImage.h"
#include "Model/MirvokModel.h"
#include "platform/coredata/PersistentContainer.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/JSON.h"

namespace mirvok {
namespace {

// Holds one value of each kind, nested ones included. 72.0 is a real with an integral value, which
// plain JSON could hand back as an integer.
cg::PropertyDictionary sample() {
  return {{"PixelWidth", int64_t(4032)},
          {"DPIWidth", 72.0},
          {"HasAlpha", false},
          {"{Exif}", cg::PropertyDictionary{{"LensModel", "iPhone back camera"},
                                            {"ISOSpeedRatings", cg::PropertyArray{int64_t(100)}},
                                            {"MakerNote", cg::PropertyData{0, 255, 7}}}}};
}

TEST(PropertyDictionaryCoding, RoundTripKeepsKinds) {
  auto bytes = encodePropertyDictionary(sample());
  auto back = decodePropertyDictionary(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, sample());
  EXPECT_TRUE(back->at("PixelWidth").isInteger());
  EXPECT_TRUE(back->at("DPIWidth").isReal());
  EXPECT_TRUE(back->at("HasAlpha").isBool());
}

TEST(PropertyDictionaryCoding, BadInput) {
  // In turn: no JSON, an array at the top, a value without its kind, a kind with the wrong
  // payload, broken Base64, and two kinds for one value.
  for (const char* text : {"", "[]", "{\"a\": 1}", "{\"a\": {\"int\": \"x\"}}",
                           "{\"a\": {\"data\": \"***\"}}", "{\"a\": {\"int\": 1, \"real\": 2}}"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(decodePropertyDictionary(fnd::dataFromString(text)));
  }
  EXPECT_THROW(encodePropertyDictionary({{"x", std::nan("")}}), fnd::JSONError);
  EXPECT_THROW(encodePropertyDictionary({{"x", std::string("\xff\xfe")}}), fnd::JSONError);
}

TEST(PropertyDictionaryCoding, PhotoRowKeepsItsMetadata) {
  fnd::TemporaryContainer home;
  auto container = cd::PersistentContainer::make("mirvok", MirvokModel::shared());
  container->loadPersistentStores([](const fnd::Error* e) { ASSERT_EQ(e, nullptr); });
  auto image = KivImage::make(container->viewContext());
  EXPECT_FALSE(image->metadata());
  image->setMetadata(sample());
  container->viewContext()->save();
  // Drops the context's in-memory rows, so the fetch below has to read the metadata from the store
  // and not from the object just set.
  container->viewContext()->reset();
  auto rows = container->viewContext()->fetch<KivImage>(KivImage::fetchRequest());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->metadata(), sample());
}

}  // namespace
}  // namespace mirvok
