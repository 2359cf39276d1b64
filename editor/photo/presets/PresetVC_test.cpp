#include "editor/photo/presets/PresetVC.h"

#include <gtest/gtest.h>

#include <fstream>

#include "Model/KivImage.h"
#include "Model/KivPreset.h"
#include "Model/KivPresetCore.h"
#include "Model/testdata/StoreFixture.h"
#include "home/HomeHandoffs.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/PresentationController.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"
#include "ui/ImageRedraw.h"
#include "ui/KitCells.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

using ImageRef = std::shared_ptr<const ui::Image>;

// The editor side: a small edit, applies recorded, completions held on request.
class FakeEditor final : public PresetPanelHost, public ui::ViewController {
 public:
  static std::shared_ptr<FakeEditor> make() {
    auto e = std::shared_ptr<FakeEditor>(new FakeEditor());
    e->editor = KivEditor::make(test::picture(96, 64), {96, 64});
    e->item = KivImage::make(nullptr);
    return e;
  }
  std::shared_ptr<KivEditor> panelEditor() const override { return editor; }
  std::shared_ptr<KivImage> panelImageItem() const override { return item; }
  // The name is recorded before the outcome is known, so `applied` counts requests, including
  // those that later fail.
  void applyLightweightPreset(const LightweightPreset& preset,
                              std::function<void(bool)> completion) override {
    applied.push_back(preset.name);
    if (holdApplies) {
      // From here the test owns the completion and must call it to end the apply. Another held
      // apply would replace it.
      held = std::move(completion);
      return;
    }
    // Completing through the main queue keeps the host's promise that the answer comes there,
    // after this call has returned. `ok` is copied now, so a later change of `applySucceeds` does
    // not alter an apply already under way.
    fnd::DispatchQueue::main()->async([completion, ok = applySucceeds] { completion(ok); });
  }
  void removeAllEdits() override { ++removals; }
  void showFeedbackPopup(const std::string& text) override { feedback.push_back(text); }
  // Without a live presenter the fake offers itself. A test that wants to inspect the presented
  // sheet points `presenter` at the panel instead.
  ui::ViewController& panelPresenter() override {
    auto p = presenter.lock();
    return p ? *p : *this;
  }
  // Weak, so that naming the panel as presenter does not keep it alive after the fixture lets go
  // of it.
  std::weak_ptr<ui::ViewController> presenter;

  std::shared_ptr<KivEditor> editor;
  std::shared_ptr<KivImage> item;
  std::vector<std::string> applied, feedback;
  int removals = 0;
  bool holdApplies = false, applySucceeds = true;
  std::function<void(bool)> held;

 private:
  FakeEditor() = default;
};

// The share-link sheet as the panel fills it.
class FakeShareSheet final : public ui::ViewController, public ShareLinkHandoff {
 public:
  void shareStoredPhoto(std::shared_ptr<KivImage>) override {}
  void shareVideoEdit(const PresetParams&, const std::string&) override {}
  void configurePresetShare(const std::string& name, const PresetParams&) override {
    names.push_back(name);
  }
  // Static because the registered scene factory creates the sheet, leaving the test no instance to
  // ask. The list outlives a single test, so it has to be cleared before use.
  static inline std::vector<std::string> names;
};

// Holds one panel, its fake host and the driver, and offers helpers that speak in strip sections
// and rows. Setting up does not open the panel, because each test first decides what the store and
// the switch contain.
class PresetPanel : public test::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    test::loadBundleOnce();
    ui::Application::shared().reset();
    // An explicit false switches the panel on; a test for the switched-off state removes the key
    // again before opening.
    fnd::UserDefaults::standard()->set("newPhotoEditsTab", false);
  }
  void TearDown() override {
    // Queued work is dropped unrun, then the driver goes before the panel it shows. The panel's
    // executor and renderer point back into this fixture, so the panel must not outlive it.
    jobs_.clear();
    driver_.reset();
    panel_.reset();
    host_.reset();
    fnd::UserDefaults::standard()->removeObject("newPhotoEditsTab");
    StoreFixture::TearDown();
  }

  // `source` picks the section: "own" edits appear under "My Edits" and "link" edits under "Link
  // Edits". The stored parameters are the defaults. Saving does not reload an open panel.
  static cd::ManagedObjectID save(const std::string& name, const std::string& source) {
    auto id = KivPresetCore::savePreset(PresetParams{}, name, source);
    EXPECT_TRUE(id);
    return *id;
  }

  // Opens the panel over the fake editor; previews render by `renderer` when the test runs
  // the queued jobs.
  void open() {
    host_ = FakeEditor::make();
    panel_ = PresetVC::make();
    // Host, executor and renderer are set before the driver exists, because showing the panel
    // loads its view, which makes the base image and queues the warm-up. Set later, they would
    // miss that first run.
    panel_->editVC = std::static_pointer_cast<PresetPanelHost>(host_);
    panel_->setRenderExecutor(
        [this](fnd::DispatchQueue::Work work) { jobs_.push_back(std::move(work)); });
    panel_->setPreviewRenderer(
        [this](const PresetParams&, const ImageRef&, const std::shared_ptr<KivImage>&, cg::Size) {
          // The n-th render is n pixels wide, so a preview tells when it was made.
          ++renders_;
          // The hook runs in the middle of a render, before its picture is returned, which lets a
          // test change the store or reload the panel while a warm-up is in progress.
          if (onRender_) onRender_();
          return test::picture(renders_, 1);
        });
    driver_ = std::make_unique<ui::Driver>(panel_);
    driver_->runUntilIdle();
  }
  // Runs the queued preview work, then the main queue.
  void runJobs() {
    // Each job is moved out and erased before it runs, since it may queue further work and make
    // the vector reallocate. Jobs added that way are run too; jobs queued later, while the main
    // queue drains, stay for the next call.
    while (!jobs_.empty()) {
      auto work = std::move(jobs_.front());
      jobs_.erase(jobs_.begin());
      work();
    }
    driver_->runUntilIdle();
  }
  ui::CollectionView& strip() { return *panel_->presetCollectionView.lock(); }
  // Gives the strip section, one more than the data index because of the link card: with "Link
  // Edits" and "My Edits" at indices 0 and 1, "My Edits" is section 2. A missing title gives -1,
  // and callers subtract 1 to get back to the data.
  int64_t sectionOf(const std::string& title) {
    for (size_t i = 0; i < panel_->presetsDataLight.size(); ++i)
      if (panel_->presetsDataLight[i].section == title) return int64_t(i) + 1;
    return -1;
  }
  // Scrolls the card into view before naming it, so that the driver has something on screen to
  // touch. This moves the strip, which matters to tests that compare offsets.
  std::string card(int64_t section, int64_t row) {
    strip().scrollToItem({section, row}, ui::CollectionView::ScrollPosition::centeredHorizontally,
                         false);
    driver_->runUntilIdle();
    return "presets.card." + std::to_string(section) + "." + std::to_string(row);
  }
  void tapCard(int64_t section, int64_t row) {
    driver_->tap(card(section, row));
    driver_->runUntilIdle();
  }
  std::shared_ptr<EditCVCell> cell(int64_t section, int64_t row) {
    return std::dynamic_pointer_cast<EditCVCell>(strip().cellForItem({section, row}));
  }
  // Returns the text as drawn on the card, which is upper-cased, unlike the name in the data. A
  // card without a cell or label gives an empty string.
  std::string nameShown(int64_t section, int64_t row) {
    auto c = cell(section, row);
    auto label = c ? c->editNameLabel.lock() : nullptr;
    return label ? label->text() : "";
  }
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (const auto& c : panel_->presetsDataLight) out.push_back(c.section);
    return out;
  }
  void longPress(int64_t section, int64_t row) {
    driver_->longPress(card(section, row));
    driver_->runUntilIdle();
  }
  // Titles in the order the alert holds them; an empty list when no alert is up.
  std::vector<std::string> alertActions() {
    std::vector<std::string> out;
    if (auto a = driver_->alert())
      for (const auto& action : a->actions()) out.push_back(action->title());
    return out;
  }

  std::shared_ptr<FakeEditor> host_;
  std::shared_ptr<PresetVC> panel_;
  std::unique_ptr<ui::Driver> driver_;
  // Work in the order the panel asked for it. After opening, the warm-up run is at the front and
  // the renders of single cells follow.
  std::vector<fnd::DispatchQueue::Work> jobs_;
  int renders_ = 0;
  std::function<void()> onRender_;
};

// Removing the key undoes the explicit false from the set-up, so the value the app starts with
// decides. All three ways in are tried: opening, the reload notification and a direct warm-up.
TEST_F(PresetPanel, SwitchedOffByDefaultItLoadsNothing) {
  fnd::UserDefaults::standard()->removeObject("newPhotoEditsTab");
  save("Mine", "own");
  open();
  EXPECT_TRUE(panel_->presetsDataLight.empty());
  EXPECT_TRUE(panel_->loadingIndicator.lock()->isHidden());
  // The link card's section remains even though no collection is loaded.
  EXPECT_EQ(strip().numberOfSections(), 1);
  fnd::NotificationCenter::defaultCenter().post("loadPresetCV");
  driver_->runUntilIdle();
  EXPECT_TRUE(panel_->presetsDataLight.empty());
  EXPECT_TRUE(jobs_.empty());
  panel_->warmThumbnails();
  EXPECT_TRUE(jobs_.empty());
}

TEST_F(PresetPanel, SavedSectionsComeFirstWithCountedHeaders) {
  save("one", "own");
  save("two", "own");
  save("three", "own");
  save("shared", "link");
  open();
  // Stops the test here if sections are missing, since the lines below index the first three.
  ASSERT_GE(panel_->presetsDataLight.size(), 3u);
  EXPECT_EQ(titles()[0], "Link Edits");
  EXPECT_EQ(titles()[1], "My Edits");
  EXPECT_EQ(titles()[2], "Essentials");
  // `headerTitle` takes the data index, 1 here, while the header view of the same collection is
  // asked for below with strip section 2.
  EXPECT_EQ(panel_->headerTitle(1), "MY EDITS (3)");
  EXPECT_EQ(panel_->presetsDataLight[1].items[0].name, "three");  // newest first
  EXPECT_EQ(strip().numberOfSections(), int64_t(panel_->presetsDataLight.size()) + 1);
  EXPECT_EQ(strip().numberOfItems(0), 1);
  driver_->runUntilIdle();
  auto header = strip().supplementaryView(ui::CollectionView::elementKindSectionHeader, {2, 0});
  ASSERT_TRUE(header);
  auto label = std::dynamic_pointer_cast<ZLabelSubHeader>(header->subviews().at(0));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "MY EDITS (3)");
  // For a pure rotation `b` is the sine of the angle, and the sine of -90 degrees is -1.
  EXPECT_NEAR(label->transform().b, -1, 1e-9);  // a quarter turn back: it reads upwards
}

TEST_F(PresetPanel, TheSwapRuleAsksOnceTheUserAgrees) {
  open();
  host_->editor->adjustments->brightness = 0.3f;  // the photo carries an edit
  const int64_t s = sectionOf("Essentials");
  tapCard(s, 0);
  ASSERT_TRUE(driver_->alert());
  EXPECT_EQ(driver_->alert()->alertTitle, "Swap current edit?");
  EXPECT_EQ(alertActions(), (std::vector<std::string>{"No", "Yes"}));
  EXPECT_TRUE(driver_->chooseAlertAction("No"));
  EXPECT_TRUE(host_->applied.empty());
  tapCard(s, 1);
  ASSERT_TRUE(driver_->alert());  // "No" keeps asking
  EXPECT_TRUE(driver_->chooseAlertAction("Yes"));
  driver_->runUntilIdle();
  EXPECT_EQ(host_->applied.size(), 1u);
  // The fake never touches the adjustments, so the photo still carries an edit here. The missing
  // question is therefore due to the earlier "Yes" alone.
  tapCard(s, 2);
  EXPECT_FALSE(driver_->alert());
  EXPECT_EQ(host_->applied.size(), 2u);
}

// Only the first tap finds a photo without an edit. Rows 1 and 2 replace one, yet raise no
// question, because the first apply went through without needing consent.
TEST_F(PresetPanel, APhotoWithoutEditsNeverAsks) {
  open();
  const int64_t s = sectionOf("Films");
  for (int64_t row : {0, 1, 2}) {
    tapCard(s, row);
    EXPECT_FALSE(driver_->alert());
    host_->editor->adjustments->brightness = 0.3f;  // it has one now
  }
  EXPECT_EQ(host_->applied.size(), 3u);
}

TEST_F(PresetPanel, TheAppliedCardShowsAddedThenRemovesEveryEdit) {
  open();
  const int64_t s = sectionOf("Essentials");
  tapCard(s, 0);
  const auto key = panel_->presetsDataLight[size_t(s - 1)].items[0].stableKey();
  EXPECT_EQ(panel_->lastAppliedPresetKey, key);
  EXPECT_EQ(nameShown(s, 0), "ADDED!");
  // The flash is a neon bar with black words, readable on the panel in either appearance.
  EXPECT_EQ(cell(s, 0)->editNameLabel.lock()->backgroundColor(), ui::Color::named("ColorNEON"));
  EXPECT_EQ(cell(s, 0)->editNameLabel.lock()->textColor(), ui::Color::black());
  ASSERT_TRUE(cell(s, 0)->resetOverlayView);
  EXPECT_FALSE(cell(s, 0)->resetOverlayView->isHidden());
  // 0.9 and then 0.1 seconds stop just before and exactly at `kAddedSeconds`, 1.0, so the flash is
  // seen both still up and gone.
  driver_->advance(0.9);
  EXPECT_EQ(nameShown(s, 0), "ADDED!");
  driver_->advance(0.1);
  const std::string upper = [&] {
    std::string n = panel_->presetsDataLight[size_t(s - 1)].items[0].name;
    // `toupper` is undefined for negative values, which a plain `char` may hold, hence the cast to
    // unsigned first.
    for (char& c : n) c = char(std::toupper(static_cast<unsigned char>(c)));
    return n;
  }();
  EXPECT_EQ(nameShown(s, 0), upper);
  EXPECT_EQ(cell(s, 0)->editNameLabel.lock()->textColor(), ui::Color::named("ColorText"));
  EXPECT_FALSE(cell(s, 0)->editNameLabel.lock()->backgroundColor());

  tapCard(s, 0);  // the applied card again
  EXPECT_EQ(host_->removals, 1);
  EXPECT_FALSE(panel_->lastAppliedPresetKey);
  EXPECT_TRUE(cell(s, 0)->resetOverlayView->isHidden());
  EXPECT_EQ(host_->applied.size(), 1u);
  // The removal cleared the applied key, so the same card counts as a fresh choice and the apply
  // count goes from 1 to 2.
  tapCard(s, 0);  // and once more: applied again
  EXPECT_EQ(host_->applied.size(), 2u);
}

TEST_F(PresetPanel, TapsDuringAnApplyAreIgnoredAndAFailureFreesThePanel) {
  open();
  host_->holdApplies = true;
  const int64_t s = sectionOf("Essentials");
  tapCard(s, 0);
  EXPECT_TRUE(panel_->isApplyingPreset);
  EXPECT_FALSE(panel_->view()->isUserInteractionEnabled());
  // Calls the delegate method directly, because a touch would already be stopped by the disabled
  // view. This way the panel's own check during an apply is what is tested.
  panel_->didSelectItem(strip(), {s, 1});
  driver_->runUntilIdle();
  EXPECT_EQ(host_->applied.size(), 1u);
  host_->held(false);  // the apply failed
  driver_->runUntilIdle();
  EXPECT_FALSE(panel_->isApplyingPreset);
  EXPECT_TRUE(panel_->view()->isUserInteractionEnabled());
  EXPECT_FALSE(panel_->lastAppliedPresetKey);
  EXPECT_NE(nameShown(s, 0), "ADDED!");
  host_->holdApplies = false;
  tapCard(s, 1);
  EXPECT_EQ(host_->applied.size(), 2u);
}

TEST_F(PresetPanel, AppliedSavedEditsAreRecordedWithoutTheirName) {
  save("Secret name", "own");
  open();
  // Collection is on only around the two taps, so the log gains exactly their events, the saved
  // edit first and the built-in one second.
  svc::Analytics::setAnalyticsCollectionEnabled(true);
  tapCard(sectionOf("My Edits"), 0);
  tapCard(sectionOf("Films"), 0);
  svc::Analytics::setAnalyticsCollectionEnabled(false);
  std::ifstream in(fnd::Container::logs() / "analytics.jsonl");
  std::vector<std::string> presets;
  for (std::string line; std::getline(in, line);) {
    const auto json = fnd::parseJSON(line);
    if (json["event"] == "presetApplied") presets.push_back(json["parameters"]["preset"]);
  }
  ASSERT_EQ(presets.size(), 2u);
  EXPECT_EQ(presets[0], "USER GENERATED");
  EXPECT_NE(presets[1], "USER GENERATED");
}

TEST_F(PresetPanel, AReloadScrollsToTheNamedSection) {
  save("shared", "link");
  open();
  auto offsetFor = [&](const std::optional<std::string>& target) {
    // Starts far to the right, so that a reload which fails to scroll cannot pass by already being
    // in the right place.
    strip().setContentOffset({2000, 0});
    std::map<std::string, std::any> info;
    if (target) info["scrollTo"] = *target;
    fnd::NotificationCenter::defaultCenter().post("loadPresetCV", nullptr, info);
    driver_->runUntilIdle();
    return strip().contentOffset().x;
  };
  auto expected = [&](int64_t section) {
    // Finds the target offset by scrolling the strip itself, which spares the test any layout
    // numbers. It moves the strip, so the offset under test must be read beforehand.
    strip().scrollToItem({section, 0}, ui::CollectionView::ScrollPosition::centeredHorizontally,
                         false);
    return strip().contentOffset().x;
  };
  const double toLink = offsetFor(std::string("Link Edits"));
  EXPECT_EQ(toLink, expected(sectionOf("Link Edits")));
  // The new section lands behind "Link Edits", as section 2. A reload without a target then has to
  // pass over the first section to reach it.
  save("mine", "own");
  const double toMine = offsetFor(std::nullopt);  // no user info: "My Edits"
  EXPECT_EQ(sectionOf("My Edits"), 2);
  EXPECT_EQ(toMine, expected(2));
  EXPECT_GT(toMine, toLink);
  // An unknown section name falls back to the first collection, section 1, not to the link card in
  // section 0.
  const double toMissing = offsetFor(std::string("Gone"));
  EXPECT_EQ(toMissing, expected(1));
}

TEST_F(PresetPanel, PreviewsRenderInSectionAndItemOrder) {
  save("a", "own");
  save("b", "own");
  open();
  // The editor's 96 × 64 preview, fitted into the 660 × 660 base.
  ASSERT_TRUE(panel_->imgOriginal);
  EXPECT_EQ(panel_->imgOriginal->size(), (cg::Size{660, 660}));
  // The warm-up is the first job; the cells' own renders come after it.
  ASSERT_FALSE(jobs_.empty());
  auto warm = std::move(jobs_.front());
  // Drops the cells' own renders. They share the render counter and would break the match between
  // a picture's width and its place in the run.
  jobs_.clear();
  warm();
  driver_->runUntilIdle();
  int64_t expected = 0;
  for (const auto& c : panel_->presetsDataLight)
    for (const auto& i : c.items) {
      ASSERT_TRUE(i.thumbnail) << i.name;
      // The count runs on across sections: if the first collection has two items, they are 1 and 2
      // pixels wide and the next collection starts at 3.
      EXPECT_EQ(i.thumbnail->pixelWidth(), ++expected) << c.section << "/" << i.name;
    }
  EXPECT_FALSE(panel_->isWarmingThumbs);
}

TEST_F(PresetPanel, AZeroSizedEditorPictureGivesAPlaceholderBase) {
  open();
  auto empty = PresetVC::make();
  auto host = FakeEditor::make();
  host->editor->previewImage = ui::Image::make(0, 0, {}, 1);
  empty->editVC = std::static_pointer_cast<PresetPanelHost>(host);
  // Throws preview work away, since only the base image, made while the view loads, is of
  // interest.
  empty->setRenderExecutor([](fnd::DispatchQueue::Work) {});
  empty->view();
  ASSERT_TRUE(empty->imgOriginal);
  EXPECT_EQ(empty->imgOriginal->size(), (cg::Size{660, 660}));
  EXPECT_EQ(empty->imgOriginal->pixels(), placeholderImage({660, 660})->pixels());
}

TEST_F(PresetPanel, ASaveDuringARunStopsItAndTheNextRendersOnlyWhatIsMissing) {
  save("a", "own");
  open();
  auto warm = std::move(jobs_.front());
  jobs_.clear();
  int rendered = 0;
  // The first render passes untouched. The second saves an edit and posts the reload from inside
  // the running warm-up, and the counter makes sure this happens once.
  onRender_ = [&] {
    if (++rendered == 2) {
      // Halfway: an edit is saved and the panel reloads.
      save("new", "own");
      fnd::NotificationCenter::defaultCenter().post("loadPresetCV");
    }
  };
  warm();
  // The run learns of the reload when it is about to take its third job, so the second render
  // still finishes.
  EXPECT_EQ(rendered, 2);  // the old run stopped at its next job
  driver_->runUntilIdle();
  const auto& mine = panel_->presetsDataLight[size_t(sectionOf("My Edits") - 1)].items;
  ASSERT_EQ(mine.size(), 2u);
  // Index 0 is the edit saved halfway, as the newest comes first; the old run never had it in its
  // list.
  EXPECT_FALSE(mine[0].thumbnail);
  // The new run renders what is missing: both saved edits and the built-ins not yet done.
  size_t missing = 0;
  for (const auto& c : panel_->presetsDataLight)
    for (const auto& i : c.items) missing += i.thumbnail ? 0 : 1;
  onRender_ = nullptr;
  // Restarted so that it counts the second run alone and can be compared with the gaps counted
  // just above.
  renders_ = 0;
  ASSERT_FALSE(jobs_.empty());
  auto next = std::move(jobs_.front());
  jobs_.clear();
  next();
  driver_->runUntilIdle();
  EXPECT_EQ(size_t(renders_), missing);
}

TEST_F(PresetPanel, NoPreviewLandsOnAnItemThatMovedOrWasRenamed) {
  save("a", "own");
  save("b", "own");
  open();
  // Discards the opening warm-up, leaving the single cell render started below as the only one
  // that could deliver a preview.
  jobs_.clear();
  const int64_t mine = sectionOf("My Edits");
  // A cell render in flight for "b" (row 0), then the item is renamed.
  LightweightPreset b = panel_->presetsDataLight[size_t(mine - 1)].items[0];
  auto c = cell(mine, 0);
  ASSERT_TRUE(c);
  // The render gets a copy of the item with its old name. The stored item is renamed before the
  // work runs, so the result no longer matches what is at that place.
  panel_->renderCellThumbnail(*c, {mine, 0}, b);
  panel_->presetsDataLight[size_t(mine - 1)].items[0].name = "renamed";
  runJobs();
  EXPECT_FALSE(panel_->presetsDataLight[size_t(mine - 1)].items[0].thumbnail);

  // A warm-up in flight, then "renamed" is deleted: "a" moves into its place.
  panel_->isWarmingThumbs = false;
  // The run thrown away earlier never reached its end, so its flag had to be reset by hand before
  // a new run could start.
  panel_->warmThumbnails();
  ASSERT_FALSE(jobs_.empty());
  auto warm = std::move(jobs_.back());
  jobs_.clear();
  // The index path uses the strip section and the second argument the data index, so the same
  // collection appears as `mine` and `mine - 1`.
  panel_->deleteEdit({mine, 0}, mine - 1);
  warm();
  driver_->runUntilIdle();
  EXPECT_FALSE(panel_->presetsDataLight[size_t(mine - 1)].items[0].thumbnail);
  EXPECT_EQ(panel_->presetsDataLight[size_t(mine - 1)].items[0].name, "a");
}

TEST_F(PresetPanel, OnlySavedEditsHaveAMenu) {
  save("mine", "own");
  save("shared", "link");
  open();
  longPress(sectionOf("Essentials"), 0);
  EXPECT_FALSE(driver_->alert());
  // The link card is in section 0 and the strip was scrolled away by the press above, so it is
  // brought back before it can be pressed.
  panel_->scrollToStart(false);
  driver_->runUntilIdle();
  driver_->longPress("presets.link");
  EXPECT_FALSE(driver_->alert());
  longPress(sectionOf("My Edits"), 0);
  ASSERT_TRUE(driver_->alert());
  EXPECT_EQ(driver_->alert()->alertTitle, "Change the MINE Edit");
  EXPECT_EQ(alertActions(),
            (std::vector<std::string>{"Delete", "Rename", "Update to current", "Share edit",
                                      "Move to Link Edits", "Cancel"}));
  EXPECT_EQ(driver_->alert()->actions().back()->style(), ui::AlertAction::Style::destructive);
  EXPECT_TRUE(driver_->chooseAlertAction("Cancel"));
  longPress(sectionOf("Link Edits"), 0);
  ASSERT_TRUE(driver_->alert());
  // Index 4 is the move entry, and it names the other saved section: a link edit is offered "My
  // Edits", and the reverse.
  EXPECT_EQ(alertActions()[4], "Move to My Edits");
}

TEST_F(PresetPanel, DeletingTheLastEditOfASectionRemovesIt) {
  save("only", "own");
  save("l1", "link");
  save("l2", "link");
  open();
  longPress(sectionOf("My Edits"), 0);
  EXPECT_TRUE(driver_->chooseAlertAction("Delete"));
  // Deleting is given half a second of driver time before its result is checked; the other menu
  // actions are checked once the queue is idle.
  driver_->advance(0.5);
  EXPECT_EQ(sectionOf("My Edits"), -1);
  EXPECT_EQ(titles()[0], "Link Edits");
  EXPECT_EQ(panel_->headerTitle(0), "LINK EDITS (2)");
  EXPECT_EQ(KivPresetCore::fetchOwnPresets().size(), 0u);
  EXPECT_EQ(host_->feedback, (std::vector<std::string>{"Edit deleted"}));
  EXPECT_EQ(strip().numberOfSections(), int64_t(panel_->presetsDataLight.size()) + 1);
  // With "My Edits" gone the link edits are still at data index 0, so their header is in section
  // 1.
  auto header = strip().supplementaryView(ui::CollectionView::elementKindSectionHeader, {1, 0});
  ASSERT_TRUE(header);
  EXPECT_EQ(std::dynamic_pointer_cast<ZLabelSubHeader>(header->subviews().at(0))->text(),
            "LINK EDITS (2)");
}

TEST_F(PresetPanel, ARenameIsTrimmedAndABlankOneIgnored) {
  save("old", "own");
  open();
  const int64_t s = sectionOf("My Edits");
  // Three blanks trim to nothing, so "old" stays and no feedback appears. "  dusk  " is stored as
  // "dusk" and reported. The blank case goes first, while the name is still "old".
  for (const auto& [typed, stored] :
       std::vector<std::pair<std::string, std::string>>{{"   ", "old"}, {"  dusk  ", "dusk"}}) {
    SCOPED_TRACE(typed);
    host_->feedback.clear();
    longPress(s, 0);
    EXPECT_TRUE(driver_->chooseAlertAction("Rename"));
    auto alert = driver_->alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle, "Name of Edit");
    alert->textFields().at(0)->setText(typed);
    EXPECT_TRUE(driver_->chooseAlertAction("Save"));
    driver_->runUntilIdle();
    EXPECT_EQ(panel_->presetsDataLight[size_t(s - 1)].items[0].name, stored);
    EXPECT_EQ(KivPresetCore::fetchOwnPresets().at(0)->presetName().value_or(""), stored);
    EXPECT_EQ(host_->feedback.empty(), stored == "old");
  }
  EXPECT_EQ(nameShown(s, 0), "DUSK");
}

TEST_F(PresetPanel, TheRenameFieldClearsAndTypesCapitals) {
  save("old", "own");
  open();
  const int64_t s = sectionOf("My Edits");
  longPress(s, 0);
  EXPECT_TRUE(driver_->chooseAlertAction("Rename"));
  driver_->advance(1);
  auto alert = driver_->alert();
  ASSERT_TRUE(alert);
  auto field = alert->textFields().at(0);
  EXPECT_EQ(field->text(), "OLD");
  auto clear = driver_->findByLabel(ui::TextField::kClearButtonLabel);
  ASSERT_TRUE(clear);
  driver_->tap(driver_->centerOf(*clear));
  EXPECT_EQ(field->text(), "");
  driver_->type("dusk light");
  // The capitals come from typing into the field, not from saving: a text set directly on the
  // field is stored in the case it was given.
  EXPECT_EQ(field->text(), "DUSK LIGHT");
  EXPECT_TRUE(driver_->chooseAlertAction("Save"));
  driver_->runUntilIdle();
  EXPECT_EQ(KivPresetCore::fetchOwnPresets().at(0)->presetName().value_or(""), "DUSK LIGHT");
  EXPECT_EQ(nameShown(s, 0), "DUSK LIGHT");
}

TEST_F(PresetPanel, MovingToLinkEditsCreatesTheSection) {
  save("mine", "own");
  open();
  EXPECT_EQ(sectionOf("Link Edits"), -1);
  longPress(sectionOf("My Edits"), 0);
  EXPECT_TRUE(driver_->chooseAlertAction("Move to Link Edits"));
  driver_->runUntilIdle();
  EXPECT_EQ(titles()[0], "Link Edits");
  EXPECT_EQ(sectionOf("My Edits"), -1);
  EXPECT_EQ(host_->feedback, (std::vector<std::string>{"Moved to Link Edits"}));
  EXPECT_EQ(KivPresetCore::fetchLinkPresets().size(), 1u);
}

TEST_F(PresetPanel, UpdateToCurrentStoresTheOpenEdit) {
  save("mine", "own");
  open();
  // The edit was saved with default parameters, so finding 1.3 in it later shows that the editor's
  // current state was stored.
  host_->editor->adjustments->contrast = 1.3f;
  longPress(sectionOf("My Edits"), 0);
  EXPECT_TRUE(driver_->chooseAlertAction("Update to current"));
  driver_->runUntilIdle();
  EXPECT_EQ(host_->feedback, (std::vector<std::string>{"Edit updated"}));
  const auto& item = panel_->presetsDataLight[size_t(sectionOf("My Edits") - 1)].items.at(0);
  EXPECT_FLOAT_EQ(item.params.contrast, 1.3f);
  EXPECT_EQ(item.name, "mine");
}

TEST_F(PresetPanel, AChangeTheStoreRefusesIsReportedAndTheCardStaysAsStored) {
  save("mine", "own");
  open();
  const int64_t s = sectionOf("My Edits");
  const auto refused = std::vector<std::string>{"Couldn't save the change"};
  const auto choose = [&](const std::string& action) {
    host_->feedback.clear();
    longPress(s, 0);
    // Armed after the menu is open and just before the choice. For "Rename" nothing is written
    // until "Save" is chosen, so the refusal waits for that step.
    poisonNextSave();
    EXPECT_TRUE(driver_->chooseAlertAction(action)) << action;
  };
  choose("Delete");
  driver_->advance(0.5);
  EXPECT_EQ(host_->feedback, refused);
  EXPECT_EQ(panel_->presetsDataLight[size_t(s - 1)].items.size(), 1u);

  choose("Rename");
  driver_->alert()->textFields().at(0)->setText("dusk");
  EXPECT_TRUE(driver_->chooseAlertAction("Save"));
  driver_->runUntilIdle();
  EXPECT_EQ(host_->feedback, refused);
  EXPECT_EQ(panel_->presetsDataLight[size_t(s - 1)].items[0].name, "mine");

  for (const char* action : {"Move to Link Edits", "Update to current"}) {
    SCOPED_TRACE(action);
    choose(action);
    driver_->runUntilIdle();
    EXPECT_EQ(host_->feedback, refused);
    EXPECT_EQ(sectionOf("My Edits"), s);
  }
  // Discards whatever the refused saves left pending in the context, so the fetches below show
  // what the store really holds.
  context()->rollback();
  ASSERT_EQ(KivPresetCore::fetchOwnPresets().size(), 1u);
  EXPECT_EQ(KivPresetCore::fetchOwnPresets().at(0)->presetName().value_or(""), "mine");
}

TEST_F(PresetPanel, DeletingAnEditAlreadyGoneFromTheStoreRemovesItsCard) {
  save("gone", "own");
  save("kept", "own");
  open();
  const int64_t s = sectionOf("My Edits");
  const auto& mine = panel_->presetsDataLight[size_t(s - 1)].items;
  // Looks the row up by name rather than relying on the order of two edits saved one after the
  // other.
  const size_t goneAt = mine.at(0).name == "gone" ? 0 : 1;
  // Deleted elsewhere, with no reload of the panel.
  ASSERT_TRUE(KivPresetCore::deletePreset(KivPresetCore::preset(*mine.at(goneAt).objectID)));
  longPress(s, int64_t(goneAt));
  EXPECT_TRUE(driver_->chooseAlertAction("Delete"));
  driver_->advance(0.5);
  // An edit the store no longer has counts as deleted, not refused: the user wanted it gone, and
  // its card has to leave the strip.
  EXPECT_EQ(host_->feedback, std::vector<std::string>{"Edit deleted"});
  ASSERT_EQ(panel_->presetsDataLight[size_t(s - 1)].items.size(), 1u);
  EXPECT_EQ(panel_->presetsDataLight[size_t(s - 1)].items[0].name, "kept");
  ASSERT_EQ(KivPresetCore::fetchOwnPresets().size(), 1u);
  EXPECT_EQ(KivPresetCore::fetchOwnPresets()[0]->presetName().value_or(""), "kept");

  // The last card of its section takes the section with it.
  ASSERT_TRUE(KivPresetCore::deletePreset(KivPresetCore::fetchOwnPresets()[0]));
  host_->feedback.clear();
  longPress(s, 0);
  EXPECT_TRUE(driver_->chooseAlertAction("Delete"));
  driver_->advance(0.5);
  EXPECT_EQ(host_->feedback, std::vector<std::string>{"Edit deleted"});
  EXPECT_EQ(sectionOf("My Edits"), -1);
}

TEST_F(PresetPanel, ShareOpensTheLinkSheetWithTheNameUpperCased) {
  // Takes the place of the share scene, so the panel's own lookup produces the recording sheet.
  ui::Storyboard::registerScene("Main", "ShareEditVC",
                                [] { return std::make_shared<FakeShareSheet>(); });
  FakeShareSheet::names.clear();
  save("dusk", "own");
  open();
  host_->presenter = panel_;
  longPress(sectionOf("My Edits"), 0);
  EXPECT_TRUE(driver_->chooseAlertAction("Share edit"));
  driver_->runUntilIdle();
  EXPECT_EQ(FakeShareSheet::names, (std::vector<std::string>{"DUSK"}));
  auto shown = panel_->presentedViewController();
  ASSERT_TRUE(shown);
  auto* sheet = shown->sheetPresentationController();
  ASSERT_TRUE(sheet);
  ASSERT_EQ(sheet->detents.size(), 1u);
  EXPECT_EQ(sheet->detents[0].resolvedValue({1000, {}}), 508);
}

TEST_F(PresetPanel, AReloadBetweenThePressAndTheChoiceDeletesNothingElse) {
  save("first", "own");
  save("second", "own");
  open();
  const int64_t s = sectionOf("My Edits");
  const auto& mine = panel_->presetsDataLight[size_t(s - 1)].items;
  // The id and the name are copied because the reload below replaces the items that `mine` refers
  // to.
  const auto above = *mine.at(0).objectID;
  const std::string pressed = mine.at(1).name;
  longPress(s, 1);
  ASSERT_TRUE(driver_->alert());
  // Meanwhile the edit above it goes and the panel reloads: the pressed edit moves up a row.
  KivPresetCore::deletePreset(KivPresetCore::preset(above));
  fnd::NotificationCenter::defaultCenter().post("loadPresetCV");
  driver_->runUntilIdle();
  EXPECT_TRUE(driver_->chooseAlertAction("Delete"));
  driver_->advance(0.5);
  std::vector<std::string> left;
  for (const auto& p : KivPresetCore::fetchOwnPresets())
    left.push_back(p->presetName().value_or(""));
  EXPECT_EQ(left, std::vector<std::string>{pressed});
  EXPECT_EQ(panel_->presetsDataLight[size_t(s - 1)].items.size(), 1u);
  // The pressed edit was in row 1 and is in row 0 by the time "Delete" is chosen. As it is not
  // where the menu found it, nothing is deleted and nothing is reported, and it remains as the
  // only edit.
  EXPECT_TRUE(host_->feedback.empty());
}

}  // namespace
}  // namespace mirvok
