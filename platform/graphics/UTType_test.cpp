/*
 * Checks the type table from outside: conformance through parents, lookup by extension and the
 * fallback to dynamic types. Expected results are listed as identifier and target pairs, with
 * negative cases beside the positive ones so that a walk that accepts everything would fail.
 */
#include "platform/graphics/UTType.h"

#include <gtest/gtest.h>

using cg::UTType;

TEST(UTType, ConformanceFollowsTheParents) {
  struct Case {
    std::string id;
    // A reference is enough, since the accessors return instances that live for the whole process.
    const UTType& target;
    bool conforms;
  };
  const Case cases[] = {
      {"public.jpeg", UTType::image(), true},
      {"public.jpeg", UTType::data(), true},
      {"public.heic", UTType::image(), true},
      {"com.adobe.raw-image", UTType::rawImage(), true},
      {"com.sony.arw-raw-image", UTType::image(), true},
      {"public.jpeg", UTType::rawImage(), false},
      {"com.apple.quicktime-movie", UTType::movie(), true},
      {"public.video", UTType::movie(), true},
      {"public.png", UTType::movie(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto t = UTType::withIdentifier(c.id);
    // Stops the test before the empty optional would be dereferenced.
    ASSERT_TRUE(t);
    EXPECT_EQ(t->conforms(c.target), c.conforms);
  }
  EXPECT_FALSE(UTType::withIdentifier("com.example.unknown"));
}

TEST(UTType, ExtensionsMapToTypes) {
  // Upper case on purpose: the extension is lowered before it is compared with the table.
  EXPECT_EQ(UTType::withFilenameExtension("DNG")->identifier(), "com.adobe.raw-image");
  EXPECT_EQ(UTType::withFilenameExtension("jpg")->identifier(), "public.jpeg");
  // The row lists jpeg, jpg and jpe, and the first is preferred, so going from "jpg" to a type and
  // back gives "jpeg".
  EXPECT_EQ(UTType::jpeg().preferredFilenameExtension(), "jpeg");
  // The RAW hint identifiers all exist and are RAW.
  for (const char* id :
       {"com.adobe.raw-image", "com.nikon.raw-image", "com.canon.cr2-raw-image",
        "com.sony.arw-raw-image", "com.fuji.raw-image", "com.panasonic.rw2-raw-image",
        "com.olympus.raw-image", "com.pentax.raw-image", "com.nikon.nrw-raw-image",
        "com.sony.sr2-raw-image", "com.phaseone.raw-image", "com.hasselblad.3fr-raw-image",
        "com.leica.rwl-raw-image", "com.kodak.raw-image", "com.samsung.raw-image"}) {
    auto t = UTType::withIdentifier(id);
    ASSERT_TRUE(t) << id;
    EXPECT_TRUE(t->conforms(UTType::rawImage())) << id;
  }
  // Unknown extensions give a dynamic data type; no extension gives none.
  auto dyn = UTType::withFilenameExtension("xyz");
  ASSERT_TRUE(dyn);
  EXPECT_TRUE(dyn->isDynamic());
  EXPECT_TRUE(dyn->conforms(UTType::data()));
  EXPECT_FALSE(dyn->conforms(UTType::rawImage()));
  EXPECT_FALSE(UTType::withFilenameExtension(""));
  // "jpg" is known but is no movie, and the dynamic type tried next reaches only public.data and
  // public.item, so nothing is returned.
  EXPECT_FALSE(UTType::withFilenameExtension("jpg", UTType::movie()));
}
