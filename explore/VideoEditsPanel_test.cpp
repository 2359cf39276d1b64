/*
 * Drives the video edits panel through a ui::Driver with taps, long presses and alert choices,
 * then checks the panel's model, the editor state and the stored presets. The fixture holds one
 * state, one screen and one thumbnail cache, and open() gives them to both the model and the view,
 * so an effect made through a card can be read from the shared objects. Edits that a test needs at
 * the start are saved before open(). Timed behaviour is stepped with advance(), and runUntilIdle()
 * lets pending work finish before an expectation reads its result.
 */
#include "explore/VideoEditsPanel.h"

#include <gtest/gtest.h>

#include "Model/MirvokVideoPresetCore.h"
#include "Model/PresetParams.h"
#include "Model/VideoPresetsLight.h"
#include "Model/testdata/StoreFixture.h"
#include "catalog/EditsTabViewing.h"
#include "editor/video/VideoEditView.h"
#include "editor/video/VideoEditorScreenState.h"
#include "editor/video/VideoEditsHosting.h"
#include "explore/EditsTabRules.h"
#include "explore/EditsTabView.h"
#include "export/ShareEditVC.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/Haptics.h"
#include "platform/uikit/PresentationController.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TextField.h"
#include "render/video/VideoEditState.h"
#include "video/VideoPresetThumbnailCache.h"

namespace mirvok {
namespace {

class VideoEditsPanelTest : public test::StoreFixture {
 protected:
  // The view gets the same model the fixture keeps, so expectations on the model see just what the
  // cards did. The controller and the driver come next, and launch() last, as it needs the
  // driver's window.
  void open() {
    model = VideoEditsPanelModel::make(state, screen, thumbnails);
    root = sui::HostingController::make(VideoEditsView{state, screen, thumbnails, model});
    driver = std::make_unique<ui::Driver>(root);
    launch();
  }
  // The driver's window becomes the app's, where alerts and sheets are presented.
  void launch() {
    // The cast turns the result of shared_from_this() back into the Window pointer that launch()
    // takes.
    ui::Application::shared().launch(
        nullptr, nullptr, std::static_pointer_cast<ui::Window>(driver->window().shared_from_this()));
    driver->runUntilIdle();
  }
  void TearDown() override {
    // The driver goes first, while the application and the store it worked with are still there.
    // The application is a shared object, so it is reset to keep this test's window out of the
    // next one.
    driver.reset();
    ui::Application::shared().reset();
    StoreFixture::TearDown();
  }
  // A missing title records a failure and still returns 0, so a caller that expects 0 cannot pass
  // by accident.
  size_t sectionIndex(const std::string& title) {
    const auto sections = model->presetCollections();
    for (size_t s = 0; s < sections.size(); ++s)
      if (sections[s].section == title) return s;
    ADD_FAILURE() << "no section " << title;
    return 0;
  }
  // Gives the names as stored, not in the upper case the menu shows. A missing section and a
  // section without edits both give an empty list, so tests can ask for empty() in either case.
  std::vector<std::string> names(const std::string& title) {
    std::vector<std::string> out;
    for (const auto& s : model->presetCollections())
      if (s.section == title)
        for (const auto& p : s.items) out.push_back(p.name);
    return out;
  }
  // Button titles in their shown order; an empty list when no alert is up.
  std::vector<std::string> actions() {
    std::vector<std::string> out;
    if (auto a = driver->alert())
      for (const auto& action : a->actions()) out.push_back(action->title());
    return out;
  }
  // A long press on a card, past the guard of the one before.
  void openMenu(const std::string& id) {
    driver->advance(VideoEditsPanelModel::kTapGuardSeconds + 0.1);
    driver->longPress(id);
    driver->runUntilIdle();
  }
  // The assertion inside a helper leaves only the helper: the failure is recorded and the calling
  // test goes on. The idle run matters because one choice can bring up a second alert, as Delete
  // does.
  void choose(const std::string& action) {
    ASSERT_TRUE(driver->chooseAlertAction(action)) << action;
    driver->runUntilIdle();
  }
  // Horizontal offset of the first scroll view found depth first under the panel. Without one the
  // result is -1, which cannot be taken for the start position 0.
  double scrollOffset() {
    auto view = driver->require("videoEdits");
    // A std::function held by name, because the lambda has to call itself for the subviews.
    std::function<ui::ScrollView*(ui::View&)> walk = [&](ui::View& v) -> ui::ScrollView* {
      if (auto* s = dynamic_cast<ui::ScrollView*>(&v)) return s;
      for (const auto& c : v.subviews())
        if (auto* s = walk(*c)) return s;
      return nullptr;
    };
    auto* scroll = walk(*view);
    return scroll ? scroll->contentOffset().x : -1;
  }

  // These three exist before open(), so a test can also hand them to a view of its own; model,
  // root and driver stay null until a test sets them.
  std::shared_ptr<VideoEditState> state = std::make_shared<VideoEditState>();
  std::shared_ptr<VideoEditorScreenState> screen = std::make_shared<VideoEditorScreenState>();
  std::shared_ptr<VideoPresetThumbnailCache> thumbnails = VideoPresetThumbnailCache::make();
  std::shared_ptr<VideoEditsPanelModel> model;
  std::shared_ptr<ui::ViewController> root;
  std::unique_ptr<ui::Driver> driver;
};

TEST_F(VideoEditsPanelTest, SavedSectionsComeFirstAndCardsApplyFlashAndReset) {
  // A saved edit that shares a built-in edit's name flashes apart from it.
  const std::string builtInName = VideoPresetsLight::builtInSections()[0].items[0].name;
  ASSERT_TRUE(MirvokVideoPresetCore::savePreset(PresetParams(), builtInName, "own"));
  open();
  EXPECT_TRUE(driver->find(kVideoPanelExploreID));
  EXPECT_EQ(sectionIndex("My Edits"), 0u);
  // The one saved section takes index 0, so the first built-in section sits at index 1.
  const auto builtIn = model->presetCollections()[1].items;
  driver->tap(videoPanelCardID(1, 0));
  EXPECT_EQ(state->lastAppliedPresetKey(), builtIn[0].stableKey());
  EXPECT_EQ(model->flashedPreset(), builtIn[0].stableKey());
  // The two cards share a name, so this holds only if the stable key tells them apart by more than
  // the name.
  EXPECT_NE(model->flashedPreset(), model->presetCollections()[0].items[0].stableKey());

  // A second edit within the second: the first one's timer clears nothing.
  driver->advance(0.5);
  // With the first tap at 0 s and this one at 0.5 s, the check at 1.1 s lies past the first
  // flash's second but inside this one's. At 1.6 s the second flash is over as well.
  driver->tap(videoPanelCardID(1, 1));
  driver->advance(0.6);
  EXPECT_EQ(model->flashedPreset(), builtIn[1].stableKey());
  driver->advance(0.5);
  EXPECT_FALSE(model->flashedPreset());

  // The applied edit again: the editor removes it, no flash.
  const int64_t before = screen->removeAllEditsToken();
  // This card was applied last, so the tap turns into a removal request. The panel makes it by
  // raising a token on the screen state, which is why the count is compared with the one before.
  driver->tap(videoPanelCardID(1, 1));
  EXPECT_EQ(screen->removeAllEditsToken(), before + 1);
  EXPECT_FALSE(model->flashedPreset());
}

TEST_F(VideoEditsPanelTest, AnEditSavedElsewhereShowsAtOnce) {
  open();
  EXPECT_TRUE(names("Link Edits").empty());
  // A link edit saved while the panel is up, as the incoming-edit sheet saves it.
  ASSERT_TRUE(MirvokVideoPresetCore::savePreset(PresetParams(), "FROM A FRIEND", "link"));
  // The save went straight to the store, past the open panel; this notification is what tells the
  // panel of it.
  fnd::NotificationCenter::defaultCenter().post("loadVideoPresetCV");
  driver->runUntilIdle();
  EXPECT_EQ(names("Link Edits"), std::vector<std::string>{"FROM A FRIEND"});
}

TEST_F(VideoEditsPanelTest, ALongPressOpensTheMenuAndTheTapEndingItAppliesNothing) {
  ASSERT_TRUE(MirvokVideoPresetCore::savePreset(PresetParams(), "dusk", "own"));
  open();
  // The log is shared and may hold earlier entries, so it is emptied to leave just the long press
  // in it.
  ui::haptics::log().clear();
  driver->longPress(videoPanelCardID(0, 0));
  driver->runUntilIdle();
  EXPECT_TRUE(model->longPressConsumedTap);
  ASSERT_TRUE(driver->alert());
  // The title shows the name in upper case although the edit is stored as "dusk".
  EXPECT_EQ(driver->alert()->alertTitle, std::optional<std::string>("Change the DUSK Edit"));
  // The move entry names the other saved section: an edit of one's own can go to Link Edits, and a
  // link edit to My Edits.
  EXPECT_EQ(actions(), (std::vector<std::string>{"Delete", "Rename", "Update to current", "Share edit",
                                                 "Move to Link Edits", "Cancel"}));
  EXPECT_EQ(driver->alert()->actions().back()->style(), ui::AlertAction::Style::cancel);
  EXPECT_EQ(ui::haptics::log(), std::vector<std::string>{"impact medium 1"});
  choose("Cancel");
  // Neither the long press, the tap that ended it nor Cancel may have applied the edit.
  EXPECT_FALSE(state->lastAppliedPresetKey());

  // The guard ends after a second; the next tap applies.
  driver->advance(VideoEditsPanelModel::kTapGuardSeconds + 0.1);
  EXPECT_FALSE(model->longPressConsumedTap);
  driver->tap(videoPanelCardID(0, 0));
  EXPECT_EQ(state->lastAppliedPresetKey(), model->presetCollections()[0].items[0].stableKey());

  // Built-in edits have no menu.
  openMenu(videoPanelCardID(1, 0));
  EXPECT_FALSE(driver->alert());
}

TEST_F(VideoEditsPanelTest, DeleteAndUpdateAskFirstAndReportOnlyWhatWasDone) {
  ASSERT_TRUE(MirvokVideoPresetCore::savePreset(PresetParams(), "dusk", "own"));
  open();
  openMenu(videoPanelCardID(0, 0));
  choose("Delete");
  ASSERT_TRUE(driver->alert());
  // The confirmation puts Cancel first, unlike the menu, where it comes last.
  EXPECT_EQ(actions(), (std::vector<std::string>{"Cancel", "Delete"}));
  EXPECT_EQ(driver->alert()->actions()[0]->style(), ui::AlertAction::Style::cancel);
  EXPECT_EQ(driver->alert()->actions()[1]->style(), ui::AlertAction::Style::destructive);
  choose("Cancel");
  EXPECT_EQ(names("My Edits"), (std::vector<std::string>{"dusk"}));

  openMenu(videoPanelCardID(0, 0));
  choose("Update to current");
  ASSERT_TRUE(driver->alert());
  // Changed while the question is already up: 0.25 must reach the stored edit, so the current
  // values are read when Update is confirmed and not when the menu opened.
  state->brightness = 0.25f;
  choose("Update");
  EXPECT_EQ(state->feedbackText(), std::optional<std::string>("Edit updated"));
  EXPECT_FLOAT_EQ(model->presetCollections()[0].items[0].params.brightness, 0.25f);
  // The feedback text clears itself; 1.2 s is long enough for it to be gone.
  driver->advance(1.2);
  EXPECT_FALSE(state->feedbackText());

  // Gone while the question was shown: the list loses it, and no "Edit deleted".
  openMenu(videoPanelCardID(0, 0));
  choose("Delete");
  // Read while the confirmation is open. The edit is then deleted through the core directly, so
  // the confirmation that follows finds nothing to delete.
  const auto id = model->presetCollections()[0].items[0].objectID;
  ASSERT_TRUE(MirvokVideoPresetCore::deletePreset(MirvokVideoPresetCore::preset(*id)));
  choose("Delete");
  EXPECT_FALSE(state->feedbackText());
  EXPECT_TRUE(names("My Edits").empty());
}

TEST_F(VideoEditsPanelTest, DeleteConfirmedRemovesTheEdit) {
  ASSERT_TRUE(MirvokVideoPresetCore::savePreset(PresetParams(), "dusk", "link"));
  open();
  ASSERT_EQ(sectionIndex("Link Edits"), 0u);
  openMenu(videoPanelCardID(0, 0));
  // Index 4 is the place of the move entry, after Delete, Rename, Update to current and Share
  // edit.
  EXPECT_EQ(actions()[4], "Move to My Edits");
  // The first choice is the menu entry, the second the button of the same title in the
  // confirmation.
  choose("Delete");
  choose("Delete");
  EXPECT_EQ(state->feedbackText(), std::optional<std::string>("Edit deleted"));
  EXPECT_TRUE(MirvokVideoPresetCore::fetchLinkPresets().empty());
  EXPECT_TRUE(names("Link Edits").empty());
}

TEST_F(VideoEditsPanelTest, RenameKeepsTheAppliedNameAndMoveChangesTheSection) {
  ASSERT_TRUE(MirvokVideoPresetCore::savePreset(PresetParams(), "dusk", "own"));
  open();
  // Makes this the applied edit, so that the rename further down has an applied name to carry
  // along.
  driver->tap(videoPanelCardID(0, 0));
  openMenu(videoPanelCardID(0, 0));
  choose("Rename");
  auto alert = driver->alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle, std::optional<std::string>("Name of Edit"));
  ASSERT_EQ(alert->textFields().size(), 1u);
  // The field is filled with the upper-case form, while the stored name is still "dusk".
  EXPECT_EQ(alert->textFields()[0]->text(), "DUSK");

  // Blanks only: nothing happens.
  alert->textFields()[0]->setText("  \n");
  choose("Save");
  EXPECT_EQ(names("My Edits"), (std::vector<std::string>{"dusk"}));
  EXPECT_FALSE(state->feedbackText());

  openMenu(videoPanelCardID(0, 0));
  choose("Rename");
  // Blanks and the line break around the name are cut off and its case is kept: "  Dawn \n" is
  // stored as "Dawn".
  driver->alert()->textFields()[0]->setText("  Dawn \n");
  choose("Save");
  EXPECT_EQ(names("My Edits"), (std::vector<std::string>{"Dawn"}));
  EXPECT_EQ(state->lastAppliedPresetName(), std::optional<std::string>("Dawn"));
  EXPECT_EQ(state->feedbackText(), std::optional<std::string>("Edit renamed"));

  openMenu(videoPanelCardID(0, 0));
  choose("Move to Link Edits");
  EXPECT_TRUE(names("My Edits").empty());
  EXPECT_EQ(names("Link Edits"), (std::vector<std::string>{"Dawn"}));
  EXPECT_EQ(state->feedbackText(), std::optional<std::string>("Moved to Link Edits"));
}

TEST_F(VideoEditsPanelTest, ShareOpensTheShareSheetWithTheVideoEdit) {
  // Registered before the menu is used, since the share entry is expected to bring up this scene.
  ShareEditVC::registerScene();
  PresetParams params;
  params.brightness = 0.4f;
  ASSERT_TRUE(MirvokVideoPresetCore::savePreset(params, "dusk", "own"));
  open();
  openMenu(videoPanelCardID(0, 0));
  choose("Share edit");
  auto sheet = std::dynamic_pointer_cast<ShareEditVC>(driver->topViewController());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->presetName, "DUSK");
  ASSERT_TRUE(sheet->videoParams);
  // The value 0.4 was set before saving, so finding it here shows that the sheet got the stored
  // values and not defaults.
  EXPECT_FLOAT_EQ(sheet->videoParams->brightness, 0.4f);
  ASSERT_TRUE(sheet->sheetPresentationController());
  ASSERT_EQ(sheet->sheetPresentationController()->detents.size(), 1u);
  // Resolved with an empty context: the height is a fixed 508 that does not depend on the space
  // around it.
  EXPECT_EQ(sheet->sheetPresentationController()->detents[0].resolvedValue({}),
            std::optional<double>(508));
}

TEST_F(VideoEditsPanelTest, TheExploreCardOpensTheVideoEditsPage) {
  open();
  // The list of opened addresses belongs to the shared application, so the test counts from what
  // is already there.
  const size_t before = ui::Application::shared().openedURLs().size();
  driver->tap(kVideoPanelExploreID);
  const auto& opened = ui::Application::shared().openedURLs();
  ASSERT_EQ(opened.size(), before + 1);
  // Only the end of the address is compared, which leaves its host open.
  EXPECT_TRUE(opened.back().ends_with("/edits/?format=video")) << opened.back();
}

TEST_F(VideoEditsPanelTest, ScrollRequestsBringASectionOrTheStartIntoView) {
  open();
  EXPECT_EQ(scrollOffset(), 0);
  const auto sections = model->presetCollections();
  // The section is set before the token is raised, because the token's change is the request and
  // the section has to be in place by then. The last section is used so that the panel has to move
  // away from 0.
  screen->editsScrollSection = sections.back().section;
  screen->editsScrollToken = screen->editsScrollToken() + 1;
  driver->runUntilIdle();
  // Gives the scroll time to run before the offset is read.
  driver->advance(0.3);
  EXPECT_GT(scrollOffset(), 0);

  // A second tap on the shown EDITS tab goes back to the start.
  state->activeTab = VideoEditTab::edits;
  driver->runUntilIdle();
  screen->tabReselectToken = screen->tabReselectToken() + 1;
  driver->runUntilIdle();
  driver->advance(0.3);
  EXPECT_EQ(scrollOffset(), 0);
}

TEST_F(VideoEditsPanelTest, TheVideoEditorShowsThePanelWhileTheCatalogTabIsOff) {
  // Installs the catalog tab, so the panel has to appear because useNewEditsTab is off and not for
  // want of an alternative. The test builds its own host and driver in place of open(), which
  // leaves model and root null.
  installEditsTab();
  VideoEditView v;
  v.state = state;
  v.screen = screen;
  v.presetThumbnails = thumbnails;
  v.useNewEditsTab = false;
  v.editsHost = std::make_shared<VideoEditsHosting>();
  auto host = sui::HostingController::make(v);
  driver = std::make_unique<ui::Driver>(host);
  driver->runUntilIdle();
  EXPECT_TRUE(driver->find("videoEdits"));
  EXPECT_TRUE(driver->find(kVideoPanelExploreID));
  EXPECT_FALSE(driver->find("videoEdit.page.editsPlaceholder"));
  // The view goes before the hooks it was built with are cleared. The hooks are static, so they
  // are emptied here to keep them out of later tests.
  driver.reset();
  EditsTabViewing::install({});
  VideoEditsHosting::install({});
  VideoEditsHosting::installEditsPanel({});
}

}  // namespace
}  // namespace mirvok
