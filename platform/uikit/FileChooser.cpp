/*
 * Lists a folder as rows of buttons, lets the user walk through folders and mark files, and hands
 * the marked paths to a callback. make() constructs the view and then calls build(), which wires
 * the controls and ends by showing the first folder. showFolder() replaces the rows and raises
 * generation_, layoutSubviews() gives them frames, and loadVisibleThumbnails() has pictures
 * decoded on thumbnailQueue_ and set on the main queue if the generation still matches. selection_
 * holds paths, not rows, so it outlasts a change of folder.
 */
#include "platform/uikit/FileChooser.h"

#include <algorithm>
#include <cstdlib>

#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImageSource.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"

namespace ui {
namespace fs = std::filesystem;
namespace {

constexpr double kMargin = 16;
constexpr double kBarHeight = 52;
constexpr double kPathHeight = 36;
constexpr double kRowHeight = 60;
constexpr double kIconSide = 48;
constexpr double kThumbnailPoints = 48;

Color namedColor(const char* name) { return *Color::named(name); }

std::string lowered(std::string s) {
  // tolower needs a value in unsigned char's range, and a plain char may be negative for bytes
  // above 127.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

FileChooserView::Thumbnailer& FileChooserView::thumbnailer() {
  // One function shared by all choosers, handed out by reference so that it can be replaced.
  static Thumbnailer t = [](const fs::path& file, double maxPixels) -> cg::ImageRef {
    auto source =
        cg::ImageSource::createWithURL(file.string(), {{cg::kImageSourceShouldCache, false}});
    if (!source) return nullptr;
    return source->createThumbnail(0, {{cg::kImageSourceThumbnailMaxPixelSize, maxPixels},
                                       {cg::kImageSourceCreateThumbnailFromImageAlways, true},
                                       {cg::kImageSourceCreateThumbnailWithTransform, true}});
  };
  return t;
}

std::shared_ptr<FileChooserView> FileChooserView::make(Options options) {
  auto v = std::shared_ptr<FileChooserView>(new FileChooserView(std::move(options)));
  // build() cannot run in the constructor: weak_from_this() is empty until a shared_ptr owns the
  // view.
  v->build();
  return v;
}

FileChooserView::FileChooserView(Options options) : options_(std::move(options)) {
  thumbnailQueue_ =
      fnd::DispatchQueue::make("com.mirvok.uikit.fileChooser.thumbnails", fnd::QoS::userInitiated);
}

FileChooserView::~FileChooserView() {
  *closed_ = true;
  // The empty block waits its turn behind the queued thumbnails. Those not yet started see closed_
  // and return without decoding, so at most the picture in progress is waited for.
  thumbnailQueue_->sync([] {});
}

void FileChooserView::build() {
  setBackgroundColor(namedColor("secondarySystemBackground"));
  setAccessibilityIdentifier("fileChooser");
  // The actions are stored in child views, so a strong reference to the chooser would make a
  // cycle. Once locked, the pointer keeps the view alive while the callback runs, even if the
  // callback lets go of it.
  std::weak_ptr<View> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<FileChooserView>(weak.lock()); };
  cancel_ = Button::make(Button::Type::system);
  cancel_->setTitle(std::string("Cancel"));
  cancel_->setAccessibilityIdentifier("fileChooser.cancel");
  cancel_->addAction(controlEvent::touchUpInside, [self](Control&) {
    if (auto s = self(); s && s->options_.onCancel) s->options_.onCancel();
  });
  open_ = Button::make(Button::Type::system);
  open_->setTitle(std::string("Open"));
  open_->setTitleFont(Font::systemFont(15, Font::Weight::semibold));
  open_->setAccessibilityIdentifier("fileChooser.open");
  open_->addAction(controlEvent::touchUpInside, [self](Control&) {
    if (auto s = self(); s && !s->selection_.empty() && s->options_.onOpen)
      s->options_.onOpen(s->selection_);
  });
  title_ = Label::make();
  title_->setTextAlignment(TextAlignment::center);
  title_->setFont(Font::systemFont(17, Font::Weight::semibold));
  title_->setTextColor(namedColor("label"));
  title_->setAccessibilityIdentifier("fileChooser.title");
  up_ = Button::make(Button::Type::system);
  up_->setImage(Image::systemNamed("chevron.left"));
  up_->setAccessibilityIdentifier("fileChooser.up");
  up_->addAction(controlEvent::touchUpInside, [self](Control&) {
    // A root such as / has itself as its parent, so has_parent_path() alone would not stop there.
    if (auto s = self(); s && s->folder_.has_parent_path() && s->folder_ != s->folder_.root_path())
      s->showFolder(s->folder_.parent_path());
  });
  path_ = Label::make();
  path_->setFont(Font::systemFont(13));
  path_->setTextColor(namedColor("secondaryLabel"));
  path_->setLineBreakMode(LineBreakMode::byTruncatingHead);
  path_->setAccessibilityIdentifier("fileChooser.path");
  list_ = ScrollView::make();
  list_->setAccessibilityIdentifier("fileChooser.list");
  list_->addGeometryObserver([self](ScrollView&) {
    if (auto s = self()) s->loadVisibleThumbnails();
  });
  empty_ = Label::make();
  empty_->setTextAlignment(TextAlignment::center);
  empty_->setTextColor(namedColor("secondaryLabel"));
  empty_->setAccessibilityIdentifier("fileChooser.empty");
  for (const std::shared_ptr<View>& v :
       std::initializer_list<std::shared_ptr<View>>{list_, cancel_, title_, open_, up_, path_, empty_})
    addSubview(v);
  // Comes last, because it fills the labels, the list and the Open button made above.
  showFolder(options_.folder);
}

void FileChooserView::showFolder(fs::path folder) {
  folder_ = std::move(folder);
  // Thumbnails still on their way for the old rows carry the old number and are dropped on
  // arrival.
  ++generation_;
  // New rows have new icons, so a file seen before has to be requested again.
  thumbnailsRequested_.clear();
  thumbnailsShown_ = 0;
  for (auto& row : rows_) row.button->removeFromSuperview();
  rows_.clear();
  std::error_code ec;
  std::vector<Row> folders, files;
  // If the folder cannot be opened, the iterator is already at its end and ec chooses the message
  // below. The per-entry checks use an error code of their own, so one unreadable entry is left
  // out without spoiling that verdict.
  for (const auto& entry : fs::directory_iterator(folder_, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code kind;
    if (entry.is_directory(kind))
      folders.push_back({entry.path(), true});
    else if (entry.is_regular_file(kind) && (!options_.admits || options_.admits(entry.path())))
      files.push_back({entry.path(), false});
  }
  if (ec) empty_->setText("This folder cannot be read");
  else empty_->setText("Nothing to open here");
  const auto byName = [](const Row& a, const Row& b) {
    return lowered(a.path.filename().string()) < lowered(b.path.filename().string());
  };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  rows_ = std::move(folders);
  rows_.insert(rows_.end(), files.begin(), files.end());

  std::weak_ptr<View> weak = weak_from_this();
  for (size_t i = 0; i < rows_.size(); ++i) {
    Row& row = rows_[i];
    row.button = Button::make(Button::Type::custom);
    row.button->setAccessibilityIdentifier("fileChooser.entry." + row.path.filename().string());
    row.button->addAction(controlEvent::touchUpInside, [weak, i](Control&) {
      if (auto s = std::static_pointer_cast<FileChooserView>(weak.lock())) s->tapped(i);
    });
    row.icon = ImageView::make(Image::systemNamed(row.folder ? "chevron.right" : "photo"));
    row.icon->setContentMode(ContentMode::scaleAspectFill);
    row.icon->setClipsToBounds(true);
    row.icon->setBackgroundColor(namedColor("systemGray5"));
    row.icon->setTintColor(namedColor(row.folder ? "systemBlue" : "secondaryLabel"));
    row.icon->layer().setCornerRadius(6);
    row.name = Label::make();
    row.name->setText(row.path.filename().string() + (row.folder ? "/" : ""));
    row.name->setTextColor(namedColor("label"));
    row.name->setUserInteractionEnabled(false);
    row.check = Label::make();
    row.check->setText("\u2713");
    row.check->setFont(Font::systemFont(20, Font::Weight::bold));
    row.check->setTextColor(namedColor("systemBlue"));
    row.check->setTextAlignment(TextAlignment::center);
    row.check->setUserInteractionEnabled(false);
    for (const std::shared_ptr<View>& v :
         std::initializer_list<std::shared_ptr<View>>{row.icon, row.name, row.check})
      row.button->addSubview(v);
    list_->addSubview(row.button);
  }
  empty_->setHidden(!rows_.empty());
  // A root has no file name, so its whole path serves as the title.
  title_->setText(folder_.filename().empty() ? folder_.string() : folder_.filename().string());
  path_->setText(folder_.string());
  list_->setContentOffset({0, 0});
  refreshSelection();
  setNeedsLayout();
}

void FileChooserView::tapped(size_t index) {
  const Row& row = rows_.at(index);
  if (row.folder) return showFolder(row.path);  // a copy: the rows are remade
  const std::string path = row.path.string();
  const auto it = std::find(selection_.begin(), selection_.end(), path);
  if (it != selection_.end()) {
    selection_.erase(it);
  } else {
    // With single choice a new file replaces the old one, while tapping the marked file again
    // clears it. With several, the paths stay in the order they were tapped.
    if (!options_.multiple) selection_.clear();
    selection_.push_back(path);
  }
  refreshSelection();
}

void FileChooserView::refreshSelection() {
  for (auto& row : rows_) {
    const bool chosen = std::find(selection_.begin(), selection_.end(), row.path.string()) !=
                        selection_.end();
    row.check->setHidden(!chosen);
    row.button->setBackgroundColor(chosen ? namedColor("systemGray4") : Color::clear());
  }
  open_->setEnabled(!selection_.empty());
  // The count covers marked files in other folders too: two here and one elsewhere read Open (3).
  open_->setTitle(selection_.size() > 1 ? "Open (" + std::to_string(selection_.size()) + ")"
                                        : std::string("Open"));
}

void FileChooserView::layoutSubviews() {
  View::layoutSubviews();
  const cg::Rect b = bounds();
  const double top = safeAreaInsets().top;
  cancel_->setFrame(cg::Rect(kMargin, top + 8, 80, 36));
  open_->setFrame(cg::Rect(b.width() - kMargin - 90, top + 8, 90, 36));
  // Equal margins of 112 points keep the title centred between buttons of unequal width: Cancel
  // ends at 96, Open starts 106 from the right edge.
  title_->setFrame(cg::Rect(kMargin + 96, top + 8, b.width() - 2 * (kMargin + 96), 36));
  const double pathTop = top + kBarHeight;
  up_->setFrame(cg::Rect(kMargin - 8, pathTop, 36, kPathHeight));
  path_->setFrame(cg::Rect(kMargin + 32, pathTop, b.width() - 2 * kMargin - 32, kPathHeight));
  const double listTop = pathTop + kPathHeight;
  // With no safe area the list starts at 52 + 36 = 88; a shorter view gives it a height of 0
  // rather than a negative one.
  list_->setFrame(cg::Rect(0, listTop, b.width(), std::max(0.0, b.height() - listTop)));
  empty_->setFrame(cg::Rect(kMargin, listTop + 80, b.width() - 2 * kMargin, 24));
  for (size_t i = 0; i < rows_.size(); ++i) {
    Row& row = rows_[i];
    row.button->setFrame(cg::Rect(0, double(i) * kRowHeight, b.width(), kRowHeight));
    row.icon->setFrame(cg::Rect(kMargin, (kRowHeight - kIconSide) / 2, kIconSide, kIconSide));
    const double nameX = kMargin + kIconSide + 12;
    row.name->setFrame(cg::Rect(nameX, 0, b.width() - nameX - kMargin - 32, kRowHeight));
    row.check->setFrame(cg::Rect(b.width() - kMargin - 28, 0, 28, kRowHeight));
  }
  list_->setContentSize({b.width(), double(rows_.size()) * kRowHeight});
  // Only now do the rows have frames; those without a height are passed over there.
  loadVisibleThumbnails();
}

void FileChooserView::loadVisibleThumbnails() {
  // What is on screen and a screen's height beyond it either way.
  const cg::Rect seen = list_->bounds();
  // A list 400 high scrolled to 1000 asks for rows between 600 and 1800.
  const double y0 = seen.minY() - seen.height(), y1 = seen.maxY() + seen.height();
  const double pixels = kThumbnailPoints * std::max(1.0, traitCollection().displayScale);
  for (const Row& row : rows_) {
    const cg::Rect f = row.button->frame();
    if (row.folder || f.height() <= 0 || f.maxY() < y0 || f.minY() > y1) continue;
    // insert() reports whether the path is new, so scrolling back and forth does not queue a file
    // twice, and one that failed is not retried until the folder is shown anew.
    if (!thumbnailsRequested_.insert(row.path.string()).second) continue;
    // The block holds the view weakly and locks it only on the main queue. The last reference
    // therefore cannot go on the thumbnail queue, where the destructor's sync would wait for
    // itself.
    std::weak_ptr<View> weak = weak_from_this();
    std::weak_ptr<ImageView> icon = row.icon;
    const Thumbnailer thumb = thumbnailer();
    thumbnailQueue_->async([closed = closed_, thumb, file = row.path, pixels, weak, icon,
                            generation = generation_] {
      if (*closed) return;
      cg::ImageRef picture = thumb ? thumb(file, pixels) : nullptr;
      auto image = picture ? Image::make(*picture) : nullptr;
      if (!image) return;
      fnd::DispatchQueue::main()->async([image, weak, icon, generation] {
        auto s = std::static_pointer_cast<FileChooserView>(weak.lock());
        auto i = icon.lock();
        if (!s || !i || s->generation_ != generation) return;
        i->setImage(image);
        ++s->thumbnailsShown_;
      });
    });
  }
}

}  // namespace ui
