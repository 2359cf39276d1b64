// The edit stack: the pill that opens the sheet, and the editor's answers as its host.

#include <algorithm>
#include <cctype>
#include <string>

#include "editor/photo/EditVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "render/photo/GetLTool.h"
#include "render/photo/LAdjustments.h"

namespace mirvok {
namespace {

// Builds the stack pill with its count badge, opens the stack sheet, and carries out what the
// sheet asks of its host: list the edits, remove one or all, or open the tool behind one. A row is
// tied to its values by its label text, which resetRow compares with the tool names. Both removal
// paths first change the state on kivEditor, then render, then refresh the pill, the looks list
// and the tool list. configureStackButton creates the count label that updateStackButton writes
// to, so it has to run first.
constexpr double kPillRadius = StackPillButton::kHeight / 2;

std::string lower(std::string s) {
  // The cast matters: std::tolower is undefined for negative char values, which bytes outside
  // ASCII can be.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool named(const std::shared_ptr<LTool>& tool, const std::string& label, bool longName) {
  const auto& name = longName ? tool->longName : tool->shortName;
  // A tool without the requested name matches no label.
  return name && *name == label;
}

bool listed(const std::vector<std::shared_ptr<LTool>>& list, const LTool& tool) {
  // Compares ids rather than pointers, because openTool checks against a freshly built GetLTool. A
  // tool without an id is never listed.
  return std::any_of(list.begin(), list.end(),
                     [&](const auto& t) { return t->id && t->id == tool.id; });
}

// Resets to their defaults the values the row with label `label` shows.
void resetRow(LAdjustments& a, const std::string& label) {
  const LAdjustments d;
  const GetLTool tools;
  // Matches the short name unless longName is true, so the label must equal the name exactly,
  // including case. The checks below are independent, so tools sharing a name would all be reset.
  auto is = [&](const std::shared_ptr<LTool>& tool, bool longName = false) {
    return named(tool, label, longName);
  };
  if (is(tools.brightness)) a.brightness = d.brightness;
  if (is(tools.contrast)) a.contrast = d.contrast;
  // One row can stand for several fields, and all of them must be reset or part of the edit would
  // survive its removal.
  if (is(tools.temperature)) a.whiteBalance = d.whiteBalance, a.tint = d.tint;
  if (is(tools.skintone)) a.skinTone = d.skinTone;
  if (is(tools.shadows)) a.shadow = d.shadow;
  if (is(tools.highlights)) a.highlight = d.highlight;
  if (is(tools.saturation)) a.saturation = d.saturation;
  if (is(tools.vibrance)) a.vibrance = d.vibrance;
  if (is(tools.grain)) a.grainAmount = d.grainAmount;
  if (is(tools.colorTone)) a.colorToneID = d.colorToneID, a.colorToneIntensity = d.colorToneIntensity;
  if (is(tools.filmBlur)) a.filmBlur = d.filmBlur;
  if (is(tools.vignette)) a.vignette = d.vignette;
  if (is(tools.motion)) {
    a.motionAngle = d.motionAngle;
    a.motionRadius = d.motionRadius;
    a.motionMode = d.motionMode;
    // The drawn path goes along with the numbers; removeEdit also clears the mask overlay for this
    // row.
    a.motionPath.clear();
  }
  if (is(tools.OOF)) a.focus = d.focus;
  if (is(tools.smear)) a.smearRadius = d.smearRadius, a.smearIntensity = d.smearIntensity;
  if (is(tools.halation)) a.halationSpread = d.halationSpread, a.halationAmount = d.halationAmount;
  if (is(tools.shoulder)) a.shoulder = d.shoulder;
  // Low resolution and the five textures below are matched by long name, unlike the other rows.
  if (is(tools.loRes, true)) a.loRes = d.loRes;
  if (is(tools.cromatic)) a.cromatic = d.cromatic, a.chromaticID = d.chromaticID;
  if (is(tools.sharpen)) a.sharpen = d.sharpen;
  // The colour rows use literals instead of the defaults object: hues return to 0, while
  // saturation and lightness return to 100, hence two loops.
  if (is(tools.hsl)) {
    for (float* hue : {&a.hslRedHue, &a.hslOrangeHue, &a.hslYellowHue, &a.hslGreenHue,
                       &a.hslAquaHue, &a.hslBlueHue, &a.hslPurpleHue, &a.hslMagentaHue})
      *hue = 0;
    for (float* v : {&a.hslRedSaturation, &a.hslRedLightness, &a.hslOrangeSaturation,
                     &a.hslOrangeLightness, &a.hslYellowSaturation, &a.hslYellowLightness,
                     &a.hslGreenSaturation, &a.hslGreenLightness, &a.hslAquaSaturation,
                     &a.hslAquaLightness, &a.hslBlueSaturation, &a.hslBlueLightness,
                     &a.hslPurpleSaturation, &a.hslPurpleLightness, &a.hslMagentaSaturation,
                     &a.hslMagentaLightness})
      *v = 100;
  }
  if (is(tools.paper, true)) a.texturePaperID = 0, a.texturePaperIntensity = 1, a.texturePaperRotation = 0;
  if (is(tools.light, true)) a.textureLightID = 0, a.textureLightIntensity = 1, a.textureLightRotation = 0;
  if (is(tools.digital, true))
    a.textureDigitalID = 0, a.textureDigitalIntensity = 1, a.textureDigitalRotation = 0;
  if (is(tools.dust, true)) a.textureDustID = 0, a.textureDustIntensity = 1, a.textureDustRotation = 0;
  // Edge has an inset where the other textures have an intensity, and it resets to 0, not 1.
  if (is(tools.edge, true)) a.textureEdgeID = 0, a.textureEdgeInset = 0, a.textureEdgeRotation = 0;
}

}  // namespace

// Meant to run once per pill, since each call adds another icon and badge.
void EditVC::configureStackButton() {
  auto pill = stackButton.lock();
  if (!pill) return;
  // The button's own image and title are cleared because the icon and badge are added as subviews
  // instead.
  pill->setImage(nullptr);
  pill->setTitle(std::nullopt);
  pill->setBackgroundColor(ui::Color::black().withAlphaComponent(0.3));
  pill->layer().setCornerRadius(kPillRadius);
  pill->layer().setBorderWidth(1);
  pill->layer().setBorderColor(ui::Color::whiteColor());
  pill->setClipsToBounds(true);
  auto icon = ui::ImageView::make(ui::Image::named("icon-stack-symbol"));
  icon->setTintColor(ui::Color::whiteColor());
  icon->setContentMode(ui::ContentMode::scaleAspectFit);
  // With interaction off, touches on the icon fall through to the pill; the badge does the same.
  icon->setUserInteractionEnabled(false);
  icon->setFrame(cg::Rect(StackPillButton::kIconInset, 0, StackPillButton::kIconSize,
                          StackPillButton::kIconSize));
  // Flexible top and bottom margins keep the icon vertically centred if the pill's height changes
  // later. The y of 0 in the frame is only a placeholder until the centring at the end.
  icon->setAutoresizingMask(ui::autoresizing::flexibleTopMargin |
                            ui::autoresizing::flexibleBottomMargin);
  pill->addSubview(icon);
  constexpr double badgeSize = StackPillButton::kBadgeSize;
  auto badge = ui::View::make(cg::Rect(
      StackPillButton::kIconInset + StackPillButton::kIconSize + StackPillButton::kBadgeGap, 0,
      badgeSize, badgeSize));
  badge->setBackgroundColor(ui::Color::whiteColor());
  badge->layer().setCornerRadius(badgeSize / 2);
  badge->setUserInteractionEnabled(false);
  badge->setAutoresizingMask(ui::autoresizing::flexibleTopMargin |
                             ui::autoresizing::flexibleBottomMargin);
  pill->addSubview(badge);
  auto count = ui::Label::make(badge->bounds());
  // Falls back to the system font at the same size when the named font can't be loaded.
  count->setFont(ui::Font::named("Geist-Regular", 10).value_or(ui::Font::systemFont(10)));
  count->setTextColor(ui::Color::black());
  count->setTextAlignment(ui::TextAlignment::center);
  count->setAccessibilityIdentifier("stackCountLabel");
  badge->addSubview(count);
  // Held weakly here; the badge's subview list keeps the label alive.
  stackCountLabel = count;
  // The pill is laid out at its final size once; centre the icon and badge vertically in it.
  const double h = pill->bounds().height();
  // Only y changes, so the horizontal layout from the frames stays. A pill 40 points high puts
  // both centres at 20.
  icon->setCenter({icon->center().x, h / 2});
  badge->setCenter({badge->center().x, h / 2});
}

void EditVC::updateStackButton() {
  const int64_t count = kivEditor ? int64_t(kivEditor->appliedEdits().size()) : 0;
  if (auto label = stackCountLabel.lock()) label->setText(std::to_string(count));
  if (auto pill = stackButton.lock()) {
    pill->editCount = count;
    // A disabled pill stays hidden even with edits to show, so call this again after changing its
    // enabled state.
    pill->setHidden(count == 0 || !pill->isEnabled());
  }
}

void EditVC::stackTap() {
  auto sheet = std::dynamic_pointer_cast<StackVC>(
      ui::Storyboard::instantiate(StackVC::kStoryboard, StackVC::kIdentifier));
  // The cast gives null if the storyboard yields nothing or another class; without kivEditor there
  // are no edits to list.
  if (!sheet || !kivEditor) return;
  sheet->host = std::static_pointer_cast<StackVCHost>(self());
  // The list is set before presenting, so the sheet has its rows from the start; stackEdits
  // supplies the current list on request.
  sheet->edits = kivEditor->appliedEdits();
  StackVC::present(sheet, *this);
}

std::vector<StackEdits> EditVC::stackEdits() {
  return kivEditor ? kivEditor->appliedEdits() : std::vector<StackEdits>{};
}

// Swaps in a new adjustments object instead of resetting fields, so anything still holding the old
// pointer keeps the old values.
void EditVC::removeAllEdits() {
  if (!kivEditor) return;
  const auto old = kivEditor->adjustments;
  auto fresh = LAdjustments::make();
  // Scale, input image and image size belong to the photo, not to an edit, so they carry over;
  // without them the fresh object would lose its source.
  fresh->scale = old->scale;
  fresh->inputImage = old->inputImage;
  fresh->inputImageSize = old->inputImageSize;
  clearMaskOverlay();
  kivEditor->adjustments = fresh;
  kivEditor->filterIntensity = 1.0f;
  kivEditor->selectedFilter = "NO FILTER";
  selectedFilterIndex = {0, 0};
  removeAllTextLayers(false);
  // Rendered only after the adjustments, filter and text layers are all reset, so the preview
  // shows none of them.
  renderPreview(std::nullopt, false);
  updateStackButton();
  if (auto looks = filterCollectionView.lock()) looks->reloadData();
  fnd::NotificationCenter::defaultCenter().post("loadToolCV");
  clearAppliedPresetMarks();
}

// The index is ignored; the row's label alone decides what is reset.
void EditVC::removeEdit(int64_t, const StackEdits& edit) {
  if (!kivEditor) return;
  const std::string& label = edit.edits;
  // This test is case-sensitive and accepts the word anywhere in the label. The filter lives on
  // kivEditor rather than in the adjustments, so resetRow does not cover it.
  if (label.find("Filter") != std::string::npos) {
    kivEditor->filterIntensity = 1.0f;
    kivEditor->selectedFilter = "NO FILTER";
    selectedFilterIndex = {0, 0};
  }
  resetRow(*kivEditor->adjustments, label);
  if (label == GetLTool().motion->shortName) clearMaskOverlay();
  const std::string l = lower(label);
  // The label is lowercased first, so "Text Layers" matches. The row stands for all text layers
  // together, and they are removed together.
  if (l.find("text layers") != std::string::npos || l.find("text overlay") != std::string::npos)
    removeAllTextLayers(false);
  renderPreview(std::nullopt, false);
  updateStackButton();
  if (auto looks = filterCollectionView.lock()) looks->reloadData();
  fnd::NotificationCenter::defaultCenter().post("loadToolCV");
  // Preset marks stay while other edits remain and go only with the last one.
  if (kivEditor->appliedEdits().empty()) clearAppliedPresetMarks();
}

void EditVC::switchMenu(int64_t menuIndex) {
  // Selected before the reload so the cells are drawn with the new choice, and the scroll follows
  // the reload.
  setSelectedMenu(menuIndex);
  if (auto menuRow = menuCollectionView.lock()) {
    menuRow->reloadData();
    menuRow->scrollToItem({0, menuIndex}, ui::CollectionView::ScrollPosition::centeredHorizontally,
                          false);
  }
}

bool EditVC::openTool(int64_t, const StackEdits& edit) {
  // Starts from the tools view with the text view hidden; the text branch below calls
  // showTextPanel afterwards.
  if (auto v = toolsView.lock()) v->setHidden(false);
  if (auto v = textView.lock()) v->setHidden(true);
  if (edit.tool) {
    const GetLTool tools;
    // The three checks are not exclusive: a tool found in several lists would end on the last
    // matching menu.
    if (listed(tools.basics(), *edit.tool)) {
      showBasicTools();
      switchMenu(Menu::tools);
    }
    if (listed(tools.effects(), *edit.tool)) {
      effectsTap();
      switchMenu(Menu::effects);
    }
    if (listed(tools.textures(), *edit.tool)) {
      showTextureTools();
      switchMenu(Menu::textures);
    }
    // Posted after the panel switch, because notification observers run during the post and should
    // find the right tools showing.
    fnd::NotificationCenter::defaultCenter().post("preptool", nullptr, {{"tool", edit.tool}});
    return true;
  }
  const std::string l = lower(edit.edits);
  // Rows without a tool are told apart by label, with filter tested before text. A label with
  // neither word switches no menu, yet the result is still true.
  if (l.find("filter") != std::string::npos) {
    switchMenu(Menu::filtersMenu);
    showFiltersPanel();
    syncFilterSelection();
  } else if (l.find("text") != std::string::npos) {
    switchMenu(Menu::text);
    showTextPanel();
  }
  return true;
}

}  // namespace mirvok
