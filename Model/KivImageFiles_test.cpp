/*
 * Checks the photo file functions of KivImageCore against real files in a temporary container. The
 * tests write a picture, then read it back through the app's readers or the codecs and compare
 * sizes, sampled colours, names and log lines. Most pictures come from test::picture, whose
 * colours follow from the position, so expectTestPicture can judge a result at any scale. Files
 * with an orientation are encoded here directly, which keeps their setup independent of the
 * writers under test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "Model/KivImageCore.h"
#include "Model/KivImageSource.h"
#include "Model/PictureBitmaps.h"
#include "Model/testdata/StoreFixture.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UUID.h"
#include "platform/graphics/HeifCodec.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImageSource.h"
#include "platform/graphics/PixelMemory.h"
#include "platform/graphics/TestImages.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;
// Upper-case hex groups of 8-4-4-4-12 digits. It carries no anchors, but regex_match has to match
// the whole name anyway.
const char* const kUUID = "[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}";

// Joins without any check, so the tests can look at the disk without going through the code they
// test.
fs::path folderPath(const std::string& folder) {
  return KivImageCore::documentsDirectory() / folder;
}

// Calls the encoder directly, which gives the tests input files and expected bytes that don't
// depend on writeImageFile.
fnd::Data jpegOf(const cg::ImageRef& bitmap, const cg::PropertyDictionary& properties) {
  auto destination = cg::ImageDestination::createWithData("public.jpeg", 1);
  destination->addImage(bitmap, properties);
  EXPECT_TRUE(destination->finalize());
  return fnd::Data(destination->data().begin(), destination->data().end());
}

// A JPEG of `width` × `height` stored pixels with an EXIF orientation, in a new photo folder.
std::pair<std::string, std::string> writeOrientedFile(size_t width, size_t height,
                                                      int orientation) {
  const std::string folder = fnd::UUID().uuidString();
  fnd::FileManager::createDirectory(folderPath(folder));
  fnd::writeAtomically(folderPath(folder) / "photo.jpeg",
                       jpegOf(cgImage(*test::picture(int64_t(width), int64_t(height))),
                              {{cg::kImagePropertyOrientation, orientation}}));
  return {folder, "photo.jpeg"};
}

// Red grows to the right, green downwards, as in test::picture.
void expectTestPicture(const ui::Image& picture) {
  // Samples at fractions of the size, so one check serves every scale: at (0.9, 0.8) red should be
  // near 0.9, green near 0.8 and blue near 0.35. The tolerance of 0.03, about 8 of 255 levels,
  // leaves room for lossy encoding and rounding to a pixel. The bitmap must be upright, as
  // orientation is not applied here.
  const auto bitmap = cgImage(picture);
  ASSERT_TRUE(bitmap);
  for (const auto& [fx, fy] : {std::pair{0.1, 0.1}, std::pair{0.5, 0.5}, std::pair{0.9, 0.8}}) {
    const auto p = cg::test::pixelAt(*bitmap, size_t(fx * double(bitmap->width())),
                                     size_t(fy * double(bitmap->height())));
    EXPECT_NEAR(p[0], fx, 0.03);
    EXPECT_NEAR(p[1], fy, 0.03);
    EXPECT_NEAR(p[2], 90.0 / 255, 0.03);
  }
}

class KivImageFilesTest : public ::testing::Test {
 protected:
  // Googletest builds a new fixture object for each test, so each one gets its own container and
  // folder names such as "F" can be reused.
  fnd::TemporaryContainer home_;
};

TEST_F(KivImageFilesTest, ThumbnailsFitInto3072PixelsAndAreNeverEnlarged) {
  struct Case {
    size_t width, height;
    double expectedWidth, expectedHeight;
  };
  // 6000x4000 shrinks by 0.512. The 3-pixel side of the narrow one comes to 0.92 and rounds to 1,
  // and the square of exactly 3072 stays as it is.
  const Case cases[] = {{6000, 4000, 3072, 2048},
                        {1000, 800, 1000, 800},
                        {3, 10000, 1, 3072},
                        {3072, 3072, 3072, 3072},
                        {1, 1, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    auto bitmap =
        cg::Bitmap::make(c.width, c.height, cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB());
    ASSERT_TRUE(bitmap);
    auto name = KivImageCore::writeThumbnail(bitmap->takeImage(), "F");
    ASSERT_TRUE(name);
    // Either extension passes, because the writer falls back to JPEG when HEIC can't be encoded.
    EXPECT_TRUE(
        std::regex_match(*name, std::regex(std::string("thumb-") + kUUID + "\\.(heic|jpg)")))
        << *name;
    auto size = KivImageCore::storedPixelSize(*name, "F");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, c.expectedWidth);
    EXPECT_EQ(size->height, c.expectedHeight);
  }
}

TEST_F(KivImageFilesTest, CellsDecodeThumbnailsAtTheirSizeFromTheWholePicture) {
  struct Case {
    int64_t width, height;
    double cell;  // the longer side a gallery cell asks for
  };
  // Covers both shapes and uneven scales: 900x1200 for 501 gives a width of 375.75, rounded to
  // 376, and 1000x3000 for 1128 gives 376x1128.
  for (const Case c :
       {Case{1200, 900, 376}, Case{900, 1200, 501}, Case{1200, 900, 900}, Case{1000, 3000, 1128}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " for " +
                 std::to_string(c.cell));
    const auto picture = test::picture(c.width, c.height);
    auto name = KivImageCore::writeThumbnail(cgImage(*picture), "F");
    ASSERT_TRUE(name);
    // All these sides are below 3072, so the stored thumbnail has the picture's own size and the
    // scaling below is the reader's alone.
    EXPECT_EQ(KivImageCore::storedPixelSize(*name, "F"),
              (cg::Size{double(c.width), double(c.height)}));
    auto cell = KivImageCore::downsampledImage(*name, "F", c.cell);
    ASSERT_TRUE(cell);
    const double k = c.cell / double(std::max(c.width, c.height));
    EXPECT_EQ(cell->size(),
              (cg::Size{std::round(double(c.width) * k), std::round(double(c.height) * k)}));
    // The colours run across the whole picture, so a cropped or shifted cell would fail here even
    // with the right size.
    expectTestPicture(*cell);
  }
}

// A thumbnail reads as the picture through every reader the app has for it, and carries the
// cell-sized copy that gallery cells decode in its place.
TEST_F(KivImageFilesTest, ThumbnailsReadThroughEveryReaderAndCarryTheirCellCopy) {
  const auto picture = test::picture(1600, 1200);
  const auto name = KivImageCore::writeThumbnail(cgImage(*picture), "F");
  ASSERT_TRUE(name);
  EXPECT_EQ(KivImageCore::storedPixelSize(*name, "F"), (cg::Size{1600, 1200}));
  // Each row reads the same thumbnail in another way. The expected sizes keep 4:3: a longer side
  // of 448 gives 336, and 1000 gives 750.
  const struct {
    const char* reader;
    std::function<KivImageCore::Picture()> read;
    cg::Size size;
  } cases[] = {
      {"whole", [&] { return KivImageCore::loadImage(*name, "F"); }, {1600, 1200}},
      {"cell", [&] { return KivImageCore::downsampledImage(*name, "F", 448); }, {448, 336}},
      {"editor", [&] { return KivImageCore::downsampledImage(*name, "F", 1000); }, {1000, 750}},
      {"stored cell copy",
       [&] {
         // Decodes the HEIC bytes without the app's readers. A thumbnail stored as JPEG gives a
         // null picture here and fails the case.
         const auto bytes = fnd::readData(folderPath("F") / *name);
         if (!name->ends_with(".heic")) return KivImageCore::Picture();
         return makePicture(cg::heif::decode(bytes.data(), bytes.size(), 448));
       },
       {448, 336}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reader);
    const auto read = c.read();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), c.size);
    expectTestPicture(*read);
  }
}

// A picture with see-through pixels is stored, and shown in its thumbnail, laid on white.
TEST_F(KivImageFilesTest, SeeThroughPixelsAreStoredOnWhite) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      // The clear half is black under its zero alpha, so it would come out black if the alpha were
      // just dropped instead of laid on white.
      const std::vector<uint8_t> p = x < 8 ? std::vector<uint8_t>{0, 0, 0, 0}
                                           : std::vector<uint8_t>{0, 0, 255, 255};
      rgba.insert(rgba.end(), p.begin(), p.end());
    }
  const auto picture = ui::Image::make(16, 8, std::move(rgba), 1);
  auto original = KivImageCore::writeImageFile(*picture, "A");
  auto thumbnail = KivImageCore::writeThumbnail(cgImage(*picture), "A");
  ASSERT_TRUE(original && thumbnail);
  for (const auto& name : {*original, *thumbnail}) {
    SCOPED_TRACE(name);
    auto source = cg::ImageSource::createWithURL((folderPath("A") / name).string());
    ASSERT_TRUE(source);
    const auto bitmap = source->createImage(0);
    ASSERT_TRUE(bitmap);
    // Columns 2 and 13 lie well away from the edge at column 8, where lossy encoding mixes the two
    // halves.
    const auto clear = cg::test::pixelAt(*bitmap, 2, 4), blue = cg::test::pixelAt(*bitmap, 13, 4);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(clear[c], 1.0, 0.03) << c;
    EXPECT_NEAR(blue[0], 0.0, 0.05);
    EXPECT_NEAR(blue[2], 1.0, 0.05);
  }
}

// A picture larger than a thumbnail is shrunk into it in bands on the worker threads: wide and
// tall, its colours where they were, and its see-through pixels on white.
TEST_F(KivImageFilesTest, LargePicturesShrinkIntoThumbnailsThatShowThem) {
  // The factor is 3072/4200, so the wide picture becomes 3072x512 and the tall one 512x3072.
  for (const auto [w, h] : {std::pair<int64_t, int64_t>{4200, 700}, {700, 4200}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const auto name = KivImageCore::writeThumbnail(cgImage(*test::picture(w, h)), "F");
    ASSERT_TRUE(name);
    const double k = KivImageCore::kThumbnailMaxPixelSize / double(std::max(w, h));
    EXPECT_EQ(KivImageCore::storedPixelSize(*name, "F"),
              (cg::Size{std::round(double(w) * k), std::round(double(h) * k)}));
    const auto read = KivImageCore::loadImage(*name, "F");
    ASSERT_TRUE(read);
    expectTestPicture(*read);
  }
  // Its left half see-through, its right half blue.
  constexpr int64_t kW = 4000, kH = 2400;
  // All zeros is transparent black, so the loop has to set only the blue and alpha bytes of the
  // right half.
  std::vector<uint8_t> rgba(size_t(kW * kH) * 4, 0);
  // i / 4 is the pixel's index, and its remainder by the width is the column; from column 2000 on,
  // the pixels are blue.
  for (size_t i = 0; i < rgba.size(); i += 4)
    if (int64_t(i / 4 % size_t(kW)) >= kW / 2) rgba[i + 2] = 255, rgba[i + 3] = 255;
  const auto name =
      KivImageCore::writeThumbnail(cgImage(*ui::Image::make(kW, kH, std::move(rgba), 1)), "F");
  ASSERT_TRUE(name);
  const auto read = KivImageCore::loadImage(*name, "F");
  ASSERT_TRUE(read);
  const auto bitmap = cgImage(*read);
  ASSERT_TRUE(bitmap);
  // 4000x2400 shrinks by 0.768 to 3072 across, which puts the edge between the halves at column
  // 1536.
  EXPECT_EQ(bitmap->width(), 3072u);
  // Rows near the top, in the middle and near the bottom, so a band that was left out or not laid
  // on white shows up. Columns 300 and 2800 are far from the edge.
  for (const size_t y : {size_t(5), bitmap->height() / 2, bitmap->height() - 5}) {
    const auto clear = cg::test::pixelAt(*bitmap, 300, y),
               blue = cg::test::pixelAt(*bitmap, 2800, y);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(clear[c], 1.0, 0.03) << c << " at row " << y;
    EXPECT_NEAR(blue[0], 0.0, 0.05) << y;
    EXPECT_NEAR(blue[2], 1.0, 0.05) << y;
  }
}

// A 12 MP photo goes from its decode to the picture and on to its stored JPEG without a
// whole-picture copy: the decode is the only pixel memory taken, the picture shares it, and the
// file is what the decode encodes to as it is.
TEST_F(KivImageFilesTest, APhotoIsStoredFromItsDecodeWithoutAWholePictureCopy) {
  // 4000 x 3000 pixels of 4 bytes make 48,000,000 bytes, the size of one whole copy.
  constexpr size_t kWidth = 4000, kHeight = 3000, kBytes = kWidth * kHeight * 4;
  const auto jpeg = jpegOf(cgImage(*test::picture(kWidth, kHeight)),
                           {{cg::kImageDestinationLossyCompressionQuality, 0.9}});
  // Read after the test JPEG is built, so the pixel memory of that picture doesn't count.
  const size_t before = cg::pixelMemoryBytesAllocated();
  const auto source = cg::ImageSource::createWithData(jpeg);
  ASSERT_TRUE(source);
  const auto decoded = source->createImage(0);
  ASSERT_TRUE(decoded);
  const auto picture = makePicture(decoded);
  ASSERT_TRUE(picture);
  // Compares the addresses of the pixels, not their values: the picture has to share the decoded
  // memory.
  EXPECT_EQ(cgImage(*picture)->bytes(), decoded->bytes());
  const auto name = KivImageCore::writeImageFile(*picture, "A");
  ASSERT_TRUE(name);
  // The limit is 60,000,000 bytes: room for the decode and some working memory, while a second
  // whole copy would bring it to 96,000,000.
  EXPECT_LT(cg::pixelMemoryBytesAllocated() - before, kBytes + kBytes / 4);
  // Encoded only after the memory check, so it can't add to that count. Quality 1.0 and
  // orientation 1 are what writeImageFile uses for an upright picture, which makes the files equal
  // byte for byte.
  const auto expected = jpegOf(decoded, {{cg::kImageDestinationLossyCompressionQuality, 1.0},
                                         {cg::kImagePropertyOrientation, 1}});
  EXPECT_TRUE(fnd::readData(folderPath("A") / *name) == expected);
}

TEST_F(KivImageFilesTest, PicturesAndMasksGetFreshNamesInTheirFolder) {
  auto pic = test::picture(8, 6);
  auto a = KivImageCore::writeImageFile(*pic, "P");
  // The same picture goes into the same folder twice; the second write must get a new name and
  // leave the first file alone.
  auto b = KivImageCore::writeImageFile(*pic, "P");
  auto mask = KivImageCore::writeMaskImage(*pic, "P", false);
  auto visible = KivImageCore::writeMaskImage(*pic, "P", true);
  ASSERT_TRUE(a && b && mask && visible);
  EXPECT_NE(*a, *b);
  EXPECT_TRUE(std::regex_match(*a, std::regex(std::string("MIRVOK-") + kUUID + "\\.jpeg")));
  EXPECT_TRUE(std::regex_match(*mask, std::regex(std::string("MIRVOK-MASK-") + kUUID + "\\.jpeg")));
  EXPECT_TRUE(std::regex_match(*visible,
                               std::regex(std::string("MIRVOK-MASK-VISIBLE-") + kUUID + "\\.png")));
  // Only the four files: no temporary file is left behind.
  EXPECT_EQ(fnd::FileManager::contentsOfDirectory(folderPath("P")).size(), 4u);
  auto loaded = KivImageCore::loadImage(*a, "P");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->pixelWidth(), 8);
  EXPECT_EQ(loaded->pixelHeight(), 6);
}

TEST_F(KivImageFilesTest, OrientationSixSwapsTheUprightSizeAndIsKeptThroughWrites) {
  // Orientation 6 means the stored pixels need a quarter turn, so 64x48 in the file is 48x64 to
  // the eye. Unequal sides make a missed or doubled turn visible in the size.
  auto [folder, file] = writeOrientedFile(64, 48, 6);
  EXPECT_EQ(KivImageCore::imagePixelSize(file, folder), (cg::Size{48, 64}));
  EXPECT_EQ(KivImageCore::storedPixelSize(file, folder), (cg::Size{64, 48}));
  // The full decode keeps the stored pixels and carries the orientation.
  auto loaded = KivImageCore::loadImage(file, folder);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->pixelWidth(), 64);
  EXPECT_EQ(loaded->orientation(), ui::Image::Orientation::right);
  // The downsampled decode is upright.
  auto upright = KivImageCore::downsampledImage(file, folder, 100);
  ASSERT_TRUE(upright);
  EXPECT_EQ(upright->pixelWidth(), 48);
  EXPECT_EQ(upright->pixelHeight(), 64);
  EXPECT_EQ(upright->orientation(), ui::Image::Orientation::up);
  // The photo's source loads it upright at its own size.
  const KivImageSource source{folder, file};
  // The tag is read from the file itself, so the upright size below is known to come from applying
  // it.
  EXPECT_EQ(KivImageSource::exifOrientation(source.fileURL()), 6);
  auto sourced = source.loadUprightImage();
  ASSERT_TRUE(sourced);
  EXPECT_EQ(sourced->pixelWidth(), 48);
  EXPECT_EQ(sourced->pixelHeight(), 64);
  // Writing the decoded picture again keeps its orientation in the file.
  auto again = KivImageCore::writeImageFile(*loaded, folder);
  ASSERT_TRUE(again);
  // Reads the new file's tag too: had the write dropped the orientation, the size would be 64x48.
  EXPECT_EQ(KivImageCore::imagePixelSize(*again, folder), (cg::Size{48, 64}));
  // A thumbnail made from the file is upright.
  auto thumb = KivImageCore::makeThumbnail(folderPath(folder) / file, folder);
  ASSERT_TRUE(thumb);
  // storedPixelSize ignores orientation, so this shows that the pixels themselves were turned.
  EXPECT_EQ(KivImageCore::storedPixelSize(*thumb, folder), (cg::Size{48, 64}));
}

TEST_F(KivImageFilesTest, ReadersReportMissingEmptyAndUndecodableFiles) {
  fnd::FileManager::createDirectory(folderPath("R"));
  // Zero bytes and undecodable bytes fail at different steps of loadImage, each with its own
  // message.
  fnd::writeAtomically(folderPath("R") / "empty.jpeg", std::string_view());
  fnd::writeAtomically(folderPath("R") / "junk.jpeg", std::string_view("not a picture"));
  const std::string base = folderPath("R").string();
  struct Case {
    const char* file;
    std::string line;
  };
  const Case cases[] = {
      {"missing.jpeg", "❌ Fil " + base + "/missing.jpeg finns inte"},
      {"empty.jpeg", "❌ Filen är tom: " + base + "/empty.jpeg"},
      {"junk.jpeg", "❌ Kunde inte skapa UIImage från data: " + base + "/junk.jpeg"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // A new capture for each case, so a line logged by an earlier one can't satisfy the check.
    fnd::LogCapture log;
    EXPECT_EQ(KivImageCore::loadImage(c.file, "R"), nullptr);
    EXPECT_TRUE(log.contains(c.line));
  }
  EXPECT_FALSE(KivImageCore::imagePixelSize("missing.jpeg", "R"));
  fnd::LogCapture log;
  EXPECT_FALSE(KivImageCore::storedPixelSize("missing.jpeg", "R"));
  EXPECT_TRUE(log.contains("File " + base + "/missing.jpeg does not exist."));
}

TEST_F(KivImageFilesTest, DownsamplingToZeroGivesOnePixel) {
  auto [folder, file] = writeOrientedFile(40, 20, 1);
  // The size of 0 is lifted to 1, which shrinks 40x20 until its longer side is a single pixel.
  auto tiny = KivImageCore::downsampledImage(file, folder, 0);
  ASSERT_TRUE(tiny);
  EXPECT_EQ(std::max(tiny->pixelWidth(), tiny->pixelHeight()), 1);
}

TEST_F(KivImageFilesTest, DeletersSkipWhatIsMissingSilently) {
  fnd::LogCapture log;
  KivImageCore::deleteImageFolder("NO-SUCH-FOLDER");
  KivImageCore::deleteStoredFile("nothing.jpeg", "NO-SUCH-FOLDER");
  // Both deleters return before their first message when nothing is there.
  EXPECT_TRUE(log.lines().empty());
  auto name = KivImageCore::writeImageFile(*test::picture(4, 4), "D");
  // Drops the writer's own messages, so the lines found below come from the deleters.
  log.clear();
  KivImageCore::deleteStoredFile(*name, "D");
  EXPECT_TRUE(log.contains("Old image deleted successfully from disk"));
  KivImageCore::deleteImageFolder("D");
  EXPECT_TRUE(log.contains("Image folder deleted successfully from disk"));
  EXPECT_FALSE(fnd::FileManager::fileExists(folderPath("D")));
}

TEST_F(KivImageFilesTest, NamesThatAreNotOnePlainNameAreRefused) {
  // Lies outside Documents. It must outlive the whole loop, which also tries to delete through
  // names that lead upwards.
  fnd::writeAtomically(home_.root() / "outside.jpeg", std::string_view("x"));
  // The parent folder, a path through it, a nested path, an empty name and the folder itself.
  const std::string names[] = {"..", "../outside.jpeg", "a/b", "", "."};
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    // Each name is tried as a file name here and as a folder name in the next line, since the two
    // are checked in separate steps.
    EXPECT_EQ(KivImageCore::loadImage(name, "F"), nullptr);
    EXPECT_EQ(KivImageCore::loadImage("outside.jpeg", name), nullptr);
    EXPECT_FALSE(KivImageCore::writeImageFile(*test::picture(2, 2), name));
    // An empty name or "." joined without a check would mean Documents itself, and deleting it
    // would take every photo along. The last expectation of the test covers this.
    KivImageCore::deleteImageFolder(name);
    KivImageCore::discardImageFolder(name);
  }
  EXPECT_TRUE(fnd::FileManager::fileExists(home_.root() / "outside.jpeg"));
  EXPECT_TRUE(fnd::FileManager::fileExists(KivImageCore::documentsDirectory()));
}

TEST_F(KivImageFilesTest, ImportedPictureGetsAFolderWithOriginalAndUprightThumbnail) {
  // Stored as 60x40 with a quarter turn, so the picture is 40x60 when upright.
  auto files = KivImageCore::makeImageFiles(*test::picture(60, 40, ui::Image::Orientation::right));
  ASSERT_TRUE(files);
  EXPECT_TRUE(std::regex_match(files->folderName, std::regex(kUUID)));
  // A fresh import has no processed picture.
  EXPECT_FALSE(files->processedImageURL);
  // The thumbnail's own pixels are upright, while the original below reaches 40x60 only through
  // its orientation tag, which imagePixelSize applies.
  EXPECT_EQ(KivImageCore::storedPixelSize(files->thumbnailFileName, files->folderName),
            (cg::Size{40, 60}));
  EXPECT_EQ(KivImageCore::imagePixelSize(files->originalImageURL, files->folderName),
            (cg::Size{40, 60}));
  // The original and the thumbnail, with no temporary file left beside them.
  EXPECT_EQ(fnd::FileManager::contentsOfDirectory(folderPath(files->folderName)).size(), 2u);
}

}  // namespace
}  // namespace mirvok
