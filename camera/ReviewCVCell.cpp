/*
 * Builds a cell from a picture and a hidden button added above it, and lays both out on each
 * layout pass through the cell's weak references.
 */
#include "camera/ReviewCVCell.h"

namespace mirvok {
namespace {
constexpr double kTrashSide = 24;
}  // namespace

std::shared_ptr<ReviewCVCell> ReviewCVCell::make() {
  auto cell = std::make_shared<ReviewCVCell>(Key{});
  cell->init();
  auto image = ui::ImageView::make();
  image->setContentMode(ui::ContentMode::scaleAspectFill);
  auto trash = ui::Button::make(ui::Button::Type::custom);
  trash->setImage(ui::Image::named("icon-trash-small"));
  trash->setHidden(true);
  cell->contentView()->addSubview(image);
  cell->contentView()->addSubview(trash);
  cell->imageView = image;
  cell->trashButton = trash;
  return cell;
}

void ReviewCVCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const cg::Rect b = contentView()->bounds();
  if (auto image = imageView.lock()) image->setFrame(b);
  // The button keeps its size and is centred: in a 100 by 80 cell its origin is (38, 28).
  if (auto trash = trashButton.lock())
    trash->setFrame(cg::Rect((b.width() - kTrashSide) / 2, (b.height() - kTrashSide) / 2,
                             kTrashSide, kTrashSide));
}

}  // namespace mirvok
