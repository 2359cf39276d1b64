/*
 * Runs the tool strip inside an opened editor and checks what the strip, the tool panels and the
 * edit hold afterwards. Control enters in two ways: notifications posted to the default center,
 * and simulated taps on cells and buttons. A tap or a "preptool" post ends in a tool being opened,
 * which records the tool in the editor, fills a panel from the adjustments and stores the start
 * values that cancel restores. Tests write the adjustments directly, so the strip needs a
 * "loadToolCV" post before its cells are compared. A test that opens several tools in turn closes
 * the panel in between, except where it checks what happens with one still open.
 */
#include "editor/photo/ToolsVC.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "editor/cropper/CropperViewController.h"
#include "editor/photo/EditVC.h"
#include "editor/photo/ToolBadges.h"
#include "editor/photo/testdata/EditorFixture.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"
#include "render/photo/GetLTool.h"
#include "render/photo/LAdjustments.h"
#include "render/photo/MotionBlurKernels.h"
#include "editor/photo/MotionPathView.h"

namespace mirvok {
namespace {

using test::EditorFixture;

// The strip's delegate, counting the scrolls that ended an animation; the strip keeps its
// layout answers.
class ScrollAnimationEnds final : public ui::CollectionViewDelegate {
 public:
  // Keeps a strong reference to the strip and forwards only the two layout questions. Item
  // selection is not forwarded, so a tap on a cell opens no tool while this object is the
  // delegate.
  explicit ScrollAnimationEnds(std::shared_ptr<ToolsVC> strip) : strip_(std::move(strip)) {}
  std::optional<cg::Size> sizeForItem(ui::CollectionView& v, const ui::IndexPath& ip) override {
    return strip_->sizeForItem(v, ip);
  }
  std::optional<double> minimumLineSpacing(ui::CollectionView& v, int64_t section) override {
    return strip_->minimumLineSpacing(v, section);
  }
  // Tests set the count back to zero before each scroll they measure, so it reads as the number of
  // animations since then.
  void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { ++count; }
  int count = 0;

 private:
  std::shared_ptr<ToolsVC> strip_;
};

class ToolsVCTest : public EditorFixture {
 protected:
  // The installed registry outlives a test, so an empty one backed by the standard defaults
  // replaces it here. Otherwise the Contrast badge of one test, and its defaults file in a deleted
  // directory, would carry over into the next.
  void TearDown() override {
    ToolBadgeRegistry::install(ToolBadgeRegistry({}, {}, fnd::UserDefaults::standard()));
    EditorFixture::TearDown();
  }
  // Applies the optional edit before the strip is opened, so the first cells and panels already
  // see the changed values. The menu is scrolled without animation and pending work is run before
  // the tap, which puts the tools entry in place to receive it.
  std::shared_ptr<EditVC> openEditor(const std::function<void(LAdjustments&)>& edit = {}) {
    auto editor = open(storePhoto());
    if (edit) edit(*editor->kivEditor->adjustments);
    auto& menu = *editor->menuCollectionView.lock();
    menu.scrollToItem({0, EditVC::tools}, ui::CollectionView::ScrollPosition::centeredHorizontally,
                      false);
    driver().runUntilIdle();
    driver().tap("menu." + std::to_string(EditVC::tools));
    settle();
    return editor;
  }
  // Both accessors dereference a locked weak pointer without a check, so call them only once
  // openEditor has returned.
  ToolsVC& tools() { return *editor_->toolsVC.lock(); }
  ui::CollectionView& strip() { return *tools().toolsCollectionView.lock(); }
  // Pending work is run after the post, so a caller can check the result on the next line.
  // Animations still need the driver's clock to be advanced.
  void post(const std::string& name, std::map<std::string, std::any> info = {}) {
    fnd::NotificationCenter::defaultCenter().post(name, nullptr, std::move(info));
    driver().runUntilIdle();
  }
  // Shows the list the tool is in and taps its cell.
  void tapTool(const std::string& id) {
    // The list is found by tool id, not by the label shown: "Brightness" is the id of the tool
    // labelled Exposure. An id that is neither an effect nor a texture falls through to the basic
    // tools.
    GetLTool catalogue;
    const auto in = [&](const std::vector<std::shared_ptr<LTool>>& list) {
      return std::ranges::any_of(list, [&](const auto& t) { return *t->id == id; });
    };
    post(in(catalogue.effects()) ? "fxSelectedTrue"
                                 : in(catalogue.textures()) ? "textureSelected" : "fxSelectedFalse");
    // The post above changes only which list is selected; this one makes the strip show it, so the
    // two must keep this order.
    post("loadToolCV");
    const auto& list = tools().currentTools();
    for (size_t i = 0; i < list.size(); ++i)
      if (*list[i]->id == id)
        strip().scrollToItem({0, int64_t(i)}, ui::CollectionView::ScrollPosition::centeredHorizontally,
                             false);
    driver().runUntilIdle();
    driver().tap("tool." + id);
    driver().runUntilIdle();
  }
  // Opens a tool the way the edit stack does, while a panel may cover the strip.
  void prepTool(const std::string& id) {
    // Posts the catalogue's shared tool object, the payload type the handler accepts, and bypasses
    // the strip's cells. An id found in no list posts nothing.
    GetLTool catalogue;
    for (const auto& list : {catalogue.basics(), catalogue.effects(), catalogue.textures()})
      for (const auto& tool : list)
        if (*tool->id == id) post("preptool", {{"tool", tool}});
  }
  std::string text(const std::weak_ptr<ZLabelSubHeader>& label) { return label.lock()->text(); }
  bool shown(const std::weak_ptr<ui::View>& v) { return !v.lock()->isHidden(); }
  // Scrolls to each item before asking for its cell, and so leaves the strip at its last item. An
  // item without a ToolCVCell gives "?", which keeps positions in the result aligned with the
  // list.
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (int64_t i = 0; i < strip().numberOfItems(0); ++i) {
      strip().scrollToItem({0, i}, ui::CollectionView::ScrollPosition::centeredHorizontally, false);
      driver().runUntilIdle();
      auto cell = std::dynamic_pointer_cast<ToolCVCell>(strip().cellForItem({0, i}));
      out.push_back(cell ? cell->toolLabel.lock()->text() : "?");
    }
    return out;
  }
  // One icon serves both the changed mark and the badge, so true does not tell which of them is
  // showing. A missing cell counts as not shown.
  bool indicatorShown(int64_t item) {
    strip().scrollToItem({0, item}, ui::CollectionView::ScrollPosition::centeredHorizontally, false);
    driver().runUntilIdle();
    auto cell = std::dynamic_pointer_cast<ToolCVCell>(strip().cellForItem({0, item}));
    return cell && !cell->activeToolIcon.lock()->isHidden();
  }
};

TEST_F(ToolsVCTest, EachListNotificationChoosesTheListTheNextReloadShows) {
  auto editor = openEditor();
  EXPECT_EQ(labels(), (std::vector<std::string>{"CROP", "EXPOSURE", "CONTRAST", "WHITE BALANCE",
                                                "SKIN TONE", "SHADOWS", "HIGHLIGHTS",
                                                "SATURATION", "VIBRANCE", "HSL", "SHARPEN"}));
  // This sets the selection alone. Basic tools and effects both have 11 entries, so the counts
  // cannot tell the lists apart; the first label, "GRAIN" after the reload, does.
  post("fxSelectedTrue");
  EXPECT_EQ(tools().selectedTools, 1);
  EXPECT_EQ(strip().numberOfItems(0), 11);
  post("loadToolCV");
  EXPECT_EQ(strip().numberOfItems(0), 11);
  EXPECT_EQ(labels().front(), "GRAIN");
  post("textureSelected");
  post("loadToolCV");
  EXPECT_EQ(labels(), (std::vector<std::string>{"EDGES", "PAPER", "ARCHIVE", "LIGHT", "DIGITAL"}));
  post("fxSelectedFalse");
  post("loadToolCV");
  EXPECT_EQ(strip().numberOfItems(0), 11);
  auto size = tools().sizeForItem(strip(), {0, 0});
  EXPECT_EQ(size, (cg::Size{86, 92}));
  EXPECT_EQ(tools().minimumLineSpacing(strip(), 0), 4);
}

TEST_F(ToolsVCTest, ScrollingToTheStartAndCentringATool) {
  openEditor();
  auto& view = strip();
  // Reads the resting offset of the centred first item from the view itself, so the cases below
  // compare with the real layout instead of assuming zero.
  const double start = [&] {
    view.scrollToItem({0, 0}, ui::CollectionView::ScrollPosition::centeredHorizontally, false);
    return view.contentOffset().x;
  }();
  // The scroll is animated only for a stored Boolean true. False, a missing key and the string
  // "yes" all jump there at once, but every case has to end at the same offset.
  struct Case {
    const char* name;
    std::map<std::string, std::any> info;
    int animations;
  } scrolls[] = {{"animated", {{"animated", true}}, 1},
                 {"not animated", {{"animated", false}}, 0},
                 {"no user info", {}, 0},
                 {"not a Boolean", {{"animated", std::string("yes")}}, 0}};
  // Only an animated scroll ends with the end-of-animation call.
  auto ends = std::make_shared<ScrollAnimationEnds>(
      std::static_pointer_cast<ToolsVC>(tools().shared_from_this()));
  // Replaces the strip as delegate. Because sizes and spacing are still answered by the strip, the
  // layout, and with it the start offset, stays comparable.
  view.setDelegate(ends);
  for (auto& c : scrolls) {
    SCOPED_TRACE(c.name);
    ends->count = 0;
    // Moves away from the start first; otherwise a handler that did nothing would also pass the
    // offset check.
    view.setContentOffset({400, 0});
    post("scrollToolCV", c.info);
    driver().advance(1);
    EXPECT_EQ(view.contentOffset().x, start);
    EXPECT_EQ(ends->count, c.animations);
  }

  // A tool that is not in the shown list, or no id, leaves the strip where it is.
  ends->count = 0;
  // Basic tools are on show, so "Grain", an effect, has no match in the list. The integer 3 is not
  // taken as an id or an index, since only a string is accepted.
  view.setContentOffset({200, 0});
  post("centerToolCV", {{"toolId", std::string("Grain")}});
  post("centerToolCV", {{"toolId", int64_t(3)}});
  post("centerToolCV");
  driver().advance(1);
  EXPECT_EQ(view.contentOffset().x, 200);
  EXPECT_EQ(ends->count, 0);
  // A shown tool is centred with an animation.
  post("centerToolCV", {{"toolId", std::string("Sharpen")}});
  driver().advance(1);
  EXPECT_GT(view.contentOffset().x, 200);
  EXPECT_EQ(ends->count, 1);
  // Gives the strip its delegate role back, which tapping a tool depends on.
  view.setDelegate(std::static_pointer_cast<ToolsVC>(tools().shared_from_this()));
}

TEST_F(ToolsVCTest, TheIndicatorMarksToolsTheEditMovedOffAFreshEdit) {
  auto editor = openEditor();
  for (const char* list : {"fxSelectedFalse", "fxSelectedTrue", "textureSelected"}) {
    post(list);
    post("loadToolCV");
    for (int64_t i = 0; i < strip().numberOfItems(0); ++i) EXPECT_FALSE(indicatorShown(i)) << list << i;
  }
  post("fxSelectedFalse");
  post("loadToolCV");
  // The position is fixed by hand, so the assertion below stops the test if the basic tools are
  // ever reordered.
  const int64_t temperature = 3;
  ASSERT_EQ(*tools().currentTools()[temperature]->id, "Temperature");
  auto& edit = *editor->kivEditor->adjustments;
  // One tool covers two values here. 6000 differs from the fresh edit's 6500 and lights the
  // indicator; with 6500 restored, a tint of 2 lights it again; only with both back at 6500 and 0
  // does it go out.
  edit.whiteBalance = 6000;
  post("loadToolCV");
  EXPECT_TRUE(indicatorShown(temperature));
  EXPECT_FALSE(indicatorShown(temperature + 1));
  edit.whiteBalance = 6500;
  edit.tint = 2;
  post("loadToolCV");
  EXPECT_TRUE(indicatorShown(temperature));
  edit.tint = 0;
  post("loadToolCV");
  EXPECT_FALSE(indicatorShown(temperature));
}

TEST_F(ToolsVCTest, ABadgeShowsUntilTheFirstTapThenTheIndicatorReturns) {
  // A directory with a unique name holds the defaults file, so the list of seen badges starts
  // empty and the standard defaults are not touched.
  const auto dir = std::filesystem::temp_directory_path() / ("strip-" + fnd::UUID().uuidString());
  std::filesystem::create_directories(dir);
  auto defaults = std::make_shared<fnd::UserDefaults>(dir / "defaults.json");
  // Has to be installed before the editor opens, because the strip's first cells already show the
  // badge.
  ToolBadgeRegistry::install(
      ToolBadgeRegistry({{"Contrast", {"2", ToolBadge::newTool}}}, {}, defaults));
  auto editor = openEditor();
  const int64_t contrast = 2;
  ASSERT_TRUE(indicatorShown(contrast));  // the badge, although the value is at its default
  auto cell = std::dynamic_pointer_cast<ToolCVCell>(strip().cellForItem({0, contrast}));
  EXPECT_TRUE(cell->activeToolIcon.lock()->image());
  // The first tap marks the badge as seen. The stored entry "photo:Contrast@2" contains the tool
  // id and the "2" given to the registry above, so the entry depends on both.
  tapTool("Contrast");
  EXPECT_EQ(defaults->stringArray(ToolBadgeRegistry::kSeenKey),
            std::vector<std::string>{"photo:Contrast@2"});
  finishPanel();
  // With the badge seen, the icon goes back to reporting changes, and contrast is still at its
  // default.
  EXPECT_FALSE(indicatorShown(contrast));
  std::filesystem::remove_all(dir);
}

TEST_F(ToolsVCTest, TappingAToolOpensItsPanelWithTheEditsValues) {
  // The label rounds to one decimal, so 0.26 reads "+0.3", while the slider and the stored start
  // value keep 0.26 exactly. Cancel therefore does not restore a rounded number.
  auto editor = openEditor([](LAdjustments& a) { a.brightness = 0.26f; });
  tapTool("Brightness");
  const auto& p = editor->toolPanels;
  EXPECT_EQ(editor->selectedTool, "Brightness");
  EXPECT_TRUE(shown(p.basicToolView));
  EXPECT_EQ(p.basicToolLabel.lock()->text(), "Exposure");
  EXPECT_EQ(text(p.basicSliderLabel), "AMOUNT");
  EXPECT_EQ(text(p.basicSliderValueLabel), "+0.3");
  auto slider = p.basicToolSlider.lock();
  EXPECT_EQ(slider->minimumValue(), -2);
  EXPECT_EQ(slider->maximumValue(), 2);
  EXPECT_EQ(slider->value(), 0.26f);
  EXPECT_EQ(editor->startValues.basicToolStartValue, 0.26f);
  // While a panel is open the editor's close button is hidden and its stack button disabled; the
  // end of the test checks that Done shows the close button again.
  EXPECT_TRUE(editor->closeButton.lock()->isHidden());
  EXPECT_FALSE(editor->stackButton.lock()->isEnabled());

  // Another tool hides the open panel first.
  prepTool("Temperature");
  EXPECT_TRUE(p.basicToolView.lock()->isHidden());
  EXPECT_TRUE(shown(p.twoSliderToolView));
  EXPECT_EQ(text(p.twoSlider1ValueLabel), "6500");
  EXPECT_EQ(text(p.twoSlider2Label), "TINT");
  EXPECT_TRUE(p.maskBtn.lock()->isHidden());

  // Done also clears the selected tool to an empty string, the state that stands for no open tool.
  driver().tap("twoSliderDoneButton");
  EXPECT_TRUE(p.twoSliderToolView.lock()->isHidden());
  EXPECT_FALSE(editor->closeButton.lock()->isHidden());
  EXPECT_EQ(editor->selectedTool, "");
}

TEST_F(ToolsVCTest, CropOpensTheCropperWithoutHidingTheOpenPanelAndItsStateComesBack) {
  auto editor = openEditor();
  tapTool("Brightness");
  // Crop is shown by its own view controller rather than a panel, so the Brightness panel stays
  // up. The close button that Brightness had hidden is visible again.
  prepTool("Adjust");
  EXPECT_EQ(editor->selectedTool, "Adjust");
  EXPECT_TRUE(shown(editor->toolPanels.basicToolView));  // not hidden first
  EXPECT_FALSE(editor->closeButton.lock()->isHidden());
  // Gives the presentation time to finish; the cropper is looked up as the top view controller
  // only after that.
  driver().advance(1);
  auto cropper = std::dynamic_pointer_cast<CropperViewController>(driver().topViewController());
  ASSERT_TRUE(cropper);
  EXPECT_FALSE(cropper->initialState());
  ASSERT_TRUE(cropper->delegate.lock());
  // Confirms through the delegate, as the cropper would, which closes it and leaves a crop state
  // in the editor. That state is what the second opening receives as its initial state.
  cropper->delegate.lock()->cropperViewControllerDidConfirm(*cropper,
                                                           cropper->defaultCropperState());
  driver().advance(1);
  EXPECT_EQ(driver().topViewController(), editor);
  EXPECT_TRUE(editor->currentCropState);

  // The Brightness panel is still open from the start of the test and has to be closed before the
  // strip is tapped again.
  finishPanel();
  tapTool("Adjust");
  driver().advance(1);
  cropper = std::dynamic_pointer_cast<CropperViewController>(driver().topViewController());
  ASSERT_TRUE(cropper);
  EXPECT_TRUE(cropper->initialState());  // later crops start from the last one
  cropper->delegate.lock()->cropperViewControllerDidCancel(*cropper);
  driver().advance(1);
  EXPECT_EQ(driver().topViewController(), editor);
}

TEST_F(ToolsVCTest, ColourToneAndChromaticFixUps) {
  auto editor = openEditor([](LAdjustments& a) {
    a.colorToneID = 0;
    a.colorToneIntensity = 0.4f;
  });
  auto& edit = *editor->kivEditor->adjustments;
  const auto& p = editor->toolPanels;
  tapTool("colortone");
  EXPECT_TRUE(shown(p.colorToneView));
  // The start value is taken before the fix-up. With tone id 0 the intensity is raised from 0.4 to
  // 1.0 and the slider is dimmed and disabled, yet cancel can still bring back 0.4.
  EXPECT_EQ(editor->startValues.colorToneAmountStartValue, 0.4f);
  EXPECT_EQ(edit.colorToneIntensity, 1.0f);
  auto slider = p.colorToneSlider.lock();
  EXPECT_EQ(slider->value(), 1.0f);
  EXPECT_FLOAT_EQ(slider->alpha(), 0.3f);
  EXPECT_FALSE(slider->isEnabled());
  EXPECT_EQ(text(p.colorToneSliderValueLabel), "100%");
  finishPanel();

  // An amount of 0 resets the id, here from 3 to 1, and selects the first segment. Otherwise the
  // id is kept and decides the segment: 7 gives 2 and 2 gives 1. The text drops the fraction, so
  // 12.9 reads "+12".
  struct Case {
    float amount;
    int64_t id;
    int64_t segment, idAfter;
    const char* text;
  } cases[] = {{0, 3, 0, 1, "0"}, {5, 7, 2, 7, "+5"}, {12.9f, 2, 1, 2, "+12"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    edit.cromatic = c.amount;
    edit.chromaticID = c.id;
    tapTool("cromatic");
    EXPECT_EQ(edit.chromaticID, c.idAfter);
    // Unlike the colour tone amount, this start value is taken after the fix-up: the first case
    // records 1, not 3.
    EXPECT_EQ(editor->startValues.chromaticIDStartValue, c.idAfter);
    EXPECT_EQ(p.colorToneControl.lock()->selectedSegmentIndex(), c.segment);
    EXPECT_EQ(p.colorToneControl.lock()->numberOfSegments(), 3);
    EXPECT_EQ(text(p.colorToneSliderValueLabel), c.text);
    // Both tools use the same slider, which colour tone left disabled, so opening this one has to
    // enable it and set its own range.
    EXPECT_TRUE(p.colorToneSlider.lock()->isEnabled());
    EXPECT_EQ(p.colorToneSlider.lock()->maximumValue(), 100);
    finishPanel();
  }
}

TEST_F(ToolsVCTest, HslAlwaysOpensOnRed) {
  auto editor = openEditor([](LAdjustments& a) {
    a.hslRedHue = 0.35f;
    a.hslRedSaturation = 120;
    a.hslBlueLightness = 90;
  });
  tapTool("hsl");
  const auto& p = editor->toolPanels;
  // Moves off red first, so the second opening shows that the chosen band is reset and not
  // remembered.
  driver().tap("hslBandButton5");
  EXPECT_EQ(editor->selectedHSLColor, "blue");
  EXPECT_EQ(p.lightnessSlider.lock()->value(), 90);
  EXPECT_EQ(text(p.lightnessValueLabel), "-10");
  finishPanel();
  tapTool("hsl");
  EXPECT_EQ(editor->selectedHSLColor, "red");
  EXPECT_EQ(p.hueSlider.lock()->value(), 0.35f);
  EXPECT_EQ(text(p.hueValueLabel), "+3");
  EXPECT_EQ(text(p.saturationValueLabel), "+20");
  // The start values lie flat, three per band in the order hue, saturation, lightness. Red
  // saturation is 0 * 3 + 1 = 1, and blue, band 5, has its lightness at 5 * 3 + 2 = 17. Saturation
  // and lightness are displayed relative to 100, so 120 reads "+20" and 90 reads "-10".
  EXPECT_EQ(editor->startValues.hslStartValues[1], 120);
  EXPECT_EQ(editor->startValues.hslStartValues[17], 90);
  EXPECT_EQ(p.hslBandButtons[0].lock()->layer().borderWidth(), 1);
  EXPECT_EQ(p.hslBandButtons[5].lock()->layer().borderWidth(), 0);
}

TEST_F(ToolsVCTest, TexturePanelsPerKind) {
  auto editor = openEditor();
  auto& edit = *editor->kivEditor->adjustments;
  const auto& p = editor->toolPanels;
  // Each row changes the shared edit and lists what the panel must then show. Paper id 10 sits at
  // segment 4, so ids are not positions, and the unlisted dust id 999 falls back to segment 0.
  // Rotation 3 reads "VARIANT: 4" because the label counts from one. Edge keeps its slider enabled
  // with id 0, whereas Paper does not.
  struct Case {
    const char* id;
    void (*set)(LAdjustments&);
    int64_t segment;
    size_t segments;
    bool sliderEnabled;
    const char* label;
    const char* value;
    const char* variant;
    bool crop;
  } cases[] = {
      {"Paper", [](LAdjustments& a) { a.texturePaperID = 0; a.texturePaperIntensity = 0.2f; },
       0, 13, false, "VISIBILITY", "100%", "VARIANT: 1", false},
      {"Paper", [](LAdjustments& a) { a.texturePaperID = 10; a.texturePaperIntensity = 0.5f; },
       4, 13, true, "VISIBILITY", "50%", "VARIANT: 1", false},
      {"Edge", [](LAdjustments& a) { a.textureEdgeID = 0; a.textureEdgeInset = 0; },
       0, 30, true, "INSET", "0", "VARIANT: 1", true},
      {"Edge", [](LAdjustments& a) { a.textureEdgeInset = 0.5f; a.textureEdgeRotation = 3; },
       0, 30, true, "INSET", "-5", "VARIANT: 4", true},
      {"Dust", [](LAdjustments& a) { a.textureDustID = 999; a.textureDustIntensity = 0.3f; },
       0, 12, true, "VISIBILITY", "30%", "VARIANT: 1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.value);
    c.set(edit);
    // Read before the tap, because opening Paper with id 0 shows 100% while the start value must
    // still be the earlier 0.2.
    const float before = std::string(c.id) == "Paper" ? edit.texturePaperIntensity : 0;
    tapTool(c.id);
    driver().runUntilIdle();
    EXPECT_TRUE(shown(editor->textureView));
    auto control = p.textureControl.lock();
    EXPECT_EQ(size_t(control->numberOfSegments()), c.segments);
    EXPECT_EQ(control->titleForSegment(0), "NONE");
    EXPECT_EQ(control->selectedSegmentIndex(), c.segment);
    // The control's segments, the menu and the active textures have to stay equally long, with
    // "NONE" taking the first place.
    EXPECT_EQ(editor->texturesMenu.size(), c.segments);
    EXPECT_EQ(editor->activeTextures().size(), c.segments);
    EXPECT_EQ(editor->textureSlider.lock()->isEnabled(), c.sliderEnabled);
    EXPECT_EQ(text(p.textureSliderLabel), c.label);
    EXPECT_EQ(text(p.textureSliderValueLabel), c.value);
    EXPECT_EQ(editor->textureRotaionBtn.lock()->title(ui::controlState::normal), c.variant);
    EXPECT_EQ(p.textureCropBtn.lock()->isHidden(), !c.crop);
    // Each segment takes a quarter of the view width less 40, so four fit at once. A width of 440
    // with 13 segments would give 400 * 0.25 * 13 = 1300.
    EXPECT_DOUBLE_EQ(p.textureControlWidth,
                     (editor->view()->frame().width() - 40) * 0.25 * double(c.segments));
    if (std::string(c.id) == "Paper") {
      EXPECT_EQ(editor->startValues.textureAmountStartValue, before);
    }
    finishPanel();
  }
}

TEST_F(ToolsVCTest, MotionRecordsModePathAndBothMaskImagesEveryTime) {
  auto editor = openEditor([](LAdjustments& a) {
    a.motionMode = 3;
    a.motionPath = {{0.1, 0.2}, {0.5, 0.6}};
    a.motionAngle = 1.0f;
  });
  // Plants an old mask image to show that opening the tool overwrites the recorded pair even when
  // there is nothing to record.
  editor->startValues.maskStartValue = ui::Image::make(1, 1, {0, 0, 0, 255}, 1);
  tapTool("Motion");
  const auto& p = editor->toolPanels;
  EXPECT_TRUE(shown(p.twoSliderToolView));
  EXPECT_TRUE(shown(p.directionImageView));
  EXPECT_TRUE(p.twoSlider1ValueLabel.lock()->isHidden());
  EXPECT_FALSE(p.maskBtn.lock()->isHidden());
  EXPECT_EQ(editor->startValues.motionModeStartValue, 3);
  EXPECT_EQ(editor->startValues.motionPathStartValue, (std::vector<cg::Point>{{0.1, 0.2}, {0.5, 0.6}}));
  // No drawing view: the pair recorded is the absent pair, the button title untouched.
  EXPECT_FALSE(editor->startValues.maskStartValue);
  EXPECT_FALSE(editor->startValues.visableMaskStartValue);
  EXPECT_FALSE(p.maskBtn.lock()->title(ui::controlState::normal));
}

TEST_F(ToolsVCTest, PreptoolOpensThePostedToolAndIgnoresOtherValues) {
  auto editor = openEditor();
  // A string is ignored even when it names a real tool; the payload has to be the shared tool
  // object itself.
  post("preptool", {{"tool", std::string("Grain")}});
  post("preptool");
  EXPECT_EQ(editor->selectedTool, "");
  GetLTool catalogue;
  post("preptool", {{"tool", catalogue.grain}});
  EXPECT_EQ(editor->selectedTool, "Grain");
  EXPECT_TRUE(shown(editor->toolPanels.grainView));
  EXPECT_EQ(text(editor->toolPanels.grainSliderValueLabel), "0%");
  EXPECT_EQ(editor->toolPanels.grainToolLabel.lock()->text(), "Grain");
}

TEST_F(ToolsVCTest, PathModeShowsThePathDrawingWithTheFlagOn) {
  // The flag is set before the editor opens and removed at the end of the test, since it lives in
  // the standard defaults that other tests use as well.
  fnd::UserDefaults::standard()->set("motionFlowModes", true);
  // Sets the mode but no path. After the tool opens, the edit and the drawing view must both hold
  // the default path.
  auto editor = openEditor([](LAdjustments& a) { a.motionMode = 3; });
  tapTool("Motion");
  const auto& p = editor->toolPanels;
  ASSERT_TRUE(editor->motionPathView);
  EXPECT_FALSE(editor->motionPathView->isHidden());
  EXPECT_EQ(editor->kivEditor->adjustments->motionPath, defaultMotionPath());
  EXPECT_EQ(editor->motionPathView->normalizedPath, defaultMotionPath());
  EXPECT_EQ(p.motionModeBtn.lock()->title(ui::controlState::normal), "TYPE: PATH");
  EXPECT_FALSE(p.twoSlider1.lock()->isEnabled());
  // A drawn path goes into the edit.
  editor->motionPathView->onPathDrawn({{0.1, 0.1}, {0.9, 0.9}});
  EXPECT_EQ(editor->kivEditor->adjustments->motionPath, (std::vector<cg::Point>{{0.1, 0.1}, {0.9, 0.9}}));
  finishPanel();
  // Another two-slider tool hides it again.
  prepTool("Smear");
  // Smear uses the same two-slider panel, so whatever path mode changed there has to be undone:
  // the drawing and the type button are hidden and the first slider is enabled.
  EXPECT_TRUE(editor->motionPathView->isHidden());
  EXPECT_TRUE(p.motionModeBtn.lock()->isHidden());
  EXPECT_TRUE(p.twoSlider1.lock()->isEnabled());
  fnd::UserDefaults::standard()->removeObject("motionFlowModes");
}

}  // namespace
}  // namespace mirvok
