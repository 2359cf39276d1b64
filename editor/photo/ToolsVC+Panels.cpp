// Filling a tool's panel from the edit when the tool opens.

#include <algorithm>

#include "editor/photo/DrawingView.h"
#include "editor/photo/EditVC.h"
#include "editor/photo/ToolPanelSetup.h"
#include "editor/photo/ToolsVC.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/uikit/Transaction.h"
#include "render/photo/TextCharacters.h"
#include "ui/ImageRedraw.h"

namespace mirvok {
namespace {

// Opacity given to a slider while it is disabled; an enabled one returns to 1.0.
constexpr float kDisabledAlpha = 0.3f;

// Gives the three gradient stops of a slider track. A colour name that can't be resolved becomes
// white, so the result is always three usable colours. The `text` case leaves the switch and gets
// the same colour three times, which makes a plain track.
GradientColors trackColours(editor::TrackColours track) {
  auto named = [](const char* name) {
    return ui::Color::named(name).value_or(ui::Color::whiteColor());
  };
  switch (track) {
    case editor::TrackColours::skin:
      return {named("systemRed"), named("systemOrange"), named("systemYellow")};
    case editor::TrackColours::temperature:
      return {named("systemBlue"), named("darkGray"), named("systemOrange")};
    case editor::TrackColours::tint:
      return {named("systemGreen"), named("darkGray"), named("ColorAccent")};
    case editor::TrackColours::text:
      break;
  }
  const ui::Color text = named("ColorText");
  return {text, text, text};
}

// One slider serves many tools, so the bounds go in before the value: the value is then set
// against the new tool's range and not the one left by the previous tool.
void setRange(LSlider& slider, float minimum, float maximum, float value) {
  slider.setMinimumValue(minimum);
  slider.setMaximumValue(maximum);
  slider.setValue(value, false);
}

// The title label is shared by the tools of a panel, so the underline has to be removed
// explicitly, or it would stay from the tool opened before. A tool without a long name gets an
// empty title.
void setTitle(ZLabelHeader2& label, const LTool& tool, bool underlined) {
  label.setText(tool.longName.value_or(""));
  if (underlined)
    label.underline();
  else
    label.removeUnderline();
}

// `setup.field` is a pointer to a member of LAdjustments, so the same code reads whichever setting
// the tool edits. If the slider no longer exists, nothing happens.
void setSlider(const std::weak_ptr<LSlider>& weak, const editor::SliderSetup& setup,
               const LAdjustments& edit, editor::TrackColours track) {
  if (auto slider = weak.lock()) {
    setRange(*slider, setup.minimum, setup.maximum, edit.*setup.field);
    slider->setGradientColors(trackColours(track));
  }
}

void setText(const std::weak_ptr<ZLabelSubHeader>& weak, const std::string& text) {
  if (auto label = weak.lock()) label->setText(text);
}

void enable(LSlider& slider, bool enabled) {
  slider.setEnabled(enabled);
  slider.setAlpha(enabled ? 1.0 : kDisabledAlpha);
}

}  // namespace

// Fills the panel that belongs to the tool's id and records in `startValues` what cancel needs. It
// doesn't show the panel; selectTool() does that afterwards through openToolPanel(). `edit` refers
// to the live adjustments, and the colour tone, chromatic and texture branches may write to it, so
// opening a panel can change the edit. Without an editor or a loaded photo it returns at once.
void ToolsVC::configureToolPanel(const LTool& tool) {
  auto editorRef = rootVC.lock();
  if (!editorRef || !editorRef->kivEditor) return;
  EditVC& editor = *editorRef;
  LAdjustments& edit = *editor.kivEditor->adjustments;
  auto& p = editor.toolPanels;
  auto& start = editor.startValues;
  const std::string id = tool.id.value_or("");

  // The panel must appear already filled, so view animations and the transaction's implicit
  // actions are both switched off. begin() and commit() have to stay paired: don't return early
  // from inside this lambda.
  ui::View::performWithoutAnimation([&] {
    ui::Transaction::begin();
    ui::Transaction::setDisableActions(true);

    // The table lookups come first and return null for ids they don't know; the remaining ids are
    // compared by name. A new tool with one or two plain sliders therefore needs a table entry,
    // not a branch here.
    if (const auto* one = editor::oneSliderTool(id)) {
      fnd::print("Open tool: " + id);
      const auto& s = one->slider;
      setSlider(p.basicToolSlider, s, edit, one->track);
      start.basicToolStartValue = edit.*s.field;
      setText(p.basicSliderLabel, uppercased(s.label));
      setText(p.basicSliderValueLabel, s.valueText(edit.*s.field));
      if (auto title = p.basicToolLabel.lock()) setTitle(*title, tool, one->underlined);
    } else if (const auto* two = editor::twoSliderTool(id)) {
      fnd::print("Open tool: " + id);
      setSlider(p.twoSlider1, two->first, edit, two->firstTrack);
      setSlider(p.twoSlider2, two->second, edit, two->secondTrack);
      start.twoToolStartValue_1 = edit.*two->first.field;
      start.twoToolStartValue_2 = edit.*two->second.field;
      setText(p.twoSlider1Label, uppercased(two->first.label));
      setText(p.twoSlider1ValueLabel, two->first.valueText(edit.*two->first.field));
      setText(p.twoSlider2Label, uppercased(two->second.label));
      setText(p.twoSlider2ValueLabel, two->second.valueText(edit.*two->second.field));
      if (auto title = p.twoSliderToolLabel.lock()) setTitle(*title, tool, two->underlined);
      // The arrow is rotated from the named picture each time, not from the image already shown,
      // so angles don't add up when the tool is opened again.
      if (id == "Motion")
        if (auto arrow = p.directionImageView.lock())
          if (auto picture = ui::Image::named("icon-miniarrow"))
            arrow->setImage(rotated(*picture, -edit.motionAngle));
      if (auto mask = p.maskBtn.lock()) mask->setHidden(!two->showsMask);
      // Motion shares this panel with the other two-slider tools. Its branch also records the
      // mode, path and mask for cancel, while the others must hide the mode controls that Motion
      // may have left visible.
      if (id == "Motion") {
        start.motionModeStartValue = edit.motionMode;
        start.motionPathStartValue = edit.motionPath;
        editor.configureMotionModes();
        // Both mask images as one pair, absent ones included, so cancel restores exactly
        // what the panel opened with.
        start.maskStartValue = edit.drawingView ? edit.drawingView->maskImage() : nullptr;
        start.visableMaskStartValue =
            edit.drawingView ? edit.drawingView->visibleMaskImage() : nullptr;
        // With a drawing view present, the overlay found by tag in the preview is redrawn and the
        // mask button's title is brought up to date.
        if (edit.drawingView) {
          if (auto image = editor.previewImageView.lock())
            if (auto overlay = image->viewWithTag(DrawingView::kTag))
              overlay->setNeedsDisplay();
          editor.updateMaskButtonTitle();
        }
      } else {
        editor.hideMotionModes();
      }
    } else if (id == "Grain") {
      fnd::print("Open tool: " + id);
      // Grain amount is stored as 0 to 1 and shown as a percentage: 0.5 gives "50%". If the
      // conversion yields no number, the label shows 0%. Size and colour are used directly as
      // segment indices, so the order of the segments must match the stored values.
      if (auto slider = p.grainSlider.lock()) setRange(*slider, 0, 1, edit.grainAmount);
      start.grainAmountStartValue = edit.grainAmount;
      start.grainSizeStartValue = edit.grainSize;
      start.grainColorStartValue = edit.grainColor;
      if (auto c = p.grainAmountControl.lock()) c->setSelectedSegmentIndex(edit.grainSize);
      if (auto c = p.grainColorControl.lock()) c->setSelectedSegmentIndex(edit.grainColor);
      setText(p.grainSliderLabel, uppercased("visibility"));
      setText(p.grainSliderValueLabel,
              std::to_string(editor::truncated(edit.grainAmount * 100.0f).value_or(0)) + "%");
      if (auto title = p.grainToolLabel.lock()) setTitle(*title, tool, true);
    } else if (id == "colortone") {
      fnd::print("Open tool: " + id);
      // Colour tone and chromatic aberration use the same slider, labels and control. Each branch
      // therefore sets the range, enabled state, segments and texts in full, as the other tool may
      // have left its own there.
      auto control = p.colorToneControl.lock();
      auto slider = p.colorToneSlider.lock();
      if (control) control->refreshLayout();
      if (slider) {
        slider->setMinimumValue(0);
        slider->setMaximumValue(1);
        enable(*slider, true);
      }
      // Taken before the intensity may be overwritten below, so cancel gets the stored amount
      // back.
      start.colorToneAmountStartValue = edit.colorToneIntensity;
      start.colorToneIDStartValue = edit.colorToneID;
      // ID 0 is the first segment. Its intensity is set to 1 and the slider is locked, so an edit
      // with ID 0 and intensity 0.4 opens showing 100% on a dimmed slider.
      if (edit.colorToneID == 0) {
        edit.colorToneIntensity = 1.0f;
        if (slider) enable(*slider, false);
      }
      // Has to follow the block above, which may have changed the intensity.
      if (slider) slider->setValue(edit.colorToneIntensity, false);
      if (control) control->setSelectedSegmentIndex(edit.colorToneID);
      setText(p.colorToneSliderLabel, uppercased("visibility"));
      setText(p.colorToneSliderValueLabel,
              std::to_string(editor::truncated(edit.colorToneIntensity * 100.0f).value_or(0)) +
                  "%");
      if (auto title = p.colorToneLabel.lock()) setTitle(*title, tool, true);
    } else if (id == "cromatic") {
      fnd::print("Open tool: " + id);
      // An amount of 0 resets the variant to the first one. This runs before the start values are
      // taken, so the recorded ID is then 1.
      if (edit.cromatic == 0) edit.chromaticID = 1;
      if (auto control = p.colorToneControl.lock()) {
        control->configureSegments();
        // Chromatic IDs count from 1 and segments from 0: ID 3 selects segment 2. The clamp keeps
        // other values inside the three segments, so ID 0 gives -1 and then 0.
        control->setSelectedSegmentIndex(std::clamp<int64_t>(edit.chromaticID - 1, 0, 2));
      }
      if (auto slider = p.colorToneSlider.lock()) {
        slider->setMinimumValue(0);
        slider->setMaximumValue(100);
        enable(*slider, true);
        slider->setValue(edit.cromatic, false);
      }
      start.chromaticAmountStartValue = edit.cromatic;
      start.chromaticIDStartValue = edit.chromaticID;
      setText(p.colorToneSliderLabel, uppercased("Amount"));
      setText(p.colorToneSliderValueLabel,
              editor::signedText(editor::truncated(edit.cromatic).value_or(0)));
      if (auto title = p.colorToneLabel.lock()) setTitle(*title, tool, true);
    } else if (id == "hsl") {
      fnd::print("Open tool: " + id);
      const auto& fields = editor::hslFields();
      // `hslStartValues` starts with 24 elements and is written by index, so hslFields() must not
      // return more than that, and its order is the order cancel has to use.
      for (size_t i = 0; i < fields.size(); ++i) start.hslStartValues[i] = edit.*fields[i];
      // The sliders start at the middle of their ranges: 0 in -7 to 7, 100 in 0 to 200 and 100 in
      // 70 to 130. The red band, index 0, is selected only after the ranges are in place.
      if (auto s = p.hueSlider.lock()) setRange(*s, -7, 7, 0);
      if (auto s = p.saturationSlider.lock()) setRange(*s, 0, 200, 100);
      if (auto s = p.lightnessSlider.lock()) setRange(*s, 70, 130, 100);
      editor.selectedHSLColor = "red";
      editor.selectHSLColor(0);
    } else if (editor::textureKind(id)) {
      fnd::print("Open tool: " + id);
      configureTexturePanel(editor, tool);
    } else {
      fnd::print("Nooting to open");
    }

    ui::Transaction::commit();
  });
}

// Called only for ids that textureKind() knows and with a photo loaded: both pointers are
// dereferenced here without a check, and configureToolPanel() has tested them. `kind` supplies the
// member pointers for amount, variant and rotation, so one body serves every texture tool.
void ToolsVC::configureTexturePanel(EditVC& editor, const LTool& tool) {
  const editor::TextureKind& kind = *editor::textureKind(tool.id.value_or(""));
  LAdjustments& edit = *editor.kivEditor->adjustments;
  auto& p = editor.toolPanels;
  auto& start = editor.startValues;
  auto slider = editor.textureSlider.lock();
  if (slider) {
    slider->setMinimumValue(0);
    slider->setMaximumValue(1);
    enable(*slider, true);
  }
  // Recorded before the amount may be forced to 1 below, so that cancel restores the edit's own
  // value.
  start.textureAmountStartValue = edit.*kind.amount;
  start.textureIDStartValue = edit.*kind.variant;
  start.textureRotationStartValue = edit.*kind.rotation;
  // For kinds that aren't an edge, variant 0 fixes the amount at 1 and locks the slider. An edge
  // keeps its amount and a working slider even at variant 0.
  if (!kind.isEdge() && edit.*kind.variant == 0) {
    edit.*kind.amount = 1.0f;
    if (slider) enable(*slider, false);
  }
  if (slider) slider->setValue(edit.*kind.amount, false);

  // The active textures, the segments and the menu names are all built from this one list, so an
  // index means the same texture in each of them. Keep them in step, and fill them before the
  // strip reloads.
  const auto& list = kind.list();
  editor.setActiveTextures(list);
  if (auto control = p.textureControl.lock()) {
    control->removeAllSegments();
    for (size_t i = 0; i < list.size(); ++i) control->insertSegment(list[i].name, int64_t(i));
  }
  if (auto root = editor.view()) p.textureControlWidth =
      editor::textureControlWidth(root->frame().width(), list.size());
  // Position of the stored variant in the list, used for the segment here and for the scroll
  // below.
  const int64_t selected = Texture::index(edit.*kind.variant, list);
  if (auto control = p.textureControl.lock()) control->setSelectedSegmentIndex(selected);
  editor.texturesMenu.clear();
  for (const auto& t : list) editor.texturesMenu.push_back(t.name);
  if (auto strip = editor.textureCollectionView.lock()) strip->reloadData();

  std::weak_ptr<ui::CollectionView> weakStrip = editor.textureCollectionView;
  // The scroll waits for a later turn of the main queue and lays the strip out first, so that the
  // reloaded items have positions. The weak pointer lets the strip go if the editor closes
  // meanwhile, and the count is checked because the strip may hold fewer items by then.
  fnd::DispatchQueue::main()->async([weakStrip, selected] {
    auto strip = weakStrip.lock();
    if (!strip) return;
    strip->layoutIfNeeded();
    if (selected < strip->numberOfItems(0))
      strip->scrollToItem({0, selected}, ui::CollectionView::ScrollPosition::centeredHorizontally,
                          false);
  });

  if (auto button = editor.textureRotaionBtn.lock())
    button->setTitle(editor::textureVariantTitle(edit.*kind.rotation));
  // The crop button is for edges only, whose slider is labelled as an inset instead of visibility.
  if (auto crop = p.textureCropBtn.lock()) crop->setHidden(!kind.isEdge());
  setText(p.textureSliderLabel, uppercased(kind.isEdge() ? "Inset" : "visibility"));
  setText(p.textureSliderValueLabel, editor::textureAmountText(kind, edit.*kind.amount));
  if (auto title = p.textureToolLabel.lock()) title->setText(tool.longName.value_or(""));
}

}  // namespace mirvok
