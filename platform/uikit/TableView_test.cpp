/*
 * Checks the table from the outside: each test puts one in a window, gives it a single object as
 * both data source and delegate, lays it out and reads back frames, texts and recorded calls. One
 * test covers header styling and cells without the standard views. The other sends touches through
 * the window to select and swipe, then reorders rows by calling the table directly.
 */
#include "platform/uikit/TableView.h"

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Window.h"

namespace ui {
namespace {

// A small in-memory model whose moves really change the rows, so tests can compare the model with
// what the table shows. Selections and deletions are only logged.
struct Rows : TableViewDataSource, TableViewDelegate {
  std::vector<std::vector<std::string>> rows{{"a", "b"}, {"c", "d", "e"}};
  std::vector<std::string> log;
  int64_t numberOfSections(TableView&) override { return int64_t(rows.size()); }
  int64_t numberOfRows(TableView&, int64_t s) override { return int64_t(rows[size_t(s)].size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, const IndexPath& ip) override {
    auto cell = t.dequeueReusableCell("row", ip);
    if (!cell) cell = TableViewCell::make();
    cell->textLabel()->setText(rows[size_t(ip.section)][size_t(ip.row())]);
    return cell;
  }
  std::optional<std::string> titleForHeader(TableView&, int64_t s) override {
    return "Section " + std::to_string(s);
  }
  bool canMoveRow(TableView&, const IndexPath& ip) override { return ip.section == 1; }
  // The destination counts positions after the removal: moving row 0 of c, d, e to 2 first leaves
  // d, e and then inserts at the end, giving d, e, c.
  void moveRow(TableView&, const IndexPath& from, const IndexPath& to) override {
    auto& sec = rows[size_t(from.section)];
    // Copied before the erase, which destroys or overwrites the string in its old place.
    const std::string v = sec[size_t(from.row())];
    sec.erase(sec.begin() + from.row());
    rows[size_t(to.section)].insert(rows[size_t(to.section)].begin() + to.row(), v);
  }
  std::optional<double> heightForRow(TableView&, const IndexPath& ip) override {
    // Section 1 gives no height, so its rows fall back to the table's rowHeight of 44.
    return ip.section == 0 ? std::optional<double>(60) : std::nullopt;
  }
  void didSelectRow(TableView&, const IndexPath& ip) override {
    log.push_back("select " + rows[size_t(ip.section)][size_t(ip.row())]);
  }
  std::optional<SwipeActionsConfiguration> trailingSwipeActions(TableView&,
                                                                const IndexPath& ip) override {
    SwipeActionsConfiguration c;
    c.actions.push_back({ContextualAction::Style::destructive, "Delete", std::nullopt,
                         [this, ip](std::function<void(bool)> done) {
                           log.push_back("delete " + rows[size_t(ip.section)][size_t(ip.row())]);
                           // Completes before the handler returns, so the table clears its open
                           // actions while this closure is still on the stack. The row itself
                           // stays in the model.
                           done(true);
                         }});
    return c;
  }
};

// Headers as tall as the delegate asks, styled by it, with a cell that lays out its own content.
struct StyledHeaders : TableViewDataSource, TableViewDelegate {
  // Calls init() but not build(), so the labels and image view stay null and layoutSubviews() has
  // to return early.
  class Own : public TableViewCell {
   public:
    Own() : TableViewCell(Style::defaultStyle) {}
    static std::shared_ptr<Own> make() {
      auto cell = std::make_shared<Own>();
      cell->init();  // without the standard views
      return cell;
    }
  };
  // The number of sections is left at the default of one, which is why a single header is
  // expected.
  int64_t numberOfRows(TableView&, int64_t) override { return 1; }
  std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override {
    return Own::make();
  }
  std::optional<std::string> titleForHeader(TableView&, int64_t) override { return "Day"; }
  std::optional<double> heightForHeader(TableView&, int64_t) override { return 40; }
  void willDisplayHeader(TableView&, View& header, Label& title, int64_t) override {
    header.setBackgroundColor(Color::black());
    title.setTextColor(Color::whiteColor());
    titles.push_back(&title);
  }
  // Plain pointers to labels owned by their header views, usable only while the table keeps those
  // headers.
  std::vector<Label*> titles;
};

TEST(TableViewTest, TheDelegateStylesEachHeader) {
  auto window = Window::make(cg::Rect(0, 0, 320, 600));
  auto table = TableView::make(window->bounds());
  window->addSubview(table);
  auto headers = std::make_shared<StyledHeaders>();
  table->setDataSource(headers);
  table->setDelegate(headers);
  window->layoutIfNeeded();
  // An assertion, because the lines after it index into the list.
  ASSERT_EQ(headers->titles.size(), 1u);
  EXPECT_EQ(headers->titles[0]->text(), "Day");
  // The delegate's 40 wins over the table's sectionHeaderHeight, which is 0 here.
  EXPECT_EQ(headers->titles[0]->frame().height(), 40);
  EXPECT_EQ(table->cellForRow({0, 0})->frame(), cg::Rect(0, 40, 320, 44));
}

TEST(TableViewTest, SectionsRowsSwipeAndReorder) {
  auto clock = fnd::ManualClock::make();
  fnd::ScopedClock scoped(clock);
  auto window = Window::make(cg::Rect(0, 0, 320, 600));
  auto table = TableView::make(window->bounds());
  window->addSubview(table);
  // Set before the first layout, because assigning this plain field does not invalidate a layout
  // by itself.
  table->sectionHeaderHeight = 28;
  table->registerCell("row", [] { return TableViewCell::make(); });
  auto rows = std::make_shared<Rows>();
  table->setDataSource(rows);
  table->setDelegate(rows);
  window->layoutIfNeeded();
  // Header 28, rows 60 and 60, header 28, rows of the default 44.
  EXPECT_EQ(table->cellForRow({0, 1})->frame(), cg::Rect(0, 88, 320, 60));
  EXPECT_EQ(table->cellForRow({1, 0})->frame(), cg::Rect(0, 176, 320, 44));
  EXPECT_EQ(table->cellForRow({1, 2})->textLabel()->text(), "e");

  // The point at y 200 lies in the first row of section 1, which spans 176 to 220, so the tap
  // selects "c".
  window->handleTouch(0, Touch::Phase::began, {100, 200}, 0);
  window->handleTouch(0, Touch::Phase::ended, {100, 200}, 0.05);
  EXPECT_EQ(rows->log, (std::vector<std::string>{"select c"}));

  // A quick swipe left opens the row's actions; the handler runs and closes them.
  window->handleTouch(0, Touch::Phase::began, {250, 40}, 1);
  // Starts at y 40, inside the first row (28 to 88), and goes 100 points left in 0.1 s while
  // drifting only 2 points down.
  window->handleTouch(0, Touch::Phase::moved, {200, 42}, 1.05);
  window->handleTouch(0, Touch::Phase::moved, {150, 42}, 1.1);
  window->handleTouch(0, Touch::Phase::ended, {150, 42}, 1.1);
  ASSERT_EQ(table->swipedRow(), (std::optional<IndexPath>{{0, 0}}));
  EXPECT_TRUE(table->triggerSwipeAction(0));
  EXPECT_EQ(rows->log.back(), "delete a");
  // Closed by the completion that the handler called, not by triggerSwipeAction() itself.
  EXPECT_FALSE(table->swipedRow());

  EXPECT_FALSE(table->moveRow({1, 0}, {1, 2}));  // not editing
  table->setEditing(true);
  EXPECT_FALSE(table->moveRow({0, 0}, {0, 1}));  // the source refuses section 0
  EXPECT_TRUE(table->moveRow({1, 0}, {1, 2}));
  EXPECT_EQ(rows->rows[1], (std::vector<std::string>{"d", "e", "c"}));
  // The list must show the new order without a reloadData() call.
  EXPECT_EQ(table->cellForRow({1, 2})->textLabel()->text(), "c");
}

}  // namespace
}  // namespace ui
