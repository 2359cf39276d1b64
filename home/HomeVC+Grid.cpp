/*
 * Runs the home screen's grid of photos and videos and the menu row that shares its data source.
 * Records are fetched into images and videos and merged into gridItems, and a grid row is an index
 * into that merged list. Heights come from a cache of pixel sizes, while thumbnails are decoded on
 * a worker queue and return to the main thread, where the row is checked against the item's id
 * before the picture is shown. The selection holds item ids in tap order instead of rows, so it
 * survives a rebuilt list. Whoever changes images or videos has to rebuild gridItems and then
 * redraw; reloadGallery leaves the redraw to its caller.
 */
#include "home/HomeVC.h"

#include <algorithm>
#include <cmath>

#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/MirvokVideo.h"
#include "home/EditedState.h"
#include "home/EditsCatalogSyncing.h"
#include "home/GridCVCell.h"
#include "home/HomeMenuActions.h"
#include "home/HomeScreenRules.h"
#include "home/KivImageThumbnailMigration.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageSource.h"
#include "platform/photos/Asset.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Screen.h"
#include "render/photo/ImageUtilities.h"
#include "ui/KitCells.h"
#include "ui/Palette.h"
#include "ui/UIKitHelpers.h"

namespace mirvok {
namespace {

constexpr int64_t kDurationPillTag = 4242;
constexpr int64_t kBadgeTag = 4243;

// The aspect ratio (height / width) of the bundle picture "noimage", once per process.
double defaultAspectRatio() {
  // A missing picture or a zero width gives 1.0, a square, so callers can multiply by the result
  // without a check.
  static const double ratio = [] {
    auto picture = ui::Image::named("noimage");
    if (!picture || !(picture->size().width > 0)) return 1.0;
    return picture->size().height / picture->size().width;
  }();
  return ratio;
}

// Scales by the tighter side and centres the result. Content of 400 x 200 in bounds of 100 x 100
// gets the scale min(0.25, 0.5) = 0.25, so it becomes 100 x 50 and starts 25 below the top.
// Content without a positive size gets the whole bounds.
cg::Rect aspectFit(cg::Size content, const cg::Rect& bounds) {
  if (!(content.width > 0) || !(content.height > 0)) return bounds;
  const double s = std::min(bounds.width() / content.width, bounds.height() / content.height);
  const double w = content.width * s, h = content.height * s;
  return cg::Rect(bounds.minX() + (bounds.width() - w) / 2, bounds.minY() + (bounds.height() - h) / 2,
                  w, h);
}

}  // namespace

// --- Gallery data ---

void HomeVC::reloadGallery() {
  // Rounds up to whole pages so a reload keeps the depth the user has already scrolled to. With a
  // page size of 100, 101 loaded images give 2 pages and a limit of 200; an empty list still asks
  // for one page.
  const size_t pages = std::max<size_t>(1, (images.size() + kPageSize - 1) / kPageSize);
  const size_t limit = pages * kPageSize;
  images = KivImageCore::fetchImages(0, int64_t(limit));
  // A full result only means there may be more. If the store ends exactly at the limit, the next
  // load gets an empty page and clears the flag.
  hasMorePhotosToLoad = images.size() >= limit;
  videos = videoServices_->fetchAll();
  // Has to be rebuilt before the selection is pruned below, because rowOf searches gridItems and
  // would still find deleted records in the old list.
  gridItems = HomeGridItem::merged(images, videos);
  refreshMissingVideoIDs();
  updateCounterLabel();
  // Selected records that are gone leave the selection.
  std::erase_if(selectedItems, [this](const std::string& id) { return !rowOf(id); });
}

// Pages in photos only, since the videos are fetched in full, but the index counts merged items.
// With 300 items and a look-ahead of 30, row 269 does nothing and row 270 starts a load.
void HomeVC::loadMorePhotosIfNeeded(int64_t displayedIndex) {
  if (!hasMorePhotosToLoad || isLoadingMorePhotos) return;
  if (displayedIndex < int64_t(gridItems.size()) - int64_t(kLookAhead)) return;
  // Stays set through reloadGrid, so a call that arrives while the new page is being shown returns
  // at the top.
  isLoadingMorePhotos = true;
  auto page = KivImageCore::fetchImages(int64_t(images.size()), int64_t(kPageSize));
  // Tested before duplicates are dropped; a full page made shorter by the filter would otherwise
  // look like the end of the store.
  if (page.size() < kPageSize) hasMorePhotosToLoad = false;
  std::set<std::string> known;
  // The offset is just a count, so records added or removed since the last fetch can shift the
  // pages and bring back photos already held. Those are recognised by their object URI.
  for (const auto& image : images) known.insert(image->objectID().uriRepresentation().absoluteString());
  std::erase_if(page, [&](const auto& image) {
    return known.count(image->objectID().uriRepresentation().absoluteString()) != 0;
  });
  if (!page.empty()) {
    images.insert(images.end(), page.begin(), page.end());
    gridItems = HomeGridItem::merged(images, videos);
    reloadGrid();
  }
  isLoadingMorePhotos = false;
}

// Finds the videos whose source is gone. Source type 0 is looked up in the photo library, with one
// fetch for all identifiers, and source type 1 as a file below the videos directory.
void HomeVC::refreshMissingVideoIDs() {
  std::set<std::string> missing;
  // Without read access the library lookup proves nothing, so no video of source type 0 is marked
  // missing in that case.
  const auto status = ph::PhotoLibrary::authorizationStatus(ph::AccessLevel::readWrite);
  const bool libraryReadable =
      status == ph::AuthorizationStatus::authorized || status == ph::AuthorizationStatus::limited;
  std::vector<std::string> libraryIDs;
  for (const auto& video : videos)
    if (video->sourceType() == 0 && video->photosAssetLocalIdentifier())
      libraryIDs.push_back(*video->photosAssetLocalIdentifier());
  std::set<std::string> found;
  if (libraryReadable && !libraryIDs.empty())
    for (const auto& asset : ph::Asset::fetchAssets(libraryIDs)) found.insert(asset->localIdentifier());
  const auto folder = videoServices_->videosDirectoryURL();
  for (const auto& video : videos) {
    const auto id = video->id();
    // The set is keyed by id, so a video without one can't be recorded, and isVideoSourceMissing
    // answers false for it.
    if (!id) continue;
    if (video->sourceType() == 0) {
      const auto local = video->photosAssetLocalIdentifier();
      if (libraryReadable && local && !found.count(*local)) missing.insert(id->uuidString());
    } else if (video->sourceType() == 1) {
      const auto name = video->folderName();
      const auto file = video->originalFileName();
      bool exists = false;
      try {
        // A record lacking its folder or file name counts as having no file, whereas a library
        // video without a local identifier is left unmarked above.
        exists = name && file &&
                 fnd::FileManager::fileExists(fnd::safeJoin(fnd::safeJoin(folder, *name), *file));
      } catch (const fnd::Error&) {
        exists = false;  // a stored name that is not one plain name counts as no file
      }
      if (!exists) missing.insert(id->uuidString());
    }
  }
  // The whole set is replaced, so a video whose source has come back loses its mark.
  missingVideoIDs = std::move(missing);
}

bool HomeVC::isVideoSourceMissing(const MirvokVideo& video) const {
  const auto id = video.id();
  return id && missingVideoIDs.count(id->uuidString()) != 0;
}

void HomeVC::updateCounterLabel() {
  // Counts come from the store and not from images, which holds only the pages loaded so far.
  const int64_t items = KivImageCore::imageCount() + videoServices_->count();
  const int64_t exports = fnd::UserDefaults::standard()->integer("exportCounter");
  const std::string text = counterText(items, exports);
  counterLabel->setText(text);
  counterLabel->setHidden(text.empty());
}

void HomeVC::updateEmptyState() {
  feedbackLabel->setHidden(!gridItems.empty());
  emptygalleryImageView->setHidden(!gridItems.empty());
}

// Takes a page that was fetched beforehand, so only the videos are read here. Unlike reloadGallery
// it redraws the grid itself and leaves selectedItems as it is.
void HomeVC::showFirstPage(std::vector<std::shared_ptr<KivImage>> firstPage) {
  images = std::move(firstPage);
  hasMorePhotosToLoad = images.size() >= kPageSize;
  videos = videoServices_->fetchAll();
  gridItems = HomeGridItem::merged(images, videos);
  refreshMissingVideoIDs();
  updateCounterLabel();
  reloadGrid();
}

void HomeVC::reloadGrid() {
  // Sizes are read before reloadData so that itemSize finds them in the cache during layout and
  // need not open files one by one.
  readPhotoSizes();
  if (gridCollectionView) gridCollectionView->reloadData();
}

void HomeVC::readPhotoSizes() {
  // The map also merges items that share a preview file, so that file is read once.
  std::map<std::string, PreviewFile> files;  // by the layout's key
  for (const auto& item : gridItems)
    if (const auto* photo = item.photo())
      if (auto file = previewFile(**photo)) {
        std::string key = file->path();
        if (!photoSizeCache_.count(key)) files.emplace(std::move(key), std::move(*file));
      }
  const std::vector<std::pair<std::string, PreviewFile>> unread(files.begin(), files.end());
  // The vector gets its full length up front and each iteration writes only its own slot, so the
  // parallel reads need no lock. The shared cache is touched only after concurrentPerform has
  // returned, when all reads are done.
  std::vector<std::optional<cg::Size>> sizes(unread.size());
  fnd::DispatchQueue::concurrentPerform(unread.size(), [&](size_t i) {
    sizes[i] = KivImageCore::imagePixelSize(unread[i].second.fileName, unread[i].second.folder);
  });
  // A failed read or a zero width is not stored. That keeps the division by width in itemSize
  // valid and lets the file be tried again there.
  for (size_t i = 0; i < unread.size(); ++i)
    if (sizes[i] && sizes[i]->width > 0) photoSizeCache_[unread[i].first] = *sizes[i];
}

// Height is the column width times a height / width ratio. In a column of 120, a photo of 3000 x
// 4000 has the ratio 1.333 and gets a height of 160.
cg::Size HomeVC::itemSize(const ui::IndexPath& ip) {
  const double w = layout->width();
  // Stays in force for a row outside the list and for an item whose size can't be found.
  double r = defaultAspectRatio();
  if (ip.item >= 0 && ip.item < int64_t(gridItems.size())) {
    const auto& item = gridItems[size_t(ip.item)];
    if (const auto* video = item.videoRecord()) {
      const auto box = videoServices_->decodedCropBox(**video);
      if (box && box->width() > 0 && box->height() > 0) {
        // A usable crop box takes precedence over the natural size, and its ratio is used without
        // applying the rotation angle.
        r = box->height() / box->width();
      } else {
        const double vw = double((*video)->naturalWidthPx()), vh = double((*video)->naturalHeightPx());
        const int64_t angle = (*video)->preferredTransformAngleDeg();
        // A quarter turn swaps the sides: 1920 x 1080 at 90 degrees is shown upright, with the
        // ratio 1920 / 1080 = 1.78 instead of 0.56.
        if (vw > 0 && vh > 0) r = (angle == 90 || angle == 270) ? vw / vh : vh / vw;
      }
    } else {
      const auto& photo = **item.photo();
      bool known = false;
      if (const auto file = previewFile(photo)) {
        const std::string key = file->path();
        if (auto it = photoSizeCache_.find(key); it != photoSizeCache_.end()) {
          r = it->second.height / it->second.width;
          known = true;
        } else if (auto size = KivImageCore::imagePixelSize(file->fileName, file->folder);
                   size && size->width > 0) {
          // Reached for a file that readPhotoSizes has not stored; keeping the size here spares
          // the next layout pass another read.
          photoSizeCache_[key] = *size;
          r = size->height / size->width;
          known = true;
        }
      }
      if (!known) {
        // With no readable preview file the size comes from the record's own image data. It is
        // cached under the object URI, in the same map that holds file paths.
        const std::string key = item.objectURI();
        if (auto it = photoSizeCache_.find(key); it != photoSizeCache_.end()) {
          r = it->second.height / it->second.width;
        } else if (const auto data = photo.processedImage()) {
          if (auto source = cg::ImageSource::createWithData(*data)) {
            // Asks for the stored width and height instead of creating the image, as layout needs
            // only the ratio.
            if (auto props = source->copyProperties(0)) {
              const auto pw = props->count(cg::kImagePropertyPixelWidth)
                                  ? props->at(cg::kImagePropertyPixelWidth).number()
                                  : std::nullopt;
              const auto ph = props->count(cg::kImagePropertyPixelHeight)
                                  ? props->at(cg::kImagePropertyPixelHeight).number()
                                  : std::nullopt;
              if (pw && ph && *pw > 0) {
                photoSizeCache_[key] = cg::Size{*pw, *ph};
                r = *ph / *pw;
              }
            }
          }
        }
      }
    }
  }
  return {w, w * r};
}

// Gives the cell's size in pixels, used both for the thumbnail cache key and as the target of the
// decode. A cell of 120 x 160 points at scale 3 gives 360 x 480.
cg::Size HomeVC::thumbnailPixelSize(const ui::IndexPath& ip) {
  cg::Size size = itemSize(ip);
  if (!(size.width > 0) || !(size.height > 0)) {
    const double gridWidth = gridCollectionView ? gridCollectionView->bounds().width() : 0;
    // Stands in while the layout has no size yet: three columns with 16 points taken off for gaps,
    // so a grid 376 wide gives 120.
    size.width = gridWidth > 0 ? (gridWidth - 16) / 3 : 120;
    size.height = size.width * defaultAspectRatio();
  }
  // Before the gallery is in the window its traits are the defaults: the screen's scale holds.
  double scale = view()->window() ? view()->traitCollection().displayScale : ui::Screen::main().scale;
  if (!(scale > 0)) scale = 3;
  // Whole pixels are needed because loadGridThumbnail compares this size with the decoded
  // picture's integer width and height.
  return {std::round(size.width * scale), std::round(size.height * scale)};
}

// --- Selection ---

std::string HomeVC::itemID(const HomeGridItem& item) { return item.objectURI(); }

// A linear search that runs on each call, so the row is right for the current gridItems. An id no
// longer in the list gives nullopt.
std::optional<int64_t> HomeVC::rowOf(const std::string& id) const {
  for (size_t i = 0; i < gridItems.size(); ++i)
    if (itemID(gridItems[i]) == id) return int64_t(i);
  return std::nullopt;
}

// Rows come in the order the items were tapped, not in grid order, and ids without a row are left
// out.
std::vector<int64_t> HomeVC::selectedRows() const {
  std::vector<int64_t> rows;
  for (const auto& id : selectedItems)
    if (auto row = rowOf(id)) rows.push_back(*row);
  return rows;
}

bool HomeVC::isSelected(int64_t row) const {
  if (row < 0 || row >= int64_t(gridItems.size())) return false;
  const auto id = itemID(gridItems[size_t(row)]);
  return std::find(selectedItems.begin(), selectedItems.end(), id) != selectedItems.end();
}

// Updates the selection and the visible borders only; the action menu is not refreshed here.
void HomeVC::clearSelection() {
  selectedItems.clear();
  refreshVisibleBorders();
}

// Stops at the first row that completes the pair. An empty selection or one of a single kind gives
// false.
bool HomeVC::selectionMixesPhotosAndVideos() const {
  bool photo = false, video = false;
  for (int64_t row : selectedRows()) {
    (gridItems[size_t(row)].isVideo() ? video : photo) = true;
    if (photo && video) return true;
  }
  return false;
}

// Looks only at the item tapped first. If that is a video the result is null, even when photos
// were selected after it.
std::shared_ptr<KivImage> HomeVC::getSelectedImage() const {
  if (selectedItems.empty()) {
    fnd::print("⚠️ getSelectedImage: Ingen selection");
    return nullptr;
  }
  const auto row = rowOf(selectedItems.front());
  if (!row) return nullptr;
  const auto* photo = gridItems[size_t(*row)].photo();
  return photo ? *photo : nullptr;
}

void HomeVC::refreshVisibleBorders() {
  if (!gridCollectionView) return;
  // Cells off screen need no update, since decorateGridCell sets the border when they are filled
  // again.
  for (const auto& cell : gridCollectionView->visibleCells()) {
    auto grid = std::dynamic_pointer_cast<GridCVCell>(cell);
    const auto ip = gridCollectionView->indexPathForCell(*cell);
    if (grid && ip) grid->applySelectionBorder(isSelected(ip->item));
  }
}

void HomeVC::showMaximumSelectionAlert() {
  auto alert = ui::AlertController::make(std::string("Maximum Selection"),
                                         std::string("You can only select up to 100 items at a time"),
                                         ui::AlertController::Style::alert);
  alert->tintColor = ui::Color::named("ColorText");
  alert->addAction(ui::AlertAction::make("OK"));
  present(alert, true);
}

// --- Collection views ---

int64_t HomeVC::numberOfItems(ui::CollectionView& cv, int64_t) {
  // One data source serves both collection views, and the tag tells the menu from the grid.
  return cv.tag() == kMenuTag ? int64_t(kHomeMenuTitles.size()) : int64_t(gridItems.size());
}

std::shared_ptr<ui::CollectionViewCell> HomeVC::cellForItem(ui::CollectionView& cv,
                                                            const ui::IndexPath& ip) {
  if (cv.tag() == kMenuTag) {
    auto cell = std::dynamic_pointer_cast<HomeMenuCVCell>(cv.dequeueReusableCell("homeMenu", ip));
    if (!cell) return ui::CollectionViewCell::make();
    std::shared_ptr<ui::CollectionViewCell> result = cell;
    ui::View::performWithoutAnimation([&] {
      cell->setAccessibilityIdentifier("homeMenu." + std::to_string(ip.item));
      auto button = cell->menuBtn.lock();
      if (!button) return;
      std::string title = ip.item < int64_t(kHomeMenuTitles.size()) ? kHomeMenuTitles[size_t(ip.item)] : "";
      std::transform(title.begin(), title.end(), title.begin(), ::toupper);
      button->setTitle(title);
      // Taps go to the collection view, which dispatches them by row.
      button->setUserInteractionEnabled(false);
      // didSelectItem passes the same selection and clipboard state to menuEnabled, so what is
      // drawn as enabled and what accepts a tap follow one rule.
      const auto enabled = menuEnabled({int64_t(selectedItems.size()), selectionMixesPhotosAndVideos(),
                                        copiedEdit || copiedVideoEdit, isImporting || isExporting});
      const bool on = ip.item < int64_t(enabled.size()) && enabled[size_t(ip.item)];
      button->setEnabled(on);
      button->layer().setBorderColor(ui::Color::named(on ? "ColorButton" : "ColorMuted"));
    });
    return result;
  }
  auto cell = std::dynamic_pointer_cast<GridCVCell>(cv.dequeueReusableCell(GridCVCell::kReuseIdentifier, ip));
  if (!cell) return ui::CollectionViewCell::make();
  cell->setAccessibilityIdentifier("gridCell." + std::to_string(ip.item));
  if (auto gray = ui::Color::named("ColorGray")) cell->setBackgroundColor(gray->withAlphaComponent(0.05));
  auto picture = cell->gridImageView.lock();
  if (!picture) return cell;
  // A row beyond the current list gets an empty cell instead of an out-of-range read.
  if (ip.item < 0 || ip.item >= int64_t(gridItems.size())) {
    picture->setImage(nullptr);
    picture->setAlpha(0);
    return cell;
  }
  const auto& item = gridItems[size_t(ip.item)];
  const cg::Size size = thumbnailPixelSize(ip);
  const auto key = thumbnailCacheKey(item, size);
  if (key)
    if (auto cached = gridThumbCache.object(*key)) {
      picture->setImage(*cached);
      picture->setAlpha(1);
      // Subviews are rebuilt even for a cached picture, because a reused cell still carries the
      // overlay, badge and pill of its previous item.
      decorateGridCell(*cell, **cached, item, ip.item);
      return cell;
    }
  // Clears what the previous item left in a reused cell, which would otherwise stay visible until
  // the new thumbnail arrives.
  picture->setImage(nullptr);
  picture->setAlpha(0);
  // Walks a copy of the list, because removing a subview changes the original.
  for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(picture->subviews())) sub->removeFromSuperview();
  loadGridThumbnail(item, key.value_or(""), ip.item, size);
  return cell;
}

void HomeVC::loadGridThumbnail(const HomeGridItem& item, const std::string& key, int64_t row,
                               cg::Size size) {
  // Held weakly so that a queued decode doesn't keep the screen alive after it is closed.
  std::weak_ptr<HomeVC> weak = self();
  const std::string id = itemID(item);
  // The record is read here, on the main thread; the worker gets plain values only.
  struct Source {
    std::optional<PreviewFile> file;
    std::optional<fnd::Data> processed;
    std::optional<std::filesystem::path> videoThumbnail;
  } source;
  if (const auto* photo = item.photo()) {
    source.file = previewFile(**photo);
    // The stored image data is fetched only when there is no preview file to decode.
    if (!source.file) source.processed = (*photo)->processedImage();
  } else {
    source.videoThumbnail = videoServices_->thumbnailURL(**item.videoRecord());
  }
  auto group = backgroundWork();
  // Entered before the block is queued, so anyone waiting on the group can't find it empty while
  // the work has yet to start.
  group->enter();
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([weak, source, key, row, size, id, group] {
    // Leaves the group from a destructor, so the early returns below balance the enter as well.
    struct Leave {
      std::shared_ptr<fnd::DispatchGroup> group;
      ~Leave() { group->leave(); }
    } leave{group};
    std::shared_ptr<const ui::Image> picture;
    const double m = std::max(size.width, size.height);
    if (source.file && m > 0) {
      picture = KivImageCore::downsampledImage(source.file->fileName, source.file->folder, m);
      // If downsampling fails, the full picture is loaded and brought to size further down.
      if (!picture) picture = KivImageCore::loadImage(source.file->fileName, source.file->folder);
    } else if (source.processed) {
      if (auto s = cg::ImageSource::createWithData(*source.processed))
        if (auto bitmap = s->createImage(0)) picture = ui::Image::make(*bitmap);
    } else if (source.videoThumbnail) {
      picture = ui::Image::fromFile(source.videoThumbnail->string());
    }
    // Remembered because the placeholder must not enter the cache under the item's key; it would
    // then be served even once the real picture could be read.
    const bool real = picture != nullptr;
    if (!picture) picture = ui::Image::named("noimage");
    if (!picture) return;
    std::shared_ptr<const ui::Image> scaled = picture;
    const cg::Size p = picture->size();
    // A decode already at the cell's size is shown as it is.
    const bool cellSized = picture->scale() == 1 && picture->pixelWidth() == int64_t(size.width) &&
                           picture->pixelHeight() == int64_t(size.height);
    if (!cellSized && p.width > 0 && p.height > 0 && size.width > 0 && size.height > 0) {
      // Uses the larger factor so the picture covers the cell on both sides. A 400 x 300 picture
      // for a 360 x 480 cell gets max(0.9, 1.6) = 1.6 and becomes 640 x 480.
      const double scale = std::max(size.width / p.width, size.height / p.height);
      if (auto r = resized(*picture, {p.width * scale, p.height * scale})) scaled = r;
    }
    auto home = weak.lock();
    if (!home) return;
    if (real && !key.empty())
      home->gridThumbCache.setObject(scaled, key,
                                     size_t(scaled->pixelWidth() * scaled->pixelHeight() * 4));
    fnd::DispatchQueue::main()->async([weak, row, scaled, id] {
      if (auto s = weak.lock()) s->fadeInThumbnail(row, scaled, id);
    });
  });
}

void HomeVC::fadeInThumbnail(int64_t row, const std::shared_ptr<const ui::Image>& picture,
                             const std::string& id) {
  // The list may have changed while the worker ran, so the row must still hold the item the
  // picture was made for.
  if (row < 0 || row >= int64_t(gridItems.size()) || itemID(gridItems[size_t(row)]) != id) return;
  auto cell = std::dynamic_pointer_cast<GridCVCell>(gridCollectionView->cellForItem({0, row}));
  // A row that has scrolled away has no cell and the picture is dropped; if it was cached,
  // cellForItem finds it on the next showing.
  if (!cell) return;
  auto view = cell->gridImageView.lock();
  if (!view) return;
  ui::View::animate(0.2, [&] {
    view->setImage(picture);
    view->setAlpha(1);
  });
  decorateGridCell(*cell, *picture, gridItems[size_t(row)], row);
  // Each thumbnail shown repeats the test, so the last visible one to arrive can start the
  // migration.
  startThumbnailMigrationWhenShown(false);
}

// Holds the migration back until the visible cells have their pictures, so that it doesn't compete
// with the first thumbnails. Passing true skips the wait, and an empty gallery or an absent grid
// has nothing to wait for.
void HomeVC::startThumbnailMigrationWhenShown(bool now) {
  if (!thumbnailMigrationPending_) return;
  if (!now && !gridItems.empty() && gridCollectionView) {
    const auto cells = gridCollectionView->visibleCells();
    if (cells.empty()) return;  // not laid out yet
    for (const auto& cell : cells) {
      auto grid = std::dynamic_pointer_cast<GridCVCell>(cell);
      auto view = grid ? grid->gridImageView.lock() : nullptr;
      if (view && !view->image()) return;
    }
  }
  // Cleared before the start, so later calls return at the first test.
  thumbnailMigrationPending_ = false;
  KivImageThumbnailMigration::start();
}

// Rebuilds everything drawn over the picture: selection overlay, badge and duration pill. It needs
// the picture's size, so it is called once the picture is known.
void HomeVC::decorateGridCell(GridCVCell& cell, const ui::Image& picture, const HomeGridItem& item,
                              int64_t row) {
  auto view = cell.gridImageView.lock();
  if (!view) return;
  // The layout's size is preferred because a cell that has just been dequeued may not have its
  // final bounds yet.
  const cg::Size itemBounds = itemSize({0, row});
  const cg::Rect bounds = itemBounds.width > 0 && itemBounds.height > 0
                              ? cg::Rect(0, 0, itemBounds.width, itemBounds.height)
                              : view->bounds();
  // The overlay, badge and pill are all placed relative to this fitted frame, so they follow the
  // picture and not the cell's edges.
  const cg::Rect frame = aspectFit(picture.size(), bounds);
  for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(view->subviews())) sub->removeFromSuperview();
  auto overlay = ui::View::make(frame);
  overlay->layer().setBorderWidth(0);
  overlay->layer().setBorderColor(ui::Color::named("ColorNEON"));
  overlay->setTag(kSelectionOverlayTag);
  view->addSubview(overlay);
  // Comes after the overlay is in the view, which starts with a border width of 0.
  cell.applySelectionBorder(isSelected(row));

  std::optional<std::string> badge;
  if (const auto* video = item.videoRecord()) {
    // There is room for one badge, and a missing source outranks edits.
    if (isVideoSourceMissing(**video)) badge = "icon-removed-asset";
    else if (videoHasEdits(**video)) badge = "icon-edited";
  } else if (photoHasEdits(**item.photo())) {
    badge = "icon-edited";
  }
  if (badge)
    if (auto image = ui::Image::named(*badge)) {
      auto badgeView = ui::ImageView::make(image);
      badgeView->setTag(kBadgeTag);
      badgeView->setAccessibilityIdentifier(*badge);
      const cg::Size s = image->size();
      badgeView->setFrame(cg::Rect(frame.midX() - s.width / 2, frame.midY() - s.height / 2, s.width, s.height));
      view->addSubview(badgeView);
    }
  if (const auto* video = item.videoRecord(); video && (*video)->videoDurationSeconds() > 0) {
    auto label = ui::Label::make();
    label->setFont(ui::Font::named("Geist-Regular", 10).value_or(ui::Font::systemFont(10)));
    label->setTextColor(ui::Color::whiteColor());
    label->setText(formatDuration((*video)->videoDurationSeconds()));
    // The pill is sized from the measured text, leaving 7 points at each side and 3 above and
    // below. Text of 26 x 12 gives a pill of 40 x 18 with a corner radius of 9, half its height,
    // so the ends are round.
    const cg::Size fit = label->sizeThatFits({200, 40});
    label->setFrame(cg::Rect(7, 3, fit.width, fit.height));
    auto pill = ui::View::make(cg::Rect(frame.minX() + 8, frame.minY() + 8, fit.width + 14, fit.height + 6));
    pill->setBackgroundColor(Palette::onPicturePlate());
    pill->layer().setCornerRadius((fit.height + 6) / 2);
    pill->setClipsToBounds(true);
    pill->setTag(kDurationPillTag);
    pill->setAccessibilityIdentifier("durationPill");
    pill->addSubview(label);
    view->addSubview(pill);
  }
}

void HomeVC::willDisplay(ui::CollectionView& cv, ui::CollectionViewCell&, const ui::IndexPath& ip) {
  // Displaying a grid cell is what drives paging; menu cells are ignored.
  if (cv.tag() != kMenuTag) loadMorePhotosIfNeeded(ip.item);
}

void HomeVC::didSelectItem(ui::CollectionView& cv, const ui::IndexPath& ip) {
  if (cv.tag() == kMenuTag) {
    if (isImporting || isExporting) return;
    const auto actions = HomeMenuActions::installed();
    // The busy flag can be passed as false because the line above has already returned during an
    // import or export.
    const auto enabled = menuEnabled({int64_t(selectedItems.size()), selectionMixesPhotosAndVideos(),
                                      copiedEdit || copiedVideoEdit, false});
    auto& home = *this;
    switch (ip.item) {
      // Rows 3 and 5 go straight to their actions, without the enabled test that the next group
      // makes.
      case 3: return actions->exportSelection(home);
      case 5: return actions->confirmDeleteSelected(home);
      case 0: case 1: case 2: case 4: case 6: {
        auto cell = std::dynamic_pointer_cast<HomeMenuCVCell>(cv.cellForItem(ip));
        auto button = cell ? cell->menuBtn.lock() : nullptr;
        // The button shows the state at the time its cell was drawn, while the list was computed
        // just now; both have to allow the tap.
        if (!button || !button->isEnabled() || !enabled[size_t(ip.item)]) return;
        if (ip.item == 0) actions->openQuickEdits(home);
        if (ip.item == 1) actions->copyEdit(home);
        if (ip.item == 2) actions->pasteEdit(home);
        if (ip.item == 4) actions->duplicateSelected(home);
        if (ip.item == 6) actions->shareEditLink(home);
        return;
      }
      default:
        fnd::print("Nothing to do");
        return;
    }
  }
  auto cell = std::dynamic_pointer_cast<GridCVCell>(cv.cellForItem(ip));
  if (cell && ip.item >= 0 && ip.item < int64_t(gridItems.size())) {
    const auto id = itemID(gridItems[size_t(ip.item)]);
    // Tested before the limit, so an item can still be deselected when the selection is full.
    if (isSelected(ip.item)) {
      std::erase(selectedItems, id);
      cell->applySelectionBorder(false);
    } else if (selectedItems.size() >= kMaxSelection) {
      showMaximumSelectionAlert();
      // Nothing was changed, so the menu and button updates below are skipped.
      return;
    } else {
      // Appending keeps the tap order, on which getSelectedImage relies when it takes the front
      // item.
      selectedItems.push_back(id);
      cell->applySelectionBorder(true);
    }
  }
  // The number of selected items and their mix of kinds decide which menu entries are enabled, so
  // the menu is refreshed after a toggle.
  updateActionMenu();
  updateCallToActionButton();
}

}  // namespace mirvok
