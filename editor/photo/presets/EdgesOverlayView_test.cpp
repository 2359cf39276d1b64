/*
 * Checks the overlay panel at three depths: the plain helpers for label, percentage, colours and
 * overlay list, a single cell, and the whole panel hosted with a driver that taps it. Hosted tests
 * read the result back from the layout graph and the label text by identifier, so those
 * identifiers are part of what is tested. A tap writes through the bindings into a VideoEditState,
 * and PanelHost observes that state so the panel is built again before the next reading. Each test
 * makes its own state; the resource bundle is shared.
 */
#include "editor/photo/presets/EdgesOverlayView.h"

#include <gtest/gtest.h>

#include "platform/uikit/Driver.h"
#include "render/video/VideoEditState.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

using C = FrameOverlayCategory;

// Hosts one view for a test. Running the driver until idle in the constructor means the first
// layout already exists when a test asks for an entry.
struct Hosted {
  explicit Hosted(sui::AnyView view) : host(sui::HostingController::make(std::move(view))) {
    host->setSafeAreaRegions(0);
    driver = std::make_unique<ui::Driver>(host);
    driver->runUntilIdle();
  }
  // Empty when no view carries the identifier, which is how the cell test tells a missing line
  // from a drawn one.
  std::optional<sui::LayoutEntry> entry(const std::string& id) { return host->graph().entry(id); }
  // Walks from the identified view down through first subviews until it meets a label. A missing
  // view and a view without a label both give "", so an expected empty text alone does not prove
  // that the view exists.
  std::string labelText(const std::string& id) {
    auto v = driver->find(id);
    while (v && !std::dynamic_pointer_cast<ui::Label>(v))
      v = v->subviews().empty() ? nullptr : v->subviews().front();
    auto label = std::dynamic_pointer_cast<ui::Label>(v);
    return label ? label->text() : "";
  }
  // Declared before the driver, so the driver is destroyed first and does not outlive the
  // controller it drives.
  std::shared_ptr<sui::HostingController> host;
  std::unique_ptr<ui::Driver> driver;
};

// The video editor's place of the panel: it observes the edit state and shows the panel again.
struct PanelHost {
  std::shared_ptr<VideoEditState> state;
  FrameOverlayCategory category;
  std::function<void()> onClose, onDone;
  sui::AnyView body(sui::Context& ctx) const {
    // Without this the panel would not be built again after a tap, and the dimming test would keep
    // reading the old opacity.
    ctx.observe(state);
    return sui::AnyView(makeEdgesOverlayView(category, state, onClose, onDone));
  }
};

class EdgesPicker : public ::testing::Test {
 protected:
  void SetUp() override { test::loadBundleOnce(); }
};

TEST_F(EdgesPicker, SliderLabelByFamilyAndOverlay) {
  struct Case {
    C category;
    int64_t id;
    const char* label;
  };
  // Overlay 7 appears under two families: it switches the label among the frames, while for
  // distortion the label is "INTENSITY" anyway.
  for (const Case& c : {Case{C::frames, 0, "INSET"}, Case{C::frames, 8, "INSET"},
                        Case{C::frames, 7, "INTENSITY"}, Case{C::archive, 0, "INTENSITY"},
                        Case{C::distortion, 7, "INTENSITY"}, Case{C::display, 5, "INTENSITY"}}) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(edgesSliderLabel(c.category, c.id), c.label);
  }
}

TEST_F(EdgesPicker, PercentagesRoundHalvesAwayFromZero) {
  // 0.005f is stored slightly below 0.005. Multiplied by 100 as a float it rounds to exactly 0.5
  // and reads "1%"; a product taken in double would stay under the half and read "0%".
  const std::vector<std::pair<float, const char*>> cases = {
      {0.126f, "13%"}, {0.004f, "0%"}, {1.0f, "100%"}, {0.5f, "50%"}, {0.005f, "1%"}, {0, "0%"}};
  for (const auto& [amount, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(edgesPercentText(amount), text);
  }
}

TEST_F(EdgesPicker, CellColoursInBothAppearances) {
  // The named colours are dereferenced unchecked, so the bundle loaded in SetUp has to provide
  // them.
  const auto neon = *ui::Color::named("ColorNEON");
  const auto ink = *ui::Color::named("ColorText");
  const auto paper = *ui::Color::named("ColorBackground");
  const auto darkSelected = edgesCellColors(true, sui::ColorScheme::dark);
  EXPECT_EQ(darkSelected.background, neon);
  EXPECT_EQ(darkSelected.border, neon);
  EXPECT_EQ(darkSelected.text, ui::Color::black());
  const auto lightSelected = edgesCellColors(true, sui::ColorScheme::light);
  EXPECT_EQ(lightSelected.background, neon);
  // On light the selected border is black where dark uses neon; the unselected colours below are
  // the same names in both appearances.
  EXPECT_EQ(lightSelected.border, ui::Color::black());
  for (auto scheme : {sui::ColorScheme::light, sui::ColorScheme::dark}) {
    const auto plain = edgesCellColors(false, scheme);
    EXPECT_EQ(plain.background, paper);
    EXPECT_EQ(plain.text, ink);
    EXPECT_EQ(plain.border, ink);
  }
}

TEST_F(EdgesPicker, OnlyTheLastCellDrawsItsTrailingLine) {
  for (bool last : {false, true}) {
    SCOPED_TRACE(last);
    Hosted h(sui::AnyView(EdgesTextureCellView{"Dust", last, false}));
    EXPECT_TRUE(h.entry("edges.cell.topLine"));
    EXPECT_TRUE(h.entry("edges.cell.bottomLine"));
    EXPECT_TRUE(h.entry("edges.cell.leadingLine"));
    EXPECT_EQ(h.entry("edges.cell.trailingLine").has_value(), last);
    EXPECT_EQ(h.labelText("edges.cell.topLine").empty(), true);
  }
}

TEST_F(EdgesPicker, TheStripOffersItsFamilyInCatalogueOrder) {
  std::vector<int64_t> ids;
  for (const auto& o : edgesOverlays(C::archive)) ids.push_back(o.id);
  std::vector<int64_t> catalogue;
  for (const auto& o : FrameOverlay::catalogue())
    if (o.category == C::archive) catalogue.push_back(o.id);
  EXPECT_EQ(ids, catalogue);
  // Two empty lists would compare equal, so the family must also offer something.
  EXPECT_FALSE(ids.empty());
}

TEST_F(EdgesPicker, NoOverlayDimsTheSliderUntilOneIsChosen) {
  auto state = std::make_shared<VideoEditState>();
  // An amount is set while no overlay is chosen, to show that dimming the slider neither hides nor
  // resets it.
  state->archiveIntensity = 0.7f;
  int closes = 0, dones = 0;
  Hosted h(sui::AnyView(PanelHost{state, C::archive, [&] { ++closes; }, [&] { ++dones; }}));
  auto slider = h.entry("edges.slider");
  ASSERT_TRUE(slider);
  // 0.3 held as a float differs from the double by about 1.2e-8, hence the tolerance.
  EXPECT_NEAR(slider->opacity, EdgesOverlayView::kDimmedOpacity, 1e-6);  // a float alpha
  EXPECT_FALSE(slider->hitTestable);
  EXPECT_NEAR(h.entry("edges.sliderRow")->opacity, EdgesOverlayView::kDimmedOpacity, 1e-6);
  EXPECT_EQ(h.labelText("edges.sliderLabel"), "INTENSITY");
  EXPECT_EQ(h.labelText("edges.percent"), "70%");

  h.driver->tap("edges.overlay.5");
  EXPECT_EQ(state->archiveID(), 5);
  EXPECT_FLOAT_EQ(state->archiveIntensity(), 0.7f);  // the amount stays
  // The earlier entry is a copy from before the tap, so it has to be fetched again.
  slider = h.entry("edges.slider");
  EXPECT_DOUBLE_EQ(slider->opacity, 1);
  EXPECT_TRUE(slider->hitTestable);
  EXPECT_DOUBLE_EQ(h.entry("edges.sliderRow")->opacity, 1);

  h.driver->tap("edges.close");
  h.driver->tap("edges.done");
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(dones, 1);
}

TEST_F(EdgesPicker, EachFamilyBindsItsOwnValuesAndDefault) {
  struct Case {
    C category;
    const char* title;
    float defaultIntensity;
  };
  for (const Case& c :
       {Case{C::frames, "Edge Texture", 1.0f}, Case{C::archive, "Archive Texture", 0.5f},
        Case{C::distortion, "Distortion Texture", 0.5f},
        Case{C::display, "Display Texture", 0.5f}}) {
    SCOPED_TRACE(c.title);
    // A fresh state for each family, so a value written for one cannot satisfy the check of the
    // next.
    auto state = std::make_shared<VideoEditState>();
    const auto view = makeEdgesOverlayView(c.category, state, {}, {});
    EXPECT_EQ(view.title, c.title);
    EXPECT_FLOAT_EQ(view.defaultIntensity, c.defaultIntensity);
    // Written straight through the bindings without hosting the view; a binding wired to another
    // family's property would leave the expected one unchanged.
    view.intensity.set(0.25f);
    view.selectedID.set(3);
    switch (c.category) {
      case C::frames:
        EXPECT_FLOAT_EQ(state->edgeInset(), 0.25f);
        EXPECT_EQ(state->frameID(), 3);
        break;
      case C::archive:
        EXPECT_FLOAT_EQ(state->archiveIntensity(), 0.25f);
        EXPECT_EQ(state->archiveID(), 3);
        break;
      case C::distortion:
        EXPECT_FLOAT_EQ(state->distortionIntensity(), 0.25f);
        EXPECT_EQ(state->distortionID(), 3);
        break;
      case C::display:
        EXPECT_FLOAT_EQ(state->displayIntensity(), 0.25f);
        EXPECT_EQ(state->displayID(), 3);
        break;
    }
  }
}

TEST_F(EdgesPicker, ADoubleTapRestoresTheFamilysDefault) {
  for (C category : {C::frames, C::archive}) {
    SCOPED_TRACE(int(category));
    auto state = std::make_shared<VideoEditState>();
    // An overlay must be chosen in both families, or the slider would ignore the double tap. Frame
    // 8 rather than 7 keeps the label at "INSET", and 0.2 differs from both defaults, 1.0 and 0.5.
    state->frameID = 8;
    state->archiveID = 1;
    state->edgeInset = 0.2f;
    state->archiveIntensity = 0.2f;
    Hosted h(sui::AnyView(PanelHost{state, category, {}, {}}));
    EXPECT_EQ(h.labelText("edges.sliderLabel"), category == C::frames ? "INSET" : "INTENSITY");
    h.driver->doubleTap("edges.slider");
    if (category == C::frames)
      EXPECT_FLOAT_EQ(state->edgeInset(), 1.0f);
    else
      EXPECT_FLOAT_EQ(state->archiveIntensity(), 0.5f);
  }
}

}  // namespace
}  // namespace mirvok
