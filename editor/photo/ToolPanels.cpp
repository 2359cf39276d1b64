#include "editor/photo/ToolPanels.h"

#include "editor/photo/EditorViews.h"
#include "platform/uikit/Color.h"

namespace mirvok::editor {
namespace {

constexpr double kMargin = 16;
constexpr double kTitleHeight = 28;
constexpr double kRowHeight = 30;
constexpr double kLabelWidth = 90;
constexpr double kValueWidth = 60;
constexpr double kButtonWidth = 64, kButtonHeight = 30;
constexpr double kBandButtonSize = 24;

std::shared_ptr<ui::View> makePanel(ui::View& root, const std::string& id) {
  auto panel = place(root, ui::View::make(), id);
  panel->setBackgroundColor(ui::Color::named("ColorBackground").value_or(ui::Color::black()));
  panel->setHidden(true);
  return panel;
}

std::shared_ptr<ZLabelSubHeader> label(ui::View& parent, const std::string& id) {
  return place(parent, ZLLabel::make<ZLabelSubHeader>(), id);
}

// The panel's close and done buttons, at its bottom corners.
void addExitButtons(ui::View& panel, const std::string& prefix, ToolPanelOutlets& out) {
  auto close = place(panel, MirvokButton::make<ZButtonLink>(), prefix + "CloseButton");
  close->setTitle(std::string("Cancel"));
  out.closeButtons.push_back(close);
  auto done = place(panel, MirvokButton::make<ZButtonLink>(), prefix + "DoneButton");
  done->setTitle(std::string("Done"));
  out.doneButtons.push_back(done);
}

void placeExitButtons(ui::View& panel) {
  const cg::Rect b = panel.bounds();
  for (const auto& child : panel.subviews()) {
    const std::string& id = child->accessibilityIdentifier();
    const double y = b.height() - kButtonHeight - 8;
    if (id.ends_with("CloseButton"))
      child->setFrame(cg::Rect(b.width() - kMargin - 2 * kButtonWidth - 8, y, kButtonWidth,
                               kButtonHeight));
    else if (id.ends_with("DoneButton"))
      child->setFrame(cg::Rect(b.width() - kMargin - kButtonWidth, y, kButtonWidth, kButtonHeight));
  }
}

// A row: label at the left, value text at the right, slider between.
void placeRow(double y, double width, const std::shared_ptr<ui::View>& name,
              const std::shared_ptr<ui::View>& slider, const std::shared_ptr<ui::View>& value) {
  if (name) name->setFrame(cg::Rect(kMargin, y, kLabelWidth, kRowHeight));
  if (slider)
    slider->setFrame(cg::Rect(kMargin + kLabelWidth, y,
                              width - 2 * kMargin - kLabelWidth - kValueWidth, kRowHeight));
  if (value) value->setFrame(cg::Rect(width - kMargin - kValueWidth, y, kValueWidth, kRowHeight));
}

}  // namespace

std::vector<std::shared_ptr<ui::View>> ToolPanelOutlets::sliderPanels() const {
  std::vector<std::shared_ptr<ui::View>> views;
  for (const auto& weak : {basicToolView, twoSliderToolView, grainView})
    if (auto v = weak.lock()) views.push_back(v);
  return views;
}

void buildToolPanels(ui::View& root, ui::View& texturePanel, ToolPanelOutlets& out) {
  auto basic = makePanel(root, "basicToolView");
  out.basicToolView = basic;
  out.basicToolLabel = place(*basic, ZLLabel::make<ZLabelHeader2>(), "basicToolLabel");
  out.basicSliderLabel = label(*basic, "basicSliderLabel");
  out.basicToolSlider = place(*basic, LSlider::make(), "basicToolSlider");
  out.basicSliderValueLabel = label(*basic, "basicSliderValueLabel");
  auto indicator = place(*basic, ui::ImageView::make(), "basicSliderImageIndicator");
  indicator->setHidden(true);
  out.basicSliderImageIndicator = indicator;
  addExitButtons(*basic, "basicTool", out);

  auto two = makePanel(root, "twoSliderToolView");
  out.twoSliderToolView = two;
  out.twoSliderToolLabel = place(*two, ZLLabel::make<ZLabelHeader2>(), "twoSliderToolLabel");
  out.twoSlider1Label = label(*two, "twoSlider1Label");
  out.twoSlider1 = place(*two, LSlider::make(), "twoSlider1");
  out.twoSlider1ValueLabel = label(*two, "twoSlider1ValueLabel");
  auto direction = place(*two, ui::ImageView::make(), "directionImageView");
  direction->setHidden(true);
  out.directionImageView = direction;
  out.twoSlider2Label = label(*two, "twoSlider2Label");
  out.twoSlider2 = place(*two, LSlider::make(), "twoSlider2");
  out.twoSlider2ValueLabel = label(*two, "twoSlider2ValueLabel");
  auto mask = place(*two, MirvokButton::make<ZButtonLink>(), "maskButton");
  mask->setHidden(true);
  out.maskBtn = mask;
  auto mode = place(*two, MirvokButton::make<ZButtonLink>(), "motionModeButton");
  mode->setHidden(true);
  out.motionModeBtn = mode;
  addExitButtons(*two, "twoSlider", out);
  auto maskBar = makePanel(root, "maskToolbarView");
  out.maskToolbarView = maskBar;

  auto grain = makePanel(root, "grainView");
  out.grainView = grain;
  out.grainToolLabel = place(*grain, ZLLabel::make<ZLabelHeader2>(), "grainToolLabel");
  out.grainSliderLabel = label(*grain, "grainSliderLabel");
  out.grainSlider = place(*grain, LSlider::make(), "grainSlider");
  out.grainSliderValueLabel = label(*grain, "grainSliderValueLabel");
  out.grainAmountControl =
      place(*grain, LSegmentedControl::make({"FINE", "MEDIUM", "COARSE"}), "grainAmountControl");
  out.grainColorControl = place(*grain, GrainColorSegmentedControl::make(), "grainColorControl");
  addExitButtons(*grain, "grain", out);

  auto tone = makePanel(root, "colorToneView");
  out.colorToneView = tone;
  out.colorToneLabel = place(*tone, ZLLabel::make<ZLabelHeader2>(), "colorToneLabel");
  out.colorToneSliderLabel = label(*tone, "colorToneSliderLabel");
  out.colorToneSlider = place(*tone, LSlider::make(), "colorToneSlider");
  out.colorToneSliderValueLabel = label(*tone, "colorToneSliderValueLabel");
  out.colorToneControl = place(*tone, ColorToneSegmentedControl::make(), "colorToneControl");
  addExitButtons(*tone, "colorTone", out);

  auto hsl = makePanel(root, "hslView");
  out.hslView = hsl;
  const auto bandColours = {"systemRed", "systemOrange", "systemYellow", "systemGreen",
                            "systemTeal", "systemBlue", "systemPurple", "systemPink"};
  int band = 0;
  for (const char* colour : bandColours) {
    auto button = place(*hsl, ui::Button::make(ui::Button::Type::custom),
                        "hslBandButton" + std::to_string(band));
    button->setTag(band++);
    button->setBackgroundColor(ui::Color::named(colour).value_or(ui::Color::whiteColor()));
    button->layer().setCornerRadius(kBandButtonSize / 2);
    out.hslBandButtons.push_back(button);
  }
  for (auto [slider, value, id] :
       {std::tuple{&out.hueSlider, &out.hueValueLabel, "hue"},
        std::tuple{&out.saturationSlider, &out.saturationValueLabel, "saturation"},
        std::tuple{&out.lightnessSlider, &out.lightnessValueLabel, "lightness"}}) {
    *slider = place(*hsl, LSlider::make(), std::string(id) + "Slider");
    *value = label(*hsl, std::string(id) + "ValueLabel");
  }
  addExitButtons(*hsl, "hsl", out);

  out.textureToolLabel = place(texturePanel, ZLLabel::make<ZLabelHeader2>(), "textureToolLabel");
  out.textureSliderLabel = label(texturePanel, "textureSliderLabel");
  out.textureSliderValueLabel = label(texturePanel, "textureSliderValueLabel");
  out.textureControl = place(texturePanel, LSegmentedControl::make({"NONE"}), "textureControl");
  auto crop = place(texturePanel, MirvokButton::make<ZButtonLink>(), "textureCropButton");
  crop->setTitle(std::string("CROP"));
  crop->setHidden(true);
  out.textureCropBtn = crop;
  addExitButtons(texturePanel, "texture", out);
}

void layoutToolPanels(const ToolPanelOutlets& p, const cg::Rect& panel, double width) {
  const double titleY = 8, row1 = titleY + kTitleHeight + 4, row2 = row1 + kRowHeight + 4;
  for (const auto& weak : {p.basicToolView, p.twoSliderToolView, p.grainView, p.colorToneView,
                           p.hslView, p.maskToolbarView})
    if (auto v = weak.lock()) {
      v->setFrame(panel);
      placeExitButtons(*v);
    }
  const cg::Rect title(kMargin, titleY, width - 2 * kMargin, kTitleHeight);
  for (const auto& weak : {p.basicToolLabel, p.twoSliderToolLabel, p.grainToolLabel,
                           p.colorToneLabel})
    if (auto v = weak.lock()) v->setFrame(title);
  placeRow(row1, width, p.basicSliderLabel.lock(), p.basicToolSlider.lock(),
           p.basicSliderValueLabel.lock());
  if (auto v = p.basicSliderImageIndicator.lock())
    v->setFrame(cg::Rect(kMargin + kLabelWidth, row2, width - 2 * kMargin - kLabelWidth -
                         kValueWidth, 8));
  placeRow(row1, width, p.twoSlider1Label.lock(), p.twoSlider1.lock(),
           p.twoSlider1ValueLabel.lock());
  if (auto v = p.directionImageView.lock())
    v->setFrame(cg::Rect(width - kMargin - kRowHeight, row1, kRowHeight, kRowHeight));
  placeRow(row2, width, p.twoSlider2Label.lock(), p.twoSlider2.lock(),
           p.twoSlider2ValueLabel.lock());
  if (auto v = p.maskBtn.lock()) v->setFrame(cg::Rect(width - kMargin - 120, titleY, 120, kTitleHeight));
  if (auto v = p.motionModeBtn.lock())
    v->setFrame(cg::Rect(width - kMargin - 250, titleY, 120, kTitleHeight));
  placeRow(row1, width, p.grainSliderLabel.lock(), p.grainSlider.lock(),
           p.grainSliderValueLabel.lock());
  const double half = (width - 3 * kMargin) / 2;
  if (auto v = p.grainAmountControl.lock()) v->setFrame(cg::Rect(kMargin, row2, half, kRowHeight));
  if (auto v = p.grainColorControl.lock())
    v->setFrame(cg::Rect(2 * kMargin + half, row2, half, kRowHeight));
  placeRow(row1, width, p.colorToneSliderLabel.lock(), p.colorToneSlider.lock(),
           p.colorToneSliderValueLabel.lock());
  if (auto v = p.colorToneControl.lock())
    v->setFrame(cg::Rect(kMargin, row2, width - 2 * kMargin, kRowHeight));

  const double bandStep = (width - 2 * kMargin) / 8;
  for (size_t i = 0; i < p.hslBandButtons.size(); ++i)
    if (auto b = p.hslBandButtons[i].lock())
      b->setFrame(cg::Rect(kMargin + bandStep * double(i) + (bandStep - kBandButtonSize) / 2,
                           titleY, kBandButtonSize, kBandButtonSize));
  double y = titleY + kBandButtonSize + 4;
  for (auto [slider, value] : {std::pair{p.hueSlider, p.hueValueLabel},
                               std::pair{p.saturationSlider, p.saturationValueLabel},
                               std::pair{p.lightnessSlider, p.lightnessValueLabel}}) {
    placeRow(y, width, nullptr, slider.lock(), value.lock());
    y += kRowHeight;
  }

  // The texture panel: title and amount above the editor's slider, the variants below it.
  if (auto v = p.textureToolLabel.lock()) v->setFrame(cg::Rect(kMargin, 0, width / 2, 16));
  if (auto v = p.textureSliderLabel.lock()) v->setFrame(cg::Rect(width / 2, 0, width / 4, 16));
  if (auto v = p.textureSliderValueLabel.lock())
    v->setFrame(cg::Rect(width - kMargin - kValueWidth, 0, kValueWidth, 16));
  if (auto v = p.textureControl.lock())
    v->setFrame(cg::Rect(20, 112, p.textureControlWidth, 0));
  if (auto v = p.textureCropBtn.lock())
    v->setFrame(cg::Rect(180, 112, 40, kButtonHeight));
  if (auto texture = p.textureToolLabel.lock())
    if (auto panelView = texture->superview()) placeExitButtons(*panelView);
}

}  // namespace mirvok::editor
