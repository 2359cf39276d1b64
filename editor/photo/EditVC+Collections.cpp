// The four collection views of the editor's bottom area, told apart by tag: the menu row (1),
// the text list (2), the texture variants (3) and the look strip (any other).

#include <string>

#include "Model/UserDefaultsFlags.h"
#include "editor/photo/EditVC.h"
#include "editor/photo/EditorCells.h"
#include "editor/photo/FilterThumbnailManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "render/photo/LAdjustments.h"
#include "render/photo/TextCharacters.h"
#include "ui/KitCells.h"

namespace mirvok {
namespace {

// Seconds a newly rendered look thumbnail takes to fade in; one that is already at hand appears
// without it.
constexpr double kThumbnailFade = 0.3;

// The result is empty when no colour has that name, so callers that need a real colour test it
// first, while setters that accept an optional get it as it is.
std::optional<ui::Color> colour(const char* name) { return ui::Color::named(name); }

}  // namespace

// In the look strip each entry of filters is a section of its own, so an index path there means
// group first, look second. The other three lists are flat and use section 0.
int64_t EditVC::numberOfSections(ui::CollectionView& view) {
  switch (view.tag()) {
    case editor::kMenuTag:
    case editor::kTextListTag:
    case editor::kTextureTag:
      return 1;
    default:
      return int64_t(filters.size());
  }
}

// These counts must agree with the arrays that cellForItem reads for the same tag; a row counted
// here but absent there comes out as a blank cell or an index past the end.
int64_t EditVC::numberOfItems(ui::CollectionView& view, int64_t section) {
  switch (view.tag()) {
    case editor::kMenuTag:
      return int64_t(menu.size());
    case editor::kTextListTag:
      // One list serves two sets of data: the styles to pick from in edit mode, the photo's own
      // text layers otherwise. The count changes with textPanelMode, so a change of mode needs a
      // reload of the list.
      if (textPanelMode == TextPanelMode::edit) return int64_t(textStyles.size());
      return kivEditor ? int64_t(kivEditor->textLayers.size()) : 0;
    case editor::kTextureTag:
      return int64_t(texturesMenu.size());
    default:
      // A section outside filters counts as empty: with 5 groups, sections 5 and -1 both give 0.
      return section >= 0 && size_t(section) < filters.size()
                 ? int64_t(filters[size_t(section)].filters.size())
                 : 0;
  }
}

// Row 0 is titled "Edits" whatever menu holds there; any other row must be a valid index into
// menu, as it is not tested here. A cell of another class, or one whose button has gone, is left
// untouched.
void EditVC::configureMenuCell(ui::CollectionViewCell& cell, int64_t row) {
  auto* menuCell = dynamic_cast<MenuCVCell*>(&cell);
  auto button = menuCell ? menuCell->menuButton.lock() : nullptr;
  if (!button) return;
  button->setTitle(uppercased(row == 0 ? "Edits" : menu[size_t(row)]));
  button->setUserInteractionEnabled(false);  // the cell takes the tap
  // Selection is read from selectedMenu_, not from the cell, so a row changes its colours only
  // when it is configured again. That is why didSelectMenuItem reloads the old row as well as the
  // new one.
  if (selectedMenu_ == row) {
    button->setBackgroundColor(colour("ColorNEON"));
    button->setTitleColor(ui::Color::black());
    button->layer().setBorderColor(colour("ColorBorder"));
  } else {
    button->setBackgroundColor(colour("ColorBackground"));
    button->setTitleColor(colour("ColorButton"));
    button->layer().setBorderColor(colour("ColorText"));
  }
  // Lays the button out now, while the caller's no-animation block is still open; a later layout
  // pass would fall outside it.
  button->layoutIfNeeded();
}

// Steps 4 to 6 of the look cell: selection, then the no-look section's own colours.
void EditVC::configureLookCell(ui::CollectionViewCell& cell, const ui::IndexPath& ip,
                               bool selected) {
  // Runs for freshly dequeued cells and for cells already on screen, so each branch has to undo
  // what the other one sets, or a reused cell would keep its former state. The border colour may
  // stay behind, since a width of 0 hides it.
  auto* look = dynamic_cast<FilterCVCell*>(&cell);
  if (!look) return;
  auto fade = look->fadeView.lock();
  auto band = look->filterNameBgView.lock();
  auto label = look->filterLabel.lock();
  auto icon = look->intensityIcon.lock();
  if (!fade || !band || !label || !icon) return;
  // The path is not tested here and must lie inside filters; cellForItem checks it before calling.
  const auto& filter = filters[size_t(ip.section)].filters[size_t(ip.item)];
  if (selected) {
    fade->setBackgroundColor(ui::Color::black().withAlphaComponent(0.2));
    fade->layer().setBorderWidth(4);
    fade->layer().setBorderColor(colour("ColorNEON"));
    band->setBackgroundColor(colour("ColorNEON"));
    label->setTextColor(ui::Color::black());
    icon->setHidden(false);
  } else {
    fade->setBackgroundColor(ui::Color::clear());
    fade->layer().setBorderWidth(0);
    band->setBackgroundColor(filter ? filter->color : std::nullopt);
    label->setTextColor(ui::Color::black());
    icon->setHidden(true);
  }
  // Has to come after the branch above, because it overrides it: section 0 shows neither neon nor
  // the intensity icon. A selected look there is marked by its label alone, white instead of gray,
  // and the border of 4 just set goes back to 0.
  if (ip.section == 0) {
    fade->setBackgroundColor(ui::Color::clear());
    band->setBackgroundColor(ui::Color::black());
    if (auto gray = colour("ColorGray")) label->setTextColor(*gray);
    icon->setHidden(true);
    if (selected) {
      fade->layer().setBorderWidth(0);
      label->setTextColor(ui::Color::whiteColor());
    }
  }
}

// A collection view must be given a cell for every path it asks about, so a failed dequeue or a
// row outside the data is answered with a plain empty cell instead of null.
std::shared_ptr<ui::CollectionViewCell> EditVC::cellForItem(ui::CollectionView& view,
                                                            const ui::IndexPath& ip) {
  switch (view.tag()) {
    case editor::kMenuTag: {
      // Row 0 is an icon cell while the newPhotoEditsTab flag is off and an ordinary titled cell
      // while it is on. The icon depends on selectedMenu_, so this row too needs a reload when the
      // selection changes.
      if (ip.item == 0 && !userDefaultsBool("newPhotoEditsTab", true)) {
        auto cell = std::dynamic_pointer_cast<MenuKivCVCell>(view.dequeueReusableCell("menuKivCell", ip));
        if (!cell) return ui::CollectionViewCell::make();
        if (auto image = cell->imageView.lock())
          image->setImage(ui::Image::named(selectedMenu_ == 0 ? "menu-preset-tint" : "menu-preset"));
        // Both kinds of first cell carry the same identifier, "menu.0", so whoever looks the row
        // up by it need not know the flag.
        cell->setAccessibilityIdentifier("menu.0");
        return cell;
      }
      auto cell = std::dynamic_pointer_cast<MenuCVCell>(view.dequeueReusableCell("menuCell", ip));
      if (!cell) return ui::CollectionViewCell::make();
      // Keeps the new title and colours of a reused or reloaded cell from animating into place.
      ui::View::performWithoutAnimation([&] { configureMenuCell(*cell, ip.item); });
      cell->setAccessibilityIdentifier("menu." + std::to_string(ip.item));
      return cell;
    }
    case editor::kTextListTag:
      return textListCell(view, ip);
    case editor::kTextureTag: {
      auto cell = std::dynamic_pointer_cast<TextureCVCell>(view.dequeueReusableCell("textureCell", ip));
      if (!cell || size_t(ip.item) >= texturesMenu.size()) return ui::CollectionViewCell::make();
      // Titles come from texturesMenu and ids from activeTextures_, matched by index alone: title
      // 2 belongs to id 2. The two arrays must keep the same order.
      if (auto name = cell->nameLabel.lock()) name->setText(texturesMenu[size_t(ip.item)]);
      const int64_t id = currentTextureId();
      // The selected row is worked out from the id stored in the edit, not remembered. With ids 0,
      // 4, 7 and a stored 7 the loop stops at row 2; an id that is not in the list leaves row 0
      // selected.
      int64_t selectedIndex = 0;
      for (size_t i = 0; i < activeTextures_.size(); ++i)
        if (activeTextures_[i].id == id) {
          selectedIndex = int64_t(i);
          break;
        }
      const bool selected = ip.item == selectedIndex;
      cell->setSelected(selected);
      // The two flags mark the first and the last row; with a single variant both are true.
      cell->updateSelectionAppearance(ip.item == 0, ip.item == int64_t(texturesMenu.size()) - 1);
      auto bg = cell->bgView.lock();
      auto name = cell->nameLabel.lock();
      if (selected) {
        // Setting the cell's flag alone does not tell the collection view, so its own selection is
        // brought into line here, without scrolling and without animation.
        view.selectItem(ip, false, ui::CollectionView::ScrollPosition::none);
        if (bg) bg->setBackgroundColor(colour("ColorNEON"));
        if (name) name->setTextColor(ui::Color::black());
      } else {
        if (bg) bg->setBackgroundColor(colour("ColorBackground"));
        if (name)
          if (auto c = colour("ColorText")) name->setTextColor(*c);
      }
      cell->setAccessibilityIdentifier("texture." + std::to_string(ip.item));
      return cell;
    }
    default: {
      auto cell = std::dynamic_pointer_cast<FilterCVCell>(
          view.dequeueReusableCell(FilterCVCell::kReuseIdentifier, ip));
      // The section is tested before the item, because the item test already indexes filters with
      // it.
      if (!cell || size_t(ip.section) >= filters.size() ||
          size_t(ip.item) >= filters[size_t(ip.section)].filters.size())
        return ui::CollectionViewCell::make();
      const auto& look = filters[size_t(ip.section)].filters[size_t(ip.item)];
      if (auto image = cell->filterImageView.lock()) {
        image->setContentMode(ui::ContentMode::scaleAspectFill);
        image->setClipsToBounds(true);
        // A thumbnail at hand is shown at once. Otherwise the image view turns transparent, which
        // also hides the picture a reused cell still holds, and a render is queued that fades the
        // right one in.
        if (auto thumbnail = filterThumbnailManager->thumbnail(ip.section, ip.item)) {
          image->setImage(thumbnail);
          image->setAlpha(1);
        } else {
          image->setAlpha(0);
          loadFilterThumbnail(ip);
        }
      }
      if (auto border = cell->borderView.lock()) {
        border->layer().setBorderColor(ui::Color::black());
        border->layer().setBorderWidth(1);
      }
      if (auto ig = cell->igImageView.lock()) ig->setHidden(true);
      if (auto label = cell->filterLabel.lock()) label->setText(look ? look->shortName.value_or("") : "");
      configureLookCell(*cell, ip, ip == selectedFilterIndex);
      cell->setAccessibilityIdentifier("look." + std::to_string(ip.section) + "." +
                                       std::to_string(ip.item));
      return cell;
    }
  }
}

// Queues the render of one thumbnail and hands the result to the cell. Without a base picture, a
// look at that path or an id for it nothing is queued, and the cell's image stays transparent
// until the cell is configured again.
void EditVC::loadFilterThumbnail(const ui::IndexPath& ip) {
  const ImageRef base = filterThumbnailManager->baseImage();
  if (!base || size_t(ip.section) >= filters.size() ||
      size_t(ip.item) >= filters[size_t(ip.section)].filters.size())
    return;
  const auto& look = filters[size_t(ip.section)].filters[size_t(ip.item)];
  if (!look || !look->id) return;
  std::weak_ptr<EditVC> weak = self();
  // The job gets its own copies of the base, the path and the id, so it reads nothing from filters
  // or the editor while those may change on the main thread. The weak pointer lets the editor go
  // even with jobs still waiting.
  thumbnailQueue_->addOperation([weak, base, ip, id = *look->id] {
    // Spares the cost of a render whose editor closed while the job was waiting.
    if (weak.expired()) return;
    ImageRef thumbnail = FilterThumbnailManager::renderThumbnail(id, base, true);
    // Views may be touched only on the main thread, so the finished picture goes back there.
    fnd::DispatchQueue::main()->async([weak, ip, thumbnail] {
      auto self = weak.lock();
      if (!self) return;
      auto looks = self->filterCollectionView.lock();
      if (!looks) return;
      auto cell = std::dynamic_pointer_cast<FilterCVCell>(looks->cellForItem(ip));
      // The strip may have scrolled during the render and given the cell to another look. The cell
      // is therefore looked up again by path and asked for its path in return; for a look now off
      // screen there is no cell, and the picture is not applied.
      if (!cell || looks->indexPathForCell(*cell) != ip) return;
      if (auto image = cell->filterImageView.lock())
        ui::View::animate(kThumbnailFade, [&] {
          image->setImage(thumbnail);
          image->setAlpha(1);
        });
    });
  });
}

std::shared_ptr<ui::CollectionReusableView> EditVC::viewForSupplementaryElement(
    ui::CollectionView& view, const std::string& kind, const ui::IndexPath& ip) {
  if (view.tag() == editor::kMenuTag || view.tag() == editor::kTextListTag ||
      view.tag() == editor::kTextureTag)
    return view.dequeueReusableSupplementaryView(kind, "header", ip);
  // The strip has section headers only. Any other kind, and a failed dequeue, gets an empty view,
  // because the collection view needs one back.
  if (kind != ui::CollectionView::elementKindSectionHeader)
    return ui::CollectionReusableView::make();
  auto header = std::dynamic_pointer_cast<FilterSectionHeaderView>(
      view.dequeueReusableSupplementaryView(kind, "header", ip));
  if (!header) return ui::CollectionReusableView::make();
  if (size_t(ip.section) < filters.size())
    header->label->setText(uppercased(filters[size_t(ip.section)].section));
  return header;
}

// Spacing, sizes, insets and header sizes all come from the editor:: rules, chosen by tag; these
// methods only collect the measurements the rules ask for.
std::optional<double> EditVC::minimumLineSpacing(ui::CollectionView& view, int64_t) {
  return editor::minimumLineSpacing(view.tag());
}

std::optional<cg::Size> EditVC::sizeForItem(ui::CollectionView& view, const ui::IndexPath&) {
  // The parameter named view hides the method, hence this->view(): the width passed on is that of
  // the editor's whole view, not of the collection view being laid out.
  return editor::itemSize(view.tag(), textPanelMode, this->view()->frame().width());
}

std::optional<ui::EdgeInsets> EditVC::insetForSection(ui::CollectionView& view, int64_t) {
  // The rule receives the flow layout's own inset; a layout of another class passes zero insets.
  auto flow = std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(view.collectionViewLayout());
  return editor::sectionInset(view.tag(), flow ? flow->sectionInset : ui::EdgeInsets{},
                              view.bounds().height());
}

std::optional<cg::Size> EditVC::referenceSizeForHeader(ui::CollectionView& view, int64_t section) {
  return editor::headerSize(view.tag(), section, view.bounds().height());
}

void EditVC::didSelectItem(ui::CollectionView& view, const ui::IndexPath& ip) {
  switch (view.tag()) {
    case editor::kMenuTag:
      didSelectMenuItem(view, ip);
      return;
    case editor::kTextListTag:
      didSelectTextListItem(view, ip);
      return;
    case editor::kTextureTag:
      didSelectTexture(ip);
      return;
    default:
      didSelectLook(view, ip);
  }
}

void EditVC::didSelectMenuItem(ui::CollectionView& menuView, const ui::IndexPath& ip) {
  const int64_t previous = selectedMenu_;
  // Must be worked out before setSelectedMenu, which is given the new row to store.
  const bool same = ip.item == previous;
  setSelectedMenu(ip.item);
  ui::View::performWithoutAnimation([&] {
    std::vector<ui::IndexPath> reload{ip};
    // The former row joins the reload only if it is a different one, so no path is listed twice,
    // and only if it lies inside menu. Going from row 1 to row 3 reloads 3 and 1; tapping 3 again
    // reloads 3 alone.
    if (!same && previous >= 0 && previous < int64_t(menu.size())) reload.push_back({0, previous});
    menuView.reloadItems(reload);
  });
  menuView.scrollToItem(ip, ui::CollectionView::ScrollPosition::centeredHorizontally, true);
  // A second tap on the open row goes back to the start of its panel. Cases that break here
  // continue into the switch below and show their panel again; tools, effects and textures only
  // post the notice and return, so their panel is not shown anew.
  if (same) {
    switch (ip.item) {
      case kivs:
        // The edits panel comes with the presets issue; with a host its tab is told.
        if (photoEditsHost) photoEditsHost->reselectTab();
        break;
      case filtersMenu:
        scrollFiltersToStart(true);
        break;
      case tools:
      case effects:
      case textures:
        fnd::NotificationCenter::defaultCenter().post("scrollToolCV", nullptr,
                                                      {{"animated", std::any(true)}});
        return;
      default:
        break;
    }
  }
  switch (ip.item) {
    case kivs:
      showKivsPanel();
      if (auto panel = presetVC.lock()) panel->scrollToStart(true);
      break;
    case filtersMenu:
      showFiltersPanel();
      break;
    case tools:
      showBasicTools();
      break;
    case effects:
      effectsTap();
      break;
    case textures:
      showTextureTools();
      break;
    case text:
      showTextPanel();
      break;
    default:
      fnd::print("Nothing");
  }
}

void EditVC::didSelectLook(ui::CollectionView& strip, const ui::IndexPath& ip) {
  if (!kivEditor || size_t(ip.section) >= filters.size() ||
      size_t(ip.item) >= filters[size_t(ip.section)].filters.size())
    return;
  // Set before any cell is repainted: cells off screen are not touched below and take their state
  // from this path when cellForItem next configures them.
  selectedFilterIndex = ip;
  kivEditor->currentFilterIntensity = 1.0f;
  for (const auto& visible : strip.visibleCells())
    if (auto at = strip.indexPathForCell(*visible)) configureLookCell(*visible, *at, false);
  // There is no cell when the look is off screen, and then there is nothing to mark or centre.
  if (auto tapped = strip.cellForItem(ip)) {
    configureLookCell(*tapped, ip, true);
    strip.scrollToItem(ip, ui::CollectionView::ScrollPosition::centeredHorizontally, true);
  }
  const auto& look = filters[size_t(ip.section)].filters[size_t(ip.item)];
  if (!look) return;
  // Tapping the look already applied changes no look: it opens the intensity slider in place of
  // the close and done buttons. Any other look is applied at full strength, 1.0, by the lines
  // after this block.
  if (look->id && *look->id == kivEditor->selectedFilter) {
    // The first item of section 0 is left out, so a second tap on it opens no slider.
    if (ip.section == 0 && ip.item == 0) return;
    setFavouriteButton();
    // Taken before the slider can move, so the strength from before this adjustment stays known.
    intensityBeforeEdit = kivEditor->filterIntensity;
    if (auto v = intensityView.lock()) v->setHidden(false);
    if (auto v = closeButton.lock()) v->setHidden(true);
    if (auto v = doneButton.lock()) v->setHidden(true);
    if (auto pill = stackButton.lock()) pill->setEnabled(false);
    return;
  }
  if (auto label = intensityValueLabel.lock())
    if (auto t = editor::percentText(selectedfilterIntensity)) label->setText(*t);
  if (auto label = intensityLabel.lock()) label->setText(look->longName.value_or(""));
  if (auto slider = intensitySlider.lock()) slider->setValue(1.0f);
  kivEditor->selectedFilter = look->id.value_or("");
  kivEditor->filterIntensity = 1.0f;
  setFavouriteButton();
  renderPreview(std::nullopt, false);
  updateStackButton();
}

// The five names are matched as plain text and appear again in the table of didSelectTexture; a
// new texture tool has to be added in both places. Without an editor, or with another tool
// selected, the answer is 0.
int64_t EditVC::currentTextureId() const {
  if (!kivEditor) return 0;
  const LAdjustments& a = *kivEditor->adjustments;
  if (selectedTool == "Paper") return a.texturePaperID;
  if (selectedTool == "Light") return a.textureLightID;
  if (selectedTool == "Digital") return a.textureDigitalID;
  if (selectedTool == "Dust") return a.textureDustID;
  if (selectedTool == "Edge") return a.textureEdgeID;
  fnd::print("No selectedTool");
  return 0;
}

void EditVC::didSelectTexture(const ui::IndexPath& ip) {
  if (!kivEditor || size_t(ip.item) >= activeTextures_.size()) return;
  const int64_t id = activeTextures_[size_t(ip.item)].id;
  LAdjustments& a = *kivEditor->adjustments;
  // Member pointers let one piece of code serve all five tools. With "Dust" selected,
  // a.*(fields->id) is a.textureDustID and a.*(fields->rotation) is a.textureDustRotation.
  struct Fields {
    const char* tool;
    int64_t LAdjustments::*id;
    int64_t LAdjustments::*rotation;
  };
  static constexpr Fields kFields[] = {
      {"Paper", &LAdjustments::texturePaperID, &LAdjustments::texturePaperRotation},
      {"Light", &LAdjustments::textureLightID, &LAdjustments::textureLightRotation},
      {"Digital", &LAdjustments::textureDigitalID, &LAdjustments::textureDigitalRotation},
      {"Dust", &LAdjustments::textureDustID, &LAdjustments::textureDustRotation},
      {"Edge", &LAdjustments::textureEdgeID, &LAdjustments::textureEdgeRotation}};
  const Fields* fields = nullptr;
  for (const auto& f : kFields)
    if (selectedTool == f.tool) fields = &f;
  if (!fields) {
    fnd::print("No selectedTool");
    return;
  }
  a.*(fields->id) = id;
  // A newly picked variant starts without rotation, and the button title goes back with it:
  // rotation 0 reads as "Variant: 1".
  a.*(fields->rotation) = 0;
  if (auto button = textureRotaionBtn.lock()) button->setTitle(uppercased("Variant: 1"));
  // Id 0 leaves the slider nothing to act on, so it is disabled and dimmed to 0.3. The slider is
  // not touched for "Edge".
  if (selectedTool != "Edge")
    if (auto slider = textureSlider.lock()) {
      slider->setEnabled(id != 0);
      slider->setAlpha(id != 0 ? 1 : 0.3);
    }
  auto strip = textureCollectionView.lock();
  // Has to follow the assignment of the id, since cellForItem finds the selected row from the
  // stored value.
  if (strip) strip->reloadData();
  std::weak_ptr<EditVC> weak = self();
  // Reloading clears the collection view's selection, so selecting and scrolling wait for a later
  // turn of the main queue. By then the editor or the strip may have gone, and both are looked up
  // again.
  fnd::DispatchQueue::main()->async([weak, ip] {
    auto s = weak.lock();
    if (!s) return;
    if (auto strip = s->textureCollectionView.lock()) {
      strip->selectItem(ip, false, ui::CollectionView::ScrollPosition::none);
      strip->scrollToItem(ip, ui::CollectionView::ScrollPosition::centeredHorizontally, true);
    }
  });
  renderPreview(std::nullopt, false);
  updateStackButton();
}

void EditVC::scrollViewDidScroll(ui::ScrollView& scrollView) { postHighlightedSection(scrollView); }

void EditVC::postHighlightedSection(ui::ScrollView& scrollView) {
  auto looks = filterCollectionView.lock();
  // The scroll callback can come from other scroll views of the editor too; only the look strip is
  // of interest.
  if (!looks || &scrollView != looks.get()) return;
  const cg::Point offset = looks->contentOffset();
  const cg::Size size = looks->bounds().size;
  // The middle of the visible part, in content coordinates: scrolled to x 300 with a width of 400,
  // the probe is at x 500. If it falls between cells there is no path and nothing is posted, so
  // observers keep the last section.
  const cg::Point probe{offset.x + size.width / 2, offset.y + size.height / 2};
  if (auto ip = looks->indexPathForItem(probe))
    fnd::NotificationCenter::defaultCenter().post("updateHighlightedSection", nullptr,
                                                  {{"section", std::any(ip->section)}});
}

// Text layers move in the list only in its overview with remove mode on.

bool EditVC::allowsTextLayerDrag(const ui::CollectionView& view) const {
  return view.tag() == editor::kTextListTag && textPanelMode == TextPanelMode::overview &&
         isTextLayerRemoveModeEnabled;
}

std::vector<ui::DragItem> EditVC::itemsForBeginning(ui::CollectionView& view,
                                                    const ui::IndexPath& ip) {
  // An empty list tells the collection view not to start a drag.
  if (!allowsTextLayerDrag(view) || !kivEditor || size_t(ip.item) >= kivEditor->textLayers.size())
    return {};
  // The item carries its starting path along, which performDrop reads back as the source.
  return {ui::DragItem{kivEditor->textLayers[size_t(ip.item)].text, ip}};
}

ui::DropProposal EditVC::dropSessionDidUpdate(ui::CollectionView& view,
                                              const std::optional<ui::IndexPath>&) {
  if (!allowsTextLayerDrag(view)) return {ui::DropProposal::Operation::forbidden};
  return {ui::DropProposal::Operation::move,
          ui::DropProposal::Intent::insertAtDestinationIndexPath};
}

void EditVC::performDrop(ui::CollectionView& view, ui::DropCoordinator& coordinator) {
  if (!allowsTextLayerDrag(view) || !kivEditor || !coordinator.destinationIndexPath) return;
  auto& layers = kivEditor->textLayers;
  const int64_t to = coordinator.destinationIndexPath->item;
  for (const ui::DragItem& item : coordinator.items) {
    const int64_t from = item.sourceIndexPath.item;
    // Both ends must name existing layers; an item that fails this is skipped and the others still
    // move.
    if (from < 0 || size_t(from) >= layers.size() || to < 0 || size_t(to) >= layers.size())
      continue;
    // The layers and the list change inside the same batch: one delete and one insert, so the item
    // count the view asks for afterwards matches what it expects.
    view.performBatchUpdates([&] {
      TextLayerModel moved = layers[size_t(from)];
      layers.erase(layers.begin() + from);
      // The target index counts after the removal. With A B C D, from 0 and to 2, the erase leaves
      // B C D and the insert gives B C A D; with to 3 the layer lands at the end. The copy is
      // taken first, because erase destroys the element.
      layers.insert(layers.begin() + to, std::move(moved));
      renumberTextLayerZIndices();
      view.deleteItems({item.sourceIndexPath});
      view.insertItems({{0, to}});
    });
    coordinator.drop(item, {0, to});
  }
  // Done once after all items have moved, so views and preview are brought up to date from the
  // final order.
  syncTextLayerViews();
  renderPreview(selectedMenu_ != text, false);
}

bool EditVC::canMoveItem(ui::CollectionView& view, const ui::IndexPath&) {
  // Wider than allowsTextLayerDrag: this kind of reordering needs the overview but not remove
  // mode.
  return view.tag() == editor::kTextListTag && textPanelMode == TextPanelMode::overview;
}

void EditVC::moveItem(ui::CollectionView& view, const ui::IndexPath& from, const ui::IndexPath& to) {
  if (canMoveItem(view, from)) moveTextLayer(from.item, to.item);
}

}  // namespace mirvok
