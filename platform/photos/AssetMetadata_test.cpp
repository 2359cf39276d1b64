/*
 * Table-driven checks of the metadata parsers, with no media files needed. A case without an
 * expected value means that the parser must refuse the input. Cases run under SCOPED_TRACE, so a
 * failure names its input.
 */
#include "platform/photos/AssetMetadata.h"

#include <gtest/gtest.h>

#include "platform/graphics/ImageProperties.h"

namespace ph {
namespace {

TEST(AssetMetadataTest, ExifDates) {
  // 2024-05-06 07:08:09 UTC is 736672089 seconds after 2001-01-01.
  const double utc = 736672089;
  struct Case {
    const char* text;
    std::optional<std::string> offset;
    std::optional<double> expected;
  } cases[] = {
      {"2024:05:06 07:08:09", "+00:00", utc},
      {"2024:05:06 09:08:09", "+02:00", utc},
      {"2024:05:06 02:08:09", "-05:00", utc},
      {"2024:05:06 07:08", "+00:00", std::nullopt},
      {"2024-05-06 07:08:09", "+00:00", std::nullopt},
      {"2024:13:06 07:08:09", "+00:00", std::nullopt},
      {"    :  :     :  :  ", "+00:00", std::nullopt},
      {"2024:05:06 07:08:09x", "+00:00", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The cases pass an offset, so the result does not depend on the zone of the machine running
    // the test.
    auto date = exifDate(c.text, c.offset);
    // Has to be an ASSERT: the comparison below dereferences the expected value, which is empty
    // for refused texts.
    ASSERT_EQ(date.has_value(), c.expected.has_value());
    if (date) {
      // Whole seconds of this size are exact in a double, so plain equality holds.
      EXPECT_EQ(date->timeIntervalSinceReferenceDate(), *c.expected);
    }
  }
}

TEST(AssetMetadataTest, GPSLocations) {
  using cg::PropertyDictionary;
  struct Case {
    const char* name;
    PropertyDictionary gps;
    std::optional<Location> expected;
  } cases[] = {
      {"north east",
       {{"Latitude", 59.5},
        {"LatitudeRef", "N"},
        {"Longitude", 18.25},
        {"LongitudeRef", "E"},
        {"Altitude", 30.0},
        {"AltitudeRef", 0}},
       Location{59.5, 18.25, 30}},
      {"south west below sea",
       {{"Latitude", 33.5},
        {"LatitudeRef", "S"},
        {"Longitude", 70.5},
        {"LongitudeRef", "W"},
        {"Altitude", 12.0},
        {"AltitudeRef", 1}},
       Location{-33.5, -70.5, -12}},
      {"no altitude", {{"Latitude", 1.0}, {"Longitude", 2.0}}, Location{1, 2, 0}},
      {"latitude only", {{"Latitude", 1.0}, {"LatitudeRef", "N"}}, std::nullopt},
      {"not numbers", {{"Latitude", "north"}, {"Longitude", 2.0}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // gpsLocation looks for the GPS dictionary inside the picture's properties, so the case is
    // wrapped in one.
    auto place = gpsLocation({{cg::kImagePropertyGPSDictionary, c.gps}});
    // Equality is exact because the coordinates are only copied or negated, never computed: 33.5
    // with "S" gives -33.5.
    EXPECT_EQ(place, c.expected);
  }
  // Properties without a GPS dictionary give no place.
  EXPECT_EQ(gpsLocation({}), std::nullopt);
}

TEST(AssetMetadataTest, ISO6709Places) {
  struct Case {
    const char* text;
    std::optional<Location> expected;
  } cases[] = {
      {"+59.3293+018.0686+012.500/", Location{59.3293, 18.0686, 12.5}},
      {"-33.4500-070.6667/", Location{-33.45, -70.6667, 0}},
      {"+48.8584+002.2945", Location{48.8584, 2.2945, 0}},
      {"+95.0000+010.0000/", std::nullopt},
      {"59.3293+018.0686/", std::nullopt},
      {"+59.3293/", std::nullopt},
      {"+59.3293+018.0686 north", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto place = iso6709Location(c.text);
    ASSERT_EQ(place.has_value(), c.expected.has_value());
    if (place) {
      // These coordinates come from decimal text, so a tiny tolerance is allowed.
      EXPECT_NEAR(place->latitude, c.expected->latitude, 1e-9);
      EXPECT_NEAR(place->longitude, c.expected->longitude, 1e-9);
      EXPECT_NEAR(place->altitude, c.expected->altitude, 1e-9);
    }
  }
}

TEST(AssetMetadataTest, MediaTypesOfFileNames) {
  // The extension is matched regardless of case.
  EXPECT_EQ(mediaTypeOf(typeIdentifierForFilename("a.JPG")), MediaType::image);
  EXPECT_EQ(mediaTypeOf(typeIdentifierForFilename("a.heic")), MediaType::image);
  EXPECT_EQ(mediaTypeOf(typeIdentifierForFilename("clip.mov")), MediaType::video);
  EXPECT_EQ(mediaTypeOf(typeIdentifierForFilename("clip.mp4")), MediaType::video);
  // Text is neither image nor movie, so the result is unknown rather than an error.
  EXPECT_EQ(mediaTypeOf(typeIdentifierForFilename("notes.txt")), MediaType::unknown);
  // No extension gives an empty identifier, not a guess.
  EXPECT_EQ(typeIdentifierForFilename("noextension"), "");
  EXPECT_EQ(typeIdentifierForFilename("trailing."), "");
}

}  // namespace
}  // namespace ph
