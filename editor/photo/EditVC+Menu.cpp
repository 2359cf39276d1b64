// The menu rows and their panels, the look selection and the intensity panel.

#include <algorithm>
#include <string>

#include "Model/KivFavoriteCore.h"
#include "editor/photo/EditVC.h"
#include "editor/photo/EditorCells.h"
#include "editor/photo/ShortcutMenuVC.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"

namespace mirvok {

// Switches the editor between its menu rows and keeps the look strip in step with the selected
// look. The row methods decide what is shown through applyPanelVisibility and finish with
// layoutOverlays; all but showTextPanel first leave the text layers' remove mode. The look methods
// read kivEditor and filters, keep the position found in selectedFilterIndex, and scroll to it in
// a later turn of the main queue. Views are held weakly, so one that is gone is skipped.
void EditVC::leaveRemoveMode() {
  if (!isTextLayerRemoveModeEnabled) return;
  isTextLayerRemoveModeEnabled = false;
  updateTextLayerRemoveMode();
  if (auto list = textCollectionView.lock()) list->reloadData();
}

void EditVC::applyPanelVisibility(int64_t row) {
  // The three tool rows share one strip and differ only in its contents, so any of them shows
  // toolsView.
  const bool strip = row == tools || row == effects || row == textures;
  if (auto v = toolsView.lock()) v->setHidden(!strip);
  if (auto v = textView.lock()) v->setHidden(row != text);
  if (auto v = exportView.lock()) v->setHidden(true);
  if (auto v = presetCollectionView.lock()) v->setHidden(row != kivs);
  // In the kivs row the tab view and the hint label exclude each other: with a photoEditsHost the
  // tab view shows, without one the hint does. In other rows both are hidden.
  if (auto v = editsTabView.lock()) v->setHidden(row != kivs || photoEditsHost == nullptr);
  if (editHintLabel) editHintLabel->setHidden(row != kivs || photoEditsHost != nullptr);
  // The look strip and its bar belong to the Filters row.
  if (auto v = filterCollectionView.lock()) v->setHidden(row != filtersMenu);
  if (auto v = shortcutContainerView.lock()) v->setHidden(row != filtersMenu);
  // A text layer's edit hid the top bar; another row gives it back.
  if (row != text && textPanelMode == TextPanelMode::edit) updateTextPanelControls();
}

void EditVC::showKivsPanel() {
  leaveRemoveMode();
  applyPanelVisibility(kivs);
  layoutOverlays();
}

void EditVC::showFiltersPanel() {
  leaveRemoveMode();
  applyPanelVisibility(filtersMenu);
  layoutOverlays();
}

void EditVC::showBasicTools() { showToolStrip("fxSelectedFalse"); }
void EditVC::effectsTap() { showToolStrip("fxSelectedTrue"); }
void EditVC::showTextureTools() { showToolStrip("textureSelected"); }

// The given name is posted before loadToolCV, so the choice of tools is already announced when the
// strip is told to load. All three callers end up passing tools, because applyPanelVisibility
// treats the tool rows alike.
void EditVC::showToolStrip(const std::string& notificationName) {
  leaveRemoveMode();
  auto& center = fnd::NotificationCenter::defaultCenter();
  center.post(notificationName);
  center.post("loadToolCV");
  center.post("scrollToolCV");
  applyPanelVisibility(tools);
  layoutOverlays();
}

void EditVC::showTextPanel() {
  applyPanelVisibility(text);
  selectTextLayer(std::nullopt);
  // The picture without text comes from the render queue, which keeps the main thread free; it
  // is an explicit request, so it is shown whatever the menu then is.
  renderPreview(selectedMenu_ != text, false);
  updateTextLayerViewsVisibility();
  if (auto scroll = previewScrollView.lock()) scroll->setZoomScale(scroll->minimumZoomScale());
  layoutOverlays();
}

void EditVC::scrollFiltersToStart(bool animated) {
  auto looks = filterCollectionView.lock();
  // The tests run left to right, so items are counted only once section 0 is known to exist; an
  // empty strip has no item {0, 0} to scroll to.
  if (!looks || looks->numberOfSections() < 1 || looks->numberOfItems(0) < 1) return;
  looks->scrollToItem({0, 0}, ui::CollectionView::ScrollPosition::centeredHorizontally, animated);
  if (auto bar = shortcutMenuVC.lock())
    if (auto strip = bar->shortcutCollectionView.lock()) strip->setContentOffset({0, 0}, animated);
}

void EditVC::syncFilterSelection() {
  if (!kivEditor) return;
  bool found = false;
  // The first match wins: break ends the inner loop and found ends the outer one. Without a match
  // selectedFilterIndex keeps its former value.
  for (size_t s = 0; s < filters.size() && !found; ++s)
    for (size_t i = 0; i < filters[s].filters.size(); ++i) {
      const auto& look = filters[s].filters[i];
      if (look && look->id && *look->id == kivEditor->selectedFilter) {
        selectedFilterIndex = {int64_t(s), int64_t(i)};
        found = true;
        break;
      }
    }
  fnd::print("syncFilterSelection: " + kivEditor->selectedFilter);
  if (auto slider = intensitySlider.lock()) slider->setValue(kivEditor->filterIntensity);
  if (auto label = intensityValueLabel.lock())
    if (auto text = editor::percentText(kivEditor->filterIntensity)) label->setText(*text);
  if (auto label = intensityLabel.lock()) {
    // The index may be left from an earlier list, hence the range checks. A negative value cast to
    // size_t becomes huge and fails them too.
    const auto s = size_t(selectedFilterIndex.section);
    const auto i = size_t(selectedFilterIndex.item);
    if (s < filters.size() && i < filters[s].filters.size() && filters[s].filters[i])
      label->setText(filters[s].filters[i]->longName.value_or(""));
  }
  if (auto looks = filterCollectionView.lock()) looks->reloadData();
  std::weak_ptr<EditVC> weak = self();
  // Scrolling waits for a later turn of the main queue, after the reload requested above. The weak
  // pointer keeps the queued block from prolonging the editor's life.
  fnd::DispatchQueue::main()->async([weak] {
    if (auto s = weak.lock()) s->scrollToSelectedFilter();
  });
}

void EditVC::scrollToSelectedFilter() {
  if (auto looks = filterCollectionView.lock()) {
    const auto& ip = selectedFilterIndex;
    if (ip.section < looks->numberOfSections() && ip.item < looks->numberOfItems(ip.section))
      looks->scrollToItem(ip, ui::CollectionView::ScrollPosition::centeredHorizontally, false);
  }
  fnd::NotificationCenter::defaultCenter().post("updateFilters");
}

void EditVC::setFavouriteButton() {
  auto button = filterFavoBtn.lock();
  if (!button || !kivEditor) return;
  const bool favourite = KivFavoriteCore::isFavorite(kivEditor->selectedFilter);
  button->setImage(ui::Image::named(favourite ? "favorite-fill" : "favorite-empty"));
  // The tag carries the state: favoriteTap reads it to choose between deleting and saving.
  button->setTag(favourite ? 1 : 0);
}

}  // namespace mirvok
