/*
 * Drives the shared-edit sheet through a simulated screen over a real preset store, checking what
 * it shows for a link, how it renames and where a save ends up. A test opens the sheet over a
 * presenter double, taps controls by their identifiers, advances the driver's clock, then reads
 * the store, the recorded calls or the button text. The first fixture covers opening the sheet and
 * direct saves; the derived one installs a double for the save-to-collection sheet, whose finish
 * callback the tests fire by hand. Direct-save tests switch the new edits tabs off first, since an
 * unset flag counts as on.
 */
#include "export/SharedEditVC.h"

#include <gtest/gtest.h>

#include "Model/KivPresetCore.h"
#include "Model/MirvokVideoPreset.h"
#include "Model/MirvokVideoPresetCore.h"
#include "Model/testdata/StoreFixture.h"
#include "catalog/EditsThumbnailCache.h"
#include "export/LinkParameters.h"
#include "export/testdata/ExportScreens.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testdata/Waiting.h"
#include "render/photo/KivEditorPresets.h"
#include "render/photo/LAdjustments.h"
#include "ui/testdata/AppearanceWalk.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

using Parameters = SharedEditParameters;

class SharedEditVCTest : public test::StoreFixture {
 protected:
  void SetUp() override {
    test::StoreFixture::SetUp();
    test::loadBundleOnce();
    // The home double stands under the sheet twice over: it presents it, and as parentVC it
    // records the calls a finished save makes on it.
    home_ = test::HomeDouble::make();
    driver_ = std::make_unique<ui::Driver>(home_);
  }
  void TearDown() override {
    // The driver goes first, while the store its screens read from is still up.
    driver_.reset();
    test::StoreFixture::TearDown();
  }

  std::shared_ptr<SharedEditVC> open(const Parameters& parameters) {
    // The cast is unchecked, so the identifier has to be registered with SharedEditVC's own
    // factory; registerScenes below sees to that.
    auto sheet = std::static_pointer_cast<SharedEditVC>(
        ui::Storyboard::instantiate("Main", SharedEditVC::kIdentifier));
    // Parameters and parent must be in place before present, because loading the view already
    // reads them for the name, the preview and the saved state.
    sheet->parameters = parameters;
    sheet->parentVC = home_;
    home_->present(sheet, false);
    driver_->runUntilIdle();
    return sheet;
  }

  std::string buttonTitle() {
    return std::static_pointer_cast<ui::Button>(driver_->require("sharedEditSave"))
        ->title(ui::controlState::normal)
        .value_or("");
  }
  std::string statusText() {
    return std::static_pointer_cast<ui::Label>(driver_->require("sharedEditStatus"))->text();
  }
  std::string cardName() {
    return std::static_pointer_cast<ui::Label>(driver_->require("sharedEditName"))->text();
  }

  // The edit of a link as the sheet previews it, saved under `name`.
  void savePhotoEditOf(const Parameters& parameters, const std::string& name) {
    // A small white picture is enough here: what gets stored is the edit the link parameters put
    // on the editor, not the pixels.
    auto e = KivEditor::make(solidImage(ui::Color(1, 1, 1, 1), {8, 6}, 1), {8, 6});
    applyLinkParameters(*e, parameters);
    // A failed ASSERT leaves only this helper, so the calling test goes on after the failure is
    // recorded.
    ASSERT_TRUE(savePreset(*e, name, "own"));
  }

  // Without the new edits tabs the sheet saves without the save-to-collection sheet.
  static void saveDirectly() {
    // Both flags have to be written as false, because a missing value means the tab is on and
    // would route the save through the collection sheet.
    fnd::UserDefaults::standard()->set("newEditsTab", false);
    fnd::UserDefaults::standard()->set("newPhotoEditsTab", false);
  }

  std::shared_ptr<test::HomeDouble> home_;
  std::unique_ptr<ui::Driver> driver_;
};

// The save-to-collection sheet as the sheet asks for it: what it was handed, and the saved
// edits it lists.
class CollectionSheetDouble final : public SavedEditsStoring {
 public:
  void presentSaveToCollection(const SaveEditRequest& request, std::shared_ptr<EditsHost> host,
                               bool showsToast,
                               std::function<void(const SaveSheetResult&)> onFinish) override {
    // Nothing is shown or answered here. The request is kept so a test can call its create itself,
    // and the callback is kept so the test decides when and how the collection sheet ends.
    requests.push_back(request);
    hosts.push_back(std::move(host));
    toasts.push_back(showsToast);
    finish = std::move(onFinish);
  }
  std::vector<LightweightPreset> allSavedPresets(EditMedia media) override {
    // Saved edits are listed for photo only, so a video link finds none in this double.
    return media == EditMedia::photo ? saved : std::vector<LightweightPreset>{};
  }
  // Needs an earlier presentSaveToCollection: until then finish is an empty std::function, and
  // calling it throws. It may be called repeatedly, which the tests use to try several outcomes on
  // one sheet.
  void finishWith(SaveSheetResult::Kind kind) {
    SaveSheetResult result;
    result.kind = kind;
    finish(result);
  }

  std::vector<SaveEditRequest> requests;
  std::vector<std::shared_ptr<EditsHost>> hosts;
  std::vector<bool> toasts;
  std::function<void(const SaveSheetResult&)> finish;
  std::vector<LightweightPreset> saved;
};

class SharedEditCollectionSaveTest : public SharedEditVCTest {
 protected:
  void SetUp() override {
    SharedEditVCTest::SetUp();
    sheets_ = std::make_shared<CollectionSheetDouble>();
    // The installed store is shared by the whole process, so TearDown puts null back to keep the
    // double out of the tests that follow.
    SavedEditsStoring::install(sheets_);
  }
  void TearDown() override {
    SavedEditsStoring::install(nullptr);
    SharedEditVCTest::TearDown();
  }
  // Opens the sheet over `presenter` with the parent the presenter's kind sets.
  std::shared_ptr<SharedEditVC> openOver(ui::ViewController& presenter,
                                         const Parameters& parameters,
                                         const std::function<void(SharedEditVC&)>& parent) {
    auto sheet = std::static_pointer_cast<SharedEditVC>(
        ui::Storyboard::instantiate("Main", SharedEditVC::kIdentifier));
    sheet->parameters = parameters;
    // The caller picks which parent reference is set, independently of who presents: a video host
    // can be the parent while a photo editor does the presenting.
    parent(*sheet);
    presenter.present(sheet, false);
    driver_->runUntilIdle();
    return sheet;
  }

  // SAVE, then the collection sheet saving and going down.
  void saveInTheCollectionSheet() {
    driver_->tap("sharedEditSave");
    // The collection sheet is requested only after the saved thumbnails are drawn or the prewarm
    // time has passed. Advancing by the full prewarm makes sure the request, and with it the
    // callback, has arrived before it is finished.
    driver_->advance(EditsHost::kSaveSheetPrewarm);
    sheets_->finishWith(SaveSheetResult::Kind::saved);
    // Gives the sheet's dismissal time to end, as the parent is told after that.
    driver_->advance(1);
  }

  std::shared_ptr<CollectionSheetDouble> sheets_;
};

// The video editor as the sheet tells it of a saved link edit.
struct VideoEditorDouble final : SharedEditVideoEditor {
  // The calls are logged by name in order, so a test can tell a direct save (didSaveLinkEdit) from
  // one made in a collection (showEditsTab).
  void didSaveLinkEdit() override { calls.push_back("didSaveLinkEdit"); }
  void showEditsTab() override { calls.push_back("showEditsTab"); }
  std::vector<std::string> calls;
};

// A static object's constructor registers the scene before main runs the tests, so the storyboard
// can find "SharedEditVC" in each of them.
struct SharedEditScenes {
  SharedEditScenes() { SharedEditVC::registerScene(); }
} registerScenes;

TEST_F(SharedEditVCTest, PhotoAndVideoVariants) {
  // The media test is exact and case-sensitive: "v" gives a video edit, while "V" and a missing
  // "mt" both fall back to photo.
  const struct {
    Parameters parameters;
    const char* title;
  } cases[] = {{{{"mt", "v"}}, "SAVE VIDEO EDIT"},
               {{{"mt", "V"}}, "SAVE PHOTO EDIT"},
               {{}, "SAVE PHOTO EDIT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    auto sheet = open(c.parameters);
    EXPECT_EQ(buttonTitle(), c.title);
    EXPECT_EQ(statusText(), sheet->introText());
    EXPECT_NE(statusText().find(sheet->isVideoEdit() ? "VIDEOS." : "PHOTOS."), std::string::npos);
    // The sheet has to be gone before the next case, as the same home screen presents the next
    // one.
    sheet->dismiss(false);
    driver_->runUntilIdle();
  }
}

TEST_F(SharedEditVCTest, NameFromTheLink) {
  // A plus in "prn" reads as a space, "presetname" wins over "prn" when both are there, and a link
  // without either keeps the default "NO NAME".
  const struct {
    Parameters parameters;
    const char* shown;
  } cases[] = {{{}, "NO NAME"},
               {{{"prn", "MY+LOOK"}}, "MY LOOK"},
               {{{"prn", "a"}, {"presetname", "Wins"}}, "Wins"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    auto sheet = open(c.parameters);
    EXPECT_EQ(cardName(), c.shown);
    EXPECT_EQ(sheet->presetName, c.shown);
    sheet->dismiss(false);
    driver_->runUntilIdle();
  }
}

TEST_F(SharedEditVCTest, AlreadySavedAndSameNameStates) {
  const Parameters link{{"fid", "BW02"}, {"fi", "0.5"}, {"br", "0.25"}, {"prn", "My Look"}};
  // Saved in lower case on purpose: the second half of the test opens a link named "My Look" and
  // still expects the same-name state, so names are compared without regard to case.
  savePhotoEditOf(link, "my look");
  auto sheet = open(link);
  EXPECT_EQ(statusText(), "YOU ALREADY HAVE THIS EDIT SAVED.");
  EXPECT_EQ(buttonTitle(), "ALREADY SAVED");
  const auto button = std::static_pointer_cast<ui::Button>(driver_->require("sharedEditSave"));
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(button->alpha(), 0.5);
  sheet->dismiss(false);
  driver_->runUntilIdle();

  Parameters other = link;
  // Only brightness changes, 0.25 to 0.5. That is enough to make the edits different while the
  // name still collides, so the state moves from "ALREADY SAVED" to an enabled "SAVE ANYWAY".
  other["br"] = "0.5";
  open(other);
  EXPECT_EQ(statusText(), "YOU HAVE AN EDIT WITH THE SAME NAME\nBUT THE EDITS ARE DIFFERENT.");
  EXPECT_EQ(buttonTitle(), "SAVE ANYWAY");
  EXPECT_TRUE(
      std::static_pointer_cast<ui::Button>(driver_->require("sharedEditSave"))->isEnabled());
}

// An edit opened from a link in light and in dark, new, already saved and under a name taken by
// another edit; the card's picture is the person's photo. Once saved, the save button is
// disabled and dimmed, and its state is said by the text above it, which is measured.
TEST_F(SharedEditVCTest, TheSheetsStatesReadInLightAndDark) {
  const Parameters link{{"fid", "BW02"}, {"fi", "0.5"}, {"br", "0.25"}, {"prn", "My Look"}};
  Parameters other = link;
  other["br"] = "0.5";
  // The order of the cases matters. "shared-edit" and "shared-edit-same-name" open the same
  // parameters, but the "shared-edit-saved" case between them stores "my look", which turns the
  // second opening into a name clash.
  const struct {
    const char* name;
    Parameters parameters;
  } cases[] = {{"shared-edit-video", {{"mt", "v"}, {"prn", "Clip"}}},
               {"shared-edit", other},
               {"shared-edit-saved", link},
               {"shared-edit-same-name", other}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "shared-edit-saved") savePhotoEditOf(link, "my look");
    auto sheet = open(c.parameters);
    std::vector<std::string> leftOut = {"sharedEditImage"};
    // The disabled button's dimmed title is left out of the contrast check, besides the picture.
    if (std::string(c.name) == "shared-edit-saved") leftOut.push_back("\"ALREADY SAVED\"");
    test::expectReadableInBoth(*driver_, c.name, {}, leftOut);
    sheet->dismiss(false);
    driver_->runUntilIdle();
  }
}

TEST_F(SharedEditVCTest, RenameTrimsKeepsCaseAndChecksAgain) {
  const Parameters link{{"br", "0.25"}, {"prn", "Taken"}};
  // The stored edit shares the link's name but has brightness 0.75 against 0.25, so the sheet
  // starts in the name-clash state that the rename must clear.
  savePhotoEditOf({{"br", "0.75"}}, "Taken");
  auto sheet = open(link);
  EXPECT_EQ(buttonTitle(), "SAVE ANYWAY");
  // Blanks trim down to an empty name, which is ignored, so "Taken" stays.
  sheet->rename("   ");
  EXPECT_EQ(sheet->presetName, "Taken");
  sheet->rename("  new name \n");
  EXPECT_EQ(sheet->presetName, "new name");
  EXPECT_EQ(cardName(), "new name");
  // The new name is free, so the title going from "SAVE ANYWAY" back to the plain one shows that a
  // rename runs the saved-edits check again.
  EXPECT_EQ(buttonTitle(), "SAVE PHOTO EDIT");

  // Through the alert the name label opens.
  driver_->tap("sharedEditName");
  auto alert = driver_->alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle, "Edit name");
  alert->textFields().front()->setText("Other");
  ASSERT_TRUE(driver_->chooseAlertAction("Save"));
  EXPECT_EQ(sheet->presetName, "Other");
}

TEST_F(SharedEditVCTest, SaveFromTheHomeScreen) {
  saveDirectly();
  // Counted beforehand and compared as a difference, so the test doesn't depend on how many
  // presets the store starts with.
  const auto before = KivPresetCore::fetchAllPresets().size();
  auto sheet = open({{"fid", "BW02"}, {"prn", "Linked"}});
  driver_->tap("sharedEditSave");
  driver_->advance(1);  // the dismissal
  const auto presets = KivPresetCore::fetchLinkPresets();
  ASSERT_EQ(KivPresetCore::fetchAllPresets().size(), before + 1);
  ASSERT_EQ(presets.size(), 1u);
  EXPECT_EQ(presets.front()->presetName(), "Linked");
  EXPECT_TRUE(home_->called("updateActionMenu"));
  // The double records a call as its name followed by its arguments, so this string pins both the
  // popup's text and its duration.
  EXPECT_TRUE(home_->called("showPopup Edit saved 1.2"));
  EXPECT_FALSE(home_->presentedViewController());
}

TEST_F(SharedEditVCTest, SaveFromThePhotoEditorOpensItsEdits) {
  saveDirectly();
  auto editorScreen = test::EditorDouble::make();
  home_->present(editorScreen, false);
  driver_->runUntilIdle();
  auto sheet = std::static_pointer_cast<SharedEditVC>(
      ui::Storyboard::instantiate("Main", SharedEditVC::kIdentifier));
  sheet->parameters = {{"br", "0.5"}};
  // With the photo editor as parent and no parentVC, the outcome goes to the editor: a feedback
  // message and a notification that scrolls its edits to the link group.
  sheet->parentEditVC = editorScreen;
  editorScreen->present(sheet, false);
  driver_->runUntilIdle();
  std::string scrollTo;
  auto token = fnd::NotificationCenter::defaultCenter().addObserver(
      "loadPresetCV", nullptr, nullptr, [&](const fnd::Notification& n) {
        // The any_cast throws unless the value was stored as a std::string, so a char pointer put
        // in userInfo would fail the test.
        if (auto it = n.userInfo.find("scrollTo"); it != n.userInfo.end())
          scrollTo = std::any_cast<std::string>(it->second);
      });
  driver_->tap("sharedEditSave");
  driver_->advance(1);  // the dismissal
  // The observer writes to the local scrollTo by reference, so it has to be removed before the
  // test returns.
  fnd::NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_EQ(scrollTo, "Link Edits");
  EXPECT_EQ(editorScreen->feedbacks, std::vector<std::string>{"Edit saved"});
  EXPECT_FALSE(editorScreen->presentedViewController());
}

TEST_F(SharedEditVCTest, AFailedSaveShowsAnAlertAndKeepsTheSheet) {
  saveDirectly();
  auto sheet = open({{"prn", "Linked"}});
  // Armed after the sheet is open and right before the tap, so the failure hits the save under
  // test and not an earlier one.
  poisonNextSave();
  driver_->tap("sharedEditSave");
  driver_->advance(1);  // the dismissal
  auto alert = driver_->alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle, "Couldn't save");
  ASSERT_TRUE(driver_->chooseAlertAction("OK"));
  // Even after the alert is answered the sheet is still presented, so the user can try again, and
  // the success popup was never asked for.
  EXPECT_EQ(home_->presentedViewController(), sheet);
  EXPECT_FALSE(home_->called("showPopup Edit saved 1.2"));
}

TEST_F(SharedEditVCTest, AVideoEditDifferingOnlyInItsEffectsCanBeSaved) {
  // The saved edit and both links share the name "Clip" and differ at most in frameRateStep. Step
  // 3 against 2 is a different edit; step 2 is the same one, although it was stored with the
  // source "own" and not "link".
  PresetParams saved;
  saved.frameRateStep = 2;
  ASSERT_TRUE(MirvokVideoPresetCore::savePreset(saved, "Clip", "own"));
  auto sheet = open({{"mt", "v"}, {"prn", "Clip"}, {"frs", "3"}});
  EXPECT_EQ(buttonTitle(), "SAVE ANYWAY");
  sheet->dismiss(false);
  driver_->runUntilIdle();
  open({{"mt", "v"}, {"prn", "Clip"}, {"frs", "2"}});
  EXPECT_EQ(buttonTitle(), "ALREADY SAVED");
}

TEST_F(SharedEditVCTest, AVideoEditIsSavedAsALinkVideoPreset) {
  saveDirectly();
  open({{"mt", "v"}, {"prn", "New+Clip"}, {"frs", "3"}});
  driver_->tap("sharedEditSave");
  driver_->advance(1);  // the dismissal
  const auto saved = MirvokVideoPresetCore::fetchLinkPresets();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved.front()->presetName(), "New Clip");
  // The text "3" from the link has to survive the round trip through the stored preset as the
  // number 3.
  EXPECT_EQ(PresetParams::fromVideoPreset(*saved.front()).frameRateStep, 3.0f);
  EXPECT_TRUE(home_->called("showPopup Edit saved 1.2"));
  EXPECT_FALSE(home_->presentedViewController());
}

TEST_F(SharedEditVCTest, AMalformedLinkOpensWithWhatParses) {
  const auto before = KivPresetCore::fetchAllPresets().size();
  // Each entry goes wrong in its own way and must not spoil the others. "0.3x" is dropped whole,
  // leaving brightness 0 and not 0.3, the unknown filter falls back to "NO FILTER", and the valid
  // "sw" still sets shadow to 0.5.
  auto sheet = open(
      {{"tl", "%%%not base64"}, {"br", "0.3x"}, {"zz", "1"}, {"sw", "0.5"}, {"fid", "<script>"}});
  ASSERT_TRUE(sheet->editor);
  EXPECT_EQ(sheet->editor->adjustments->brightness, 0.0f);
  EXPECT_EQ(sheet->editor->adjustments->shadow, 0.5f);
  EXPECT_EQ(sheet->editor->selectedFilter, "NO FILTER");
  EXPECT_TRUE(sheet->editor->textLayers.empty());
  // Opening a link must not store anything; that is left to the save button.
  EXPECT_EQ(KivPresetCore::fetchAllPresets().size(), before);
  EXPECT_EQ(buttonTitle(), "SAVE PHOTO EDIT");
}

TEST_F(SharedEditCollectionSaveTest, TheSaveOpensTheCollectionSheetAndOnlyASaveThereEndsIt) {
  const struct {
    Parameters parameters;
    EditMedia media;
  } cases[] = {{{{"prn", "Linked"}, {"br", "0.4"}}, EditMedia::photo},
               {{{"mt", "v"}, {"prn", "Linked"}, {"frs", "3"}}, EditMedia::video}};
  for (const auto& c : cases) {
    // Assigns over the object and keeps the pointer, so the double installed in SetUp stays the
    // one in use while its records start empty for this case.
    SCOPED_TRACE(c.media == EditMedia::video ? "video" : "photo");
    *sheets_ = CollectionSheetDouble();
    auto sheet = open(c.parameters);
    driver_->tap("sharedEditSave");
    driver_->advance(EditsHost::kSaveSheetPrewarm);
    ASSERT_EQ(sheets_->requests.size(), 1u);
    const auto& request = sheets_->requests.front();
    EXPECT_EQ(request.name, "Linked");
    EXPECT_EQ(request.media, c.media);
    // Both identifiers are empty because the linked edit isn't in the store yet.
    EXPECT_FALSE(request.catalogID);
    EXPECT_FALSE(request.objectID);
    EXPECT_EQ(sheets_->hosts.front(), sheet->linkHost());
    EXPECT_EQ(sheets_->hosts.front()->media(), c.media);
    EXPECT_TRUE(sheets_->toasts.front());
    // Nothing is stored until the collection sheet saves.
    EXPECT_TRUE(KivPresetCore::fetchLinkPresets().empty());
    EXPECT_TRUE(MirvokVideoPresetCore::fetchLinkPresets().empty());

    // Calls create as the collection sheet would. This is the step that writes the preset, and the
    // media decides which of the two stores receives it.
    ASSERT_TRUE(request.create());
    const auto photos = KivPresetCore::fetchLinkPresets();
    const auto videos = MirvokVideoPresetCore::fetchLinkPresets();
    const bool isVideo = c.media == EditMedia::video;
    ASSERT_EQ(photos.size(), isVideo ? 0u : 1u);
    ASSERT_EQ(videos.size(), isVideo ? 1u : 0u);
    EXPECT_EQ(isVideo ? videos.front()->presetName() : photos.front()->presetName(), "Linked");

    // Ending the collection sheet without a save leaves the link sheet up, so the user can still
    // save the edit.
    for (const auto kind : {SaveSheetResult::Kind::removed, SaveSheetResult::Kind::unchanged}) {
      sheets_->finishWith(kind);
      driver_->advance(1);
      EXPECT_EQ(home_->presentedViewController(), sheet);
    }
    sheets_->finishWith(SaveSheetResult::Kind::saved);
    driver_->advance(1);
    EXPECT_FALSE(home_->presentedViewController());
    EXPECT_TRUE(home_->called("updateActionMenu"));
    // The request already asked the collection sheet for its own toast, so a home popup here would
    // announce the save twice.
    EXPECT_FALSE(home_->called("showPopup Edit saved 1.2"));
    // The second case expects empty link stores and its own home calls, so what this case left
    // behind is cleared.
    home_->calls.clear();
    for (const auto& p : KivPresetCore::fetchLinkPresets()) KivPresetCore::deletePreset(p);
    for (const auto& p : MirvokVideoPresetCore::fetchLinkPresets())
      MirvokVideoPresetCore::deletePreset(p);
  }
}

TEST_F(SharedEditCollectionSaveTest, ASaveIntoACollectionOpensTheEditorsEdits) {
  auto photoEditor = test::EditorDouble::make();
  home_->present(photoEditor, false);
  driver_->runUntilIdle();
  openOver(*photoEditor, {{"br", "0.5"}},
           [&](SharedEditVC& sheet) { sheet.parentEditVC = photoEditor; });
  saveInTheCollectionSheet();
  EXPECT_EQ(photoEditor->editsPanelShown, 1);
  EXPECT_FALSE(photoEditor->presentedViewController());

  // The video case is presented over the same photo editor but has only the video host as parent,
  // so the call has to follow the parent reference and not the presenter.
  auto videoEditor = std::make_shared<VideoEditorDouble>();
  openOver(*photoEditor, {{"mt", "v"}},
           [&](SharedEditVC& sheet) { sheet.parentVideoHostVC = videoEditor; });
  saveInTheCollectionSheet();
  EXPECT_EQ(videoEditor->calls, std::vector<std::string>{"showEditsTab"});
  EXPECT_FALSE(photoEditor->presentedViewController());
}

TEST_F(SharedEditCollectionSaveTest, ADirectVideoSaveTellsTheVideoEditor) {
  saveDirectly();
  auto videoEditor = std::make_shared<VideoEditorDouble>();
  int reloads = 0;
  auto token = fnd::NotificationCenter::defaultCenter().addObserver(
      "loadVideoPresetCV", nullptr, nullptr, [&](const fnd::Notification&) { ++reloads; });
  openOver(*home_, {{"mt", "v"}, {"prn", "Clip"}},
           [&](SharedEditVC& sheet) { sheet.parentVideoHostVC = videoEditor; });
  driver_->tap("sharedEditSave");
  // The save has been tapped, but the editor must not hear of it while the sheet still covers it.
  EXPECT_TRUE(videoEditor->calls.empty());  // only once the sheet is down
  driver_->advance(1);
  fnd::NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_EQ(videoEditor->calls, std::vector<std::string>{"didSaveLinkEdit"});
  // A video editor that is told directly gets no reload notification as well.
  EXPECT_EQ(reloads, 0);
  EXPECT_EQ(MirvokVideoPresetCore::fetchLinkPresets().size(), 1u);
  // The collection double is installed here too, so an empty request list shows that the flags,
  // and not a missing store, chose the direct save.
  EXPECT_TRUE(sheets_->requests.empty());
  EXPECT_FALSE(home_->presentedViewController());
}

TEST_F(SharedEditCollectionSaveTest, TheSavedEditsThumbnailsAreQueuedAtLoadWithTheNewEditsTab) {
  const LightweightPreset mine{"Mine", nullptr, {}, std::nullopt, std::nullopt};
  // Set before opening, because the sheet reads the saved edits to queue their thumbnails while it
  // loads.
  sheets_->saved = {mine};
  auto sheet = open({{"prn", "Linked"}});
  auto& thumbnails = sheet->linkHost()->savedThumbnails();
  // Drawing finishes asynchronously, so the main run loop is pumped until the key shows up, with a
  // bound that keeps a failure from hanging. No save is tapped: loading alone must have queued it.
  EXPECT_TRUE(fnd::RunLoop::main().runUntil(
      [&] { return thumbnails.contains(EditsThumbnailCache::key(mine)); }, fnd::test::kWaitBound));
  sheet->dismiss(false);
  driver_->runUntilIdle();

  fnd::UserDefaults::standard()->set("newPhotoEditsTab", false);
  sheet = open({{"prn", "Linked"}});
  // With the photo tab off, linkHost makes its host on this first use, and nothing has been queued
  // in its cache.
  EXPECT_TRUE(sheet->linkHost()->savedThumbnails().isIdle());
  EXPECT_FALSE(sheet->linkHost()->savedThumbnails().contains(EditsThumbnailCache::key(mine)));
}

}  // namespace
}  // namespace mirvok
