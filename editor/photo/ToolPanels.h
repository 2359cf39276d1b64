#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/View.h"
#include "ui/LSegmentedControl.h"
#include "ui/LSlider.h"
#include "ui/MirvokButton.h"
#include "ui/ZLLabel.h"

namespace mirvok::editor {

// The panel area's height constant: collapsed, a panel with a row of controls, the HSL panel.
constexpr double kCollapsedPanelConstant = 60, kPanelConstant = 100, kHSLPanelConstant = 190;

// The editor's tool panels over the bottom of the screen, one shown at a time. The tool strip
// fills them from the edit; the panels' buttons close them.
struct ToolPanelOutlets {
  // One slider.
  std::weak_ptr<ui::View> basicToolView;
  std::weak_ptr<LSlider> basicToolSlider;
  std::weak_ptr<ZLabelHeader2> basicToolLabel;
  std::weak_ptr<ZLabelSubHeader> basicSliderLabel, basicSliderValueLabel;
  std::weak_ptr<ui::ImageView> basicSliderImageIndicator;
  std::weak_ptr<ZButtonLink> basicDetailsBtn;
  // Two sliders, with the mask and motion-mode buttons.
  std::weak_ptr<ui::View> twoSliderToolView;
  std::weak_ptr<LSlider> twoSlider1, twoSlider2;
  std::weak_ptr<ZLabelHeader2> twoSliderToolLabel;
  std::weak_ptr<ZLabelSubHeader> twoSlider1Label, twoSlider1ValueLabel, twoSlider2Label,
      twoSlider2ValueLabel;
  std::weak_ptr<ui::ImageView> directionImageView;
  std::weak_ptr<ZButtonLink> maskBtn, motionModeBtn;
  // The toolbar shown while the mask is painted.
  std::weak_ptr<ui::View> maskToolbarView;
  std::weak_ptr<ui::Button> maskBrushBtn, maskBrushSizeBtn, maskInvertBtn;
  std::weak_ptr<ZButtonLink> maskDoneBtn, maskDeleteBtn;
  // Grain.
  std::weak_ptr<ui::View> grainView;
  std::weak_ptr<LSlider> grainSlider;
  std::weak_ptr<ZLabelHeader2> grainToolLabel;
  std::weak_ptr<ZLabelSubHeader> grainSliderLabel, grainSliderValueLabel;
  std::weak_ptr<LSegmentedControl> grainAmountControl;
  std::weak_ptr<GrainColorSegmentedControl> grainColorControl;
  // Colour tone and chromatic aberration.
  std::weak_ptr<ui::View> colorToneView;
  std::weak_ptr<LSlider> colorToneSlider;
  std::weak_ptr<ZLabelHeader2> colorToneLabel;
  std::weak_ptr<ZLabelSubHeader> colorToneSliderLabel, colorToneSliderValueLabel;
  std::weak_ptr<ColorToneSegmentedControl> colorToneControl;
  // HSL: three sliders and the eight band buttons, red first.
  std::weak_ptr<ui::View> hslView;
  std::weak_ptr<LSlider> hueSlider, saturationSlider, lightnessSlider;
  std::weak_ptr<ZLabelSubHeader> hueValueLabel, saturationValueLabel, lightnessValueLabel;
  std::vector<std::weak_ptr<ui::Button>> hslBandButtons;
  // The texture panel's controls beside the editor's own texture outlets.
  std::weak_ptr<ZLabelSubHeader> textureSliderLabel, textureSliderValueLabel;
  std::weak_ptr<ZLabelHeader2> textureToolLabel;
  std::weak_ptr<LSegmentedControl> textureControl;
  std::weak_ptr<ZButtonLink> textureCropBtn;
  double textureControlWidth = 0;
  // Close and done of every panel.
  std::vector<std::weak_ptr<ZButtonLink>> closeButtons, doneButtons;

  // The slider panels, in the order the strip hides them.
  std::vector<std::shared_ptr<ui::View>> sliderPanels() const;
};

// What each panel showed when it opened; cancel puts it back.
struct ToolStartValues {
  float basicToolStartValue = 0;
  float twoToolStartValue_1 = 0, twoToolStartValue_2 = 0;
  int64_t motionModeStartValue = 0;
  std::vector<cg::Point> motionPathStartValue;
  std::shared_ptr<const ui::Image> maskStartValue, visableMaskStartValue;
  float grainAmountStartValue = 0;
  int64_t grainSizeStartValue = 0, grainColorStartValue = 0;
  float colorToneAmountStartValue = 0;
  int64_t colorToneIDStartValue = 0;
  float chromaticAmountStartValue = 0;
  int64_t chromaticIDStartValue = 0;
  std::vector<float> hslStartValues = std::vector<float>(24, 0.0f);  // in hslFields() order
  float textureAmountStartValue = 0;
  int64_t textureIDStartValue = 0, textureRotationStartValue = 0;
};

// Builds the panels (hidden) as subviews of `root` and of the editor's texture panel.
void buildToolPanels(ui::View& root, ui::View& texturePanel, ToolPanelOutlets& out);
// Places the panels over `panel` (a rect of root) and their controls inside.
void layoutToolPanels(const ToolPanelOutlets& panels, const cg::Rect& panel, double rootWidth);

}  // namespace mirvok::editor
