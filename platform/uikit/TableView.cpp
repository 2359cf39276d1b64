/*
 * Shows sections of rows by driving a collection view that the table owns. Bridge turns the
 * collection view's callbacks into row-based calls on the table's data source and delegate, while
 * Layout asks the delegate for heights and stacks headers and rows into one full-width column. The
 * data source and delegate are held weakly and looked up at each use, so either may be absent, and
 * defaults then apply. A left swipe records one open row and a copy of its actions, which
 * triggerSwipeAction later runs by index.
 */
#include "platform/uikit/TableView.h"

#include "platform/uikit/SwipeGestureRecognizer.h"

namespace ui {

// Cells

std::shared_ptr<TableViewCell> TableViewCell::make(Style style, const std::string& id) {
  auto c = std::shared_ptr<TableViewCell>(new TableViewCell(style));
  c->init();
  // Kept apart from init() so that a subclass can call init() alone and have no standard labels or
  // image view; layoutSubviews() copes with that case.
  c->build();
  (void)id;
  return c;
}

void TableViewCell::build() {
  textLabel_ = Label::make();
  detailLabel_ = Label::make();
  detailLabel_->setFont(Font::systemFont(style_ == Style::subtitle ? 12 : 17));
  detailLabel_->setTextColor(*Color::named("secondaryLabel"));
  imageView_ = ImageView::make(cg::Rect());
  contentView()->addSubview(imageView_);
  contentView()->addSubview(textLabel_);
  contentView()->addSubview(detailLabel_);
}

// The image keeps its own size and is centred vertically; the text takes the width left over. In a
// content view 320 wide with an image 24 wide, text starts at 16 + 24 + 12 = 52 and gets 320 - 52
// - 16 = 252.
void TableViewCell::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  if (!imageView_) return;  // a subclass with a content of its own, without the standard views
  const cg::Rect b = contentView()->bounds();
  double x = 16;
  if (imageView_->image()) {
    const cg::Size s = imageView_->image()->size();
    imageView_->setFrame(cg::Rect(x, (b.height() - s.height) / 2, s.width, s.height));
    x += s.width + 12;
  } else {
    imageView_->setFrame(cg::Rect());
  }
  // Clamped so that a cell narrower than its margins and image gives zero, not a negative width.
  const double w = std::max(0.0, b.width() - x - 16);
  switch (style_) {
    // The two labels meet without overlap around the middle: at height 44 the title covers 2 to 24
    // and the detail 24 to 40.
    case Style::subtitle:
      textLabel_->setFrame(cg::Rect(x, b.height() / 2 - 20, w, 22));
      detailLabel_->setFrame(cg::Rect(x, b.height() / 2 + 2, w, 16));
      break;
    case Style::value1:
      textLabel_->setFrame(cg::Rect(x, 0, w / 2, b.height()));
      detailLabel_->setFrame(cg::Rect(x + w / 2, 0, w / 2, b.height()));
      detailLabel_->setTextAlignment(TextAlignment::right);
      break;
    case Style::defaultStyle:
      textLabel_->setFrame(cg::Rect(x, 0, w, b.height()));
      // The detail label stays in the view tree and keeps its text; the empty frame is what hides
      // it.
      detailLabel_->setFrame(cg::Rect());
      break;
  }
}

// The table is a collection view with one full-width column.

class TableView::Layout : public CollectionViewLayout {
 public:
  explicit Layout(TableView& t) : table_(t) {}
  // Recomputes each frame from the top, with y as the running bottom edge. With headers of 28 and
  // two rows of 60 in section 0, the header of section 1 starts at 148 and its first row at 176.
  void prepare() override {
    items_.clear();
    headers_.clear();
    CollectionView* cv = collectionView();
    auto delegate = table_.delegate();
    const double w = cv->bounds().width();
    double y = 0;
    for (int64_t s = 0; s < cv->numberOfSections(); ++s) {
      const double hh = (delegate ? delegate->heightForHeader(table_, s) : std::nullopt)
                            .value_or(table_.sectionHeaderHeight);
      // A section without header height gets no header attributes and takes no space, even if it
      // has a title.
      if (hh > 0) {
        auto a = std::make_shared<CollectionViewLayoutAttributes>();
        a->category = CollectionViewLayoutAttributes::Category::supplementaryView;
        a->elementKind = CollectionView::elementKindSectionHeader;
        a->indexPath = {s, 0};
        a->frame = cg::Rect(0, y, w, hh);
        headers_.push_back(a);
        y += hh;
      }
      for (int64_t r = 0; r < cv->numberOfItems(s); ++r) {
        const double h = (delegate ? delegate->heightForRow(table_, {s, r}) : std::nullopt)
                             .value_or(table_.rowHeight);
        auto a = std::make_shared<CollectionViewLayoutAttributes>();
        a->indexPath = {s, r};
        a->frame = cg::Rect(0, y, w, h);
        items_.push_back(a);
        y += h;
      }
    }
    // The width kept here is also what shouldInvalidateLayout() compares against.
    size_ = {w, y};
  }
  cg::Size collectionViewContentSize() const override { return size_; }
  // Tests every stored frame, so the cost grows with the whole table and not with the visible
  // part.
  LayoutAttributesList layoutAttributesForElements(const cg::Rect& r) const override {
    LayoutAttributesList out;
    for (const auto& a : headers_)
      if (r.intersects(a->frame)) out.push_back(a);
    for (const auto& a : items_)
      if (r.intersects(a->frame)) out.push_back(a);
    return out;
  }
  // Frames depend on the list's width but not on its height or scroll offset, so plain scrolling
  // needs no new layout.
  bool shouldInvalidateLayout(const cg::Rect& b) const override { return b.width() != size_.width; }

 private:
  TableView& table_;
  LayoutAttributesList items_, headers_;
  cg::Size size_;
};

// Holds a plain reference to the table, so it must not be called once the table is gone.
class TableView::Bridge : public CollectionViewDataSource, public CollectionViewDelegate {
 public:
  explicit Bridge(TableView& t) : table_(t) {}
  int64_t numberOfSections(CollectionView&) override {
    auto ds = table_.dataSource();
    // Without a data source the table has no sections, and so no rows.
    return ds ? ds->numberOfSections(table_) : 0;
  }
  int64_t numberOfItems(CollectionView&, int64_t s) override {
    auto ds = table_.dataSource();
    return ds ? ds->numberOfRows(table_, s) : 0;
  }
  std::shared_ptr<CollectionViewCell> cellForItem(CollectionView&, const IndexPath& ip) override {
    auto ds = table_.dataSource();
    if (!ds) return nullptr;
    auto cell = ds->cellForRow(table_, ip);
    // A null cell from the data source is replaced by a plain one, so the list still gets a cell
    // for the row.
    return cell ? cell : TableViewCell::make();
  }
  std::shared_ptr<CollectionReusableView> viewForSupplementaryElement(
      CollectionView&, const std::string&, const IndexPath& ip) override {
    auto ds = table_.dataSource();
    auto delegate = table_.delegate();
    // Must follow the same fallback as Layout::prepare(), or the header view and the space
    // reserved for it would differ in height.
    const double height = (delegate ? delegate->heightForHeader(table_, ip.section) : std::nullopt)
                              .value_or(table_.sectionHeaderHeight);
    auto header = CollectionReusableView::make();
    header->setFrame(cg::Rect(0, 0, table_.bounds().width(), height));
    // A section without a title gets a blank header, and willDisplayHeader() is not called for it.
    if (auto title = ds ? ds->titleForHeader(table_, ip.section) : std::nullopt) {
      auto label = Label::make(cg::Rect(16, 0, std::max(0.0, table_.bounds().width() - 32), height));
      label->setText(*title);
      label->setFont(Font::systemFont(13, Font::Weight::semibold));
      label->setAutoresizingMask(autoresizing::flexibleWidth | autoresizing::flexibleHeight);
      header->addSubview(label);
      // Called after the text and font are set, so the delegate's styling has the last word.
      if (delegate) delegate->willDisplayHeader(table_, *header, *label, ip.section);
    }
    return header;
  }
  bool canMoveItem(CollectionView&, const IndexPath& ip) override {
    auto ds = table_.dataSource();
    return ds && ds->canMoveRow(table_, ip);
  }
  // Only forwards a move that the list reports; TableView::moveRow() calls the data source
  // directly instead.
  void moveItem(CollectionView&, const IndexPath& from, const IndexPath& to) override {
    if (auto ds = table_.dataSource()) ds->moveRow(table_, from, to);
  }
  void didSelectItem(CollectionView&, const IndexPath& ip) override {
    if (auto d = table_.delegate()) d->didSelectRow(table_, ip);
  }
  void scrollViewDidScroll(ScrollView& s) override {
    if (auto d = table_.delegate()) d->scrollViewDidScroll(s);
  }

 private:
  TableView& table_;
};

std::shared_ptr<TableView> TableView::make(const cg::Rect& frame) {
  auto t = std::shared_ptr<TableView>(new TableView(frame));
  // Bridge and Layout both refer to the table, so it has to exist before they and the list are
  // made.
  t->bridge_ = std::make_shared<Bridge>(*t);
  t->list_ = CollectionView::make(t->bounds(), std::make_shared<Layout>(*t));
  t->list_->setAutoresizingMask(autoresizing::flexibleWidth | autoresizing::flexibleHeight);
  t->list_->alwaysBounceVertical = true;
  t->list_->setDataSource(t->bridge_);
  t->list_->setDelegate(t->bridge_);
  t->list_->registerSupplementaryView(CollectionView::elementKindSectionHeader, "",
                                      [] { return CollectionReusableView::make(); });
  t->addSubview(t->list_);
  // The closure ends up held by the table's own list, so a strong pointer here would keep the
  // table alive through itself.
  std::weak_ptr<View> weak = t;
  auto swipe = SwipeGestureRecognizer::make([weak](GestureRecognizer& g) {
    auto self = std::static_pointer_cast<TableView>(weak.lock());
    if (!self) return;
    // The point is taken in the list's coordinates, which indexPathForRow() passes on to the list.
    // A swipe that hits no row leaves an open row as it was.
    if (auto ip = self->indexPathForRow(g.location(self->list_.get()))) self->openSwipeActions(*ip);
  });
  swipe->direction = SwipeGestureRecognizer::left;
  t->list_->addGestureRecognizer(swipe);
  return t;
}

TableView::TableView(const cg::Rect& frame) : View(frame) {}

void TableView::layoutSubviews() { list_->setFrame(bounds()); }

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> d) {
  dataSource_ = std::move(d);
  reloadData();
}
void TableView::setDelegate(std::weak_ptr<TableViewDelegate> d) {
  delegate_ = std::move(d);
  // Row and header heights may come from the delegate, so the old frames can no longer be relied
  // on.
  list_->collectionViewLayout()->invalidateLayout();
}

void TableView::registerCell(const std::string& id,
                             std::function<std::shared_ptr<TableViewCell>()> f) {
  list_->registerCell(id, [f = std::move(f)] { return f(); });
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& id,
                                                              const IndexPath& ip) {
  try {
    // The result is also null when the registered factory makes a cell that is not a
    // TableViewCell.
    return std::dynamic_pointer_cast<TableViewCell>(list_->dequeueReusableCell(id, ip));
  } catch (const fnd::Error&) {
    return nullptr;
  }
}

void TableView::reloadData() {
  // After a reload the same index path may mean another row, so the open actions are dropped
  // first.
  swiped_.reset();
  swipedActions_.reset();
  list_->reloadData();
}

std::shared_ptr<TableViewCell> TableView::cellForRow(const IndexPath& ip) const {
  return std::dynamic_pointer_cast<TableViewCell>(list_->cellForItem(ip));
}

std::optional<IndexPath> TableView::indexPathForRow(cg::Point p) {
  return list_->indexPathForItem(p);
}

void TableView::selectRow(const std::optional<IndexPath>& ip, bool animated) {
  list_->selectItem(ip, animated, CollectionView::ScrollPosition::none);
}
void TableView::deselectRow(const IndexPath& ip, bool animated) {
  list_->deselectItem(ip, animated);
}
std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
  const auto s = list_->indexPathsForSelectedItems();
  if (s.empty()) return std::nullopt;
  return s.front();
}

void TableView::setEditing(bool e, bool) {
  if (editing_ == e) return;
  editing_ = e;
  for (const auto& c : list_->visibleCells())
    if (auto cell = std::dynamic_pointer_cast<TableViewCell>(c)) cell->showsReorderControl = e;
}

bool TableView::moveRow(const IndexPath& from, const IndexPath& to) {
  auto ds = dataSource();
  // A refusal leaves both the data source and the list unchanged. Only the starting row is asked
  // about, so the caller must pass a valid destination.
  if (!editing_ || !ds || !ds->canMoveRow(*this, from)) return false;
  // The data source moves first, so that cells the list asks for afterwards already match the new
  // order.
  ds->moveRow(*this, from, to);
  list_->moveItem(from, to);
  return true;
}

std::optional<SwipeActionsConfiguration> TableView::openSwipeActions(const IndexPath& ip) {
  auto d = delegate();
  auto config = d ? d->trailingSwipeActions(*this, ip) : std::nullopt;
  // No actions for this row also closes whichever row was open before.
  if (!config || config->actions.empty()) {
    swiped_.reset();
    swipedActions_.reset();
    return std::nullopt;
  }
  swiped_ = ip;
  swipedActions_ = config;
  return config;
}

bool TableView::triggerSwipeAction(size_t index) {
  if (!swipedActions_ || index >= swipedActions_->actions.size()) return false;
  // Copied because the handler may call its completion at once, which resets swipedActions_ and
  // would destroy the action while its handler is still running.
  const ContextualAction action = swipedActions_->actions[index];
  // The completion may be kept and called late; if the table is gone by then, it does nothing.
  std::weak_ptr<View> weak = weak_from_this();
  if (action.handler)
    action.handler([weak](bool) {
      if (auto self = std::static_pointer_cast<TableView>(weak.lock())) {
        self->swiped_.reset();
        self->swipedActions_.reset();
      }
    });
  return true;
}

}  // namespace ui
