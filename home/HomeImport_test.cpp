/*
 * Drives the gallery's import from end to end: it writes pictures, damaged files and clips into
 * temporary folders, picks them the way a person would, and checks the grid, the alert, the store
 * and the folders left behind. A test prepares its files, defaults and fake services, then calls
 * show(), picks, and waits; the helpers rely on that order because they use the driver and screen
 * that show() makes. Waiting means turning the main run loop while the driver's clock is moved
 * forward inside the condition. Video services, the shared photo library and the application
 * outlive a test, so they are put back at its end.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/MirvokVideo.h"
#include "Model/StoreEnvironment.h"
#include "Model/testdata/StoreFixture.h"
#include "home/HomeScreens.h"
#include "home/HomeVC.h"
#include "home/ImageImporter.h"
#include "home/ShareInbox.h"
#include "home/testdata/FakeVideoServices.h"
#include "platform/av/TestClips.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/TestImages.h"
#include "platform/graphics/TestTiff.h"
#include "platform/photos/LibraryState.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/DesktopDialogs.h"
#include "platform/uikit/Driver.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;

// Encodes a gradient into a file holding one picture and returns the path, so a call can stand
// inside a list of files. The checks are EXPECT and not ASSERT because googletest's fatal
// assertions need a function that returns void.
fs::path writePicture(const fs::path& file, const char* type, size_t w, size_t h,
                      const cg::PropertyDictionary& properties = {}) {
  auto destination = cg::ImageDestination::createWithURL(file.string(), type, 1);
  EXPECT_TRUE(destination);
  destination->addImage(cg::test::gradient(w, h), properties);
  EXPECT_TRUE(destination->finalize());
  return file;
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and the
// next line can read it. Binary mode keeps the bytes exactly as given.
void writeBytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// The checksum PNG puts at the end of each chunk: CRC-32 with the reflected polynomial, started at
// all ones and complemented at the end.
uint32_t crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in only for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A PNG whose header claims w × h pixels; its pixel data is that of a 2 × 2 picture.
fs::path writeOversizedPNG(const fs::path& file, uint32_t w, uint32_t h) {
  // Starting from a valid small picture keeps the signature and the other chunks real; only the
  // claimed size is false.
  writePicture(file, "public.png", 2, 2);
  auto bytes = fnd::readData(file);
  // The IHDR chunk follows the 8-byte signature: length, type, width, height, …, CRC.
  auto put = [&](size_t at, uint32_t v) {
    // PNG numbers are big-endian: 20000 is 0x4E20 and is written as 00 00 4E 20.
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
  };
  // Width sits at 8 (signature) + 4 (length) + 4 (type) = 16, and height 4 bytes later at 20.
  put(16, w);
  put(20, h);
  // The CRC covers the chunk's type and its 13 data bytes, 17 in all from offset 12, and is stored
  // right behind them at 29. It has to be computed after both puts; with a stale checksum a
  // decoder could reject the header as damaged and the size limit would not be what is tested.
  put(29, crc32(&bytes[12], 17));
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              std::streamsize(bytes.size()));
  return file;
}

// A baseline JPEG whose frame header claims w × h pixels; its scan is that of a 16 × 16 picture.
fs::path writeOversizedJPEG(const fs::path& file, uint16_t w, uint16_t h) {
  writePicture(file, "public.jpeg", 16, 16);
  auto bytes = fnd::readData(file);
  // The start-of-frame segment: marker, length, precision, height, width.
  for (size_t i = 0; i + 8 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
      // Height comes before width, each as two big-endian bytes: 30000 is 0x7530, so 75 then 30.
      // JPEG segments carry no checksum, so nothing else has to be adjusted.
      bytes[i + 5] = uint8_t(h >> 8);
      bytes[i + 6] = uint8_t(h);
      bytes[i + 7] = uint8_t(w >> 8);
      bytes[i + 8] = uint8_t(w);
      // Only the first frame header is patched; the same two bytes further on are left alone.
      break;
    }
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              std::streamsize(bytes.size()));
  return file;
}

// Holds one gallery screen over a test store. inbox_ is the folder the picked files come from;
// home_ and driver_ stay null until show(), so a test can set everything up before the screen
// first appears.
class HomeImportTest : public test::StoreFixture {
 protected:
  // The base fixture is set up first and torn down last, so the screen's own preparation and
  // clean-up both happen while the store environment is there.
  void SetUp() override {
    test::StoreFixture::SetUp();
    test::loadBundleOnce();
    ui::Application::shared().reset();
    registerHomeScreens();
    fnd::UserDefaults::standard()->set("migrateImagesToDisk", true);
    inbox_ = fnd::Container::tmp() / "picked";
    fs::create_directories(inbox_);
  }
  // The driver goes before the screen it was built on. Import items may still be running after the
  // screen is released, so their work is awaited before the base class takes the store away;
  // otherwise a late item could write into the next test's store.
  void TearDown() override {
    driver_.reset();
    home_.reset();
    HomeVC::waitForBackgroundWork();
    ui::Application::shared().reset();
    ph::PhotoLibrary::resetSharedForTesting();
    test::StoreFixture::TearDown();
  }
  // The cast is unchecked, so the storyboard name must stay registered to a HomeVC. Running until
  // idle lets the work that appearing starts settle before the test looks at the screen.
  void show() {
    home_ = std::static_pointer_cast<HomeVC>(ui::Storyboard::instantiate("Main", "HomeVC"));
    driver_ = std::make_unique<ui::Driver>(home_);
    driver_->runUntilIdle();
  }
  // Runs the import to its end, letting time pass so each record gets its own date.
  void waitForImport() {
    // The driver's clock moves on in the condition itself, 0.05 seconds a turn, because the import
    // needs both the run loop and passing time. A failed ASSERT leaves only this helper, not the
    // test that called it.
    ASSERT_TRUE(fnd::RunLoop::main().runUntil(
        [&] {
          driver_->advance(0.05);
          return !home_->isImporting;
        },
        fnd::test::kWaitBound));
    // The flag can drop before everything queued at the end of the run has been carried out, so
    // what remains is run too before a test reads the grid or the alert.
    driver_->runUntilIdle();
  }
  // Picks `files` through the add sheet and the Files dialog.
  void pickFromFiles(const std::vector<fs::path>& files) {
    // Set before the tap, so the default is in place when the sheet that must offer "From Files"
    // is built.
    fnd::UserDefaults::standard()->set("allowImportFromFiles", true);
    driver_->tap("home.cta");
    ASSERT_TRUE(driver_->chooseAlertAction("From Files"));
    // Gives the sheet time to close and the dialog time to come up; only then is the top
    // controller the document picker.
    driver_->advance(0.5);
    auto picker = std::dynamic_pointer_cast<ui::DocumentPickerViewController>(driver_->topViewController());
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->allowsMultipleSelection);
    std::vector<std::string> paths;
    for (const auto& f : files) paths.push_back(f.string());
    // Hands over the paths as the dialog would. They need not exist: one test below passes a path
    // that was never written.
    picker->finish(paths);
    driver_->advance(0.5);  // the dialog's dismissal
  }
  // Sizes of the stored originals in grid order, read from disk and not from the cells. The photo,
  // its URL and its folder name are dereferenced unchecked, so this is for galleries that hold
  // stored photos only. A size that can't be read becomes an empty one and then matches no
  // expected size.
  std::vector<cg::Size> gallerySizes() {
    std::vector<cg::Size> sizes;
    for (const auto& item : home_->gridItems) {
      const auto& photo = **item.photo();
      sizes.push_back(KivImageCore::storedPixelSize(*photo.originalImageURL(), *photo.folderName())
                          .value_or(cg::Size()));
    }
    return sizes;
  }

  fs::path inbox_;
  std::shared_ptr<HomeVC> home_;
  std::unique_ptr<ui::Driver> driver_;
};

TEST_F(HomeImportTest, FilesImportShowsEveryPictureUprightAndNamesTheBadOnes) {
  // Orientation 6 asks for a quarter turn, so the 40 × 30 pixels must come out as 30 × 40 in the
  // sizes checked below.
  const auto jpeg = writePicture(inbox_ / "turned.jpg", "public.jpeg", 40, 30,
                                 {{cg::kImagePropertyOrientation, 6}});
  const auto png = writePicture(inbox_ / "flat.png", "public.png", 20, 10);
  std::vector<fs::path> files{jpeg, png};
  // Writing HEIC depends on the codecs present, so this picture is optional, and the counts below
  // are taken from files.size() and not written out.
  if (cg::ImageDestination::canWrite("public.heic"))
    files.push_back(writePicture(inbox_ / "phone.heic", "public.heic", 24, 16));
  // DNG builds on the TIFF format, so a TIFF under that extension stands for a camera file.
  const auto dngBytes = cg::test::tiffFile(inbox_, 48, 32, 3, 16, true);
  const fs::path dng = inbox_ / "camera.dng";
  writeBytes(dng, std::string(dngBytes.begin(), dngBytes.end()));
  files.push_back(dng);
  files.push_back(writeOversizedPNG(inbox_ / "huge.png", 20000, 20000));
  files.push_back(writeOversizedJPEG(inbox_ / "huge.jpg", 30000, 30000));
  const fs::path corrupt = inbox_ / "broken.jpg", empty = inbox_ / "empty.png",
                 unsupported = inbox_ / "notes.pdf";
  // The first bytes are those of a JPEG, so the file looks like a picture until it is decoded. The
  // space after E0 also ends the hex escape.
  writeBytes(corrupt, "\xFF\xD8\xFF\xE0 this is not a picture");
  writeBytes(empty, "");
  writeBytes(unsupported, "%PDF-1.4");
  files.insert(files.end(), {corrupt, empty, unsupported});
  show();

  pickFromFiles(files);
  // Checked before waiting: once the dialog has closed the run must already be under way and the
  // loading screen shown.
  EXPECT_TRUE(home_->isImporting);
  EXPECT_FALSE(home_->loadingScreen->isHidden());
  waitForImport();

  // The five refused ones are huge.png, huge.jpg, broken.jpg, empty.png and notes.pdf. With the
  // HEIC picture 9 files leave 4 good ones, without it 8 leave 3.
  const size_t good = files.size() - 5;
  // Fatal on purpose, since the loop below indexes the grid by this count.
  ASSERT_EQ(home_->gridItems.size(), good);
  // Newest first.
  for (size_t i = 1; i < good; ++i)
    EXPECT_GE(home_->gridItems[i - 1].createdAt().timeIntervalSinceReferenceDate(),
              home_->gridItems[i].createdAt().timeIntervalSinceReferenceDate());
  const auto sizes = gallerySizes();
  // The HEIC picture's 24 × 16 is left out because it may not have been written.
  for (const cg::Size expected : {cg::Size(30, 40), cg::Size(20, 10), cg::Size(48, 32)})
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), expected), sizes.end())
        << expected.width << "x" << expected.height;
  // The turned JPEG keeps its orientation in the metadata while its pixels are upright.
  bool sawTurned = false;
  for (const auto& item : home_->gridItems)
    if (auto metadata = (*item.photo())->metadata())
      if (auto it = metadata->find(cg::kImagePropertyOrientation); it != metadata->end())
        sawTurned = sawTurned || it->second.integer() == 6;
  EXPECT_TRUE(sawTurned);

  auto alert = driver_->alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle, "Import incomplete");
  const std::string message = alert->message.value_or("");
  // rfind() with position 0 can match only at the start, so this tests how the message begins. The
  // reasons differ in kind, which is why it says "for the reasons below" instead of naming one.
  EXPECT_EQ(message.rfind("5 of " + std::to_string(files.size()) +
                              " items couldn't be imported for the reasons below.",
                          0),
            0u)
      << message;
  // Pictures past the limit are refused from their headers, with their size and the limit.
  for (const char* name :
       {"broken.jpg", "empty.png", "notes.pdf",
        "huge.png: the picture is too large: 20000 × 20000 pixels (400 megapixels); pictures up "
        "to 120 megapixels can be imported",
        "huge.jpg: the picture is too large: 30000 × 30000 pixels (900 megapixels); pictures up "
        "to 120 megapixels can be imported"})
    EXPECT_NE(message.find(name), std::string::npos) << name << "\n" << message;
  for (const auto& f : files) EXPECT_TRUE(fs::exists(f)) << "the picked file stays: " << f;
  // The import works on copies in the staging folder, and none may remain once the run is over,
  // not even those of refused files.
  EXPECT_TRUE(fs::is_empty(ImageImporter::stagingFolder()));
  EXPECT_EQ(ui::Application::shared().runningBackgroundTasks(), 0u);
  EXPECT_TRUE(home_->loadingScreen->isHidden());
  EXPECT_TRUE(home_->selectedItems.empty());
}

// With video services installed, a picked movie is copied unchanged into the videos folder and
// recorded as a document of its own.
TEST_F(HomeImportTest, APickedVideoFileBecomesAVideoDocument) {
  auto videos = std::make_shared<test::FakeVideos>();
  videos->importsFiles = true;
  HomeVideoServices::install(videos);
  ASSERT_TRUE(av::test::lavfiClip((inbox_ / "clip.mov").string(), 0.5, "64x48"));
  show();
  pickFromFiles({inbox_ / "clip.mov"});
  waitForImport();
  // Uninstalled before the ASSERTs below, any of which can leave the test early; the slot is
  // shared by the whole process and the next test would find the fake in it.
  HomeVideoServices::install(nullptr);
  cd::FetchRequest request("MirvokVideo");
  const auto stored = StoreEnvironment::viewContext()->fetch<MirvokVideo>(request);
  ASSERT_EQ(stored.size(), 1u);
  const auto& video = *stored.front();
  EXPECT_EQ(video.sourceType(), 1);
  EXPECT_EQ(video.originalFileName(), "original.mov");
  // The clip was made to last 0.5 seconds, so the 3 expected here is not its own length; the fake
  // services, whose "media info" call is checked below, stand between the clip and the record.
  EXPECT_EQ(video.videoDurationSeconds(), 3);
  ASSERT_TRUE(video.folderName());
  const fs::path copy = videos->videosDirectoryURL() / *video.folderName() / "original.mov";
  // Compared byte for byte: the stored original must not be encoded again.
  EXPECT_EQ(fnd::readData(copy), fnd::readData(inbox_ / "clip.mov"));
  EXPECT_TRUE(fs::exists(inbox_ / "clip.mov"));  // the picked file stays
  EXPECT_NE(std::find(videos->calls.begin(), videos->calls.end(), "media info"), videos->calls.end());
  EXPECT_FALSE(driver_->alert());
}

// A run of exactly one photo selects it, and the button changes to match. The mixed run above,
// which brings in several, must leave the selection empty.
TEST_F(HomeImportTest, OneImportedPhotoIsSelected) {
  show();
  pickFromFiles({writePicture(inbox_ / "one.png", "public.png", 8, 6)});
  waitForImport();
  ASSERT_EQ(home_->gridItems.size(), 1u);
  EXPECT_TRUE(home_->isSelected(0));
  EXPECT_EQ(home_->ctaButton->title(ui::controlState::normal), "EDIT PHOTO");
  EXPECT_FALSE(driver_->alert());
}

// missing.jpg is never written. With a single item and no more exact kind of failure, the message
// opens with the general sentence, and no record may remain in the store.
TEST_F(HomeImportTest, NothingImportedLeavesTheGalleryAsItWas) {
  show();
  pickFromFiles({inbox_ / "missing.jpg"});
  waitForImport();
  EXPECT_TRUE(home_->gridItems.empty());
  auto alert = driver_->alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message.value_or("").rfind("The item couldn't be imported.", 0), 0u);
  EXPECT_EQ(KivImageCore::imageCount(), 0);
}

// Eight files are more than the four that may be started before the cancel, so a run that carried
// on would show in the count.
TEST_F(HomeImportTest, CancellingStopsTheRunAndShowsNoReport) {
  std::vector<fs::path> files;
  for (int i = 0; i < 8; ++i)
    files.push_back(writePicture(inbox_ / ("p" + std::to_string(i) + ".png"), "public.png", 8, 6));
  show();
  pickFromFiles(files);
  driver_->tap("home.loadingCancel");
  EXPECT_FALSE(home_->isImporting);
  EXPECT_TRUE(home_->loadingScreen->isHidden());
  EXPECT_EQ(ui::Application::shared().runningBackgroundTasks(), 0u);
  // Items already started still finish; nothing more starts and no alert comes.
  fnd::RunLoop::main().runUntil([&] { return KivImageCore::imageCount() >= 4; },
                                fnd::test::kWaitBound);
  // 20 steps of 0.05 make one more second, in which an item started too late or a late alert would
  // show itself.
  for (int i = 0; i < 20; ++i) driver_->advance(0.05);
  // An upper bound: a fifth record would mean the run went on after it was cancelled.
  EXPECT_LE(KivImageCore::imageCount(), 4);
  EXPECT_FALSE(driver_->alert());
}

TEST_F(HomeImportTest, AGalleryGoneMidImportEndsItsBackgroundTask) {
  std::vector<fs::path> files;
  for (int i = 0; i < 8; ++i)
    files.push_back(writePicture(inbox_ / ("p" + std::to_string(i) + ".png"), "public.png", 8, 6));
  show();
  pickFromFiles(files);
  ASSERT_TRUE(home_->isImporting);
  EXPECT_EQ(ui::Application::shared().runningBackgroundTasks(), 1u);
  // A weak pointer watches the screen without keeping it alive, so the test can see when the last
  // owner lets go.
  std::weak_ptr<HomeVC> gone = home_;
  // Both of the test's own holds are dropped, the driver built on the screen as well as home_.
  // Whatever the running import still holds must then be released too, or the wait below runs out.
  driver_.reset();
  home_.reset();
  fnd::RunLoop::main().runUntil([&] { return gone.expired(); }, fnd::test::kWaitBound);
  ASSERT_TRUE(gone.expired());
  EXPECT_EQ(ui::Application::shared().runningBackgroundTasks(), 0u);
  // The items already started still finish; the test ends after them.
  fnd::RunLoop::main().runUntil([&] { return KivImageCore::imageCount() >= 4; },
                                fnd::test::kWaitBound);
  // First the work off the main thread ends, then whatever it posted to the main loop runs, so
  // neither reaches into the next test.
  HomeVC::waitForBackgroundWork();
  fnd::RunLoop::main().runUntilIdle();
}

// The same import through the photo library picker, with a temporary folder of pictures standing
// as the library.
TEST_F(HomeImportTest, PickedPhotosFromTheLibraryFolder) {
  const fs::path pictures = fnd::Container::tmp() / "Pictures";
  fs::create_directories(pictures);
  setenv("MIRVOK_PHOTOS", (fnd::Container::tmp() / "Library").c_str(), 1);
  fnd::UserDefaults::standard()->set("photosImportFolder", pictures.string());
  writePicture(pictures / "a.jpg", "public.jpeg", 12, 8);
  writePicture(pictures / "b.jpg", "public.jpeg", 10, 8);
  // The reset follows the environment variable and the default, so the shared library made next
  // starts with both in place.
  ph::PhotoLibrary::resetSharedForTesting();
  show();
  driver_->tap("home.cta");
  driver_->runUntilIdle();
  auto picker = std::dynamic_pointer_cast<ph::PickerViewController>(driver_->topViewController());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->configuration().selectionLimit, 100);
  // The picker's cells answer to their asset's identifier, so each picture is tapped by it without
  // knowing the layout.
  for (const auto& record : ph::PhotoLibrary::shared()->state().allAssets())
    driver_->tap(record.localIdentifier);
  driver_->tap("pickerAddButton");
  // waitForImport() is also satisfied when no import has begun, so the picker first gets half a
  // second to close and hand over its choice.
  driver_->advance(0.5);
  waitForImport();
  EXPECT_EQ(home_->gridItems.size(), 2u);
  EXPECT_EQ(home_->counterLabel->text(), "2 ITEMS");
  EXPECT_FALSE(driver_->alert());
}

// A picture over the limit, picked from the library, is refused while the picker still closes:
// the refusal reaches the person once it has.
TEST_F(HomeImportTest, APictureOverTheLimitFromTheLibraryIsRefusedAloud) {
  const fs::path pictures = fnd::Container::tmp() / "Pictures";
  fs::create_directories(pictures);
  setenv("MIRVOK_PHOTOS", (fnd::Container::tmp() / "Library").c_str(), 1);
  fnd::UserDefaults::standard()->set("photosImportFolder", pictures.string());
  // 13000 × 10000 is 130 megapixels, a little over the limit of 120.
  writeOversizedPNG(pictures / "big.png", 13000, 10000);
  ph::PhotoLibrary::resetSharedForTesting();
  show();
  driver_->tap("home.cta");
  driver_->runUntilIdle();
  for (const auto& record : ph::PhotoLibrary::shared()->state().allAssets())
    driver_->tap(record.localIdentifier);
  driver_->tap("pickerAddButton");
  waitForImport();
  // The refusal can be ready before the picker has gone, so the alert gets another second to
  // appear.
  driver_->advance(1);
  EXPECT_TRUE(home_->gridItems.empty());
  const auto alert = driver_->alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle, "Import incomplete");
  EXPECT_NE(alert->message.value_or("").find("big.png: the picture is too large: 13000 × 10000 "
                                             "pixels (130 megapixels)"),
            std::string::npos)
      << alert->message.value_or("");
}

// Covers what the share container may hold: pictures are imported and removed, a video waits, and
// a file of another kind is left alone.
TEST_F(HomeImportTest, ShareExtensionFilesAreImportedAndRemoved) {
  const fs::path group = fnd::Container::appGroup();
  // The upper-case extension must be recognized as well as the lower-case one.
  writePicture(group / "shot.PNG", "public.png", 8, 6);
  writePicture(group / "b.jpg", "public.jpeg", 8, 6);
  writeBytes(group / "shared_video_1", "not yet");
  writeBytes(group / "notes.txt", "keep me");
  show();  // appearing takes what is waiting
  // Waits for the file's removal as well as the count, since both records can exist while a file
  // is still to be deleted.
  ASSERT_TRUE(fnd::RunLoop::main().runUntil(
      [&] {
        driver_->advance(0.05);
        return KivImageCore::imageCount() == 2 && !fs::exists(group / "b.jpg");
      },
      fnd::test::kWaitBound));
  driver_->runUntilIdle();
  EXPECT_FALSE(fs::exists(group / "shot.PNG"));
  EXPECT_TRUE(fs::exists(group / "notes.txt"));
  // No video documents yet: the shared video waits in the container.
  EXPECT_TRUE(fs::exists(group / "shared_video_1"));
  EXPECT_EQ(home_->gridItems.size(), 2u);

  // The flag starts a further run on the next tick.
  writePicture(group / "c.png", "public.png", 8, 6);
  auto suite = fnd::UserDefaults::suite(ShareInbox::kSuiteName);
  ASSERT_TRUE(suite);
  // Set after c.png is written, so the run it starts finds the picture waiting.
  suite->set(ShareInbox::kFlag, true);
  ASSERT_TRUE(fnd::RunLoop::main().runUntil(
      [&] {
        driver_->advance(0.1);
        return KivImageCore::imageCount() == 3;
      },
      fnd::test::kWaitBound));
  // The run must clear the flag it answered, so that a later share can raise it again.
  EXPECT_FALSE(suite->boolean(ShareInbox::kFlag));
  EXPECT_FALSE(fs::exists(group / "c.png"));
}

// A JPEG cut short is refused as damaged, not sent to look at storage and the network.
TEST_F(HomeImportTest, AJpegCutShortIsSaidToBeDamaged) {
  const auto whole = writePicture(inbox_ / "whole.jpg", "public.jpeg", 64, 48);
  const auto cut = inbox_ / "cut.jpg";
  {
    const std::string bytes = fnd::readString(whole);
    // The first third keeps the JPEG's opening bytes and loses its end, so the type is recognized
    // but the picture can't be decoded whole.
    writeBytes(cut, bytes.substr(0, bytes.size() / 3));
  }
  show();
  pickFromFiles({cut});
  waitForImport();
  EXPECT_TRUE(home_->gridItems.empty());
  auto alert = driver_->alert();
  ASSERT_TRUE(alert);
  const std::string message = alert->message.value_or("");
  // One failed item out of one gives the whole sentence for its kind, in the singular; the file's
  // name and reason follow further down.
  EXPECT_EQ(message.rfind("The file is damaged and couldn't be imported.", 0), 0u) << message;
  EXPECT_NE(message.find(std::string("cut.jpg: ") + ImageImporter::kDamagedReason), std::string::npos)
      << message;
}

// Each file the import refuses gets the alert's words for what is wrong with it, in the singular;
// a movie file with sound and no pictures is no video, and leaves nothing behind.
TEST_F(HomeImportTest, EachRefusedFileIsSaidWhatIsWrongWithIt) {
  auto videos = std::make_shared<test::FakeVideos>();
  videos->importsFiles = true;
  // Installed so that sound.mp4 is turned down for having no pictures and not for want of video
  // services.
  HomeVideoServices::install(videos);
  const auto whole = writePicture(inbox_ / "whole.jpg", "public.jpeg", 64, 48);
  const std::string wholeBytes = fnd::readString(whole);
  writeBytes(inbox_ / "cut.jpg", wholeBytes.substr(0, wholeBytes.size() / 3));
  // One repeated byte under a .jpg name: the extension alone must not make it a photo or a damaged
  // one.
  writeBytes(inbox_ / "noise.jpg", std::string(4096, '\x5a'));
  writeBytes(inbox_ / "paper.pdf", "%PDF-1.4\n1 0 obj << >> endobj\n%%EOF\n");
  writeBytes(inbox_ / "empty.png", "");
  writeOversizedPNG(inbox_ / "huge.png", 20000, 20000);
  // Makes two seconds of a sine tone as the only stream of an MP4 file.
  ASSERT_TRUE(
      av::test::ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 "
                       "-c:a aac \"" +
                       (inbox_ / "sound.mp4").string() + "\""));
  // Each file with the first line its alert must show. They are picked one at a time, so every
  // message is the one for a single item.
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"cut.jpg", "The file is damaged and couldn't be imported."},
      {"noise.jpg", "The file isn't a photo or a video and couldn't be imported."},
      {"paper.pdf", "The file isn't a photo or a video and couldn't be imported."},
      {"sound.mp4", "The file isn't a photo or a video and couldn't be imported."},
      {"empty.png", "The file is empty and couldn't be imported."},
      {"huge.png", "The picture is too large to be imported."},
  };
  show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    pickFromFiles({inbox_ / c.file});
    // Both halves are needed: the run can end before its alert is up, and the lines below
    // dereference the alert.
    ASSERT_TRUE(fnd::RunLoop::main().runUntil(
        [&] {
          driver_->advance(0.05);
          return !home_->isImporting && driver_->alert();
        },
        5));
    const std::string message = driver_->alert()->message.value_or("");
    // Compares only the first line; if there is no line break, npos makes substr() take the whole
    // message.
    EXPECT_EQ(message.substr(0, message.find('\n')), c.message) << message;
    EXPECT_NE(message.find(std::string(c.file) + ": "), std::string::npos) << message;
    // The alert has to be dismissed and given time to close, or the next round's tap would not
    // reach the add button and would find the old message.
    ASSERT_TRUE(driver_->chooseAlertAction("OK"));
    driver_->advance(0.5);
  }
  HomeVideoServices::install(nullptr);
  EXPECT_TRUE(home_->gridItems.empty());
  EXPECT_TRUE(
      StoreEnvironment::viewContext()->fetch<MirvokVideo>(cd::FetchRequest("MirvokVideo")).empty());
  // With an error code is_empty() returns false for a folder that doesn't exist instead of
  // throwing, and the second test then accepts that the folder was never made.
  std::error_code ec;
  EXPECT_TRUE(fs::is_empty(videos->videosDirectoryURL(), ec) ||
              !fs::exists(videos->videosDirectoryURL()));
}

// The grid keeps to the window's width: after an import into an empty gallery and a narrower
// window, its cells lie within it (the first reaching 1 point past the left edge, as laid out)
// and the vertical wheel does not push them sideways.
TEST_F(HomeImportTest, TheGridFollowsANarrowerWindowAfterAnImport) {
  show();
  pickFromFiles({writePicture(inbox_ / "a.png", "public.png", 8, 6)});
  waitForImport();
  const auto& grid = home_->gridCollectionView;
  // The widths are tried in turn on one screen, so the second starts from the layout and scroll
  // position the first left.
  for (const double width : {360.0, 300.0}) {
    SCOPED_TRACE(width);
    driver_->window().setFrame(cg::Rect(0, 0, width, 800));
    driver_->runUntilIdle();
    driver_->wheel("home.grid", {0, -3});
    driver_->runUntilIdle();
    EXPECT_EQ(grid->contentSize().width, grid->bounds().width());
    EXPECT_EQ(grid->contentOffset().x, 0);
    const auto cells = grid->visibleCells();
    ASSERT_EQ(cells.size(), 1u);
    // Converting to a null view gives window coordinates, so this is where the cell is really
    // seen, with any sideways scroll included.
    const cg::Rect shown = cells[0]->convert(cells[0]->bounds(), nullptr);
    EXPECT_EQ(shown.minX(), -1);
    // The right edge must lie before 180 at a width of 360 and before 150 at 300, so a lone cell
    // may not stretch over the row.
    EXPECT_LT(shown.maxX(), width / 2);
  }
}

}  // namespace
}  // namespace mirvok
