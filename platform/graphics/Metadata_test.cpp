/*
 * Checks the metadata code mostly from outside: a property dictionary is encoded with a small
 * gradient through `ImageDestination`, read back through `ImageSource`, and the two are compared.
 * exiftool serves as a second reader and writer, so an error made alike in writing and reading
 * still shows; the tests that need it are skipped where it is not installed. Those tests put their
 * files in one shared scratch directory and keep apart by file name, so a new test needs names of
 * its own.
 */
#include "platform/graphics/Metadata.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/graphics/ImageDestination.h"
#include "platform/graphics/ImageSource.h"
#include "platform/graphics/TestExiftool.h"
#include "platform/graphics/TestImages.h"

using namespace cg;

namespace {

// One value or more for each sub-dictionary, with a non-ASCII artist and a negative exposure bias
// among them. Whether a number is written as an integer or a real decides how `expectSubset`
// compares it. Some tests repeat these values as literals, such as the exiftool output in
// `ExiftoolReadsWhatWeWrite`, and have to change along with them.
PropertyDictionary cameraMetadata() {
  return {
      {kImagePropertyOrientation, 1},
      {kImagePropertyTIFFDictionary,
       PropertyDictionary{{"Make", "Kameron"},
                          {"Model", "K-7 Mark II"},
                          {"Software", "mirvok"},
                          {"DateTime", "2024:05:06 07:08:09"},
                          {"ImageDescription", "Edited with Mirvok app"},
                          {"Artist", "Åsa Öberg"}}},
      {kImagePropertyExifDictionary, PropertyDictionary{{"DateTimeOriginal", "2024:05:06 07:08:09"},
                                                        {"LensMake", "Optika"},
                                                        {"LensModel", "35mm f/1.4"},
                                                        {"FNumber", 2.8},
                                                        {"ExposureTime", 0.008},
                                                        {"ISOSpeedRatings", PropertyArray{400}},
                                                        {"FocalLength", 35.0},
                                                        {"FocalLenIn35mmFilm", 52},
                                                        {"ExposureBiasValue", -0.5},
                                                        {"UserComment", "Edited with Mirvok app"},
                                                        {"CameraOwnerName", "Owner"}}},
      {kImagePropertyGPSDictionary, PropertyDictionary{{"Latitude", 59.3293},
                                                       {"LatitudeRef", "N"},
                                                       {"Longitude", 18.0686},
                                                       {"LongitudeRef", "E"},
                                                       {"Altitude", 28.5},
                                                       {"AltitudeRef", 0},
                                                       {"TimeStamp", "07:08:09"},
                                                       {"DateStamp", "2024:05:06"}}},
      {kImagePropertyIPTCDictionary,
       PropertyDictionary{{"Caption/Abstract", "Edited with Mirvok app"},
                          {"Keywords", PropertyArray{"film", "street"}},
                          {"ObjectName", "Gamla stan"}}},
      {kImagePropertyExifAuxDictionary, PropertyDictionary{{"SerialNumber", "12345"}}},
  };
}

// The image is always 24 by 16, which is where the widths of 24 expected further down come from.
std::vector<uint8_t> encode(const std::string& type, const PropertyDictionary& props) {
  auto dest = ImageDestination::createWithData(type, 1);
  dest->addImage(test::gradient(24, 16), props);
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not compile
  // in a function that returns a vector. After a failure the caller still gets whatever `data()`
  // holds.
  EXPECT_TRUE(dest->finalize()) << dest->errorMessage();
  return dest->data();
}

// Every key of `expected` reads back with the same value (reals within rational precision).
void expectSubset(const PropertyDictionary& expected, const PropertyDictionary& actual,
                  const std::string& where = "") {
  // Walks `expected` only, so keys that the writer or reader adds to `actual` are no failure; a
  // test that cares about one must check it itself.
  for (const auto& [key, value] : expected) {
    SCOPED_TRACE(where + "/" + key);
    auto it = actual.find(key);
    // Also keeps the code below from dereferencing `end()`. A fatal failure leaves this call
    // alone: the remaining keys of this dictionary go unchecked, but the caller carries on with
    // its next key.
    ASSERT_NE(it, actual.end()) << "missing";
    if (value.dictionary()) {
      ASSERT_TRUE(it->second.dictionary());
      expectSubset(*value.dictionary(), *it->second.dictionary(), where + "/" + key);
    } else if (value.isReal()) {
      ASSERT_TRUE(it->second.number());
      // The tolerance is relative above 1 and absolute below it: 59.3293 may be off by about
      // 0.00006, 0.008 by 0.000001. EXIF stores such values as fractions of two integers, so exact
      // equality cannot be expected.
      EXPECT_NEAR(*it->second.number(), *value.number(),
                  1e-6 * std::max(1.0, std::abs(*value.number())));
    } else {
      EXPECT_EQ(it->second, value) << it->second.description();
    }
  }
}

// Creating a directory that already exists is not an error, so each call can do it. The file
// itself is not created here.
std::string temp(const std::string& name) {
  auto dir = test::scratchDir();
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// Returns what the command prints to stdout. The exit status is dropped, so a command that fails
// shows up only through missing output or a later check. The string goes through the shell, hence
// the single quotes that callers put around paths.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

// `command -v` prints the path or name of a program it finds and nothing otherwise, so an empty
// result means not installed.
bool haveExiftool() { return run("command -v exiftool").find("exiftool") != std::string::npos; }

}  // namespace

TEST(Metadata, JPEGAndPNGRoundTripEveryDictionary) {
  for (const char* type : {"public.jpeg", "public.png"}) {
    SCOPED_TRACE(type);
    auto src = ImageSource::createWithData(encode(type, cameraMetadata()));
    ASSERT_TRUE(src);
    auto props = src->copyProperties(0);
    ASSERT_TRUE(props);
    expectSubset(cameraMetadata(), *props);
    // The writer fills in the real pixel size.
    const auto* exif = dictionaryValue(*props, kImagePropertyExifDictionary);
    // The fixture has no PixelXDimension, so `expectSubset` cannot notice if it is missing or
    // wrong.
    EXPECT_EQ(exif->at("PixelXDimension"), PropertyValue(24));
  }
}

TEST(Metadata, OrientationIsReportedAtTheTopLevel) {
  auto props = *ImageSource::createWithData(encode("public.jpeg", {{kImagePropertyOrientation, 6}}))
                    ->copyProperties(0);
  EXPECT_EQ(props[kImagePropertyOrientation], PropertyValue(6));
  // Only the top-level key was given to the writer, yet the value has to come back in both places.
  EXPECT_EQ(dictionaryValue(props, kImagePropertyTIFFDictionary)->at("Orientation"),
            PropertyValue(6));
  // No metadata written: no orientation key and no sub-dictionaries.
  auto plain = *ImageSource::createWithData(encode("public.jpeg", {}))->copyProperties(0);
  EXPECT_FALSE(plain.count(kImagePropertyOrientation));
  EXPECT_FALSE(plain.count(kImagePropertyExifDictionary));
}

// The entries are bad in different ways: wrong types, an unknown tag, a tag that describes the
// file's own layout (StripOffsets), NaN, a negative ISO, a number far too large for a fraction of
// 32-bit integers, an empty array and a string in place of a dictionary. Those without a check of
// their own below still must not make `finalize` fail inside `encode`.
TEST(Metadata, GarbageValuesAreSkippedNotFatal) {
  PropertyDictionary junk = {
      {kImagePropertyOrientation, "sideways"},
      {kImagePropertyTIFFDictionary,
       PropertyDictionary{
           {"Make", 42}, {"NoSuchTag", "x"}, {"StripOffsets", 5}, {"Model", "Fine"}}},
      {kImagePropertyExifDictionary, PropertyDictionary{{"FNumber", "wide"},
                                                        {"ExposureTime", std::nan("")},
                                                        {"ISOSpeedRatings", PropertyArray{-5}},
                                                        {"FocalLength", 1e300}}},
      {kImagePropertyGPSDictionary,
       PropertyDictionary{{"Latitude", PropertyArray{}}, {"TimeStamp", "25:99"}}},
      {kImagePropertyIPTCDictionary, "not a dictionary"},
  };
  auto props = *ImageSource::createWithData(encode("public.jpeg", junk))->copyProperties(0);
  const auto* tiff = dictionaryValue(props, kImagePropertyTIFFDictionary);
  ASSERT_TRUE(tiff);
  // The good value sits among bad ones in the same dictionary, so one bad entry must not take its
  // neighbours with it.
  EXPECT_EQ(tiff->at("Model"), PropertyValue("Fine"));
  EXPECT_FALSE(tiff->count("Make"));
  EXPECT_FALSE(props.count(kImagePropertyOrientation));
  // With no usable value in it, the dictionary has to be absent altogether, not present and empty.
  EXPECT_FALSE(props.count(kImagePropertyGPSDictionary));

  // A file whose EXIF segment is garbage still decodes, with no metadata.
  auto jpg = encode("public.jpeg", cameraMetadata());
  for (size_t i = 0; i + 4 < jpg.size(); ++i)
    if (jpg[i] == 'E' && jpg[i + 1] == 'x' && jpg[i + 2] == 'i' && jpg[i + 3] == 'f') {
      // The six bytes skipped are "Exif" and its two zero bytes, so the damage starts at the TIFF
      // header. Neighbouring bytes differ by 37 modulo 256 and so are never equal, which rules out
      // both valid byte order marks, "II" and "MM". The segment's marker and length stay intact,
      // letting a decoder step over it. The 74 bytes overwritten must fit inside the block, so
      // encode plenty of metadata here.
      for (size_t k = i + 6; k < i + 80; ++k) jpg[k] = uint8_t(k * 37);
      break;
    }
  auto src = ImageSource::createWithData(jpg);
  ASSERT_TRUE(src);
  EXPECT_TRUE(src->createImage(0));
  auto garbled = src->copyProperties(0);
  ASSERT_TRUE(garbled);
  // The pixel size comes from the image itself and must survive the loss of the EXIF.
  EXPECT_EQ((*garbled)[kImagePropertyPixelWidth], PropertyValue(24));
  EXPECT_EQ(metadata::readFile(nullptr, 0), PropertyDictionary{});
  // A well-formed little-endian TIFF header whose directory offset, 0x7fffffff, points far beyond
  // the 16 bytes. It gets past a check of the signature and has to be caught by a check of the
  // range.
  const uint8_t noise[16] = {'I', 'I', 42, 0, 0xff, 0xff, 0xff, 0x7f};
  EXPECT_EQ(metadata::readExifBlock(noise, sizeof noise), PropertyDictionary{});
}

TEST(Metadata, ExiftoolReadsWhatWeWrite) {
  if (!haveExiftool()) GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
  const std::string path = temp("ours.jpg");
  writeFileAtomically(path, encode("public.jpeg", cameraMetadata()));
  // `-s -s -s` prints bare values, one tag a line in the order asked for. `-f` prints a dash for a
  // missing tag, so the other lines keep their places, and `-n` gives plain numbers, 0.008 instead
  // of 1/125.
  const std::string out =
      run("exiftool -s -s -s -f -n -Make -Model -LensModel -FNumber -ExposureTime -ISO "
          "-GPSLatitude -GPSLongitude -Caption-Abstract -Keywords -UserComment -Artist "
          "-Orientation '" +
          path + "'");
  const std::string expected =
      "Kameron\nK-7 Mark II\n35mm f/1.4\n2.8\n0.008\n400\n59.3293\n18.0686\n"
      "Edited with Mirvok app\nfilm, street\nEdited with Mirvok app\nÅsa Öberg\n1\n";
  EXPECT_EQ(out, expected);
}

// exiftool's check of the EXIF standard finds nothing missing, for sRGB and for a wide gamut
// (whose ICC profile the EXIF colour space defers to).
TEST(Metadata, WrittenJPEGsPassExiftoolsValidation) {
  if (!haveExiftool()) GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
  const auto gradient = test::gradient(24, 16);
  // `exif-only.jpg` supplies a single Exif key, so the required tags checked below must come from
  // the writer.
  const struct {
    const char* name;
    ImageRef image;
    PropertyDictionary props;
    // The EXIF ColorSpace as exiftool prints it with `-n`: 1 is sRGB, 65535 is uncalibrated.
    const char* colorSpace;
  } cases[] = {
      {"camera.jpg", gradient, cameraMetadata(), "1"},
      {"exif-only.jpg",
       gradient,
       {{kImagePropertyExifDictionary, PropertyDictionary{{"UserComment", "x"}}}},
       "1"},
      {"p3.jpg", gradient->converted(gradient->format(), ColorSpace::displayP3()), cameraMetadata(),
       "65535"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.image);
    auto dest = ImageDestination::createWithData("public.jpeg", 1);
    dest->addImage(c.image, c.props);
    ASSERT_TRUE(dest->finalize()) << dest->errorMessage();
    const std::string path = temp(c.name);
    writeFileAtomically(path, dest->data());
    EXPECT_EQ(test::exiftoolValidation(dest->data(), c.name), "OK\n");
    // There is no `-f` here, so a missing tag drops its line and the whole comparison fails.
    EXPECT_EQ(run("exiftool -s -s -s -n -ExifVersion -FlashpixVersion -ColorSpace "
                  "-ComponentsConfiguration -YCbCrPositioning '" +
                  path + "'"),
              std::string("0232\n0100\n") + c.colorSpace + "\n1 2 3 0\n1\n");
  }
}

TEST(Metadata, AWrittenResolutionReplacesTheSources) {
  if (!haveExiftool()) GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
  PropertyDictionary props = cameraMetadata();
  // A reference into `props`, so the assignments below change what gets encoded. It is last used
  // before new keys go into `props` itself.
  PropertyDictionary& tiff = *props[kImagePropertyTIFFDictionary].dictionary();
  tiff["XResolution"] = 72;
  tiff["YResolution"] = 72;
  tiff["ResolutionUnit"] = 2;
  // Contradicts the 72 set above; the top-level DPI has to win and leave one tag of each kind,
  // since a leftover 72 would show as an extra line.
  props[kImagePropertyDPIWidth] = 300;
  props[kImagePropertyDPIHeight] = 300;
  const std::string path = temp("resolution.jpg");
  writeFileAtomically(path, encode("public.jpeg", props));
  // -a lists a tag as often as the file holds it.
  EXPECT_EQ(run("exiftool -a -s -s -s -n -IFD0:XResolution -IFD0:YResolution "
                "-IFD0:ResolutionUnit '" +
                path + "'"),
            "300\n300\n2\n");
  const auto read = *ImageSource::createWithURL(path)->copyProperties(0);
  EXPECT_EQ(read.at(kImagePropertyDPIWidth), PropertyValue(300));
}

TEST(Metadata, WeReadWhatExiftoolWrites) {
  if (!haveExiftool()) GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
  const std::string path = temp("theirs.jpg");
  // Starts without metadata, so whatever is read back below was put there by exiftool.
  writeFileAtomically(path, encode("public.jpeg", {}));
  // The `#` in `-Orientation#=8` makes exiftool take the raw number instead of its descriptive
  // text. Repeating `-Keywords` builds a list, and `-overwrite_original` avoids a backup copy
  // beside the file.
  run("exiftool -q -overwrite_original -Make=Lumen -Model='L 1' -LensModel='Zoom 24-70' "
      "-FNumber=4 -ExposureTime=1/250 -ISO=800 -DateTimeOriginal='2023:01:02 03:04:05' "
      "-GPSLatitude=48.8584 -GPSLatitudeRef=N -GPSLongitude=2.2945 -GPSLongitudeRef=E "
      "-Orientation#=8 -Caption-Abstract='Tour' -Keywords=one -Keywords=two '" +
      path + "'");
  auto src = ImageSource::createWithURL(path);
  ASSERT_TRUE(src);
  expectSubset(
      {{kImagePropertyOrientation, 8},
       {kImagePropertyTIFFDictionary, PropertyDictionary{{"Make", "Lumen"}, {"Model", "L 1"}}},
       {kImagePropertyExifDictionary,
        PropertyDictionary{{"LensModel", "Zoom 24-70"},
                           {"FNumber", 4.0},
                           {"ExposureTime", 0.004},
                           {"ISOSpeedRatings", PropertyArray{800}},
                           {"DateTimeOriginal", "2023:01:02 03:04:05"}}},
       {kImagePropertyGPSDictionary,
        PropertyDictionary{{"LatitudeRef", "N"}, {"LongitudeRef", "E"}}},
       {kImagePropertyIPTCDictionary,
        PropertyDictionary{{"Caption/Abstract", "Tour"},
                           {"Keywords", PropertyArray{"one", "two"}}}}},
      *src->copyProperties(0));
  const auto props = *src->copyProperties(0);
  const auto* gps = dictionaryValue(props, kImagePropertyGPSDictionary);
  // EXIF holds an angle as degrees, minutes and seconds: 48.8584 is 48° 51' 30.24". Adding these
  // up again may round, and this tolerance is tighter than the one `expectSubset` would apply at
  // this size.
  EXPECT_NEAR(*gps->at("Latitude").number(), 48.8584, 1e-6);
  EXPECT_NEAR(*gps->at("Longitude").number(), 2.2945, 1e-6);
}

TEST(Metadata, AddImageFromSourceKeepsMetadataAndTakesOverrides) {
  auto src = ImageSource::createWithData(encode("public.jpeg", cameraMetadata()));
  auto dest = ImageDestination::createWithData("public.jpeg", 1);
  // Orientation 3 must replace the source's 1 and the DPI keys are new, while LensModel, which is
  // not passed here, has to be carried over.
  dest->addImageFromSource(src, 0,
                           {{kImagePropertyDPIWidth, 300},
                            {kImagePropertyDPIHeight, 300},
                            {kImagePropertyOrientation, 3}});
  ASSERT_TRUE(dest->finalize()) << dest->errorMessage();
  auto props = *ImageSource::createWithData(dest->data())->copyProperties(0);
  EXPECT_EQ(props[kImagePropertyDPIWidth], PropertyValue(300));
  EXPECT_EQ(props[kImagePropertyOrientation], PropertyValue(3));
  EXPECT_EQ(dictionaryValue(props, kImagePropertyExifDictionary)->at("LensModel"),
            PropertyValue("35mm f/1.4"));
}

TEST(Metadata, EmbeddedThumbnailIsUsedUnlessAskedForTheFullImage) {
  if (!haveExiftool()) GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
  const std::string path = temp("withthumb.jpg"), thumb = temp("thumb.jpg");
  writeFileAtomically(path, encode("public.jpeg", {}));
  {
    auto dest = ImageDestination::createWithData("public.jpeg", 1);
    // Half the size of the main image, so the width alone tells which of the two `createThumbnail`
    // used.
    dest->addImage(test::gradient(12, 8));
    ASSERT_TRUE(dest->finalize());
    writeFileAtomically(thumb, dest->data());
  }
  // `<=` makes exiftool take the tag's value from a file; without the quotes the shell would treat
  // `<` as a redirection.
  run("exiftool -q -overwrite_original '-ThumbnailImage<=" + thumb + "' '" + path + "'");
  auto src = ImageSource::createWithURL(path);
  ASSERT_TRUE(src);
  auto embedded = src->createThumbnail(0, {});
  ASSERT_TRUE(embedded);
  EXPECT_EQ(embedded->width(), 12u);
  auto full = src->createThumbnail(0, {{kImageSourceCreateThumbnailFromImageAlways, true}});
  // No size limit is passed, so a thumbnail made from the full image keeps its width of 24.
  EXPECT_EQ(full->width(), 24u);
}
