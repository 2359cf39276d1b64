/*
 * Drives the editor's saved edits through the real controller, mostly by tapping, answering alerts
 * and moving a test clock by hand. The fixture registers a panel that renders no previews and
 * resets the stored counter around each test, so numbering starts from zero. Helpers open the
 * stack sheet, apply a card or save under a name, and the tests then read the editor, the panel
 * and the stored presets. Work is queued and animated, so a test has to settle or advance the
 * clock before it checks a result.
 */
#include <gtest/gtest.h>

#include "Model/KivPreset.h"
#include "Model/KivPresetCore.h"
#include "editor/photo/EditVC.h"
#include "editor/photo/presets/PresetNaming.h"
#include "editor/photo/testdata/EditorFixture.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/PresentationController.h"
#include "platform/uikit/Timing.h"
#include "render/photo/GetLTool.h"
#include "render/photo/LAdjustments.h"
#include "ui/KitCells.h"

namespace mirvok {
namespace {

// An edits host that applied a catalogue edit.
class CatalogueHost final : public PhotoEditsHosting {
 public:
  explicit CatalogueHost(std::string name) : name_(std::move(name)) {}
  void selectedMenuDidChange(int64_t) override {}
  void editorDidAppear(bool) override {}
  void reselectTab() override {}
  // The share test expects this name to reach the share hook in capitals.
  std::optional<std::string> appliedCatalogEditName() const override { return name_; }

 private:
  std::string name_;
};

// A brush mask as the adjustments reference it.
class Mask final : public DrawingViewMask {
 public:
  // The images are null because the tests only look at whether the adjustments still refer to a
  // mask.
  std::shared_ptr<const ui::Image> maskImage() const override { return nullptr; }
  std::shared_ptr<const ui::Image> visibleMaskImage() const override { return nullptr; }
  bool inverted() const override { return false; }
};

// The editor with its saved-edits panel switched on; previews are made by hand (none here).
class EditorPresets : public test::EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    fnd::UserDefaults::standard()->set("newPhotoEditsTab", false);
    // With the key gone the counter reads 0, so the first proposal is "MIRVOK#1" whatever ran
    // before.
    fnd::UserDefaults::standard()->removeObject(kPresetCounterKey);
    // The scene must be registered before a test opens the editor, as embedPresetsPanel
    // instantiates the panel from the storyboard.
    ui::Storyboard::registerScene("Main", PresetVC::kIdentifier, [] {
      auto panel = PresetVC::make();
      // The executor drops the work it is given, so no preview rendering runs beside the test.
      panel->setRenderExecutor([](fnd::DispatchQueue::Work) {});
      return panel;
    });
  }
  void TearDown() override {
    // The standard defaults are shared by the whole process, so both keys are removed again for
    // the tests that follow.
    fnd::UserDefaults::standard()->removeObject("newPhotoEditsTab");
    fnd::UserDefaults::standard()->removeObject(kPresetCounterKey);
    EditorFixture::TearDown();
  }
  std::shared_ptr<PresetVC> panel() { return editor_->presetVC.lock(); }
  std::shared_ptr<StackVC> openStack() {
    // Tests write to the adjustments directly, which does not update the button, so it is
    // refreshed before the tap.
    editor_->updateStackButton();
    driver().tap("stackButton");
    driver().advance(1);
    // The cast gives null when no sheet or some other controller is presented, and callers check
    // for that.
    return std::dynamic_pointer_cast<StackVC>(editor_->presentedViewController());
  }
  // Taps the first card of the "Films" section and lets it apply; the section's strip index, or
  // 0 without one.
  int64_t tapFirstFilmCard() {
    int64_t films = 0;
    for (size_t i = 0; i < panel()->presetsDataLight.size(); ++i)
      if (panel()->presetsDataLight[i].section == "Films") films = int64_t(i) + 1;
    if (!films) return 0;
    auto& strip = *panel()->presetCollectionView.lock();
    // The card is scrolled into view first, because the strip only has cells for what is on screen
    // and the tap needs one.
    strip.scrollToItem({films, 0}, ui::CollectionView::ScrollPosition::centeredHorizontally, false);
    driver().runUntilIdle();
    driver().tap("presets.card." + std::to_string(films) + ".0");
    settle();
    return films;
  }
  // Saves from the stack sheet under `typed` (the proposal when none); the proposal shown.
  std::string saveFromStack(const std::optional<std::string>& typed) {
    // One changed value gives the stack an edit to show and to save.
    editor_->kivEditor->adjustments->grainAmount = 0.4f;
    auto sheet = openStack();
    EXPECT_TRUE(sheet);
    // An ASSERT cannot be used in a helper that returns a value, so a failed expectation is
    // followed by a plain return.
    if (!sheet) return "";
    driver().tap("stackSavePresetButton");
    driver().advance(1);
    auto alert = driver().alert();
    EXPECT_TRUE(alert);
    if (!alert) return "";
    // The proposal is read before the typed text replaces it.
    const std::string proposed = alert->textFields().at(0)->text();
    if (typed) alert->textFields().at(0)->setText(*typed);
    EXPECT_TRUE(driver().chooseAlertAction("Save"));
    driver().advance(1);
    settle();
    return proposed;
  }
};

TEST_F(EditorPresets, TheEditsRowShowsThePanelAndACardAppliesToThePhoto) {
  // embedPresetsPanel copies the original picture into the panel once, so it is set in the setup
  // callback and not after the editor is open.
  open(storePhoto(), [](EditVC& e) { e.orgEditsImage = test::picture(60, 40); });
  ASSERT_TRUE(panel());
  EXPECT_EQ(editor_->selectedMenu(), EditVC::kivs);
  EXPECT_FALSE(editor_->presetCollectionView.lock()->isHidden());
  EXPECT_TRUE(driver().find("presets.link"));
  EXPECT_EQ(panel()->imgOriginal, editor_->orgEditsImage);
  const int64_t films = tapFirstFilmCard();
  ASSERT_GT(films, 0);
  // Takes the strip's extra leading section off again to get back to the data index.
  const auto& applied = panel()->presetsDataLight[size_t(films - 1)].items[0];
  EXPECT_EQ(editor_->kivEditor->selectedFilter, applied.params.selectedFilter);
  EXPECT_EQ(panel()->lastAppliedPresetKey, applied.stableKey());
  EXPECT_FALSE(editor_->stackButton.lock()->isHidden());
  // The apply reports back through the main queue, so this flag is only meaningful after the
  // helper has settled.
  EXPECT_FALSE(panel()->isApplyingPreset);

  // Removing the applied card's edit from the stack clears its mark.
  auto sheet = openStack();
  ASSERT_TRUE(sheet);
  driver().tap("stackRemoveAllButton");
  settle();
  EXPECT_FALSE(panel()->lastAppliedPresetKey);
  EXPECT_TRUE(editor_->kivEditor->appliedEdits().empty());
}

// In light and in dark the saved edits panel (a card just applied, its name flashing, then its
// name and reset mark) and the edit stack sheet, with their text buttons, read: texts against
// their ground, pictures as icons.
TEST_F(EditorPresets, ThePresetPanelAndTheStackReadInBothAppearances) {
  open(storePhoto(), [](EditVC& e) { e.orgEditsImage = test::picture(60, 40); });
  ASSERT_TRUE(panel());
  size_t texts = 0, pictures = 0;
  // Both lists must be empty, and the counts must reach a minimum as well: a view in which nothing
  // was measured would otherwise pass.
  const auto check = [&](const ui::View& view, size_t atLeastTexts, size_t atLeastPictures) {
    size_t readTexts = 0, readPictures = 0;
    EXPECT_EQ(driver().lowContrastTexts(view, 4.5, &readTexts), std::vector<std::string>{});
    EXPECT_EQ(driver().lowContrastImages(view, 3, &readPictures), std::vector<std::string>{});
    EXPECT_GE(readTexts, atLeastTexts);
    EXPECT_GE(readPictures, atLeastPictures);
    texts += readTexts;
    pictures += readPictures;
  };
  for (const auto style : {ui::UserInterfaceStyle::light, ui::UserInterfaceStyle::dark}) {
    driver().window().setOverrideUserInterfaceStyle(style);
    const std::string appearance = style == ui::UserInterfaceStyle::dark ? ", dark" : ", light";
    const auto& panelView = *editor_->presetCollectionView.lock();
    const int64_t films = tapFirstFilmCard();
    ASSERT_GT(films, 0);
    const std::string card = "presets.card." + std::to_string(films) + ".0";
    // The cell is looked up on every call, since a reload may have put another one in its place.
    // It gives an empty string when the card is off screen.
    const auto name = [&] {
      auto cell = std::dynamic_pointer_cast<EditCVCell>(
          panel()->presetCollectionView.lock()->cellForItem({films, 0}));
      return cell ? cell->editNameLabel.lock()->text() : std::string();
    };
    {
      SCOPED_TRACE("presets, added" + appearance);
      // This has to come before the clock moves on, as the flash is over two seconds later.
      ASSERT_EQ(name(), "ADDED!");
      check(panelView, 2, 1);
    }
    driver().advance(2);  // the flash ends
    {
      SCOPED_TRACE("presets, applied" + appearance);
      ASSERT_NE(name(), "ADDED!");
      check(panelView, 2, 1);
    }
    {
      SCOPED_TRACE("stack" + appearance);
      auto sheet = openStack();
      ASSERT_TRUE(sheet);
      check(*sheet->view(), 3, 0);
      // The sheet is closed without animation so that the card beneath can be tapped next.
      sheet->dismiss(false);
      driver().runUntilIdle();
    }
    driver().tap(card);  // the applied card again: its edit goes
    settle();
    // The second appearance must start with no card applied; otherwise its first tap would remove
    // the edit and not add it.
    ASSERT_FALSE(panel()->lastAppliedPresetKey);
  }
  std::printf("texts measured: %zu, pictures measured: %zu\n", texts, pictures);
}

// Sets up each leftover that applying a card has to clear: a selected caption, a drag guide with
// its snap, and a menu row scrolled away from its start.
TEST_F(EditorPresets, ACardLeavesNoTextLayerSelectedNoGuidesAndTheMenuAtItsStart) {
  open(storePhoto());
  TextLayerModel caption;
  caption.text = "HELLO";
  caption.styleId = "mono";
  editor_->kivEditor->textLayers = {caption};
  editor_->syncTextLayerViews();
  editor_->selectTextLayer(caption.id);
  // A guide and a snap left over from a drag.
  auto guide = ui::View::make();
  // The guide is placed both in the overlay and in the map, since clearing has to take away the
  // view as well as the entry.
  editor_->textOverlayContainer->addSubview(guide);
  editor_->dynamicXGuideViews[editor::XGuide{editor::XGuide::Kind::layerCenter, caption.id}] =
      guide;
  editor_->xSnap.snapped = editor::XSnapPair{editor::XGuide{editor::XGuide::Kind::center}};
  auto& menu = *editor_->menuCollectionView.lock();
  menu.scrollToItem({0, EditVC::text}, ui::CollectionView::ScrollPosition::right, false);
  driver().runUntilIdle();
  // Confirms that the row really moved; without this the final check for offset 0 would pass even
  // if nothing scrolled back.
  ASSERT_GT(menu.contentOffset().x, 0);

  ASSERT_GT(tapFirstFilmCard(), 0);
  // The card is not applied by the tap alone here: the existing text layer brings up a question
  // first, and the swap goes on after "Yes".
  ASSERT_TRUE(driver().chooseAlertAction("Yes"));  // the text layer is an edit to swap
  settle();
  EXPECT_FALSE(editor_->selectedTextLayerId);
  EXPECT_EQ(editor_->textPanelMode, editor::TextPanelMode::overview);
  EXPECT_TRUE(editor_->dynamicXGuideViews.empty());
  EXPECT_FALSE(guide->superview());
  EXPECT_FALSE(editor_->xSnap.snapped);
  // The second item centred: the row is back at its start, the first two items shown.
  EXPECT_EQ(menu.contentOffset().x, 0);
  EXPECT_TRUE(driver().find("menu." + std::to_string(EditVC::filtersMenu)));
}

// One row of the stack can stand for several values. Each case changes a group, removes the row by
// its label and checks which values return to their defaults and which stay.
TEST_F(EditorPresets, RemovingARowResetsItsValuesTogether) {
  open(storePhoto());
  const GetLTool tools;
  struct Case {
    std::string label;
    std::function<void(LAdjustments&)> set;
    std::function<void(const LAdjustments&)> check;
  };
  // The label must be the one the row is known by: the edge case uses the tool's long name, the
  // others the short one.
  const std::vector<Case> cases = {
      {*tools.temperature->shortName, [](auto& a) { a.whiteBalance = 5000, a.tint = 12; },
       [](const auto& a) {
         // Resetting does not always mean zero: white balance returns to 6500, the smear radius to
         // 10 and an HSL lightness to 100.
         EXPECT_EQ(a.whiteBalance, 6500);
         EXPECT_EQ(a.tint, 0);
       }},
      {*tools.smear->shortName, [](auto& a) { a.smearRadius = 30, a.smearIntensity = 0.4f; },
       [](const auto& a) {
         EXPECT_EQ(a.smearRadius, 10);
         EXPECT_EQ(a.smearIntensity, 0);
       }},
      {*tools.grain->shortName, [](auto& a) { a.grainAmount = 0.5f, a.grainSize = 2; },
       [](const auto& a) {
         EXPECT_EQ(a.grainAmount, 0);
         // Only the amount is reset; the size keeps the 2 set above.
         EXPECT_EQ(a.grainSize, 2);
       }},
      {*tools.edge->longName, [](auto& a) { a.textureEdgeID = 3, a.textureEdgeInset = 0.3f; },
       [](const auto& a) {
         EXPECT_EQ(a.textureEdgeID, 0);
         EXPECT_EQ(a.textureEdgeInset, 0);
       }},
      {*tools.hsl->shortName, [](auto& a) { a.hslBlueHue = 20, a.hslRedLightness = 50; },
       [](const auto& a) {
         EXPECT_EQ(a.hslBlueHue, 0);
         EXPECT_EQ(a.hslRedLightness, 100);
       }},
      {*tools.motion->shortName,
       [](auto& a) {
         a.motionAngle = 1, a.motionRadius = 20, a.motionMode = 3, a.motionPath = {{0, 0}, {1, 1}};
         a.motionCenter = {0.2, 0.3};
         a.drawingView = std::make_shared<Mask>();
       },
       [](const auto& a) {
         EXPECT_EQ(a.motionAngle, 0);
         EXPECT_EQ(a.motionRadius, 0);
         EXPECT_EQ(a.motionMode, 0);
         EXPECT_TRUE(a.motionPath.empty());
         // The centre is the one motion value that stays where it was put.
         EXPECT_EQ(a.motionCenter, (cg::Point{0.2, 0.3}));
         EXPECT_FALSE(a.drawingView);  // the mask goes with the motion row
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto& a = *editor_->kivEditor->adjustments;
    c.set(a);
    a.brightness = 0.2f;  // another row that stays
    // The tool is null, so the label alone has to identify the row.
    editor_->removeEdit(0, StackEdits{c.label, "", nullptr, nullptr});
    settle();
    // The adjustments are read through the editor again and not through the earlier reference, so
    // the check covers whatever object the editor holds now.
    c.check(*editor_->kivEditor->adjustments);
    EXPECT_EQ(editor_->kivEditor->adjustments->brightness, 0.2f);
  }
}

TEST_F(EditorPresets, RemovingAllKeepsThePhotoAndLeavesNoMaskOverlay) {
  open(storePhoto());
  auto& editor = *editor_->kivEditor;
  // Keeps the old adjustments alive for comparison, as removing everything puts a new object in
  // the editor. The changes below go into this same object, so its brightness is 0.5 and only the
  // photo's own values are compared with it.
  const auto before = editor.adjustments;
  editor.adjustments->brightness = 0.5f;
  editor.adjustments->drawingView = std::make_shared<Mask>();
  editor.textLayers.push_back(TextLayerModel{});
  editor.selectedFilter = "BW01";
  auto overlay = ui::View::make();
  overlay->setTag(1333);
  // The overlay is nested inside the preview image view, so it is only found if the search goes
  // below the top level.
  editor_->previewImageView.lock()->addSubview(overlay);
  panel()->lastAppliedPresetKey = "builtin:X";
  editor_->removeAllEdits();
  settle();
  // The object is new, yet scale, input image and its size are carried over from the old one.
  EXPECT_NE(editor.adjustments, before);
  EXPECT_EQ(editor.adjustments->scale, before->scale);
  EXPECT_EQ(editor.adjustments->inputImage, before->inputImage);
  EXPECT_EQ(editor.adjustments->inputImageSize, before->inputImageSize);
  EXPECT_EQ(editor.adjustments->brightness, 0);
  EXPECT_FALSE(editor.adjustments->drawingView);
  EXPECT_TRUE(editor.textLayers.empty());
  EXPECT_EQ(editor.selectedFilter, "NO FILTER");
  EXPECT_FALSE(overlay->superview());
  EXPECT_FALSE(editor_->view()->viewWithTag(1333));
  EXPECT_FALSE(panel()->lastAppliedPresetKey);
  // A preview is there again after the reset, so the photo does not vanish along with its edits.
  EXPECT_TRUE(editor.previewImage);
}

// Two values are changed, so the first removal leaves one edit and the mark must survive; the
// second empties the stack and clears it.
TEST_F(EditorPresets, OnlyTheLastRowGoingClearsTheAppliedMark) {
  open(storePhoto());
  editor_->kivEditor->adjustments->brightness = 0.5f;
  editor_->kivEditor->adjustments->contrast = 1.2f;
  panel()->lastAppliedPresetKey = "builtin:X";
  const GetLTool tools;
  editor_->removeEdit(0, StackEdits{*tools.brightness->shortName, "", nullptr, tools.brightness});
  settle();
  EXPECT_EQ(panel()->lastAppliedPresetKey, "builtin:X");
  editor_->removeEdit(0, StackEdits{*tools.contrast->shortName, "", nullptr, tools.contrast});
  settle();
  EXPECT_FALSE(panel()->lastAppliedPresetKey);
}

// Rows with a tool must select that tool's menu and post the tool once; rows without one are
// placed by their label and post nothing.
TEST_F(EditorPresets, ARowOpensItsToolsMenu) {
  open(storePhoto());
  const GetLTool tools;
  struct Case {
    StackEdits row;
    int64_t menu;
    bool preptool;
  };
  const std::vector<Case> cases = {
      {{"Paper Texture", "", nullptr, tools.paper}, EditVC::textures, true},
      {{"Grain", "", nullptr, tools.grain}, EditVC::effects, true},
      {{"Exposure", "", nullptr, tools.brightness}, EditVC::tools, true},
      {{"Text Layers", "", nullptr, nullptr}, EditVC::text, false},
      {{"Filter: Bright", "", nullptr, nullptr}, EditVC::filtersMenu, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row.edits);
    // Both records are new for each case, so a count of 1 means exactly one post for this row.
    std::vector<std::string> posted;
    std::shared_ptr<LTool> sent;
    auto token = fnd::NotificationCenter::defaultCenter().addObserver(
        "preptool", nullptr, nullptr, [&](const fnd::Notification& n) {
          posted.push_back(n.name);
          // The cast needs the exact stored type, a shared pointer to LTool; another type or a
          // missing entry throws and fails the test.
          sent = std::any_cast<std::shared_ptr<LTool>>(n.userInfo.at("tool"));
        });
    EXPECT_TRUE(editor_->openTool(0, c.row));
    EXPECT_EQ(editor_->selectedMenu(), c.menu);
    EXPECT_EQ(posted.size(), c.preptool ? 1u : 0u);
    if (c.preptool) {
      EXPECT_EQ(sent, c.row.tool);
    }
  }
  // A row with neither a tool nor a known menu leaves the selected menu alone. It starts from
  // kivs, which no case above selects, and still shows the tools view.
  editor_->setSelectedMenu(EditVC::kivs);
  EXPECT_TRUE(editor_->openTool(0, StackEdits{"Halation", "", nullptr, nullptr}));
  EXPECT_EQ(editor_->selectedMenu(), EditVC::kivs);
  EXPECT_FALSE(editor_->toolsView.lock()->isHidden());
}

// The number shown is the counter plus one. Blank text falls back to it, and typing exactly the
// current proposal counts as the default too: "MIRVOK#2" at counter 1 does, "MIRVOK#1" at counter
// 1 does not.
TEST(PresetNaming, TheDefaultNameFollowsTheCounter) {
  EXPECT_EQ(defaultPresetName(0), "MIRVOK#1");
  struct Case {
    const char* typed;
    int64_t counter;
    const char* name;
    bool isDefault;
  };
  for (const Case& c : {Case{"", 0, "MIRVOK#1", true}, Case{"  ", 4, "MIRVOK#5", true},
                        Case{"MIRVOK#2", 1, "MIRVOK#2", true},
                        Case{"MIRVOK#1", 1, "MIRVOK#1", false}, Case{"Dusk", 0, "Dusk", false}}) {
    SCOPED_TRACE(c.typed);
    const auto chosen = chosenPresetName(c.typed, c.counter);
    EXPECT_EQ(chosen.name, c.name);
    EXPECT_EQ(chosen.isDefault, c.isDefault);
  }
}

// Three saves in a row: the proposal moves the counter from 0 to 1, "Custom" leaves it there, so
// "MIRVOK#2" is offered twice, and the cleared field takes that name and moves it to 2.
TEST_F(EditorPresets, TheCounterAdvancesOnlyForDefaultNames) {
  open(storePhoto());
  auto counter = [] { return fnd::UserDefaults::standard()->integer(kPresetCounterKey); };
  EXPECT_EQ(saveFromStack(std::nullopt), "MIRVOK#1");
  EXPECT_EQ(counter(), 1);
  ASSERT_EQ(KivPresetCore::fetchOwnPresets().size(), 1u);
  EXPECT_EQ(KivPresetCore::fetchOwnPresets()[0]->presetName(), "MIRVOK#1");
  EXPECT_EQ(editor_->selectedMenu(), EditVC::kivs);
  EXPECT_EQ(editor_->feedbackPopupTitle.lock()->text(), "Edit saved");
  // The user's own edits come first in the panel, and the key stored by the save must equal the
  // one the new card works out for itself.
  const auto mine = panel()->presetsDataLight.at(0);
  EXPECT_EQ(mine.section, "My Edits");
  EXPECT_EQ(panel()->lastAppliedPresetKey, mine.items.at(0).stableKey());

  EXPECT_EQ(saveFromStack(std::string("Custom")), "MIRVOK#2");
  EXPECT_EQ(counter(), 1);
  EXPECT_EQ(saveFromStack(std::string("")), "MIRVOK#2");  // a cleared field: the default
  EXPECT_EQ(counter(), 2);
  std::vector<std::string> names;
  for (const auto& p : KivPresetCore::fetchOwnPresets())
    names.push_back(p->presetName().value_or(""));
  // The newest edit comes first.
  EXPECT_EQ(names, (std::vector<std::string>{"MIRVOK#2", "Custom", "MIRVOK#1"}));
}

TEST_F(EditorPresets, TheConfirmationPopupFadesInShowsASecondAndEndsHiddenAndEmpty) {
  open(storePhoto());
  const auto popup = editor_->feedbackPopupView.lock();
  const auto title = editor_->feedbackPopupTitle.lock();
  ASSERT_TRUE(popup && title);
  EXPECT_TRUE(popup->isHidden());
  double at = 0;  // seconds since the first popup was asked for
  // Takes a time on the test's own scale and advances by the difference, so the checks below can
  // be read as points on one timeline.
  const auto moveTo = [&](double t) {
    driver().advance(t - at);
    at = t;
  };
  // The view's own alpha takes its final value as soon as an animation starts; only the
  // presentation layer gives the value at this moment.
  const auto shownAlpha = [&] { return popup->layer().presentation(ui::timing::now()).opacity; };

  editor_->showFeedbackPopup("Edit saved");
  EXPECT_FALSE(popup->isHidden());
  EXPECT_EQ(title->text(), "Edit saved");
  moveTo(0.005);
  EXPECT_GT(shownAlpha(), 0.f);  // fading in over a hundredth of a second
  EXPECT_LT(shownAlpha(), 1.f);
  moveTo(0.02);
  EXPECT_EQ(shownAlpha(), 1.f);
  moveTo(1.0);
  EXPECT_EQ(shownAlpha(), 1.f);  // shown for a second after the fade in
  // The fade out runs from 1.01 to 1.11, so this is halfway through it.
  moveTo(1.06);
  EXPECT_GT(shownAlpha(), 0.f);  // fading out over a tenth
  EXPECT_LT(shownAlpha(), 1.f);
  EXPECT_FALSE(popup->isHidden());
  moveTo(1.12);
  EXPECT_TRUE(popup->isHidden());
  EXPECT_EQ(title->text(), "");

  // Shown again while fading out: the new text at once, shown for its full second, and the view
  // still ends hidden and empty.
  editor_->showFeedbackPopup("First");
  // "First" was asked for at 1.12, so it fades out from 2.13 to 2.23, and 2.17 falls inside that.
  moveTo(2.17);
  editor_->showFeedbackPopup("Second");
  EXPECT_EQ(title->text(), "Second");
  EXPECT_FALSE(popup->isHidden());
  // "Second" is fully shown from 2.18 to 3.18. At 2.3 the end of the first fade out, due at 2.23,
  // has passed and must not have hidden it; 3.15 is just before its own fade out.
  for (const double t : {2.3, 2.7, 3.15}) {
    moveTo(t);
    EXPECT_FALSE(popup->isHidden()) << t;
    EXPECT_EQ(shownAlpha(), 1.f) << t;
    EXPECT_EQ(title->text(), "Second") << t;
  }
  moveTo(4.0);
  EXPECT_TRUE(popup->isHidden());
  EXPECT_EQ(title->text(), "");
}

TEST_F(EditorPresets, AFailedSaveSaysSoAndChangesNothing) {
  open(storePhoto());
  // Makes the save that follows fail, so the alert path of savePresetFromStack is taken.
  poisonNextSave();
  saveFromStack(std::nullopt);
  EXPECT_EQ(fnd::UserDefaults::standard()->integer(kPresetCounterKey), 0);
  EXPECT_FALSE(panel()->lastAppliedPresetKey);
  ASSERT_TRUE(driver().alert());
  EXPECT_EQ(driver().alert()->alertTitle, "Edit not saved");
  // The confirmation belongs to a successful save, so its text must not be in the popup.
  EXPECT_NE(editor_->feedbackPopupTitle.lock()->text(), "Edit saved");
}

TEST_F(EditorPresets, ShareFromTheStackOpensTheLinkSheetOnTheEdit) {
  struct Case {
    const char* name;
    std::optional<std::string> catalogueEdit;
    // The name expected at the share hook. Upper-casing has to work on letters and not on bytes,
    // and it may lengthen the text: "größe" becomes "GRÖSSE".
    std::string presetName;
  } cases[] = {{"no host", std::nullopt, ""},
               {"an applied catalogue edit, in capitals", "Golden hour", "GOLDEN HOUR"},
               {"accented letters too", "Café größe", "CAFÉ GRÖSSE"}};
  std::vector<std::pair<std::shared_ptr<KivEditor>, std::string>> asked;
  // Stands in for the real share screen: it records the editor and the name it was asked with and
  // returns an empty controller to present.
  PhotoExportPresenting::install({.share = [&](EditVC& editor, const std::string& name) {
    asked.emplace_back(editor.kivEditor, name);
    return ui::ViewController::make();
  }});
  open(storePhoto());
  // Gives the stack an edit, so that its button and sheet can be opened.
  editor_->kivEditor->adjustments->contrast = 1.25f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    asked.clear();
    // A host stays in place for later cases, so the case without one has to come first.
    if (c.catalogueEdit) editor_->photoEditsHost = std::make_shared<CatalogueHost>(*c.catalogueEdit);
    auto sheet = openStack();
    ASSERT_TRUE(sheet);
    driver().tap("stackShareButton");
    driver().advance(1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, editor_->kivEditor);
    EXPECT_EQ(asked[0].second, c.presetName);
    auto shown = editor_->presentedViewController();
    ASSERT_TRUE(shown);
    auto* controller = shown->sheetPresentationController();
    ASSERT_TRUE(controller);
    ASSERT_EQ(controller->detents.size(), 1u);
    // The maximum offered is far above 508, so the result is the sheet's own height and not the
    // limit.
    EXPECT_EQ(controller->detents[0].resolvedValue({.maximumDetentValue = 2000}), 508);
    // The presented controller has to go before the next case can open the stack from the same
    // editor.
    shown->dismiss(false);
    driver().runUntilIdle();
  }
  // Clears the installed hook, whose lambda refers to a local of this test.
  PhotoExportPresenting::install({});
}

}  // namespace
}  // namespace mirvok
