/*
 * Builds the grid's cell around one picture view, which the content view owns; the cell keeps a
 * weak reference and locks it before each use.
 */
#include "home/GridCVCell.h"

#include "ui/UIKitHelpers.h"

namespace mirvok {

std::shared_ptr<GridCVCell> GridCVCell::make() {
  auto cell = std::make_shared<GridCVCell>(Key{});
  cell->init();
  auto picture = ui::ImageView::make();
  picture->setContentMode(ui::ContentMode::scaleAspectFill);
  picture->setClipsToBounds(true);
  cell->contentView()->addSubview(picture);
  cell->gridImageView = picture;
  return cell;
}

void GridCVCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  if (auto picture = gridImageView.lock()) picture->setFrame(contentView()->bounds());
}

void GridCVCell::applySelectionBorder(bool selected) {
  // The qualifier reaches the free function; the bare name would find this member instead.
  if (auto picture = gridImageView.lock()) mirvok::applySelectionBorder(*this, *picture, selected);
}

}  // namespace mirvok
