// The camera's two strips, told apart by tag: the looks by section (0) and the photos of the
// burst under review (1).

#include <numbers>

#include "camera/MIRVOKCamVC.h"
#include "camera/ReviewCVCell.h"
#include "editor/photo/EditorCells.h"
#include "editor/photo/FilterThumbnailManager.h"
#include "home/HomeVC.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "render/photo/TextCharacters.h"

namespace mirvok {
namespace {

// Serves cells, headers, sizes and taps to the two strips, with each callback branching on the
// view's tag. Cells are built from allFilters and capturedPhotos, and styleLookCell draws a look
// both when its cell is built and when a tap moves the selection. Look pictures come from a cache;
// on a miss, a background render fills the cache and fades the picture into visible cells that
// still want it. A tap moves selectedFilterIndex or selectedReviewImage, then publishes a snapshot
// for a look or swaps the preview picture for a photo.
const cg::Size kLookCellSize{74, 94};
const cg::Size kReviewCellSize{54, 90};
constexpr double kLineSpacing = 6;
constexpr double kHeaderWidth = 14;
constexpr double kThumbnailFade = 0.3;

std::optional<ui::Color> colour(const char* name) { return ui::Color::named(name); }

// The accent colour of the favourites' header, read once.
const std::optional<ui::Color>& accentColour() {
  static const std::optional<ui::Color> accent = colour("ColorAccent");
  return accent;
}

}  // namespace

int64_t MIRVOKCamVC::numberOfSections(ui::CollectionView& view) {
  switch (view.tag()) {
    case kLookStripTag:
      return int64_t(allFilters.size());
    case kReviewStripTag:
      return 1;
    default:
      return 0;
  }
}

int64_t MIRVOKCamVC::numberOfItems(ui::CollectionView& view, int64_t section) {
  switch (view.tag()) {
    case kLookStripTag:
      // The sign is tested before the cast, since a negative section would turn into a huge
      // size_t. A section out of range counts as empty.
      return section >= 0 && size_t(section) < allFilters.size()
                 ? int64_t(allFilters[size_t(section)].filters.size())
                 : 0;
    case kReviewStripTag:
      return int64_t(capturedPhotos.size());
    default:
      return 0;
  }
}

// Sets the look's colours, border and icon for both states, because a reused cell still carries
// the style of the look it showed before.
void MIRVOKCamVC::styleLookCell(ui::CollectionViewCell& cell, const ui::IndexPath& ip,
                                bool selected) {
  auto* look = dynamic_cast<FilterCVCell*>(&cell);
  // A negative index wraps to a huge size_t and so fails these range tests too.
  if (!look || size_t(ip.section) >= allFilters.size() ||
      size_t(ip.item) >= allFilters[size_t(ip.section)].filters.size())
    return;
  auto fade = look->fadeView.lock();
  auto band = look->filterNameBgView.lock();
  auto label = look->filterLabel.lock();
  auto icon = look->intensityIcon.lock();
  if (!fade || !band || !label || !icon) return;
  const auto& filter = allFilters[size_t(ip.section)].filters[size_t(ip.item)];
  if (selected) {
    fade->setBackgroundColor(ui::Color::black().withAlphaComponent(0.2));
    fade->layer().setBorderWidth(4);
    fade->layer().setBorderColor(colour("ColorAccent"));
    band->setBackgroundColor(colour("ColorAccent"));
    label->setTextColor(ui::Color::black());
    icon->setHidden(false);
  } else {
    fade->setBackgroundColor(ui::Color::clear());
    // Width 0 hides the border, so its old colour can stay.
    fade->layer().setBorderWidth(0);
    band->setBackgroundColor(filter->color);
    label->setTextColor(ui::Color::black());
    icon->setHidden(true);
  }
  // Section 0 has a plainer style, laid over the general one, so this block must run last. Its
  // cells get no tint, border or icon; selection shows just as a black label instead of a mid-grey
  // one.
  if (ip.section == 0) {
    fade->setBackgroundColor(ui::Color::clear());
    band->setBackgroundColor(colour("ColorGray"));
    if (auto mid = colour("ColorMidGray")) label->setTextColor(*mid);
    icon->setHidden(true);
    if (selected) {
      fade->layer().setBorderWidth(0);
      label->setTextColor(ui::Color::black());
    }
  }
}

void MIRVOKCamVC::loadLookThumbnail(const std::shared_ptr<ui::CollectionViewCell>& cell,
                                    const std::string& id) {
  auto* look = dynamic_cast<FilterCVCell*>(cell.get());
  auto image = look ? look->filterImageView.lock() : nullptr;
  if (!image) return;
  // Records which look the cell now wants, before the early return for a cached picture. If a cell
  // waiting for look A is reused for a cached look B, A's late render finds B here and leaves the
  // cell alone.
  cellLooks_[cell.get()] = id;
  if (auto cached = lookThumbnails_.find(id); cached != lookThumbnails_.end()) {
    image->setImage(cached->second);
    image->setAlpha(1);
    return;
  }
  // Removes the picture of the cell's previous look; alpha 0 is also where the later fade starts.
  image->setImage(nullptr);
  image->setAlpha(0);
  const auto base = ui::Image::named("filter-thumb");
  // One render per look; it fills every cell that shows the look by then.
  if (!base || !renderingLooks_.insert(id).second) return;
  std::weak_ptr<MIRVOKCamVC> weak = self();
  // Work the process waits for at exit, as the gallery's own decodes.
  fnd::DispatchQueue::global(fnd::QoS::background)->async(HomeVC::backgroundWork(), [weak, base, id] {
    // Skips the costly render when the screen has already gone.
    if (weak.expired()) return;
    auto thumbnail = FilterThumbnailManager::renderThumbnail(id, base, true);
    // The cache, the id set and the views are touched back on the main queue, not in the
    // background block.
    fnd::DispatchQueue::main()->async([weak, id, thumbnail] {
      auto s = weak.lock();
      if (!s) return;
      // The mark is cleared before the result is checked, so a failed render can be tried again
      // when a cell next asks for the look.
      s->renderingLooks_.erase(id);
      if (!thumbnail) return;
      s->lookThumbnails_[id] = thumbnail;
      // A cell reused for another look meanwhile keeps that look's picture.
      for (const auto& c : s->filterCollectionView->visibleCells()) {
        if (s->cellLooks_[c.get()] != id) continue;
        auto* look = dynamic_cast<FilterCVCell*>(c.get());
        auto image = look ? look->filterImageView.lock() : nullptr;
        if (!image) continue;
        ui::View::animate(kThumbnailFade, [image, thumbnail] {
          image->setImage(thumbnail);
          image->setAlpha(1);
        });
      }
    });
  });
}

std::shared_ptr<ui::CollectionViewCell> MIRVOKCamVC::cellForItem(ui::CollectionView& view,
                                                                 const ui::IndexPath& ip) {
  if (view.tag() == kLookStripTag) {
    auto cell = std::dynamic_pointer_cast<FilterCVCell>(
        view.dequeueReusableCell(FilterCVCell::kReuseIdentifier, ip));
    if (!cell || size_t(ip.section) >= allFilters.size() ||
        size_t(ip.item) >= allFilters[size_t(ip.section)].filters.size())
      return ui::CollectionViewCell::make();
    const auto& look = allFilters[size_t(ip.section)].filters[size_t(ip.item)];
    if (auto image = cell->filterImageView.lock()) {
      image->setContentMode(ui::ContentMode::scaleAspectFill);
      image->setClipsToBounds(true);
      loadLookThumbnail(cell, look->id.value_or(""));
    }
    if (auto ig = cell->igImageView.lock()) ig->setHidden(true);
    if (auto label = cell->filterLabel.lock()) label->setText(look->shortName.value_or(""));
    // The style follows the stored index, so a selected look that scrolls out and back is drawn as
    // selected again.
    styleLookCell(*cell, ip, ip == selectedFilterIndex);
    cell->setAccessibilityIdentifier("cam.look." + look->id.value_or(""));
    return cell;
  }
  if (view.tag() == kReviewStripTag) {
    auto cell = std::dynamic_pointer_cast<ReviewCVCell>(
        view.dequeueReusableCell(ReviewCVCell::kReuseIdentifier, ip));
    if (!cell || ip.item < 0 || size_t(ip.item) >= capturedPhotos.size())
      return ui::CollectionViewCell::make();
    auto image = cell->imageView.lock();
    if (image) {
      image->setImage(capturedPhotos[size_t(ip.item)].processedImage);
      image->layer().setCornerRadius(4);
      // Setting 0 explicitly clears the border a reused cell may have had as the selected photo.
      image->layer().setBorderWidth(ip.item == selectedReviewImage ? 2 : 0);
      image->layer().setBorderColor(ui::Color::whiteColor());
      image->setClipsToBounds(true);
    }
    if (auto trash = cell->trashButton.lock()) {
      // The trash button starts hidden; didSelectItem reveals it on a second tap on the selected
      // photo.
      trash->setHidden(true);
      trash->setAccessibilityIdentifier("cam.reviewTrash." + std::to_string(ip.item));
      // A reused cell still has its earlier handler. Without this, handlers would pile up and one
      // tap would call reviewTrashTap several times.
      trash->removeAllActions();
      std::weak_ptr<MIRVOKCamVC> weak = self();
      trash->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->reviewTrashTap();
      });
    }
    cell->setAccessibilityIdentifier("cam.review." + std::to_string(ip.item));
    return cell;
  }
  return ui::CollectionViewCell::make();
}

std::shared_ptr<ui::CollectionReusableView> MIRVOKCamVC::viewForSupplementaryElement(
    ui::CollectionView& view, const std::string& kind, const ui::IndexPath& ip) {
  if (view.tag() != kLookStripTag || kind != ui::CollectionView::elementKindSectionHeader)
    return ui::CollectionReusableView::make();
  // The header view is reused, so its old label is taken out and a new one is built for this
  // section.
  auto header = view.dequeueReusableSupplementaryView(kind, "header", ip);
  // Walks a copy, because removing a subview changes the header's own list.
  for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(header->subviews()))
    sub->removeFromSuperview();
  if (ip.section < 0 || size_t(ip.section) >= allFilters.size()) return header;
  const cg::Rect b = header->bounds();
  // Width and height are swapped because the label is turned afterwards. In a header 14 wide and
  // 94 high it is made 88 by 14, and stands 14 by 88 once rotated.
  auto label = MirvokLabel::make<LLabelBody>(cg::Rect(0, 0, b.height() - 6, b.width()));
  if (auto font = ui::Font::named("HelveticaNeue-Medium", 12)) label->setFont(*font);
  if (auto gray = colour("ColorDarkGray")) label->setTextColor(*gray);
  const std::string title = uppercased(allFilters[size_t(ip.section)].section);
  label->setText(title);
  label->setTextAlignment(ui::TextAlignment::left);
  // The title is already in upper case, so the section's own spelling may use any case. Without
  // the accent colour the label keeps the grey set above.
  if (title.find("FAVORITES") != std::string::npos && accentColour())
    label->setTextColor(*accentColour());
  label->setCenter(cg::Point{b.midX(), b.midY()});
  label->setTransform(cg::AffineTransform::rotation(-std::numbers::pi / 2));
  label->setAccessibilityIdentifier("cam.lookHeader." + std::to_string(ip.section));
  header->addSubview(label);
  return header;
}

std::optional<cg::Size> MIRVOKCamVC::referenceSizeForHeader(ui::CollectionView& view,
                                                            int64_t section) {
  if (view.tag() != kLookStripTag) return cg::Size{0, 0};
  // The first section gets a header of zero width, so its looks begin at the strip's edge.
  return cg::Size{section == 0 ? 0 : kHeaderWidth, view.bounds().height()};
}

std::optional<cg::Size> MIRVOKCamVC::sizeForItem(ui::CollectionView& view, const ui::IndexPath&) {
  switch (view.tag()) {
    case kLookStripTag:
      return kLookCellSize;
    case kReviewStripTag:
      return kReviewCellSize;
    default:
      return cg::Size{0, 0};
  }
}

// In a strip that scrolls sideways, a line is a column, so this is the horizontal gap between
// cells.
std::optional<double> MIRVOKCamVC::minimumLineSpacing(ui::CollectionView& view, int64_t) {
  if (view.tag() == kLookStripTag || view.tag() == kReviewStripTag) return kLineSpacing;
  return 0.0;
}

void MIRVOKCamVC::didSelectItem(ui::CollectionView& view, const ui::IndexPath& ip) {
  if (view.tag() == kLookStripTag) {
    if (size_t(ip.section) >= allFilters.size() ||
        size_t(ip.item) >= allFilters[size_t(ip.section)].filters.size())
      return;
    // The old cell is restyled while selectedFilterIndex still points to it. Clearing first and
    // marking second also keeps a look selected when it is tapped again. Cells off screen are
    // skipped here and get their style in cellForItem.
    if (auto old = view.cellForItem(selectedFilterIndex)) styleLookCell(*old, selectedFilterIndex, false);
    if (auto tapped = view.cellForItem(ip)) styleLookCell(*tapped, ip, true);
    selectedFilterIndex = ip;
    // Must follow the index change, because the snapshot reads the look id through
    // selectedFilterIndex.
    publishSnapshot();
    // Stored for restoreLastUsedLook, which selects this look when the screen next loads.
    if (const auto& id = allFilters[size_t(ip.section)].filters[size_t(ip.item)]->id)
      fnd::UserDefaults::standard()->set(kLastLookKey, *id);
    return;
  }
  if (view.tag() != kReviewStripTag || ip.item < 0 || size_t(ip.item) >= capturedPhotos.size())
    return;
  // Clears border and trash button on the photos that have a cell at the moment; the others are
  // set up afresh when they scroll in.
  for (size_t i = 0; i < capturedPhotos.size(); ++i) {
    auto cell = std::dynamic_pointer_cast<ReviewCVCell>(view.cellForItem(ui::IndexPath{0, int64_t(i)}));
    if (!cell) continue;
    if (auto image = cell->imageView.lock()) image->layer().setBorderWidth(0);
    if (auto trash = cell->trashButton.lock()) trash->setHidden(true);
  }
  if (auto cell = std::dynamic_pointer_cast<ReviewCVCell>(view.cellForItem(ip))) {
    // Compares with the previous selection, so it must run before the index is updated. With photo
    // 2 selected, a first tap on photo 4 selects it and keeps its trash button hidden; a second
    // tap on 4 shows the button.
    if (auto trash = cell->trashButton.lock()) trash->setHidden(ip.item != selectedReviewImage);
    if (auto image = cell->imageView.lock()) image->layer().setBorderWidth(2);
  }
  selectedReviewImage = ip.item;
  previewImageView->setImage(capturedPhotos[size_t(ip.item)].processedImage);
}

}  // namespace mirvok
