#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/CollectionView.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

namespace ui {

class TableView;

// UITableViewCell: a row with a text label, a detail label and an image view in its content.
class TableViewCell : public CollectionViewCell {
 public:
  enum class Style { defaultStyle, subtitle, value1 };
  enum class Accessory { none, disclosureIndicator, checkmark };
  static std::shared_ptr<TableViewCell> make(Style style = Style::defaultStyle,
                                             const std::string& reuseIdentifier = {});
  const std::shared_ptr<Label>& textLabel() const { return textLabel_; }
  const std::shared_ptr<Label>& detailTextLabel() const { return detailLabel_; }
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
  Accessory accessoryType = Accessory::none;
  bool showsReorderControl = false;

 protected:
  explicit TableViewCell(Style style) : style_(style) {}
  void layoutSubviews() override;
  void build();

 private:
  Style style_;
  std::shared_ptr<Label> textLabel_, detailLabel_;
  std::shared_ptr<ImageView> imageView_;
};

// UIContextualAction and its configuration.
struct ContextualAction {
  enum class Style { normal, destructive };
  Style style = Style::normal;
  std::string title;
  std::optional<Color> backgroundColor;
  // Gets a completion to call with whether the action was performed.
  std::function<void(std::function<void(bool)>)> handler;
};
struct SwipeActionsConfiguration {
  std::vector<ContextualAction> actions;
  bool performsFirstActionWithFullSwipe = true;
};

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int64_t numberOfSections(TableView&) { return 1; }
  virtual int64_t numberOfRows(TableView&, int64_t section) = 0;
  virtual std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) = 0;
  virtual std::optional<std::string> titleForHeader(TableView&, int64_t) { return std::nullopt; }
  virtual bool canMoveRow(TableView&, const IndexPath&) { return false; }
  virtual void moveRow(TableView&, const IndexPath& /*from*/, const IndexPath& /*to*/) {}
};

class TableViewDelegate : public ScrollViewDelegate {
 public:
  virtual std::optional<double> heightForRow(TableView&, const IndexPath&) { return std::nullopt; }
  virtual std::optional<double> heightForHeader(TableView&, int64_t) { return std::nullopt; }
  virtual void didSelectRow(TableView&, const IndexPath&) {}
  // A section header is about to show: its view and its title label, for styling.
  virtual void willDisplayHeader(TableView&, View& /*header*/, Label& /*title*/, int64_t) {}
  virtual std::optional<SwipeActionsConfiguration> trailingSwipeActions(TableView&,
                                                                        const IndexPath&) {
    return std::nullopt;
  }
};

// UITableView: rows stacked in sections, each section under an optional header; a left swipe on
// a row opens its trailing actions; in editing mode rows that may move are reordered by
// moveRow(from:to:).
class TableView : public View {
 public:
  static std::shared_ptr<TableView> make(const cg::Rect& frame = {});

  double rowHeight = 44;
  double sectionHeaderHeight = 0;
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<TableViewDataSource> d);
  std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TableViewDelegate> d);

  void registerCell(const std::string& reuseIdentifier,
                    std::function<std::shared_ptr<TableViewCell>()> f);
  // Null when the identifier is unknown (the caller then makes a plain cell).
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier,
                                                     const IndexPath& ip);
  void reloadData();
  void layoutIfNeededNow() { list_->layoutIfNeeded(); }
  std::shared_ptr<TableViewCell> cellForRow(const IndexPath& ip) const;
  std::optional<IndexPath> indexPathForRow(cg::Point p);
  int64_t numberOfRows(int64_t section) { return list_->numberOfItems(section); }
  void selectRow(const std::optional<IndexPath>& ip, bool animated);
  void deselectRow(const IndexPath& ip, bool animated);
  std::optional<IndexPath> indexPathForSelectedRow() const;
  const std::shared_ptr<CollectionView>& scrollView() const { return list_; }

  bool isEditing() const { return editing_; }
  void setEditing(bool e, bool animated = false);
  // Moves a row as the reorder control does: asks the data source, then updates the list.
  bool moveRow(const IndexPath& from, const IndexPath& to);

  // The row whose trailing actions are open, if any.
  std::optional<IndexPath> swipedRow() const { return swiped_; }
  std::optional<SwipeActionsConfiguration> openSwipeActions(const IndexPath& ip);
  // Runs the handler of an open action; the row closes when its completion is called.
  bool triggerSwipeAction(size_t index);

 protected:
  explicit TableView(const cg::Rect& frame);
  void layoutSubviews() override;

 private:
  class Bridge;
  class Layout;
  std::shared_ptr<CollectionView> list_;
  std::shared_ptr<Bridge> bridge_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  bool editing_ = false;
  std::optional<IndexPath> swiped_;
  std::optional<SwipeActionsConfiguration> swipedActions_;
};

}  // namespace ui
