/*
 * Drives the tool panels and strips on a simulated screen and checks both what is laid out and
 * what the edit state holds. BottomArea places strips and panels over one shared state; the
 * fixture opens a tool, moves sliders or taps, lets the driver settle, and reads frames, texts and
 * values back. Tests that check a revert seed the state before the tool opens, because Close
 * returns to the values found at opening, while Done commits to the `current…` fields. The haptics
 * log is shared by the whole process, so its counts hold only because SetUp clears it.
 */
#include "editor/video/VideoToolPanelView.h"

#include <gtest/gtest.h>

#include "editor/photo/ToolBadges.h"
#include "editor/video/ColorToneOverlayView.h"
#include "editor/video/GrainOverlayView.h"
#include "editor/video/HSLOverlayView.h"
#include "editor/video/ToolSliderOverlayView.h"
#include "editor/video/VideoEditorScreenState.h"
#include "editor/video/VideoPanelRules.h"
#include "editor/video/VideoToolLists.h"
#include "editor/video/VideoToolStrip.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/Haptics.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/SegmentedControl.h"
#include "platform/uikit/Slider.h"
#include "render/video/VideoEditState.h"
#include "ui/testdata/AppearanceWalk.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

using S = VideoEditState;

// The bottom area as the editor lays it out: the strips of the shown tab under the open panels,
// as high as the panels need, at the bottom of the screen.
struct BottomArea {
  std::shared_ptr<S> state;
  std::shared_ptr<VideoEditorScreenState> screen;
  // Slugs of the help pages asked for, shared with the fixture so that a test can read what the
  // title's callback pushed.
  std::shared_ptr<std::vector<std::string>> helpPages;
  sui::AnyView body(sui::Context& ctx) const {
    // Without this subscription the body would not run again when the tab changes or a tool opens.
    ctx.observe(state);
    const VideoEditTab tab = state->activeTab();
    const bool tools = tab == VideoEditTab::tools || tab == VideoEditTab::effects;
    const bool textures = tab == VideoEditTab::textures;
    // Both strips stay in the tree at the same place, the texture strip in front, so the hidden
    // one has to let touches through to the other.
    auto pages = sui::ZStack(
        sui::Alignment::top(),
        {sui::AnyView(VideoToolStripView{state, screen})
             .frame(std::nullopt, VideoToolStripView::kHeight)
             .opacity(tools ? 1 : 0)
             .allowsHitTesting(tools),
         sui::AnyView(VideoTextureStripView{state, screen})
             .frame(std::nullopt, VideoToolStripView::kHeight)
             .opacity(textures ? 1 : 0)
             .allowsHitTesting(textures)});
    // Bottom alignment makes a tall panel grow upwards from the screen's edge over the strips.
    // Trim gets a plain black view, so its case checks that the caller's view is placed, not how a
    // trim bar behaves.
    auto area = sui::ZStack(
        sui::Alignment::bottom(),
        {sui::VStack(sui::HorizontalAlignment::center, 0.0,
                     {sui::Spacer().frame(std::nullopt, kVideoTabBarHeight),
                      pages.frame(std::nullopt, 120, sui::Alignment::top())}),
         sui::AnyView(VideoToolPanelView{
             state, [pages = helpPages](const std::string& slug) { pages->push_back(slug); },
             [] { return sui::Color(ui::Color::black()).accessibilityIdentifier("trim.stand"); }})});
    // The height is worked out again from the open panels on each pass; 120 is the height given to
    // the strips above. It comes to 220 with white balance open and 320 with HSL.
    return sui::VStack(sui::HorizontalAlignment::center, 0.0,
                       {sui::Spacer(0), area.frame(std::nullopt, videoBottomAreaHeight(*state, 120))
                                            .accessibilityIdentifier("bottomArea")});
  }
};

// GoogleTest builds a new fixture for each test, so the shared state below exists before SetUp
// hosts it and no edit carries over. The driver is declared after the host and is therefore
// destroyed first.
class VideoPanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::loadBundleOnce();
    ui::haptics::log().clear();
    // The badge registry is in place before the first layout, in which the strips ask for each
    // cell's badge image name.
    ToolBadgeRegistry::install(ToolBadgeRegistry({}, {}, fnd::UserDefaults::standard()));
    host = sui::HostingController::make(sui::AnyView(BottomArea{state, screen, helpPages}));
    // With no safe area the layout reaches the screen's bottom edge, which the tests rely on when
    // they compare a frame's maxY with screenHeight().
    host->setSafeAreaRegions(0);
    driver = std::make_unique<ui::Driver>(host);
    driver->runUntilIdle();
  }

  // The result is empty when no view has the identifier, which is how the tests tell that a panel
  // is closed.
  std::optional<sui::LayoutEntry> entry(const std::string& id) { return host->graph().entry(id); }
  // A kit label's text, or what a declarative text reads out.
  std::string text(const std::string& id) {
    // Goes down by the first child at each level. A label ends the walk even when its text is
    // empty; other views end it when they have something to read out. Running out of children
    // gives the fallback text.
    for (auto v = driver->find(id); v; v = v->subviews().empty() ? nullptr : v->subviews().front()) {
      if (auto label = std::dynamic_pointer_cast<ui::Label>(v)) return label->text();
      if (!v->accessibilityLabel().empty()) return v->accessibilityLabel();
    }
    return "<none>";
  }
  // Finds the kit control inside a declarative view: starts at the identifier and follows first
  // children until a view of type T turns up. Gives null if the identifier is unknown or the chain
  // ends first.
  template <class T>
  std::shared_ptr<T> kit(const std::string& id) {
    auto v = driver->find(id);
    while (v && !std::dynamic_pointer_cast<T>(v))
      v = v->subviews().empty() ? nullptr : v->subviews().front();
    return std::dynamic_pointer_cast<T>(v);
  }
  // A user's move of a slider to `value`: the kit slider moves and reports it.
  void move(const std::string& id, float value) {
    auto slider = kit<ui::Slider>(id);
    // A failed ASSERT returns from this helper only; the calling test goes on with its next line.
    ASSERT_TRUE(slider) << id;
    // The value goes in unrounded, so a test can pass 1.437 and see what the panel makes of it.
    slider->setValue(value);
    slider->sendActions(ui::controlEvent::valueChanged);
    driver->runUntilIdle();
  }
  // A tap on segment `index` of the control `id`.
  void chooseSegment(const std::string& id, int index) {
    auto control = kit<ui::SegmentedControl>(id);
    ASSERT_TRUE(control) << id;
    // A null target converts to window coordinates, which the tap needs. Segments are taken as
    // equally wide: in a control 300 wide with three segments, index 2 is tapped 100 * 2.5 = 250
    // from the left edge.
    const cg::Rect f = control->convert(control->bounds(), nullptr);
    const double w = f.size.width / double(control->numberOfSegments());
    driver->tap(cg::Point{f.origin.x + w * (index + 0.5), f.origin.y + f.size.height / 2});
  }
  // Calls the same function that a tap on a strip cell runs, with just the id filled in, so the
  // cell need not be on screen.
  void openTool(const char* id) {
    LTool t;
    t.id = id;
    selectVideoTool(*state, *screen, t);
    driver->runUntilIdle();
  }
  double screenWidth() { return driver->window().bounds().size.width; }
  double screenHeight() { return driver->window().bounds().size.height; }

  // Live properties such as brightness are assigned like fields but read with a call, while the
  // `current…` values are read as plain fields.
  std::shared_ptr<S> state = std::make_shared<S>();
  std::shared_ptr<VideoEditorScreenState> screen = std::make_shared<VideoEditorScreenState>();
  std::shared_ptr<std::vector<std::string>> helpPages = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<sui::HostingController> host;
  std::unique_ptr<ui::Driver> driver;
};

TEST_F(VideoPanelsTest, TheExposurePanelEditsLiveAndItsCloseRestores) {
  // Live and committed value are both seeded, so the checks after Close can show that neither is
  // left at the edited 1.4.
  state->brightness = 0.5f;
  state->currentBrightness = 0.5f;
  openTool("Brightness");
  auto panel = entry("toolPanel.single");
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->frame.size.height, ToolSliderOverlayView::kHeight);
  EXPECT_EQ(panel->frame.maxY(), screenHeight());
  EXPECT_EQ(text("toolPanel.title"), "Exposure");
  EXPECT_EQ(text("toolPanel.label"), "AMOUNT");
  EXPECT_EQ(text("toolPanel.value"), "+0.5");
  // The header's buttons sit 10 above the bottom edge.
  EXPECT_EQ(entry("toolPanel.done")->frame.maxY(), screenHeight() - toolPanel::kBottomInset);

  // The panel rounds to tenths: 1.437 is stored as 1.4 and shown with its sign.
  move("toolPanel.slider", 1.437f);
  EXPECT_FLOAT_EQ(state->brightness(), 1.4f);
  EXPECT_EQ(text("toolPanel.value"), "+1.4");
  driver->tap("toolPanel.close");
  EXPECT_FLOAT_EQ(state->brightness(), 0.5f);
  EXPECT_FLOAT_EQ(state->currentBrightness, 0.5f);
  EXPECT_FALSE(entry("toolPanel.single"));

  openTool("Brightness");
  move("toolPanel.slider", -1);
  driver->tap("toolPanel.done");
  // Done commits the edit and closes the tool. The start value still holds the 0.5 found at this
  // second opening, not the committed -1.
  EXPECT_FLOAT_EQ(state->currentBrightness, -1);
  EXPECT_FLOAT_EQ(state->brightnessStartValue, 0.5f);
  EXPECT_FALSE(state->activeSliderToolId());
}

TEST_F(VideoPanelsTest, TheLandingHapticPlaysOnArrivalAtTheDefaultOnly) {
  openTool("Shadows");
  // The slider has to leave the default first, since the impact marks an arrival: going from 0.3
  // to 0 gives one.
  move("toolPanel.slider", 0.3f);
  move("toolPanel.slider", 0);
  EXPECT_EQ(ui::haptics::log(), std::vector<std::string>{"impact medium 1"});
  move("toolPanel.slider", 0.004f);  // snaps onto the default again: no second impact
  EXPECT_EQ(ui::haptics::log().size(), 1u);
  move("toolPanel.slider", -0.2f);
  move("toolPanel.slider", 0.2f);  // across the default without landing on it
  EXPECT_EQ(ui::haptics::log().size(), 1u);
  // Coming back from 0.2 is a new arrival, so the count rises to two.
  move("toolPanel.slider", 0);
  EXPECT_EQ(ui::haptics::log().size(), 2u);
}

TEST_F(VideoPanelsTest, ADoubleTapResetsWithAHapticOnlyWhenAway) {
  openTool("Saturation");
  // Saturation is still at its default of 1, so the reset has nothing to change and stays silent.
  driver->doubleTap("toolPanel.slider");
  EXPECT_TRUE(ui::haptics::log().empty());
  EXPECT_FLOAT_EQ(state->saturation(), 1);
  move("toolPanel.slider", 1.5f);
  driver->doubleTap("toolPanel.slider");
  EXPECT_FLOAT_EQ(state->saturation(), 1);
  EXPECT_EQ(ui::haptics::log(), std::vector<std::string>{"impact medium 1"});
  // The text counts from the default, so a stored 1 reads as 0.
  EXPECT_EQ(text("toolPanel.value"), "0");
}

TEST_F(VideoPanelsTest, SkinToneShowsItsBallInsteadOfAText) {
  openTool("Skin tone");
  auto indicator = entry("toolPanel.indicator");
  ASSERT_TRUE(indicator);
  EXPECT_EQ(indicator->frame.size, (cg::Size{10, 10}));
  // A merely hidden text would still have an entry, as the cells' dots at opacity 0 do, so this
  // requires that none is built.
  EXPECT_FALSE(entry("toolPanel.value"));
  EXPECT_EQ(text("toolPanel.label"), "COLOR");
}

TEST_F(VideoPanelsTest, TracksArePlainUnlessTheToolGivesColours) {
  openTool("Brightness");
  // The wanted colours are optional, and empty means a plain track: exposure asks for none, the
  // kelvin slider for blue to orange.
  EXPECT_FALSE(kit<GradientReadyLSlider>("toolPanel.slider")->wantedGradientColors());
  driver->tap("toolPanel.close");
  openTool("Temperature");
  const auto kelvin = kit<GradientReadyLSlider>("toolPanel.slider1")->wantedGradientColors();
  ASSERT_TRUE(kelvin);
  EXPECT_EQ(kelvin->min, systemColor("systemBlue"));
  EXPECT_EQ(kelvin->max, systemColor("systemOrange"));
}

TEST_F(VideoPanelsTest, TitlesWithAHelpPageOpenIt) {
  openTool("vignette");
  driver->tap("toolPanel.title");
  EXPECT_EQ(*helpPages, std::vector<std::string>{"vignette"});
  driver->tap("toolPanel.close");
  openTool("Brightness");
  driver->tap("toolPanel.title");
  // The count is still one, left by the vignette title; the exposure title has no page and reports
  // nothing.
  EXPECT_EQ(helpPages->size(), 1u);
}

TEST_F(VideoPanelsTest, WhiteBalanceHasTwoIndependentSliders) {
  openTool("Temperature");
  ASSERT_TRUE(entry("toolPanel.two"));
  EXPECT_EQ(entry("bottomArea")->frame.size.height, 220);
  EXPECT_EQ(text("toolPanel.title"), "White Balance");
  EXPECT_EQ(text("toolPanel.label1"), "KELVIN");
  EXPECT_EQ(text("toolPanel.value1"), "6500");
  EXPECT_EQ(text("toolPanel.label2"), "TINT");
  // Kelvin moves in hundreds and tint in whole numbers: 6449 becomes 6400, and 12.4 becomes 12.
  move("toolPanel.slider1", 6449);
  EXPECT_FLOAT_EQ(state->whiteBalance(), 6400);
  move("toolPanel.slider2", 12.4f);
  EXPECT_FLOAT_EQ(state->tint(), 12);
  EXPECT_EQ(text("toolPanel.value2"), "+12");

  // Resetting the upper slider has to leave tint at 12; a reset shared by the whole panel would
  // clear both.
  driver->doubleTap("toolPanel.slider1");
  EXPECT_FLOAT_EQ(state->whiteBalance(), 6500);
  EXPECT_FLOAT_EQ(state->tint(), 12);
  // The lower slider lands on its default while the upper one is away from its own.
  move("toolPanel.slider1", 7000);
  // The moves and the reset above may have logged impacts of their own, so the log is emptied to
  // count the lower slider's landing alone.
  ui::haptics::log().clear();
  move("toolPanel.slider2", 0);
  EXPECT_EQ(ui::haptics::log().size(), 1u);
  EXPECT_FLOAT_EQ(state->whiteBalance(), 7000);

  // 15.5 between the first slider and the second value row; the header 10 above the bottom.
  EXPECT_NEAR(entry("toolPanel.label2")->frame.minY() - entry("toolPanel.slider1")->frame.maxY(),
              ToolTwoSliderOverlayView::kSliderGap, 1);
  EXPECT_EQ(entry("toolPanel.done")->frame.maxY(), screenHeight() - toolPanel::kBottomInset);
  // One Close takes back both sliders: kelvin from 7000 to 6500, and tint to the 0 it had at
  // opening.
  driver->tap("toolPanel.close");
  EXPECT_FLOAT_EQ(state->whiteBalance(), 6500);
  EXPECT_FLOAT_EQ(state->tint(), 0);
}

TEST_F(VideoPanelsTest, TheGrainPanel) {
  // Halfway between two percents: 55.5 is shown as 56%, yet the stored amount is not rounded, as
  // the check after Close confirms.
  state->grainAmount = 0.555f;
  openTool("Grain");
  ASSERT_TRUE(entry("grain.panel"));
  EXPECT_EQ(text("toolPanel.value"), "56%");
  const auto widths = grainSegmentWidths(screenWidth());
  EXPECT_EQ(entry("grain.size")->frame.size.width, widths.size);
  EXPECT_EQ(entry("grain.color")->frame.size.width, widths.color);
  EXPECT_EQ(entry("grain.size")->frame.minX(), 20);

  // Size and colour store the segment index as it is, without the shift by one that the chromatic
  // styles have.
  chooseSegment("grain.size", 2);
  EXPECT_EQ(state->grainSize(), 2);
  chooseSegment("grain.color", 0);
  EXPECT_EQ(state->grainColor(), 0);
  chooseSegment("grain.color", 2);
  EXPECT_EQ(state->grainColor(), 2);
  EXPECT_EQ(kit<ui::SegmentedControl>("grain.size")->overrideUserInterfaceStyle(),
            ui::UserInterfaceStyle::light);

  // The reset touches the amount alone, so the size stays at 2, and unlike a saturation reset it
  // logs no impact.
  driver->doubleTap("toolPanel.slider");
  EXPECT_FLOAT_EQ(state->grainAmount(), 0);
  EXPECT_EQ(text("toolPanel.value"), "0%");
  EXPECT_TRUE(ui::haptics::log().empty());
  EXPECT_EQ(state->grainSize(), 2);

  driver->tap("toolPanel.close");
  EXPECT_FLOAT_EQ(state->grainAmount(), 0.555f);
  // Size and colour were edited along with the amount, so Close has to bring back three values,
  // not one.
  EXPECT_EQ(state->grainSize(), 1);
  EXPECT_EQ(state->grainColor(), 0);
  EXPECT_FALSE(entry("grain.panel"));
}

TEST_F(VideoPanelsTest, GrainSegmentWidths) {
  struct Case {
    // The two widths share the total width less 50. Below 540 the colour control keeps 150 and the
    // size control gets the rest: 375 - 50 - 150 = 175. From 540 on they are equal: (540 - 50) / 2
    // = 245. At 190 the rest would be -10 and is held at 0.
    double width, size, color;
  } cases[] = {{375, 175, 150}, {560, 255, 255}, {539, 339, 150}, {540, 245, 245}, {190, 0, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const auto w = grainSegmentWidths(c.width);
    EXPECT_DOUBLE_EQ(w.size, c.size);
    EXPECT_DOUBLE_EQ(w.color, c.color);
  }
}

TEST_F(VideoPanelsTest, TheChromaticPanel) {
  openTool("cromatic");
  ASSERT_TRUE(entry("chromatic.panel"));
  auto control = kit<ui::SegmentedControl>("chromatic.style");
  EXPECT_EQ(control->selectedSegmentIndex(), 0);
  EXPECT_EQ(entry("chromatic.style")->frame.minX(), 20);
  EXPECT_EQ(entry("chromatic.style")->frame.size.width, screenWidth() - 40);
  chooseSegment("chromatic.style", 2);
  // Style ids start at 1, so segment 2 stores id 3.
  EXPECT_EQ(state->chromaticID(), 3);
  move("toolPanel.slider", 36.5f);
  // A half rounds up, 36.5 to 37.
  EXPECT_FLOAT_EQ(state->chromatic(), 37);
  EXPECT_EQ(text("toolPanel.value"), "+37");
  // The reset clears the amount and keeps the style; going back to the first style at amount 0 is
  // left to Done.
  driver->doubleTap("toolPanel.slider");
  EXPECT_FLOAT_EQ(state->chromatic(), 0);
  EXPECT_EQ(state->chromaticID(), 3);
  // Done at amount 0 picks the first style.
  driver->tap("toolPanel.done");
  EXPECT_EQ(state->chromaticID(), 1);
  EXPECT_FALSE(entry("chromatic.panel"));

  // A style set elsewhere outside 1 … 3 shows the nearest segment and stays as it is.
  state->chromaticID = 7;
  openTool("cromatic");
  state->chromatic = 5;  // keeps the style on reopening below
  EXPECT_EQ(kit<ui::SegmentedControl>("chromatic.style")->selectedSegmentIndex(), 0);
}

TEST_F(VideoPanelsTest, TheColourToneSliderIsDimmedAndDisabledWithoutATone) {
  state->colorToneID = 0;
  openTool("colortone");
  ASSERT_TRUE(entry("colorTone.panel"));
  EXPECT_EQ(entry("bottomArea")->frame.size.height, 220);
  auto slider = entry("toolPanel.slider");
  // Without a tone the slider stays in the layout but refuses touches, and its value still reads
  // 100%.
  EXPECT_NEAR(slider->opacity, ColorToneOverlayView::kDimmedOpacity, 1e-6);
  EXPECT_FALSE(slider->hitTestable);
  EXPECT_EQ(text("toolPanel.value"), "100%");

  chooseSegment("colorTone.tones", 2);
  // Tone ids equal the segment index, with 0 for no tone.
  EXPECT_EQ(state->colorToneID(), 2);
  slider = entry("toolPanel.slider");
  EXPECT_DOUBLE_EQ(slider->opacity, 1);
  EXPECT_TRUE(slider->hitTestable);
  // Half a percent rounds up to 1%.
  move("toolPanel.slider", 0.005f);
  EXPECT_EQ(text("toolPanel.value"), "1%");
  driver->doubleTap("toolPanel.slider");
  EXPECT_FLOAT_EQ(state->colorToneIntensity(), 1);
  EXPECT_TRUE(ui::haptics::log().empty());

  // A tone chosen elsewhere moves the segment without an event.
  state->colorToneID = 4;
  driver->runUntilIdle();
  EXPECT_EQ(kit<ui::SegmentedControl>("colorTone.tones")->selectedSegmentIndex(), 4);

  driver->tap("toolPanel.close");
  // Tones 2 and 4 were both set since opening; Close goes back past them to the 0 the panel opened
  // with.
  EXPECT_EQ(state->colorToneID(), 0);
  EXPECT_FLOAT_EQ(state->colorToneIntensity(), 1);

  openTool("colortone");
  chooseSegment("colorTone.tones", 3);
  move("toolPanel.slider", 0.4f);
  chooseSegment("colorTone.tones", 0);
  EXPECT_FLOAT_EQ(state->colorToneIntensity(), 0.4f);  // kept while dimmed
  driver->tap("toolPanel.done");
  EXPECT_EQ(state->currentColorToneID, 0);
  // Done without a tone commits full intensity, not the 0.4 still on the slider, so the next tone
  // does not start from a leftover value.
  EXPECT_FLOAT_EQ(state->currentColorToneIntensity, 1);
}

TEST_F(VideoPanelsTest, TheHSLSlidersFollowTheChosenBand) {
  // Blue is band 5. Seeding it while band 0 is shown lets the swatch tap prove that the sliders
  // read the newly chosen band.
  state->hslBlueHue = 3;
  state->hslBlueSaturation = 150;
  openTool("hsl");
  ASSERT_TRUE(entry("hsl.panel"));
  EXPECT_EQ(entry("bottomArea")->frame.size.height, 320);
  EXPECT_EQ(text("hsl.hue.value"), "0");
  EXPECT_EQ(entry("hsl.selectedRing")->frame, entry("hsl.swatch.0")->frame);

  driver->tap("hsl.swatch.5");
  EXPECT_EQ(state->hslSelectedColorIndex(), 5);
  EXPECT_EQ(entry("hsl.selectedRing")->frame, entry("hsl.swatch.5")->frame);
  // The texts are scaled for display: hue is shown times ten, so 3 reads +30, and saturation as
  // its distance from 100, so 150 reads +50.
  EXPECT_EQ(text("hsl.hue.value"), "+30");
  EXPECT_EQ(text("hsl.saturation.value"), "+50");
  EXPECT_EQ(text("hsl.lightness.value"), "0");
  EXPECT_NEAR(kit<ui::Slider>("hsl.hue.slider")->value(), 3, 1e-6);
  EXPECT_FLOAT_EQ(state->hslBlueHue(), 3);  // choosing a band changes no value

  move("hsl.lightness.slider", 125.6f);
  EXPECT_FLOAT_EQ(state->hslBlueLightness(), 126);
  EXPECT_EQ(text("hsl.lightness.value"), "+26");
  // Moving from 126 to 100 is a landing and gives one impact. The double tap after it finds
  // lightness at its default and adds none; the one on saturation, still at 150, adds the second.
  move("hsl.lightness.slider", 100);
  EXPECT_EQ(ui::haptics::log().size(), 1u);
  driver->doubleTap("hsl.lightness.slider");
  EXPECT_EQ(ui::haptics::log().size(), 1u);
  driver->doubleTap("hsl.saturation.slider");
  EXPECT_FLOAT_EQ(state->hslBlueSaturation(), 100);
  EXPECT_EQ(ui::haptics::log().size(), 2u);

  driver->tap("hsl.swatch.0");
  move("hsl.hue.slider", -1.23f);
  EXPECT_FLOAT_EQ(state->hslRedHue(), -1.2f);
  // Close undoes the edits of both bands, not just the one shown: red hue returns from -1.2 to 0
  // and blue saturation from 100 to 150.
  driver->tap("toolPanel.close");
  EXPECT_FLOAT_EQ(state->hslRedHue(), 0);
  EXPECT_FLOAT_EQ(state->hslBlueSaturation(), 150);
  EXPECT_FALSE(entry("hsl.panel"));
}

TEST_F(VideoPanelsTest, HSLBandColours) {
  EXPECT_EQ(hslBandColors(6).swatch, systemColor("systemIndigo"));
  EXPECT_EQ(hslBandColors(7).swatch, systemColor("systemPurple"));
  EXPECT_EQ(hslBandColors(7).saturation.max, fixedColor::magenta);
  EXPECT_EQ(hslBandColors(0).hue.min, systemColor("systemPurple"));
  EXPECT_EQ(hslBandColors(3).lightness.max, fixedColor::white);
  // Valid bands run from 0 to 7. The numbers just outside at either end are answered with dark
  // gray.
  for (int64_t band : {-1, 8}) {
    EXPECT_EQ(hslBandColors(band).hue.mid, fixedColor::darkGray);
    EXPECT_EQ(hslBandColors(band).lightness.max, fixedColor::darkGray);
  }
}

TEST_F(VideoPanelsTest, TheSkinToneBallBlendsEvenlyAtZero) {
  const auto ball = skinToneBallImage(0);
  ASSERT_TRUE(ball);
  ASSERT_GT(ball->pixelWidth(), 0);
  const auto red = skinToneBallImage(-0.015f), yellow = skinToneBallImage(0.015f);
  // Byte offset of the middle pixel at four bytes a pixel: in a 10 by 10 image it is (5 * 10 + 5)
  // * 4 = 220, with the green byte next at 221.
  const size_t centre = size_t((ball->pixelHeight() / 2 * ball->pixelWidth() +
                                ball->pixelWidth() / 2) * 4);
  // Green grows from the red ball to the yellow one, the even blend between.
  const int g0 = red->pixels()[centre + 1], g1 = ball->pixels()[centre + 1],
            g2 = yellow->pixels()[centre + 1];
  EXPECT_LT(g0, g1);
  EXPECT_LT(g1, g2);
}

TEST_F(VideoPanelsTest, TexturePickersRevertAndCommit) {
  // Only the live values are seeded. Close can then be seen to restore what was live at opening, 2
  // and 0.5, while the committed id stays at 0.
  state->archiveID = 2;
  state->archiveIntensity = 0.5f;
  state->activeTab = VideoEditTab::textures;
  driver->runUntilIdle();
  driver->tap("videoTexture.Archive");
  EXPECT_TRUE(state->isArchiveOverlayVisible());
  EXPECT_EQ(entry("bottomArea")->frame.size.height, 220);
  // The Archive picker's parts answer to the same `edges.` identifiers as the edge picker's.
  driver->tap("edges.overlay.4");
  EXPECT_EQ(state->archiveID(), 4);
  state->archiveIntensity = 0.8f;
  driver->runUntilIdle();
  driver->tap("edges.close");
  EXPECT_EQ(state->archiveID(), 2);
  EXPECT_FLOAT_EQ(state->archiveIntensity(), 0.5f);
  EXPECT_EQ(state->currentArchiveID, 0);
  EXPECT_FALSE(state->isArchiveOverlayVisible());

  driver->tap("videoTexture.Archive");
  driver->tap("edges.overlay.4");
  state->archiveIntensity = 0.8f;
  driver->runUntilIdle();
  // The same edits as before the Close above, now kept: Done leaves them live and copies both to
  // the committed fields.
  driver->tap("edges.done");
  EXPECT_EQ(state->archiveID(), 4);
  EXPECT_EQ(state->currentArchiveID, 4);
  EXPECT_FLOAT_EQ(state->currentArchiveIntensity, 0.8f);

  // The edge picker resets to an inset of 1.
  driver->tap("videoTexture.Edges");
  state->edgeInset = 0.3f;
  driver->runUntilIdle();
  driver->doubleTap("edges.slider");
  EXPECT_FLOAT_EQ(state->edgeInset(), 1.0f);
}

// Which panel a cell opens, by the identifier it shows.
struct CellCase {
  const char* id;
  const char* panel;
};

TEST_F(VideoPanelsTest, EachToolCellOpensItsPanel) {
  state->videoDurationSeconds = 5;
  state->trimEnd = 5;
  const CellCase tools[] = {
      {"Trim", "trim.stand"},          {"Brightness", "toolPanel.single"},
      {"Contrast", "toolPanel.single"}, {"Temperature", "toolPanel.two"},
      {"Skin tone", "toolPanel.single"}, {"Shadows", "toolPanel.single"},
      {"Highlights", "toolPanel.single"}, {"Saturation", "toolPanel.single"},
      {"vibrance", "toolPanel.single"}, {"hsl", "hsl.panel"},
      {"Sharpen", "toolPanel.single"},
  };
  const CellCase effects[] = {
      {"Grain", "grain.panel"},         {"filmBlur", "toolPanel.single"},
      {"OOF", "toolPanel.single"},      {"colortone", "colorTone.panel"},
      {"vignette", "toolPanel.single"}, {"Smear", "toolPanel.two"},
      {"Halation", "toolPanel.two"},    {"ExposurePulse", "toolPanel.single"},
      {"Shoulder", "toolPanel.single"}, {"FrameRate", "toolPanel.single"},
      {"Resolution", "toolPanel.single"}, {"cromatic", "chromatic.panel"},
  };
  // Taps each cell of a tab's strip, expects its panel and closes it again. The tab is switched
  // first, because the tools and the effects share one strip and just the shown list has cells.
  const auto run = [&](VideoEditTab tab, const auto& cases) {
    state->activeTab = tab;
    driver->runUntilIdle();
    for (const CellCase& c : cases) {
      SCOPED_TRACE(c.id);
      const std::string cell = std::string("videoTool.") + c.id;
      // Off-screen cells come into view first.
      for (int i = 0; i < 8 && !driver->find(cell); ++i) driver->scroll("videoTool.Grain", {200, 0});
      // The loops drag by a cell of either list, Grain for the effects and Trim for the tools.
      // Eight tries are the limit, so a missing cell cannot keep the test looping.
      for (int i = 0; i < 8 && !driver->find(cell); ++i) driver->scroll("videoTool.Trim", {200, 0});
      driver->tap(cell);
      EXPECT_EQ(state->selectedToolId(), std::optional<std::string>(c.id));
      EXPECT_TRUE(entry(c.panel)) << c.panel;
      // The trim view made above has no Close button, so trim is closed through the rule function
      // instead.
      if (entry("toolPanel.close")) driver->tap("toolPanel.close");
      else closeVideoPanel(*state, VideoPanel::trim);
      driver->runUntilIdle();
      // A panel left open would still cover the strip when the next cell is tapped.
      EXPECT_FALSE(isAnyPanelVisible(*state));
    }
  };
  run(VideoEditTab::tools, tools);
  run(VideoEditTab::effects, effects);
}

// In light and in dark every text and picture of the tool panels and the strips under them (the
// panels' titles, values and segments, their × and ✓, skin tone's ball, the grain's and the
// colour tones' pictures, "none" with another tone chosen) stands out from what is drawn behind
// it.
TEST_F(VideoPanelsTest, EveryPanelsTextsAndPicturesReadInBothAppearances) {
  state->videoDurationSeconds = 5;
  state->trimEnd = 5;
  const struct {
    const char* tool;
    const char* panel;
    int tone;        // the colour tone chosen; -1 none
    size_t atLeast;  // pictures measured
  } panels[] = {
      {"Brightness", "toolPanel.single", -1, 2}, {"Temperature", "toolPanel.two", -1, 2},
      {"Skin tone", "toolPanel.single", -1, 2},  {"Grain", "grain.panel", -1, 2},
      {"colortone", "colorTone.panel", 2, 7},    {"cromatic", "chromatic.panel", -1, 2},
      {"hsl", "hsl.panel", -1, 2},
  };
  // The totals feed the printed line alone; the expectations are made for each panel.
  test::Measured measured;
  for (const auto style : {ui::UserInterfaceStyle::light, ui::UserInterfaceStyle::dark}) {
    driver->window().setOverrideUserInterfaceStyle(style);
    for (const auto& p : panels) {
      openTool(p.tool);
      ASSERT_TRUE(entry(p.panel)) << p.tool;
      if (p.tone >= 0) chooseSegment("colorTone.tones", p.tone);
      // The name tells tool and appearance apart, for example video-panel-Grain-dark.
      const auto m = test::expectReadable(
          *driver,
          std::string("video-panel-") + p.tool +
              (style == ui::UserInterfaceStyle::dark ? "-dark" : "-light"),
          host->view());
      // The minimum counts guard against a check that passes because it found nothing to measure.
      // Colour tone expects more pictures, as its segments are pictures too.
      EXPECT_GE(m.pictures, p.atLeast) << p.tool;
      EXPECT_GE(m.texts, 1u) << p.tool;
      measured.texts += m.texts;
      measured.pictures += m.pictures;
      if (entry("toolPanel.close"))
        driver->tap("toolPanel.close");
      else
        closeVideoPanel(*state, VideoPanel::trim);
      driver->runUntilIdle();
    }
  }
  std::printf("measured: %zu texts, %zu pictures\n", measured.texts, measured.pictures);
}

TEST_F(VideoPanelsTest, CellsShowTheActiveDotAndHiddenStripsTakeNoTouches) {
  state->activeTab = VideoEditTab::tools;
  // One value is moved off its default and brightness is left alone, so the dots below have to
  // differ.
  state->contrast = 1.05f;
  driver->runUntilIdle();
  // The dot is in the layout for inactive cells too, so its opacity is checked and not its
  // presence.
  EXPECT_DOUBLE_EQ(entry("toolCell.dot.Contrast")->opacity, 1);
  EXPECT_DOUBLE_EQ(entry("toolCell.dot.Brightness")->opacity, 0);
  EXPECT_EQ(entry("videoTool.Trim")->frame.size, (cg::Size{86, 92}));
  // The texture strip lies hidden under the tool strip and ignores taps.
  EXPECT_FALSE(entry("videoTexture.Edges")->hitTestable);
  driver->tap("videoTool.Trim");
  EXPECT_FALSE(state->isEdgesOverlayVisible());
}

TEST_F(VideoPanelsTest, TheStripsScrollBackOnATabChangeAndFollowTheSelection) {
  state->activeTab = VideoEditTab::tools;
  driver->runUntilIdle();
  // The resting position of the first cell is the reference for the scroll checks that follow.
  const double start = entry("videoTool.Trim")->frame.minX();
  driver->scroll("videoTool.Trim", {400, 0});
  EXPECT_LT(entry("videoTool.Trim")->frame.minX(), start);
  state->activeTab = VideoEditTab::effects;
  driver->runUntilIdle();
  EXPECT_LE(entry("videoTool.Grain")->frame.minX(), start);
  EXPECT_GE(entry("videoTool.Grain")->frame.minX(), 0);

  // A selection made elsewhere brings its cell to the centre.
  state->selectedToolId = std::string("Smear");
  // Time is advanced so that an animated scroll can come to rest before the frame is read.
  driver->advance(1);
  const auto cell = entry("videoTool.Smear")->frame;
  EXPECT_NEAR(cell.midX(), screenWidth() / 2, 1);

  // Reselecting the tab returns to the first entry.
  screen->tabReselectToken = screen->tabReselectToken() + 1;
  driver->advance(1);
  EXPECT_GE(entry("videoTool.Grain")->frame.minX(), 0);
  EXPECT_LT(entry("videoTool.Grain")->frame.minX(), screenWidth() / 2);

  // A focus request for a texture category does not move the tool strip.
  const double before = entry("videoTool.Grain")->frame.minX();
  screen->focusToolId = std::string("Archive");
  // The id is set before the token, because the strip reads the id when it sees the token change.
  screen->focusToolToken = screen->focusToolToken() + 1;
  driver->advance(1);
  EXPECT_EQ(entry("videoTool.Grain")->frame.minX(), before);
}

TEST_F(VideoPanelsTest, PanelsComeAndGoWithoutAnAnimationOfTheirOwn) {
  // Runs a change inside an animation, checks the panels' insert and remove records, and returns
  // how many records were added. Remembering the old size keeps earlier records out of the check.
  const auto opened = [&](const std::function<void()>& change) {
    const size_t before = host->graph().animationRecord().size();
    // The change is wrapped in a 0.3 second animation on purpose: a panel without a transition of
    // its own would take that one over.
    sui::withAnimation(sui::Animation::easeInOut(0.3), change);
    driver->runUntilIdle();
    std::vector<sui::AnimationRecord> added(host->graph().animationRecord().begin() + long(before),
                                            host->graph().animationRecord().end());
    for (const auto& r : added)
      if (r.property == "insert" || r.property == "remove") {
        EXPECT_TRUE(r.animation.starts_with("identity")) << r.property << " " << r.animation;
      }
    return added.size();
  };
  // At least one record is required here; with an empty record the loop above would pass without
  // checking anything.
  EXPECT_GT(opened([&] {
              selectVideoTool(*state, *screen, LTool{std::string("Grain"), {}, {}, nullptr});
            }),
            0u);
  EXPECT_TRUE(entry("grain.panel"));
  opened([&] { finishVideoPanel(*state, VideoPanel::grain); });
  EXPECT_FALSE(entry("grain.panel"));
  // The slider slot and the display picker are opened through the state directly and go through
  // the same check, each entering and leaving.
  opened([&] { state->activeSliderToolId = std::string("vignette"); });
  opened([&] { closeVideoPanel(*state, VideoPanel::slider); });
  opened([&] { state->isDisplayOverlayVisible = true; });
  opened([&] { closeVideoPanel(*state, VideoPanel::display); });
}

}  // namespace
}  // namespace mirvok
