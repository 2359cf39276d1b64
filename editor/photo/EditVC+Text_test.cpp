/*
 * Exercises the text layers of the photo editor from the outside: taps, drags, pinches, turns and
 * typed keys go in through the fixture's driver, and the results are read from the layer models,
 * their live views and the panel's controls. Layers are placed in the model first, then the Text
 * row is opened on them. Model edits made by hand reach the views only after a sync, and gestures
 * that open or close the in-place editor are followed by advancing the clock. Several cases call
 * the editor's handlers directly to reach a state or a guard without a gesture.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "editor/photo/EditVC.h"
#include "editor/photo/EditorCells.h"
#include "editor/photo/InlineTextEditOverlay.h"
#include "editor/photo/TextLayerRules.h"
#include "editor/photo/testdata/EditorFixture.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/uikit/Haptics.h"
#include "platform/uikit/Pasteboard.h"

namespace mirvok {
namespace {

using editor::TextPanelMode;

// Layer rotations are held in radians, so 30 * kDeg gives about 0.524.
constexpr double kDeg = M_PI / 180;

// The accessors go through editor_, so an editor has to be open before they are used. Layers are
// found by their place in the model's list, views by the layer's id.
class EditorText : public test::EditorFixture {
 protected:
  // Opens a stored photo on the Text row with `layers` (in their given order).
  std::shared_ptr<EditVC> openOnText(std::vector<TextLayerModel> layers = {}) {
    auto editor = open(storePhoto());
    // The layers are in the model before the Text row is tapped, so the panel opens with them
    // already there.
    editor->kivEditor->textLayers = std::move(layers);
    auto& menuRow = *editor->menuCollectionView.lock();
    // The row is scrolled without animation and left to settle, so that the Text cell is laid out
    // on screen when the tap looks it up by its identifier.
    menuRow.scrollToItem({0, EditVC::text},
                         ui::CollectionView::ScrollPosition::centeredHorizontally, false);
    driver().runUntilIdle();
    driver().tap("menu." + std::to_string(EditVC::text));
    settle();
    return editor;
  }
  // Sets just the text, style and order. The rest stays at the model's defaults, which several
  // checks rely on: a caption starts centred, with the alignment title CENTER and the size title
  // M.
  static TextLayerModel caption(std::string text, int64_t z = 0) {
    TextLayerModel layer;
    layer.text = std::move(text);
    layer.styleId = "mono";
    layer.zIndex = z;
    return layer;
  }
  std::string viewId(const fnd::UUID& id) { return "textLayerView." + id.uuidString(); }
  // Throws when the layer has no view, so a missing view fails the test here rather than at a
  // later check.
  TextLayerView& viewOf(const fnd::UUID& id) { return *editor_->textLayerViews.at(id); }
  // Returns a reference into the list. Adding or removing a layer can invalidate it and shifts the
  // indexes, so tests that do so copy the id or the whole model first.
  TextLayerModel& layer(size_t i) { return editor_->kivEditor->textLayers.at(i); }
  // A button without a title reads as an empty string. The button itself has to be alive, as the
  // weak pointer is dereferenced unchecked.
  std::string title(const std::weak_ptr<ZButtonLink>& b) {
    return b.lock()->title(ui::controlState::normal).value_or("");
  }
  // Counts over the whole log, which is not cleared here. Tests therefore compare a count taken
  // before a gesture with one taken after it.
  int64_t selections() {
    return std::count(ui::haptics::log().begin(), ui::haptics::log().end(), "selection");
  }
};

TEST_F(EditorText, TheAddButtonAddsSelectedLayersUpToTheLimit) {
  auto editor = openOnText();
  EXPECT_FALSE(editor->emptyTextLabel->isHidden());
  driver().tap("addTextLayerButton");
  ASSERT_EQ(editor->kivEditor->textLayers.size(), 1u);
  EXPECT_EQ(layer(0).zIndex, 0);
  // A new layer comes with a real style, since "none" would leave the layout controls disabled.
  EXPECT_NE(layer(0).styleId, "none");
  EXPECT_EQ(editor->selectedTextLayerId, layer(0).id);
  EXPECT_EQ(editor->textPanelMode, TextPanelMode::edit);
  EXPECT_TRUE(editor->textLayerViews.contains(layer(0).id));
  // While a layer is edited the editor's top bar steps aside.
  EXPECT_TRUE(editor->closeButton.lock()->isHidden());
  EXPECT_TRUE(editor->doneButton.lock()->isHidden());
  // Another menu row gives the top bar back.
  editor->showFiltersPanel();
  EXPECT_FALSE(editor->closeButton.lock()->isHidden());
  editor->showTextPanel();
  editor->selectTextLayer(layer(0).id);
  EXPECT_TRUE(editor->closeButton.lock()->isHidden());
  driver().tap("textDoneButton");
  EXPECT_EQ(editor->textPanelMode, TextPanelMode::overview);
  EXPECT_FALSE(editor->closeButton.lock()->isHidden());
  driver().tap("addTextLayerButton");
  // The second layer goes on top: its order is one above the first one's 0.
  EXPECT_EQ(layer(1).zIndex, 1);

  // The last tap on the add button left its new layer in edit mode. Done leads back to the
  // overview before the button is used again.
  editor->textDoneTap();
  // Fills the model directly up to the limit, so the very next tap on the button is the first one
  // to be refused.
  while (editor->kivEditor->textLayers.size() < kMaxTextLayers)
    editor->kivEditor->textLayers.push_back(caption("x"));
  driver().tap("addTextLayerButton");
  auto alert = driver().alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "Text layer limit reached");
  EXPECT_TRUE(driver().chooseAlertAction("OK"));
  EXPECT_EQ(editor->kivEditor->textLayers.size(), kMaxTextLayers);
  // Duplicating and the date switch hold the same limit.
  editor->duplicateTextLayer(layer(0).id);
  ASSERT_TRUE(driver().alert());
  // Each alert is dismissed before the next refusal is tried. Otherwise the check that follows
  // could be met by the alert still on screen.
  EXPECT_TRUE(driver().chooseAlertAction("OK"));
  editor->textSwitchChanged(true);
  ASSERT_TRUE(driver().alert());
  EXPECT_TRUE(driver().chooseAlertAction("OK"));
  EXPECT_EQ(editor->kivEditor->textLayers.size(), kMaxTextLayers);
}

// Covers three things at once: the drag selects, it stores the centre as a fraction of the canvas,
// and it drops the position preset. A lock then has to stop all of them.
TEST_F(EditorText, ADragWritesTheCentreAsFractionsAndMakesThePositionCustom) {
  auto editor = openOnText({caption("A LONG CAPTION LINE")});
  const auto id = layer(0).id;
  const cg::Point start = viewOf(id).center();
  // An unselected layer is selected by the drag and moves with it.
  driver().drag(viewId(id), {-60, 45}, 12);
  EXPECT_EQ(editor->selectedTextLayerId, id);
  const cg::Point end = viewOf(id).center();
  const cg::Size canvas = editor->textOverlayContainer->bounds().size;
  // Snapping may pull the centre towards a guide, so the distance travelled is checked within the
  // snap tolerance, while the model must match the view almost exactly.
  EXPECT_NEAR(end.x - start.x, -60, editor::kTextSnapTolerance);
  EXPECT_NEAR(end.y - start.y, 45, editor::kTextSnapTolerance);
  // The centre is stored relative to the canvas: a view centred at x = 90 on a canvas 300 wide
  // gives 0.3.
  EXPECT_NEAR(layer(0).centerX, end.x / canvas.width, 1e-9);
  EXPECT_NEAR(layer(0).centerY, end.y / canvas.height, 1e-9);
  // -1 marks a position that follows no preset, which the button shows as CUSTOM.
  EXPECT_EQ(layer(0).positionPreset, -1);
  EXPECT_EQ(title(editor->textPositionBtn), "CUSTOM");
  // The next tap on the position button goes to TOP L.
  driver().tap("textPositionButton");
  EXPECT_EQ(title(editor->textPositionBtn), "TOP L");

  // A locked layer stays where it is.
  editor->toggleTextLayerLock(id);
  EXPECT_TRUE(viewOf(id).isLockedLayer);
  // A locked layer that is selected still shows its border, but its corner handles are gone.
  EXPECT_TRUE(viewOf(id).handles[0]->isHidden());
  EXPECT_FALSE(viewOf(id).borderView->isHidden());
  // A copy, because layer(0) is a reference and would follow any change the drag made.
  const TextLayerModel before = layer(0);
  driver().drag(viewId(id), {40, 40});
  EXPECT_EQ(layer(0).centerX, before.centerX);
  EXPECT_EQ(layer(0).positionPreset, before.positionPreset);
}

TEST_F(EditorText, ATapSelectsALayerAndADoubleTapOnTheSelectedOneEditsIt) {
  auto editor = openOnText({caption("first", 0), caption("SECOND LAYER", 1)});
  const auto second = layer(1).id;
  driver().doubleTap(viewId(second));  // not selected yet: no editor
  // Gives an overlay time to appear before its absence is checked, so one that opened late would
  // still be noticed.
  driver().advance(0.5);
  EXPECT_FALSE(editor->activeTextEditOverlay.lock());
  driver().tap(viewId(second));
  driver().advance(0.5);
  // The single tap selects, which is what makes the next double tap open the editor.
  EXPECT_EQ(editor->selectedTextLayerId, second);
  EXPECT_FALSE(viewOf(second).borderView->isHidden());
  EXPECT_TRUE(viewOf(layer(0).id).borderView->isHidden());
  driver().doubleTap(viewId(second));
  driver().advance(0.5);
  EXPECT_TRUE(editor->activeTextEditOverlay.lock());
}

TEST_F(EditorText, ADragSnapsToTheCanvasCentreWithAGuideAndAHaptic) {
  auto editor = openOnText({caption("A LONG CAPTION LINE")});
  const auto id = layer(0).id;
  editor->selectTextLayer(id);
  // From the centre (pre-blocked) away, then back across it: it catches the centre again.
  driver().drag(viewId(id), {0, 60}, 6);
  const int64_t before = selections();
  const cg::Point away = viewOf(id).center();
  // The finger's two drags add up to 60 - 58 = 2 points below the centre. The view must
  // nevertheless end exactly on the centre line, so the last stretch has to come from the snap.
  driver().drag(viewId(id), {0, -58}, 20);
  EXPECT_NEAR(viewOf(id).center().y, editor->textOverlayContainer->bounds().height() / 2, 1e-9);
  // The count was taken after the first drag, so a haptic from moving away does not satisfy this
  // check.
  EXPECT_GT(selections(), before);
  EXPECT_NE(viewOf(id).center().y, away.y);
  // After the drag the guides fade out.
  driver().advance(0.5);
  EXPECT_TRUE(editor->horizontalCenterGuideView->isHidden());
}

TEST_F(EditorText, PinchAndCornerDragsStayWithinTheScaleLimitsAndKeepTheOppositeCorner) {
  auto editor = openOnText({caption("A LONG CAPTION LINE")});
  const auto id = layer(0).id;
  editor->selectTextLayer(id);
  driver().pinch(viewId(id), 1.5);
  EXPECT_EQ(layer(0).sizePreset, -1);
  // The bound is well below the 1.5 asked for, so the check does not depend on how much of the
  // pinch is spent before it is recognised.
  EXPECT_GT(layer(0).scale, 1.2);
  // With no preset the size button shows the layer's computed font size as a number.
  EXPECT_EQ(title(editor->textSizeBtn), std::to_string(editor->textLayerFontSize(layer(0))));
  // Four pinches of 0.3 multiply to 0.0081, so a scale near 1.5 would fall to about 0.012 without
  // a limit. The exact match below shows that the scale is clamped.
  for (int i = 0; i < 4; ++i) driver().pinch(viewId(id), 0.3);
  EXPECT_DOUBLE_EQ(layer(0).scale, editor::kTextLayerMinScale);
  // The size button discards the pinch: scale 1, from a custom size to XL.
  driver().tap("textSizeButton");
  EXPECT_EQ(layer(0).scale, 1);
  EXPECT_EQ(title(editor->textSizeBtn), "XL");

  // The turned case matters because the handles then lie along rotated axes: a resize that worked
  // in canvas axes would keep the corner at 0 degrees and lose it at 30.
  for (double degrees : {0.0, 30.0}) {
    SCOPED_TRACE(degrees);
    layer(0).rotation = degrees * kDeg;
    layer(0).scale = 1;
    layer(0).sizePreset = -1;
    // The model was written directly, so the view and its handles have to be brought in line
    // before their positions are measured.
    editor->syncTextLayerViews();
    auto& view = viewOf(id);
    // The bottom-right corner in the canvas, before and after dragging the top-left handle.
    auto corner = [&] {
      // Half the size is turned with the layer: with a half size of (100, 20) and 30 degrees the
      // offset is about (76.6, 67.3) from the centre.
      const auto off = editor::rotated({view.bounds().width() / 2, view.bounds().height() / 2},
                                       layer(0).rotation);
      return cg::Point{view.center().x + off.dx, view.center().y + off.dy};
    };
    const cg::Point fixed = corner();
    const cg::Point handle = driver().centerOf(*view.handles[0]);
    // The drag points outwards at both angles. Seen along the axes of a layer turned by 30
    // degrees, (-30, -10) is about (-31, 6), still mostly along the long side, so the scale grows.
    driver().drag(handle, {handle.x - 30, handle.y - 10}, 10);
    EXPECT_GT(layer(0).scale, 1);
    EXPECT_NEAR(corner().x, fixed.x, 0.5);
    EXPECT_NEAR(corner().y, fixed.y, 0.5);
    // Growing from a fixed corner moves the centre, so the layer can no longer stand on a preset.
    EXPECT_EQ(layer(0).positionPreset, -1);
  }
  // A corner drag far inwards stops at the smallest scale.
  auto& view = viewOf(id);
  const cg::Point handle = driver().centerOf(*view.handles[3]);
  const cg::Point centre = driver().centerOf(view);
  driver().drag(handle, centre, 10);
  EXPECT_GE(layer(0).scale, editor::kTextLayerMinScale);
}

TEST_F(EditorText, ATurnSnapsToRightAnglesAndTheRotationButtonStepsQuarterTurns) {
  auto editor = openOnText({caption("A LONG CAPTION LINE")});
  const auto id = layer(0).id;
  driver().rotate(viewId(id), 0.2);  // the first turn only selects
  EXPECT_EQ(editor->selectedTextLayerId, id);
  // The model is set to a known angle, so that the snap below does not depend on what the first
  // turn left behind.
  layer(0).rotation = -10 * kDeg;
  editor->syncTextLayerViews();
  // The turn leads from -10 to -3 degrees, which is inside the catching range, so the angle
  // becomes exactly 0 instead of staying at -3.
  driver().rotate(viewId(id), 7 * kDeg, 7);
  EXPECT_DOUBLE_EQ(layer(0).rotation, 0);  // caught within 5 degrees of 0
  EXPECT_EQ(title(editor->textRotationBtn), "0\u00B0");
  driver().tap("textRotationButton");
  // The button adds a quarter turn to the snapped angle of 0.
  EXPECT_NEAR(layer(0).rotation, M_PI / 2, 1e-12);
  EXPECT_EQ(title(editor->textRotationBtn), "90\u00B0");
}

TEST_F(EditorText, WidthHandlesRewrapTheStartingTextWithOneHapticPerLineCountChange) {
  TextLayerModel big = caption("a b c d");
  big.sizePreset = -1;
  big.scale = 4;  // tall enough for the width handles beside the corners
  auto editor = openOnText({big});
  const auto id = layer(0).id;
  editor->selectTextLayer(id);
  // The reference is used until the end, also after a sync, so the sync has to keep the layer's
  // view and not build another one.
  auto& view = viewOf(id);
  ASSERT_TRUE(view.areWidthHandlesAvailable());
  const double startWidth = view.bounds().width();
  // A fake measure: four words fit the starting width, each takes a quarter of it.
  std::vector<double> widths;
  editor->setTextReflow(
      [&](const std::string& text, const TextLayerModel&, double, double, double maxWidth) {
        widths.push_back(maxWidth);
        // At 0.55 of the starting width 4 * 0.55 = 2.2 gives two words a line. The small addition
        // keeps a width equal to the start from being rounded down to three, and the clamp keeps
        // at least one word and at most four.
        const int perLine = std::clamp(int(4 * maxWidth / startWidth + 1e-9), 1, 4);
        std::string out;
        int onLine = 0;
        for (char c : text) {
          // Spaces and breaks in the input are dropped, so the result depends on the letters and
          // the width alone, whatever wrapping the text had.
          if (c == ' ' || c == '\n') continue;
          // A full line gets a break instead of a space: with two words a line "a b c d" becomes
          // "a b\nc d".
          if (onLine == perLine) {
            out += '\n';
            onLine = 0;
          } else if (!out.empty()) {
            out += ' ';
          }
          out += c;
          ++onLine;
        }
        return out;
      });
  // Taken before the drag of the opposite handle, to show later that the left side did not move.
  const cg::Point left = driver().centerOf(*view.widthHandles[0]);
  const int64_t before = selections();
  // Narrowing through three and then two words a line: the line count changes once.
  const cg::Point handle = driver().centerOf(*view.widthHandles[1]);
  driver().drag(handle, {handle.x - 0.45 * startWidth, handle.y}, 10);
  EXPECT_EQ(layer(0).text, "a b\nc d");
  // Three words a line give "a b c\nd" and two give "a b\nc d". Both have two lines, so the one
  // haptic belongs to the step from one line to two.
  EXPECT_EQ(selections() - before, 1);
  // With the left side held, a narrower layer has its centre further left, so the preset no longer
  // applies.
  EXPECT_EQ(layer(0).positionPreset, -1);
  EXPECT_NEAR(driver().centerOf(*view.widthHandles[0]).x, left.x, 1);  // the left side stays
  // Wider again: from the starting text, not from the last result.
  const cg::Point back = driver().centerOf(*view.widthHandles[1]);
  driver().drag(back, {back.x + startWidth, back.y}, 10);
  EXPECT_EQ(layer(0).text, "a b c d");
  // The count still starts before the first drag: one haptic for going to two lines and one for
  // returning to a single line.
  EXPECT_EQ(selections() - before, 2);
  // However far a handle is pulled, the measuring must not be asked to fit text into less than one
  // point.
  for (double w : widths) EXPECT_GE(w, 1);

  // Turned by 90 degrees a movement across the text changes no width.
  layer(0).rotation = M_PI / 2;
  editor->syncTextLayerViews();
  widths.clear();
  const cg::Point turned = driver().centerOf(*view.widthHandles[1]);
  driver().drag(turned, {turned.x - 60, turned.y}, 6);
  // If the drag asks for no measuring at all the loop does not run, and front() is not called on
  // an empty list.
  for (double w : widths) EXPECT_NEAR(w, widths.front(), 1e-6);
  EXPECT_EQ(layer(0).text, "a b c d");

  // A cancelled drag puts the starting text back.
  editor->activeTextWidthReflowLayerId = id;
  editor->activeTextWidthReflowOriginalText = "a b c d";
  layer(0).text = "a\nb";
  editor->restoreTextWidthReflowText();
  EXPECT_EQ(layer(0).text, "a b c d");
}

TEST_F(EditorText, PanelControlsCycleAndDimForTheStyleWithoutLayout) {
  auto editor = openOnText({caption("Hello")});
  editor->selectTextLayer(layer(0).id);
  std::vector<std::string> alignments;
  for (int i = 0; i < 4; ++i) {
    // Each title is read before the tap, so four readings cover three steps and show that the
    // cycle returns to CENTER.
    alignments.push_back(title(editor->textAlignBtn));
    driver().tap("textAlignButton");
  }
  EXPECT_EQ(alignments, (std::vector<std::string>{"CENTER", "LEFT", "RIGHT", "CENTER"}));
  EXPECT_EQ(title(editor->textSizeBtn), "M");
  driver().tap("textSizeButton");
  EXPECT_EQ(title(editor->textSizeBtn), "XL");
  // The panel's title is the layer's text, cut at 13 characters.
  EXPECT_EQ(editor->textToolTitle.lock()->text(), "Hello");
  // Fourteen characters, one over the limit: the first thirteen, "fourteen char", are kept and
  // three dots follow.
  layer(0).text = "fourteen chars";
  editor->updateTextToolTitle();
  EXPECT_EQ(editor->textToolTitle.lock()->text(), "fourteen char...");
  layer(0).text = "Hello";

  // Picking a style keeps a typed text and replaces a style's own text.
  auto list = editor->textCollectionView.lock();
  // Gives the item index of a style in the picker. An unknown id yields -1, so the ids passed here
  // must be among textStyles.
  auto styleIndex = [&](const std::string& id) {
    for (size_t i = 0; i < editor->textStyles.size(); ++i)
      if (editor->textStyles[i].id == id) return int64_t(i);
    return int64_t(-1);
  };
  layer(0).text = "typed";
  // A layer is selected, so the list shows styles and the item index is an index into textStyles.
  editor->didSelectItem(*list, {0, styleIndex("grid")});
  EXPECT_EQ(layer(0).styleId, "grid");
  EXPECT_EQ(layer(0).text, "typed");
  // Puts the default text of analog into a layer that wears grid. It still counts as a style's own
  // text and gives way to the default of the newly picked style.
  layer(0).text = editor->textStyles[size_t(styleIndex("analog"))].defaultText;
  editor->didSelectItem(*list, {0, styleIndex("foundry")});
  EXPECT_EQ(layer(0).styleId, "foundry");
  EXPECT_EQ(layer(0).text, editor->textStyles[size_t(styleIndex("foundry"))].defaultText);

  // This style has no layout to control. The model is changed directly, so the controls are told
  // to update before they are checked.
  layer(0).styleId = "none";
  editor->updateTextControls();
  EXPECT_FLOAT_EQ(editor->textPositionBtn.lock()->alpha(), 0.3f);
  EXPECT_FALSE(editor->textPositionBtn.lock()->isEnabled());
  EXPECT_FLOAT_EQ(editor->textRotationTitle.lock()->alpha(), 0.3f);
  const auto preset = layer(0).positionPreset;
  // The button is disabled, so the tap has to leave the preset as it was.
  driver().tap("textPositionButton");
  EXPECT_EQ(layer(0).positionPreset, preset);
}

TEST_F(EditorText, SwatchesRingTheCurrentColourAndStorePickedColoursOpaque) {
  auto editor = openOnText({caption("Hello")});
  editor->selectTextLayer(layer(0).id);
  // A copy of the map, holding the ring views themselves, so their identity can be compared after
  // a second setup.
  const auto rings = editor->textColorRingViews;
  ASSERT_EQ(rings.size(), 4u);
  // Collects each visible ring, so comparing with a single swatch also shows that the other rings
  // are hidden.
  auto shownRing = [&] {
    std::vector<editor::TextColorSwatch> shown;
    for (const auto& [swatch, ring] : editor->textColorRingViews)
      if (!ring->isHidden()) shown.push_back(swatch);
    return shown;
  };
  EXPECT_EQ(shownRing(), std::vector{editor::TextColorSwatch::white});
  driver().tap("themeTextColorPick");
  EXPECT_EQ(layer(0).colorPreset, 2);
  EXPECT_EQ(shownRing(), std::vector{editor::TextColorSwatch::theme});
  driver().tap("blackTextColorPick");
  EXPECT_EQ(layer(0).colorPreset, 1);
  // The custom well starts from the colour shown now.
  editor->beginCustomTextColor();
  EXPECT_EQ(layer(0).colorPreset, 3);
  // Black was chosen just before, so the custom colour starts from opaque black.
  EXPECT_EQ(layer(0).colorHex, "#000000FF");
  EXPECT_EQ(editor->customTextColorWell->selectedColor()->rgba().r, 0);
  editor->customTextColorWell->pick(ui::Color(1, 0, 0, 0.4));
  // The colour is picked with an alpha of 0.4, yet the stored value ends in FF: the red stays and
  // the transparency is dropped.
  EXPECT_EQ(layer(0).colorHex, "#FF0000FF");
  EXPECT_EQ(shownRing(), std::vector{editor::TextColorSwatch::custom});
  // Setting up again builds nothing new.
  editor->updateTextPanelControls();
  EXPECT_EQ(editor->textColorRingViews.at(editor::TextColorSwatch::white),
            rings.at(editor::TextColorSwatch::white));
  // Without a selection a swatch changes nothing.
  editor->textDoneTap();
  // The handler is called directly, so it is its own check for a selection that keeps the colour.
  editor->handleTextColorSwatchTap(editor::TextColorSwatch::white);
  EXPECT_EQ(layer(0).colorPreset, 3);
}

// Cancel, tapped or by Escape, restores the layer as it was when first selected.
TEST_F(EditorText, CloseRestoresTheStateFromTheFirstSelection) {
  auto editor = openOnText({caption("Hello")});
  // A copy to compare with, since the layer itself is changed in each round.
  const TextLayerModel original = layer(0);
  // Both rounds run on the same editor and layer, so the second one also relies on the first
  // having put everything back.
  for (const bool byEscape : {false, true}) {
    SCOPED_TRACE(byEscape ? "Escape" : "tap");
    editor->selectTextLayer(original.id);
    driver().tap("textAlignButton");
    editor->selectTextLayer(original.id);  // selecting again keeps the first snapshot
    driver().tap("textPositionButton");
    if (byEscape)
      EXPECT_TRUE(driver().escape());
    else
      driver().tap("textCloseButton");
    EXPECT_EQ(layer(0).alignment, original.alignment);
    EXPECT_EQ(layer(0).positionPreset, original.positionPreset);
    EXPECT_EQ(editor->textPanelMode, TextPanelMode::overview);
    // Escape was used up by the panel's Cancel and did not go on to close the editor, which would
    // have asked about saving.
    EXPECT_FALSE(driver().alert());
  }
  // With the panel's Cancel gone, Escape is the editor's Close.
  EXPECT_TRUE(driver().escape());
  ASSERT_TRUE(driver().alert());
  EXPECT_EQ(driver().alert()->alertTitle, "Save before closing?");
  EXPECT_TRUE(driver().escape());
  // A tap on the empty canvas ends the edit and keeps the change.
  editor->selectTextLayer(original.id);
  driver().tap("textAlignButton");
  const cg::Rect canvas = editor->textOverlayContainer->bounds();
  // A point 4 points in from the left and bottom edges, turned into window coordinates. The
  // caption sits at the centre, so the tap meets the bare canvas.
  driver().tap(editor->textOverlayContainer->convert(cg::Point{4, canvas.height() - 4}, nullptr));
  EXPECT_EQ(editor->selectedTextLayerId, std::nullopt);
  EXPECT_NE(layer(0).alignment, original.alignment);
}

TEST_F(EditorText, RemoveDuplicateAndLockKeepTheirInvariants) {
  auto editor = openOnText({caption("a", 0), caption("b", 1), caption("c", 2)});
  // The ids are copied because removing and adding layers changes which index belongs to which
  // layer.
  const auto a = layer(0).id, b = layer(1).id;
  editor->toggleTextLayerLock(a);
  EXPECT_EQ(editor->selectedTextLayerId, a);
  editor->duplicateTextLayer(a);
  ASSERT_EQ(editor->kivEditor->textLayers.size(), 4u);
  // The copy is appended on top with order 3. It is unlocked although its source is locked, and it
  // takes over the selection. The reference holds until the list changes.
  const TextLayerModel& copy = layer(3);
  EXPECT_EQ(copy.text, "a");
  EXPECT_EQ(copy.zIndex, 3);
  EXPECT_EQ(copy.positionPreset, 0);
  EXPECT_FALSE(editor->lockedTextLayerIds.contains(copy.id));
  EXPECT_EQ(editor->selectedTextLayerId, copy.id);

  editor->removeTextLayer(b);
  std::vector<int64_t> z;
  for (const auto& l : editor->kivEditor->textLayers) z.push_back(l.zIndex);
  // Removing b leaves the orders 0, 2 and 3, which are renumbered so that they have no gap and
  // match the list.
  EXPECT_EQ(z, (std::vector<int64_t>{0, 1, 2}));
  EXPECT_EQ(editor->selectedTextLayerId, layer(2).id);  // another layer went: selection stays
  EXPECT_FALSE(editor->textLayerViews.contains(b));

  // Locking ends a running corner or width drag.
  editor->activeHandleResizeLayerId = layer(1).id;
  editor->activeTextWidthReflowLayerId = layer(1).id;
  editor->toggleTextLayerLock(layer(1).id);
  EXPECT_FALSE(editor->activeHandleResizeLayerId);
  EXPECT_FALSE(editor->activeTextWidthReflowLayerId);

  // The delete button asks first.
  const auto doomed = layer(1).id;
  viewOf(doomed).onDeleteActionTap();
  // The alert is looked for only after pending work has run.
  driver().runUntilIdle();
  ASSERT_TRUE(driver().alert());
  EXPECT_EQ(driver().alert()->alertTitle, "Delete this text layer?");
  EXPECT_TRUE(driver().chooseAlertAction("Cancel"));
  EXPECT_EQ(editor->kivEditor->textLayers.size(), 3u);
  viewOf(doomed).onDeleteActionTap();
  driver().runUntilIdle();
  EXPECT_TRUE(driver().chooseAlertAction("Yes"));
  EXPECT_EQ(editor->kivEditor->textLayers.size(), 2u);
  EXPECT_EQ(editor->textPanelMode, TextPanelMode::overview);  // the selected one went

  editor->removeAllTextLayers(true);
  EXPECT_TRUE(editor->textLayerViews.empty());
  EXPECT_FALSE(editor->isTextLayerRemoveModeEnabled);
  EXPECT_FALSE(editor->emptyTextLabel->isHidden());
  // With no layers left there is nothing to edit, so the edit button is dimmed.
  EXPECT_FLOAT_EQ(editor->editTextLayerBtn.lock()->alpha(), 0.35f);
}

TEST_F(EditorText, RemoveModeByLongPressEndsWithATapBesideTheCells) {
  auto editor = openOnText({caption("a", 0), caption("b", 1)});
  driver().longPress("textLayer.0");
  EXPECT_TRUE(editor->isTextLayerRemoveModeEnabled);
  auto list = editor->textCollectionView.lock();
  // The same list shows layer cells in the overview and style cells in edit mode, so the cast also
  // confirms which kind is on screen.
  auto cell = std::dynamic_pointer_cast<TextLayerOverviewCell>(list->cellForItem({0, 1}));
  ASSERT_TRUE(cell);
  EXPECT_FALSE(cell->removeButton->isHidden());
  EXPECT_TRUE(cell->isJiggling());
  // A tap on a cell keeps it; a tap beside the cells ends it.
  const cg::Rect last = list->cellForItem({0, 1})->frame();
  // The point lies 30 points to the right of the last cell, at its middle height, so it belongs to
  // the list but to no cell.
  driver().tap(list->convert(cg::Point{last.maxX() + 30, last.midY()}, nullptr));
  EXPECT_FALSE(editor->isTextLayerRemoveModeEnabled);
  // In edit mode a long press does nothing.
  editor->selectTextLayer(layer(0).id);
  EXPECT_FALSE(editor->textLayerCollectionLongPressGesture->isEnabled());
}

TEST_F(EditorText, ReorderingByMoveAndByDrop) {
  auto editor = openOnText({caption("a", 0), caption("b", 1), caption("c", 2)});
  auto list = editor->textCollectionView.lock();
  ASSERT_TRUE(editor->canMoveItem(*list, {0, 2}));
  // Taking c from the end to the front gives c, a, b, and the orders are written anew as 0, 1 and
  // 2 to match.
  editor->moveItem(*list, {0, 2}, {0, 0});
  EXPECT_EQ(layer(0).text, "c");
  EXPECT_EQ(layer(0).zIndex, 0);
  EXPECT_EQ(layer(2).text, "b");
  EXPECT_EQ(layer(2).zIndex, 2);

  // Drag and drop only in remove mode; a drop without a destination changes nothing.
  editor->isTextLayerRemoveModeEnabled = true;
  auto items = editor->itemsForBeginning(*list, {0, 0});
  ASSERT_EQ(items.size(), 1u);
  ui::DropCoordinator nowhere;
  nowhere.items = items;
  // Without a destination the drop must leave the order alone, and the same items are used again
  // for the real drop below.
  editor->performDrop(*list, nowhere);
  EXPECT_EQ(layer(0).text, "c");
  ui::DropCoordinator drop;
  drop.items = items;
  drop.destinationIndexPath = ui::IndexPath{0, 2};
  // Moving the first of c, a, b to index 2 gives a, b, c, again with orders that follow the list.
  editor->performDrop(*list, drop);
  EXPECT_EQ(layer(2).text, "c");
  EXPECT_EQ(layer(2).zIndex, 2);
  // Nothing moves in the style picker.
  editor->selectTextLayer(layer(0).id);
  EXPECT_FALSE(editor->canMoveItem(*list, {0, 0}));
  EXPECT_FALSE(editor->canHandleDrop(*list));
}

TEST_F(EditorText, InlineEditingStoresLineBreaksAndWrapsToTheViewWidth) {
  auto editor = openOnText({caption("Hello")});
  std::vector<double> widths;
  // Returns the text as it came, so the differences checked below come from the editor's own
  // handling of line breaks and blanks. It also records the widths used for wrapping.
  editor->setTextReflow(
      [&](const std::string& text, const TextLayerModel&, double, double, double maxWidth) {
        widths.push_back(maxWidth);
        return text;
      });
  const auto id = layer(0).id;
  editor->selectTextLayer(id);
  const double width = viewOf(id).bounds().width();
  driver().tap("textToolTitle");
  auto overlay = editor->activeTextEditOverlay.lock();
  ASSERT_TRUE(overlay);
  editor->beginInlineTextEdit();  // one overlay at a time
  EXPECT_EQ(editor->activeTextEditOverlay.lock(), overlay);
  overlay->onSave("a\nb\n\nc");
  // A single break becomes U+2028, a line break inside a paragraph, while the double break stays
  // as the end of a paragraph.
  EXPECT_EQ(layer(0).text, "a\u2028b\n\nc");
  ASSERT_EQ(widths.size(), 1u);
  EXPECT_DOUBLE_EQ(widths[0], width);
  overlay->onSave(" \n\t ");
  // Text made of blanks alone is stored as empty, but the layer itself is kept.
  EXPECT_EQ(layer(0).text, "");
  EXPECT_EQ(editor->kivEditor->textLayers.size(), 1u);
  overlay->onAlignmentChanged(ui::TextAlignment::right);
  EXPECT_EQ(layer(0).alignment, 2);
}

TEST_F(EditorText, TypingIntoANewLayerReplacesItsPlaceholder) {
  auto editor = openOnText();
  // Wrapping is switched off by returning the text unchanged, so the stored text can be compared
  // with the typed one.
  editor->setTextReflow(
      [](const std::string& text, const TextLayerModel&, double, double, double) { return text; });
  driver().tap("addTextLayerButton");
  ASSERT_EQ(editor->kivEditor->textLayers.size(), 1u);
  const std::string placeholder = layer(0).text;
  ASSERT_TRUE(editor->isStyleDefaultText(placeholder));
  driver().tap("textToolTitle");
  auto overlay = editor->activeTextEditOverlay.lock();
  ASSERT_TRUE(overlay);
  driver().advance(0.5);
  driver().type("Hello");
  // Whether typing gives capitals depends on the overlay's own state, so the expected text follows
  // it. The placeholder must be gone either way.
  EXPECT_EQ(overlay->textView->text(), overlay->isCapsActive ? "HELLO" : "Hello");
  driver().tap("inlineTextDone");
  driver().advance(0.5);
  // The shared pointer keeps the closed overlay alive, so its capitals state can still be read.
  EXPECT_EQ(layer(0).text, overlay->isCapsActive ? "HELLO" : "Hello");

  // A typed text opens as it is, for more typing after it.
  overlay.reset();
  driver().tap("textToolTitle");
  overlay = editor->activeTextEditOverlay.lock();
  ASSERT_TRUE(overlay);
  driver().advance(0.5);
  EXPECT_FALSE(overlay->textView->isAllSelected());
  driver().type("!");
  // The layer still holds the old text while the overlay is open, so old text plus "!" shows that
  // the caret stood at the end.
  EXPECT_EQ(overlay->textView->text(), layer(0).text + "!");
}

// A fresh layer listens for keys without an open overlay. The first key opens it and must itself
// end up in the text.
TEST_F(EditorText, ANewLayerTakesTheKeysAtOnce) {
  auto editor = openOnText();
  editor->setTextReflow(
      [](const std::string& text, const TextLayerModel&, double, double, double) { return text; });
  driver().tap("addTextLayerButton");
  ASSERT_EQ(editor->kivEditor->textLayers.size(), 1u);
  // Until a key comes the panel stays as it was, with no overlay over it.
  EXPECT_FALSE(editor->activeTextEditOverlay.lock());
  driver().type("H");
  auto overlay = editor->activeTextEditOverlay.lock();
  ASSERT_TRUE(overlay);
  driver().advance(0.5);
  EXPECT_TRUE(overlay->textView->isFirstResponder());
  // The second key goes to the text view, which has taken the focus, and must follow the first one
  // instead of replacing it.
  driver().type("i");
  const std::string typed = overlay->isCapsActive ? "HI" : "Hi";
  EXPECT_EQ(overlay->textView->text(), typed);
  driver().tap("inlineTextDone");
  driver().advance(0.5);
  EXPECT_EQ(layer(0).text, typed);
  // Once its text was edited the layer no longer takes keys of its own.
  driver().advance(1);
  driver().type("x");
  driver().advance(1);
  // Checked after more than a second, so a key that reopened the editor or took the focus late
  // would show.
  EXPECT_EQ(driver().window().firstResponder(), nullptr);
  EXPECT_EQ(layer(0).text, typed);
}

TEST_F(EditorText, EscapeInTheInPlaceEditorCancelsItsTextAndDoneKeepsIt) {
  struct Case {
    const char* name;
    bool newLayer, escape;
  } cases[] = {
      {"a new layer, Escape: the layer goes", true, true},
      {"a new layer, DONE: the typed text stays", true, false},
      {"a layer's text, Escape: its text and alignment stay as they were", false, true},
      {"a layer's text, DONE: the typed text stays", false, false},
  };
  // Runs new or existing layer against Escape or DONE, each with an editor of its own.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto editor = openOnText(c.newLayer ? std::vector<TextLayerModel>{}
                                        : std::vector<TextLayerModel>{caption("Hello")});
    editor->setTextReflow(
        [](const std::string& text, const TextLayerModel&, double, double, double) { return text; });
    if (c.newLayer) {
      driver().tap("addTextLayerButton");
      driver().type("H");
    } else {
      editor->selectTextLayer(layer(0).id);
      driver().tap("textToolTitle");
    }
    auto overlay = editor->activeTextEditOverlay.lock();
    ASSERT_TRUE(overlay);
    driver().advance(0.5);
    // Taken with the overlay open but before the rest is typed, so it holds the text and alignment
    // that Escape has to bring back for an existing layer.
    const TextLayerModel before = layer(0);
    driver().type("i there");
    // Changes the alignment through the overlay too, so Escape has more than the text to undo.
    driver().tap("inlineTextAlignment");
    // Read from the view, because capitals and the replaced placeholder decide what was really
    // entered.
    const std::string typed = overlay->textView->text();
    if (c.escape)
      EXPECT_TRUE(driver().escape());
    else
      driver().tap("inlineTextDone");
    driver().advance(1);
    // The editor is gone and hears no more keys; the panel under it stays as it was.
    EXPECT_FALSE(overlay->superview());
    EXPECT_FALSE(overlay->textView->isFirstResponder());
    // Escape on a layer that was just added removes it, so there is no layer(0) left for the
    // checks below.
    if (c.escape && c.newLayer) {
      EXPECT_TRUE(editor->kivEditor->textLayers.empty());
      EXPECT_EQ(editor->textPanelMode, TextPanelMode::overview);
      continue;
    }
    ASSERT_EQ(editor->kivEditor->textLayers.size(), 1u);
    EXPECT_EQ(editor->textPanelMode, TextPanelMode::edit);
    EXPECT_EQ(editor->selectedTextLayerId, layer(0).id);
    EXPECT_EQ(layer(0).text, c.escape ? before.text : typed);
    if (c.escape) {
      EXPECT_EQ(layer(0).alignment, before.alignment);
    }
  }
}

// The cases run one after another on one open overlay. Each puts the text back, performs its keys
// or pointer moves and checks the text, the selection and that the overlay is still open.
TEST_F(EditorText, TheTextInPlaceEditsAsADesktopField) {
  using K = ui::Key;
  constexpr unsigned kShift = ui::keyModifier::shift, kControl = ui::keyModifier::control;
  auto editor = openOnText({caption("Hello world")});
  editor->setTextReflow(
      [](const std::string& text, const TextLayerModel&, double, double, double) { return text; });
  editor->selectTextLayer(layer(0).id);
  driver().tap("textToolTitle");
  auto overlay = editor->activeTextEditOverlay.lock();
  ASSERT_TRUE(overlay);
  driver().advance(0.5);
  ASSERT_FALSE(overlay->isCapsActive);  // sentence capitals
  auto& view = *overlay->textView;
  // Window points before the first letter and past the last, on the text's line.
  const auto at = [&](bool end) {
    // The height is the middle of the first line. The x of 5.5 is smaller than the inset of 8 and
    // so lies before the text, and the other end is 2 points inside the right edge.
    const double inset = 8, y = inset + view.font.lineHeight() / 2;
    return view.convert(cg::Point{end ? view.bounds().width() - 2 : 5.5, y}, nullptr);
  };
  struct Case {
    const char* name;
    std::function<void()> steps;
    const char* text;
    // Start and length: {10, 0} is a caret after the tenth character, {0, 11} covers all eleven
    // characters of "Hello world".
    ui::TextView::Range selection;
  } cases[] = {
      {"← twice, then typing inside a sentence",
       [&] { driver().press(K::left), driver().press(K::left), driver().type("x"); },
       "Hello worxld", {10, 0}},
      {"Home, then Delete", [&] { driver().press(K::home), driver().press(K::deleteForward); },
       "ello world", {0, 0}},
      {"Shift+← twice, then Backspace",
       [&] {
         // From the end at 11 the selection goes back to 9 and covers "ld". Backspace removes it
         // and leaves the caret at 9.
         driver().press(K::left, kShift), driver().press(K::left, kShift);
         driver().press(K::backspace);
       },
       "Hello wor", {9, 0}},
      {"typing at the start takes a capital", [&] { driver().press(K::home), driver().type("abc "); },
       "Abc Hello world", {4, 0}},
      {"a paste at the start stays as it was copied",
       [&] {
         // The pasteboard is shared, so it is filled right before the paste.
         ui::Pasteboard::general().setString("abc ");
         driver().press(K::home), driver().press(K::v, kControl);
       },
       "abc Hello world", {4, 0}},
      {"a click before the first letter", [&] { driver().tap(at(false)); }, "Hello world", {0, 0}},
      {"a drag across the text selects it", [&] { driver().drag(at(false), at(true)); },
       "Hello world", {0, 11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The key cases count on setText leaving the caret at the end: from 11, two steps left give 9,
    // and typing x there gives 10.
    view.setText("Hello world");
    c.steps();
    EXPECT_EQ(view.text(), c.text);
    EXPECT_EQ(view.selectedRange(), c.selection);
    EXPECT_TRUE(overlay->superview());
  }
  driver().tap("inlineTextDone");
  driver().advance(1);
  // The last case just selects, so DONE stores the text unchanged.
  EXPECT_EQ(layer(0).text, "Hello world");
}

TEST_F(EditorText, TypingInPlaceFollowsTheCapitalsToggle) {
  auto editor = openOnText({caption("A LONG CAPTION LINE")});
  editor->setTextReflow(
      [](const std::string& text, const TextLayerModel&, double, double, double) { return text; });
  editor->selectTextLayer(layer(0).id);
  driver().tap("textToolTitle");
  auto overlay = editor->activeTextEditOverlay.lock();
  ASSERT_TRUE(overlay);
  driver().advance(0.5);
  // An all-capital text opens with capitals on, and typing keeps to them.
  ASSERT_TRUE(overlay->isCapsActive);
  driver().type(" more");
  EXPECT_EQ(overlay->textView->text(), "A LONG CAPTION LINE MORE");
  // Capitals off: sentence case, and a new sentence starts with a capital.
  driver().tap("inlineTextCaps");
  // The toggle has already turned the existing text into sentence case. The full stop in the typed
  // text then ends a sentence, so "then" becomes "Then".
  driver().type(". then words");
  EXPECT_EQ(overlay->textView->text(), "A long caption line more. Then words");
  driver().tap("inlineTextDone");
  driver().advance(0.5);
  EXPECT_EQ(layer(0).text, "A long caption line more. Then words");
}

TEST_F(EditorText, TheDateSwitchAddsACentredWhiteDateLayerOrStampsTheSelectedOne) {
  auto editor = openOnText();
  editor->textSwitchChanged(true);
  ASSERT_EQ(editor->kivEditor->textLayers.size(), 1u);
  EXPECT_EQ(layer(0).styleId, "date");
  EXPECT_EQ(layer(0).colorHex, "#FFFFFFFF");
  EXPECT_EQ(layer(0).positionPreset, 0);
  EXPECT_EQ(layer(0).zIndex, 0);
  EXPECT_EQ(layer(0).text, editor::dateStampText(fnd::Date::now()));
  EXPECT_EQ(editor->selectedTextLayerId, layer(0).id);
  // The date layer is selected at this point, so switching off empties its text and leaves the
  // layer in place.
  editor->textSwitchChanged(false);
  EXPECT_EQ(layer(0).text, "");
}

TEST_F(EditorText, ASavedEditReopensWithItsLayersOrderAndGeometry) {
  auto photo = storePhoto();
  auto editor = open(photo);
  TextLayerModel a = caption("first", 0), b = caption("second", 1);
  // The values differ from those of a plain caption, so a field lost in saving would show up as a
  // default.
  a.positionPreset = -1;
  a.centerX = 0.25;
  a.centerY = 0.7;
  a.rotation = 0.5;
  b.sizePreset = -1;
  b.scale = 2.5;
  b.alignment = 2;
  editor->kivEditor->textLayers = {a, b};
  // The optional tells "not finished" from "failed". The callback shares ownership of it, so a
  // save that reports after the wait was given up still has somewhere to write.
  auto saved = std::make_shared<std::optional<bool>>();
  editor->kivEditor->saveEdit([saved](bool ok) { *saved = ok; });
  ASSERT_TRUE(
      fnd::RunLoop::main().runUntil([&] { return saved->has_value(); }, fnd::test::kWaitBound));
  ASSERT_TRUE(saved->value());
  // A second editor made from the same photo, so the layers must come from what was stored and not
  // from the first one's memory.
  auto reopened = KivEditor::make(photo, true, false, {200, 200});
  ASSERT_EQ(reopened->textLayers.size(), 2u);
  const auto& r0 = reopened->textLayers[0];
  const auto& r1 = reopened->textLayers[1];
  EXPECT_EQ(r0.text, "first");
  EXPECT_EQ(r1.text, "second");
  EXPECT_NEAR(r0.centerX, 0.25, 1e-6);
  EXPECT_NEAR(r0.centerY, 0.7, 1e-6);
  EXPECT_NEAR(r0.rotation, 0.5, 1e-6);
  EXPECT_EQ(r0.positionPreset, -1);
  EXPECT_NEAR(r1.scale, 2.5, 1e-6);
  EXPECT_EQ(r1.sizePreset, -1);
  EXPECT_EQ(r1.alignment, 2);
}

TEST_F(EditorText, APinchBesideTheLayersMagnifiesThePreviewUntilItEnds) {
  auto editor = openOnText({caption("A LONG CAPTION LINE")});
  const auto id = layer(0).id;
  auto image = editor->previewImageView.lock();
  auto scroll = editor->previewScrollView.lock();
  ASSERT_TRUE(editor->magnifierPinch);
  EXPECT_TRUE(editor->magnifierPinch->isEnabled());
  EXPECT_FALSE(scroll->pinchGestureRecognizer()->isEnabled());
  // The preview's transform after each step of the pinch.
  std::vector<cg::AffineTransform> steps;
  // The transform goes back to normal when the pinch ends, so it has to be recorded while the
  // gesture is running.
  editor->magnifierPinch->addTarget([&](ui::GestureRecognizer& g) {
    if (g.state() == ui::GestureRecognizer::State::changed) steps.push_back(image->transform());
  });
  // Fingers on the picture's upper left, away from the centred layer.
  const cg::Rect b = image->bounds();
  const cg::Point offCentre{b.width() * 0.3, b.height() * 0.25};
  const cg::Point at = image->convert(offCentre, nullptr);
  // The transform works about the picture's centre, so holding a point at offset f still under
  // scale s needs a shift of (1 - s) * f. On a picture 200 by 200, f is (-40, -50), and at scale 2
  // the shift is (40, 50).
  const cg::Vector fingers{offCentre.x - b.midX(), offCentre.y - b.midY()};
  struct Case {
    // The scale shown is held between 1 and 2.5: a pinch of 4 stops at 2.5, and one of 0.5 does
    // not shrink the picture.
    double pinch, shown;
  } cases[] = {{2, 2}, {4, 2.5}, {0.5, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pinch);
    steps.clear();
    driver().pinch(at, c.pinch);
    ASSERT_FALSE(steps.empty());
    const cg::AffineTransform last = steps.back();
    EXPECT_NEAR(last.a, c.shown, 1e-6);
    EXPECT_NEAR(last.d, c.shown, 1e-6);
    // The picture grows about the fingers: the point under them stays put (within a few
    // points, as the driver moves one finger at a time and the centre between them wanders).
    EXPECT_NEAR(last.tx, (1 - c.shown) * fingers.dx, 4);
    EXPECT_NEAR(last.ty, (1 - c.shown) * fingers.dy, 4);
    // The end brings the normal size back, and it stays.
    EXPECT_TRUE(image->transform().isIdentity());
    driver().advance(0.5);
    EXPECT_TRUE(image->transform().isIdentity());
  }
  // The magnifier works on the image's transform alone, leaving the scroll view's zoom and the
  // layer's scale untouched.
  EXPECT_EQ(scroll->zoomScale(), 1);
  EXPECT_EQ(layer(0).scale, 1);

  // A pinch on the layer is the layer's.
  steps.clear();
  editor->selectTextLayer(id);
  driver().pinch(viewId(id), 1.5);
  EXPECT_TRUE(steps.empty());
  EXPECT_GT(layer(0).scale, 1.2);

  // Elsewhere the pinch zooms the preview's scroll view, and the zoom stays.
  editor->textDoneTap();
  editor->setSelectedMenu(EditVC::filtersMenu);
  EXPECT_FALSE(editor->magnifierPinch->isEnabled());
  // The two pinches take turns: the magnifier is off here and the scroll view's own pinch is on,
  // the reverse of the Text row.
  EXPECT_TRUE(scroll->pinchGestureRecognizer()->isEnabled());
  driver().pinch(driver().centerOf(*scroll), 2);
  driver().advance(0.5);
  EXPECT_TRUE(steps.empty());
  EXPECT_GT(scroll->zoomScale(), 1.5);
}

TEST_F(EditorText, LiveViewsOfHardLightStylesBlendIntoThePhoto) {
  auto analog = caption("GLOW");
  analog.styleId = "analog";
  auto editor = openOnText({analog, caption("PLAIN", 1)});
  const auto filterOf = [&](size_t i) {
    // The blend filter sits on the layer of the image inside the text view. No value means
    // ordinary drawing over the photo.
    return viewOf(layer(i).id).imageView->layer().compositingFilter();
  };
  EXPECT_EQ(filterOf(0), std::optional<std::string>("hardLightBlendMode"));
  EXPECT_EQ(filterOf(1), std::nullopt);
  layer(0).styleId = "editorial";
  layer(1).styleId = "digital";
  // The styles now call for the opposite filters, so the sync has to clear one on an existing view
  // as well as set one.
  editor->syncTextLayerViews();
  EXPECT_EQ(filterOf(0), std::nullopt);
  EXPECT_EQ(filterOf(1), std::optional<std::string>("hardLightBlendMode"));
}

TEST_F(EditorText, InEditModeTheControlsSwatchesAndDateSwitchStayInsideThePanel) {
  auto editor = openOnText({caption("HELLO")});
  editor->selectTextLayer(layer(0).id);
  driver().runUntilIdle();
  ASSERT_EQ(editor->textPanelMode, TextPanelMode::edit);
  auto panel = editor->textView.lock();
  const double height = panel->bounds().height();
  EXPECT_EQ(height, 150);
  // Converting bounds into the panel's coordinates makes controls comparable even when they sit in
  // different containers.
  const auto frameIn = [&](const ui::View& v) { return v.convert(v.bounds(), panel.get()); };
  std::vector<std::shared_ptr<ui::View>> controls = {
      editor->textPositionTitle.lock(),  editor->textSizeTitle.lock(),
      editor->textRotationTitle.lock(),  editor->textAlignTitle.lock(),
      editor->textPositionBtn.lock(),    editor->textSizeBtn.lock(),
      editor->textRotationBtn.lock(),    editor->textAlignBtn.lock(),
      editor->whiteTextColorPick.lock(), editor->blackTextColorPick.lock(),
      editor->themeTextColorPick.lock(), editor->customTextColorPick.lock(),
      editor->textDateTitle.lock(),      editor->textDateSwitch.lock()};
  // The rings around the swatches are checked as well, since they too could reach past the panel's
  // edge.
  for (const auto& [swatch, ring] : editor->textColorRingViews) controls.push_back(ring);
  const double listBottom = frameIn(*editor->textCollectionView.lock()).maxY();
  for (const auto& v : controls) {
    ASSERT_TRUE(v);
    SCOPED_TRACE(v->accessibilityIdentifier());
    const cg::Rect f = frameIn(*v);
    // Each control must begin below the list and end above the panel's bottom. The tiny allowance
    // absorbs rounding in the conversion.
    EXPECT_GE(f.minY(), listBottom - 1e-9);
    EXPECT_LE(f.maxY(), height + 1e-9);
  }
}

}  // namespace
}  // namespace mirvok
