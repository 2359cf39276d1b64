// The text layers: the layer list's cells and operations, the inline text editor and the date
// switch.

#include <algorithm>

#include "editor/photo/EditVC.h"
#include "editor/photo/EditorCells.h"
#include "editor/photo/InlineTextEditOverlay.h"
#include "editor/photo/TextLayerRules.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "render/photo/TextCharacters.h"

namespace mirvok {
namespace {

// Turns a layer's stored number into a text alignment. Only 0, 2, 3 and 4 have cases, so 1 and any
// unknown value mean centre.
ui::TextAlignment alignmentOf(int64_t raw) {
  switch (raw) {
    case 0:
      return ui::TextAlignment::left;
    case 2:
      return ui::TextAlignment::right;
    case 3:
      return ui::TextAlignment::justified;
    case 4:
      return ui::TextAlignment::natural;
    default:
      return ui::TextAlignment::center;
  }
}

// The inverse of alignmentOf, and the two must be changed together. The round trip tidies unknown
// values: a stored 7 reads as centre and is written back as 1.
int64_t rawAlignment(ui::TextAlignment a) {
  switch (a) {
    case ui::TextAlignment::left:
      return 0;
    case ui::TextAlignment::right:
      return 2;
    case ui::TextAlignment::justified:
      return 3;
    case ui::TextAlignment::natural:
      return 4;
    default:
      return 1;
  }
}

}  // namespace

// The layer list's cells and taps.

std::shared_ptr<ui::CollectionViewCell> EditVC::textListCell(ui::CollectionView& view,
                                                             const ui::IndexPath& ip) {
  // The same list shows two things, the styles in edit mode and the layers otherwise, so the item
  // number indexes a different vector in each. didSelectTextListItem makes the same split.
  if (textPanelMode == TextPanelMode::edit) {
    auto cell = std::dynamic_pointer_cast<TextStyleCVCell>(
        view.dequeueReusableCell(TextStyleCVCell::kReuseIdentifier, ip));
    // An item beyond the styles, or a cell of another type, gets an empty cell. The cast to size_t
    // turns a negative item into a huge number, so this one test covers both ends.
    if (!cell || size_t(ip.item) >= textStyles.size()) return ui::CollectionViewCell::make();
    const TextStyle& style = textStyles[size_t(ip.item)];
    if (auto image = cell->imageView.lock()) image->setImage(style.thumbImage);
    const auto index = selectedTextLayerIndex();
    const bool current = index && kivEditor->textLayers[*index].styleId == style.id;
    if (auto bg = cell->bgView.lock()) {
      bg->layer().setBorderWidth(1);
      bg->setBackgroundColor(current
                                 ? ui::Color::named("ColorNEON").value_or(ui::Color::whiteColor())
                                 : ui::Color::whiteColor());
      bg->layer().setBorderColor(
          current ? ui::Color::black()
                  : ui::Color::named("ColorLightGray").value_or(ui::Color::black()));
    }
    cell->setAccessibilityIdentifier("textStyle." + style.id);
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<TextLayerOverviewCell>(
      view.dequeueReusableCell(TextLayerOverviewCell::kReuseIdentifier, ip));
  if (!cell || !kivEditor || size_t(ip.item) >= kivEditor->textLayers.size())
    return ui::CollectionViewCell::make();
  const TextLayerModel& layer = kivEditor->textLayers[size_t(ip.item)];
  cell->titleLabel->setText(layer.text.empty() ? "(Empty)" : layer.text);
  const TextStyle* style = findTextStyle(textStyles, layer.styleId);
  // A style id with no entry among the styles is shown as the id itself.
  cell->subtitleLabel->setText(uppercased(style ? style->name : layer.styleId));
  cell->removeButton->setHidden(!isTextLayerRemoveModeEnabled);
  cell->removeButton->setAccessibilityIdentifier("textLayerRemove." + std::to_string(ip.item));
  // Cells are reused and may carry the state of an earlier row. The jiggle is started or stopped
  // only when the state differs, so a reload does not restart it on rows already moving.
  if (cell->isMoveModeEnabled != isTextLayerRemoveModeEnabled) {
    cell->isMoveModeEnabled = isTextLayerRemoveModeEnabled;
    if (isTextLayerRemoveModeEnabled)
      cell->startJiggle();
    else
      cell->stopJiggle();
  }
  std::weak_ptr<EditVC> weak = self();
  // The id is copied into the callback because the layer reference points into the vector, which
  // may have changed by the time the button is tapped.
  cell->onRemoveTap = [weak, id = layer.id] {
    if (auto s = weak.lock()) s->removeTextLayer(id);
  };
  cell->applySelectionStyle(selectedTextLayerId == layer.id);
  cell->setAccessibilityIdentifier("textLayer." + std::to_string(ip.item));
  return cell;
}

// A tap picks a style in edit mode, leaves remove mode when that is on, and otherwise selects the
// layer. The tap that leaves remove mode does not also select.
void EditVC::didSelectTextListItem(ui::CollectionView& view, const ui::IndexPath& ip) {
  if (!kivEditor) return;
  if (textPanelMode == TextPanelMode::edit) {
    const auto index = selectedTextLayerIndex();
    if (!index || size_t(ip.item) >= textStyles.size()) return;
    const TextStyle& style = textStyles[size_t(ip.item)];
    TextLayerModel layer = kivEditor->textLayers[*index];
    // A text still at some style's own text follows the picked style; a typed one stays.
    const bool defaultText = isStyleDefaultText(layer.text);
    layer.styleId = style.id;
    if (layer.text.empty() || defaultText) layer.text = style.defaultText;
    // The layer is written back before the refreshes, since the list, the preview and the layer
    // views all read it from the editor.
    writeSelectedTextLayer(layer);
    updateTextToolTitle();
    view.reloadData();
    renderPreview(std::nullopt, false);
    updateStackButton();
    updateTextControls();
    syncTextLayerViews();
    selectCurrentTextStyle(true);
    return;
  }
  if (isTextLayerRemoveModeEnabled) {
    isTextLayerRemoveModeEnabled = false;
    updateTextLayerRemoveMode();
    view.reloadData();
  } else if (size_t(ip.item) < kivEditor->textLayers.size()) {
    selectTextLayer(kivEditor->textLayers[size_t(ip.item)].id);
  }
}

// List operations.

void EditVC::renumberTextLayerZIndices() {
  // Makes each zIndex equal the layer's place in the list, so later layers lie on top. Values 0,
  // 3, 7 become 0, 1, 2. It is run after a layer is removed, duplicated or moved.
  if (!kivEditor) return;
  auto& layers = kivEditor->textLayers;
  for (size_t i = 0; i < layers.size(); ++i) layers[i].zIndex = int64_t(i);
}

// Removes one layer with everything that refers to it: lock, view, edit snapshot, width reflow and
// selection. An unknown id changes nothing.
void EditVC::removeTextLayer(const fnd::UUID& id) {
  if (!kivEditor) return;
  auto& layers = kivEditor->textLayers;
  auto it = std::find_if(layers.begin(), layers.end(),
                         [&](const TextLayerModel& l) { return l.id == id; });
  if (it == layers.end()) return;
  lockedTextLayerIds.erase(id);
  layers.erase(it);
  if (auto view = textLayerViews.find(id); view != textLayerViews.end()) {
    view->second->removeFromSuperview();
    textLayerViews.erase(view);
  }
  // The model is brought into order first, and the state that names the layer is dropped next. The
  // list, views and preview are refreshed last, when nothing points at the removed layer.
  renumberTextLayerZIndices();
  if (textEditSessionSnapshot && textEditSessionSnapshot->id == id) textEditSessionSnapshot.reset();
  if (activeTextWidthReflowLayerId == id) clearTextWidthReflow();
  if (selectedTextLayerId == id) selectTextLayer(std::nullopt);
  // With no rows left there is nothing to remove, so the mode ends with the last layer.
  if (layers.empty()) isTextLayerRemoveModeEnabled = false;
  updateTextPanelControls();
  if (auto list = textCollectionView.lock()) list->reloadData();
  syncTextLayerViews();
  updateStackButton();
  renderPreview(std::nullopt, false);
}

void EditVC::duplicateTextLayer(const fnd::UUID& id) {
  if (!kivEditor) return;
  // The limit is tested before copying, so a full list stays untouched and the user gets the
  // alert.
  if (!canAddTextLayer(kivEditor->textLayers)) {
    presentTextLayerLimitAlert();
    return;
  }
  const auto copy = addDuplicateTextLayer(kivEditor->textLayers, id);
  if (!copy) return;
  // The copy starts unlocked, whatever the state of the layer it came from.
  lockedTextLayerIds.erase(*copy);
  renumberTextLayerZIndices();
  selectTextLayer(*copy);
  if (auto list = textCollectionView.lock()) list->reloadData();
  renderPreview(std::nullopt, false);
  updateStackButton();
}

void EditVC::toggleTextLayerLock(const fnd::UUID& id) {
  if (!kivEditor || std::none_of(kivEditor->textLayers.begin(), kivEditor->textLayers.end(),
                                 [&](const TextLayerModel& l) { return l.id == id; }))
    return;
  if (lockedTextLayerIds.contains(id)) {
    lockedTextLayerIds.erase(id);
  } else {
    // Locking also ends any gesture in progress. A corner drag under way finds its active id
    // cleared and stops changing the layer, and the guides fade out because no drag remains to
    // hide them.
    lockedTextLayerIds.insert(id);
    endTextGestureState();
    showXGuide(std::nullopt, true);
    showYGuide(std::nullopt, true);
  }
  // The selected layer needs only a sync to show its new lock state. Another layer is selected
  // instead.
  if (selectedTextLayerId == id)
    syncTextLayerViews();
  else
    selectTextLayer(id);
}

// Clears the corner drag's state. Scale and distance go back to 1 rather than 0, as the distance
// is used as a divisor.
void EditVC::resetHandleResize() {
  activeHandleResizeLayerId.reset();
  activeHandleResizeStartScale = 1;
  activeHandleResizeStartDistance = 1;
  activeHandleResizeAnchorPos = {0, 0};
  activeHandleResizeStartBounds = {0, 0};
  activeHandleResizeStartRotation = 0;
}

void EditVC::endTextGestureState() {
  resetHandleResize();
  clearTextWidthReflow();
  resetTextSnapState();
  rotationSnap = {};
}

// Empties the model first and then each piece of state that refers to a layer. With render false
// the preview is left alone, so the caller has to draw it when needed.
void EditVC::removeAllTextLayers(bool render) {
  if (!kivEditor) return;
  kivEditor->textLayers.clear();
  lockedTextLayerIds.clear();
  removeAllTextLayerViews();
  clearTextWidthReflow();
  textEditSessionSnapshot.reset();
  selectTextLayer(std::nullopt);
  if (auto list = textCollectionView.lock()) list->reloadData();
  syncTextLayerViews();
  updateTextPanelControls();
  updateStackButton();
  if (render) renderPreview(std::nullopt, false);
}

// Takes down the views and the gesture and guide state without touching the layer models.
// syncTextLayerViews uses it when no layers are left.
void EditVC::removeAllTextLayerViews() {
  for (auto& [id, layerView] : textLayerViews) layerView->removeFromSuperview();
  textLayerViews.clear();
  clearTextWidthReflow();
  resetTextSnapState();
  rotationSnap = {};
  showXGuide(std::nullopt, false);
  showYGuide(std::nullopt, false);
}

void EditVC::moveTextLayer(int64_t from, int64_t to) {
  if (!kivEditor) return;
  auto& layers = kivEditor->textLayers;
  if (from < 0 || size_t(from) >= layers.size()) return;
  // The layer is copied out before the erase, which would otherwise destroy it.
  TextLayerModel moved = layers[size_t(from)];
  layers.erase(layers.begin() + from);
  // The target counts places after the removal. Moving 0 to 2 in A, B, C leaves B, C and inserts A
  // at 2, giving B, C, A. A target of 9 is clamped to 2 and gives the same result.
  to = std::clamp<int64_t>(to, 0, int64_t(layers.size()));
  layers.insert(layers.begin() + to, std::move(moved));
  renumberTextLayerZIndices();
  syncTextLayerViews();
  renderPreview(selectedMenu_ != text, false);
}

void EditVC::confirmDeleteTextLayer(const TextLayerView& layerView) {
  if (selectedMenu_ != text) return;
  // The id is copied because the answer comes later, when the view may no longer exist. The action
  // passes it to removeTextLayer, which ignores an id that has gone.
  const fnd::UUID id = layerView.layerId;
  if (selectedTextLayerId != id) selectTextLayer(id);
  auto alert = ui::AlertController::make("Delete this text layer?", std::nullopt,
                                         ui::AlertController::Style::alert);
  std::weak_ptr<EditVC> weak = self();
  alert->addAction(ui::AlertAction::make("Yes", ui::AlertAction::Style::destructive,
                                         [weak, id](ui::AlertAction&) {
                                           if (auto s = weak.lock()) s->removeTextLayer(id);
                                         }));
  alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel));
  present(alert, true);
}

void EditVC::duplicateTextLayerFromView(const TextLayerView& layerView) {
  if (selectedMenu_ != text) return;
  if (selectedTextLayerId != layerView.layerId) selectTextLayer(layerView.layerId);
  duplicateTextLayer(layerView.layerId);
}

// Inline editing and the date switch.

bool EditVC::isStyleDefaultText(const std::string& text) const {
  // The text is compared with the default of every style, not just the layer's own, so a default
  // left from an earlier style still counts. The match is exact: one typed character makes it the
  // user's text.
  return std::any_of(textStyles.begin(), textStyles.end(),
                     [&](const TextStyle& s) { return s.defaultText == text; });
}

void EditVC::beginInlineTextEdit() {
  // The overlay is held weakly, so this finds an editor only while one is open and keeps a second
  // from being opened over it.
  if (activeTextEditOverlay.lock()) return;
  const auto index = selectedTextLayerIndex();
  if (!index) return;
  // This copy is the state before editing. The cancel callback carries it and puts it back whole.
  const TextLayerModel layer = kivEditor->textLayers[*index];
  const TextStyleDescriptor font = KivEditor::fontSpec(layer.styleId);
  auto viewIt = textLayerViews.find(layer.id);
  // The width before editing is what the saved text is wrapped to. A layer without a view uses the
  // full container width.
  const double width = viewIt != textLayerViews.end() ? viewIt->second->bounds().width()
                                                      : textOverlayContainer->bounds().width();
  const auto metrics = textRenderMetrics();
  InlineTextEditOverlay::Configuration config;
  config.text = layer.text;
  config.textColor = KivEditor::textColor(layer);
  config.alignment = alignmentOf(layer.alignment);
  config.fontName = font.fontName;
  config.uppercased = font.uppercased;
  // Without render metrics a base of 16 is used, so a multiplier of 1.5 gives an edit size of 24.
  config.editFontSize = font.sizeMultiplier * (metrics ? metrics->first : 16);
  config.styleId = layer.styleId;
  config.photoCaptureDate = photoCaptureDate;
  config.selectsText = isStyleDefaultText(layer.text);
  auto overlay = InlineTextEditOverlay::make(config);
  std::weak_ptr<EditVC> weak = self();
  overlay->onAlignmentChanged = [weak](ui::TextAlignment a) {
    if (auto s = weak.lock()) s->applyInlineTextAlignment(a);
  };
  overlay->onSave = [weak, width](const std::string& typed) {
    if (auto s = weak.lock()) s->saveInlineEditedText(typed, width);
  };
  overlay->onCancel = [weak, layer, newLayer = unsavedNewTextLayerId == layer.id] {
    if (auto s = weak.lock()) s->cancelInlineTextEdit(layer, newLayer);
  };
  overlay->present(*view());
  activeTextEditOverlay = overlay;
}

void EditVC::applyInlineTextAlignment(ui::TextAlignment alignment) {
  // Alignment is applied to the layer while the editor is still open, so the preview follows at
  // once. Cancelling undoes it along with the text.
  if (const auto index = selectedTextLayerIndex()) {
    TextLayerModel layer = kivEditor->textLayers[*index];
    layer.alignment = rawAlignment(alignment);
    writeSelectedTextLayer(layer);
    updateTextToolTitle();
    updateTextPanelButtonTitles(layer);
  }
  renderPreview(std::nullopt, false);
  syncTextLayerViews();
}

void EditVC::saveInlineEditedText(const std::string& typed, double maxWidth) {
  const auto index = selectedTextLayerIndex();
  // Saving turns a newly added layer into a lasting one. With the id cleared, a later edit that is
  // cancelled restores the layer instead of removing it.
  if (index && unsavedNewTextLayerId == kivEditor->textLayers[*index].id)
    unsavedNewTextLayerId.reset();
  // Text of nothing but spaces and line breaks is stored as empty. The layer itself stays in the
  // list, where it is titled "(Empty)".
  if (trimmingWhitespaceAndNewlines(typed).empty()) {
    if (index) {
      TextLayerModel layer = kivEditor->textLayers[*index];
      layer.text.clear();
      writeSelectedTextLayer(layer);
    }
    updateTextToolTitle();
    refreshAfterTextChange(true);
    return;
  }
  const std::string normalised = editor::storedLineBreaks(typed);
  if (index) {
    TextLayerModel layer = kivEditor->textLayers[*index];
    const auto metrics = textRenderMetrics();
    // Wrapping needs both a view and metrics. Without them the text is stored with just the typed
    // line breaks.
    if (textLayerViews.contains(layer.id) && metrics)
      layer.text = reflowLayerText(normalised, layer, metrics->first, metrics->second, maxWidth);
    else
      layer.text = normalised;
    writeSelectedTextLayer(layer);
    updateTextToolTitle();
  }
  refreshAfterTextChange(true);
}

void EditVC::cancelInlineTextEdit(const TextLayerModel& before, bool newLayer) {
  if (!kivEditor) return;
  // A layer that was added for this edit and never saved is removed entirely, since it has no
  // earlier state worth restoring.
  if (newLayer) {
    removeTextLayer(before.id);
    return;
  }
  for (auto& layer : kivEditor->textLayers)
    if (layer.id == before.id) layer = before;
  if (const auto index = selectedTextLayerIndex()) {
    updateTextToolTitle();
    updateTextPanelButtonTitles(kivEditor->textLayers[*index]);
  }
  refreshAfterTextChange(true);
}

void EditVC::textSwitchChanged(bool on) {
  if (!kivEditor) return;
  const auto index = selectedTextLayerIndex();
  if (on) {
    const std::string stamp = editor::dateStampText(fnd::Date::now());
    // With a layer selected, its text and style are overwritten by the date. A new layer is added
    // only when none is selected.
    if (index) {
      TextLayerModel layer = kivEditor->textLayers[*index];
      layer.text = stamp;
      layer.styleId = "date";
      writeSelectedTextLayer(layer);
      updateTextToolTitle();
    } else if (!canAddTextLayer(kivEditor->textLayers)) {
      // Nothing was added, so the switch is put back to off to match before the alert is shown.
      if (auto sw = textDateSwitch.lock()) sw->setOn(false);
      presentTextLayerLimitAlert();
      return;
    } else {
      TextLayerModel layer;
      layer.text = stamp;
      layer.styleId = "date";
      // The new layer goes above the last one in the list: after a last zIndex of 4 it gets 5, and
      // in an empty list it gets 0.
      layer.zIndex = kivEditor->textLayers.empty() ? 0 : kivEditor->textLayers.back().zIndex + 1;
      kivEditor->textLayers.push_back(layer);
      selectTextLayer(layer.id);
    }
  } else if (index) {
    // Switching off empties the selected layer's text but keeps the layer and its style.
    TextLayerModel layer = kivEditor->textLayers[*index];
    layer.text.clear();
    writeSelectedTextLayer(layer);
    updateTextToolTitle();
  }
  refreshAfterTextChange(true);
}

}  // namespace mirvok
