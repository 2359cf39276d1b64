// The open tool panels: slider drags, double-tap resets, cancel and confirm of the one-slider,
// two-slider, grain, texture, colour-tone, HSL and look-strength panels.

#include <numbers>
#include <random>
#include <string>

#include "Model/KivFavoriteCore.h"
#include "editor/photo/EditVC.h"
#include "editor/photo/EditorLayout.h"
#include "editor/photo/MotionPathView.h"
#include "editor/photo/ShortcutMenuVC.h"
#include "editor/photo/SkinToneIndicator.h"
#include "editor/photo/ToolPanelRules.h"
#include "editor/photo/ToolPanelSetup.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Haptics.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "platform/uikit/Window.h"
#include "ui/ImageRedraw.h"

namespace mirvok {
namespace {

using editor::SliderRule;
using editor::snapped;

// Turns touches on the tool panels into changes of kivEditor's adjustments and a new preview.
// installPanelActions connects the controls; a handler then uses selectedTool to find the field it
// edits, snaps the slider's value, writes it and calls renderPreview. Closing a panel writes
// startValues back, while confirming keeps what the handlers wrote. Since the fields are looked up
// by selectedTool, it must stay set until the values are restored, and is cleared only afterwards.
// The look-strength panel works on filterIntensity instead, with intensityBeforeEdit as its way
// back.
constexpr double kPanelAnimation = 0.1;
constexpr unsigned kCurveEaseOut = 0x20000;
constexpr double kDisabledAlpha = 0.3;

void impact() {
  ui::ImpactFeedbackGenerator(ui::ImpactFeedbackGenerator::Style::medium).impactOccurred();
}

void setText(const std::weak_ptr<ZLabelSubHeader>& weak, const std::string& text) {
  if (auto label = weak.lock()) label->setText(text);
}

void setSlider(const std::weak_ptr<LSlider>& weak, float value) {
  if (auto slider = weak.lock()) slider->setValue(value, false);
}

// The slider's value snapped to `step` and written back, so the thumb snaps.
float snapSlider(LSlider& slider, float step) {
  const float v = snapped(slider.value(), step);
  slider.setValue(v, false);
  return v;
}

// A disabled slider stays visible, dimmed to an alpha of 0.3, so the panel keeps its shape.
void enableSlider(LSlider& slider, bool enabled) {
  slider.setEnabled(enabled);
  slider.setAlpha(enabled ? 1.0 : kDisabledAlpha);
}

// Takes a fraction and shows a whole percentage: 0.5 becomes 50 and gives "50%". If truncated has
// no result, the text is "0%".
std::string percent(float value) {
  return std::to_string(editor::truncated(value * 100.0f).value_or(0)) + "%";
}

}  // namespace

// Common exits.

void EditVC::leaveToolPanel(const std::weak_ptr<ui::View>& panel) {
  // Shared by the cancel and confirm paths. It touches neither the adjustments nor selectedTool,
  // so the caller has to deal with both.
  if (auto v = panel.lock()) v->setHidden(true);
  if (auto v = closeButton.lock()) v->setHidden(false);
  if (auto v = doneButton.lock()) v->setHidden(false);
  if (auto v = stackButton.lock()) v->setEnabled(true);
}

void EditVC::collapseToolPanelArea() {
  panelConstraint = editor::kCollapsedPanelConstant;
  if (auto root = viewIfLoaded()) {
    // The layout is forced now rather than left for the next pass, so the root view has its new
    // frames before layoutOverlays runs, and the change falls inside the animation block when
    // animatePanelConstraint is the caller.
    root->setNeedsLayout();
    root->layoutIfNeeded();
  }
  layoutOverlays();
}

// An empty constant means collapse; a number becomes the new panelConstraint. Either way the
// layout is forced inside the block, so that the frames change within the animation and do not
// jump in a later layout pass.
void EditVC::animatePanelConstraint(std::optional<double> constant) {
  std::weak_ptr<EditVC> weak = self();
  ui::View::animate(kPanelAnimation, 0, kCurveEaseOut, [weak, constant] {
    auto s = weak.lock();
    if (!s) return;
    if (!constant) {
      s->collapseToolPanelArea();
      return;
    }
    s->panelConstraint = *constant;
    if (auto root = s->viewIfLoaded()) {
      root->setNeedsLayout();
      root->layoutIfNeeded();
    }
    s->layoutOverlays();
  });
}

// Keeps the adjustments as the handlers left them and asks for no render. A handler that still
// needs selectedTool has to use it before calling this.
void EditVC::confirmToolPanel(const std::weak_ptr<ui::View>& panel, bool collapse) {
  selectedTool.clear();
  leaveToolPanel(panel);
  // Comes after leaveToolPanel, which enables the stack button unconditionally; in the reverse
  // order that would overwrite whatever is set here.
  updateStackButton();
  fnd::NotificationCenter::defaultCenter().post("loadToolCV");
  if (collapse) animatePanelConstraint(std::nullopt);
}

// The caller must have put the start values back already, because the preview is rendered from the
// adjustments here. It must also be done with selectedTool, which is cleared here.
void EditVC::cancelToolPanel(const std::weak_ptr<ui::View>& panel, bool collapse) {
  if (collapse) animatePanelConstraint(std::nullopt);
  renderPreview(std::nullopt, false);
  selectedTool.clear();
  leaveToolPanel(panel);
}

// One slider.

void EditVC::basicSliderDrag() {
  auto slider = toolPanels.basicToolSlider.lock();
  if (!slider || !kivEditor) return;
  LAdjustments& edit = *kivEditor->adjustments;
  const SliderRule* rule = editor::basicSliderRule(selectedTool);
  if (!rule) {
    fnd::print("Not basicSliderDrag");
    renderPreview(std::nullopt, false);
    return;
  }
  // A rule without a step marks a slider that is not snapped. Its value goes into the panel's
  // title instead of the value label, and there is no test for an unchanged value, so each event
  // renders.
  if (!rule->step) {  // Straighten: the raw value, every event
    const float v = slider->value();
    if (auto title = toolPanels.basicToolLabel.lock())
      title->setText(editor::straightenTitle(selectedTool, v));
    // The member access binds tighter than the pointer-to-member operator, so this reads
    // edit.*(rule->field): the rule names the member and edit supplies the object.
    edit.*rule->field = v;
    renderPreview(std::nullopt, false);
    return;
  }
  const float v = snapSlider(*slider, *rule->step);
  float& field = edit.*rule->field;
  // Several drag events can land on the same step. With a step of 0.01, 0.3121 and 0.3149 both
  // give 0.31, and the second one ends here without a render.
  if (v == field) return;
  showBasicValue(v);
  // Reached only when the value has changed, so the tap is felt on arriving at the default and not
  // again while the thumb rests there. The test needs the old field value and so precedes the
  // assignment.
  if (rule->defaultHaptic && v == editor::defaultValue(rule->field) && field != v) impact();
  field = v;
  renderPreview(std::nullopt, false);
}

// Skin tone shows its value as a picture, so its text is emptied. Other tools format the number
// through their own slider setup; a tool without one leaves the label as it was.
void EditVC::showBasicValue(float value) {
  if (selectedTool == "Skin tone") {
    setText(toolPanels.basicSliderValueLabel, "");
    if (auto indicator = toolPanels.basicSliderImageIndicator.lock())
      indicator->setImage(balanceIndicatorImage(value));
    return;
  }
  if (const auto* tool = editor::oneSliderTool(selectedTool))
    setText(toolPanels.basicSliderValueLabel, tool->slider.valueText(value));
}

void EditVC::basicSliderDoubleTap() {
  const SliderRule* rule = editor::basicSliderRule(selectedTool);
  if (!rule || !kivEditor) {
    fnd::print("No basicSliderDoubleTap");
    renderPreview(std::nullopt, false);
    return;
  }
  // The default comes from the field, not from the slider, so the value written to the edit and
  // the thumb position agree. No haptic is played on this path.
  const float value = editor::defaultValue(rule->field);
  kivEditor->adjustments.get()->*rule->field = value;
  setSlider(toolPanels.basicToolSlider, value);
  // Follows the same split as the drag: a stepped tool shows its value in the label, an unstepped
  // one in the title.
  if (rule->step)
    showBasicValue(value);
  else if (auto title = toolPanels.basicToolLabel.lock())
    title->setText(editor::straightenTitle(selectedTool, value));
  renderPreview(std::nullopt, false);
}

void EditVC::basicToolClose() {
  // The rule is found by selectedTool, which cancelToolPanel clears, so the start value has to be
  // written back first. If no rule is found the panel still closes, with the adjustments
  // unchanged.
  if (const SliderRule* rule = editor::basicSliderRule(selectedTool); rule && kivEditor)
    kivEditor->adjustments.get()->*rule->field = startValues.basicToolStartValue;
  else
    fnd::print("Not basicSliderDrag");
  cancelToolPanel(toolPanels.basicToolView, false);
}

void EditVC::basicToolDone() { confirmToolPanel(toolPanels.basicToolView, false); }

// The comparison is exact, including case and punctuation, so an entry must be spelled just like
// the selectedTool value.
bool EditVC::toolHasDetails(const std::string& tool) {
  static const char* const kWithDetails[] = {"filmBlur", "vignette", "OOF",      "Shoulder",
                                             "Lo-res",   "cromatic", "Grain",    "Motion",
                                             "Smear",    "Halation", "colortone"};
  for (const char* id : kWithDetails)
    if (tool == id) return true;
  return false;
}

void EditVC::basicToolDetails() {
  if (!toolHasDetails(selectedTool)) {
    fnd::print("Not basicSlider Tool Detail");
    return;
  }
  // Stored before the segue starts, so the tool's name is already in place while the segue is
  // carried out.
  pendingSegueSender_ = selectedTool;
  performSegue("toolDetails");
}

// Two sliders.

void EditVC::twoSliderChanged(int which) {
  auto slider = (which == 1 ? toolPanels.twoSlider1 : toolPanels.twoSlider2).lock();
  if (!slider || !kivEditor) return;
  const SliderRule* rule = editor::twoSliderRule(selectedTool, which);
  if (!rule) {
    fnd::print(which == 1 ? "Not twoToolSlider1" : "Not twoToolSlide2");
    renderPreview(std::nullopt, false);
    return;
  }
  // There is no raw-value branch here as in basicSliderDrag: rules for two-slider tools must have
  // a step, since it is dereferenced directly.
  const float v = snapSlider(*slider, *rule->step);
  float& field = kivEditor->adjustments.get()->*rule->field;
  if (v == field) return;
  const bool haptic = rule->defaultHaptic && v == editor::defaultValue(rule->field) && field != v;
  if (haptic) impact();
  field = v;
  // Must follow the assignment, because showTwoSliderValue reads the value from the adjustments
  // and not from the slider.
  showTwoSliderValue(which);
  renderPreview(std::nullopt, false);
}

void EditVC::showTwoSliderValue(int which) {
  const auto* tool = editor::twoSliderTool(selectedTool);
  const SliderRule* rule = editor::twoSliderRule(selectedTool, which);
  if (!tool || !rule || !kivEditor) return;
  const float value = kivEditor->adjustments.get()->*rule->field;
  // The first Motion slider is a direction, so an arrow is turned by the negated value and no text
  // is written. A missing picture leaves the old arrow in place.
  if (which == 1 && selectedTool == "Motion") {
    if (auto arrow = toolPanels.directionImageView.lock())
      if (auto picture = ui::Image::named("icon-miniarrow"))
        arrow->setImage(rotated(*picture, -value));
    return;
  }
  const auto& setup = which == 1 ? tool->first : tool->second;
  setText(which == 1 ? toolPanels.twoSlider1ValueLabel : toolPanels.twoSlider2ValueLabel,
          setup.valueText(value));
}

void EditVC::twoToolSlider1() { twoSliderChanged(1); }
void EditVC::twoToolSlide2() { twoSliderChanged(2); }

void EditVC::twoSliderDoubleTap(int which) {
  const SliderRule* rule = editor::twoSliderRule(selectedTool, which);
  if (!rule || !kivEditor) {
    fnd::print(which == 1 ? "Not twoToolSlider1DoubleTap" : "Not twoToolSlider2DoubleTap");
    renderPreview(std::nullopt, false);
    return;
  }
  // Resets one of the two sliders and leaves the other alone. The field is written before
  // showTwoSliderValue reads it back.
  const float value = editor::defaultValue(rule->field);
  kivEditor->adjustments.get()->*rule->field = value;
  setSlider(which == 1 ? toolPanels.twoSlider1 : toolPanels.twoSlider2, value);
  showTwoSliderValue(which);
  renderPreview(std::nullopt, false);
}

void EditVC::twoToolSlider1DoubleTap() { twoSliderDoubleTap(1); }
void EditVC::twoToolSlider2DoubleTap() { twoSliderDoubleTap(2); }

void EditVC::twoToolClose() {
  const SliderRule* first = editor::twoSliderRule(selectedTool, 1);
  const SliderRule* second = editor::twoSliderRule(selectedTool, 2);
  // Both fields are restored together or not at all: if either rule is missing, neither start
  // value is written and the constraint is not animated. The panel is closed below in both cases.
  if (first && second && kivEditor) {
    LAdjustments& edit = *kivEditor->adjustments;
    edit.*first->field = startValues.twoToolStartValue_1;
    edit.*second->field = startValues.twoToolStartValue_2;
    // Motion changes more than its two slider fields, so its mode and path go back as well, the
    // path view stops taking touches, and the mask is handed to restoreMaskOnCancel.
    if (selectedTool == "Motion") {
      edit.motionMode = startValues.motionModeStartValue;
      edit.motionPath = startValues.motionPathStartValue;
      if (motionPathView) {
        motionPathView->setHidden(true);
        motionPathView->setUserInteractionEnabled(false);
      }
      updatePreviewGestures();
      restoreMaskOnCancel();
    }
    animatePanelConstraint(std::nullopt);
  } else {
    fnd::print("Not twoToolClose");
  }
  // Runs after all values are back, so the preview shows the edit as it was when the panel opened.
  renderPreview(std::nullopt, false);
  selectedTool.clear();
  leaveToolPanel(toolPanels.twoSliderToolView);
  updateStackButton();
}

void EditVC::twoToolDone() {
  updateStackButton();
  // Neither the mask painting nor the path view is tied to a tool check here, so confirming any
  // two-slider tool ends both. This happens before confirmToolPanel clears selectedTool.
  stopMaskPainting();
  if (motionPathView) {
    motionPathView->setHidden(true);
    motionPathView->setUserInteractionEnabled(false);
  }
  updatePreviewGestures();
  confirmToolPanel(toolPanels.twoSliderToolView, true);
  // confirmToolPanel does not render, so the preview is asked for here, after painting has stopped
  // and the path view is hidden.
  renderPreview(std::nullopt, false);
}

// Grain.

void EditVC::grainSliderDrag() {
  auto slider = toolPanels.grainSlider.lock();
  if (!slider || !kivEditor) return;
  if (selectedTool != "Grain") {
    fnd::print("No grainSliderDrag");
    renderPreview(std::nullopt, false);
    return;
  }
  LAdjustments& edit = *kivEditor->adjustments;
  const float v = snapSlider(*slider, 0.01f);
  // An unchanged step returns before a new rotation is drawn, so small thumb movements do not turn
  // the grain.
  if (v == edit.grainAmount) return;
  setText(toolPanels.grainSliderValueLabel, percent(v));
  edit.grainAmount = v;
  // Being static, the generator is seeded once, on first use, and continues its sequence on later
  // drags rather than starting afresh.
  static std::mt19937 random{std::random_device{}()};
  // A new amount also gets a new random angle, from 0 up to but not including a full turn in
  // radians. The double tap and the size and colour controls leave the angle alone.
  edit.grainRotation =
      std::uniform_real_distribution<float>(0.0f, 2.0f * std::numbers::pi_v<float>)(random);
  renderPreview(std::nullopt, false);
}

void EditVC::grainDoubleTap() {
  if (!kivEditor) return;
  const float value = editor::defaultValue(&LAdjustments::grainAmount);
  kivEditor->adjustments->grainAmount = value;
  setSlider(toolPanels.grainSlider, value);
  setText(toolPanels.grainSliderValueLabel, percent(value));
  renderPreview(std::nullopt, false);
}

void EditVC::grainSizeChanged() {
  auto control = toolPanels.grainAmountControl.lock();
  if (!control || !kivEditor) return;
  // The segment's position is itself the stored value, so reordering the segments would change the
  // meaning of saved sizes. The colour control below works the same way.
  kivEditor->adjustments->grainSize = control->selectedSegmentIndex();
  renderPreview(std::nullopt, false);
}

void EditVC::grainColorChanged() {
  auto control = toolPanels.grainColorControl.lock();
  if (!control || !kivEditor) return;
  kivEditor->adjustments->grainColor = control->selectedSegmentIndex();
  renderPreview(std::nullopt, false);
}

void EditVC::grainCloseTap() {
  // Without an editor there is nothing to restore, yet the panel is still cancelled, so it cannot
  // be left open.
  if (kivEditor) {
    LAdjustments& edit = *kivEditor->adjustments;
    edit.grainAmount = startValues.grainAmountStartValue;
    edit.grainSize = startValues.grainSizeStartValue;
    edit.grainColor = startValues.grainColorStartValue;
  }
  cancelToolPanel(toolPanels.grainView, true);
}

void EditVC::grainDoneTap() { confirmToolPanel(toolPanels.grainView, true); }

// Textures.

void EditVC::textureChanged() {
  auto control = toolPanels.textureControl.lock();
  if (!control || !kivEditor) return;
  const int64_t index = control->selectedSegmentIndex();
  // An index outside the list, including a negative one, gives id 0. The sign is tested first
  // because a negative number cast to size_t would turn into a huge one.
  const int64_t id = index >= 0 && size_t(index) < activeTextures().size()
                         ? activeTextures()[size_t(index)].id
                         : 0;
  auto slider = textureSlider.lock();
  // Id 0 leaves the strength with nothing to act on, so the slider is disabled.
  if (slider) enableSlider(*slider, id != 0);
  if (const auto* kind = editor::textureKind(selectedTool)) {
    kivEditor->adjustments.get()->*kind->variant = id;
    // Edges are the exception and keep their slider with id 0 too. This must come after the
    // general rule above, which would otherwise switch it off again.
    if (kind->isEdge() && slider) enableSlider(*slider, true);
  } else {
    fnd::print("Nothing");
  }
  renderPreview(std::nullopt, false);
}

void EditVC::textureSliderDrag() {
  auto slider = textureSlider.lock();
  if (!slider || !kivEditor) return;
  const auto* kind = editor::textureKind(selectedTool);
  if (!kind) {
    fnd::print("No textureSliderDrag");
    renderPreview(std::nullopt, false);
    return;
  }
  // Edges move in steps of 0.1, the other kinds in steps of 0.01. The snapped value is already on
  // the slider when the comparison below is made.
  const float v = snapSlider(*slider, kind->isEdge() ? 0.1f : 0.01f);
  float& field = kivEditor->adjustments.get()->*kind->amount;
  if (v == field) return;
  setText(toolPanels.textureSliderValueLabel, editor::textureAmountText(*kind, v));
  field = v;
  renderPreview(std::nullopt, false);
}

void EditVC::textureSliderDoubleTap() {
  const auto* kind = editor::textureKind(selectedTool);
  if (!kind || !kivEditor) {
    fnd::print("No selectedTool");
    renderPreview(std::nullopt, false);
    return;
  }
  // A fresh edit's texture strengths are full; the edge inset is none.
  const float value = kind->isEdge() ? 0.0f : 1.0f;
  kivEditor->adjustments.get()->*kind->amount = value;
  setSlider(textureSlider, value);
  setText(toolPanels.textureSliderValueLabel, editor::textureAmountText(*kind, value));
  renderPreview(std::nullopt, false);
}

void EditVC::rotateTexture() {
  const auto* kind = editor::textureKind(selectedTool);
  if (!kind || !kivEditor) {
    fnd::print("No selectedTool");
    renderPreview(std::nullopt, false);
    return;
  }
  int64_t& rotation = kivEditor->adjustments.get()->*kind->rotation;
  // Counts through four positions and wraps: 0, 1, 2, 3, then (3 + 1) % 4 gives 0 again. The
  // reference writes straight into the adjustments.
  rotation = (rotation + 1) % 4;
  fnd::print("kivEditor.adjustments.texture" + selectedTool +
             "Rotation: " + std::to_string(rotation));
  if (auto button = textureRotaionBtn.lock())
    button->setTitle(editor::textureVariantTitle(rotation));
  renderPreview(std::nullopt, false);
}

void EditVC::cropFromTextures() { presentCropper(); }

void EditVC::textureCloseTap() {
  // Amount, variant and rotation are restored as a set, because each can be changed separately
  // while the panel is open. The kind must be looked up before cancelToolPanel clears
  // selectedTool.
  if (const auto* kind = editor::textureKind(selectedTool); kind && kivEditor) {
    LAdjustments& edit = *kivEditor->adjustments;
    edit.*kind->amount = startValues.textureAmountStartValue;
    edit.*kind->variant = startValues.textureIDStartValue;
    edit.*kind->rotation = startValues.textureRotationStartValue;
  } else {
    fnd::print("No selectedTool");
  }
  cancelToolPanel(textureView, true);
  updateStackButton();
}

void EditVC::textureDoneTap() { confirmToolPanel(textureView, true); }

// Colour tone and chromatic aberration.

void EditVC::colorToneChanged() {
  auto control = toolPanels.colorToneControl.lock();
  if (!control || !kivEditor) return;
  LAdjustments& edit = *kivEditor->adjustments;
  const int64_t index = control->selectedSegmentIndex();
  auto slider = toolPanels.colorToneSlider.lock();
  if (selectedTool == "cromatic") {
    // Here ids start at 1, so segment 0 stores 1 and segment 2 stores 3. No segment switches the
    // effect off, and the slider stays enabled.
    edit.chromaticID = index + 1;
    if (slider) enableSlider(*slider, true);
  } else {
    edit.colorToneID = index;
    // For colour tone the segment's position is the id, and 0 stands for no tone, which leaves the
    // slider disabled.
    if (slider) enableSlider(*slider, index != 0);
  }
  renderPreview(std::nullopt, false);
}

void EditVC::colorToneSliderDrag() {
  auto slider = toolPanels.colorToneSlider.lock();
  if (!slider || !kivEditor) return;
  LAdjustments& edit = *kivEditor->adjustments;
  // The panel and its slider serve two tools. This one moves in whole numbers shown with
  // signedText; the other moves in steps of 0.01 shown as a percentage. Any selectedTool other
  // than "cromatic" takes the second path.
  if (selectedTool == "cromatic") {
    const float v = snapSlider(*slider, 1.0f);
    if (v == edit.cromatic) return;
    setText(toolPanels.colorToneSliderValueLabel,
            editor::signedText(editor::truncated(v).value_or(0)));
    edit.cromatic = v;
  } else {
    const float v = snapSlider(*slider, 0.01f);
    if (v == edit.colorToneIntensity) return;
    setText(toolPanels.colorToneSliderValueLabel, percent(v));
    edit.colorToneIntensity = v;
  }
  renderPreview(std::nullopt, false);
}

void EditVC::colorToneSliderDoubleTap() {
  if (!kivEditor) return;
  LAdjustments& edit = *kivEditor->adjustments;
  if (selectedTool == "cromatic") {
    edit.cromatic = editor::defaultValue(&LAdjustments::cromatic);
    setSlider(toolPanels.colorToneSlider, edit.cromatic);
    setText(toolPanels.colorToneSliderValueLabel,
            editor::signedText(editor::truncated(edit.cromatic).value_or(0)));
  } else {
    // The reset for colour tone is full strength, not zero; the selected tone is kept.
    edit.colorToneIntensity = 1.0f;
    setSlider(toolPanels.colorToneSlider, 1.0f);
    setText(toolPanels.colorToneSliderValueLabel, "100%");
  }
  renderPreview(std::nullopt, false);
}

void EditVC::colorToneCloseTap() {
  if (kivEditor) {
    LAdjustments& edit = *kivEditor->adjustments;
    // Only the pair belonging to the open tool is put back, so cancelling one tool does not touch
    // the other's values.
    if (selectedTool == "cromatic") {
      edit.cromatic = startValues.chromaticAmountStartValue;
      edit.chromaticID = startValues.chromaticIDStartValue;
    } else {
      edit.colorToneIntensity = startValues.colorToneAmountStartValue;
      edit.colorToneID = startValues.colorToneIDStartValue;
    }
  }
  cancelToolPanel(toolPanels.colorToneView, true);
}

void EditVC::colorToneDoneTap() {
  // With a strength of 0 the chosen variant has no visible role, so the id returns to 1, the value
  // of the first segment. This has to precede confirmToolPanel, which clears selectedTool.
  if (kivEditor && selectedTool == "cromatic" && kivEditor->adjustments->cromatic == 0)
    kivEditor->adjustments->chromaticID = 1;
  confirmToolPanel(toolPanels.colorToneView, true);
}

// HSL.

float* EditVC::selectedHSLField(int component) {
  const auto& names = editor::hslBandNames();
  // The field table holds three entries per band, in the order of the band names. Saturation of
  // the band at index 2 is therefore entry 2 * 3 + 1 = 7.
  for (size_t band = 0; band < names.size(); ++band)
    if (names[band] == selectedHSLColor && kivEditor)
      return &(kivEditor->adjustments.get()->*editor::hslFields()[band * 3 + size_t(component)]);
  fnd::print("No hsl color selected");
  return nullptr;
}

void EditVC::hslComponentDrag(int component) {
  auto slider = (component == 0   ? toolPanels.hueSlider
                 : component == 1 ? toolPanels.saturationSlider
                                  : toolPanels.lightnessSlider)
                    .lock();
  if (!slider) return;
  float v = 0;
  // Hue is stored in steps of 0.1, while saturation and lightness are stored as whole numbers.
  // Both paths write the result back, so the thumb matches the stored value.
  if (component == 0) {
    v = snapSlider(*slider, 0.1f);
  } else {
    v = float(editor::truncated(slider->value()).value_or(0));
    slider->setValue(v, false);
  }
  if (float* field = selectedHSLField(component)) {
    // The old value is kept because the haptic test below comes after the field has been
    // overwritten.
    const float old = *field;
    *field = v;
    const float neutral = component == 0 ? 0.0f : 100.0f;
    const auto& label = component == 0   ? toolPanels.hueValueLabel
                        : component == 1 ? toolPanels.saturationValueLabel
                                         : toolPanels.lightnessValueLabel;
    // Labels count from the neutral point. A hue of 1.5 is shown as 15, and a saturation of 120 as
    // 120 - 100 = 20; neutral gives 0 for all three components.
    const float shown = component == 0 ? v * 10.0f : v;
    const int64_t n = editor::truncated(shown).value_or(0) - (component == 0 ? 0 : 100);
    setText(label, editor::signedText(n));
    // Felt only on arriving at neutral: further events at the same value find old equal to neutral
    // and stay silent.
    if (v == neutral && old != neutral) impact();
  }
  renderPreview(std::nullopt, false);
}

void EditVC::hslHueDrag() { hslComponentDrag(0); }
void EditVC::hslSaturationDrag() { hslComponentDrag(1); }
void EditVC::hslLightnessDrag() { hslComponentDrag(2); }

void EditVC::hslComponentReset(int component) {
  // Hue rests at 0, saturation and lightness at 100. All three read "0" on their labels, because
  // the labels show the distance from neutral.
  const float neutral = component == 0 ? 0.0f : 100.0f;
  setSlider(component == 0   ? toolPanels.hueSlider
            : component == 1 ? toolPanels.saturationSlider
                             : toolPanels.lightnessSlider,
            neutral);
  setText(component == 0   ? toolPanels.hueValueLabel
          : component == 1 ? toolPanels.saturationValueLabel
                           : toolPanels.lightnessValueLabel,
          "0");
  // Slider and label are reset even if no band is selected; only the stored value depends on
  // finding the field.
  if (float* field = selectedHSLField(component)) *field = neutral;
  renderPreview(std::nullopt, false);
}

void EditVC::hslHueDoubleTap() { hslComponentReset(0); }
void EditVC::hslSaturationDoubleTap() { hslComponentReset(1); }
void EditVC::hslLightnessDoubleTap() { hslComponentReset(2); }

void EditVC::closeHSLTap() {
  if (kivEditor) {
    const auto& fields = editor::hslFields();
    // Restores the fields of all bands, not just the selected one, since several can be edited in
    // one visit. hslStartValues must follow the order of hslFields, as both are read with the same
    // index.
    for (size_t i = 0; i < fields.size(); ++i)
      kivEditor->adjustments.get()->*fields[i] = startValues.hslStartValues[i];
  }
  cancelToolPanel(toolPanels.hslView, true);
  updateStackButton();
}

// Does the work of confirmToolPanel in a different order, so that the menu row can be laid out
// between closing the panel and collapsing its area.
void EditVC::doneHSLTap() {
  selectedTool.clear();
  leaveToolPanel(toolPanels.hslView);
  updateStackButton();
  // Settles any pending layout of the menu row at once, so it is not swept into the panel
  // animation started next.
  ui::View::performWithoutAnimation([this] {
    if (auto menuRow = menuCollectionView.lock()) menuRow->layoutIfNeeded();
  });
  animatePanelConstraint(std::nullopt);
  fnd::NotificationCenter::defaultCenter().post("loadToolCV");
}

// Look strength and favourites.

void EditVC::intensityDrag(float value) {
  if (!kivEditor) return;
  float shown = value;
  // The slider is set to the incoming value first because snapSlider reads from the slider. If it
  // no longer exists, the value is snapped directly and the strength still changes.
  if (auto slider = intensitySlider.lock()) {
    slider->setValue(value, false);
    shown = snapSlider(*slider, 0.01f);
  } else {
    shown = snapped(value, 0.01f);
  }
  const int64_t n = editor::truncated(shown * 100.0f).value_or(0);
  if (auto label = intensityValueLabel.lock()) label->setText(std::to_string(n) + "%");
  // The strength is rebuilt from the whole percentage, so the stored number and the label agree: n
  // = 37 gives "37%" and 0.37. Events that stay on the same percentage stop at the next line.
  const float v = float(n) / 100.0f;
  if (v == kivEditor->filterIntensity) return;
  kivEditor->filterIntensity = v;
  renderPreview(std::nullopt, false);
}

void EditVC::intensityDoubleTap() {
  if (!kivEditor) return;
  setSlider(intensitySlider, 1.0f);
  if (auto label = intensityValueLabel.lock()) label->setText("100%");
  kivEditor->filterIntensity = 1.0f;
  renderPreview(std::nullopt, false);
}

void EditVC::intensityCloseTap() {
  if (!kivEditor) return;
  // Slider, label and stored strength all return to intensityBeforeEdit before the render.
  // selectedTool plays no part in this panel and is left untouched.
  setSlider(intensitySlider, intensityBeforeEdit);
  if (auto label = intensityValueLabel.lock()) label->setText(percent(intensityBeforeEdit));
  kivEditor->filterIntensity = intensityBeforeEdit;
  renderPreview(std::nullopt, false);
  leaveToolPanel(intensityView);
}

void EditVC::intensityDoneTap() {
  if (!kivEditor) return;
  // Takes the final strength from the slider itself; if the slider is gone, the last stored
  // strength stands. currentFilterIntensity is copied afterwards, so it receives this final value.
  if (auto slider = intensitySlider.lock()) kivEditor->filterIntensity = slider->value();
  kivEditor->currentFilterIntensity = kivEditor->filterIntensity;
  renderPreview(std::nullopt, false);
  leaveToolPanel(intensityView);
}

void EditVC::favoriteTap() {
  auto button = filterFavoBtn.lock();
  if (!button || !kivEditor) return;
  // A copy, so the code stays the same through the steps below, whatever happens to selectedFilter
  // meanwhile.
  const std::string code = kivEditor->selectedFilter;
  // The tag tells whether the look is a favourite, as set by setFavouriteButton or by the last tap
  // here. Picture and tag change together, so the next tap does the opposite.
  if (button->tag() != 0) {
    button->setImage(ui::Image::named("favorite-empty"));
    button->setTag(0);
    KivFavoriteCore::deleteFavorite(code);
  } else {
    button->setImage(ui::Image::named("favorite-fill"));
    button->setTag(1);
    KivFavoriteCore::saveFavorite(code);
  }
  // The sections are fetched after the favourite was stored or deleted, so they can reflect it.
  // The thumbnail manager gets the same list before its warm-up, and syncFilterSelection comes
  // last, because the selected look may now sit at another index.
  filters = currentFilterSections();
  filterThumbnailManager->setSections(filters);
  filterThumbnailManager->startWarmUp(kivImageItem, code);
  syncFilterSelection();
}

// Wiring: every panel control to its action.

void EditVC::escapeRuns(const std::weak_ptr<ZButtonLink>& button, void (EditVC::*action)()) {
  if (auto b = button.lock())
    ui::setEscapeAction(*b, [weak = std::weak_ptr<EditVC>(self()), action] {
      if (auto s = weak.lock()) ((*s).*action)();
    });
}

// The controls must exist by now: an empty weak pointer is skipped without a message and that
// control stays without an action.
void EditVC::installPanelActions() {
  std::weak_ptr<EditVC> weak = self();
  // Adapts a member function without parameters to a control event. The stored closure holds the
  // editor weakly and checks it each time the event fires.
  auto on = [weak](const auto& weakControl, unsigned event, void (EditVC::*action)()) {
    if (auto c = weakControl.lock())
      c->addAction(event, [weak, action](ui::Control&) {
        if (auto s = weak.lock()) ((*s).*action)();
      });
  };
  auto doubleTap = [weak](const auto& weakView, void (EditVC::*action)()) {
    auto v = weakView.lock();
    if (!v) return;
    auto tap = ui::TapGestureRecognizer::make([weak, action](ui::GestureRecognizer&) {
      if (auto s = weak.lock()) ((*s).*action)();
    });
    tap->numberOfTapsRequired = 2;
    v->addGestureRecognizer(tap);
  };
  const unsigned up = ui::controlEvent::touchUpInside;
  const unsigned changed = ui::controlEvent::valueChanged;
  auto& p = toolPanels;

  // Ties a slider to its drag handler and its double-tap reset, so a new slider gets both from one
  // row of the table.
  struct SliderRow {
    std::weak_ptr<LSlider> slider;
    void (EditVC::*drag)();
    void (EditVC::*reset)();
  };
  for (const auto& row : {
           SliderRow{p.basicToolSlider, &EditVC::basicSliderDrag, &EditVC::basicSliderDoubleTap},
           SliderRow{p.twoSlider1, &EditVC::twoToolSlider1, &EditVC::twoToolSlider1DoubleTap},
           SliderRow{p.twoSlider2, &EditVC::twoToolSlide2, &EditVC::twoToolSlider2DoubleTap},
           SliderRow{p.grainSlider, &EditVC::grainSliderDrag, &EditVC::grainDoubleTap},
           SliderRow{textureSlider, &EditVC::textureSliderDrag, &EditVC::textureSliderDoubleTap},
           SliderRow{p.colorToneSlider, &EditVC::colorToneSliderDrag,
                     &EditVC::colorToneSliderDoubleTap},
           SliderRow{p.hueSlider, &EditVC::hslHueDrag, &EditVC::hslHueDoubleTap},
           SliderRow{p.saturationSlider, &EditVC::hslSaturationDrag,
                     &EditVC::hslSaturationDoubleTap},
           SliderRow{p.lightnessSlider, &EditVC::hslLightnessDrag, &EditVC::hslLightnessDoubleTap},
       }) {
    on(row.slider, changed, row.drag);
    doubleTap(row.slider, row.reset);
  }
  // Only the reset is connected here. intensityDrag takes the value as a parameter and so does not
  // fit the parameterless handlers that on accepts.
  doubleTap(intensitySlider, &EditVC::intensityDoubleTap);
  on(p.grainAmountControl, changed, &EditVC::grainSizeChanged);
  on(p.grainColorControl, changed, &EditVC::grainColorChanged);
  on(p.textureControl, changed, &EditVC::textureChanged);
  on(p.colorToneControl, changed, &EditVC::colorToneChanged);
  on(textureRotaionBtn, up, &EditVC::rotateTexture);
  on(p.textureCropBtn, up, &EditVC::cropFromTextures);
  on(p.basicDetailsBtn, up, &EditVC::basicToolDetails);
  on(filterFavoBtn, up, &EditVC::favoriteTap);
  on(p.maskBtn, up, &EditVC::twoSliderMaskBtnTap);
  on(p.motionModeBtn, up, &EditVC::motionModeTapped);
  on(p.maskBrushBtn, up, &EditVC::maskBrushBtn);
  on(p.maskBrushSizeBtn, up, &EditVC::maskBrushSizeBtn);
  on(p.maskInvertBtn, up, &EditVC::maskInvertBtn);
  on(p.maskDoneBtn, up, &EditVC::maskDone);
  on(p.maskDeleteBtn, up, &EditVC::maskDelete);

  // Close and done by panel, as the panels name their buttons.
  struct Exit {
    const char* prefix;
    void (EditVC::*close)();
    void (EditVC::*done)();
  };
  static const Exit kExits[] = {
      {"basicTool", &EditVC::basicToolClose, &EditVC::basicToolDone},
      {"twoSlider", &EditVC::twoToolClose, &EditVC::twoToolDone},
      {"grain", &EditVC::grainCloseTap, &EditVC::grainDoneTap},
      {"colorTone", &EditVC::colorToneCloseTap, &EditVC::colorToneDoneTap},
      {"hsl", &EditVC::closeHSLTap, &EditVC::doneHSLTap},
      {"texture", &EditVC::textureCloseTap, &EditVC::textureDoneTap},
  };
  auto wire = [&](const std::vector<std::weak_ptr<ZButtonLink>>& buttons, const char* suffix,
                  bool close) {
    for (const auto& weakButton : buttons) {
      auto b = weakButton.lock();
      if (!b) continue;
      // Buttons are told apart by accessibility identifier, which must equal prefix plus suffix
      // exactly: "grain" and "CloseButton" match "grainCloseButton". Changing an identifier
      // without its prefix here leaves the button without an action.
      for (const auto& exit : kExits)
        if (b->accessibilityIdentifier() == std::string(exit.prefix) + suffix) {
          on(weakButton, up, close ? exit.close : exit.done);
          // Escape is given to close buttons alone, so it cancels a panel and never confirms it.
          if (close) escapeRuns(weakButton, exit.close);
        }
    }
  };
  wire(p.closeButtons, "CloseButton", true);
  wire(p.doneButtons, "DoneButton", false);
  installCompareGesture();
  installMagnifierGesture();
  installSegues();
}

}  // namespace mirvok
