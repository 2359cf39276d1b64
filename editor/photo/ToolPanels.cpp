/*
 * Creates the views of the tool panels and places them. Building goes through a table of slider
 * panels, adds the parts that only some panels have, and records each view in the outlets; layout
 * later walks the same table and computes the frames from the panel rectangle and width. The
 * outlets hold weak pointers, so the view tree has to keep the views alive, and layout skips any
 * that are gone. Build comes first and once, while layout can run again whenever the size changes.
 */
#include "editor/photo/ToolPanels.h"

#include <iterator>

#include "editor/photo/EditorViews.h"
#include "platform/uikit/Color.h"

namespace mirvok::editor {
namespace {

// Points, used by the layout code below; a changed row height or margin moves the rows of every
// slider panel together.
constexpr double kMargin = 16;
constexpr double kTitleHeight = 28;
constexpr double kRowHeight = 30;
constexpr double kLabelWidth = 90;
constexpr double kValueWidth = 60;
constexpr double kButtonWidth = 64, kButtonHeight = 30;
constexpr double kBandButtonSize = 24;
constexpr double kModeButtonWidth = 96;

// A panel's ground: opaque, so the tool strip it opens over does not show through.
void setPanelGround(ui::View& panel) {
  // The fallback is opaque as well, so the ground still covers what lies under it when the named
  // colour is not found.
  panel.setBackgroundColor(ui::Color::named("ColorBackground").value_or(ui::Color::black()));
}

// Panels start hidden, so they can all be built ahead of use; nothing in the build or layout code
// shows them.
std::shared_ptr<ui::View> makePanel(ui::View& root, const std::string& id) {
  auto panel = place(root, ui::View::make(), id);
  setPanelGround(*panel);
  panel->setHidden(true);
  return panel;
}

std::shared_ptr<ZLabelSubHeader> label(ui::View& parent, const std::string& id) {
  return place(parent, ZLLabel::make<ZLabelSubHeader>(), id);
}

// The panel's close and done buttons, at its bottom corners.
void addExitButtons(ui::View& panel, const std::string& prefix, ToolPanelOutlets& out) {
  // placeExitButtons finds these buttons by the endings "CloseButton" and "DoneButton", so the
  // endings have to change in both places.
  auto close = place(panel, MirvokButton::make<ZButtonLink>(), prefix + "CloseButton");
  close->setTitle(std::string("Cancel"));
  // Appended, not assigned: the list ends up with one button per panel, in table order and with
  // the texture panel's last.
  out.closeButtons.push_back(close);
  auto done = place(panel, MirvokButton::make<ZButtonLink>(), prefix + "DoneButton");
  done->setTitle(std::string("Done"));
  out.doneButtons.push_back(done);
}

// Looks only at direct subviews and measures from the panel's bounds, so the panel needs its frame
// first. At width 390 Done starts at 310 and Cancel at 238, 8 points apart. The mask toolbar's
// "maskDoneButton" has the same ending, so that toolbar must not be passed here.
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
  // The HSL rows have no name. Their label column stays empty, which keeps the sliders in line
  // with those of the other panels.
  if (name) name->setFrame(cg::Rect(kMargin, y, kLabelWidth, kRowHeight));
  // The slider takes what label, value and margins leave: at width 390 that is 390 − 32 − 90 − 60
  // = 208, from 106 to 314, where the value text starts.
  if (slider)
    slider->setFrame(cg::Rect(kMargin + kLabelWidth, y,
                              width - 2 * kMargin - kLabelWidth - kValueWidth, kRowHeight));
  if (value) value->setFrame(cg::Rect(width - kMargin - kValueWidth, y, kValueWidth, kRowHeight));
}

using O = ToolPanelOutlets;

// A row of a panel: its name, slider and value text, by outlet and identifier.
struct SliderRow {
  // Pointers to outlet members let one table serve both to fill the outlets and to read them back.
  // The name may be null; slider and value may not, as they are used unchecked.
  std::weak_ptr<ZLabelSubHeader> O::*name;
  const char* nameId;
  std::weak_ptr<LSlider> O::*slider;
  const char* sliderId;
  std::weak_ptr<ZLabelSubHeader> O::*value;
  const char* valueId;
};

// The slider panels: container, title, rows (top to bottom) and the prefix of their exits.
struct SliderPanel {
  // The title may be null, which also moves the rows up to the place below the band buttons.
  std::weak_ptr<ui::View> O::*panel;
  const char* panelId;
  std::weak_ptr<ZLabelHeader2> O::*title;
  const char* titleId;
  std::vector<SliderRow> rows;
  const char* exits;
};

// Built on the first call and shared by build and layout, so a panel or row added here is both
// created and placed. The last string of an entry is the prefix of its exit buttons: "basicTool"
// gives "basicToolCloseButton".
const std::vector<SliderPanel>& sliderPanelTable() {
  static const std::vector<SliderPanel> panels{
      {&O::basicToolView, "basicToolView", &O::basicToolLabel, "basicToolLabel",
       {{&O::basicSliderLabel, "basicSliderLabel", &O::basicToolSlider, "basicToolSlider",
         &O::basicSliderValueLabel, "basicSliderValueLabel"}},
       "basicTool"},
      {&O::twoSliderToolView, "twoSliderToolView", &O::twoSliderToolLabel, "twoSliderToolLabel",
       {{&O::twoSlider1Label, "twoSlider1Label", &O::twoSlider1, "twoSlider1",
         &O::twoSlider1ValueLabel, "twoSlider1ValueLabel"},
        {&O::twoSlider2Label, "twoSlider2Label", &O::twoSlider2, "twoSlider2",
         &O::twoSlider2ValueLabel, "twoSlider2ValueLabel"}},
       "twoSlider"},
      {&O::grainView, "grainView", &O::grainToolLabel, "grainToolLabel",
       {{&O::grainSliderLabel, "grainSliderLabel", &O::grainSlider, "grainSlider",
         &O::grainSliderValueLabel, "grainSliderValueLabel"}},
       "grain"},
      {&O::colorToneView, "colorToneView", &O::colorToneLabel, "colorToneLabel",
       {{&O::colorToneSliderLabel, "colorToneSliderLabel", &O::colorToneSlider,
         "colorToneSlider", &O::colorToneSliderValueLabel, "colorToneSliderValueLabel"}},
       "colorTone"},
      {&O::hslView, "hslView", nullptr, nullptr,
       {{nullptr, nullptr, &O::hueSlider, "hueSlider", &O::hueValueLabel, "hueValueLabel"},
        {nullptr, nullptr, &O::saturationSlider, "saturationSlider", &O::saturationValueLabel,
         "saturationValueLabel"},
        {nullptr, nullptr, &O::lightnessSlider, "lightnessSlider", &O::lightnessValueLabel,
         "lightnessValueLabel"}},
       "hsl"},
  };
  return panels;
}

// The mask toolbar's buttons, left to right.
struct MaskButton {
  // Exactly one of the two pointers is set. It decides the button's class and whether the last
  // string is an image name or a title.
  std::weak_ptr<ui::Button> O::*plain;
  std::weak_ptr<ZButtonLink> O::*link;
  const char* id;
  const char* picture;  // or the title of a link
};
// Layout places the toolbar's subviews in the order they were added, so the order here is the
// order on screen.
const MaskButton kMaskButtons[] = {
    {&O::maskBrushBtn, nullptr, "maskBrushButton", "icon-mask-add"},
    {&O::maskBrushSizeBtn, nullptr, "maskBrushSizeButton", "icon-mask-M"},
    {&O::maskInvertBtn, nullptr, "maskInvertButton", "icon-mask-invert-off"},
    {nullptr, &O::maskDeleteBtn, "maskDeleteButton", "DELETE"},
    {nullptr, &O::maskDoneBtn, "maskDoneButton", "DONE"},
};

}  // namespace

// Covers the basic, two-slider and grain panels only; colour tone and HSL are in the panel table
// but not in this list. The returned pointers keep the views alive for as long as the caller holds
// them.
std::vector<std::shared_ptr<ui::View>> ToolPanelOutlets::sliderPanels() const {
  std::vector<std::shared_ptr<ui::View>> views;
  for (const auto& weak : {basicToolView, twoSliderToolView, grainView})
    if (auto v = weak.lock()) views.push_back(v);
  return views;
}

// The table loop has to run first, because the code after it fetches the panels from the outlets
// it fills. Run it once per outlets object: a second call would build a second set of panels and
// append to the button lists again.
void buildToolPanels(ui::View& root, ui::View& texturePanel, ToolPanelOutlets& out) {
  for (const auto& p : sliderPanelTable()) {
    auto panel = makePanel(root, p.panelId);
    out.*p.panel = panel;
    if (p.title) out.*p.title = place(*panel, ZLLabel::make<ZLabelHeader2>(), p.titleId);
    for (const auto& row : p.rows) {
      if (row.name) out.*row.name = label(*panel, row.nameId);
      out.*row.slider = place(*panel, LSlider::make(), row.sliderId);
      out.*row.value = label(*panel, row.valueId);
    }
    addExitButtons(*panel, p.exits, out);
  }

  // The loop's own pointer is gone by now and the outlet is weak, so this relies on the root
  // holding the panel. The same goes for the other panels fetched below.
  auto basic = out.basicToolView.lock();
  auto indicator = place(*basic, ui::ImageView::make(), "basicSliderImageIndicator");
  indicator->setHidden(true);
  out.basicSliderImageIndicator = indicator;
  auto details = place(*basic, MirvokButton::make<ZButtonLink>(), "basicToolDetailsButton");
  details->setTitle(std::string("?"));
  out.basicDetailsBtn = details;

  // One panel serves all the two-slider tools, while showsMask is set for Motion alone, so the
  // direction image and the mask and mode buttons start hidden.
  auto two = out.twoSliderToolView.lock();
  auto direction = place(*two, ui::ImageView::make(), "directionImageView");
  direction->setHidden(true);
  out.directionImageView = direction;
  auto mask = place(*two, MirvokButton::make<ZButtonLink>(), "maskButton");
  mask->setHidden(true);
  out.maskBtn = mask;
  auto mode = place(*two, MirvokButton::make<ZButtonLink>(), "motionModeButton");
  mode->setHidden(true);
  out.motionModeBtn = mode;
  // The toolbar is not in the panel table: it has no exit buttons of that kind and gets its frame
  // separately. It joins the root after the slider panels, whose top rows it covers.
  auto maskBar = makePanel(root, "maskToolbarView");
  out.maskToolbarView = maskBar;
  for (const auto& b : kMaskButtons) {
    if (b.plain) {
      auto button = place(*maskBar, ui::Button::make(ui::Button::Type::custom), b.id);
      button->setImage(ui::Image::named(b.picture));
      out.*b.plain = button;
    } else {
      auto button = place(*maskBar, MirvokButton::make<ZButtonLink>(), b.id);
      button->setTitle(std::string(b.picture));
      out.*b.link = button;
    }
  }

  auto grain = out.grainView.lock();
  out.grainAmountControl =
      place(*grain, LSegmentedControl::make({"FINE", "MEDIUM", "COARSE"}), "grainAmountControl");
  out.grainColorControl = place(*grain, GrainColorSegmentedControl::make(), "grainColorControl");

  auto tone = out.colorToneView.lock();
  out.colorToneControl = place(*tone, ColorToneSegmentedControl::make(), "colorToneControl");

  auto hsl = out.hslView.lock();
  // Same order as hslBandNames, with teal for aqua and pink for magenta. Layout divides the width
  // by a fixed 8, so the count has to stay the same.
  const auto bandColours = {"systemRed", "systemOrange", "systemYellow", "systemGreen",
                            "systemTeal", "systemBlue", "systemPurple", "systemPink"};
  int band = 0;
  for (const char* colour : bandColours) {
    auto button = place(*hsl, ui::Button::make(ui::Button::Type::custom),
                        "hslBandButton" + std::to_string(band));
    // The tag is the band's index, by which a tapped button can be matched to its three fields in
    // hslFields. The identifier above already used this number, so the count moves on only here.
    button->setTag(band++);
    button->setBackgroundColor(ui::Color::named(colour).value_or(ui::Color::whiteColor()));
    // Half the side length turns the square button into a circle.
    button->layer().setCornerRadius(kBandButtonSize / 2);
    out.hslBandButtons.push_back(button);
  }

  // This panel is handed in rather than made here, so it gets the ground colour but its hidden
  // state is left alone. No slider is created for it either.
  setPanelGround(texturePanel);
  out.textureToolLabel = place(texturePanel, ZLLabel::make<ZLabelHeader2>(), "textureToolLabel");
  out.textureSliderLabel = label(texturePanel, "textureSliderLabel");
  out.textureSliderValueLabel = label(texturePanel, "textureSliderValueLabel");
  // Starts with a single segment, before any texture kind has supplied its variants.
  out.textureControl = place(texturePanel, LSegmentedControl::make({"NONE"}), "textureControl");
  auto crop = place(texturePanel, MirvokButton::make<ZButtonLink>(), "textureCropButton");
  crop->setTitle(std::string("CROP"));
  crop->setHidden(true);
  out.textureCropBtn = crop;
  addExitButtons(texturePanel, "texture", out);
}

// Only sets frames. With these sizes the title is at 8, the first row at 40 and the second at 74;
// `panel` places the containers, and `width` measures what is inside them.
void layoutToolPanels(const ToolPanelOutlets& p, const cg::Rect& panel, double width) {
  const double titleY = 8, row1 = titleY + kTitleHeight + 4;
  const cg::Rect title(kMargin, titleY, width - 2 * kMargin, kTitleHeight);
  for (const auto& table : sliderPanelTable()) {
    auto v = (p.*table.panel).lock();
    if (!v) continue;
    // The frame has to come before the exit buttons, which are measured from the panel's bounds.
    v->setFrame(panel);
    placeExitButtons(*v);
    if (table.title)
      if (auto t = (p.*table.title).lock()) t->setFrame(title);
    // The HSL rows sit under the band buttons.
    double y = table.title ? row1 : titleY + kBandButtonSize + 4;
    // Rows are 34 points apart: the two-slider panel has them at 40 and 74, the HSL panel at 36,
    // 70 and 104.
    for (const auto& row : table.rows) {
      placeRow(y, width, row.name ? (p.*row.name).lock() : nullptr, (p.*row.slider).lock(),
               (p.*row.value).lock());
      y += kRowHeight + 4;
    }
  }
  // The second row is free in the panels with one slider, so the image indicator and the grain and
  // colour tone controls go there.
  const double row2 = row1 + kRowHeight + 4;
  // Same left edge and width as the slider above it, so the picture lines up with the track.
  if (auto v = p.basicSliderImageIndicator.lock())
    v->setFrame(cg::Rect(kMargin + kLabelWidth, row2, width - 2 * kMargin - kLabelWidth -
                         kValueWidth, 8));
  if (auto v = p.basicDetailsBtn.lock())
    v->setFrame(cg::Rect(width - kMargin - kRowHeight, titleY, kRowHeight, kTitleHeight));
  if (auto v = p.directionImageView.lock())
    v->setFrame(cg::Rect(width - kMargin - kRowHeight, row1, kRowHeight, kRowHeight));
  if (auto v = p.maskBtn.lock()) v->setFrame(cg::Rect(width - kMargin - 120, titleY, 120, kTitleHeight));
  // Leaves room for the mask button at its right: at width 390 the mode button runs from 150 to
  // 246 and the mask button starts at 254.
  if (auto v = p.motionModeBtn.lock())
    v->setFrame(cg::Rect(width - kMargin - 120 - 8 - kModeButtonWidth, titleY, kModeButtonWidth,
                         kTitleHeight));
  if (auto bar = p.maskToolbarView.lock()) {
    // Over the slider panel's top rows; the panel's exits stay reachable below it.
    bar->setFrame(cg::Rect(panel.minX(), panel.minY(), panel.width(), kTitleHeight + 16));
    // Equal shares, 71.6 points each at width 390 with five buttons. The count is taken from the
    // table, so another entry narrows them all.
    const double step = (width - 2 * kMargin) / double(std::size(kMaskButtons));
    double x = kMargin;
    for (const auto& child : bar->subviews()) {
      child->setFrame(cg::Rect(x, 8, step, kTitleHeight));
      x += step;
    }
  }
  // Three margins are left, right and between: at width 390 each control is 171 wide and the
  // second starts at 203.
  const double half = (width - 3 * kMargin) / 2;
  if (auto v = p.grainAmountControl.lock()) v->setFrame(cg::Rect(kMargin, row2, half, kRowHeight));
  if (auto v = p.grainColorControl.lock())
    v->setFrame(cg::Rect(2 * kMargin + half, row2, half, kRowHeight));
  if (auto v = p.colorToneControl.lock())
    v->setFrame(cg::Rect(kMargin, row2, width - 2 * kMargin, kRowHeight));

  // Each button is centred in an eighth of the width: at 390 a share is 44.75, so the first one
  // starts at 16 + 10.375.
  const double bandStep = (width - 2 * kMargin) / 8;
  for (size_t i = 0; i < p.hslBandButtons.size(); ++i)
    if (auto b = p.hslBandButtons[i].lock())
      b->setFrame(cg::Rect(kMargin + bandStep * double(i) + (bandStep - kBandButtonSize) / 2,
                           titleY, kBandButtonSize, kBandButtonSize));

  // The texture panel: title and amount above the editor's slider, the variants below it.
  if (auto v = p.textureToolLabel.lock()) v->setFrame(cg::Rect(kMargin, 0, width / 2, 16));
  if (auto v = p.textureSliderLabel.lock()) v->setFrame(cg::Rect(width / 2, 0, width / 4, 16));
  if (auto v = p.textureSliderValueLabel.lock())
    v->setFrame(cg::Rect(width - kMargin - kValueWidth, 0, kValueWidth, 16));
  // The width comes from the outlets and not from `width`, as many variants make the control wider
  // than the panel.
  if (auto v = p.textureControl.lock())
    v->setFrame(cg::Rect(20, 112, p.textureControlWidth, 0));
  if (auto v = p.textureCropBtn.lock())
    v->setFrame(cg::Rect(180, 112, 40, kButtonHeight));
  // No outlet for the texture panel is used here, so it is reached through its title's superview.
  // Its frame is not set in this function and has to be in place already for the exit buttons to
  // land correctly.
  if (auto texture = p.textureToolLabel.lock())
    if (auto panelView = texture->superview()) placeExitButtons(*panelView);
}

}  // namespace mirvok::editor
