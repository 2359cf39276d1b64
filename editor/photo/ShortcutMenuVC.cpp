/*
 * Shows the look sections as a horizontal row of upper-case titles and keeps the highlight in step
 * with the editor's strip. A tap, an "updateHighlightedSection" notification and an
 * "updateFilters" notification each store a new selectedSectionIndex, reload the cells, which take
 * their colour from it, and scroll the bar. Item numbers run one behind section numbers, so the
 * data source adds one to an item and scrollToSelected() subtracts one from a section.
 */
#include "editor/photo/ShortcutMenuVC.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Model/KivFavoriteCore.h"
#include "editor/photo/EditVC.h"
#include "platform/uikit/TextMetrics.h"
#include "render/photo/TextCharacters.h"
#include "ui/KitCells.h"
#include "ui/ScrollEdgeFadeController.h"

namespace mirvok {
namespace {

// Widths are still measured at the same size when the named font can't be found.
ui::Font titleFont() {
  return ui::Font::named("Geist-Regular", ShortcutMenuVC::kTitleFontSize)
      .value_or(ui::Font::systemFont(ShortcutMenuVC::kTitleFontSize));
}

}  // namespace

std::vector<LFilterCollection> currentFilterSections() {
  return AllMirvokFilters().filterSections(KivFavoriteCore::favoriteFilterIds());
}

std::shared_ptr<ShortcutMenuVC> ShortcutMenuVC::make() {
  return std::shared_ptr<ShortcutMenuVC>(new ShortcutMenuVC());
}

ShortcutMenuVC::ShortcutMenuVC() : filters(currentFilterSections()) {}

// Rounds up before padding, so a fraction of a point isn't cut from the title: 61.4 becomes 62,
// plus 20 gives 82.
double ShortcutMenuVC::itemWidth(double titleWidth) { return std::ceil(titleWidth) + kTitlePadding; }

void ShortcutMenuVC::loadView() {
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->scrollDirection = ui::CollectionViewFlowLayout::ScrollDirection::horizontal;
  layout->minimumInteritemSpacing = 0;
  auto bar = ui::CollectionView::make({}, layout);
  bar->setAccessibilityIdentifier("shortcutBar");
  bar->showsHorizontalScrollIndicator = false;
  bar->setBackgroundColor(ui::Color::clear());
  bar->registerCell(kReuseIdentifier, [] { return ShortcutMenuCVCell::make(); });
  // The member is a weak pointer; the local one keeps the bar alive until setView() takes it.
  shortcutCollectionView = bar;
  setView(bar);
}

void ShortcutMenuVC::viewDidLoad() {
  auto bar = shortcutCollectionView.lock();
  if (!bar) return;
  auto self = std::static_pointer_cast<ShortcutMenuVC>(shared_from_this());
  bar->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
  bar->setDelegate(self);
  installHorizontalEdgeFade(*bar, kEdgeFadeLength);
  // The observers capture a weak pointer, so a registration doesn't keep this controller alive.
  std::weak_ptr<ShortcutMenuVC> weak = self;
  auto& center = fnd::NotificationCenter::defaultCenter();
  highlightObserver_ = center.addObserver(
      "updateHighlightedSection", nullptr, nullptr, [weak](const fnd::Notification& n) {
        if (auto s = weak.lock()) s->updateHighlightedSection(n);
      });
  filtersObserver_ =
      center.addObserver("updateFilters", nullptr, nullptr, [weak](const fnd::Notification&) {
        if (auto s = weak.lock()) s->updateFilters();
      });
}

int64_t ShortcutMenuVC::numberOfItems(ui::CollectionView&, int64_t) {
  // Four sections give 3 items; without the empty check no sections would give -1.
  return filters.empty() ? 0 : int64_t(filters.size()) - 1;
}

std::shared_ptr<ui::CollectionViewCell> ShortcutMenuVC::cellForItem(ui::CollectionView& view,
                                                                   const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<ShortcutMenuCVCell>(
      view.dequeueReusableCell(kReuseIdentifier, ip));
  const size_t section = size_t(ip.item + 1);
  if (!cell || section >= filters.size()) return ui::CollectionViewCell::make();
  if (auto label = cell->menuLabel.lock()) {
    label->setText(uppercased(filters[section].section));
    // Compared as section numbers, so a selection of section 0 matches no item and leaves the
    // titles muted.
    const bool selected = ip.item + 1 == selectedSectionIndex;
    if (auto c = ui::Color::named(selected ? "ColorText" : "ColorMuted")) label->setTextColor(*c);
  }
  cell->setAccessibilityIdentifier("shortcut." + std::to_string(ip.item));
  return cell;
}

std::optional<cg::Size> ShortcutMenuVC::sizeForItem(ui::CollectionView& view,
                                                    const ui::IndexPath& ip) {
  const size_t section = size_t(ip.item + 1);
  // Measures the upper-case form because that is the text the cell shows.
  const std::string title = section < filters.size() ? uppercased(filters[section].section) : "";
  const double width = ui::measureText(title, titleFont(), 0, 1).width;
  return cg::Size{itemWidth(width), view.bounds().height()};
}

std::optional<cg::Size> ShortcutMenuVC::referenceSizeForHeader(ui::CollectionView& view, int64_t) {
  return cg::Size{0, view.bounds().height()};
}

std::optional<double> ShortcutMenuVC::minimumLineSpacing(ui::CollectionView&, int64_t) {
  return 0.0;
}

void ShortcutMenuVC::didSelectItem(ui::CollectionView& view, const ui::IndexPath& ip) {
  const int64_t section = ip.item + 1;
  if (auto editor = editVC.lock()) {
    if (auto strip = editor->filterCollectionView.lock()) {
      // A section with no look (stale favourites) has no row 0: go to its header instead.
      if (section < strip->numberOfSections() && strip->numberOfItems(section) > 0) {
        strip->scrollToItem({section, 0}, ui::CollectionView::ScrollPosition::centeredHorizontally,
                            false);
      } else if (section < strip->numberOfSections()) {
        // The header's frame is read from the layout next, so pending layout has to be done first.
        strip->layoutIfNeeded();
        if (auto header = strip->collectionViewLayout()->layoutAttributesForSupplementaryView(
                ui::CollectionView::elementKindSectionHeader, {section, 0})) {
          // A header near the end can't reach the left edge: at x 900 with a maximum offset of 700
          // the strip stops at 700.
          const double x = std::min(header->frame.minX(), strip->maximumContentOffset().x);
          strip->setContentOffset({x, strip->contentOffset().y}, false);
        }
      }
    }
  }
  // Stored even without an editor. A later notification for this same section then returns early
  // and causes no second reload.
  selectedSectionIndex = section;
  view.reloadData();
  scrollToSelected(true);
}

void ShortcutMenuVC::scrollToSelected(bool animated) {
  auto bar = shortcutCollectionView.lock();
  if (!bar) return;
  // Section 0 has no item to centre, so the bar goes back to its start. An index past the last
  // item, such as 4 with 3 items, causes no scroll.
  if (selectedSectionIndex < 1) {
    bar->setContentOffset({0, 0}, animated);
  } else if (bar->numberOfSections() > 0 && selectedSectionIndex - 1 < bar->numberOfItems(0)) {
    bar->scrollToItem({0, selectedSectionIndex - 1},
                      ui::CollectionView::ScrollPosition::centeredHorizontally, animated);
  }
}

void ShortcutMenuVC::updateHighlightedSection(const fnd::Notification& notification) {
  const auto it = notification.userInfo.find("section");
  if (it == notification.userInfo.end()) return;
  // The pointer form of any_cast gives null on a type mismatch instead of throwing, so a section
  // posted as a plain int is ignored.
  const int64_t* section = std::any_cast<int64_t>(&it->second);
  if (!section || *section == selectedSectionIndex) return;
  selectedSectionIndex = *section;
  if (auto bar = shortcutCollectionView.lock()) bar->reloadData();
  scrollToSelected(true);
}

void ShortcutMenuVC::updateFilters() {
  filters = currentFilterSections();
  auto editor = editVC.lock();
  if (!editor) return;
  // Sections may have moved in the new list, so the index comes from the editor and replaces the
  // bar's own. It is set before the reload because the cells read it.
  selectedSectionIndex = editor->selectedFilterIndex.section;
  if (auto bar = shortcutCollectionView.lock()) bar->reloadData();
  scrollToSelected(false);
}

}  // namespace mirvok
