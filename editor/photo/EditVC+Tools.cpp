// The tool strip inside the editor and the opening of its panels.

#include <optional>
#include <string>

#include "editor/photo/EditVC.h"
#include "editor/photo/ToolPanelSetup.h"
#include "editor/photo/ToolsVC.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"

namespace mirvok {

namespace {

// The panel each tool id opens, exact bytes.
enum class Panel { basic, twoSlider, grain, colorTone, hsl, texture, crop };
// A row says which panel an id opens, where the panel area moves and whether a new preview is
// requested on opening. An empty constant makes openToolPanel leave the panel constraint as it is.
struct Opening {
  const char* id;
  Panel panel;
  std::optional<double> constant;  // the panel area animates to it
  bool render = false;
};
constexpr double kRow = editor::kPanelConstant;
// Ids are compared byte for byte, so the mixed spellings and cases must match what selectedTool
// holds: "Vibrance" would not find "vibrance" and would open nothing.
const Opening kOpenings[] = {
    {"Brightness", Panel::basic},      {"Contrast", Panel::basic},
    {"Highlights", Panel::basic},      {"Shadows", Panel::basic},
    {"Saturation", Panel::basic},      {"vibrance", Panel::basic},
    {"Sharpen", Panel::basic},         {"filmBlur", Panel::basic},
    {"vignette", Panel::basic},        {"OOF", Panel::basic},
    {"Shoulder", Panel::basic},        {"Lo-res", Panel::basic},
    {"Straighten", Panel::basic},      {"Skin tone", Panel::basic},
    {"Temperature", Panel::twoSlider, kRow}, {"Smear", Panel::twoSlider, kRow},
    {"Halation", Panel::twoSlider, kRow},    {"Motion", Panel::twoSlider, kRow},
    {"Grain", Panel::grain, kRow},           {"cromatic", Panel::colorTone, kRow},
    {"colortone", Panel::colorTone, kRow, true},
    {"hsl", Panel::hsl, editor::kHSLPanelConstant},
    {"Paper", Panel::texture, kRow, true},   {"Light", Panel::texture, kRow, true},
    {"Digital", Panel::texture, kRow, true}, {"Dust", Panel::texture, kRow, true},
    {"Edge", Panel::texture, kRow, true},    {"Adjust", Panel::crop},
};

// Returns a pointer into the static table, so it stays valid for the whole run, or null for an id
// that has no row.
const Opening* opening(const std::string& id) {
  for (const auto& row : kOpenings)
    if (id == row.id) return &row;
  return nullptr;
}

}  // namespace

void EditVC::installToolStrip() {
  auto container = toolsView.lock();
  if (!container) return;
  auto strip = ToolsVC::make();
  strip->rootVC = self();
  toolsVC = strip;
  // Containment goes in UIKit's order: add the child, attach its view, then call didMoveToParent.
  addChild(strip);
  strip->view()->setFrame(container->bounds());
  strip->view()->setAutoresizingMask(ui::autoresizing::flexibleWidth |
                                     ui::autoresizing::flexibleHeight);
  container->addSubview(strip->view());
  strip->didMoveToParent(this);

  // The buttons sit in the editor's own view tree, so a strong capture in their actions would let
  // the editor keep itself alive.
  std::weak_ptr<EditVC> weak = self();
  for (const auto& weakButton : toolPanels.hslBandButtons)
    if (auto b = weakButton.lock())
      b->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control& c) {
        if (auto s = weak.lock()) s->selectHSLColor(c.tag());
      });
  installPanelActions();
}

void EditVC::openToolPanel() {
  auto& p = toolPanels;
  auto setTopBar = [&](bool usable) {
    if (auto v = closeButton.lock()) v->setHidden(!usable);
    if (auto v = doneButton.lock()) v->setHidden(!usable);
    if (auto v = stackButton.lock()) v->setEnabled(usable);
  };
  // The top bar is hidden first whichever tool opens; the crop branch alone brings it back.
  setTopBar(false);
  if (auto v = p.directionImageView.lock()) v->setHidden(true);
  if (auto v = p.basicSliderImageIndicator.lock()) v->setHidden(true);

  auto show = [](const auto& weak) {
    if (auto v = weak.lock()) v->setHidden(false);
  };
  const Opening* row = opening(selectedTool);
  // An id without a row is sent to the crop branch, where the null row picks the message over the
  // cropper. The null checks after the switch then skip the animation and the render.
  switch (row ? row->panel : Panel::crop) {
    case Panel::basic:
      show(p.basicToolView);
      if (selectedTool == "Skin tone") show(p.basicSliderImageIndicator);
      break;
    case Panel::twoSlider: {
      show(p.twoSliderToolView);
      // Motion swaps the first value label for the direction image. The label is set on each
      // opening because Temperature, Smear and Halation share this view and need it back.
      const bool motion = selectedTool == "Motion";
      if (auto v = p.directionImageView.lock()) v->setHidden(!motion);
      if (auto v = p.twoSlider1ValueLabel.lock()) v->setHidden(motion);
      break;
    }
    case Panel::grain:
      show(p.grainView);
      break;
    case Panel::colorTone:
      show(p.colorToneView);
      break;
    case Panel::hsl:
      show(p.hslView);
      break;
    case Panel::texture:
      show(textureView);
      break;
    case Panel::crop:
      setTopBar(true);
      if (row)
        presentCropper();
      else
        fnd::print("Nothing to open");
      break;
  }
  if (row && row->constant) animatePanelConstraint(row->constant);
  if (row && row->render) renderPreview(std::nullopt, false);
  layoutOverlays();
}

// Loads one band's stored values into the sliders and labels. The edit itself is only read here.
void EditVC::selectHSLColor(int64_t band) {
  if (!kivEditor) return;
  // An unknown band falls back to the first one, which keeps the largest field index at 7 * 3 + 2
  // = 23.
  if (band < 0 || band > 7) band = 0;
  const auto& buttons = toolPanels.hslBandButtons;
  for (size_t i = 0; i < buttons.size(); ++i)
    if (auto b = buttons[i].lock()) {
      b->layer().setBorderWidth(int64_t(i) == band ? 1 : 0);
      b->layer().setBorderColor(ui::Color::black());
    }
  const auto& fields = editor::hslFields();
  const LAdjustments& edit = *kivEditor->adjustments;
  // The fields lie flat, three to a band in the order hue, saturation, lightness: band 2 reads
  // entries 6, 7 and 8.
  const float hue = edit.*fields[size_t(band) * 3];
  const float saturation = edit.*fields[size_t(band) * 3 + 1];
  const float lightness = edit.*fields[size_t(band) * 3 + 2];
  if (auto s = toolPanels.hueSlider.lock()) s->setValue(hue, false);
  if (auto s = toolPanels.saturationSlider.lock()) s->setValue(saturation, false);
  if (auto s = toolPanels.lightnessSlider.lock()) s->setValue(lightness, false);
  selectedHSLColor = editor::hslBandNames()[size_t(band)];
  auto text = [](const std::weak_ptr<ZLabelSubHeader>& weak, float value) {
    if (auto label = weak.lock())
      label->setText(editor::signedText(editor::truncated(value).value_or(0)));
  };
  // The labels show rescaled values: a stored hue of 1.5 reads as 15, and a stored saturation of
  // 130 reads as 30, with 100 as the neutral 0. If truncated gives nothing, the label shows 0.
  text(toolPanels.hueValueLabel, hue * 10.0f);
  text(toolPanels.saturationValueLabel, saturation - 100.0f);
  text(toolPanels.lightnessValueLabel, lightness - 100.0f);
}

}  // namespace mirvok
