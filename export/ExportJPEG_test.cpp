/*
 * Checks the export JPEG by encoding small generated pictures and reading the resulting files
 * back. Most tests run the whole path through jpegDataWithMetadata with the same camera metadata,
 * while others call the filter, the signature and the retry step directly. The settings store is
 * shared between tests, so the fixture resets the HDR setting before each one, and tests that
 * switch diagnostics on switch them off again at their end. Log capture stands in where the thing
 * to check is what was handed to the encoder.
 */
#include "export/ExportJPEG.h"

#include <gtest/gtest.h>

#include "export/LExportMetadataDiag.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImageSource.h"
#include "platform/graphics/TestExiftool.h"
#include "platform/graphics/TestImages.h"

namespace mirvok {
namespace {

using cg::PropertyDictionary;

// A file that can't be opened records a failure but still yields an empty dictionary, so the
// calling test carries on instead of dereferencing null.
cg::PropertyDictionary readBack(const fnd::Data& data) {
  const auto source = cg::ImageSource::createWithData(data);
  EXPECT_TRUE(source);
  return source ? source->copyProperties(0).value_or(PropertyDictionary{}) : PropertyDictionary{};
}

// The pointer leads into the dictionary passed in, so that dictionary must outlive it. This is why
// the tests keep the result of readBack in a local before looking anything up.
const cg::PropertyValue* at(const PropertyDictionary& p, const char* dictionary, const char* key) {
  const auto* d = cg::dictionaryValue(p, dictionary);
  if (!d) return nullptr;
  auto it = d->find(key);
  return it == d->end() ? nullptr : &it->second;
}

// Width and height differ on purpose: with a square picture a quarter turn would not show in the
// size.
std::shared_ptr<const ui::Image> picture(ui::Image::Orientation o = ui::Image::Orientation::up) {
  return ui::Image::make(*cg::test::gradient(12, 8), 1, o);
}

// Mixes entries that should survive (make, model, lens, GPS) with ones that should not (strip
// layout, source sizes). Orientation 6 and the width of 4000 both disagree with the upright 12 × 8
// picture, so a value copied blindly from the source is noticed.
PropertyDictionary cameraMetadata() {
  return {
      {cg::kImagePropertyTIFFDictionary,
       PropertyDictionary{{cg::kImagePropertyTIFFMake, "Fotomaker"},
                          {cg::kImagePropertyTIFFModel, "F1"},
                          {"RowsPerStrip", 16},
                          {"ImageWidth", 4000}}},
      {cg::kImagePropertyExifDictionary,
       PropertyDictionary{{cg::kImagePropertyExifLensModel, "35mm f/2"},
                          {cg::kImagePropertyExifFNumber, 2.0},
                          {cg::kImagePropertyExifPixelXDimension, 4000},
                          {cg::kImagePropertyExifPixelYDimension, 3000}}},
      {cg::kImagePropertyGPSDictionary,
       PropertyDictionary{{cg::kImagePropertyGPSLatitude, 59.3},
                          {cg::kImagePropertyGPSLatitudeRef, "N"}}},
      {cg::kImagePropertyMakerAppleDictionary, PropertyDictionary{{"33", 1.5}}},
      {cg::kImagePropertyPixelWidth, 4000},
      {cg::kImagePropertyOrientation, 6},
  };
}

class ExportJPEGTest : public ::testing::Test {
 protected:
  // The maker dictionary test ends with this setting on, so without the reset the outcome of later
  // tests would depend on their order.
  void SetUp() override { fnd::UserDefaults::standard()->set("hdrExportEnabled", false); }
};

// The picture is marked right and the metadata says 6. Both must be used up by turning the pixels,
// leaving 1 in both places where orientation is stored.
TEST_F(ExportJPEGTest, TurnedPictureComesOutUprightWithOrientationOne) {
  const auto data = jpegDataWithMetadata(picture(ui::Image::Orientation::right), cameraMetadata(),
                                         "Edited with Mirvok app");
  ASSERT_TRUE(data);
  const auto source = cg::ImageSource::createWithData(*data);
  const auto image = source->createImage(0);
  EXPECT_EQ(image->width(), 8u);  // a quarter turn: 12 × 8 stands as 8 × 12
  EXPECT_EQ(image->height(), 12u);
  const auto p = readBack(*data);
  EXPECT_EQ(p.at(cg::kImagePropertyOrientation).integer(), 1);
  EXPECT_EQ(at(p, cg::kImagePropertyTIFFDictionary, cg::kImagePropertyTIFFOrientation)->integer(), 1);
}

// With no metadata at all, the Exif, TIFF and IPTC dictionaries start out empty and are filled
// from the description alone.
TEST_F(ExportJPEGTest, NoMetadataStillCarriesOrientationDescriptionAndResolution) {
  const auto data = jpegDataWithMetadata(picture(), std::nullopt, "Edited with Mirvok app");
  ASSERT_TRUE(data);
  const auto p = readBack(*data);
  EXPECT_EQ(p.at(cg::kImagePropertyOrientation).integer(), 1);
  EXPECT_EQ(p.at(cg::kImagePropertyDPIWidth).integer(), 300);
  EXPECT_EQ(p.at(cg::kImagePropertyDPIHeight).integer(), 300);
  EXPECT_EQ(*at(p, cg::kImagePropertyIPTCDictionary, cg::kImagePropertyIPTCCaptionAbstract)->string(),
            "Edited with Mirvok app");
  EXPECT_EQ(*at(p, cg::kImagePropertyTIFFDictionary, cg::kImagePropertyTIFFImageDescription)->string(),
            "Edited with Mirvok app");
  const auto* comment = at(p, cg::kImagePropertyExifDictionary, cg::kImagePropertyExifUserComment);
  // Asserted before it is dereferenced, so a lost comment ends the test with a message rather than
  // a crash.
  ASSERT_TRUE(comment);
  EXPECT_EQ(*comment->string(), "Edited with Mirvok app");
}

// An empty string has to behave like no description; written through, it would wipe out "Sunset".
TEST_F(ExportJPEGTest, EmptyDescriptionKeepsTheSourcesOwn) {
  auto m = cameraMetadata();
  (*m[cg::kImagePropertyTIFFDictionary].dictionary())[cg::kImagePropertyTIFFImageDescription] =
      "Sunset";
  const auto p = readBack(*jpegDataWithMetadata(picture(), m, ""));
  EXPECT_EQ(*at(p, cg::kImagePropertyTIFFDictionary, cg::kImagePropertyTIFFImageDescription)->string(),
            "Sunset");
  // The source has no caption, and the empty description must not create one.
  EXPECT_FALSE(at(p, cg::kImagePropertyIPTCDictionary, cg::kImagePropertyIPTCCaptionAbstract));
}

TEST_F(ExportJPEGTest, CameraFieldsKeptLayoutEntriesDropped) {
  const auto p = readBack(*jpegDataWithMetadata(picture(), cameraMetadata(), "x"));
  EXPECT_EQ(*at(p, cg::kImagePropertyTIFFDictionary, cg::kImagePropertyTIFFMake)->string(),
            "Fotomaker");
  EXPECT_EQ(*at(p, cg::kImagePropertyExifDictionary, cg::kImagePropertyExifLensModel)->string(),
            "35mm f/2");
  EXPECT_TRUE(p.count(cg::kImagePropertyGPSDictionary));
  EXPECT_FALSE(at(p, cg::kImagePropertyTIFFDictionary, "RowsPerStrip"));
  // The file's own size, not the source's.
  const auto* width = at(p, cg::kImagePropertyExifDictionary, cg::kImagePropertyExifPixelXDimension);
  // The filter removes the source's 4000, so the entry may be absent. If the encoder wrote one of
  // its own, it has to be 12.
  if (width) {
    EXPECT_EQ(width->integer(), 12);
  }
  EXPECT_EQ(p.at(cg::kImagePropertyPixelWidth).integer(), 12);
}

TEST_F(ExportJPEGTest, SanitiserKeepsSevenKeysAndDropsLayout) {
  const auto q = sanitizeExportMetadata(cameraMetadata());
  EXPECT_FALSE(q.count(cg::kImagePropertyPixelWidth));
  // The filter alone keeps the maker dictionary. Leaving it out is decided in
  // jpegDataWithMetadata, by the HDR setting.
  EXPECT_TRUE(q.count(cg::kImagePropertyMakerAppleDictionary));
  EXPECT_FALSE(cg::dictionaryValue(q, cg::kImagePropertyTIFFDictionary)->count("ImageWidth"));
  EXPECT_FALSE(cg::dictionaryValue(q, cg::kImagePropertyExifDictionary)
                   ->count(cg::kImagePropertyExifPixelYDimension));
  // A value of another type under a kept key stays as it is.
  const auto odd = sanitizeExportMetadata({{cg::kImagePropertyTIFFDictionary, "text"}});
  EXPECT_EQ(*odd.at(cg::kImagePropertyTIFFDictionary).string(), "text");
}

// Looks at the log line that lists the top-level keys of the filtered metadata, which is written
// just before encoding. With the setting off, the maker dictionary is erased before that list is
// made; with it on, the dictionary must be listed.
TEST_F(ExportJPEGTest, MakerDictionaryOnlyWithHDRExport) {
  // The diagnostics list what goes to the encoder.
  fnd::UserDefaults::standard()->set("exifDiagnosticsEnabled", true);
  for (bool hdr : {false, true}) {
    SCOPED_TRACE(hdr);
    fnd::UserDefaults::standard()->set("hdrExportEnabled", hdr);
    // Made anew in each pass, so the second pass does not find the line logged by the first.
    fnd::LogCapture capture;
    ASSERT_TRUE(jpegDataWithMetadata(picture(), cameraMetadata(), "x"));
    bool listed = false, withMaker = false;
    for (const auto& line : capture.lines())
      if (line.starts_with("📷 EXIFDEBUG skickar till ImageIO: ")) {
        listed = true;
        withMaker = line.find("{MakerApple}") != std::string::npos;
      }
#ifdef NDEBUG
    EXPECT_FALSE(listed);  // diagnostics exist only in debug builds
    EXPECT_FALSE(withMaker);
#else
    EXPECT_TRUE(listed);
    EXPECT_EQ(withMaker, hdr);
#endif
  }
  // The fixture does not reset this key, so leaving it on would carry diagnostics into the
  // following tests.
  fnd::UserDefaults::standard()->set("exifDiagnosticsEnabled", false);
}

// Plants an owner name next to the latitude 59.3 and searches each captured line for both values.
// Key names may be logged; these values may not.
TEST_F(ExportJPEGTest, DiagnosticsNeverLogALocationOrOwner) {
  fnd::UserDefaults::standard()->set("exifDiagnosticsEnabled", true);
  auto m = cameraMetadata();
  (*m[cg::kImagePropertyExifDictionary].dictionary())[cg::kImagePropertyExifCameraOwnerName] =
      "Anna Secret";
  fnd::LogCapture capture;
  ASSERT_TRUE(jpegDataWithMetadata(picture(), m, "x"));
  // Called with the raw metadata as well, so the dump is also tested on input that has not gone
  // through the filter.
  LExportMetadataDiag::dumpMetadata(m, "test");
  for (const auto& line : capture.lines()) {
    EXPECT_EQ(line.find("59.3"), std::string::npos) << line;
    EXPECT_EQ(line.find("Anna Secret"), std::string::npos) << line;
  }
  fnd::UserDefaults::standard()->set("exifDiagnosticsEnabled", false);
}

TEST_F(ExportJPEGTest, SignatureAndSurvival) {
  // LensMake is missing from the expected set because the sample metadata has a lens model but no
  // lens make.
  EXPECT_EQ(cameraInfoSignature(cameraMetadata()),
            (std::set<std::string>{"GPS", "LensModel", "Make", "Model"}));
  EXPECT_TRUE(cameraInfoSignature({{cg::kImagePropertyTIFFDictionary,
                                    PropertyDictionary{{cg::kImagePropertyTIFFMake, ""}}}})
                  .empty());
  // Encoded with no properties, so the file carries the resolution but none of the camera labels.
  const auto bare = encodeExportJPEG(cg::test::gradient(4, 4), {});
  ASSERT_TRUE(bare);
  EXPECT_TRUE(cameraInfoSurvived({}, *bare));  // nothing to keep
  EXPECT_FALSE(cameraInfoSurvived(cameraMetadata(), *bare));
  // Bytes that can't be decoded count as lost information, because labels were wanted. With empty
  // properties the same bytes would pass, since the file is then not read.
  EXPECT_FALSE(cameraInfoSurvived(cameraMetadata(), fnd::dataFromString("not a jpeg")));
}

// Follows the same order as the export, filter first and minimal set second, and then gives the
// bare file its camera fields back.
TEST_F(ExportJPEGTest, MinimalRetryCarriesTheKeepLists) {
  const auto minimal = minimalExportMetadata(sanitizeExportMetadata(cameraMetadata()));
  EXPECT_EQ(minimal.at(cg::kImagePropertyOrientation).integer(), 1);
  EXPECT_FALSE(minimal.count(cg::kImagePropertyMakerAppleDictionary));
  EXPECT_FALSE(cg::dictionaryValue(minimal, cg::kImagePropertyTIFFDictionary)->count("RowsPerStrip"));
  EXPECT_TRUE(cg::dictionaryValue(minimal, cg::kImagePropertyExifDictionary)
                  ->count(cg::kImagePropertyExifLensModel));
  // The camera fields of a file that lost them come back in the re-encoded one.
  const auto bare = encodeExportJPEG(cg::test::gradient(4, 4), {});
  const auto again = reencodeFromSource(minimal, *bare);
  ASSERT_TRUE(again);
  EXPECT_TRUE(cameraInfoSurvived(minimal, *again));
  // The minimal set holds no resolution, so the 300 comes from reencodeFromSource.
  EXPECT_EQ(readBack(*again).at(cg::kImagePropertyDPIWidth).integer(), 300);
  EXPECT_FALSE(reencodeFromSource(minimal, fnd::dataFromString("no")));
}

// What the gallery (a library photo's metadata), the editor (none) and the camera (its capture
// time) hand the export: each file meets the EXIF standard.
TEST_F(ExportJPEGTest, EachKindOfExportPassesExiftoolsValidation) {
  // Has times but no make, model, lens or GPS, so its camera signature is empty and the export
  // returns the first file without a retry.
  const PropertyDictionary captureTime = {
      {cg::kImagePropertyTIFFDictionary,
       PropertyDictionary{{cg::kImagePropertyTIFFDateTime, "2026:03:04 05:06:07"}}},
      {cg::kImagePropertyExifDictionary,
       PropertyDictionary{{cg::kImagePropertyExifDateTimeOriginal, "2026:03:04 05:06:07"},
                          {cg::kImagePropertyExifDateTimeDigitized, "2026:03:04 05:06:07"},
                          {cg::kImagePropertyExifOffsetTime, "+01:00"},
                          {cg::kImagePropertyExifOffsetTimeOriginal, "+01:00"},
                          {cg::kImagePropertyExifOffsetTimeDigitized, "+01:00"}}}};
  const struct {
    const char* name;
    std::optional<PropertyDictionary> metadata;
  } cases[] = {{"gallery", cameraMetadata()}, {"editor", std::nullopt}, {"camera", captureTime}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto data = jpegDataWithMetadata(picture(), c.metadata, "Edited with Mirvok app");
    ASSERT_TRUE(data);
    // The whole output is compared, so a warning printed next to the OK fails the test too.
    EXPECT_EQ(cg::test::exiftoolValidation(*data, c.name), "OK\n");
  }
  // Exported without a description this time, to check that the capture times and their offsets
  // come through with their values unchanged.
  const auto p = readBack(*jpegDataWithMetadata(picture(), captureTime, std::nullopt));
  for (const char* key :
       {cg::kImagePropertyExifDateTimeOriginal, cg::kImagePropertyExifOffsetTimeOriginal,
        cg::kImagePropertyExifOffsetTimeDigitized}) {
    SCOPED_TRACE(key);
    const auto* value = at(p, cg::kImagePropertyExifDictionary, key);
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, *at(captureTime, cg::kImagePropertyExifDictionary, key));
  }
}

TEST_F(ExportJPEGTest, NoBitmapIsNoData) {
  // The null picture is turned away before metadata or settings are looked at.
  EXPECT_FALSE(jpegDataWithMetadata(nullptr, std::nullopt, std::nullopt));
}

}  // namespace
}  // namespace mirvok
