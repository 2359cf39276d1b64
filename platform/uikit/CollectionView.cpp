/*
 * Shows the items of a data source as recycled cells, placed by a separate layout object.
 * layoutSubviews() is the centre: it asks the layout what lies in the bounds, returns departed
 * cells to the pools and fetches new ones. Scrolling, reloads and batch updates all lead back to
 * it. Item counts are cached in counts_, so a change of data has to be announced by reloadData()
 * or an update call. visible_ and selected_ are keyed by index path and are renumbered when items
 * move. Touches, interactive movement and drags work on top of that state.
 */
#include "platform/uikit/CollectionView.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/Timing.h"

namespace ui {

// Reusable views and cells

void CollectionReusableView::apply(const CollectionViewLayoutAttributes& a) {
  // A recycled view may still carry the transform of its previous item. The frame is set under the
  // identity transform, so it means the untransformed layout rectangle, and the new transform
  // follows.
  setTransform(cg::AffineTransform());
  setFrame(a.frame);
  setTransform(a.transform);
  setAlpha(a.alpha);
  setHidden(a.isHidden);
}

std::shared_ptr<CollectionViewCell> CollectionViewCell::make() {
  auto c = std::shared_ptr<CollectionViewCell>(new CollectionViewCell());
  // Runs after a shared_ptr owns the cell, because shared_from_this() cannot be used inside a
  // constructor.
  c->init();
  return c;
}

CollectionViewCell::CollectionViewCell() : contentView_(View::make()) {}

void CollectionViewCell::init() { addSubview(contentView_); }

void CollectionViewCell::layoutSubviews() {
  contentView_->setFrame(bounds());
  if (backgroundView) backgroundView->setFrame(bounds());
  if (selectedBackgroundView) selectedBackgroundView->setFrame(bounds());
}

// Collection view

std::shared_ptr<CollectionView> CollectionView::make(const cg::Rect& frame,
                                                     std::shared_ptr<CollectionViewLayout> layout) {
  auto v = std::shared_ptr<CollectionView>(new CollectionView(frame, std::move(layout)));
  v->init();
  return v;
}

CollectionView::CollectionView(const cg::Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame), layout_(std::move(layout)) {
  // A raw back pointer, so the layout does not keep the view alive; the destructor and
  // setCollectionViewLayout() clear it. The layout must not be null.
  layout_->collectionView_ = this;
}

CollectionView::~CollectionView() {
  if (layout_) layout_->collectionView_ = nullptr;
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout) {
  if (layout_) layout_->collectionView_ = nullptr;
  layout_ = std::move(layout);
  layout_->collectionView_ = this;
  layout_->invalidateLayout();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> d) {
  dataSource_ = std::move(d);
  // A new data source makes counts, cells and selection meaningless, so everything is dropped and
  // asked for again.
  reloadData();
}

void CollectionView::setDelegate(const std::shared_ptr<CollectionViewDelegate>& d) {
  collectionDelegate_ = d;
  ScrollView::setDelegate(d);
  layout_->invalidateLayout();
}

void CollectionView::setDragDelegate(std::weak_ptr<CollectionViewDragDelegate> d) {
  dragDelegate_ = std::move(d);
  // The recognizer is created once; later calls only swap the delegate, which handleDragPress()
  // looks up on each event.
  if (dragPress_) return;
  // The view holds the recognizer, so a strong capture would form a cycle and neither would be
  // freed.
  std::weak_ptr<View> weak = weak_from_this();
  dragPress_ = LongPressGestureRecognizer::make([weak](GestureRecognizer& g) {
    if (auto self = std::static_pointer_cast<CollectionView>(weak.lock()))
      self->handleDragPress(static_cast<LongPressGestureRecognizer&>(g));
  });
  addGestureRecognizer(dragPress_);
}

void CollectionView::registerCell(const std::string& id, CellFactory factory) {
  cellFactories_[id] = std::move(factory);
}

void CollectionView::registerSupplementaryView(const std::string& kind, const std::string& id,
                                               ViewFactory factory) {
  viewFactories_[{kind, id}] = std::move(factory);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& id,
                                                                        const IndexPath&) {
  auto& pool = cellPool_[id];
  if (!pool.empty()) {
    auto cell = pool.back();
    pool.pop_back();
    // Called for recycled cells only; one fresh from the factory is returned without it.
    cell->prepareForReuse();
    return cell;
  }
  const auto f = cellFactories_.find(id);
  if (f == cellFactories_.end())
    throw fnd::Error("could not dequeue a cell with identifier \"" + id + "\": none is registered");
  auto cell = f->second();
  // The identifier is stamped here so that enqueue() can find the pool the cell belongs to.
  cell->reuseIdentifier_ = id;
  return cell;
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryView(
    const std::string& kind, const std::string& id, const IndexPath&) {
  auto& pool = viewPool_[{kind, id}];
  if (!pool.empty()) {
    auto v = pool.back();
    pool.pop_back();
    v->prepareForReuse();
    return v;
  }
  const auto f = viewFactories_.find({kind, id});
  if (f == viewFactories_.end())
    throw fnd::Error("could not dequeue a view of kind " + kind + " with identifier \"" + id +
                     "\": none is registered");
  auto v = f->second();
  v->reuseIdentifier_ = id;
  return v;
}

void CollectionView::enqueue(const std::shared_ptr<CollectionViewCell>& cell) {
  cell->removeFromSuperview();
  // Selection and highlight belong to the item, not the cell, so they are cleared before another
  // item can receive it.
  cell->setSelected(false);
  cell->setHighlighted(false);
  // A cell that did not come through dequeueReusableCell() may have no identifier; it is not
  // pooled.
  if (!cell->reuseIdentifier_.empty()) cellPool_[cell->reuseIdentifier_].push_back(cell);
}

void CollectionView::enqueue(const std::shared_ptr<CollectionReusableView>& view) {
  view->removeFromSuperview();
  for (const auto& [key, factory] : viewFactories_)
    if (key.second == view->reuseIdentifier_) {
      viewPool_[key].push_back(view);
      return;
    }
}

void CollectionView::refreshCounts() {
  // Without a data source the counts stay empty but still become valid, so the view simply has no
  // sections. Negative answers are treated as 0.
  counts_.clear();
  if (auto ds = dataSource()) {
    const int64_t sections = std::max<int64_t>(0, ds->numberOfSections(*this));
    for (int64_t s = 0; s < sections; ++s)
      counts_.push_back(std::max<int64_t>(0, ds->numberOfItems(*this, s)));
  }
  countsValid_ = true;
}

int64_t CollectionView::numberOfSections() {
  if (!countsValid_) refreshCounts();
  return int64_t(counts_.size());
}

int64_t CollectionView::numberOfItems(int64_t section) {
  if (!countsValid_) refreshCounts();
  // A section out of range has no items, so callers need not check the section first.
  return section >= 0 && section < int64_t(counts_.size()) ? counts_[size_t(section)] : 0;
}

void CollectionView::reloadData() {
  // The maps are copied and emptied before the cells are pooled. The next layout pass then finds
  // nothing on screen and asks the data source for each cell again.
  const auto cells = visible_;
  visible_.clear();
  for (const auto& [ip, cell] : cells) enqueue(cell);
  const auto views = visibleViews_;
  visibleViews_.clear();
  for (const auto& [key, v] : views) enqueue(v);
  selected_.clear();
  countsValid_ = false;
  layout_->invalidateLayout();
  setNeedsLayout();
}

void CollectionView::prepareLayoutIfNeeded() {
  if (!countsValid_) refreshCounts();
  // A new size lays the items out again, whatever the layout says about bounds changes.
  if (layout_->shouldInvalidateLayout(bounds()) || bounds().size != layout_->preparedSize_)
    layout_->valid_ = false;
  if (layout_->valid_) return;
  // Set before prepare(), so that a layout which queries this view while preparing, for example
  // through layoutAttributesForItem(), does not start preparing again.
  layout_->valid_ = true;
  layout_->preparedSize_ = bounds().size;
  layout_->prepare();
}

std::shared_ptr<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItem(
    const IndexPath& ip) {
  prepareLayoutIfNeeded();
  return layout_->layoutAttributesForItem(ip);
}

// Moving the visible rect is handled as a layout pass, since that is where cells enter and leave.
void CollectionView::didScroll() { setNeedsLayout(); }

void CollectionView::layoutSubviews() {
  // Keeps the view alive for the whole pass, in case a delegate or data source callback releases
  // the last outside reference.
  auto keep = shared_from_this();
  prepareLayoutIfNeeded();
  setContentSize(layout_->collectionViewContentSize());
  auto ds = dataSource();
  auto delegate = collectionDelegate();
  const auto attrs = layout_->layoutAttributesForElements(bounds());

  // What leaves the visible rect goes back to the queues first, so what enters reuses it.
  std::set<IndexPath> shownCells;
  std::set<std::pair<std::string, IndexPath>> shownViews;
  for (const auto& a : attrs) {
    if (a->category == CollectionViewLayoutAttributes::Category::cell)
      shownCells.insert(a->indexPath);
    else
      shownViews.insert({a->elementKind, a->indexPath});
  }
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (shownCells.count(it->first)) {
      ++it;
      continue;
    }
    // The cell and index path are copied first because erase() destroys the map entry they come
    // from, and both are still needed for the delegate.
    auto cell = it->second;
    const IndexPath ip = it->first;
    it = visible_.erase(it);
    enqueue(cell);
    if (delegate) delegate->didEndDisplaying(*this, *cell, ip);
  }
  for (auto it = visibleViews_.begin(); it != visibleViews_.end();) {
    if (shownViews.count(it->first)) {
      ++it;
      continue;
    }
    // Here the view is pooled before the erase, while the iterator still points at it.
    enqueue(it->second);
    it = visibleViews_.erase(it);
  }

  std::map<IndexPath, std::shared_ptr<CollectionViewCell>> nextCells;
  std::map<std::pair<std::string, IndexPath>, std::shared_ptr<CollectionReusableView>> nextViews;
  for (const auto& a : attrs) {
    if (a->category == CollectionViewLayoutAttributes::Category::cell) {
      // A layout may describe items beyond the current counts; asking the data source for those
      // would go out of its range.
      if (a->indexPath.section >= numberOfSections() ||
          a->indexPath.item >= numberOfItems(a->indexPath.section))
        continue;
      std::shared_ptr<CollectionViewCell> cell;
      if (auto it = visible_.find(a->indexPath); it != visible_.end()) {
        cell = it->second;
        // Cells that stay are taken out of visible_ as they are matched, so whatever remains after
        // the loop has no place any more.
        visible_.erase(it);
      } else if (ds) {
        cell = ds->cellForItem(*this, a->indexPath);
        if (!cell) continue;
        // enqueue() cleared the flag, so the selection is restored from selected_, which outlives
        // the cell when its item scrolls away.
        cell->setSelected(selected_.count(a->indexPath) > 0);
        addSubview(cell);
        if (delegate) delegate->willDisplay(*this, *cell, a->indexPath);
      }
      if (!cell) continue;
      // The cell being moved interactively follows the finger; applying its attributes would pull
      // it back to its old slot on each pass.
      if (!(movement_ && movement_->source == a->indexPath)) cell->apply(*a);
      nextCells[a->indexPath] = cell;
    } else {
      const auto key = std::make_pair(a->elementKind, a->indexPath);
      std::shared_ptr<CollectionReusableView> view;
      if (auto it = visibleViews_.find(key); it != visibleViews_.end()) {
        view = it->second;
        visibleViews_.erase(it);
      } else if (ds) {
        view = ds->viewForSupplementaryElement(*this, a->elementKind, a->indexPath);
        if (!view) continue;
        addSubview(view);
      }
      if (!view) continue;
      view->apply(*a);
      nextViews[key] = view;
    }
  }
  // These had attributes in the visible rect but were skipped above, for instance because their
  // item lies beyond the counts.
  for (const auto& [ip, cell] : visible_) {
    enqueue(cell);
    if (delegate) delegate->didEndDisplaying(*this, *cell, ip);
  }
  for (const auto& [key, view] : visibleViews_) enqueue(view);
  visible_ = std::move(nextCells);
  visibleViews_ = std::move(nextViews);
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(const IndexPath& ip) const {
  const auto it = visible_.find(ip);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
  std::vector<std::shared_ptr<CollectionViewCell>> out;
  for (const auto& [ip, cell] : visible_) out.push_back(cell);
  return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
  std::vector<IndexPath> out;
  for (const auto& [ip, cell] : visible_) out.push_back(ip);
  return out;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const {
  for (const auto& [ip, c] : visible_)
    if (c.get() == &cell) return ip;
  return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItem(cg::Point p) {
  prepareLayoutIfNeeded();
  // The layout is asked about a 1 by 1 square around the point, 9.5 to 10.5 for a coordinate of
  // 10. This may also return neighbours, so the exact frame test decides.
  for (const auto& a : layout_->layoutAttributesForElements(cg::Rect(p.x - 0.5, p.y - 0.5, 1, 1)))
    if (a->category == CollectionViewLayoutAttributes::Category::cell && a->frame.contains(p))
      return a->indexPath;
  return std::nullopt;
}

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryView(
    const std::string& kind, const IndexPath& ip) const {
  const auto it = visibleViews_.find({kind, ip});
  return it == visibleViews_.end() ? nullptr : it->second;
}

// Batch updates

void CollectionView::insertItems(const std::vector<IndexPath>& ips) {
  // Inside performBatchUpdates() the entries join the open batch. Otherwise the call opens a batch
  // of its own, and batch_ is already set by the time the lambda runs.
  std::vector<Update> u;
  for (const auto& ip : ips) u.push_back({Update::Kind::insert, ip, {}});
  if (batch_)
    batch_->insert(batch_->end(), u.begin(), u.end());
  else
    performBatchUpdates([&] { batch_->insert(batch_->end(), u.begin(), u.end()); });
}
void CollectionView::deleteItems(const std::vector<IndexPath>& ips) {
  std::vector<Update> u;
  for (const auto& ip : ips) u.push_back({Update::Kind::remove, ip, {}});
  if (batch_)
    batch_->insert(batch_->end(), u.begin(), u.end());
  else
    performBatchUpdates([&] { batch_->insert(batch_->end(), u.begin(), u.end()); });
}
void CollectionView::reloadItems(const std::vector<IndexPath>& ips) {
  std::vector<Update> u;
  for (const auto& ip : ips) u.push_back({Update::Kind::reload, ip, {}});
  if (batch_)
    batch_->insert(batch_->end(), u.begin(), u.end());
  else
    performBatchUpdates([&] { batch_->insert(batch_->end(), u.begin(), u.end()); });
}
void CollectionView::moveItem(const IndexPath& from, const IndexPath& to) {
  const Update u{Update::Kind::move, from, to};
  if (batch_)
    batch_->push_back(u);
  else
    performBatchUpdates([&] { batch_->push_back(u); });
}
void CollectionView::insertSections(const std::set<int64_t>& sections) {
  std::vector<Update> u;
  // Section updates use only the section number; the item 0 is a filler.
  for (int64_t s : sections) u.push_back({Update::Kind::insertSection, {s, 0}, {}});
  if (batch_)
    batch_->insert(batch_->end(), u.begin(), u.end());
  else
    performBatchUpdates([&] { batch_->insert(batch_->end(), u.begin(), u.end()); });
}
void CollectionView::deleteSections(const std::set<int64_t>& sections) {
  std::vector<Update> u;
  for (int64_t s : sections) u.push_back({Update::Kind::deleteSection, {s, 0}, {}});
  if (batch_)
    batch_->insert(batch_->end(), u.begin(), u.end());
  else
    performBatchUpdates([&] { batch_->insert(batch_->end(), u.begin(), u.end()); });
}
void CollectionView::reloadSections(const std::set<int64_t>& sections) {
  std::vector<Update> u;
  for (int64_t s : sections) u.push_back({Update::Kind::reloadSection, {s, 0}, {}});
  if (batch_)
    batch_->insert(batch_->end(), u.begin(), u.end());
  else
    performBatchUpdates([&] { batch_->insert(batch_->end(), u.begin(), u.end()); });
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates,
                                         std::function<void(bool)> completion) {
  auto keep = shared_from_this();
  // The counts from before the change must be known before the closure alters the data, because
  // applyUpdates() compares them with the new ones.
  if (!countsValid_) refreshCounts();
  // A nested call only adds to the open batch, and the outermost one applies the whole list at
  // once.
  const bool outer = !batch_;
  if (outer) batch_.emplace();
  if (updates) updates();
  if (!outer) return;
  const std::vector<Update> list = std::move(*batch_);
  // The batch is closed before it is applied, so an update issued from a callback starts a new
  // batch instead of being added to a finished one.
  batch_.reset();
  applyUpdates(list);
  if (completion) timing::after(0.3, [completion = std::move(completion)] { completion(true); });
}

void CollectionView::applyUpdates(const std::vector<Update>& updates) {
  using K = Update::Kind;
  // A copy, because refreshCounts() below overwrites counts_ with the state after the update.
  const std::vector<int64_t> oldCounts = counts_;
  std::set<int64_t> deletedSections, insertedSections, reloadedSections;
  std::set<IndexPath> deleted, reloaded, inserted;
  std::map<IndexPath, IndexPath> moves;  // old → new
  for (const auto& u : updates) {
    switch (u.kind) {
      case K::insert:
        inserted.insert(u.a);
        break;
      case K::remove:
        deleted.insert(u.a);
        break;
      case K::reload:
        reloaded.insert(u.a);
        break;
      case K::move:
        moves[u.a] = u.b;
        break;
      case K::insertSection:
        insertedSections.insert(u.a.section);
        break;
      case K::deleteSection:
        deletedSections.insert(u.a.section);
        break;
      case K::reloadSection:
        reloadedSections.insert(u.a.section);
        break;
    }
  }
  refreshCounts();
  const std::vector<int64_t>& newCounts = counts_;
  const auto fail = [&](const std::string& why) {
    // Reloading before the throw leaves the view in step with the data source even if the caller
    // catches the error.
    reloadData();
    throw InconsistencyError("Invalid batch update: " + why);
  };
  const int64_t oldN = int64_t(oldCounts.size()), newN = int64_t(newCounts.size());
  // With 3 sections before, 1 deleted and 2 inserted, the data source must now report 4.
  if (oldN - int64_t(deletedSections.size()) + int64_t(insertedSections.size()) != newN)
    fail("invalid number of sections: " + std::to_string(newN) + " after the update, " +
         std::to_string(oldN) + " before, " + std::to_string(insertedSections.size()) +
         " inserted, " + std::to_string(deletedSections.size()) + " deleted");

  // Old section → new section for the surviving ones.
  std::map<int64_t, int64_t> sectionMap;
  {
    // Surviving sections fill the new numbers in order, skipping those taken by insertions. With 3
    // old sections, section 0 deleted and one inserted at 1, old 1 becomes 0 and old 2 becomes 2.
    int64_t next = 0;
    for (int64_t s = 0; s < oldN; ++s) {
      if (deletedSections.count(s)) continue;
      while (insertedSections.count(next)) ++next;
      sectionMap[s] = next++;
    }
  }
  // Entries of each new section: an old index path, or none for a new item.
  std::vector<std::vector<std::optional<IndexPath>>> sections(size_t(std::max<int64_t>(newN, 0)));
  for (const auto& [oldS, newS] : sectionMap) {
    auto& list = sections[size_t(newS)];
    for (int64_t i = 0; i < oldCounts[size_t(oldS)]; ++i) {
      const IndexPath ip{oldS, i};
      // Moved items leave their old place here and come back below as arrivals, so a move is a
      // removal plus an insertion that remembers its origin.
      if (deleted.count(ip) || moves.count(ip)) continue;
      list.push_back(ip);
    }
  }
  std::map<IndexPath, std::optional<IndexPath>> arrivals;  // new position → old ip (moves) or none
  for (const auto& ip : inserted) arrivals[ip] = std::nullopt;
  for (const auto& [from, to] : moves) arrivals[to] = from;
  // The map yields the lowest positions first, so an insertion does not shift one already made.
  // Placing X at 0 and Y at 2 in A, B, C gives X, A, B, C and then X, A, Y, B, C.
  for (const auto& [to, from] : arrivals) {
    if (to.section < 0 || to.section >= newN)
      fail("insertion into section " + std::to_string(to.section) + " that does not exist");
    auto& list = sections[size_t(to.section)];
    // A position past the end is treated as an append, which keeps the iterator valid; the count
    // check below still applies.
    const size_t at = size_t(std::clamp<int64_t>(to.item, 0, int64_t(list.size())));
    list.insert(list.begin() + ptrdiff_t(at), from);
  }
  for (int64_t s = 0; s < newN; ++s) {
    // The item counts implied by the updates must match the data source exactly, or index paths
    // and cells would no longer refer to the same items.
    const int64_t have = int64_t(sections[size_t(s)].size()), want = newCounts[size_t(s)];
    if (have != want)
      fail("invalid number of items in section " + std::to_string(s) + ": the data source has " +
           std::to_string(want) + " after the update, but the updates lead to " +
           std::to_string(have));
  }

  // Visible cells move with their items; deleted and reloaded ones go back to the queues.
  std::map<IndexPath, IndexPath> oldToNew;
  // Inverts the lists into a map from old to new index path; newly inserted items have no old path
  // and are left out.
  for (int64_t s = 0; s < newN; ++s)
    for (size_t i = 0; i < sections[size_t(s)].size(); ++i)
      if (const auto& old = sections[size_t(s)][i]) oldToNew[*old] = {s, int64_t(i)};
  const auto remap = [&](const IndexPath& old) -> std::optional<IndexPath> {
    // A reloaded item is reported as having no new place, so its cell is recycled and the next
    // layout pass asks the data source for a fresh one.
    if (reloaded.count(old) || reloadedSections.count(old.section)) return std::nullopt;
    const auto it = oldToNew.find(old);
    if (it == oldToNew.end()) return std::nullopt;
    return it->second;
  };
  auto delegate = collectionDelegate();
  std::map<IndexPath, std::shared_ptr<CollectionViewCell>> nextCells;
  for (const auto& [ip, cell] : visible_) {
    if (auto to = remap(ip)) {
      nextCells[*to] = cell;
    } else {
      enqueue(cell);
      if (delegate) delegate->didEndDisplaying(*this, *cell, ip);
    }
  }
  visible_ = std::move(nextCells);
  // Uses oldToNew directly instead of remap(), so a reloaded item stays selected while a deleted
  // one drops out.
  std::set<IndexPath> nextSelected;
  for (const auto& ip : selected_)
    if (auto to = oldToNew.find(ip); to != oldToNew.end()) nextSelected.insert(to->second);
  selected_ = std::move(nextSelected);
  // Supplementary views are not renumbered; they are all returned to the pools and fetched again
  // under their new index paths.
  const auto views = visibleViews_;
  visibleViews_.clear();
  for (const auto& [key, v] : views) enqueue(v);
  layout_->invalidateLayout();
  // Lays out now, so that the renumbered cells get their new frames before the call returns.
  layoutIfNeeded();
}

// Selection and scrolling

void CollectionView::selectItem(const std::optional<IndexPath>& ip, bool animated,
                                ScrollPosition position) {
  if (!ip) {
    // Iterates over a copy, because deselectItem() erases from selected_ during the loop.
    for (const auto& s : std::set<IndexPath>(selected_)) deselectItem(s, animated);
    return;
  }
  if (!allowsMultipleSelection)
    for (const auto& s : std::set<IndexPath>(selected_))
      if (!(s == *ip)) deselectItem(s, animated);
  // Selecting from code does not notify the delegate; the touch handling does that itself. The
  // item may be off screen, in which case the flag reaches its cell when the cell is created.
  selected_.insert(*ip);
  if (auto cell = cellForItem(*ip)) cell->setSelected(true);
  if (position != ScrollPosition::none) scrollToItem(*ip, position, animated);
}

void CollectionView::deselectItem(const IndexPath& ip, bool) {
  selected_.erase(ip);
  if (auto cell = cellForItem(ip)) cell->setSelected(false);
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const {
  return {selected_.begin(), selected_.end()};
}

void CollectionView::scrollToItem(const IndexPath& ip, ScrollPosition position, bool animated) {
  auto a = layoutAttributesForItem(ip);
  if (!a) return;
  // The limits used for clamping below depend on the content size, which may still be that of an
  // earlier layout.
  setContentSize(layout_->collectionViewContentSize());
  const cg::Rect f = a->frame;
  const cg::Size b = bounds().size;
  const EdgeInsets in = adjustedContentInset();
  cg::Point p = contentOffset();
  // Each position changes one axis and keeps the other. For bottom, an item ending at 1050 in a
  // 600 high view with a bottom inset of 20 gives 1050 - 600 + 20 = 470.
  switch (position) {
    case ScrollPosition::top:
      p.y = f.minY() - in.top;
      break;
    case ScrollPosition::centeredVertically:
      p.y = f.midY() - b.height / 2;
      break;
    case ScrollPosition::bottom:
      p.y = f.maxY() - b.height + in.bottom;
      break;
    case ScrollPosition::left:
      p.x = f.minX() - in.left;
      break;
    case ScrollPosition::centeredHorizontally:
      p.x = f.midX() - b.width / 2;
      break;
    case ScrollPosition::right:
      p.x = f.maxX() - b.width + in.right;
      break;
    case ScrollPosition::none:
      // Without a requested position, the scroll view itself decides how to bring the frame into
      // view.
      return scrollRectToVisible(f, animated);
  }
  const cg::Point lo = minimumContentOffset(), hi = maximumContentOffset();
  // Centring the first item would ask for an offset before the start of the content; the clamp
  // stops it at the limit.
  p = {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
  setContentOffset(p, animated);
}

void CollectionView::touchesBegan(const TouchSet& touches, const Event&) {
  touchedItem_.reset();
  if (touches.empty() || !allowsSelection) return;
  // Only the first touch counts. The item is remembered by index path, and touchesEnded() compares
  // against it.
  touchedItem_ = indexPathForItem(touches.front()->location(this));
  if (touchedItem_)
    if (auto cell = cellForItem(*touchedItem_)) cell->setHighlighted(true);
}

void CollectionView::touchesEnded(const TouchSet& touches, const Event&) {
  if (!touchedItem_ || touches.empty()) return;
  const IndexPath ip = *touchedItem_;
  touchedItem_.reset();
  if (auto cell = cellForItem(ip)) cell->setHighlighted(false);
  // The finger must lift over the item it went down on; sliding off ends the highlight without
  // changing the selection.
  if (!(indexPathForItem(touches.front()->location(this)) == std::optional<IndexPath>(ip))) return;
  auto delegate = collectionDelegate();
  auto keep = shared_from_this();
  // In multiple selection a second tap deselects. In single selection the item stays selected and
  // didSelectItem is sent again.
  if (allowsMultipleSelection && selected_.count(ip)) {
    deselectItem(ip, false);
    if (delegate) delegate->didDeselectItem(*this, ip);
    return;
  }
  // Asked before anything changes, so a refusal leaves the previous selection intact.
  if (delegate && !delegate->shouldSelectItem(*this, ip)) return;
  // The others go first, so the delegate hears of the deselections before the new selection.
  if (!allowsMultipleSelection)
    for (const auto& s : std::set<IndexPath>(selected_)) {
      if (s == ip) continue;
      deselectItem(s, false);
      if (delegate) delegate->didDeselectItem(*this, s);
    }
  selected_.insert(ip);
  // The cell is looked up afresh, since the callbacks above may have reloaded or scrolled the
  // view.
  if (auto cell = cellForItem(ip)) cell->setSelected(true);
  if (delegate) delegate->didSelectItem(*this, ip);
}

void CollectionView::touchesCancelled(const TouchSet&, const Event&) {
  if (touchedItem_)
    if (auto cell = cellForItem(*touchedItem_)) cell->setHighlighted(false);
  touchedItem_.reset();
}

// Interactive movement

bool CollectionView::beginInteractiveMovementForItem(const IndexPath& ip) {
  auto ds = dataSource();
  // One movement runs at a time, and the item must have a cell on screen because that cell is what
  // gets dragged.
  if (!ds || movement_ || !ds->canMoveItem(*this, ip) || !cellForItem(ip)) return false;
  // The target starts as the source, so ending without having moved over another item changes
  // nothing.
  movement_ = Movement{ip, ip};
  bringSubviewToFront(cellForItem(ip).get());
  return true;
}

void CollectionView::updateInteractiveMovementTargetPosition(cg::Point p) {
  if (!movement_) return;
  if (auto cell = cellForItem(movement_->source)) cell->setCenter(p);
  // Over a gap between items the last target is kept, so a drop there still lands at the item
  // passed most recently.
  if (auto target = indexPathForItem(p)) movement_->target = *target;
}

void CollectionView::endInteractiveMovement() {
  if (!movement_) return;
  const Movement m = *movement_;
  // Cleared before the layout runs, as layoutSubviews() leaves the source cell out of placement
  // while movement_ is set.
  movement_.reset();
  if (!(m.source == m.target)) {
    // The data source has to move the item first, because applyUpdates() reads the new counts and
    // then fetches cells from it.
    if (auto ds = dataSource()) ds->moveItem(*this, m.source, m.target);
    applyUpdates({{Update::Kind::move, m.source, m.target}});
  } else {
    // Nothing moved, but the cell was dragged off its slot, and a fresh layout puts it back.
    layout_->invalidateLayout();
    layoutIfNeeded();
  }
}

void CollectionView::cancelInteractiveMovement() {
  if (!movement_) return;
  movement_.reset();
  layout_->invalidateLayout();
  layoutIfNeeded();
}

// Drag and drop inside the view

void CollectionView::handleDragPress(LongPressGestureRecognizer& g) {
  using S = GestureRecognizer::State;
  auto drag = dragDelegate_.lock();
  auto drop = dropDelegate_.lock();
  const cg::Point p = g.location(this);
  switch (g.state()) {
    case S::began: {
      drag_.reset();
      const auto ip = indexPathForItem(p);
      if (!drag || !ip || !dragInteractionEnabled) return;
      auto items = drag->itemsForBeginning(*this, *ip);
      if (items.empty()) return;
      // Each item remembers where it came from, so the drop delegate can tell which row to move.
      for (auto& item : items) item.sourceIndexPath = *ip;
      // drag_ exists only once the delegate has supplied items; the later states return early
      // without it, so an ordinary long press has no effect.
      drag_.emplace();
      drag_->items = std::move(items);
      break;
    }
    case S::changed: {
      if (!drag_ || !drop) return;
      drag_->destinationIndexPath = indexPathForItem(p);
      drag_->proposal = drop->canHandleDrop(*this)
                            ? drop->dropSessionDidUpdate(*this, drag_->destinationIndexPath)
                            : DropProposal{};
      break;
    }
    case S::ended: {
      if (!drag_ || !drop) return;
      // The session is moved out and drag_ cleared before the drop delegate is called, so its
      // callbacks find no drag in progress.
      DropCoordinator c = std::move(*drag_);
      drag_.reset();
      c.destinationIndexPath = indexPathForItem(p);
      // The proposal is asked for again at the point of release, because the finger may have moved
      // since the last change event.
      c.proposal = drop->canHandleDrop(*this)
                       ? drop->dropSessionDidUpdate(*this, c.destinationIndexPath)
                       : DropProposal{};
      using Op = DropProposal::Operation;
      if (c.proposal.operation == Op::move || c.proposal.operation == Op::copy)
        drop->performDrop(*this, c);
      break;
    }
    default:
      // Any other state, such as a cancelled press, discards the drag without a drop.
      drag_.reset();
      break;
  }
}

}  // namespace ui
