// The presets panel: its strip, cards and headers, the swap rule, and reloading after a save.

#include "editor/photo/presets/PresetVC.h"

#include <cmath>

#include "Model/AppConfiguration.h"
#include "Model/PresetsLight.h"
#include "Model/UserDefaultsFlags.h"
#include "analytics/LAnalytics.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Color.h"
#include "render/photo/KivEditor.h"
#include "render/photo/TextCharacters.h"
#include "ui/KitCells.h"
#include "ui/UIKitHelpers.h"
#include "ui/ZLLabel.h"

namespace mirvok {
namespace {

constexpr double kLineSpacing = 6;
constexpr double kHeaderWidth = 14;
// Reuse identifiers. Registration and dequeuing must use the same strings, and the cell type
// registered under each is the one cellForItem casts to.
constexpr const char* kEditCell = "editCell";
constexpr const char* kLinkCell = "OGPCell";
constexpr const char* kHeader = "header";

// While this flag is on the panel stays idle: viewDidLoad stops early and a reload notification is
// ignored.
bool panelSwitchedOff() { return userDefaultsBool("newPhotoEditsTab", true); }

// Tells the user's own sections from the catalogue ones. It decides whether a long press can block
// a tap and whether a section name may be logged.
bool isSavedSection(const std::string& title) {
  return title == PresetVC::kMyEdits || title == PresetVC::kLinkEdits;
}

ui::Color named(const char* name, ui::Color fallback) {
  return ui::Color::named(name).value_or(fallback);
}

// A card's name, under its picture on the panel's ground: in the text colour, which stands out
// from that ground in either appearance. The flash after an apply is a neon bar with black words.
void showCardName(ZLabelSubHeaderSmallSerif& label, std::optional<std::string> text = {}) {
  label.setTextColor(named("ColorText", ui::Color::black()));
  label.setBackgroundColor(std::nullopt);
  if (text) label.setText(uppercased(*text));
}
void showCardAdded(ZLabelSubHeaderSmallSerif& label) {
  label.setTextColor(ui::Color::black());
  label.setBackgroundColor(named("ColorNEON", ui::Color(1, 1, 0)));
  label.setText("ADDED!");
}

}  // namespace

// The panel has to be owned by a shared_ptr from the start, because its callbacks take weak
// references to it.
std::shared_ptr<PresetVC> PresetVC::make() { return std::shared_ptr<PresetVC>(new PresetVC()); }

void PresetVC::registerScene() {
  ui::Storyboard::registerScene("Main", kIdentifier, [] { return make(); });
}

PresetVC::~PresetVC() = default;

// Builds the view tree by hand. The members hold weak references, so the root view is what keeps
// the strip and spinner alive. The spinner is added last and therefore lies above the strip; the
// starting frames are replaced in viewDidLayoutSubviews.
void PresetVC::loadView() {
  auto root = ui::View::make(cg::Rect(0, 0, 390, 150));
  auto layout = ui::CollectionViewFlowLayout::make();
  layout->scrollDirection = ui::CollectionViewFlowLayout::ScrollDirection::horizontal;
  auto strip = ui::CollectionView::make(root->bounds(), layout);
  strip->setAccessibilityIdentifier("presets.strip");
  strip->showsHorizontalScrollIndicator = false;
  strip->setBackgroundColor(ui::Color::clear());
  strip->registerCell(kEditCell, [] { return EditCVCell::make(); });
  strip->registerCell(kLinkCell, [] { return OGPCVCell::make(); });
  root->addSubview(strip);
  presetCollectionView = strip;
  auto spinner = ui::ActivityIndicatorView::make();
  spinner->setAccessibilityIdentifier("presets.loading");
  root->addSubview(spinner);
  loadingIndicator = spinner;
  setView(root);
}

void PresetVC::viewDidLayoutSubviews() {
  const cg::Rect b = view()->bounds();
  if (auto strip = presetCollectionView.lock()) strip->setFrame(b);
  if (auto spinner = loadingIndicator.lock()) spinner->setCenter({b.midX(), b.midY()});
}

// Connects the strip to this object, loads the edits and starts the previews. It relies on
// loadView having created the strip and spinner, since neither is checked for null here.
void PresetVC::viewDidLoad() {
  auto self = this->self();
  std::weak_ptr<PresetVC> weak = self;
  reloadObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
      "loadPresetCV", nullptr, nullptr, [weak](const fnd::Notification& n) {
        if (auto s = weak.lock()) s->loadPresetCV(n);
      });
  auto strip = presetCollectionView.lock();
  strip->registerSupplementaryView(ui::CollectionView::elementKindSectionHeader, kHeader,
                                   [] { return ui::CollectionReusableView::make(); });
  strip->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
  strip->setDelegate(self);
  auto spinner = loadingIndicator.lock();
  spinner->setHidden(false);
  spinner->startAnimating();
  // Leaves before loading data or adding the long press. The list then stays empty and the strip
  // has just its link card.
  if (panelSwitchedOff()) {
    spinner->setHidden(true);
    return;
  }
  // Edits that were set before the view loaded are kept and not fetched again.
  if (presetsDataLight.empty()) {
    presetsDataLight = PresetsLight::collections();
    spinner->setHidden(true);
    strip->reloadData();
    warmThumbnails();
  } else {
    spinner->setHidden(true);
  }
  longPress_ = ui::LongPressGestureRecognizer::make([weak](ui::GestureRecognizer& g) {
    if (auto s = weak.lock()) s->handleLongPress(g);
  });
  longPress_->minimumPressDuration = 0.5;
  strip->addGestureRecognizer(longPress_);
}

// Maps a strip path to its edit, where section 2 is collection 1. Section 0, the link card,
// becomes -1 and gives null like other paths out of range. The pointer leads into presetsDataLight
// and is valid until that list changes, so callers copy the edit before asynchronous work.
const LightweightPreset* PresetVC::item(const ui::IndexPath& ip) const {
  const int64_t c = ip.section - 1;
  if (c < 0 || c >= int64_t(presetsDataLight.size())) return nullptr;
  const auto& items = presetsDataLight[size_t(c)].items;
  if (ip.item < 0 || ip.item >= int64_t(items.size())) return nullptr;
  return &items[size_t(ip.item)];
}

// The upper-cased section name with its count, such as a name followed by "(3)"; empty for an
// index out of range.
std::string PresetVC::headerTitle(int64_t collectionIndex) const {
  if (collectionIndex < 0 || collectionIndex >= int64_t(presetsDataLight.size())) return "";
  const auto& c = presetsDataLight[size_t(collectionIndex)];
  return uppercased(c.section) + " (" + std::to_string(c.items.size()) + ")";
}

// Brings the link card, the single item of section 0, into view. Scrolling to a path the strip
// does not have yet is avoided by checking its counts first.
void PresetVC::scrollToStart(bool animated) {
  auto strip = presetCollectionView.lock();
  if (!strip || strip->numberOfSections() < 1 || strip->numberOfItems(0) < 1) return;
  strip->scrollToItem({0, 0}, ui::CollectionView::ScrollPosition::centeredHorizontally, animated);
}

// Updates the cells on screen. Others get their marker in cellForItem when they appear, and the
// link card is skipped because item() returns null for it.
void PresetVC::refreshAppliedMarkers() {
  auto strip = presetCollectionView.lock();
  if (!strip) return;
  for (const auto& ip : strip->indexPathsForVisibleItems()) {
    const LightweightPreset* preset = item(ip);
    if (!preset) continue;
    if (auto cell = std::dynamic_pointer_cast<EditCVCell>(strip->cellForItem(ip)))
      cell->showResetOverlay(lastAppliedPresetKey && preset->stableKey() == *lastAppliedPresetKey);
  }
}

// Rewrites the counts in place without reloading. Headers that are not on screen have no view and
// are built with the current title later.
void PresetVC::refreshHeaderTitles() {
  auto strip = presetCollectionView.lock();
  if (!strip) return;
  for (int64_t s = 1; s <= int64_t(presetsDataLight.size()); ++s) {
    auto header = strip->supplementaryView(ui::CollectionView::elementKindSectionHeader, {s, 0});
    if (!header) continue;
    for (const auto& sub : header->subviews())
      if (auto label = std::dynamic_pointer_cast<ZLabelSubHeader>(sub)) {
        label->setText(headerTitle(s - 1));
        break;
      }
  }
}

// One more than the collections, for the link card in section 0. The other methods undo this with
// section - 1, so the offset must stay the same everywhere.
int64_t PresetVC::numberOfSections(ui::CollectionView&) {
  return int64_t(presetsDataLight.size()) + 1;
}

int64_t PresetVC::numberOfItems(ui::CollectionView&, int64_t section) {
  if (section == 0) return 1;
  const int64_t c = section - 1;
  if (c < 0 || c >= int64_t(presetsDataLight.size())) return 0;
  return int64_t(presetsDataLight[size_t(c)].items.size());
}

// Section 0 gets the link cell and the others an edit card. A cell of the wrong type or a path
// without an edit gives a plain empty cell, as the strip needs one in every case.
std::shared_ptr<ui::CollectionViewCell> PresetVC::cellForItem(ui::CollectionView& view,
                                                              const ui::IndexPath& ip) {
  if (ip.section == 0) {
    auto cell = std::dynamic_pointer_cast<OGPCVCell>(view.dequeueReusableCell(kLinkCell, ip));
    if (!cell) return ui::CollectionViewCell::make();
    cell->configure();
    cell->setAccessibilityIdentifier("presets.link");
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<EditCVCell>(view.dequeueReusableCell(kEditCell, ip));
  const LightweightPreset* preset = item(ip);
  if (!cell || !preset) return ui::CollectionViewCell::make();
  cell->setAccessibilityIdentifier("presets.card." + std::to_string(ip.section) + "." +
                                   std::to_string(ip.item));
  cell->contentView()->layer().setBorderWidth(1);
  cell->contentView()->layer().setBorderColor(ui::Color::black().withAlphaComponent(0.05));
  if (auto overlay = cell->editOverlayView.lock()) {
    overlay->layer().setBorderWidth(1);
    overlay->layer().setBorderColor(ui::Color::black());
  }
  auto name = cell->editNameLabel.lock();
  if (name) showCardName(*name);
  cell->showResetOverlay(lastAppliedPresetKey && preset->stableKey() == *lastAppliedPresetKey);
  if (preset->thumbnail) {
    if (auto image = cell->editImageView.lock()) image->setImage(preset->thumbnail);
    if (name) name->setText(uppercased(preset->name));
  }
  if (auto wrapper = cell->wrapperView.lock()) wrapper->setAlpha(1);
  if (auto spinner = cell->loading.lock()) spinner->stopAnimating();
  // Started last, once the cell is set up. The finished picture comes back to this cell later,
  // provided it still shows the same path.
  if (!preset->thumbnail) renderCellThumbnail(*cell, ip, *preset);
  return cell;
}

std::shared_ptr<ui::CollectionReusableView> PresetVC::viewForSupplementaryElement(
    ui::CollectionView& view, const std::string& kind, const ui::IndexPath& ip) {
  if (kind != ui::CollectionView::elementKindSectionHeader)
    return ui::CollectionReusableView::make();
  auto header = view.dequeueReusableSupplementaryView(kind, kHeader, ip);
  // Headers are reused, so the old title is removed before a new one is added. The loop runs over
  // a copy because removing a view changes the list of subviews.
  for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(header->subviews()))
    sub->removeFromSuperview();
  if (ip.section < 1) return header;
  const cg::Rect b = header->bounds();
  // Width and height are swapped because the label is turned a quarter afterwards. A header 14
  // wide and 150 high gets a label of 144 by 14, which stands 14 wide and 144 high once rotated
  // about its centre.
  auto title = ZLLabel::make<ZLabelSubHeader>(cg::Rect(0, 0, b.height() - 6, b.width()));
  title->setText(headerTitle(ip.section - 1));
  title->setTextAlignment(ui::TextAlignment::center);
  title->setCenter({b.midX(), b.midY()});
  title->setTransform(cg::AffineTransform::rotation(-M_PI / 2));
  title->setAccessibilityIdentifier("presets.header." + std::to_string(ip.section));
  header->addSubview(title);
  return header;
}

std::optional<cg::Size> PresetVC::sizeForItem(ui::CollectionView&, const ui::IndexPath&) {
  return kItemSize;
}

std::optional<double> PresetVC::minimumLineSpacing(ui::CollectionView&, int64_t) {
  return kLineSpacing;
}

std::optional<cg::Size> PresetVC::referenceSizeForHeader(ui::CollectionView& view,
                                                         int64_t section) {
  // Section 0 gets width 0, so the link card has no header.
  return cg::Size{section >= 1 ? kHeaderWidth : 0, view.bounds().height()};
}

// Tapping the link card opens the web page, tapping the applied card again removes the edits, and
// tapping another card applies it. Taps during an apply are ignored.
void PresetVC::didSelectItem(ui::CollectionView& view, const ui::IndexPath& ip) {
  if (ip.section == 0) {
    // With no configured host, or an empty first one, the tap does nothing.
    const auto& hosts = AppConfiguration::shared().webHosts;
    if (!hosts.empty() && !hosts.front().empty())
      openInBrowser("https://" + hosts.front() + "/edits/?format=photo", weak_from_this());
    return;
  }
  const int64_t c = ip.section - 1;
  if (c < 0 || c >= int64_t(presetsDataLight.size())) return;
  // On a saved card a long press opens the menu, so a tap arriving while such a press is active
  // must not also apply the edit.
  if (isSavedSection(presetsDataLight[size_t(c)].section))
    for (const auto& g : view.gestureRecognizers())
      if (std::dynamic_pointer_cast<ui::LongPressGestureRecognizer>(g) &&
          g->state() == ui::GestureRecognizer::State::began)
        return;
  if (isApplyingPreset) return;
  const LightweightPreset* preset = item(ip);
  if (!preset) return;
  // Compared by stable key, so the card is still recognised after a reload has moved it.
  if (lastAppliedPresetKey && preset->stableKey() == *lastAppliedPresetKey) {
    lastAppliedPresetKey.reset();
    refreshAppliedMarkers();
    // Restores the plain name at once, in case the cell still shows the "ADDED!" bar.
    if (auto cell = std::dynamic_pointer_cast<EditCVCell>(view.cellForItem(ip)))
      if (auto name = cell->editNameLabel.lock()) showCardName(*name, preset->name);
    if (auto host = editVC.lock()) host->removeAllEdits();
    return;
  }
  view.scrollToItem(ip, ui::CollectionView::ScrollPosition::centeredHorizontally, true);
  std::weak_ptr<PresetVC> weak = self();
  // Applied on the next turn of the main queue, after the scroll has been started; the panel may
  // be gone by then.
  fnd::DispatchQueue::main()->async([weak, ip] {
    if (auto s = weak.lock()) s->applyEdit(ip);
  });
}

// Asks before replacing existing edits. With nothing applied there is nothing to lose, so the
// question is dropped. "Yes" clears overridePopup, and later taps go straight through for as long
// as it stays false.
void PresetVC::applyEdit(const ui::IndexPath& ip) {
  if (auto host = editVC.lock())
    if (auto editor = host->panelEditor(); editor && editor->appliedEdits().empty())
      overridePopup = false;
  if (!overridePopup) {
    applyNow(ip);
    return;
  }
  auto alert = ui::AlertController::make("Swap current edit?",
                                         "Your current edit will be swapped with this Edit.",
                                         ui::AlertController::Style::alert);
  alert->tintColor = ui::Color::named("ColorText");
  std::weak_ptr<PresetVC> weak = self();
  alert->addAction(
      ui::AlertAction::make("No", ui::AlertAction::Style::defaultStyle, [weak](ui::AlertAction&) {
        if (auto s = weak.lock()) s->overridePopup = true;
      }));
  alert->addAction(ui::AlertAction::make("Yes", ui::AlertAction::Style::defaultStyle,
                                         [weak, ip](ui::AlertAction&) {
                                           if (auto s = weak.lock()) {
                                             s->overridePopup = false;
                                             s->applyNow(ip);
                                           }
                                         }));
  applyAppTint(*alert);
  present(alert, true);
}

// Hands a copy of the edit to the host and locks the panel until the host answers. The completion
// has to arrive on failure too, since finishApply is what unlocks the panel.
void PresetVC::applyNow(const ui::IndexPath& ip) {
  auto host = editVC.lock();
  const LightweightPreset* preset = item(ip);
  if (!host || !preset) return;
  isApplyingPreset = true;
  view()->setUserInteractionEnabled(false);
  // The edit and its section name are copied because the list may be replaced before the
  // completion runs, which would leave the pointer dangling and the index meaning another section.
  const LightweightPreset copy = *preset;
  const std::string section = presetsDataLight[size_t(ip.section - 1)].section;
  std::weak_ptr<PresetVC> weak = self();
  host->applyLightweightPreset(copy, [weak, copy, section, ip](bool applied) {
    // Moves to the main queue, where the views may be touched, whichever thread the completion
    // came on.
    fnd::DispatchQueue::main()->async([weak, copy, section, ip, applied] {
      auto s = weak.lock();
      if (!s) return;
      // Runs for a failed apply as well, to give touches back; the flash after it is for success
      // alone.
      s->finishApply(copy, section, applied);
      if (!applied) return;
      auto strip = s->presetCollectionView.lock();
      // Null when the card has scrolled away; the edit is still applied and just the flash is
      // skipped.
      auto cell = strip ? std::dynamic_pointer_cast<EditCVCell>(strip->cellForItem(ip)) : nullptr;
      auto name = cell ? cell->editNameLabel.lock() : nullptr;
      if (!name) return;
      showCardAdded(*name);
      fnd::DispatchQueue::main()->asyncAfter(kAddedSeconds, [cell, copy] {
        if (auto label = cell->editNameLabel.lock()) showCardName(*label, copy.name);
      });
    });
  });
}

// Records the key and updates the markers before touches return, so a quick second tap already
// counts as removing the edit. A failed apply leaves the earlier marker in place.
void PresetVC::finishApply(const LightweightPreset& preset, const std::string& section,
                           bool applied) {
  if (applied) {
    lastAppliedPresetKey = preset.stableKey();
    refreshAppliedMarkers();
  }
  view()->setUserInteractionEnabled(true);
  isApplyingPreset = false;
  // A saved edit is the user's own: its typed name is never recorded.
  if (applied)
    LAnalytics::shared()->logPresetApplied(preset.name,
                                           isSavedSection(section) ? "my own" : section);
}

// Reloads the saved sections after a save and scrolls to the section named in "scrollTo". A
// missing entry, or one that does not hold a std::string, falls back to kMyEdits.
void PresetVC::loadPresetCV(const fnd::Notification& notification) {
  if (panelSwitchedOff()) return;
  // Done before the list is replaced, so that previews made for the old rows are refused. It also
  // clears the warming flag, without which warmThumbnails below would return at once.
  invalidatePreviews();
  presetsDataLight = PresetsLight::refreshSavedSections(std::move(presetsDataLight));
  if (auto strip = presetCollectionView.lock()) strip->reloadData();
  std::string target = kMyEdits;
  if (auto it = notification.userInfo.find("scrollTo"); it != notification.userInfo.end())
    if (const auto* name = std::any_cast<std::string>(&it->second)) target = *name;
  std::weak_ptr<PresetVC> weak = self();
  // Deferred by one turn of the main queue, so the scroll follows the reload.
  fnd::DispatchQueue::main()->async([weak, target] {
    if (auto s = weak.lock()) s->scrollToSection(target);
  });
  warmThumbnails();
}

// Finds the section by its title: index 2 in the list is strip section 3. An unknown name falls
// back to section 1, the first after the link card.
void PresetVC::scrollToSection(const std::string& name) {
  int64_t section = 1;
  for (size_t i = 0; i < presetsDataLight.size(); ++i)
    if (presetsDataLight[i].section == name) {
      section = int64_t(i) + 1;
      break;
    }
  auto strip = presetCollectionView.lock();
  if (!strip) return;
  ui::View::performWithoutAnimation([&] {
    // The strip must lay out the reloaded data first, or the scroll would aim at old positions.
    strip->layoutIfNeeded();
    if (section < strip->numberOfSections() && strip->numberOfItems(section) > 0)
      strip->scrollToItem({section, 0}, ui::CollectionView::ScrollPosition::centeredHorizontally,
                          false);
  });
}

// Makes running previews stale and lets a new warm-up start. Both steps are needed: the number
// turns away old results, and the cleared flag opens warmThumbnails again.
void PresetVC::invalidatePreviews() {
  generation_->fetch_add(1);
  isWarmingThumbs = false;
}

// Reloads the saved sections after a stored change, without scrolling. Clearing the flag lets
// warmThumbnails start a new run, which raises the generation itself.
void PresetVC::refreshSavedSections() {
  isWarmingThumbs = false;
  presetsDataLight = PresetsLight::refreshSavedSections(std::move(presetsDataLight));
  if (auto strip = presetCollectionView.lock()) strip->reloadData();
  warmThumbnails();
}

}  // namespace mirvok
