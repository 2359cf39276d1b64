/*
 * Drives a live EditVC through simulated taps, slider events and Escape, then checks the
 * adjustments, label texts, haptics, panel state and the number of preview renders that result. A
 * counting renderer is installed when the editor opens, so a test can tell an action that asks for
 * a render from one that does not. Renders and compare steps run on the editor's render queue, so
 * a test settles before it reads their outcome. The later tests cover closing and saving, the
 * export and shared-edit sheets, the crop screen, contrast in light and dark, and favourites.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "Model/KivFavoriteCore.h"
#include "editor/cropper/CropperViewController.h"
#include "editor/photo/DrawingView.h"
#include "editor/photo/EditVC.h"
#include "editor/photo/MotionPathView.h"
#include "editor/photo/SkinToneIndicator.h"
#include "editor/photo/ToolsVC.h"
#include "editor/photo/testdata/EditorFixture.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/photos/LibraryState.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/uikit/Haptics.h"
#include "platform/uikit/LongPressGestureRecognizer.h"
#include "platform/uikit/PresentationController.h"
#include "render/photo/GetLTool.h"
#include "render/photo/TextureManager.h"
#include "ui/ToolDetailsHandoff.h"
#include "ui/testdata/AlertLooks.h"

namespace mirvok {
namespace {

using State = ui::GestureRecognizer::State;

// Counts the renders and can hold them until released; each render gives a 3 × 3 picture.
class Renders {
 public:
  // Opens the gate, so a render still waiting on it can finish even if a test returned early with
  // renders held.
  ~Renders() { release(); }
  // The closure captures the shared state and not this object, so a copy kept by an editor or a
  // queued render stays valid after the Renders object is gone. The snapshot's mask is recorded
  // because strokes have to reach the renderer, not merely the screen.
  EditVC::PreviewRenderer renderer() {
    return [state = state_](KivEditor& snapshot, bool) -> EditVC::ImageRef {
      std::unique_lock lock(state->mutex);
      // Waiting gives up the mutex, so count(), lastMask() and release() still work from another
      // thread while a render is held.
      state->open.wait(lock, [&] { return !state->held; });
      // Counted after the gate, so a held render does not show in count() until it is released.
      ++state->count;
      const auto& mask = snapshot.adjustments->drawingView;
      state->lastMask = mask ? mask->maskImage() : nullptr;
      // 3 × 3 pixels of 4 bytes make the 36 bytes. The size differs from the 96 × 64 test photo,
      // so a 3 × 3 picture in the preview must have come from this renderer.
      return ui::Image::make(3, 3, std::vector<uint8_t>(36, 90), 1);
    };
  }
  void hold() {
    std::lock_guard lock(state_->mutex);
    state_->held = true;
  }
  void release() {
    std::lock_guard lock(state_->mutex);
    state_->held = false;
    state_->open.notify_all();
  }
  int count() {
    std::lock_guard lock(state_->mutex);
    return state_->count;
  }
  std::shared_ptr<const ui::Image> lastMask() {
    std::lock_guard lock(state_->mutex);
    return state_->lastMask;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable open;
    bool held = false;
    int count = 0;
    std::shared_ptr<const ui::Image> lastMask;
  };
  // Shared with each closure that renderer() handed out, which is why the counts cover renders
  // from more than one editor opened in the same test.
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// An edits tab host that counts the new base previews it was asked to take.
class BaseCounter final : public PhotoEditsHosting {
 public:
  // The other host calls are ignored; the crop test needs just the capture count.
  void selectedMenuDidChange(int64_t) override {}
  void editorDidAppear(bool) override {}
  void reselectTab() override {}
  void captureBasePreview() override { ++captures; }
  int captures = 0;
};

// Holds the counting renderer, the count of "loadToolCV" notifications and the helpers that open
// tools, move sliders and measure renders. The counters run on through a test, so checks either
// take a difference or reset reloads_ just before the action.
class PanelsTest : public test::EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    // The haptics log is reached through a free function and can still hold entries from an
    // earlier test.
    ui::haptics::log().clear();
    token_ = fnd::NotificationCenter::defaultCenter().addObserver(
        "loadToolCV", nullptr, nullptr, [this](const fnd::Notification&) { ++reloads_; });
  }
  // The gate opens first: waiting for preloads or taking the editor down with a render still
  // blocked could hang.
  void TearDown() override {
    renders_.release();
    TextureManager::shared().waitForPreloads();
    // The Motion test turns this flag on in the standard defaults, which outlive the test; left
    // there, it would change which Motion controls later tests find.
    fnd::UserDefaults::standard()->removeObject("motionFlowModes");
    // Installed hooks capture locals of the test body by reference, so they are dropped before
    // anything later could call them.
    PhotoExportPresenting::install({});
    EditorFixture::TearDown();
  }
  // Opens a fresh 96 × 64 photo on the tools menu. The edit callback changes the adjustments
  // before a tool panel opens, so the panel takes those values as the ones its Close goes back to.
  EditVC& openEditor(const std::function<void(LAdjustments&)>& edit = {}) {
    open(storePhoto({}, 96, 64), [&](EditVC& e) { e.setPreviewRenderer(renders_.renderer()); });
    if (edit) edit(*editor_->kivEditor->adjustments);
    auto& menu = *editor_->menuCollectionView.lock();
    // The menu row is brought into view and the loop run before the tap, because the tap finds the
    // cell by its identifier.
    menu.scrollToItem({0, EditVC::tools}, ui::CollectionView::ScrollPosition::centeredHorizontally,
                      false);
    driver().runUntilIdle();
    driver().tap("menu." + std::to_string(EditVC::tools));
    settle();
    return *editor_;
  }
  // Opens a tool as the strip does.
  void openTool(const std::string& id) {
    GetLTool catalogue;
    for (const auto& list : {catalogue.basics(), catalogue.effects(), catalogue.textures()})
      for (const auto& tool : list)
        if (*tool->id == id) {
          // The tool object itself travels in the notification, so this path also covers the
          // editor's handling of a choice made in the strip. The first match ends the search.
          fnd::NotificationCenter::defaultCenter().post("preptool", nullptr, {{"tool", tool}});
          settle();
          return;
        }
    // An id found in none of the three lists is opened directly, by setting the selection that
    // openToolPanel() reads.
    editor_->selectedTool = id;
    editor_->openToolPanel();
    settle();
  }
  // What a render request costs: the renders the action led to, once settled.
  int rendersOf(const std::function<void()>& action) {
    // Settling first keeps work left over from earlier steps out of the count. A slide made just
    // before the call therefore has its render finished here and not charged to the action.
    settle();
    const int before = renders_.count();
    action();
    settle();
    return renders_.count() - before;
  }
  // As in UIKit, setting a value in code sends no action, so valueChanged is sent by hand. The
  // value is exact, which a simulated drag could not promise.
  void slide(const std::weak_ptr<LSlider>& weak, float value) {
    auto slider = weak.lock();
    slider->setValue(value, false);
    slider->sendActions(ui::controlEvent::valueChanged);
  }
  // Lets the compare step, queued behind any render, reach the preview.
  void settleCompare() {
    // The queue is drained first, then the main loop handles what the queue sent back. Called
    // while renders are held, this would wait without end.
    editor_->renderQueue()->operationQueue()->waitUntilAllOperationsAreFinished();
    settle();
  }
  // The save renders on a background queue: the loop runs until its answer came back.
  void waitFor(const std::function<bool()>& done) {
    // The wait is bounded and its outcome is not returned, so callers check the condition again
    // afterwards.
    fnd::RunLoop::main().runUntil(
        [&] {
          settle();
          return done();
        },
        fnd::test::kWaitBound);
  }
  // Closes the editor with "Save" and waits for the write; whether the editor then went.
  bool saveAndClose() {
    // Returns false at once if the question offers no "Save"; otherwise the result tells whether
    // the editor has left the screen.
    driver().tap("editorCloseButton");
    driver().runUntilIdle();
    if (!driver().chooseAlertAction("Save")) return false;
    waitFor([&] {
      // Each pass moves the clock by half a second, so the closing animation can end once the
      // write has answered.
      driver().advance(0.5);
      return !home_->presentedViewController();
    });
    return !home_->presentedViewController();
  }
  // Matches one exact log entry, so other kinds of haptics do not count. Tests compare the number
  // before and after an action.
  size_t impacts() {
    return size_t(std::count(ui::haptics::log().begin(), ui::haptics::log().end(),
                             std::string("impact medium 1")));
  }
  std::string text(const std::weak_ptr<ZLabelSubHeader>& label) { return label.lock()->text(); }
  // Looks at the view's own hidden flag, not at its ancestors or its alpha.
  bool shown(const std::weak_ptr<ui::View>& v) { return !v.lock()->isHidden(); }
  // Refers to the open editor's live adjustments. Opening another editor changes what it returns,
  // so the reference should not be kept across that.
  LAdjustments& edit() { return *editor_->kivEditor->adjustments; }

  Renders renders_;
  int reloads_ = 0;
  fnd::ObserverToken token_;
};

TEST_F(PanelsTest, EachToolIdOpensItsPanelAndAnUnknownOneNothing) {
  auto& editor = openEditor();
  auto& p = editor.toolPanels;
  // Pairs a tool id with the panel it must show, the panelConstraint it must set and the renders
  // that opening costs. Opening is free for eight of the ids; "colortone", "Paper" and "Edge" ask
  // for one render each.
  struct Case {
    const char* id;
    std::weak_ptr<ui::View> panel;
    double constant;
    int renders;
  } cases[] = {
      {"Brightness", p.basicToolView, 60, 0},
      {"Skin tone", p.basicToolView, 60, 0},
      {"Lo-res", p.basicToolView, 60, 0},
      {"Temperature", p.twoSliderToolView, 100, 0},
      {"Motion", p.twoSliderToolView, 100, 0},
      {"Grain", p.grainView, 100, 0},
      {"cromatic", p.colorToneView, 100, 0},
      {"colortone", p.colorToneView, 100, 1},
      {"hsl", p.hslView, 190, 0},
      {"Paper", editor.textureView, 100, 1},
      {"Edge", editor.textureView, 100, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const int renders = rendersOf([&] {
      // The id is set directly, skipping the strip, so the case covers just the mapping from
      // selectedTool to a panel.
      editor.selectedTool = c.id;
      editor.openToolPanel();
    });
    EXPECT_TRUE(shown(c.panel));
    EXPECT_EQ(editor.panelConstraint, c.constant);
    EXPECT_EQ(renders, c.renders);
    EXPECT_TRUE(editor.closeButton.lock()->isHidden());
    EXPECT_FALSE(editor.stackButton.lock()->isEnabled());
    // The panels are shared between tools, so the indicator and the direction picture must be
    // hidden again for the others. c.id is a char pointer, hence the std::string for a comparison
    // by content.
    EXPECT_EQ(shown(p.basicSliderImageIndicator), std::string(c.id) == "Skin tone");
    EXPECT_EQ(shown(p.directionImageView), std::string(c.id) == "Motion");
    finishPanel();
  }
  // Ids match by exact spelling: "brightness" is not "Brightness". For an id it does not know, the
  // editor keeps its Close and Done buttons and leaves the constraint at 60.
  for (const char* unknown : {"", "brightness", "Adjustments"}) {
    SCOPED_TRACE(unknown);
    editor.selectedTool = unknown;
    editor.openToolPanel();
    EXPECT_FALSE(editor.closeButton.lock()->isHidden());
    EXPECT_FALSE(editor.doneButton.lock()->isHidden());
    for (const auto& panel : p.sliderPanels()) EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(editor.panelConstraint, 60);
  }
}

TEST_F(PanelsTest, OneSliderTextsHapticsAndRenders) {
  // Contrast starts off its neutral 1, so the later slide to 1.0 is a real change that has to
  // render and tap.
  auto& editor = openEditor([](LAdjustments& a) { a.contrast = 1.05f; });
  auto& p = editor.toolPanels;
  // The steps share one editor and build on each other: Contrast at 1.0002 costs nothing because
  // the step before already left the value at 1. Texts show the distance from neutral, so
  // Highlights at 0.8 reads -20 and Saturation at 1.2 reads +20. 0.53f lies just under 0.53, so
  // cutting 100 times the value to a whole number gives 52%, where rounding would give 53%.
  struct Step {
    const char* tool;
    float value;
    std::string text;
    size_t impacts;
    int renders;
  } steps[] = {
      {"Brightness", 0.3f, "+0.3", 0, 1}, {"Brightness", -0.5f, "-0.5", 0, 1},
      {"Brightness", 0.0f, "0", 1, 1},    {"Contrast", 1.0f, "0", 1, 1},
      {"Contrast", 1.0002f, "0", 0, 0},  // the same snapped value: nothing
      {"Highlights", 0.8f, "-20", 0, 1},  {"Saturation", 1.2f, "+20", 0, 1},
      {"vignette", 0.53f, "52%", 0, 1},   {"Lo-res", 12.0f, "12%", 0, 1},
      {"Shadows", 0.0f, "0", 0, 0},  // already the default
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.tool) + " " + std::to_string(s.value));
    // Consecutive steps of one tool stay in the same open panel, so the value carries over from
    // step to step.
    if (editor.selectedTool != s.tool) openTool(s.tool);
    // Taken after the tool is open, so haptics from opening would not be counted for the slide.
    const size_t before = impacts();
    const int renders = rendersOf([&] { slide(p.basicToolSlider, s.value); });
    EXPECT_EQ(text(p.basicSliderValueLabel), s.text);
    EXPECT_EQ(impacts() - before, s.impacts);
    EXPECT_EQ(renders, s.renders);
  }
  // Straighten writes its title and renders every event.
  openTool("Straighten");
  // Sending 0.12 twice costs a render each time, unlike the sliders above, where a repeated value
  // is dropped.
  EXPECT_EQ(rendersOf([&] { slide(p.basicToolSlider, 0.12f); }), 1);
  EXPECT_EQ(rendersOf([&] { slide(p.basicToolSlider, 0.12f); }), 1);
  EXPECT_EQ(p.basicToolLabel.lock()->text(), "Straighten: 12");
  // Skin tone shows no number, only the indicator.
  openTool("Skin tone");
  // A value this small would hardly show in a label; the picture carries it, while the adjustment
  // keeps the unrounded number.
  slide(p.basicToolSlider, 0.005f);
  EXPECT_EQ(text(p.basicSliderValueLabel), "");
  EXPECT_TRUE(p.basicSliderImageIndicator.lock()->image());
  EXPECT_FLOAT_EQ(edit().skinTone, 0.005f);
}

TEST_F(PanelsTest, OneSliderDoubleTapCloseAndDone) {
  auto& editor = openEditor([](LAdjustments& a) { a.contrast = 1.08f; });
  auto& p = editor.toolPanels;
  openTool("Contrast");
  // A double tap goes to the neutral 1, not to the 1.08 the panel opened with; going back to 1.08
  // is what Close does below.
  EXPECT_EQ(rendersOf([&] { driver().doubleTap("basicToolSlider"); }), 1);
  EXPECT_FLOAT_EQ(edit().contrast, 1.0f);
  EXPECT_EQ(text(p.basicSliderValueLabel), "0");
  slide(p.basicToolSlider, 1.03f);
  EXPECT_EQ(rendersOf([&] { driver().tap("basicToolCloseButton"); }), 1);
  EXPECT_FLOAT_EQ(edit().contrast, 1.08f);
  EXPECT_EQ(editor.selectedTool, "");
  EXPECT_TRUE(p.basicToolView.lock()->isHidden());
  EXPECT_FALSE(editor.closeButton.lock()->isHidden());

  openTool("Contrast");
  slide(p.basicToolSlider, 1.02f);
  reloads_ = 0;
  // Nothing is left to draw, since the slide has already rendered 1.02 by the time the count
  // starts. Done keeps the value and posts one reload for the strip.
  EXPECT_EQ(rendersOf([&] { driver().tap("basicToolDoneButton"); }), 0);
  EXPECT_EQ(reloads_, 1);
  EXPECT_FLOAT_EQ(edit().contrast, 1.02f);
  EXPECT_TRUE(p.basicToolView.lock()->isHidden());
}

TEST_F(PanelsTest, TwoSliderPanelsSnapResetCloseAndDone) {
  auto& editor = openEditor();
  auto& p = editor.toolPanels;
  openTool("Temperature");
  // The readout snaps: 7049 becomes 7000 and 6549 becomes 6500. The second is the neutral white
  // balance, so it also gives one haptic tap.
  slide(p.twoSlider1, 7049);
  EXPECT_EQ(text(p.twoSlider1ValueLabel), "7000");
  const size_t before = impacts();
  slide(p.twoSlider1, 6549);
  EXPECT_EQ(text(p.twoSlider1ValueLabel), "6500");
  EXPECT_EQ(impacts() - before, 1u);
  slide(p.twoSlider2, 12.4f);
  EXPECT_EQ(text(p.twoSlider2ValueLabel), "+12");
  // Both sliders go back with a single render, not one for each value.
  EXPECT_EQ(rendersOf([&] { driver().tap("twoSliderCloseButton"); }), 1);
  EXPECT_EQ(edit().whiteBalance, 6500);
  EXPECT_EQ(edit().tint, 0);

  openTool("Smear");
  slide(p.twoSlider1, 40);
  // The neutral radius is 10, so the reset from 40 shows 10 and stores 10; it is not a reset to
  // zero.
  driver().doubleTap("twoSlider1");
  EXPECT_EQ(text(p.twoSlider1ValueLabel), "10");
  EXPECT_EQ(edit().smearRadius, 10);
  slide(p.twoSlider2, 0.5f);
  reloads_ = 0;
  // Unlike the one-slider panel, Done here costs one render of its own, even though the slide's
  // render has already settled.
  EXPECT_EQ(rendersOf([&] { driver().tap("twoSliderDoneButton"); }), 1);
  EXPECT_EQ(reloads_, 1);
  EXPECT_FLOAT_EQ(edit().smearIntensity, 0.5f);
  EXPECT_EQ(editor.panelConstraint, 60);
}

TEST_F(PanelsTest, MotionModesFollowTheFlag) {
  auto& editor = openEditor();
  auto& p = editor.toolPanels;
  openTool("Motion");
  EXPECT_TRUE(p.motionModeBtn.lock()->isHidden());
  EXPECT_TRUE(p.twoSlider1.lock()->isEnabled());
  // Closes the panel so that opening it again reads the flag afresh.
  editor.twoToolDone();

  fnd::UserDefaults::standard()->set("motionFlowModes", true);
  openTool("Motion");
  EXPECT_FALSE(p.motionModeBtn.lock()->isHidden());
  std::vector<std::string> titles;
  // Four taps go once round the modes and end on LINEAR again, so the taps that follow start from
  // a known place.
  for (int i = 0; i < 4; ++i) {
    driver().tap("motionModeButton");
    titles.push_back(p.motionModeBtn.lock()->title(ui::controlState::normal).value_or(""));
  }
  EXPECT_EQ(titles,
            (std::vector<std::string>{"TYPE: WAVE", "TYPE: SPIN", "TYPE: PATH", "TYPE: LINEAR"}));
  // From LINEAR the three taps pass WAVE and SPIN and stop at PATH.
  editor.motionModeTapped();
  editor.motionModeTapped();
  editor.motionModeTapped();  // PATH with no path: the default curve, drawn
  ASSERT_TRUE(editor.motionPathView);
  EXPECT_FALSE(editor.motionPathView->isHidden());
  // The default curve is written into the adjustments too, not just drawn on the overlay.
  EXPECT_FALSE(edit().motionPath.empty());
  // While a path can be drawn, a long press for compare must not compete with the drawing touches.
  EXPECT_FALSE(editor.longpress->isEnabled());
  EXPECT_FALSE(p.twoSlider1.lock()->isEnabled());
  editor.motionModeTapped();  // LINEAR: the path goes, the preview gestures come back
  EXPECT_TRUE(editor.motionPathView->isHidden());
  EXPECT_TRUE(editor.longpress->isEnabled());
  EXPECT_TRUE(editor.previewScrollView.lock()->panGestureRecognizer()->isEnabled());
  // Cancel puts the mode and the path back.
  editor.twoToolClose();
  // The panel was opened in mode 0 with no path, so Cancel has to bring back both, although the
  // modes were stepped through several times since.
  EXPECT_EQ(edit().motionMode, 0);
  EXPECT_TRUE(edit().motionPath.empty());
}

TEST_F(PanelsTest, GrainTextureAndColourTone) {
  auto& editor = openEditor();
  auto& p = editor.toolPanels;
  openTool("Grain");
  slide(p.grainSlider, 0.3f);
  // A new amount also changes the rotation. The value is remembered to show that 0.6 moves it,
  // while a second 0.6 neither moves it nor renders.
  const float first = edit().grainRotation;
  slide(p.grainSlider, 0.6f);
  EXPECT_NE(edit().grainRotation, first);
  const float second = edit().grainRotation;
  EXPECT_EQ(rendersOf([&] { slide(p.grainSlider, 0.6f); }), 0);
  EXPECT_EQ(edit().grainRotation, second);
  EXPECT_EQ(text(p.grainSliderValueLabel), "60%");
  p.grainAmountControl.lock()->setSelectedSegmentIndex(2);
  p.grainAmountControl.lock()->sendActions(ui::controlEvent::valueChanged);
  EXPECT_EQ(edit().grainSize, 2);
  driver().tap("grainCloseButton");
  EXPECT_EQ(edit().grainAmount, 0);
  // The size comes from a separate control, yet Close restores it together with the amount.
  EXPECT_EQ(edit().grainSize, editor.startValues.grainSizeStartValue);
  // Makes sure the starting size is not 2 itself; otherwise the check above would pass without any
  // restoring.
  EXPECT_NE(edit().grainSize, 2);

  openTool("Dust");
  std::vector<std::string> titles;
  // The title counts from 1 and the stored rotation from 0, so the fourth tap shows "VARIANT: 1"
  // and stores 0.
  for (int i = 0; i < 4; ++i) {
    driver().tap("textureRotationButton");
    titles.push_back(editor.textureRotaionBtn.lock()->title(ui::controlState::normal).value_or(""));
  }
  EXPECT_EQ(titles,
            (std::vector<std::string>{"VARIANT: 2", "VARIANT: 3", "VARIANT: 4", "VARIANT: 1"}));
  EXPECT_EQ(edit().textureDustRotation, 0);
  driver().tap("textureDoneButton");

  openTool("Edge");
  slide(editor.textureSlider, 0.34f);
  // Edge reads as a signed distance from its neutral position, which is why the double tap below
  // shows 0.
  EXPECT_EQ(text(p.textureSliderValueLabel), "-3");
  driver().doubleTap("textureSlider");
  EXPECT_EQ(text(p.textureSliderValueLabel), "0");
  driver().tap("textureCloseButton");

  openTool("cromatic");
  p.colorToneControl.lock()->setSelectedSegmentIndex(2);
  p.colorToneControl.lock()->sendActions(ui::controlEvent::valueChanged);
  // The stored id is the segment index plus one: index 2 gives 3.
  EXPECT_EQ(edit().chromaticID, 3);
  driver().tap("colorToneDoneButton");
  // Done puts the variant back to 1 while the amount is still zero. In the second round index 1
  // gives id 2, and the amount of 2 lets it stay.
  EXPECT_EQ(edit().chromaticID, 1);  // no aberration: the first variant
  openTool("cromatic");
  p.colorToneControl.lock()->setSelectedSegmentIndex(1);
  p.colorToneControl.lock()->sendActions(ui::controlEvent::valueChanged);
  slide(p.colorToneSlider, 2);
  EXPECT_EQ(text(p.colorToneSliderValueLabel), "+2");
  driver().tap("colorToneDoneButton");
  EXPECT_EQ(edit().chromaticID, 2);
}

TEST_F(PanelsTest, HslBandsDragsAndCloseRestoresAll24) {
  // Seeds a band that is not the one first shown, so Close must go back to the opening value and
  // not to a neutral zero.
  auto& editor = openEditor([](LAdjustments& a) { a.hslBlueHue = 0.5f; });
  auto& p = editor.toolPanels;
  openTool("hsl");
  slide(p.hueSlider, 1.5f);
  // Hue is shown times ten: 1.5 reads +15.
  EXPECT_EQ(text(p.hueValueLabel), "+15");
  EXPECT_EQ(rendersOf([&] { slide(p.hueSlider, 1.5f); }), 1);  // every event renders
  const size_t before = impacts();
  // Zero is neutral for hue, so arriving there gives the tap.
  slide(p.hueSlider, 0.0f);
  EXPECT_EQ(impacts() - before, 1u);
  slide(p.saturationSlider, 99.9f);
  // 99.9 is cut to 99, not rounded to 100. Neutral is 100, so the label reads 99 - 100 = -1.
  EXPECT_EQ(edit().hslRedSaturation, 99);
  EXPECT_EQ(text(p.saturationValueLabel), "-1");
  // Band 5 is blue: the next slide sets hslBlueLightness, which Close has to undo further down.
  editor.selectHSLColor(5);
  slide(p.lightnessSlider, 120);
  EXPECT_EQ(text(p.lightnessValueLabel), "+20");
  editor.selectHSLColor(12);  // outside the bands: red
  EXPECT_EQ(editor.selectedHSLColor, "red");
  EXPECT_EQ(p.hslBandButtons[0].lock()->layer().borderWidth(), 1);
  // Red is the selected band now, but blue's lightness comes back as well, and the whole restore
  // costs one render.
  EXPECT_EQ(rendersOf([&] { driver().tap("hslCloseButton"); }), 1);
  EXPECT_EQ(edit().hslRedSaturation, 100);
  EXPECT_EQ(edit().hslBlueLightness, 100);
  EXPECT_FLOAT_EQ(edit().hslBlueHue, 0.5f);
  EXPECT_EQ(editor.panelConstraint, 60);

  openTool("hsl");
  // Band 4 is aqua; the double tap below returns it from 140 to the neutral 100 and leaves the
  // panel open.
  editor.selectHSLColor(4);
  slide(p.saturationSlider, 140);
  driver().doubleTap("saturationSlider");
  EXPECT_EQ(edit().hslAquaSaturation, 100);
  EXPECT_EQ(text(p.saturationValueLabel), "0");
  reloads_ = 0;
  EXPECT_EQ(rendersOf([&] { driver().tap("hslDoneButton"); }), 0);
  EXPECT_EQ(reloads_, 1);
}

TEST_F(PanelsTest, LookStrengthAppliesZeroAndCloseRestores) {
  auto& editor = openEditor();
  // Close restores from this field, and since the look strip is not used here, the test fills it
  // together with the current strength.
  editor.intensityBeforeEdit = 0.5f;
  editor.kivEditor->filterIntensity = 0.5f;
  // The first drag is made outside the count, so the repeated 0.2 on the next line has to cost
  // nothing.
  editor.intensityDrag(0.2f);
  EXPECT_EQ(rendersOf([&] { editor.intensityDrag(0.2f); }), 0);
  editor.intensityDrag(0.0f);
  // Zero is a proper strength: it must be stored and shown as 0%, not taken for "not set".
  EXPECT_EQ(editor.kivEditor->filterIntensity, 0.0f);
  EXPECT_EQ(editor.intensityValueLabel.lock()->text(), "0%");
  EXPECT_EQ(rendersOf([&] { editor.intensityCloseTap(); }), 1);
  EXPECT_EQ(editor.intensityValueLabel.lock()->text(), "50%");
  EXPECT_EQ(editor.kivEditor->filterIntensity, 0.5f);
  editor.intensityDrag(0.2f);
  editor.intensityDoneTap();
  // Done carries the dragged strength over to currentFilterIntensity.
  EXPECT_FLOAT_EQ(editor.kivEditor->currentFilterIntensity, 0.2f);
}

TEST_F(PanelsTest, TheMaskButtonPaintsDeletesAndStrokesReachTheRender) {
  auto& editor = openEditor();
  auto& p = editor.toolPanels;
  // Delete with no drawing view does nothing at all.
  openTool("Motion");
  EXPECT_EQ(rendersOf([&] { editor.maskDelete(); }), 0);

  // Opening an empty mask changes nothing in the picture, so it costs no render; with strokes on
  // it, the second session below costs one.
  EXPECT_EQ(rendersOf([&] { driver().tap("maskButton"); }), 0);
  auto overlay = editor.maskOverlay();
  ASSERT_TRUE(overlay);
  EXPECT_NEAR(overlay->alpha(), 0.8, 1e-6);  // stored as a float
  EXPECT_TRUE(shown(p.maskToolbarView));
  EXPECT_TRUE(editor.stackButton.lock()->isHidden());
  EXPECT_FALSE(editor.longpress->isEnabled());

  // The button steps through fixed sizes and wraps: 100 is followed by 20.
  driver().tap("maskBrushSizeButton");
  EXPECT_EQ(overlay->brushSize, 100);
  driver().tap("maskBrushSizeButton");
  EXPECT_EQ(overlay->brushSize, 20);
  // The stroke goes straight to the overlay; nothing is rendered until the mask's Done.
  overlay->drawLine({5, 5}, {20, 20});
  EXPECT_EQ(rendersOf([&] { driver().tap("maskDoneButton"); }), 1);
  // The mask was read from the snapshot inside the renderer, so the stroke really travelled with
  // the render.
  EXPECT_TRUE(renders_.lastMask());
  EXPECT_EQ(p.maskBtn.lock()->title(ui::controlState::normal), "MASK: ON");
  EXPECT_TRUE(editor.longpress->isEnabled());

  // Second painting session: the same single overlay.
  EXPECT_EQ(rendersOf([&] { driver().tap("maskButton"); }), 1);
  // The overlay is reused. A new one for each session would stack views and leave the strokes on
  // the old one.
  EXPECT_EQ(editor.maskOverlay(), overlay);
  // Counts the preview's children by tag, so a leftover overlay would show up even if
  // maskOverlay() returned the right one.
  size_t overlays = 0;
  for (const auto& v : editor.previewImageView.lock()->subviews())
    overlays += v->tag() == DrawingView::kTag;
  EXPECT_EQ(overlays, 1u);
  // Delete also ends the painting session: the mask picture goes, the button says OFF and the
  // toolbar hides.
  editor.maskDelete();
  EXPECT_FALSE(overlay->maskImage());
  EXPECT_EQ(p.maskBtn.lock()->title(ui::controlState::normal), "MASK: OFF");
  EXPECT_FALSE(shown(p.maskToolbarView));
}

TEST_F(PanelsTest, AStoredMaskGetsANewOverlayAndCancelRestoresTheOpeningPair) {
  // 4 × 4 pixels of 4 bytes make 64 bytes, all 255.
  auto mask = ui::Image::make(4, 4, std::vector<uint8_t>(64, 255), 1);
  auto& editor = openEditor();
  auto stored = DrawingView::make(cg::Rect(0, 0, 4, 4));
  stored->setMaskImage(mask);
  stored->setVisibleMaskImage(mask);
  stored->setInverted(true);
  edit().drawingView = stored;  // loaded with the edit, not on screen
  openTool("Motion");
  driver().tap("maskButton");
  auto overlay = editor.maskOverlay();
  ASSERT_TRUE(overlay);
  // The stored view is not part of this preview, so a new overlay takes over its picture and its
  // inverted flag and also replaces it in the adjustments. Otherwise strokes would go to one view
  // while renders read another.
  EXPECT_NE(overlay, stored);
  EXPECT_EQ(overlay->maskImage(), mask);
  EXPECT_TRUE(overlay->inverted());
  EXPECT_EQ(edit().drawingView, overlay);
  EXPECT_TRUE(editor.toolPanels.maskInvertBtn.lock()->image(ui::controlState::normal));
  // Paints over the mask so that Cancel has something to undo. The panel's Close is tapped with
  // the mask toolbar still open and must put back the same image object and hide the toolbar.
  overlay->drawLine({1, 1}, {3, 3});
  driver().tap("twoSliderCloseButton");
  EXPECT_EQ(overlay->maskImage(), mask);
  // The remembered mask is dropped once restored, so it cannot leak into the next panel.
  EXPECT_FALSE(editor.startValues.maskStartValue);
  EXPECT_FALSE(shown(editor.toolPanels.maskToolbarView));
}

TEST_F(PanelsTest, CompareShowsTheUneditedPictureAndReleaseRestoresWhatWasShown) {
  auto& editor = openEditor();
  auto image = editor.previewImageView.lock();
  const auto edited = image->image();
  // Guards the checks below: with no picture, comparing "before" and "after" would say nothing.
  ASSERT_TRUE(edited);
  editor.longpressPreviewImageView(State::began);
  settleCompare();
  EXPECT_EQ(image->image(), editor.kivEditor->previewImage);
  EXPECT_TRUE(editor.textOverlayContainer->isHidden());
  editor.longpressPreviewImageView(State::ended);
  // The very same image object returns, so the release needs no new render.
  EXPECT_EQ(image->image(), edited);
  EXPECT_FALSE(editor.textOverlayContainer->isHidden());

  // With nothing shown, an empty picture comes back.
  image->setImage(nullptr);
  editor.longpressPreviewImageView(State::began);
  settleCompare();
  // A press that fails has to restore the picture just as one that ends does.
  editor.longpressPreviewImageView(State::failed);
  EXPECT_NE(image->image(), editor.kivEditor->previewImage);
  // Accepts no picture at all or one of zero width.
  EXPECT_FALSE(image->image() && image->image()->size().width > 0);
}

TEST_F(PanelsTest, AQuickPressDuringASlowRenderEndsOnTheEditedPicture) {
  auto& editor = openEditor();
  auto image = editor.previewImageView.lock();
  // With the gate closed, the render asked for below cannot finish before the press has come and
  // gone.
  renders_.hold();
  edit().contrast = 1.05f;
  editor.renderPreview(std::nullopt, false);
  // The loop is just run until idle here, because the held render cannot finish yet.
  driver().runUntilIdle();
  // Both states arrive before the compare step had its turn on the queue, so a late one could
  // still put the unedited picture up.
  editor.longpressPreviewImageView(State::began);
  editor.longpressPreviewImageView(State::ended);
  renders_.release();
  settle();
  // The render dropped by the press is asked for again, and the late compare step is dropped.
  EXPECT_NE(image->image(), editor.kivEditor->previewImage);
  // 3 × 3 is the test renderer's size, so the preview ended on a rendered picture.
  EXPECT_EQ(image->image()->size(), (cg::Size{3, 3}));
  EXPECT_FALSE(editor.textOverlayContainer->isHidden());
}

TEST_F(PanelsTest, ConfirmedCropCutsThePictureAndCompareUsesTheCroppedPreview) {
  auto& editor = openEditor();
  openTool("Adjust");
  // "Adjust" opens no slider panel; it presents the crop screen.
  auto cropper = std::dynamic_pointer_cast<CropperViewController>(editor.presentedViewController());
  ASSERT_TRUE(cropper);
  // Nothing has been cropped yet, so the cropper gets no earlier state to start from.
  EXPECT_FALSE(cropper->initialState());
  // Half the width of the 96 × 64 photo.
  CropperState state;
  // The image view is 96 wide and the crop box 48, so half the picture's width is kept.
  state.viewFrame = cg::Rect(0, 0, 390, 600);
  state.cropBoxFrame = cg::Rect(0, 0, 48, 64);
  state.imageViewBoundsSize = {96, 64};
  auto tab = std::make_shared<BaseCounter>();
  editor.photoEditsHost = tab;
  // Called directly in place of the crop screen's own confirm, with a state whose numbers are
  // known.
  EXPECT_EQ(rendersOf([&] { editor.cropperConfirmed(*cropper, state); }), 1);
  driver().advance(1);
  EXPECT_EQ(tab->captures, 1);  // the edits tab previews on the cropped picture
  editor.photoEditsHost = nullptr;
  ASSERT_TRUE(editor.kivEditor->croppedImage);
  // A reference into the current crop, so no other crop may be confirmed while it is in use.
  const auto& crop = *editor.kivEditor->croppedImage;
  EXPECT_LT(crop.originalImage->size().width, 96);
  EXPECT_GT(crop.originalImage->size().width, 1);
  EXPECT_TRUE(editor.currentCropState);
  EXPECT_LE(crop.previewImage->size().width, crop.originalImage->size().width);
  // The scale is the preview's width divided by the full crop's width, so sizes can be carried
  // from one to the other.
  EXPECT_DOUBLE_EQ(crop.scale, crop.previewImage->size().width / crop.originalImage->size().width);

  editor.longpressPreviewImageView(State::began);
  settleCompare();
  // Compare shows the cropped but otherwise unedited picture; the uncropped one would make the
  // image jump under the finger.
  EXPECT_EQ(editor.previewImageView.lock()->image(), crop.previewImage);
  editor.longpressPreviewImageView(State::ended);

  // The next crop starts from the stored state.
  editor.selectedTool = "Adjust";
  editor.openToolPanel();
  auto again = std::dynamic_pointer_cast<CropperViewController>(editor.presentedViewController());
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->initialState());
}

// Escape asks as Close does, then goes by the question's Cancel; with Close stepped aside (a
// text layer being edited) it asks nothing.
TEST_F(PanelsTest, EscapeClosesAsCloseDoesWhileCloseShows) {
  auto& editor = openEditor();
  EXPECT_TRUE(driver().escape());
  auto alert = driver().alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle, "Save before closing?");
  EXPECT_TRUE(driver().escape());
  EXPECT_FALSE(driver().alert());
  EXPECT_EQ(driver().topViewController().get(), &editor);
  // With Close hidden, nothing takes the key, so escape() reports false and no question appears.
  editor.closeButton.lock()->setHidden(true);
  EXPECT_FALSE(driver().escape());
  EXPECT_FALSE(driver().alert());
}

// While a tool panel shows, Escape is its Cancel: the panel goes and its change is undone;
// the next Escape is the editor's Close again.
TEST_F(PanelsTest, EscapeCancelsTheOpenToolPanel) {
  auto& editor = openEditor();
  auto& p = editor.toolPanels;
  // Names a slider and a pointer to the adjustment it moves, so one loop can check four kinds of
  // panel.
  struct Case {
    const char* tool;
    std::weak_ptr<ui::View> panel;
    std::weak_ptr<LSlider> slider;
    float to;
    float LAdjustments::*value;
  };
  const Case cases[] = {
      {"Contrast", p.basicToolView, p.basicToolSlider, 1.04f, &LAdjustments::contrast},
      {"Temperature", p.twoSliderToolView, p.twoSlider1, 7049, &LAdjustments::whiteBalance},
      {"Grain", p.grainView, p.grainSlider, 0.6f, &LAdjustments::grainAmount},
      {"hsl", p.hslView, p.hueSlider, 1.5f, &LAdjustments::hslRedHue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    const float before = edit().*c.value;
    openTool(c.tool);
    ASSERT_TRUE(shown(c.panel));
    slide(c.slider, c.to);
    // Without this, a slider that changed nothing would make the restore check below pass by
    // itself.
    ASSERT_NE(edit().*c.value, before);
    EXPECT_TRUE(driver().escape());
    settle();
    EXPECT_FALSE(shown(c.panel));
    EXPECT_EQ(edit().*c.value, before);
    // The key must be used up by the panel; it may not also raise the close question.
    EXPECT_FALSE(driver().alert());
    EXPECT_FALSE(editor.closeButton.lock()->isHidden());
  }
  EXPECT_TRUE(driver().escape());
  ASSERT_TRUE(driver().alert());
  EXPECT_EQ(driver().alert()->alertTitle, "Save before closing?");
}

TEST_F(PanelsTest, TheCloseQuestionItsAnswersAndAFailedSave) {
  openEditor();
  driver().tap("editorCloseButton");
  driver().runUntilIdle();
  auto alert = driver().alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle, "Save before closing?");
  // The order matters as well as the texts, because "Save" has to be first and preferred.
  ASSERT_EQ(alert->actions().size(), 3u);
  using Style = ui::AlertAction::Style;
  const std::pair<std::string, Style> actions[] = {{"Save", Style::defaultStyle},
                                                   {"Don't save", Style::defaultStyle},
                                                   {"Cancel", Style::destructive}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(alert->actions()[i]->title(), actions[i].first);
    EXPECT_EQ(alert->actions()[i]->style(), actions[i].second);
  }
  EXPECT_EQ(alert->preferredAction, alert->actions()[0]);
  // Drawn by style: the app's tint, and red for the destructive "Cancel" only.
  const auto tint = ui::Color::named("ColorText"), red = ui::Color::named("destructiveTitle");
  EXPECT_EQ(test::actionTitleColors(driver(), *alert),
            (std::vector<std::pair<std::string, std::optional<ui::Color>>>{
                {"Save", tint}, {"Don't save", tint}, {"Cancel", red}}));
  ASSERT_TRUE(driver().chooseAlertAction("Cancel"));
  driver().advance(1);
  EXPECT_EQ(home_->presentedViewController(), editor_);

  // A save that fails keeps the editor and says so.
  driver().tap("editorCloseButton");
  driver().runUntilIdle();
  // Set after the question is up and just before "Save" is chosen, so the failure falls on this
  // very write.
  poisonNextSave();
  ASSERT_TRUE(driver().chooseAlertAction("Save"));
  // The write answers from a background queue, so the error alert comes some turns of the loop
  // later.
  waitFor([&] { return driver().alert() != nullptr; });
  driver().advance(1);
  EXPECT_EQ(home_->presentedViewController(), editor_);
  ASSERT_TRUE(driver().alert());
  EXPECT_EQ(driver().alert()->alertTitle, "Couldn't save the edit");
  driver().chooseAlertAction("OK");
  driver().advance(1);
}

TEST_F(PanelsTest, SaveClosesAfterTheWriteAndReopeningShowsTheSavedEdit) {
  auto photo = storePhoto();
  // The renderer is installed again for each open, since each open brings a new editor.
  open(photo, [&](EditVC& e) { e.setPreviewRenderer(renders_.renderer()); });
  editor_->kivEditor->adjustments->contrast = 1.06f;
  EXPECT_TRUE(saveAndClose());

  open(photo, [&](EditVC& e) { e.setPreviewRenderer(renders_.renderer()); });
  EXPECT_FLOAT_EQ(editor_->kivEditor->adjustments->contrast, 1.06f);
}

TEST_F(PanelsTest, DontSaveDropsTheChangesAndReopeningShowsTheLastSavedEdit) {
  auto photo = storePhoto();
  // Returns the adjustments of the editor just opened. The local edit must be assigned again after
  // each reopen, or it would still point at the closed editor's values.
  const auto reopen = [&] {
    open(photo, [&](EditVC& e) { e.setPreviewRenderer(renders_.renderer()); });
    return editor_->kivEditor->adjustments;
  };
  auto edit = reopen();
  edit->contrast = 1.06f;
  ASSERT_TRUE(saveAndClose());

  // Several changes, then "Don't save": the editor goes at once and nothing is written.
  edit = reopen();
  // The saved contrast is 1.06, so a reopened 1.2 would mean a dropped change was written, and a
  // neutral 1 that the earlier save was lost.
  edit->contrast = 1.2f;
  edit->brightness = 0.3f;
  edit->grainAmount = 0.5f;
  editor_->kivEditor->selectedFilter = "BW01";
  driver().tap("editorCloseButton");
  driver().runUntilIdle();
  ASSERT_TRUE(driver().chooseAlertAction("Don't save"));
  // There is no write to wait for, so moving the clock past the animation is enough.
  driver().advance(1);
  EXPECT_FALSE(home_->presentedViewController());

  edit = reopen();
  EXPECT_FLOAT_EQ(edit->contrast, 1.06f);
  EXPECT_FLOAT_EQ(edit->brightness, 0);
  EXPECT_FLOAT_EQ(edit->grainAmount, 0);
  EXPECT_NE(editor_->kivEditor->selectedFilter, "BW01");
}

TEST_F(PanelsTest, DoneChecksPhotoAccessForEveryStatus) {
  int saves = 0;
  // Stands in for the export sheet: it counts the calls and returns a plain view controller to
  // present.
  PhotoExportPresenting::install({.save = [&](EditVC&) {
    ++saves;
    return ui::ViewController::make();
  }});
  using S = ph::AuthorizationStatus;
  struct Case {
    S status;
    std::optional<S> answer;  // what the prompt answers
    bool sheet;
  } cases[] = {{S::authorized, std::nullopt, true},     {S::limited, std::nullopt, true},
               {S::denied, std::nullopt, false},        {S::restricted, std::nullopt, false},
               {S::notDetermined, S::authorized, true}, {S::notDetermined, S::limited, true},
               {S::notDetermined, S::denied, false}};
  auto& editor = openEditor();
  for (const auto& c : cases) {
    // One number names the case: the status in the tens and the answer in the units, with 9 for no
    // prompt.
    SCOPED_TRACE(int(c.status) * 10 + (c.answer ? int(*c.answer) : 9));
    ph::PhotoLibrary::setAuthorizationStatusForTesting(ph::AccessLevel::readWrite, c.status);
    // An answer is set just where the status is not determined, the one state in which the user
    // gets asked.
    if (c.answer) ph::PhotoLibrary::setAuthorizationAnswerForTesting(*c.answer);
    saves = 0;
    driver().tap("editorDoneButton");
    // Lets the photo library's queue finish the permission answer first; the loop then delivers it
    // to the editor.
    ph::PhotoLibrary::shared()->state().queue()->sync([] {});
    driver().runUntilIdle();
    driver().advance(1);
    EXPECT_EQ(saves, c.sheet ? 1 : 0);
    auto shown = editor.presentedViewController();
    ASSERT_TRUE(shown);
    if (c.sheet) {
      auto* controller = shown->sheetPresentationController();
      ASSERT_TRUE(controller);
      ASSERT_EQ(controller->detents.size(), 1u);
      // With 2000 points on offer the sheet still takes 360, so its height does not follow the
      // space available.
      EXPECT_EQ(controller->detents[0].resolvedValue({.maximumDetentValue = 2000}), 360);
      shown->dismiss(false);
    } else {
      auto alert = driver().alert();
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->alertTitle, "Wait no access!?");
      EXPECT_EQ(alert->preferredAction, alert->actions().back());
      EXPECT_EQ(alert->actions().back()->title(), "Give access");
      // Three of the cases end in this alert, but "Give access" is chosen for the denied status
      // alone. That is why exactly one settings address is expected at the end.
      driver().chooseAlertAction(c.status == S::denied ? "Give access" : "Cancel");
    }
    driver().advance(1);
  }
  EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{"app-settings:"});
}

TEST_F(PanelsTest, ASharedEditWaitsForTheCropperAndReplacesOtherSheets) {
  std::vector<SharedEditParameters> asked;
  PhotoExportPresenting::install({.sharedEdit = [&](EditVC&, const SharedEditParameters& p) {
    asked.push_back(p);
    return ui::ViewController::make();
  }});
  auto& editor = openEditor();
  openTool("Adjust");
  auto cropper = std::dynamic_pointer_cast<CropperViewController>(editor.presentedViewController());
  ASSERT_TRUE(cropper);
  // The crop screen is up, so the request has to wait; the hook must not be asked until the
  // cropper has gone.
  editor.presentSharedEdit({{"f", "BW01"}});
  EXPECT_TRUE(asked.empty());
  // Cancels through the delegate, the same way the crop screen reports it.
  cropper->delegate.lock()->cropperViewControllerDidCancel(*cropper);
  driver().advance(1);
  ASSERT_EQ(asked.size(), 1u);
  // Held to the end, so the comparison with the second sheet is between two live objects.
  auto sheet = editor.presentedViewController();
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(sheet->sheetPresentationController());
  EXPECT_EQ(
      sheet->sheetPresentationController()->detents[0].resolvedValue({.maximumDetentValue = 2000}),
      478);
  // A second link replaces the sheet that is up.
  editor.presentSharedEdit({{"f", "BW02"}});
  driver().advance(1);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(editor.presentedViewController(), sheet);
}

// A help page that remembers the tool it was handed.
class FakeToolDetails final : public ui::ViewController, public ToolDetailsHandoff {
 public:
  void setTool(const std::string& id) override { tool = id; }
  // Starts as "unset", so a page that was never handed a tool cannot be mistaken for one handed an
  // empty id.
  std::string tool = "unset";
};

TEST_F(PanelsTest, DetailsOpenTheHelpPageOnlyForToolsThatHaveOne) {
  // Puts the fake page behind the scene name the editor asks for.
  ui::Storyboard::registerScene("Main", "ToolDetailsVC",
                                [] { return std::make_shared<FakeToolDetails>(); });
  auto& editor = openEditor();
  openTool("Brightness");
  driver().tap("basicToolDetailsButton");
  driver().advance(1);
  EXPECT_FALSE(editor.presentedViewController());
  EXPECT_FALSE(EditVC::toolHasDetails("Sharpen"));
  openTool("vignette");
  driver().tap("basicToolDetailsButton");
  driver().advance(1);
  auto page = std::dynamic_pointer_cast<FakeToolDetails>(editor.presentedViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->tool, "vignette");
  // The help page lies over the editor, so the tool panel must still be open beneath it.
  EXPECT_FALSE(editor.toolPanels.basicToolView.lock()->isHidden());
  page->dismiss(false);
  driver().runUntilIdle();
}

// A texture group's panel, chosen from the TEXTURES strip, hides the strip's icons it opens over
// as the other panels do: every shown icon it reaches lies under it (on screen), and it is drawn after
// the strip on an opaque ground.
TEST_F(PanelsTest, ATexturePanelHidesTheTextureIconsUnderIt) {
  auto& editor = openEditor();
  auto& menu = *editor.menuCollectionView.lock();
  menu.scrollToItem({0, EditVC::textures}, ui::CollectionView::ScrollPosition::centeredHorizontally,
                    false);
  driver().runUntilIdle();
  driver().tap("menu." + std::to_string(EditVC::textures));
  settle();
  const auto root = editor.view();
  const auto strip = editor.toolsView.lock();
  const auto panel = editor.textureView.lock();
  const auto& order = root->subviews();
  // Later subviews are drawn on top, so the strip has to come before the panel.
  ASSERT_LT(std::find(order.begin(), order.end(), strip), std::find(order.begin(), order.end(), panel));
  for (const char* group : {"Paper", "Light", "Digital", "Dust", "Edge"}) {
    SCOPED_TRACE(group);
    driver().tap(std::string("tool.") + group);
    settle();
    ASSERT_FALSE(panel->isHidden());
    // Panel and icons are compared in the root view's coordinates, as they sit in different
    // parents.
    const cg::Rect covers = panel->convert(panel->bounds(), root.get());
    size_t under = 0;
    std::function<void(const ui::View&)> walk = [&](const ui::View& v) {
      // Leaves out the whole subtree of a hidden or fully transparent view, since its icons cannot
      // show.
      if (v.isHidden() || v.alpha() == 0) return;
      if (dynamic_cast<const ui::ImageView*>(&v)) {
        // Cut to the screen, so an icon scrolled partly off the edge is judged by its visible
        // part.
        const cg::Rect icon = v.convert(v.bounds(), root.get()).intersection(root->bounds());
        if (icon.intersects(covers)) {
          ++under;
          // An icon that the panel touches must be covered whole; half an icon sticking out would
          // fail.
          EXPECT_TRUE(covers.contains(icon));
        }
      }
      for (const auto& child : v.subviews()) walk(*child);
    };
    if (!strip->isHidden()) walk(*strip);
    if (under > 0) {  // shown icons under the panel: its ground hides them
      EXPECT_EQ(panel->alpha(), 1);
      ASSERT_TRUE(panel->backgroundColor());
      // The colour may differ by appearance, so it is resolved and checked for full opacity in
      // both.
      for (const auto style : {ui::UserInterfaceStyle::light, ui::UserInterfaceStyle::dark})
        EXPECT_EQ(panel->backgroundColor()->resolved(ui::TraitCollection{style}).a, 1);
    }
    driver().tap("textureCloseButton");
    driver().advance(1);
  }
}

TEST_F(PanelsTest, TheFirstTextureVariantGreysTheStrengthExceptForEdges) {
  auto& editor = openEditor();
  auto& p = editor.toolPanels;
  for (const char* kind : {"Paper", "Edge"}) {
    SCOPED_TRACE(kind);
    openTool(kind);
    auto control = p.textureControl.lock();
    auto slider = editor.textureSlider.lock();
    // Another variant is chosen first, so that returning to index 0 is a real change with a render
    // of its own.
    control->setSelectedSegmentIndex(1);
    control->sendActions(ui::controlEvent::valueChanged);
    EXPECT_TRUE(slider->isEnabled());
    control->setSelectedSegmentIndex(0);
    const int renders = rendersOf([&] { control->sendActions(ui::controlEvent::valueChanged); });
    EXPECT_EQ(renders, 1);
    const bool edge = std::string(kind) == "Edge";
    EXPECT_EQ(slider->isEnabled(), edge);
    // For Paper the slider fades to 0.3 while disabled; for Edge it stays full and usable on the
    // first variant too.
    EXPECT_NEAR(slider->alpha(), edge ? 1.0 : 0.3, 1e-6);
    driver().tap("textureCloseButton");
  }
}

// In light and in dark every panel of the editor that shows text buttons (the tools', the
// textures', the mask's, the look strength's, the text row's with and without a layer, the
// cropper's with its ratios) reads: its texts against their ground, its pictures as icons.
TEST_F(PanelsTest, EveryPanelsTextsAndPicturesStandOutInBothAppearances) {
  auto& editor = openEditor();
  auto& p = editor.toolPanels;
  editor.kivEditor->selectedFilter = "BW01";
  // Builds the function that opens a tool. The id and the panel are copied, because the returned
  // function runs long after these parameters are gone.
  const auto tool = [&](const char* id, const std::weak_ptr<ui::View>& panel) {
    return [&, id, panel] {
      openTool(id);
      driver().advance(1);  // the panel area's animation
      return panel.lock();
    };
  };
  const auto leaveTool = [&] { finishPanel(); };
  const auto tone = [&](int64_t chosen) {
    return [&, chosen] {
      openTool("colortone");
      driver().advance(1);
      auto control = p.colorToneControl.lock();
      control->setSelectedSegmentIndex(chosen);
      control->sendActions(ui::controlEvent::valueChanged);
      settle();
      return p.colorToneView.lock();
    };
  };
  const auto menu = [&](int64_t row) {
    auto& strip = *editor.menuCollectionView.lock();
    strip.scrollToItem({0, row}, ui::CollectionView::ScrollPosition::centeredHorizontally, false);
    driver().runUntilIdle();
    driver().tap("menu." + std::to_string(row));
    settle();
  };
  const auto cropper = [&] {
    return std::dynamic_pointer_cast<CropperViewController>(editor.presentedViewController());
  };
  // Each entry shows a panel and returns the view to measure, then undoes what it did, as the next
  // entry and the second appearance start from there. The two numbers are the least that must be
  // found, so a check that finds nothing cannot pass.
  const struct {
    const char* name;
    std::function<std::shared_ptr<ui::View>()> show;
    std::function<void()> leave;
    size_t texts, pictures;  // at least, measured
  } panels[] = {
      {"Brightness", tool("Brightness", p.basicToolView), leaveTool, 6, 0},
      {"Temperature", tool("Temperature", p.twoSliderToolView), leaveTool, 7, 0},
      {"Motion", tool("Motion", p.twoSliderToolView), leaveTool, 6, 1},
      {"Grain", tool("Grain", p.grainView), leaveTool, 8, 3},
      {"colortone", tool("colortone", p.colorToneView), leaveTool, 5, 5},
      {"colortone, orange", tone(1), leaveTool, 5, 5},
      {"colortone, green", tone(4), leaveTool, 5, 5},
      {"cromatic", tool("cromatic", p.colorToneView), leaveTool, 8, 0},
      {"hsl", tool("hsl", p.hslView), leaveTool, 5, 0},
      {"Paper", tool("Paper", editor.textureView), leaveTool, 8, 0},
      {"Edge", tool("Edge", editor.textureView), leaveTool, 9, 0},
      {"mask",
       [&] {
         openTool("Motion");
         driver().advance(1);
         driver().tap("maskButton");
         return p.maskToolbarView.lock();
       },
       [&] {
         // The mask was opened over the Motion panel, so the mask is closed first and then the
         // panel.
         driver().tap("maskDoneButton");
         finishPanel();
       },
       2, 3},
      {"strength",
       [&] {
         editor.intensityView.lock()->setHidden(false);  // as the look strip opens it
         driver().tap("filterFavoriteButton");                // the heart drawn
         return editor.intensityView.lock();
       },
       [&] {
         driver().tap("filterFavoriteButton");
         editor.intensityView.lock()->setHidden(true);
       },
       3, 1},
      {"text",  // the list of layers, with one: its buttons usable
       [&] {
         menu(EditVC::text);
         driver().tap("addTextLayerButton");
         settle();
         driver().tap("textDoneButton");
         settle();
         return editor.textView.lock();
       },
       [&] {
         // Removes the added layer, so the next text entry again starts with none.
         editor.kivEditor->textLayers.clear();
         menu(EditVC::tools);
       },
       2, 1},
      {"text, removing",
       [&] {
         menu(EditVC::text);
         driver().tap("addTextLayerButton");
         settle();
         driver().tap("textDoneButton");
         settle();
         driver().tap("editTextLayerButton");
         settle();
         return editor.textView.lock();
       },
       [&] {
         // The second tap leaves the removing mode before the layers go; it would otherwise still
         // be on for the next entry.
         driver().tap("editTextLayerButton");
         editor.kivEditor->textLayers.clear();
         menu(EditVC::tools);
       },
       2, 1},
      {"text layer",
       [&] {
         menu(EditVC::text);
         driver().tap("addTextLayerButton");
         settle();
         return editor.textView.lock();
       },
       [&] {
         driver().tap("textDoneButton");
         editor.kivEditor->textLayers.clear();
         menu(EditVC::tools);
       },
       4, 0},
      {"crop",
       [&] {
         openTool("Adjust");
         return cropper() ? cropper()->view() : nullptr;
       },
       [&] {
         // Dismissed without confirming, so no crop is applied to the panels measured afterwards.
         cropper()->dismiss(false);
         driver().runUntilIdle();
       },
       2, 2},
      {"crop ratios",
       [&] {
         openTool("Adjust");
         driver().tap("cropper.aspectRatio");
         driver().advance(1);
         return cropper() ? cropper()->view() : nullptr;
       },
       [&] {
         cropper()->dismiss(false);
         driver().runUntilIdle();
       },
       4, 2},
  };
  size_t texts = 0, pictures = 0;
  for (const auto style : {ui::UserInterfaceStyle::light, ui::UserInterfaceStyle::dark}) {
    // Set on the window, so the editor and the crop screen presented over it change together.
    driver().window().setOverrideUserInterfaceStyle(style);
    for (const auto& panel : panels) {
      SCOPED_TRACE(std::string(panel.name) +
                   (style == ui::UserInterfaceStyle::dark ? ", dark" : ", light"));
      const auto view = panel.show();
      ASSERT_TRUE(view);
      ASSERT_FALSE(view->isHidden());
      size_t readTexts = 0, readPictures = 0;
      // Both calls return the names of what fails and report through the pointer how much they
      // looked at. Texts have to reach a contrast of 4.5, pictures 3.
      EXPECT_EQ(driver().lowContrastTexts(*view, 4.5, &readTexts), std::vector<std::string>{});
      EXPECT_EQ(driver().lowContrastImages(*view, 3, &readPictures), std::vector<std::string>{});
      EXPECT_GE(readTexts, panel.texts);
      EXPECT_GE(readPictures, panel.pictures);
      texts += readTexts;
      pictures += readPictures;
      panel.leave();
    }
  }
  std::printf("texts measured: %zu, pictures measured: %zu\n", texts, pictures);
}

// In light and in dark the look strength's heart, empty or full, stands out from its panel.
TEST_F(PanelsTest, TheStrengthPanelsHeartStandsOutInBothAppearances) {
  auto& editor = openEditor();
  editor.kivEditor->selectedFilter = "BW01";
  editor.intensityView.lock()->setHidden(false);  // as the look strip opens it
  // Tag 0 is the empty heart, so the first tap fills it and the second empties it. Each appearance
  // therefore starts from empty again.
  editor.filterFavoBtn.lock()->setTag(0);
  for (const auto style : {ui::UserInterfaceStyle::light, ui::UserInterfaceStyle::dark}) {
    driver().window().setOverrideUserInterfaceStyle(style);
    for (const char* heart : {"full", "empty"}) {
      SCOPED_TRACE(std::string(heart) +
                   (style == ui::UserInterfaceStyle::dark ? ", dark" : ", light"));
      driver().tap("filterFavoriteButton");
      settle();
      size_t checked = 0;
      EXPECT_EQ(driver().lowContrastImages(*editor.intensityView.lock(), 3, &checked),
                std::vector<std::string>{});
      // Exactly one picture is looked at, the heart, so an empty measurement cannot pass.
      EXPECT_EQ(checked, 1u);
    }
  }
}

TEST_F(PanelsTest, TheHeartStoresAndRemovesTheFavouriteAndKeepsTheLook) {
  auto& editor = openEditor();
  editor.kivEditor->selectedFilter = "BW01";
  editor.intensityView.lock()->setHidden(false);  // as the look strip opens it
  auto heart = editor.filterFavoBtn.lock();
  heart->setTag(0);
  // Searches the editor's own list of looks, which has to follow the stored favourites without a
  // reload.
  auto inFavourites = [&] {
    for (const auto& section : editor.filters)
      if (section.section == "Favorites")
        for (const auto& look : section.filters)
          if (look->id == "BW01") return true;
    return false;
  };
  // Marking a favourite changes nothing in the picture, so no render may follow.
  EXPECT_EQ(rendersOf([&] { driver().tap("filterFavoriteButton"); }), 0);
  EXPECT_TRUE(KivFavoriteCore::isFavorite("BW01"));
  EXPECT_EQ(heart->tag(), 1);
  EXPECT_TRUE(inFavourites());
  driver().tap("filterFavoriteButton");
  EXPECT_FALSE(KivFavoriteCore::isFavorite("BW01"));
  EXPECT_EQ(heart->tag(), 0);
  EXPECT_FALSE(inFavourites());
  EXPECT_EQ(editor.kivEditor->selectedFilter, "BW01");
}

TEST_F(PanelsTest, TheSkinToneIndicatorFollowsTheValue) {
  const auto balanced = balanceIndicatorImage(0);
  ASSERT_TRUE(balanced);
  EXPECT_GT(balanced->size().width, 0);
  // The neutral picture has the size of the ball icon, so the slider's layout stays steady at
  // zero.
  EXPECT_EQ(balanced->size(), ui::Image::named("icon-redBall")->size());
  auto& editor = openEditor();
  openTool("Skin tone");
  // Even at zero the picture is shown and the number label stays empty.
  driver().doubleTap("basicToolSlider");
  EXPECT_EQ(edit().skinTone, 0);
  EXPECT_TRUE(editor.toolPanels.basicSliderImageIndicator.lock()->image());
  EXPECT_EQ(editor.toolPanels.basicSliderValueLabel.lock()->text(), "");
}

TEST_F(PanelsTest, TheTextMenuTurnsThePreviewGesturesOff) {
  auto& editor = openEditor();
  EXPECT_TRUE(editor.longpress->isEnabled());
  // In the text menu, touches on the preview belong to the text layers; going back to the tools
  // gives the gestures back.
  editor.setSelectedMenu(EditVC::text);
  EXPECT_FALSE(editor.longpress->isEnabled());
  EXPECT_FALSE(editor.previewScrollView.lock()->pinchGestureRecognizer()->isEnabled());
  editor.setSelectedMenu(EditVC::tools);
  EXPECT_TRUE(editor.longpress->isEnabled());
}

TEST_F(PanelsTest, ASharedEditWaitsForARunningExport) {
  // The busy hook reads this by reference, so clearing it later is how the export "ends" for the
  // editor.
  bool exporting = true;
  int shownSheets = 0;
  PhotoExportPresenting::install({.sharedEdit =
                                      [&](EditVC&, const SharedEditParameters&) {
                                        ++shownSheets;
                                        return ui::ViewController::make();
                                      },
                                  .busy = [&](ui::ViewController&) { return exporting; }});
  auto& editor = openEditor();
  auto running = ui::ViewController::make();
  editor.present(running, false);
  driver().runUntilIdle();
  editor.presentSharedEdit({{"f", "BW01"}});
  // Two seconds pass with the export still busy, and the request must neither replace its screen
  // nor be lost.
  driver().advance(2);
  EXPECT_EQ(shownSheets, 0);
  EXPECT_EQ(editor.presentedViewController(), running);
  exporting = false;
  // Nothing tells the editor that the export ended, so it has to look again by itself within this
  // second and then show the sheet once.
  driver().advance(1);
  EXPECT_EQ(shownSheets, 1);
  EXPECT_NE(editor.presentedViewController(), running);
}

}  // namespace
}  // namespace mirvok
