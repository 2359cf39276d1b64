/*
 * Shows the library's assets as a grid of square cells and reports the picked ones to the delegate
 * once. Loading the view copies the records and builds a cell and a badge for each; layout gives
 * the cells their frames, and only then can thumbnails be requested for those near the visible
 * area. Pictures are decoded on a serial queue and handed to the main queue for display. Taps
 * change the ordered selection, from which badges, borders, title and the Add button are redrawn.
 */
#include "platform/photos/PickerViewController.h"

#include <algorithm>
#include <cstdio>

#include "platform/av/AssetImageGenerator.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImageSource.h"
#include "platform/photos/LibraryState.h"

namespace ph {
namespace {

constexpr int kColumns = 4;
constexpr double kSpacing = 2;
constexpr double kBarHeight = 52;
constexpr double kMargin = 16;
// Doubled where it is used, so the longer side is at most 480 pixels. The crop to a square comes
// afterwards: a 16:9 movie gives 480 by 270 and ends as a 270 pixel square.
constexpr double kThumbnailPixels = 240;
const ui::Color kSelectionColor(0.04, 0.52, 1.0);

// The centre square of a picture, as a kit image.
std::shared_ptr<const ui::Image> centreSquare(const cg::ImageRef& picture) {
  auto rgba =
      picture ? picture->converted(cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB()) : nullptr;
  if (!rgba || rgba->width() == 0 || rgba->height() == 0) return nullptr;
  const size_t side = std::min(rgba->width(), rgba->height());
  // Centres the square on the longer side: a 12 by 8 picture has side 8, x0 = 2 and y0 = 0. An odd
  // remainder rounds down.
  const size_t x0 = (rgba->width() - side) / 2, y0 = (rgba->height() - side) / 2;
  // The result is packed without gaps, 4 bytes a pixel. Copying row by row through row() means the
  // source may pad its rows.
  std::vector<uint8_t> px(side * side * 4);
  for (size_t y = 0; y < side; ++y)
    std::copy_n(rgba->row(y0 + y) + x0 * 4, side * 4, px.data() + y * side * 4);
  return ui::Image::make(int64_t(side), int64_t(side), std::move(px));
}

// A picture's thumbnail, or a movie's first frame, upright.
cg::ImageRef thumbnailPicture(const AssetRecord& record, const std::filesystem::path& file) {
  if (record.mediaType == MediaType::video) {
    auto generator = av::AssetImageGenerator::make(av::Asset::make(fnd::URL::fileURL(file)));
    generator->setAppliesPreferredTrackTransform(true);
    generator->setMaximumSize({kThumbnailPixels * 2, kThumbnailPixels * 2});
    // A movie that cannot be decoded gives no picture, and its cell keeps the plain background; an
    // exception must not leave the queue's block.
    try {
      return generator->copyCGImage(av::Time::zero());
    } catch (const fnd::Error&) {
      return nullptr;
    }
  }
  auto source =
      cg::ImageSource::createWithURL(file.string(), {{cg::kImageSourceShouldCache, false}});
  if (!source) return nullptr;
  return source->createThumbnail(0, {{cg::kImageSourceThumbnailMaxPixelSize, kThumbnailPixels * 2},
                                     {cg::kImageSourceCreateThumbnailFromImageAlways, true},
                                     {cg::kImageSourceCreateThumbnailWithTransform, true}});
}

// Rounds to the nearest second and does not split off hours: 75.4 gives "1:15", 0.2 gives "0:00"
// and 3600 gives "60:00".
std::string durationText(double seconds) {
  const int total = int(seconds + 0.5);
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", total / 60, total % 60);
  return text;
}

}  // namespace

// The union of the kinds. An empty list gives a filter that admits nothing, which differs from a
// configuration without a filter.
PickerFilter PickerFilter::any(const std::vector<PickerFilter>& filters) {
  std::set<MediaType> types;
  for (const PickerFilter& f : filters) types.insert(f.types_.begin(), f.types_.end());
  return PickerFilter(std::move(types));
}

std::shared_ptr<PickerViewController> PickerViewController::make(
    PickerConfiguration configuration) {
  // The constructor is protected, so std::make_shared cannot reach it. Shared ownership is
  // required, because viewDidLoad() relies on weak_from_this().
  return std::shared_ptr<PickerViewController>(new PickerViewController(std::move(configuration)));
}

PickerViewController::~PickerViewController() {
  *closed_ = true;
  // The queue is serial, so this empty block runs after everything queued before it. The flag is
  // already set, so waiting blocks return at once and only a thumbnail in progress is waited for.
  thumbnailQueue_->sync([] {});
}

void PickerViewController::viewDidLoad() {
  using namespace ui;
  auto library = PhotoLibrary::shared();
  // Comes before the records are read, so files added since the last scan appear. The list is not
  // refreshed later while the picker is open.
  library->rescan();
  for (AssetRecord& r : library->state().allAssets()) {
    const bool offered = configuration_.filter
                             ? configuration_.filter->admits(r.mediaType)
                             : (r.mediaType == MediaType::image || r.mediaType == MediaType::video);
    if (offered) assets_.push_back(std::move(r));
  }

  view()->setBackgroundColor(Color::white(0.08));
  // The buttons and the grid belong to the picker and keep these closures, so a strong pointer
  // would form a cycle and the picker would never be destroyed.
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<PickerViewController>(weak.lock()); };
  cancelButton_ = Button::make(Button::Type::system);
  cancelButton_->setTitle(std::string("Cancel"));
  cancelButton_->setAccessibilityIdentifier("pickerCancelButton");
  cancelButton_->addAction(controlEvent::touchUpInside, [self](Control&) {
    if (auto p = self()) p->finish(false);
  });
  addButton_ = Button::make(Button::Type::system);
  addButton_->setTitle(std::string("Add"));
  addButton_->setAccessibilityIdentifier("pickerAddButton");
  addButton_->addAction(controlEvent::touchUpInside, [self](Control&) {
    if (auto p = self()) p->finish(true);
  });
  titleLabel_ = Label::make();
  titleLabel_->setTextColor(Color::whiteColor());
  titleLabel_->setTextAlignment(TextAlignment::center);
  titleLabel_->setAccessibilityIdentifier("pickerTitle");
  grid_ = ScrollView::make();
  grid_->setAccessibilityIdentifier("pickerGrid");
  emptyLabel_ = Label::make();
  emptyLabel_->setText("No Photos or Videos");
  emptyLabel_->setTextColor(Color::white(0.6));
  emptyLabel_->setTextAlignment(TextAlignment::center);
  emptyLabel_->setHidden(!assets_.empty());
  emptyLabel_->setAccessibilityIdentifier("pickerEmptyLabel");
  // Later subviews lie on top, so the grid goes first and the empty label last.
  for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>>{
           grid_, cancelButton_, titleLabel_, addButton_, emptyLabel_})
    view()->addSubview(v);

  for (const AssetRecord& r : assets_) {
    auto cell = Button::make(Button::Type::custom);
    cell->setBackgroundColor(Color::white(0.2));
    cell->setAccessibilityIdentifier(r.localIdentifier);
    const std::string id = r.localIdentifier;
    cell->addAction(controlEvent::touchUpInside, [self, id](Control&) {
      if (auto p = self()) p->toggle(id);
    });
    if (r.mediaType == MediaType::video) {
      auto length = Label::make();
      length->setText(durationText(r.duration));
      length->setTextColor(Color::whiteColor());
      length->setFont(Font::systemFont(11, Font::Weight::semibold));
      length->setTextAlignment(TextAlignment::right);
      // Touches pass through the label to the cell, so a tap on it still selects; the badge does
      // the same.
      length->setUserInteractionEnabled(false);
      length->setAutoresizingMask(autoresizing::flexibleWidth | autoresizing::flexibleTopMargin);
      cell->addSubview(length);
    }
    auto badge = Label::make();
    badge->setTextColor(Color::whiteColor());
    badge->setBackgroundColor(kSelectionColor);
    badge->setTextAlignment(TextAlignment::center);
    badge->setFont(Font::systemFont(12, Font::Weight::bold));
    badge->setUserInteractionEnabled(false);
    badge->setHidden(true);
    // Half of the 20 point badge size set in layout, which makes it a circle; the two must change
    // together.
    badge->layer().setCornerRadius(10);
    badge->setClipsToBounds(true);
    cell->addSubview(badge);
    // Every asset needs an entry in both maps: layout and refreshSelection() look them up with
    // operator[] and use the pointer unchecked.
    badges_[id] = badge;
    cells_[id] = cell;
    grid_->addSubview(cell);
  }
  grid_->addGeometryObserver([self](ui::ScrollView&) {
    if (auto p = self()) p->loadVisibleThumbnails();
  });
  refreshSelection();
}

void PickerViewController::loadVisibleThumbnails() {
  // What is on screen and a screen's height beyond it either way.
  const cg::Rect seen = grid_->bounds();
  // With a grid 600 high scrolled to 1000, cells touching 400 to 2200 are loaded.
  const double y0 = seen.minY() - seen.height(), y1 = seen.maxY() + seen.height();
  for (const AssetRecord& r : assets_) {
    const auto& cell = cells_[r.localIdentifier];
    const cg::Rect f = cell->frame();
    // Cells without a height have not been laid out yet. They all sit at the origin, so without
    // this test every thumbnail would be requested at once.
    if (f.height() <= 0 || f.maxY() < y0 || f.minY() > y1) continue;
    // The identifier is recorded before loading starts, so repeated scrolling requests nothing
    // twice; a thumbnail that fails is not tried again either.
    if (thumbnailsRequested_.insert(r.localIdentifier).second) loadThumbnail(r, cell);
  }
}

void PickerViewController::loadThumbnail(const AssetRecord& record,
                                         const std::shared_ptr<ui::Button>& cell) {
  auto file = PhotoLibrary::shared()->state().fileOf(record);
  if (!file) return;
  std::weak_ptr<ui::Button> weakCell = cell;
  // The block holds copies, the shared flag and a weak cell, but not the picker, so queued work
  // does not keep the picker alive.
  thumbnailQueue_->async([closed = closed_, record, file = *file, weakCell] {
    if (*closed) return;
    auto thumb = centreSquare(thumbnailPicture(record, file));
    if (!thumb) return;
    // Views are changed on the main queue only. By then the cell may be gone, in which case the
    // picture is dropped.
    fnd::DispatchQueue::main()->async([thumb, weakCell] {
      if (auto c = weakCell.lock()) c->setBackgroundImage(thumb);
    });
  });
}

void PickerViewController::viewDidLayoutSubviews() {
  const cg::Rect b = view()->bounds();
  const ui::EdgeInsets safe = view()->safeAreaInsets();
  const double top = safe.top;
  cancelButton_->setFrame(cg::Rect(kMargin, top + 8, 80, 36));
  addButton_->setFrame(cg::Rect(b.width() - kMargin - 80, top + 8, 80, 36));
  titleLabel_->setFrame(cg::Rect(kMargin + 88, top + 8, b.width() - 2 * (kMargin + 88), 36));
  const double gridTop = top + kBarHeight;
  grid_->setFrame(cg::Rect(0, gridTop, b.width(), b.height() - gridTop));
  emptyLabel_->setFrame(cg::Rect(kMargin, gridTop + 120, b.width() - 2 * kMargin, 24));
  // Three gaps lie between four columns: a width of 390 gives cells of 96, and asset 5 goes to
  // column 1, row 1, at (98, 98).
  const double side = (b.width() - kSpacing * (kColumns - 1)) / kColumns;
  for (size_t i = 0; i < assets_.size(); ++i) {
    const double x = double(i % kColumns) * (side + kSpacing);
    const double y = double(i / kColumns) * (side + kSpacing);
    auto& cell = cells_[assets_[i].localIdentifier];
    cell->setFrame(cg::Rect(x, y, side, side));
    // The length label is in no map, so it is found as the subview that is not the badge. Any
    // further subview of a cell would get this same frame.
    for (const auto& sub : cell->subviews())
      if (sub != badges_[assets_[i].localIdentifier])
        sub->setFrame(cg::Rect(4, side - 18, side - 8, 16));
    badges_[assets_[i].localIdentifier]->setFrame(cg::Rect(side - 24, 4, 20, 20));
  }
  // Rounds up, so 9 assets need 3 rows. The last row has no gap below it, and an empty grid is
  // handled apart because the formula would give a negative height.
  const size_t rows = (assets_.size() + kColumns - 1) / kColumns;
  grid_->setContentSize({b.width(), rows == 0 ? 0 : double(rows) * (side + kSpacing) - kSpacing});
  // The cells have their new frames only now, so the grid's observer may have passed them over
  // earlier.
  loadVisibleThumbnails();
}

void PickerViewController::toggle(const std::string& localIdentifier) {
  auto it = std::find(selection_.begin(), selection_.end(), localIdentifier);
  if (it != selection_.end()) {
    selection_.erase(it);
  } else {
    // Zero or less sets no limit. With a limit of 3 and three picked, a fourth tap does nothing
    // until one is deselected.
    const int64_t limit = configuration_.selectionLimit;
    if (limit > 0 && int64_t(selection_.size()) >= limit) {
      // A single pick replaces the last one, as the system's picker does.
      if (limit != 1) return;
      selection_.clear();
    }
    selection_.push_back(localIdentifier);
  }
  refreshSelection();
}

void PickerViewController::refreshSelection() {
  // All marks are cleared first and then set from the selection, because removing a pick renumbers
  // those after it: without A, the picks A, B, C show B as 1 and C as 2.
  for (auto& [id, cell] : cells_) {
    cell->layer().setBorderWidth(0);
    badges_[id]->setHidden(true);
  }
  for (size_t i = 0; i < selection_.size(); ++i) {
    cells_[selection_[i]]->layer().setBorderWidth(3);
    cells_[selection_[i]]->layer().setBorderColor(kSelectionColor);
    auto& badge = badges_[selection_[i]];
    badge->setText(std::to_string(i + 1));
    badge->setHidden(false);
  }
  titleLabel_->setText(selection_.empty() ? "Photos"
                                          : std::to_string(selection_.size()) + " Selected");
  addButton_->setEnabled(!selection_.empty());
}

void PickerViewController::finish(bool add) {
  // A second tap on either button must not report again.
  if (finished_) return;
  finished_ = true;
  std::vector<PickerResult> results;
  if (add) {
    for (const std::string& id : selection_) {
      // Found without a check for the end: selected identifiers come from cells built from
      // assets_, which does not change after loading.
      auto record = std::find_if(assets_.begin(), assets_.end(),
                                 [&](const AssetRecord& r) { return r.localIdentifier == id; });
      PickerResult result;
      if (configuration_.photoLibrary) result.assetIdentifier = id;
      result.itemProvider = ItemProvider::make(*record);
      results.push_back(std::move(result));
    }
  }
  // The tap's closure holds a strong pointer during this call, so the delegate may give up its own
  // reference to the picker here. The results live only until the call returns, so it must copy
  // what it keeps.
  if (auto delegate = delegate_.lock()) delegate->pickerDidFinishPicking(*this, results);
}

}  // namespace ph
