/*
 * Tests saving, pasting and sharing through KivEditor against a store that can be reopened and
 * pictures kept as files. Saves and shares finish asynchronously, so the tests drive the main
 * queue until a recorded completion arrives. They then check the record, the stored files, the
 * log, the analytics events or the pasteboard. A manual clock replaces real time, so pasteboard
 * expiry can be reached without waiting.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Model/HSL.h"
#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/PresetsLight.h"
#include "Model/TextLayer.h"
#include "Model/testdata/EditFieldNames.h"
#include "Model/testdata/StoreFixture.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/graphics/ImageSource.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Pasteboard.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"
#include "render/photo/testdata/AdjustmentNames.h"

namespace mirvok {
namespace {

// Both callbacks feed one vector, so a test can check the order between them as well as the names.
class RecordingAnalytics : public KivEditorAnalytics {
 public:
  void logEditEvent(const std::string& name, const KivEditor&) override { events.push_back(name); }
  void logFirstSave() override { events.push_back("firstSave"); }
  std::vector<std::string> events;
};

class KivEditorSave : public test::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // Analytics is process-wide, so each test installs its own recorder and TearDown removes it;
    // otherwise a later test's events could land in a stale one.
    KivEditor::setAnalytics(analytics_);
  }
  void TearDown() override {
    KivEditor::setAnalytics(nullptr);
    StoreFixture::TearDown();
  }

  // Imports a picture as the gallery does; the newest record.
  std::shared_ptr<KivImage> importPhoto(const ui::Image& picture) {
    auto files = KivImageCore::makeImageFiles(picture);
    EXPECT_TRUE(files);
    EXPECT_TRUE(KivImageCore::saveImportedImage(*files, std::nullopt));
    // Moves time on by a second, so the next import happens later than this one.
    clock_->advance(1);
    return KivImageCore::fetchImages(0, 1).at(0);
  }
  static std::shared_ptr<const ui::Image> realPhoto() {
    auto photo = ui::Image::fromFile(std::string(MIRVOK_TESTDATA) + "/chelsea.png");
    EXPECT_TRUE(photo);
    return photo;
  }
  // Runs the main queue until the completion of a save has run; whether it saved.
  static bool waitForSave(const std::shared_ptr<std::optional<bool>>& result) {
    // A wait that runs out fails this expectation and then yields false, so the empty optional is
    // not read.
    EXPECT_TRUE(
        fnd::RunLoop::main().runUntil([&] { return result->has_value(); }, fnd::test::kWaitBound));
    return result->value_or(false);
  }
  // The callback shares ownership of the result, because after a wait that ran out the completion
  // may come when the test's own variables are gone.
  static std::function<void(bool)> recordInto(const std::shared_ptr<std::optional<bool>>& r) {
    return [r](bool saved) { *r = saved; };
  }
  // Reads the picture back from the record's folder, so a test sees the file and not an image
  // still in memory. The record must have a folder name. The result is null when no image source
  // can be made from the file.
  static cg::ImageRef storedPicture(const KivImage& row, const std::string& fileName) {
    auto source = cg::ImageSource::createWithURL(
        (KivImageCore::documentsDirectory() / *row.folderName() / fileName).string());
    return source ? source->createImage(0) : nullptr;
  }

  // Declared before scopedClock_, which is built from it: members are initialised in declaration
  // order.
  std::shared_ptr<fnd::ManualClock> clock_ = fnd::ManualClock::make();
  fnd::ScopedClock scopedClock_{clock_};
  std::shared_ptr<RecordingAnalytics> analytics_ = std::make_shared<RecordingAnalytics>();
};

// The presets are loaded once and shared by the tests; at(0) throws if the list is empty.
const LightweightPreset& builtInPreset() {
  static const auto presets = PresetsLight::filmPresets();
  return presets.at(0);
}

// Takes one photo through the whole path: import, preset and captions, preview and full render,
// two saves, then a reopened store. Reading back after openStore shows that the values come from
// the store's file and not from objects in memory.
TEST_F(KivEditorSave, ImportEditRenderSaveAndReopen) {
  auto row = importPhoto(*realPhoto());
  row->setHsl(nullptr);  // an old record without one
  auto editor = KivEditor::make(row, false, false, {200, 200});
  ASSERT_TRUE(editor->previewImage);
  EXPECT_EQ(editor->originalImageSize, (cg::Size{451, 300}));

  const PresetParams& preset = builtInPreset().params;
  ASSERT_NE(preset.selectedFilter, "NO FILTER");
  editor->apply(preset);
  TextLayerModel caption;
  caption.text = "CHELSEA";
  // The layers are listed top first, so finding cat (0) before CHELSEA (2) after reopening shows
  // that they were sorted on the way.
  caption.zIndex = 2;
  TextLayerModel under;
  under.text = "cat";
  under.zIndex = 0;
  editor->textLayers = {caption, under};

  auto preview = editor->renderPreviewImage(true);
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->size(), editor->previewImage->size());
  auto full = editor->renderFullResolutionImage(true);
  ASSERT_TRUE(full);
  // The full render has the photo's own 451 by 300 pixels, whereas the preview was asked for at
  // 200 by 200.
  EXPECT_EQ(full->pixelWidth(), 451);
  EXPECT_EQ(full->pixelHeight(), 300);
  // Different pixels show that the edit was really applied to the picture.
  EXPECT_NE(full->pixels(), realPhoto()->pixels());
  // The editor does not keep the decoded original even after a full render, so hasPicture has to
  // go by originalImageSize here.
  EXPECT_EQ(editor->originalImage, nullptr);

  fnd::LogCapture log;
  auto result = std::make_shared<std::optional<bool>>();
  editor->saveEdit(recordInto(result));
  EXPECT_FALSE(result->has_value());  // queued, not run in the caller
  EXPECT_TRUE(waitForSave(result));
  EXPECT_TRUE(log.contains("Skapar HSL object"));
  // One save gives each event once, with the edit event before the first-save call.
  EXPECT_EQ(analytics_->events, (std::vector<std::string>{"saveToMirvok", "firstSave"}));

  // A second save reuses the HSL row.
  log.clear();
  // A fresh optional is needed: the old one already holds a value, so the wait would end at once.
  result = std::make_shared<std::optional<bool>>();
  editor->saveEdit(recordInto(result));
  EXPECT_TRUE(waitForSave(result));
  EXPECT_FALSE(log.contains("Skapar HSL object"));

  openStore();  // a new launch reads it back from the file
  auto stored = KivImageCore::fetchImages(0, 1).at(0);
  auto reopened = KivEditor::make(stored, false, false, {200, 200});
  EXPECT_EQ(reopened->selectedFilter, preset.selectedFilter);
  EXPECT_FLOAT_EQ(reopened->filterIntensity, preset.filterIntensity);
  EXPECT_FLOAT_EQ(reopened->adjustments->brightness, preset.brightness);
  EXPECT_FLOAT_EQ(reopened->adjustments->grainAmount, preset.grainAmount);
  EXPECT_FLOAT_EQ(reopened->adjustments->hslRedSaturation, preset.hslRedSaturation);
  EXPECT_EQ(reopened->adjustments->textureDustID, preset.textureDustID);
  ASSERT_EQ(reopened->textLayers.size(), 2u);
  EXPECT_EQ(reopened->textLayers[0].text, "cat");
  EXPECT_EQ(reopened->textLayers[1].text, "CHELSEA");
  EXPECT_EQ(stored->textLayers().size(), 2u);  // the first save's rows were deleted
  EXPECT_EQ(stored->textOverlay(), "");

  // The processed picture is on disk beside the untouched original.
  ASSERT_TRUE(stored->thumbnailFileName());
  // The thumbnail name leads to the processed picture, which has the full 451 by 300 pixels.
  auto processed = storedPicture(*stored, *stored->thumbnailFileName());
  ASSERT_TRUE(processed);
  EXPECT_EQ(processed->width(), 451u);
  EXPECT_EQ(processed->height(), 300u);
  auto original = storedPicture(*stored, *stored->originalImageURL());
  ASSERT_TRUE(original);
  EXPECT_EQ(original->width(), 451u);
}

// The app's end waits for a save still rendering or writing on a worker; its completion is
// queued for the main queue by then.
TEST_F(KivEditorSave, TheWaitForSavesInFlightOutlastsTheirWorkers) {
  auto editor = KivEditor::make(importPhoto(*realPhoto()), false, false, {200, 200});
  editor->apply(builtInPreset().params);
  auto result = std::make_shared<std::optional<bool>>();
  editor->saveEdit(recordInto(result));
  // The save enters the group in its first main-queue block. Without this step the wait below
  // would find nothing in flight and return immediately.
  fnd::RunLoop::main().runUntilIdle();  // starts the worker
  KivEditor::waitForSavesInFlight();
  // A limit of 0 leaves no time to wait for a worker, so the completion must be reachable through
  // what is already queued.
  EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return result->has_value(); }, 0));
  EXPECT_EQ(*result, true);
}

// Goes through the adjustments by name table and checks three things in turn: a save writes each
// value, a paste copies it, and integers out of range are stored clamped.
TEST_F(KivEditorSave, SaveWritesEveryAdjustmentAndPasteCopiesThem) {
  auto row = importPhoto(*test::picture(12, 8));
  // Set on the row before the editor is made. The 1.5 must still be there after the save, which
  // does not write straighten.
  row->setStraighten(1.5f);
  auto editor = KivEditor::make(row, false, false, {6, 6});
  editor->apply(test::fullEdit());
  auto result = std::make_shared<std::optional<bool>>();
  editor->saveEdit(recordInto(result));
  ASSERT_TRUE(waitForSave(result));
  const LAdjustments& a = *editor->adjustments;
  const auto hsl = row->hsl();
  ASSERT_TRUE(hsl);
  // HSL values live in a managed object of their own, so the name decides which object is read.
  auto holder = [&](const char* n) -> cd::ManagedObject& {
    if (test::inHSLRow(n)) return *hsl;
    return *row;
  };
  for (const auto& f : test::kAdjustmentFloats) {
    SCOPED_TRACE(f.name);
    if (std::string(f.name) == "straighten") continue;  // a save leaves it to the row
    EXPECT_EQ(holder(f.name).floatValue(test::photoKey(f.name)), a.*f.member);
  }
  for (const auto& f : test::kAdjustmentInts) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(row->integerValue(test::photoKey(f.name)), a.*f.member);
  }
  EXPECT_EQ(row->straighten(), 1.5f);
  EXPECT_EQ(row->filter(), "KD200");
  EXPECT_EQ(row->filterIntensity(), 0.625f);

  // Pasted, every adjustment but straighten is copied.
  auto target = KivEditor::make(importPhoto(*test::picture(12, 8)), false, false, {6, 6});
  // The target's own 3 has to survive the paste.
  target->adjustments->straighten = 3;
  result = std::make_shared<std::optional<bool>>();
  target->copyEdit(*editor, recordInto(result));
  ASSERT_TRUE(waitForSave(result));
  for (const auto& f : test::kAdjustmentFloats) {
    SCOPED_TRACE(f.name);
    const bool own = std::string(f.name) == "straighten";
    EXPECT_EQ(target->adjustments.get()->*f.member, own ? 3.0f : a.*f.member);
  }
  for (const auto& f : test::kAdjustmentInts) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(target->adjustments.get()->*f.member, a.*f.member);
  }

  // Integers beyond the stored range are saved clamped.
  bool high = true;
  // Alternates values above and below the 16-bit range: 2 to the power 40 must be stored as 32767,
  // and -1048576 as -32768. The editor's own values stay unclamped, so their sign tells which
  // limit to expect.
  for (const auto& f : test::kAdjustmentInts) {
    editor->adjustments.get()->*f.member = high ? int64_t(1) << 40 : -(int64_t(1) << 20);
    high = !high;
  }
  result = std::make_shared<std::optional<bool>>();
  editor->saveEdit(recordInto(result));
  ASSERT_TRUE(waitForSave(result));
  for (const auto& f : test::kAdjustmentInts) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(row->integerValue(test::photoKey(f.name)),
              editor->adjustments.get()->*f.member > 0 ? 32767 : -32768);
  }
}

// A mask with 12 by 8 images and inversion on. The overlay can be swapped, which lets a test
// supply one that cannot be written while the mask image itself still can.
class PaintedMask final : public DrawingViewMask {
 public:
  explicit PaintedMask(std::shared_ptr<const ui::Image> overlay = test::picture(12, 8))
      : overlay_(std::move(overlay)) {}
  std::shared_ptr<const ui::Image> maskImage() const override { return test::picture(12, 8); }
  std::shared_ptr<const ui::Image> visibleMaskImage() const override { return overlay_; }
  bool inverted() const override { return true; }

 private:
  std::shared_ptr<const ui::Image> overlay_;
};

// The first half saves a mask and reopens it; the second makes a save fail and checks that the
// record and its earlier overlay file are kept.
TEST_F(KivEditorSave, SaveWritesBothMaskFilesAndReopeningShowsThemAgain) {
  auto row = importPhoto(*test::picture(12, 8));
  auto editor = KivEditor::make(row, false, false, {6, 6});
  editor->adjustments->drawingView = std::make_shared<PaintedMask>();
  auto result = std::make_shared<std::optional<bool>>();
  editor->saveEdit(recordInto(result));
  ASSERT_TRUE(waitForSave(result));
  EXPECT_TRUE(row->maskInvert());
  ASSERT_TRUE(row->maskImageURL());
  ASSERT_TRUE(row->visMaskImageURL());
  EXPECT_TRUE(storedPicture(*row, *row->maskImageURL()));
  EXPECT_TRUE(row->visMaskImageURL()->starts_with("MIRVOK-MASK-VISIBLE-"));
  auto overlay = storedPicture(*row, *row->visMaskImageURL());
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->width(), 12u);

  // Reopened, both wait for the mask view.
  fnd::LogCapture log;
  openStore();
  auto stored = KivImageCore::fetchImages(0, 1).at(0);
  auto reopened = KivEditor::make(stored, false, false, {6, 6});
  // The reopened editor has no mask view yet, so the loaded images and the inversion flag are held
  // in the temp fields.
  ASSERT_TRUE(reopened->tempMaskImage);
  ASSERT_TRUE(reopened->tempVisMaskImage);
  EXPECT_EQ(reopened->tempVisMaskImage->pixels(), test::picture(12, 8)->pixels());
  EXPECT_TRUE(reopened->tempMaskInvert);
  EXPECT_TRUE(log.contains("maskImg loaded from coredata"));

  // An overlay that cannot be written fails the save and leaves the record as it was.
  const auto mask = stored->maskImageURL(), visible = stored->visMaskImageURL();
  const auto look = stored->filter();
  reopened->adjustments->drawingView =
      std::make_shared<PaintedMask>(ui::Image::systemNamed("xmark"));
  // A save writes the look to the record before it makes the files, so finding the old filter
  // afterwards shows that the failure undid that change.
  reopened->selectedFilter = "FLM01";
  result = std::make_shared<std::optional<bool>>();
  reopened->saveEdit(recordInto(result));
  EXPECT_FALSE(waitForSave(result));
  EXPECT_EQ(stored->maskImageURL(), mask);
  EXPECT_EQ(stored->visMaskImageURL(), visible);
  EXPECT_EQ(stored->filter(), look);
  // The earlier overlay must still be on disk, because the record goes on naming it.
  EXPECT_TRUE(storedPicture(*stored, *visible));
}

TEST_F(KivEditorSave, SaveOfAReleasedEditorWritesNothingAndStillCompletes) {
  auto row = importPhoto(*test::picture(12, 8));
  auto editor = KivEditor::make(row, false, false, {6, 6});
  const auto before = row->filter();
  editor->selectedFilter = "FLM01";
  auto result = std::make_shared<std::optional<bool>>();
  editor->saveEdit(recordInto(result));
  // Released before the main queue has run, so the weak pointer in the queued block is already
  // expired. The block then completes with false before it reaches the record or the analytics.
  editor.reset();
  EXPECT_FALSE(waitForSave(result));
  EXPECT_EQ(row->filter(), before);
  EXPECT_TRUE(analytics_->events.empty());
}

// A photo without a readable picture (its data left in the record, or its file gone) is not
// saved: the record keeps its edit and names no new file.
TEST_F(KivEditorSave, APhotoWithoutAPictureIsNotSaved) {
  // The two rows lack a picture in different ways: legacy holds bytes that are not an image, while
  // the file named by gone is deleted after its import.
  auto legacy = KivImage::make(context());
  legacy->setOriginalImage(fnd::dataFromString("not a picture"));
  auto gone = importPhoto(*test::picture(12, 8));
  std::filesystem::remove(KivImageCore::documentsDirectory() / *gone->folderName() /
                          *gone->originalImageURL());
  context()->save();
  for (const auto& row : {legacy, gone}) {
    // Noted for each row before the save, so the comparison works whatever names the row started
    // with.
    const auto thumbnail = row->thumbnailFileName();
    const auto processed = row->processedImageURL();
    auto editor = KivEditor::make(row, false, false, {6, 6});
    EXPECT_FALSE(editor->hasPicture());
    // A changed look makes a write to the record visible: the row's filter must not become FLM01.
    editor->selectedFilter = "FLM01";
    auto result = std::make_shared<std::optional<bool>>();
    editor->saveEdit(recordInto(result));
    EXPECT_FALSE(waitForSave(result));
    EXPECT_NE(row->filter(), "FLM01");
    EXPECT_EQ(row->thumbnailFileName(), thumbnail);
    EXPECT_EQ(row->processedImageURL(), processed);
  }
  EXPECT_TRUE(analytics_->events.empty());
}

// Pastes from a stored record, from an open editor and from a record without a look, which covers
// both copyEdit overloads.
TEST_F(KivEditorSave, CopyAndPasteAnEditBetweenTwoPhotos) {
  auto first = importPhoto(*realPhoto());
  auto second = importPhoto(*test::picture(40, 30));
  auto source = KivEditor::make(first, false, false, {100, 100});
  source->apply(builtInPreset().params);
  // The source's straighten of 4 must not travel with the edit; the second photo has to keep its
  // own 1.5.
  source->adjustments->straighten = 4;
  auto done = std::make_shared<std::optional<bool>>();
  source->saveEdit(recordInto(done));
  ASSERT_TRUE(waitForSave(done));

  // From a stored photo: the target is saved, then reset.
  second->setStraighten(1.5f);
  auto target = KivEditor::make(second, false, false, {20, 20});
  done = std::make_shared<std::optional<bool>>();
  target->copyEdit(*first, recordInto(done));
  ASSERT_TRUE(waitForSave(done));
  EXPECT_EQ(second->filter(), builtInPreset().params.selectedFilter);
  EXPECT_FLOAT_EQ(second->brightness(), builtInPreset().params.brightness);
  EXPECT_FLOAT_EQ(second->straighten(), 1.5f);
  EXPECT_EQ(target->previewImage, nullptr);  // reset after the save
  // The reset drops the preview, but the editor still reports the pasted look.
  EXPECT_EQ(target->selectedFilter, builtInPreset().params.selectedFilter);
  auto pasted = storedPicture(*second, *second->thumbnailFileName());
  ASSERT_TRUE(pasted);
  EXPECT_EQ(pasted->width(), 40u);  // the copied edit rendered on this photo

  // From an open editor: no reset follows.
  auto third = importPhoto(*test::picture(20, 10));
  auto other = KivEditor::make(third, false, false, {10, 10});
  done = std::make_shared<std::optional<bool>>();
  other->copyEdit(*source, recordInto(done));
  ASSERT_TRUE(waitForSave(done));
  EXPECT_EQ(third->filter(), builtInPreset().params.selectedFilter);
  // The preview is still there, unlike after the paste from a record.
  EXPECT_TRUE(other->previewImage);

  // A stored photo without a look copies "NO FILTER".
  auto plain = importPhoto(*test::picture(8, 8));
  // Opened on the third photo, whose record holds the preset's look from the paste above, so the
  // change to NO FILTER has to come from this copy.
  auto fourth = KivEditor::make(third, false, false, {10, 10});
  done = std::make_shared<std::optional<bool>>();
  fourth->copyEdit(*plain, recordInto(done));
  ASSERT_TRUE(waitForSave(done));
  EXPECT_EQ(third->filter(), "NO FILTER");
}

// Covers a share that makes no PNG, a share that succeeds, and the expiry of what the second one
// left on the pasteboard.
TEST_F(KivEditorSave, StoriesShareOnThePasteboardWithExpiry) {
  KivEditor::setApplicationIdentifier("424242");
  auto editor = KivEditor::make(importPhoto(*test::picture(24, 16)), false, false, {12, 12});
  editor->selectedFilter = "FLM01";
  auto& application = ui::Application::shared();
  // The application object is shared across the process, so opened addresses are counted from this
  // starting number.
  const size_t openedBefore = application.openedURLs().size();
  // Emptied first, so that leftover items cannot pass for something handed over.
  ui::Pasteboard::general().setItems({});
  // No PNG made: nothing handed over, nothing recorded.
  KivEditor::setStoriesEncoder([](const ui::Image&) { return std::string(); });
  auto handedOver = std::make_shared<std::optional<bool>>();
  editor->shareToInstagramStories(nullptr, recordInto(handedOver));
  EXPECT_FALSE(waitForSave(handedOver));
  // Null restores the built-in encoder for the share that follows.
  KivEditor::setStoriesEncoder(nullptr);
  EXPECT_EQ(application.openedURLs().size(), openedBefore);
  EXPECT_TRUE(analytics_->events.empty());
  EXPECT_TRUE(ui::Pasteboard::general().items().empty());

  handedOver = std::make_shared<std::optional<bool>>();
  editor->shareToInstagramStories(nullptr, recordInto(handedOver));
  EXPECT_TRUE(waitForSave(handedOver));
  ASSERT_EQ(application.openedURLs().size(), openedBefore + 1);
  EXPECT_EQ(application.openedURLs().back(), "instagram-stories://share?source_application=424242");
  // One event in all, so the earlier attempt without a PNG added none.
  EXPECT_EQ(analytics_->events, std::vector<std::string>{"exportToStory"});
  auto items = ui::Pasteboard::general().items();
  ASSERT_EQ(items.size(), 1u);
  ASSERT_EQ(items[0].size(), 1u);
  // The pasteboard holds base64 text, so it is decoded before being read as an image.
  const auto png = fnd::base64Decode(items[0].at(KivEditor::kStoriesBackgroundImageType));
  ASSERT_TRUE(png);
  auto decoded = cg::ImageSource::createWithData(*png);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->type(), "public.png");
  // 24 is the photo's full width. The editor's preview was asked for at 12 by 12, so sharing the
  // preview instead would fail here.
  EXPECT_EQ(decoded->createImage(0)->width(), 24u);

  // Together the two steps pin down the lifetime: 299 seconds after the share the item is still
  // there, and at 300 it is gone.
  clock_->advance(299);
  EXPECT_EQ(ui::Pasteboard::general().items().size(), 1u);
  clock_->advance(1);
  EXPECT_TRUE(ui::Pasteboard::general().items().empty());
}

}  // namespace
}  // namespace mirvok
